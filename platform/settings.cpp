/*
 * Finds the two settings files, turns port numbers into device paths and checks typed words
 * against salted hashes. Each file lookup tries an environment variable, then the executable's
 * folder, then a per-user or system location. The hash checks read the installation file and the
 * port mapping reads the program ini file, so both depend on those lookups. No path is kept
 * between calls, so a changed environment or folder permission can change the next answer.
 */
#include "platform/settings.h"

#include "platform/codepage.h"
#include "platform/ini.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString ExecutablePath()
{
    // Qt needs the application object to give this path; before it exists, the /proc link is
    // resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString EnvPath(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}
}  // namespace

QString ExecutableFolder()
{
    return QFileInfo(ExecutablePath()).absolutePath();
}

QString ProgramIniPath()
{
    const QString forced = EnvPath("KELVAT_INI");
    if (!forced.isEmpty())
        return forced;
    const QFileInfo exe(ExecutablePath());
    // Only the last suffix is dropped: tool.v2.bin gives tool.v2.ini.
    const QString name = exe.completeBaseName() + QStringLiteral(".ini");
    const QString beside = exe.absolutePath();
    if (::access(QFile::encodeName(beside).constData(), W_OK) == 0)
        return beside + QLatin1Char('/') + name;
    QString config = EnvPath("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = config + QStringLiteral("/kelvat3");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QString InstallSettingsPath()
{
    const QString forced = EnvPath("KELVAT_INSTALL");
    if (!forced.isEmpty())
        return forced;
    // Unlike the program ini file, this name is fixed, so renaming the executable does not change
    // it.
    const QString beside = ExecutableFolder() + QStringLiteral("/kelvat3-install.ini");
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral("/etc/kelvat3/install.ini");
}

QString InstallSetting(const QString& section, const QString& key)
{
    return IniFile(InstallSettingsPath()).ReadString(section, key, QString());
}

namespace {
// True when the installation file keeps under [Access] key the salted hash
// of bytes, as "sha256:<salt>:<hex of sha256(salt + bytes)>".
bool MatchesSaltedHash(const QString& key, const QByteArray& bytes)
{
    const QStringList parts = InstallSetting(QStringLiteral("Access"), key).split(QLatin1Char(':'));
    // Exactly three parts are required, so a salt cannot contain a colon.
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256"))
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    // A SHA-256 digest is 32 bytes; the loop below indexes both arrays on that basis.
    if (expected.size() != 32)
        return false;
    const QByteArray digest =
        QCryptographicHash::hash(parts[1].toUtf8() + bytes, QCryptographicHash::Sha256);
    // Compare every byte so the time taken says nothing about the word.
    unsigned char diff = 0;
    for (int i = 0; i < 32; ++i)
        diff |= static_cast<unsigned char>(digest[i] ^ expected[i]);
    return diff == 0;
}
}  // namespace

bool MatchesAccessWord(const QString& key, const QString& word)
{
    return !word.isEmpty() && MatchesSaltedHash(key, ToCp1252(word.toLower()));
}

bool MatchesLevelPassword(const QString& key, const QString& password)
{
    // A character outside the code page could otherwise pass as '?'.
    const QByteArray bytes = ToCp1252(password);
    return !password.isEmpty() && FromCp1252(bytes) == password && MatchesSaltedHash(key, bytes);
}

QString ComDevicePath(int n)
{
    const QString mapped = IniFile(ProgramIniPath())
                               .ReadString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n),
                                           QString());
    // COM3 without an entry becomes /dev/ttyS2, since ttyS numbers start at 0.
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : mapped;
}
