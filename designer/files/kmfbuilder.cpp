#include "designer/files/kmfbuilder.h"

#include "designer/model/kmffile.h"
#include "designer/files/projectfile.h"
#include "platform/codepage.h"
#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace
{
const QByteArray Marker = ">>>>>>>>";

struct Line {
    QByteArray text;
    int number; // 1 for the first line, as an editor counts
};

// Field n (1 for the first) of a tab-separated line; empty past the end.
QByteArray Field(const QByteArray& line, int n)
{
    const QList<QByteArray> fields = line.split('\t');
    return n <= fields.size() ? fields[n - 1] : QByteArray();
}

bool Refuse(QString* why, int line, const QString& what)
{
    if (why)
        *why = QStringLiteral("Line %1 of the input: %2").arg(line).arg(what);
    return false;
}

// The lines up to and including the second marker line, each checked for
// its end and length. False with why at the first line that breaks them.
bool SplitLines(const QByteArray& input, QList<Line>& lines, QString* why)
{
    int markers = 0;
    qsizetype start = 0;
    while (markers < 2) {
        const int number = int(lines.size()) + 1;
        if (start >= input.size())
            return Refuse(why, number, QStringLiteral("the input ends before its second \">>>>>>>>\" line"));
        qsizetype end = start;
        while (end < input.size() && input[end] != '\r' && input[end] != '\n' && input[end] != '\0')
            ++end;
        if (end >= input.size() || input[end] != '\r' || end + 1 >= input.size() || input[end + 1] != '\n')
            return Refuse(why, number, QStringLiteral("the line does not end in CR LF"));
        const QByteArray text = input.mid(start, end - start);
        if (text.size() > KmfBuilder::LineLimit)
            return Refuse(why, number, QStringLiteral("the line is longer than %1 characters")
                                           .arg(KmfBuilder::LineLimit));
        if (number > 1 && text.contains(Marker))
            ++markers;
        lines.append({text, number});
        start = end + 2;
    }
    return true;
}

class Builder
{
public:
    explicit Builder(QString* why) : why_(why) {}

    bool Run(const QList<Line>& lines, QByteArray& baseName, QByteArray& kmf);

private:
    bool Write(const Line& at, const QByteArray& section, const QByteArray& key,
               const QByteArray& value)
    {
        return ini_.WriteString(section, key, value) ||
               Refuse(why_, at.number, QStringLiteral("\"%1\" cannot be a key of the file")
                                           .arg(QString::fromLatin1(key)));
    }
    bool Item(const Line& line);
    bool TabLine(const Line& line);
    bool CloseItem(const Line& at);

    QString* why_;
    IniFile ini_;
    QHash<char, int> counters_;
    QByteArray key_;       // the current item's key, empty before the first
    bool isR_ = false;
    int items_ = 0;        // list items of the current R item
    bool expectVisibility_ = false;
};

bool Builder::CloseItem(const Line& at)
{
    // Every parameter has its mask right after it; a missing line shows it
    // in factory mode only, as an absent key would.
    if (!expectVisibility_)
        return true;
    expectVisibility_ = false;
    return Write(at, "Properties", key_ + "_v", "0");
}

bool Builder::Item(const Line& line)
{
    if (line.text.count('\t') < 3)
        return Refuse(why_, line.number, QStringLiteral("an item line needs at least three tabs"));
    if (!CloseItem(line))
        return false;
    const char kind = line.text[0];
    const char upper = (kind >= 'a' && kind <= 'z') ? char(kind - 'a' + 'A') : kind;
    // Letters the parameter walk does not know share one counter: their keys
    // stay unique and the walk passes over them.
    const char counter = QByteArray("BWMRS").contains(upper) ? upper : '?';
    const int n = ++counters_[counter];
    key_ = QByteArray(1, kind) + line.text[2] + QByteArray::number(n);
    isR_ = upper == 'R';
    items_ = 0;
    expectVisibility_ = true;
    return Write(line, "Properties", key_, Field(line.text, 3)) &&
           Write(line, "help text", key_ + "_h", Field(line.text, 4));
}

bool Builder::TabLine(const Line& line)
{
    if (line.text.count('\t') < 2)
        return Refuse(why_, line.number, QStringLiteral("a line beginning with a tab needs two tabs"));
    if (expectVisibility_) {
        expectVisibility_ = false;
        return Write(line, "Properties", key_ + "_v", Field(line.text, 3));
    }
    if (isR_ && !key_.isEmpty())
        return Write(line, "Properties", key_ + '_' + QByteArray::number(++items_),
                     Field(line.text, 3));
    return true;
}

bool Builder::Run(const QList<Line>& lines, QByteArray& baseName, QByteArray& kmf)
{
    const Line& first = lines[0];
    if (!first.text.contains('\t'))
        return Refuse(why_, 1, QStringLiteral("the type's name must be followed by a tab"));
    const QByteArray base = Field(first.text, 1);
    if (!IsSafeTypeName(base))
        return Refuse(why_, 1, QStringLiteral("\"%1\" is not a plain file name")
                                   .arg(QString::fromLatin1(base)));
    // The file's name heads the checksum text, where a name such as
    // "number=1" would stand for the "Number" line.
    if (base.contains('='))
        return Refuse(why_, 1, QStringLiteral("the type's name \"%1\" may not hold \"=\"")
                                   .arg(FromCp1252(base)));
    qsizetype i = 1;
    for (; !lines[i].text.contains(Marker); ++i) {
        const Line& l = lines[i];
        if (l.text.count('\t') < 2)
            return Refuse(why_, l.number, QStringLiteral("a version line needs two tabs"));
        if (!Write(l, "Version", Field(l.text, 1), Field(l.text, 2)))
            return false;
    }
    i += 2; // the marker and the heading line
    for (; i < lines.size() && !lines[i].text.contains(Marker); ++i) {
        const Line& l = lines[i];
        if (l.text.isEmpty())
            return Refuse(why_, l.number, QStringLiteral("the line is empty"));
        if (!(l.text[0] == '\t' ? TabLine(l) : Item(l)))
            return false;
    }
    if (i >= lines.size())
        return Refuse(why_, lines.back().number, QStringLiteral("the input ends before its second \">>>>>>>>\" line"));
    if (!CloseItem(lines[i]))
        return false;
    bool ok = false;
    StampKmfChecksum(ini_, base + ".kmf", &ok);
    if (!ok)
        return Refuse(why_, 1, QStringLiteral("the checksum cannot be written"));
    baseName = base;
    kmf = ini_.Bytes();
    return true;
}
} // namespace

bool KmfBuilder::Build(const QByteArray& input, QByteArray& baseName, QByteArray& kmf, QString* why)
{
    QList<Line> lines;
    if (!SplitLines(input, lines, why))
        return false;
    return Builder(why).Run(lines, baseName, kmf);
}

bool KmfBuilder::Make(const QString& inputPath, const QString& folder, QString* outPath, QString* why)
{
    QByteArray input, base, kmf;
    if (!ProjectFile::ReadAll(inputPath, input, why) || !Build(input, base, kmf, why))
        return false;
    const QString path = QDir(folder).filePath(FromCp1252(base) + QStringLiteral(".kmf"));
    if (outPath)
        *outPath = path;
    if (!ProjectFile::WriteFile(path, kmf, why))
        return false;
    // Names are compared without regard to case wherever a type is looked
    // up, so an old spelling left beside the new file would stand for the
    // same type twice, and might be the one found.
    for (const QString& old : CaseVariants(folder, QFileInfo(path).fileName()))
        QFile::remove(old);
    return true;
}
