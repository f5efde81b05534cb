/*
 * Finds modem type files in an ordered list of folders, reads their version values and parameters,
 * and computes, tests and stamps their checksum. The searches over several folders call the ones
 * for a single folder, and earlier folders win. Testing and stamping both run the CRC over the
 * text from KmfChecksumText, where the stored number is blanked so that it cannot influence its
 * own checksum.
 */
#include "designer/model/kmffile.h"

#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/wholefile.h"
#include "serial/crc16.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{
// Only A to Z change case: the file's other bytes stay as they are.
QByteArray AsciiUpper(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

QByteArray AsciiLower(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The line the stored value is read from, found as the ini reader finds
// keys: "Number =5" is that line too.
bool IsNumberLine(const QByteArray& line)
{
    const QByteArray key = IniFile::LineKey(line);
    return !key.isNull() && AsciiLower(key) == "number";
}

// The text as a whole must be a number: an empty one, "12x" or a value too large for int gives
// def.
int StrictDecimal(const QByteArray& text, int def)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

KmfParameter ReadOneParameter(const IniFile& ini, const QByteArray& key, const QByteArray& label)
{
    KmfParameter p;
    p.Key = key;
    // Needs a key of at least one character; a key of just one gets Class '\0'.
    p.Kind = key.at(0);
    p.Class = key.size() > 1 ? key.at(1) : '\0';
    p.Label = label;
    p.Visibility =
        StrictDecimal(ini.ReadString(QByteArray("Properties"), key + "_v", QByteArray()), 0);
    p.Hint = ini.ReadString(QByteArray("help text"), key + "_h", QByteArray("ERROR"));
    return p;
}
} // namespace

QStringList DefinitionFolders()
{
    const QByteArray forced = qgetenv("KELVAT_KMF_DIR");
    if (!forced.isEmpty())
        return {QFile::decodeName(forced)};
    // A program run from where it was built or unpacked may keep its types
    // beside itself; the user's own still come first.
    QStringList folders = DataFolders();
    const QString beside = ExecutableFolder();
    // Position 1 is right behind the user's own folder and ahead of the system's. A folder already
    // in the list is not added twice.
    if (!folders.contains(beside))
        folders.insert(1, beside);
    return folders;
}

QString DefinitionWriteFolder(const QStringList& folders)
{
    return FirstWritableFolder(folders);
}

bool IsSafeTypeName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast, so a name with 0xE4 in it would be refused.
        const auto u = uint8_t(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '.')
            return false;
    }
    return true;
}

QString FindDefinitionFile(const QString& folder, const QByteArray& fileName)
{
    const QString wanted = FromCp1252(fileName);
    // A slash would make the name a path of its own, so such a name finds nothing.
    if (wanted.isEmpty() || wanted.contains(QLatin1Char('/')))
        return QString();
    const QDir dir(folder);
    if (IsRegularFile(dir.filePath(wanted)))
        return dir.filePath(wanted);
    // Several files may differ only in case. The sorted listing makes the choice among them
    // independent of directory order.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    return QString();
}

QString FindDefinitionFile(const QStringList& folders, const QByteArray& fileName)
{
    for (const QString& folder : folders) {
        const QString path = FindDefinitionFile(folder, fileName);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QStringList CaseVariants(const QString& folder, const QString& keep)
{
    QStringList variants;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names)
        if (n != keep && n.compare(keep, Qt::CaseInsensitive) == 0)
            variants.append(QDir(folder).filePath(n));
    return variants;
}

QList<QByteArray> ListModemTypes(const QStringList& folders)
{
    QList<QByteArray> types;
    QStringList seen;
    for (const QString& folder : folders) {
        for (const QByteArray& type : ListModemTypes(folder)) {
            // Compares decoded, lower-cased names, so a type spelled differently in a later folder
            // is still recognised as already listed.
            const QString key = FromCp1252(type).toLower();
            if (seen.contains(key))
                continue;
            seen.append(key);
            types.append(type);
        }
    }
    // Each folder's types come sorted, but strung together they are not.
    std::stable_sort(types.begin(), types.end(), [](const QByteArray& a, const QByteArray& b) {
        return FromCp1252(a).compare(FromCp1252(b), Qt::CaseInsensitive) < 0;
    });
    return types;
}

QList<QByteArray> ListModemTypes(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QList<QByteArray> types;
    for (const QString& n : names) {
        if (!n.endsWith(QLatin1String(".kmf"), Qt::CaseInsensitive))
            continue;
        const QByteArray type = ToCp1252(n.left(n.size() - 4));
        // The name must survive the way to Windows-1252 and back, because types are later looked
        // up by those bytes. The extension is compared in its own spelling, so "Malli.KMF" passes.
        if (!IsSafeTypeName(type) || FromCp1252(type) + n.right(4) != n)
            continue;
        const IniFile ini(QDir(folder).filePath(n));
        // "xERROR" is the default for a missing key, which marks an ini file that is no type
        // definition.
        if (ini.ReadString("Version", "Kelvat ini", "xERROR") == "xERROR")
            continue;
        types.append(type);
    }
    return types;
}

ModemTypeInfo ReadKmfTypeInfo(const IniFile& ini)
{
    ModemTypeInfo info;
    info.Settings = ini.ReadString("Version", "Settings", "9600,8,N,1");
    info.Version = StrictDecimal(ini.ReadString("Version", "Version number", ""), 0);
    info.TypeName = ini.ReadString("Version", "Name", "ERROR");
    return info;
}

QList<KmfParameter> ReadKmfParameters(const IniFile& ini)
{
    const auto keys = ini.ReadSectionValues(QByteArray("Properties"));
    QList<KmfParameter> out;
    qsizetype i = 0;
    while (i < keys.size()) {
        const QByteArray key = AsciiUpper(keys[i].first);
        const char kind = key.at(0);
        if (kind == 'B' || kind == 'W' || kind == 'M' || kind == 'S') {
            out.append(ReadOneParameter(ini, key, keys[i].second));
            // Steps over the key and the line after it, which is taken by position to be its "_v"
            // line; the visibility itself was looked up by name.
            i += 2;
        } else if (kind == 'R') {
            KmfParameter p = ReadOneParameter(ini, key, keys[i].second);
            i += 2;
            // The items are the unbroken run of keys containing this one. After R1 and R1_v, the
            // keys R1_1 and R1_2 give two items, and a following B2 ends the run and is read as
            // the next parameter.
            while (i < keys.size() && AsciiUpper(keys[i].first).contains(key)) {
                p.Items.append(keys[i].second);
                ++i;
            }
            out.append(p);
        } else {
            ++i;
        }
    }
    return out;
}

QByteArray KmfChecksumText(const QList<QByteArray>& lines, const QByteArray& fileName,
                           bool* numberLine, bool* shortFile)
{
    QList<QByteArray> list = lines;
    // The name is part of the text, so renaming a file changes its checksum, except where only the
    // case of A to Z differs.
    list.prepend(AsciiLower(fileName));
    const auto found = std::find_if(list.begin(), list.end(), IsNumberLine);
    const bool hasNumber = found != list.end();
    bool isShort = false;
    // Keeps the line up to and including "=" as it is spelled: "Number =5" becomes "Number =0000".
    if (hasNumber) {
        *found = found->left(found->indexOf('=') + 1) + "0000";
    } else {
        // The list already holds the file name, so fewer than six entries means fewer than five
        // lines in the file. With exactly five, the new line lands at index 6, the end, and the
        // file does not count as short.
        isShort = list.size() < 6;
        list.insert(std::min<qsizetype>(6, list.size()), QByteArray("Number=0000"));
    }
    if (numberLine)
        *numberLine = hasNumber;
    if (shortFile)
        *shortFile = isShort;
    QByteArray text;
    for (const QByteArray& l : list)
        text += l + "\r\n";
    return text;
}

KmfChecksum CheckKmfChecksum(const QString& path, const QByteArray& fileName)
{
    const IniFile ini(path);
    KmfChecksum result;
    const QByteArray text =
        KmfChecksumText(ini.RawLines(), fileName, &result.NumberLine, &result.ShortFile);
    // The start value 0xFFFF must be the same here and in StampKmfChecksum, or stamped files would
    // fail the test.
    result.Computed = Crc16(0xFFFF, text);
    // No 16-bit value equals -1, so a file without a readable number cannot pass.
    result.Stored = StrictDecimal(ini.ReadString("Version", "Number", ""), -1);
    return result;
}

uint16_t StampKmfChecksum(IniFile& ini, const QByteArray& fileName, bool* ok)
{
    // The value must cover the lines as the write leaves them, and a write
    // spells the key's line afresh ("Number =5" becomes "Number=..."), or
    // adds it: the placeholder goes into a copy first, the file is written once.
    IniFile placed = IniFile::FromBytes(ini.Bytes());
    bool wrote = placed.WriteString("Version", "Number", "0000");
    // The digits are blanked in this text, so it reads the same with "Number=0000" as with the
    // final value, and the checksum still holds once the value is written.
    const uint16_t value = Crc16(0xFFFF, KmfChecksumText(placed.RawLines(), fileName));
    // When the placeholder could not be set in the copy, ini is not written at all. The value is
    // returned either way, so only ok tells whether it was stored.
    wrote = wrote && ini.WriteString(QByteArray("Version"), QByteArray("Number"),
                                     QByteArray::number(value));
    if (ok)
        *ok = wrote;
    return value;
}

bool CorrectKmfChecksum(const QString& path, const QByteArray& fileName)
{
    IniFile ini(path);
    bool ok = false;
    StampKmfChecksum(ini, fileName, &ok);
    // The test opens the file at path anew and so judges what was really written, not the document
    // in memory.
    return ok && CheckKmfChecksum(path, fileName).Passes();
}
