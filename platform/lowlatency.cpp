/*
 * Switches a serial port to quick delivery and back in two independent steps, the driver flag
 * through ioctl and the adapter timer through sysfs, and records just the steps that succeeded.
 * Restore() undoes those and no others, so a flag or timer that was already low before Apply()
 * stays as it was.
 */
#include "platform/lowlatency.h"

#include <QFile>
#include <QFileInfo>

#include <linux/serial.h>
#include <sys/ioctl.h>

QString SysfsTtyFolder()
{
    const QByteArray env = qgetenv("KELVAT_SYSFS_TTY");
    return env.isEmpty() ? QStringLiteral("/sys/class/tty") : QString::fromLocal8Bit(env);
}

void LowLatency::Apply(int fd, const QString& devicePath)
{
    if (applied_)
        return;
    applied_ = true;
    serial_struct ss {};
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && !(ss.flags & ASYNC_LOW_LATENCY)) {
        ss.flags |= ASYNC_LOW_LATENCY;
        serialFlagSet_ = ::ioctl(fd, TIOCSSERIAL, &ss) == 0;
    }
    QString canonical = QFileInfo(devicePath).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = devicePath;
    const QString path = SysfsTtyFolder() + QLatin1Char('/') + QFileInfo(canonical).fileName() +
                         QStringLiteral("/device/latency_timer");
    QFile timer(path);
    if (!timer.open(QIODevice::ReadWrite))
        return;
    const QByteArray old = timer.readAll().trimmed();
    bool number = false;
    // A timer at 1 or below needs no change, and text that is no number is left alone; "16" passes
    // this test and is replaced.
    if (old.toInt(&number) <= 1 || !number)
        return;
    // The read moved the position, so the write has to go back to the start.
    timer.seek(0);
    if (timer.write("1\n") == 2 && timer.flush()) {
        timerPath_ = path;
        oldTimer_ = old;
    }
}

void LowLatency::Restore(int fd)
{
    if (!applied_)
        return;
    applied_ = false;
    if (serialFlagSet_) {
        serial_struct ss {};
        if (::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
            ss.flags &= ~ASYNC_LOW_LATENCY;
            ::ioctl(fd, TIOCSSERIAL, &ss);
        }
        serialFlagSet_ = false;
    }
    if (!timerPath_.isEmpty()) {
        QFile timer(timerPath_);
        if (timer.open(QIODevice::WriteOnly))
            timer.write(oldTimer_ + '\n');
        timerPath_.clear();
        oldTimer_.clear();
    }
}
