#pragma once
// The program's message boxes: answers the platform's message hook with a
// modal QMessageBox.

// Installs the box presenter as the message answerer. Main thread only.
void InstallMessagePresenter();
