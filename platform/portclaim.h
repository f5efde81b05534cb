#pragma once
// Claims a serial device the way Linux serial programs agree to share one:
// a UUCP lock file in the lock folder (minicom, picocom and the lockdev users
// honour it) and a look through /proc for a process that holds the device
// open without any lock. The descriptor-level flock and TIOCEXCL are the
// device class's own business; when they refuse, FindRefusingHolder() says
// who holds the device.
#include <QList>
#include <QString>

// The folder of the lock files: $KELVAT_LOCK_DIR when set (tests), else
// /run/lock.
QString LockFolder();

// "LCK..ttyUSB0" for /dev/ttyUSB0; a device below a subfolder of /dev has its
// slashes turned into underscores ("LCK..pts_3").
QString LockFileName(const QString& devicePath);

// Another process that holds devicePath open, as "minicom (PID 1234)", or
// empty. The process on the far side of a pseudo-terminal (the one holding
// its master) is the device itself and does not count; neither does this
// process, nor a process whose descriptors we may not read.
QString FindDeviceHolder(const QString& devicePath);

// The PIDs that the kernel's lock table (the text of /proc/locks) shows
// holding a flock() lock on the file fsMajor:fsMinor:inode (the st_dev and
// st_ino of the device node), in table order. Processes waiting for a lock
// hold none and are left out, and so are fcntl() locks, which never stand in
// a flock()'s way.
QList<qint64> FlockHolders(const QByteArray& locksTable, unsigned fsMajor, unsigned fsMinor,
                           quint64 inode);

// Who holds devicePath when its exclusive open or its flock() was refused:
// "this program (terminal COM1)" when a part of this program has it (the
// port-user registry), the process named by the lock table as
// "picocom (PID 1234)" (also another user's, whose descriptors we may not
// read), else a process holding the device open, else empty.
QString FindRefusingHolder(const QString& devicePath);

// One claim on one device. Acquire() refuses a device whose lock file names a
// live process or that another process holds open; a lock file of a process
// that has ended (or that cannot be read as a PID) is stale and removed. The
// lock file is written as the HDB form, the PID in ASCII right-aligned in 10
// characters and a newline, and is created atomically, so two programs never
// both believe they hold it. A lock folder we cannot write to (no right) is
// passed over: the other checks still hold.
class PortClaim
{
public:
    PortClaim() = default;
    ~PortClaim() { Release(); }
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // False with *why ("in use by minicom (PID 1234)") when the device is
    // taken. devicePath is the path as opened; its symlinks are followed.
    bool Acquire(const QString& devicePath, QString* why);
    // Removes the lock file when it still names this process.
    void Release();

private:
    QString lockPath_;
};
