/*
 * Plays the device end of a serial line on a pseudo-terminal. The master is non-blocking, so Write
 * and Read retry in a loop and serve Qt events between tries; code under test on the same thread
 * can thus keep running.
 */
#include "support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0)
        return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slave_path_ = QString::fromLocal8Bit(ptsname(master_));
    keep_slave_ = ::open(slave_path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (keep_slave_ >= 0) {
        termios t;
        if (tcgetattr(keep_slave_, &t) == 0) {
            // Raw mode turns off echo and line-end translation, so bytes cross unchanged in both
            // directions.
            cfmakeraw(&t);
            tcsetattr(keep_slave_, TCSANOW, &t);
        }
    }
}

PtyPair::~PtyPair()
{
    CloseMaster();
    if (keep_slave_ >= 0)
        ::close(keep_slave_);
}

bool PtyPair::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    QElapsedTimer t;
    t.start();
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            // The buffer is full until the program reads. The five seconds count from the start of
            // the call, not from the last progress.
            if (t.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::msleep(1);
        }
    }
    return master_ >= 0;
}

QByteArray PtyPair::Read(int want, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Each read takes up to 4096 bytes, so the result can be longer than want.
    while (master_ >= 0 && t.elapsed() < timeoutMs && (want == 0 || got.size() < want)) {
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 1);
    }
    return got;
}

void PtyPair::CloseMaster()
{
    if (master_ >= 0) {
        ::close(master_);
        // With -1 here IsOpen() turns false, the loops above end and a second close does nothing.
        master_ = -1;
    }
}

void SpinEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
