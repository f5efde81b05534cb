#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/wholefile.h"

#include <QFile>

namespace {
// The one fold for section and key names: letters A to Z only, as the
// comparison without regard to case that the files were written for. Blanks
// at the ends are no part of a name, as a reader of the file sees it.
QByteArray Fold(const QByteArray& name)
{
    return name.trimmed().toLower();
}

// The section name of a header line, or a null array when line is no header.
QByteArray HeaderName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return QByteArray();
    const qsizetype close = t.indexOf(']');
    // Text behind the bracket is ignored and a missing bracket is accepted: "[ab] x" and "[ab"
    // both give "ab".
    QByteArray name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    // Null tells the callers that the line is no header, so the empty name of "[]" must be made
    // non-null.
    if (name.isNull())
        name = QByteArray("");
    return name;
}

// Key of a "key=value" line, or a null array for blank, comment and other lines.
QByteArray KeyName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return QByteArray();
    // The first '=' splits the line: "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return QByteArray();
    QByteArray key = line.left(eq).trimmed();
    return key.isEmpty() ? QByteArray() : key;
}

QByteArray ValueOf(const QByteArray& line)
{
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    // One matching pair of quotes is taken off after the trimming, so spaces inside them are kept.
    // The size check leaves a lone quote alone.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool HasLineBreakOrNul(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// What a write may put into a line so that it reads back as written; a "]"
// would end the section's name early.
bool Writable(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    return !HasLineBreakOrNul(section) && !HasLineBreakOrNul(key) && !HasLineBreakOrNul(value) &&
           !section.contains(']') && !key.contains('=') && !KeyName(key + '=').isNull();
}
}  // namespace

void IniFile::Block::Index()
{
    keys.clear();
    // The last key line, repeats included, or -1 for none. No mapped key lies below it, which
    // WriteString relies on when it inserts.
    lastKey = -1;
    for (int i = 0; i < body.size(); ++i) {
        const QByteArray k = KeyName(body[i].text);
        if (k.isNull())
            continue;
        // A repeated key: the first line counts, as a scan from the top finds it.
        const QByteArray folded = Fold(k);
        if (!keys.contains(folded))
            keys.insert(folded, i);
        lastKey = i;
    }
}

IniFile::IniFile() : inMemory_(true)
{
    IndexSections();
}

IniFile::IniFile(const QString& path) : path_(path)
{
    QFile f(path);
    if (IsRegularFile(path) && f.open(QIODevice::ReadOnly))
        Parse(f.readAll());
    IndexSections();
}

IniFile IniFile::FromBytes(const QByteArray& bytes)
{
    IniFile ini;
    ini.Parse(bytes);
    ini.IndexSections();
    return ini;
}

void IniFile::Parse(const QByteArray& data)
{
    blocks_.clear();
    // The block without a header is made even for empty data, so that lines before any header have
    // a place to go.
    blocks_.append(Block());
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype i = start;
        while (i < data.size() && data[i] != '\r' && data[i] != '\n')
            ++i;
        Line line{data.mid(start, i - start), QByteArray()};
        if (i < data.size()) {
            // A pair "\r\n" is one line end, and so is a lone '\r' or '\n': "a\r\n\nb" gives "a",
            // an empty line and "b", the last with no end.
            const qsizetype endLen = (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
            line.end = data.mid(i, endLen);
            i += endLen;
        }
        start = i;
        const QByteArray name = HeaderName(line.text);
        if (name.isNull()) {
            blocks_.back().body.append(line);
            continue;
        }
        Block b;
        b.hasHeader = true;
        b.header = line;
        b.name = Fold(name);
        blocks_.append(b);
    }
}

void IniFile::IndexSections()
{
    if (blocks_.isEmpty())
        blocks_.append(Block());
    sections_.clear();
    // Runs from the back so that, for a repeated section name, the first block is inserted last
    // and is the one found.
    for (int i = int(blocks_.size()) - 1; i >= 0; --i) {
        blocks_[i].Index();
        if (blocks_[i].hasHeader)
            sections_.insert(blocks_[i].name, i);
    }
}

int IniFile::FindSection(const QByteArray& section) const
{
    return sections_.value(Fold(section), -1);
}

const IniFile::Line* IniFile::FindKey(const QByteArray& section, const QByteArray& key) const
{
    const int b = FindSection(section);
    if (b < 0)
        return nullptr;
    const Block& block = blocks_[b];
    const int line = block.keys.value(Fold(key), -1);
    // Points into blocks_, so it is good only until the next change of the document.
    return line < 0 ? nullptr : &block.body[line];
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& def) const
{
    const Line* line = FindKey(section, key);
    // A line "key=" gives empty text; def stands in only when the key is missing.
    return line ? ValueOf(line->text) : def;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = FindKey(ToCp1252(section), ToCp1252(key));
    return line ? FromCp1252(ValueOf(line->text)) : def;
}

QString IniFile::ReadPath(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = FindKey(ToCp1252(section), ToCp1252(key));
    return line ? QFile::decodeName(ValueOf(line->text)) : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    // A missing key gives empty text, which fails to convert and so ends in def. "$1F" and "0x1F"
    // both give 31; "12a" or a number too large for int gives def.
    const QByteArray text = ReadString(ToCp1252(section), ToCp1252(key), QByteArray());
    bool ok = false;
    int value = 0;
    if (text.startsWith('$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith("0x") || text.startsWith("0X"))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // The value must be a number: a word such as "true" does not convert and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QByteArray& section) const
{
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QByteArray& section, const QByteArray& key) const
{
    return FindKey(section, key) != nullptr;
}

QList<QByteArray> IniFile::ReadSection(const QByteArray& section) const
{
    QList<QByteArray> keys;
    for (const auto& kv : ReadSectionValues(section))
        keys.append(kv.first);
    return keys;
}

QList<QPair<QByteArray, QByteArray>> IniFile::ReadSectionValues(const QByteArray& section) const
{
    QList<QPair<QByteArray, QByteArray>> out;
    const int b = FindSection(section);
    if (b < 0)
        return out;
    // Lists key lines in file order with repeats, whereas a lookup by name sees only the first of
    // them.
    for (const Line& l : blocks_[b].body) {
        const QByteArray k = KeyName(l.text);
        if (!k.isNull())
            out.append({k, ValueOf(l.text)});
    }
    return out;
}

QList<QByteArray> IniFile::ReadSections() const
{
    QList<QByteArray> out;
    // The name is read from the header line again, since b.name is folded and has lost its
    // capitals.
    for (const Block& b : blocks_)
        if (b.hasHeader)
            out.append(HeaderName(b.header.text));
    return out;
}

QByteArray IniFile::Eol() const
{
    // The first line end found sets the style for new lines; a document with none gets "\r\n".
    for (const Block& b : blocks_) {
        if (b.hasHeader && !b.header.end.isEmpty())
            return b.header.end;
        for (const Line& l : b.body)
            if (!l.end.isEmpty())
                return l.end;
    }
    return QByteArray("\r\n");
}

bool IniFile::WriteString(const QByteArray& sectionName, const QByteArray& keyName,
                          const QByteArray& value)
{
    if (!Writable(sectionName, keyName, value))
        return false;
    // Names are written as the file reads back, so that this object's view
    // and the file's agree.
    const QByteArray section = sectionName.trimmed();
    const QByteArray key = keyName.trimmed();
    const QByteArray eol = Eol();
    // In memory the document is changed in place; a file's view changes only
    // once the file holds the new text.
    QList<Block> copy;
    QList<Block>& blocks = inMemory_ ? blocks_ : (copy = blocks_);
    const int b = FindSection(section);
    if (b >= 0) {
        Block& block = blocks[b];
        const int existing = block.keys.value(Fold(key), -1);
        if (existing >= 0) {
            block.body[existing].text = KeyName(block.body[existing].text) + '=' + value;
        } else {
            Line& before = block.lastKey >= 0 ? block.body[block.lastKey] : block.header;
            if (before.end.isEmpty())
                before.end = eol;
            const int at = block.lastKey + 1;
            block.body.insert(at, Line{key + '=' + value, eol});
            block.keys.insert(Fold(key), at);
            block.lastKey = at;
        }
    } else {
        Block& last = blocks.back();
        Line* lastLine = !last.body.isEmpty() ? &last.body.back() : last.hasHeader ? &last.header : nullptr;
        if (lastLine && lastLine->end.isEmpty())
            lastLine->end = eol;
        Block block;
        block.hasHeader = true;
        block.header = Line{'[' + section + ']', eol};
        block.name = Fold(section);
        block.body.append(Line{key + '=' + value, eol});
        block.keys.insert(Fold(key), 0);
        block.lastKey = 0;
        blocks.append(block);
        if (inMemory_)
            sections_.insert(block.name, int(blocks.size()) - 1);
    }
    return Commit(blocks);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteString(ToCp1252(section), ToCp1252(key), ToCp1252(value));
}

bool IniFile::WriteStrings(const QByteArray& section,
                           const QList<QPair<QByteArray, QByteArray>>& values)
{
    IniFile changed = FromBytes(Bytes());
    for (const auto& kv : values)
        if (!changed.WriteString(section, kv.first, kv.second))
            return false;
    if (inMemory_) {
        *this = changed;
        return true;
    }
    if (changed.Bytes() == Bytes())
        return true;
    return Commit(changed.blocks_);
}

bool IniFile::WritePath(const QString& section, const QString& key, const QString& path)
{
    return WriteString(ToCp1252(section), ToCp1252(key), QFile::encodeName(path));
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(ToCp1252(section), ToCp1252(key), QByteArray::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(ToCp1252(section), ToCp1252(key), QByteArray(value ? "1" : "0"));
}

bool IniFile::DeleteKey(const QByteArray& section, const QByteArray& key)
{
    const int b = FindSection(section);
    const int line = b < 0 ? -1 : blocks_[b].keys.value(Fold(key), -1);
    // A missing section or key counts as deleted: the answer is true and nothing is written.
    if (line < 0)
        return true;
    QList<Block> blocks = blocks_;
    blocks[b].body.removeAt(line);
    // Lines below the removed one move up, so this block's map is rebuilt here; Commit indexes
    // again only when the number of blocks changes.
    blocks[b].Index();
    return Commit(blocks);
}

bool IniFile::EraseSection(const QByteArray& section)
{
    const int b = FindSection(section);
    if (b < 0)
        return true;
    QList<Block> blocks = blocks_;
    blocks.removeAt(b);
    return Commit(blocks);
}

QByteArray IniFile::LineKey(const QByteArray& line)
{
    return KeyName(line);
}

QList<QByteArray> IniFile::RawLines() const
{
    QList<QByteArray> out;
    for (const Block& b : blocks_) {
        if (b.hasHeader)
            out.append(b.header.text);
        for (const Line& l : b.body)
            out.append(l.text);
    }
    return out;
}

QByteArray IniFile::Bytes() const
{
    QByteArray data;
    for (const Block& b : blocks_) {
        if (b.hasHeader)
            data += b.header.text + b.header.end;
        for (const Line& l : b.body)
            data += l.text + l.end;
    }
    return data;
}

bool IniFile::Commit(QList<Block>& blocks)
{
    if (inMemory_)
        return true;
    QList<Block> old;
    old.swap(blocks_);
    blocks_ = blocks;
    if (!WriteWholeFile(path_, Bytes(), nullptr)) {
        blocks_.swap(old);
        return false;
    }
    if (blocks_.size() != old.size())
        IndexSections();
    return true;
}
