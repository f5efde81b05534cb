/*
 * Turns the script texts into length-prefixed records and back, and keeps their Mixed flags under
 * numbered ini keys. Reading loads the whole file, then walks it with one offset, checking each
 * length before taking text. Nothing is kept between calls; texts and flags are read and written
 * separately.
 */
#include "terminal/scriptsfile.h"

#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace
{

const QByteArray kSection("Script texts");

QByteArray FlagKey(int n)
{
    return "SHIFT F" + QByteArray::number(n);
}

} // namespace

QString ScriptsFilePath()
{
    return QDir(QFileInfo(ProgramIniPath()).absolutePath()).filePath("scripts.txt");
}

ScriptsFileContent ReadScriptsFile(const QString& path)
{
    ScriptsFileContent content;
    QFile file(path);
    // A file that exists but cannot be opened also leaves exists false.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return content;
    content.exists = true;
    const QByteArray data = file.readAll();
    qint64 at = 0;
    for (int n = 0; n < kScriptCount; ++n) {
        // An empty file stops here with damagedAt 1.
        if (data.size() - at < 4) {
            content.damagedAt = n + 1;
            break;
        }
        const qint32 length = qFromLittleEndian<qint32>(data.constData() + at);
        at += 4;
        // Comparing with the bytes left, not adding length to at, keeps a huge length from
        // overflowing.
        if (length < 0 || length > data.size() - at) {
            content.damagedAt = n + 1;
            break;
        }
        QByteArray text = data.mid(at, length);
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        content.texts[n] = text;
        // Skips the full stored length, even when the text was cut at a zero byte, to reach the
        // next record.
        at += length;
    }
    return content;
}

QByteArray EncodeScriptsFile(const ScriptTexts& texts)
{
    QByteArray out;
    for (const QByteArray& text : texts) {
        char length[4];
        // A three-byte text gives 03 00 00 00, then its bytes.
        qToLittleEndian<qint32>(qint32(text.size()), length);
        out.append(length, 4);
        out.append(text);
    }
    return out;
}

bool WriteScriptsFile(const QString& path, const ScriptTexts& texts, QString* error)
{
    return WriteWholeFile(path, EncodeScriptsFile(texts), error);
}

ScriptFlags ReadScriptFlags(const QString& iniPath)
{
    const IniFile ini(iniPath);
    ScriptFlags flags{};
    // A missing key reads as empty, so unticked.
    for (int n = 1; n <= kScriptCount; ++n)
        flags[n - 1] = ini.ReadString(kSection, FlagKey(n), QByteArray()).startsWith('1');
    return flags;
}

bool WriteScriptFlags(const QString& iniPath, const ScriptFlags& flags)
{
    IniFile ini(iniPath);
    for (int n = 1; n <= kScriptCount; ++n) {
        if (!ini.WriteString(kSection, FlagKey(n), QByteArray(flags[n - 1] ? "1" : "0")))
            return false;
    }
    return true;
}
