#pragma once
// The program's message boxes: answers the platform's message hook with a
// modal QMessageBox.

// Installs the box presenter as the message answerer. Main thread only.
void InstallMessagePresenter();

// Closes every box the presenter shows now, each answered as if closed by its
// frame, so that a run told to stop is not held by a question nobody will
// answer. Main thread only.
void DismissMessageBoxes();
