#pragma once
// Private-profile (ini) files with the semantics the program's files rely on:
// sections and keys looked up without regard to case, a section's keys read in
// file order, an existing key rewritten in its own line (keeping the key's
// spelling), a new key placed directly after the last key of its section, a new
// section appended at the end. Bytes are kept as they are (8-bit text); lines
// that are not "key=value" are kept verbatim and are not keys.
//
// Like the platform's profile functions, every write goes to the file at once,
// through a temporary file and a rename, so a failure never leaves a
// half-written file behind. Reads see the file as it was when the object was
// made or last written by it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class IniFile
{
public:
    // Reads path now; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);

    const QString& FileName() const { return path_; }

    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& def) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Plain literals read as bytes.
    QByteArray ReadString(const char* section, const char* key, const char* def) const
    {
        return ReadString(QByteArray(section), QByteArray(key), QByteArray(def));
    }
    // Decimal integer; anything else (or a missing key) gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // An integer, non-zero meaning true; anything else gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    bool SectionExists(const QByteArray& section) const;
    bool ValueExists(const QByteArray& section, const QByteArray& key) const;
    // Keys of a section in file order, as spelt in the file.
    QList<QByteArray> ReadSection(const QByteArray& section) const;
    // key=value pairs of a section in file order (values trimmed, quotes kept off).
    QList<QPair<QByteArray, QByteArray>> ReadSectionValues(const QByteArray& section) const;
    // Section names in file order.
    QList<QByteArray> ReadSections() const;

    // Each write returns false when the file could not be written; the file on
    // disk then stays as it was, and so does this object's view of it.
    bool WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteString(const char* section, const char* key, const char* value)
    {
        return WriteString(QByteArray(section), QByteArray(key), QByteArray(value));
    }
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool DeleteKey(const QByteArray& section, const QByteArray& key);
    bool EraseSection(const QByteArray& section);

    // The file's raw lines, without their line ends, in file order.
    QList<QByteArray> RawLines() const;

private:
    struct Line {
        QByteArray text;  // the line without its line end
        QByteArray end;   // "\r\n", "\n", "\r" or empty for a last line without one
    };
    int FindSection(const QByteArray& section) const;  // index of the header line, -1
    int SectionEnd(int header) const;                   // index of the next header or size
    int FindKey(int header, const QByteArray& key) const;
    bool Save(const QList<Line>& lines);

    QString path_;
    QList<Line> lines_;
};
