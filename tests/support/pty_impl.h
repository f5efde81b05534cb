/*
 * Polls pred between rounds of Qt events and asks once more at the time-out, so a late success
 * still counts.
 */
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <typename Pred> bool SpinUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
