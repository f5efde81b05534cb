/*
 * Holds the project's shared values, writes and reads them as a sequence of tagged items, and
 * turns address texts into numbers. The items carry no field names, so saving and loading must go
 * through the fields in the same order. The protocol is kept as its text, and its index is looked
 * up from that text when asked for. Address parsing trims the text, settles the base and then
 * hands the bare digits to one range-checked parser.
 */
#include "designer/model/projectrecord.h"

#include "platform/codepage.h"

#include <QIODevice>
#include <limits>

namespace
{
// The position is the protocol index and the text is what the stream stores, so a changed spelling
// would no longer match the projects already saved.
const char* const kProtocolNames[ProjectRecord::ProtocolCount] = {"User Defined", "IEC60870-5-101",
                                                                  "RP570 / 571"};
// A length byte is read as a signed value, here and by older readers.
constexpr int kTextLimit = 127;

void WriteText(QIODevice& out, const QByteArray& text)
{
    // The cut keeps the length byte at 127 or less, the largest that ReadText accepts; a longer
    // text loses its end.
    const QByteArray cut = text.left(kTextLimit);
    char head[2] = {'S', char(cut.size())};
    out.write(head, 2);
    out.write(cut);
}

void WriteByte(QIODevice& out, int value)
{
    char item[2] = {'B', char(value)};
    out.write(item, 2);
}

// Reads one two-byte head; false when the stream ends first.
bool ReadHead(QIODevice& in, unsigned char& second)
{
    char head[2];
    if (in.read(head, 2) != 2)
        return false;
    second = static_cast<unsigned char>(head[1]);
    return true;
}

// The length byte is signed, as every length byte of these files: one of
// 128 or more is no text but damage.
bool ReadText(QIODevice& in, QByteArray& text)
{
    unsigned char length = 0;
    if (!ReadHead(in, length) || int8_t(length) < 0)
        return false;
    text = in.read(length);
    // A stream that ends inside the text gives fewer bytes than announced, which counts as a
    // failed read.
    return text.size() == length;
}

bool ReadByte(QIODevice& in, int& value)
{
    unsigned char b = 0;
    if (!ReadHead(in, b))
        return false;
    value = b;
    return true;
}

bool IsBlank(char c)
{
    // Control characters count as blanks too. Without the cast, bytes from 0x80 up, such as
    // accented letters, would be negative where char is signed and pass for blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

QByteArray Trimmed(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Digits of base 10 or 16 with an optional sign in front (decimal only).
AddressValue ParseNumber(const QByteArray& digits, int base)
{
    qsizetype i = 0;
    bool negative = false;
    if (base == 10 && !digits.isEmpty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        i = 1;
    }
    // Catches an empty text and a sign with no digits after it.
    if (i >= digits.size())
        return {};
    // Addresses are 32 bits: all of them unsigned, or a signed one below 0.
    const long long limit = negative ? -(long long)std::numeric_limits<int>::min()
                                     : (long long)std::numeric_limits<uint32_t>::max();
    long long value = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return {};
        value = value * base + d;
        // Testing after each digit keeps value far inside 64 bits however long the text is.
        // "4294967295" passes, "4294967296" fails at its last digit, and "-2147483648" is the
        // lowest value taken.
        if (value > limit)
            return {};
    }
    return {negative ? -value : value, true};
}
} // namespace

QByteArray ProjectRecord::ProtocolName(int index)
{
    if (index < 0 || index >= ProtocolCount)
        return QByteArray();
    return kProtocolNames[index];
}

ProtocolRule ProjectRecord::RuleFor(int protocol)
{
    switch (protocol) {
    case UserDefined:
        return {true, true, LengthMaximum};
    case Iec60870:
        return {false, true, 2};
    case Rp570:
        return {false, false, 0};
    default:
        return {false, false, 0};
    }
}

int ProjectRecord::ProtocolIndex() const
{
    for (int i = 0; i < ProtocolCount; ++i)
        if (ProtocolText == kProtocolNames[i])
            return i;
    // The comparison is exact, so an empty text or one in other letter case has no index.
    return NoProtocol;
}

void ProjectRecord::SetProtocolIndex(int index)
{
    ProtocolText = ProtocolName(index);
}

void ProjectRecord::ChangeProtocol(int index)
{
    SetProtocolIndex(index);
    // Length and offset chosen under the former protocol may not suit the new one, so both start
    // over; SetProtocolIndex alone leaves them.
    Length = 1;
    Offset = 0;
}

void ProjectRecord::SaveToStream(QIODevice& out) const
{
    WriteText(out, Name);
    WriteText(out, ProtocolText);
    WriteByte(out, Offset);
    WriteByte(out, Length);
    WriteByte(out, RoutingType);
    WriteText(out, NetworkId);
    WriteByte(out, AddressFormat);
}

bool ProjectRecord::LoadFromStream(QIODevice& in)
{
    // Everything is read into a separate record, so a stream that ends early leaves this one as it
    // was, though the stream itself has moved on.
    ProjectRecord read;
    if (!ReadText(in, read.Name) || !ReadText(in, read.ProtocolText) ||
        !ReadByte(in, read.Offset) || !ReadByte(in, read.Length) ||
        !ReadByte(in, read.RoutingType) || !ReadText(in, read.NetworkId) ||
        !ReadByte(in, read.AddressFormat))
        return false;
    // The dialog's controls could not hold anything else.
    read.Offset = qMin(read.Offset, OffsetMaximum);
    // Offset needs only an upper bound because ReadByte gives 0 to 255, but a length can also be
    // too small.
    read.Length = qBound(LengthMinimum, read.Length, LengthMaximum);
    read.RoutingType = read.RoutingType > 0 ? 1 : 0;
    read.AddressFormat = read.AddressFormat > 0 ? 1 : 0;
    *this = read;
    return true;
}

AddressValue AddressToInt(const QByteArray& text, bool hex)
{
    QByteArray t = Trimmed(text);
    // "10" gives 16 when hex is set and 10 otherwise, while "0x10" gives 16 either way. An empty
    // text becomes a bare "0x" and fails for lack of digits.
    if (hex && !t.contains("0x"))
        t.prepend("0x");
    if (t.startsWith("0x"))
        return ParseNumber(t.mid(2), 16);
    return ParseNumber(t, 10);
}

AddressValue AddressToInt(const QByteArray& text, const ProjectRecord& project)
{
    return AddressToInt(text, project.HexAddresses());
}

bool TerminalAddress32(const QByteArray& text, const ProjectRecord& project, uint32_t& value)
{
    const AddressValue v = AddressToInt(text, project);
    // A negative address keeps its 32-bit pattern: "-1" becomes 0xFFFFFFFF. The value is written
    // even when the text is invalid, so the result must be checked first.
    value = uint32_t(v.Value);
    return v.Valid;
}

QList<QByteArray> BlankSeparatedWords(const QByteArray& text)
{
    QList<QByteArray> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        // Trailing blanks leave i at start with nothing collected, and no empty word is added: "
        // 12  7 " gives "12" and "7".
        if (i > start)
            words.append(text.mid(start, i - start));
    }
    return words;
}

qsizetype FirstBlank(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsBlank(text[i]))
            return i;
    return -1;
}

bool IsVirtualRouting(const ProjectRecord& project)
{
    return project.IsVirtualRouting();
}

QString Cp1252TextProblem(const QString& text, int maxBytes)
{
    // A character the code page lacks does not survive the way there and back, so the texts
    // differ. An empty result means the text is acceptable.
    if (FromCp1252(ToCp1252(text)) != text)
        return QStringLiteral("The text may hold only characters of the Windows-1252 code page.");
    if (ToCp1252(text).size() > maxBytes)
        return QStringLiteral("The text may be at most %1 characters long.").arg(maxBytes);
    return QString();
}
