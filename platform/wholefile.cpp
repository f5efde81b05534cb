#include "platform/wholefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString NotRegular(const char* what, const QString& path)
{
    return QStringLiteral("%1 \"%2\": Not a regular file").arg(QLatin1String(what), path);
}

// The temporary file takes the old file's owner, group and mode before it
// takes the old file's place, so that a save leaves the file to those who
// could use it before. Owner and group go where the saver may give them, as
// editors do: root both, a member of the file's group the group; what the
// saver may not give stays the saver's, as in any new file. Only the mode
// is an error: the save file alone would add the owner's read and write
// bits and drop setuid, setgid and sticky. The mode comes last, as a change
// of owner may clear setuid and setgid.
bool TakeOwnerAndMode(int fd, const struct stat& old)
{
    [[maybe_unused]] const bool kept =
        ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}
} // namespace

bool IsRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

QString ReadProblem(const QString& path)
{
    if (QFileInfo::exists(path) && !IsRegularFile(path))
        return NotRegular("Cannot open file", path);
    return QString();
}

QString WriteProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (!IsRegularFile(path))
        return NotRegular("Cannot write file", path);
    if (!(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return QStringLiteral("The file \"%1\" is read-only").arg(path);
    return QString();
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why)
{
    const QString problem = WriteProblem(path);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    QSaveFile f(path);
    QString reason;
    if (!f.open(QIODevice::WriteOnly)) {
        reason = f.errorString();
    } else if (existed && !TakeOwnerAndMode(f.handle(), old)) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
    } else if (f.write(bytes) != bytes.size() || !f.commit()) {
        reason = f.errorString();
    }
    if (reason.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason);
    return false;
}
