#pragma once
// Private-profile (ini) files with the semantics the program's files rely on:
// sections and keys looked up without regard to case, a section's keys read in
// file order, an existing key rewritten in its own line (keeping the key's
// spelling), a new key placed directly after the last key of its section, a new
// section appended at the end. Bytes are kept as they are (8-bit text); lines
// that are not "key=value" are kept verbatim and are not keys.
//
// Like the platform's profile functions, every write goes to the file at once,
// through a temporary file and a rename (WriteWholeFile), so a failure never
// leaves a half-written file behind and the file keeps its mode. Reads see the file as it was when the object was
// made or last written by it. Sections and keys are indexed once, so a
// lookup costs the same in a file of ten lines and of ten thousand.
//
// Writes refuse a section, key or value holding CR, LF or NUL (each would
// make a line that reads back as something else), a section holding "]" and
// a key holding "=". Blanks at the ends of section and key names are
// dropped, in writes and lookups alike, as a reader of the file drops them.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class IniFile
{
public:
    // Reads path now; a missing or unreadable file, and anything that is no
    // regular file, reads as empty.
    explicit IniFile(const QString& path);
    // A document in memory only: writes change it and never touch a file.
    IniFile();
    // An in-memory document holding bytes (as a file of these bytes reads).
    static IniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return path_; }

    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& def) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Plain literals read as bytes.
    QByteArray ReadString(const char* section, const char* key, const char* def) const
    {
        return ReadString(QByteArray(section), QByteArray(key), QByteArray(def));
    }
    // Names of files and folders are the file system's own bytes (UTF-8 on
    // Linux), not 8-bit text in the code page, so that every name, in any
    // script, reads back as the file it names.
    QString ReadPath(const QString& section, const QString& key, const QString& def) const;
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
    // Writes several keys of one section, each as WriteString() would, with
    // one write of the file (each write waits until the disk holds it) and
    // none when every key already holds its value. False when a key or value
    // is refused or the file could not be written; nothing is changed then.
    bool WriteStrings(const QByteArray& section, const QList<QPair<QByteArray, QByteArray>>& values);
    // A name of a file or folder, as ReadPath reads it.
    bool WritePath(const QString& section, const QString& key, const QString& path);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool DeleteKey(const QByteArray& section, const QByteArray& key);
    bool EraseSection(const QByteArray& section);

    // The file's raw lines, without their line ends, in file order.
    QList<QByteArray> RawLines() const;
    // The key of one raw line as this reader takes it (blanks at its ends
    // dropped, spelling kept); null for a line that holds no key: blank,
    // comment, section header, or no "=".
    static QByteArray LineKey(const QByteArray& line);
    // The whole document as the file holds (or would hold) it.
    QByteArray Bytes() const;

private:
    struct Line {
        QByteArray text;  // the line without its line end
        QByteArray end;   // "\r\n", "\n", "\r" or empty for a last line without one
    };
    // A section header with the lines up to the next header; the lines before
    // the first header form a block without header.
    struct Block {
        bool hasHeader = false;
        Line header;
        QByteArray name;           // folded section name
        QList<Line> body;
        QHash<QByteArray, int> keys; // folded key -> first body line with it
        int lastKey = -1;          // body index of the last key line, -1 when none
        void Index();
    };
    void Parse(const QByteArray& data);
    void IndexSections();
    int FindSection(const QByteArray& section) const;  // block index, -1
    const Line* FindKey(const QByteArray& section, const QByteArray& key) const;
    QByteArray Eol() const;
    bool Commit(QList<Block>& blocks);

    QString path_;
    bool inMemory_ = false;
    QList<Block> blocks_;
    QHash<QByteArray, int> sections_; // folded name -> first block with it
};
