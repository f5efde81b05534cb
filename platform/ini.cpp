#include "platform/ini.h"

#include "platform/codepage.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool SameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line, or a null array when line is no header.
QByteArray HeaderName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return QByteArray();
    const qsizetype close = t.indexOf(']');
    QByteArray name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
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
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return QByteArray();
    QByteArray key = line.left(eq).trimmed();
    return key.isEmpty() ? QByteArray() : key;
}

QByteArray ValueOf(const QByteArray& line)
{
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}
}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype i = start;
        while (i < data.size() && data[i] != '\r' && data[i] != '\n')
            ++i;
        Line line{data.mid(start, i - start), QByteArray()};
        if (i < data.size()) {
            const qsizetype endLen = (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
            line.end = data.mid(i, endLen);
            i += endLen;
        }
        lines_.append(line);
        start = i;
    }
}

int IniFile::FindSection(const QByteArray& section) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const QByteArray name = HeaderName(lines_[i].text);
        if (!name.isNull() && SameName(name, section))
            return i;
    }
    return -1;
}

int IniFile::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines_.size() && HeaderName(lines_[i].text).isNull())
        ++i;
    return i;
}

int IniFile::FindKey(int header, const QByteArray& key) const
{
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QByteArray k = KeyName(lines_[i].text);
        if (!k.isNull() && SameName(k, key))
            return i;
    }
    return -1;
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& def) const
{
    const int line = FindKey(FindSection(section), key);
    return line < 0 ? def : ValueOf(lines_[line].text);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int line = FindKey(FindSection(ToCp1252(section)), ToCp1252(key));
    return line < 0 ? def : FromCp1252(ValueOf(lines_[line].text));
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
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
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QByteArray& section) const
{
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QByteArray& section, const QByteArray& key) const
{
    return FindKey(FindSection(section), key) >= 0;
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
    const int header = FindSection(section);
    if (header < 0)
        return out;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QByteArray k = KeyName(lines_[i].text);
        if (!k.isNull())
            out.append({k, ValueOf(lines_[i].text)});
    }
    return out;
}

QList<QByteArray> IniFile::ReadSections() const
{
    QList<QByteArray> out;
    for (const Line& l : lines_) {
        const QByteArray name = HeaderName(l.text);
        if (!name.isNull())
            out.append(name);
    }
    return out;
}

bool IniFile::WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    QByteArray eol("\r\n");
    for (const Line& l : lines_)
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    QList<Line> lines = lines_;
    const int header = FindSection(section);
    const int existing = FindKey(header, key);
    if (existing >= 0) {
        lines[existing].text = KeyName(lines_[existing].text) + '=' + value;
    } else if (header >= 0) {
        int after = header;
        for (int i = header + 1; i < SectionEnd(header); ++i)
            if (!KeyName(lines_[i].text).isNull())
                after = i;
        if (lines[after].end.isEmpty())
            lines[after].end = eol;
        lines.insert(after + 1, Line{key + '=' + value, eol});
    } else {
        if (!lines.isEmpty() && lines.back().end.isEmpty())
            lines.back().end = eol;
        lines.append(Line{'[' + section + ']', eol});
        lines.append(Line{key + '=' + value, eol});
    }
    return Save(lines);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteString(ToCp1252(section), ToCp1252(key), ToCp1252(value));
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
    const int line = FindKey(FindSection(section), key);
    if (line < 0)
        return true;
    QList<Line> lines = lines_;
    lines.removeAt(line);
    return Save(lines);
}

bool IniFile::EraseSection(const QByteArray& section)
{
    const int header = FindSection(section);
    if (header < 0)
        return true;
    QList<Line> lines = lines_;
    lines.erase(lines.begin() + header, lines.begin() + SectionEnd(header));
    return Save(lines);
}

QList<QByteArray> IniFile::RawLines() const
{
    QList<QByteArray> out;
    for (const Line& l : lines_)
        out.append(l.text);
    return out;
}

bool IniFile::Save(const QList<Line>& lines)
{
    QByteArray data;
    for (const Line& l : lines)
        data += l.text + l.end;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size() || !f.commit())
        return false;
    lines_ = lines;
    return true;
}
