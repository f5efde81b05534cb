#pragma once
// Low-latency mode for stop-and-wait traffic. A USB serial adapter holds
// received bytes back until its latency timer runs out (16 ms on the common
// FTDI chips), which a protocol of thousands of small exchanges pays on every
// answer. While a port carries such traffic, the driver's ASYNC_LOW_LATENCY
// flag is set where it takes TIOCSSERIAL, and an FTDI adapter's latency timer
// (sysfs) is put at 1 ms where it is writable. Both are read first and put
// back by Restore(); a device that has neither (a pseudo-terminal) is used as
// it is, silently.
#include <QByteArray>
#include <QString>

// The sysfs folder of the tty class: $KELVAT_SYSFS_TTY when set (tests), else
// /sys/class/tty.
QString SysfsTtyFolder();

class LowLatency
{
public:
    // Applies low latency to the device open on fd, whose path is devicePath
    // (symlinks are followed to find its sysfs entry). Calling it again
    // while applied does nothing.
    void Apply(int fd, const QString& devicePath);
    // Puts back what Apply() changed; fd must still be open. Nothing happens
    // when nothing was changed.
    void Restore(int fd);
    bool SerialFlagChanged() const { return serialFlagSet_; }
    bool TimerChanged() const { return !timerPath_.isEmpty(); }

private:
    bool applied_ = false;
    bool serialFlagSet_ = false;
    QString timerPath_;
    QByteArray oldTimer_;
};
