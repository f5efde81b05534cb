#pragma once
// The worker threads of the flash dialogs. Each runs one CMassFlash job and
// then posts WM_FLASH_DONE to its dialog; it touches no widget.
#include <QPointer>
#include <QThread>

class CMassFlash;

// Runs the single-port dialog's job. wParam of WM_FLASH_DONE is 0.
class TFlash_event : public QThread
{
public:
    // dialog receives WM_FLASH_DONE and must outlive the thread (the dialogs
    // wait for their workers before they go); job is borrowed.
    TFlash_event(QObject* dialog, CMassFlash* job);
    ~TFlash_event() override;

protected:
    // Runs CMassFlash::Flash, stores its code in ResultCode and posts WM_FLASH_DONE.
    void run() override;

private:
    QObject* dialog_;
    CMassFlash* job_;
};

// Runs the job of one port position (index 0 to 3) of the four-port dialog.
// wParam of WM_FLASH_DONE is the index.
class TMultiFlash_event : public QThread
{
public:
    TMultiFlash_event(QObject* dialog, CMassFlash* job, int index);
    ~TMultiFlash_event() override;

protected:
    void run() override;

private:
    QObject* dialog_;
    CMassFlash* job_;
    int index_;
};

// Waits in the main thread until thread has ended, serving posted events
// (the workers' message requests among them) but no user input meanwhile,
// so a worker that waits for a message box can always finish.
void WaitForWorker(QThread* thread);
