/*
 * Runs a CMassFlash job in a worker thread and tells the dialog of its end by a posted message.
 * Both thread classes share one body and differ in the index they post. Their destructors wait for
 * run() to end, because destroying a running QThread aborts the program.
 */
#include "flash/flashevent.h"

#include "flash/massflash.h"
#include "platform/postedmessage.h"

#include <QEventLoop>

namespace
{
void RunJob(QObject* dialog, CMassFlash* job, int index)
{
    job->ResultCode = job->Flash();
    PostMessage(dialog, WM_FLASH_DONE, index, 0);
}
} // namespace

TFlash_event::TFlash_event(QObject* dialog, CMassFlash* job) : dialog_(dialog), job_(job) {}

TFlash_event::~TFlash_event()
{
    WaitForWorker(this);
}

void TFlash_event::run()
{
    RunJob(dialog_, job_, 0);
}

TMultiFlash_event::TMultiFlash_event(QObject* dialog, CMassFlash* job, int index)
    : dialog_(dialog), job_(job), index_(index)
{
}

TMultiFlash_event::~TMultiFlash_event()
{
    WaitForWorker(this);
}

void TMultiFlash_event::run()
{
    RunJob(dialog_, job_, index_);
}

void WaitForWorker(QThread* thread)
{
    if (!thread)
        return;
    if (!thread->isRunning()) {
        thread->wait(); // at most the last moments of a thread that is finishing
        return;
    }
    // A handler run meanwhile (the dialog's WM_FLASH_DONE) may free the thread.
    QPointer<QThread> guard(thread);
    QEventLoop loop;
    // Connected before the second isRunning() test, and queued, so a finish in between is
    // delivered inside exec() instead of being lost.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (thread->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (guard)
        guard->wait();
}
