#pragma once
// The program's message boxes: answers the platform's message hook with a
// modal QMessageBox.

// Installs the box presenter as the message answerer. Main thread only.
void InstallMessagePresenter();

// Closes every box the presenter shows now, each answered as if closed by its
// frame, so that a run told to stop is not held by a question nobody will
// answer. Main thread only.
void DismissMessageBoxes();

class QEvent;
class QWidget;

// Tells a window's activation apart from the one that gives it back when a
// box it raised closes, which is no new opening of the window: a window that
// sets itself up afresh on activation feeds it its activation changes and
// hide events, and skips the activation for which Returning gives true.
class OwnBoxActivation
{
public:
    bool Returning(const QWidget* window, const QEvent* e);

private:
    bool boxUp_ = false;
};
