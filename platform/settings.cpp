/*
 * Works out file locations and installation values from the environment, the executable's place
 * and two ini files. Paths are computed afresh on each call, so a changed variable counts from the
 * next one. An override variable that is set ends its lookup before another place is tried. Access
 * words share one salted-hash format: MakeAccessEntry() writes an entry and the two Matches
 * functions check it, so lower-casing, code page and salt handling must change on both sides
 * together.
 */
#include "platform/settings.h"

#include "platform/codepage.h"
#include "platform/ini.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString ExecutablePath()
{
    // applicationFilePath() needs the application object, so a call made while there is none
    // resolves the kernel's link to the running binary instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString EnvPath(const char* name)
{
    // An unset variable and one set to nothing both come out empty, so the callers treat them
    // alike.
    return QFile::decodeName(qgetenv(name));
}

// An XDG base folder: the variable when it holds an absolute path (the
// standard says to ignore a relative one), else fallback under the home.
QString XdgHome(const char* variable, const char* fallback)
{
    const QString set = EnvPath(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

bool Writable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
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
    // Only the last suffix goes: an executable kelvat.3.bin gives kelvat.3.ini, and kelvat3 gives
    // kelvat3.ini.
    const QString name = exe.completeBaseName() + QStringLiteral(".ini");
    const QString beside = exe.absolutePath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString folder = XdgHome("XDG_CONFIG_HOME", ".config") + QStringLiteral("/kelvat3");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QStringList DataFolders()
{
    QStringList folders{XdgHome("XDG_DATA_HOME", ".local/share") + QStringLiteral("/kelvat3"),
                        QDir::cleanPath(ExecutableFolder() + QStringLiteral("/../share/kelvat3"))};
    QString system = EnvPath("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders.append(QDir::cleanPath(dir + QStringLiteral("/kelvat3")));
    QStringList unique;
    QStringList seen;
    for (const QString& f : folders) {
        // canonicalFilePath() is empty for a folder that does not exist, so its cleaned path
        // serves as the key. Links are resolved for the comparison only; the list keeps the path
        // as first written. For an executable in /usr/bin, ../share/kelvat3 and the default
        // /usr/share/ both give /usr/share/kelvat3, which is listed once.
        const QString canonical = QFileInfo(f).canonicalFilePath();
        const QString key = canonical.isEmpty() ? f : canonical;
        if (!seen.contains(key)) {
            seen.append(key);
            unique.append(f);
        }
    }
    return unique;
}

QString FirstWritableFolder(const QStringList& folders)
{
    for (const QString& f : folders) {
        // An existing folder is only tested; a missing one is tested by making it with its
        // parents. A plain file under that name makes mkpath() fail, and the search goes on.
        if (QFileInfo(f).isDir() ? Writable(f) : QDir().mkpath(f))
            return f;
    }
    return QString();
}

QString InstallSettingsPath()
{
    const QString forced = EnvPath("KELVAT_INSTALL");
    if (!forced.isEmpty())
        return forced;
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
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256"))
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    // The loop below reads 32 bytes of both arrays, so a hash of another length must be turned
    // away first.
    if (expected.size() != 32)
        return false;
    // The salt is hashed as the text in the entry, not as the bytes its hex digits stand for, just
    // as MakeAccessEntry() does.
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

QStringList AccessKeys()
{
    // The order counts: MakeAccessEntry() takes index 2 and up as level passwords. A new access
    // word therefore belongs before Level5Password, with that limit raised.
    return {QStringLiteral("FactoryWord"), QStringLiteral("RemoteWord"),
            QStringLiteral("Level5Password"), QStringLiteral("Level9Password")};
}

QString MakeAccessEntry(const QString& key, const QString& word, QString* why)
{
    const int index = AccessKeys().indexOf(key);
    const bool level = index >= 2;
    QString problem;
    if (index < 0)
        problem = QStringLiteral("unknown key \"%1\" (one of %2)")
                      .arg(key, AccessKeys().join(QStringLiteral(", ")));
    else if (word.isEmpty())
        problem = QStringLiteral("an empty word is refused");
    else if (FromCp1252(ToCp1252(word)) != word)
        problem = QStringLiteral("the word holds characters outside Windows-1252");
    else if (level && word.size() > 8)
        problem = QStringLiteral("a level password has at most 8 characters");
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return QString();
    }
    // The access words are compared without regard to case, the level
    // passwords exactly.
    const QByteArray bytes = ToCp1252(level ? word : word.toLower());
    // Two 32-bit numbers give 8 salt bytes, written as 16 hex digits; with the 64 digits of the
    // hash an entry is 7 + 16 + 1 + 64 = 88 characters long.
    quint32 random[2];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray salt =
        QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    const QByteArray digest = QCryptographicHash::hash(salt + bytes, QCryptographicHash::Sha256);
    return QStringLiteral("sha256:") + QString::fromLatin1(salt) + QLatin1Char(':') +
           QString::fromLatin1(digest.toHex());
}

QString LastFileFolder(const QString& kind)
{
    const QString kept =
        IniFile(ProgramIniPath()).ReadPath(QStringLiteral("Folders"), kind, QString());
    if (!kept.isEmpty() && QDir::isAbsolutePath(kept) && QFileInfo(kept).isDir())
        return kept;
    return QDir::homePath();
}

void KeepFileFolder(const QString& kind, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    IniFile ini(ProgramIniPath());
    // Choosing a file in the same folder again leaves the ini file unwritten.
    if (ini.ReadPath(QStringLiteral("Folders"), kind, QString()) != folder)
        ini.WritePath(QStringLiteral("Folders"), kind, folder);
}

QString ComDevicePath(int n)
{
    const QString mapped =
        IniFile(ProgramIniPath())
            .ReadPath(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), QString());
    // Without a mapping COM3 is /dev/ttyS2, as the system counts its ports from 0.
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : mapped;
}
