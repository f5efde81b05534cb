#include "platform/portclaim.h"

#include "platform/portusers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

QString Canonical(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist; the path as given is used then.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(4096);
}

QString ProcessName(qint64 pid)
{
    QByteArray comm = ReadSmallFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed();
    return comm.isEmpty() ? QStringLiteral("another program") : QString::fromLocal8Bit(comm);
}

QString Holder(qint64 pid)
{
    return QStringLiteral("%1 (PID %2)").arg(ProcessName(pid)).arg(pid);
}

bool ProcessAlive(qint64 pid)
{
    // kill() takes 0 and negative numbers for process groups, and a larger number would not fit
    // pid_t. A lock file without a readable PID parses as 0 and so counts as dead.
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    // EPERM: it exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// True when process directory procDir has a descriptor on canonical path device.
bool HoldsOpen(const QString& procDir, const QString& device)
{
    QDir fds(procDir + QStringLiteral("/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == device)
            return true;
    }
    return false;
}

// The pts number of /dev/pts/N, or -1.
int PtsIndex(const QString& canonicalPath)
{
    static const QString prefix = QStringLiteral("/dev/pts/");
    if (!canonicalPath.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = canonicalPath.mid(prefix.size()).toInt(&ok);
    return ok ? n : -1;
}

// True when pid holds the master side of pseudo-terminal ptsIndex.
bool HoldsPtyMaster(const QString& procDir, int ptsIndex)
{
    const QString key = QStringLiteral("tty-index:");
    QDir fdinfo(procDir + QStringLiteral("/fdinfo"));
    for (const QString& fd : fdinfo.entryList(QDir::Files)) {
        // Only a descriptor on the pty multiplexer can be a master. Its fdinfo entry names the
        // terminal it drives, so "tty-index: 3" belongs to /dev/pts/3.
        const QString target = QFile::symLinkTarget(procDir + QStringLiteral("/fd/") + fd);
        if (target != QLatin1String("/dev/ptmx") && target != QLatin1String("/dev/pts/ptmx"))
            continue;
        for (const QByteArray& line : ReadSmallFile(fdinfo.filePath(fd)).split('\n')) {
            if (line.startsWith(key.toLatin1()) && line.mid(key.size()).trimmed().toInt() == ptsIndex)
                return true;
        }
    }
    return false;
}

} // namespace

QString LockFolder()
{
    const QByteArray env = qgetenv("KELVAT_LOCK_DIR");
    return env.isEmpty() ? QStringLiteral("/run/lock") : QString::fromLocal8Bit(env);
}

QString LockFileName(const QString& devicePath)
{
    QString name = Canonical(devicePath);
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    else
        name = QFileInfo(name).fileName();
    // A slash would make the lock name point into a subfolder of the lock folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString FindDeviceHolder(const QString& devicePath)
{
    const QString device = Canonical(devicePath);
    const int pts = PtsIndex(device);
    const qint64 self = ::getpid();
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QString dir = proc.filePath(entry);
        if (HoldsOpen(dir, device) && !(pts >= 0 && HoldsPtyMaster(dir, pts)))
            return Holder(pid);
    }
    return QString();
}

QList<qint64> FlockHolders(const QByteArray& locksTable, unsigned fsMajor, unsigned fsMinor,
                           quint64 inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1e:3 0 EOF"; a waiter's line reads
    // "1: -> FLOCK ..." and the file's numbers are hexadecimal, hexadecimal,
    // decimal.
    QList<qint64> pids;
    for (const QByteArray& line : locksTable.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK")
            continue;
        const QList<QByteArray> file = f[5].split(':');
        bool ok[4] = {false, false, false, false};
        const qint64 pid = f[4].toLongLong(&ok[0]);
        if (file.size() != 3 || file[0].toUInt(&ok[1], 16) != fsMajor ||
            file[1].toUInt(&ok[2], 16) != fsMinor || file[2].toULongLong(&ok[3]) != inode)
            continue;
        if (ok[0] && ok[1] && ok[2] && ok[3] && pid > 0)
            pids.append(pid);
    }
    return pids;
}

QString FindRefusingHolder(const QString& devicePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0)
        return QString();
    const QString own = PortUsers::Find(quint64(st.st_rdev));
    if (!own.isEmpty())
        return QStringLiteral("this program (") + own + QLatin1Char(')');
    QFile table(QStringLiteral("/proc/locks"));
    const QByteArray locks = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    const QString device = Canonical(devicePath);
    // The table names the process that took the lock; it may have ended and
    // left the descriptor to a child, which the search below then finds.
    for (qint64 pid : FlockHolders(locks, major(st.st_dev), minor(st.st_dev), quint64(st.st_ino))) {
        if (pid == ::getpid())
            return QStringLiteral("this program");
        const QString dir = QStringLiteral("/proc/%1").arg(pid);
        // Another user's descriptors are not ours to read; the table's word
        // then stands while that process lives.
        const bool readable =
            ::access(QFile::encodeName(dir + QStringLiteral("/fd")).constData(), R_OK | X_OK) == 0;
        if (HoldsOpen(dir, device) || (!readable && ProcessAlive(pid)))
            return Holder(pid);
    }
    return FindDeviceHolder(devicePath);
}

bool PortClaim::Acquire(const QString& devicePath, QString* why)
{
    Release();
    const QString folder = LockFolder();
    const QString lock = folder + QLatin1Char('/') + LockFileName(devicePath);
    const QByteArray lockName = QFile::encodeName(lock);

    // PID 1234 becomes six spaces, the four digits and a newline, 11 bytes in all; readers trim
    // the spaces off again.
    QByteArray text = QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n';
    // One temporary name per device: the four-port dialog claims four at once.
    const QByteArray temp = QFile::encodeName(folder + QStringLiteral("/LTMP.%1.").arg(qint64(::getpid())) +
                                              LockFileName(devicePath).mid(5));
    bool written = false;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
    }
    // A link fails when the lock exists: two claims can never both succeed.
    for (int attempt = 0; written && attempt < 2; ++attempt) {
        // The temporary file is complete before it gets the lock name, so no reader finds a lock
        // without its PID. The second attempt is for the case where a stale lock stood in the way
        // of the first.
        if (::link(temp.constData(), lockName.constData()) == 0) {
            lockPath_ = lock;
            break;
        }
        if (errno != EEXIST)
            break;
        const qint64 pid = ReadSmallFile(lock).trimmed().toLongLong();
        if (ProcessAlive(pid) && pid != ::getpid()) {
            ::unlink(temp.constData());
            *why = QStringLiteral("in use by ") + Holder(pid);
            return false;
        }
        ::unlink(lockName.constData()); // stale
    }
    if (fd >= 0)
        ::unlink(temp.constData());
    if (!written || lockPath_.isEmpty()) {
        // Without a lock file of ours we can still refuse for one we find.
        const qint64 pid = ReadSmallFile(lock).trimmed().toLongLong();
        // A lock with our own PID is no reason to refuse.
        if (ProcessAlive(pid) && pid != ::getpid()) {
            *why = QStringLiteral("in use by ") + Holder(pid);
            return false;
        }
    }
    const QString holder = FindDeviceHolder(devicePath);
    if (!holder.isEmpty()) {
        // A lock made above must go before the refusal, or other programs would see the device as
        // claimed by us.
        Release();
        *why = QStringLiteral("in use by ") + holder;
        return false;
    }
    return true;
}

void PortClaim::Release()
{
    if (lockPath_.isEmpty())
        return;
    // The PID is read again because the file may have been replaced since; the path is forgotten
    // either way.
    if (ReadSmallFile(lockPath_).trimmed().toLongLong() == ::getpid())
        ::unlink(QFile::encodeName(lockPath_).constData());
    lockPath_.clear();
}
