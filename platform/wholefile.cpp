#include "platform/wholefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
QString NotRegular(const char* what, const QString& path)
{
    return QStringLiteral("%1 \"%2\": Not a regular file").arg(QLatin1String(what), path);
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
    } else if (existed && ::fchmod(f.handle(), old.st_mode & 07777) != 0) {
        // The temporary file takes the old mode before it takes the old
        // file's place; the save file alone would add the owner's read and
        // write bits and drop setuid, setgid and sticky.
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
