/*
 * Turns one modem into bytes and back. Save appends the placing fields in the full form only, then
 * the type name, one entry per parameter and a closing Z head; Load takes the same sequence from a
 * ByteReader. The reader's position moves on as values are taken, so a caller can call Load again
 * and again on one reader until it gives End. Writing cuts long texts without a report, which is
 * why TextProblem has to be asked first.
 */
#include "designer/files/modemrecord.h"

#include "designer/model/modemmodel.h"
#include "platform/codepage.h"

namespace
{
// Far beyond any drawn network, yet small enough that a board of that size
// can still be made: hostile positions end up here.
constexpr int PositionLimit = 32000;

void PutWord32(QByteArray& out, uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// 'S', L, '0', then the text.
void PutText(QByteArray& out, const QByteArray& text)
{
    // The cut also keeps the length byte below 128, since GetLength takes it as signed and refuses
    // a negative one.
    const QByteArray t = text.left(ModemRecord::TextLimit);
    out.append('S');
    out.append(char(t.size()));
    out.append('0');
    out.append(t);
}

// The text whose length the second byte of head gives. The length byte is
// signed in these files, so a text never holds more than 127 bytes; a
// larger length means the record is damaged.
bool GetLength(const QByteArray& head, QByteArray& text, ByteReader& in)
{
    const int length = int8_t(head[1]);
    return length >= 0 && in.Bytes(length, text);
}

// A three-byte head and its text; the other head bytes are not checked.
bool GetText(ByteReader& in, QByteArray& text)
{
    QByteArray head;
    return in.Bytes(3, head) && GetLength(head, text, in);
}

bool SameType(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString TooLong(const char* what, const Modem& modem)
{
    return QStringLiteral("The %1 of modem \"%2\" is longer than %3 characters")
        .arg(QString::fromLatin1(what), FromCp1252(modem.Name))
        .arg(ModemRecord::TextLimit);
}
} // namespace

bool ByteReader::Byte(uint8_t& out)
{
    if (pos_ >= data_.size())
        return false;
    out = uint8_t(data_[pos_++]);
    return true;
}

bool ByteReader::Bytes(qsizetype n, QByteArray& out)
{
    // Comparing n with what is left, not pos_ + n with the size, cannot overflow, and it comes
    // before out or pos_ changes.
    if (n < 0 || n > Left())
        return false;
    out = data_.mid(pos_, n);
    pos_ += n;
    return true;
}

bool ByteReader::Word32(int32_t& out)
{
    if (Left() < 4)
        return false;
    uint32_t v = 0;
    // Starts at the highest byte, so 01 80 00 00 gives 0x00008001.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(data_[pos_ + i]);
    pos_ += 4;
    out = int32_t(v);
    return true;
}

QString ModemRecord::TextProblem(const Modem& modem, bool parametersOnly)
{
    if (!parametersOnly) {
        if (modem.Name.size() > TextLimit)
            return TooLong("name", modem);
        // A modem with NoAddress is not checked here because Save writes the fixed text in place
        // of its address.
        if (!modem.NoAddress && modem.TerminalAddress.size() > TextLimit)
            return TooLong("terminal address", modem);
    }
    if (modem.TypeFile.size() > TextLimit)
        return TooLong("type name", modem);
    for (const ParameterNode& node : modem.Parameters())
        if (node.Value.size() > TextLimit)
            return TooLong("parameter value", modem);
    return QString();
}

void ModemRecord::Save(QByteArray& out, const Modem& modem, bool parametersOnly)
{
    if (!parametersOnly) {
        PutWord32(out, uint32_t(modem.GetX()));
        // The file's y includes ImageOffset; LoadPlace takes it off again, so both must change
        // together.
        PutWord32(out, uint32_t(modem.GetY() + Modem::ImageOffset));
        PutWord32(out, modem.FileNumber);
        PutWord32(out, modem.RouteParentNumber);
        PutWord32(out, modem.MobileParentNumber);
        PutText(out, modem.Name);
        PutText(out, modem.NoAddress ? NoAddressText : modem.TerminalAddress);
        out.append('W');
        out.append(char(modem.ModemAddress >> 8));
        out.append(char(modem.ModemAddress & 0xFF));
    }
    PutText(out, modem.TypeFile);
    for (const ParameterNode& node : modem.Parameters()) {
        // Cut before the head is written, so that the length byte and the bytes after it agree.
        const QByteArray v = node.Value.left(TextLimit);
        out.append(node.Kind);
        out.append(char(v.size()));
        out.append(node.Class);
        out.append(v);
    }
    // The length 3 must be given: without it the append would stop at the first zero. The end mark
    // is as long as a parameter's head, so Load can read three bytes before it knows which it has.
    out.append("Z\0\0", 3);
}

namespace
{
bool LoadPlace(ByteReader& in, Modem& modem)
{
    int32_t w[5];
    for (int32_t& v : w)
        if (!in.Word32(v))
            return false;
    // A stored 40000 becomes 32000 and -5 becomes 0; y is limited before the offset comes off, so
    // it can end as low as -ImageOffset.
    modem.SetX(qBound(0, w[0], PositionLimit));
    modem.SetY(qBound(0, w[1], PositionLimit) - Modem::ImageOffset);
    modem.FileNumber = uint32_t(w[2]);
    modem.RouteParentNumber = uint32_t(w[3]);
    modem.MobileParentNumber = uint32_t(w[4]);
    QByteArray name, address, word;
    if (!GetText(in, name))
        return false;
    modem.Name = name;
    if (!GetText(in, address))
        return false;
    modem.TerminalAddress = address;
    modem.NoAddress = address == ModemRecord::NoAddressText;
    if (!in.Bytes(3, word))
        return false;
    // The casts keep a byte such as 0xFF from being sign-extended; 01 02 gives 258.
    modem.ModemAddress = uint16_t(uint8_t(word[1]) << 8 | uint8_t(word[2]));
    return true;
}
} // namespace

ModemRecord::Result ModemRecord::Load(ByteReader& in, Modem& modem, bool parametersOnly)
{
    // Only an end before the first byte of a record counts as End; the same end met further on is
    // Damaged.
    if (in.AtEnd())
        return Result::End;
    if (!parametersOnly && !LoadPlace(in, modem))
        return Result::Damaged;
    QByteArray type;
    if (!GetText(in, type))
        return Result::Damaged;
    if (modem.TypeFile.isEmpty())
        modem.TypeFile = type;
    else if (!SameType(modem.TypeFile, type))
        return Result::OtherType;
    for (;;) {
        QByteArray head, value;
        if (!in.Bytes(3, head))
            return Result::Damaged;
        if (head[0] == 'Z')
            return Result::Read;
        if (!GetLength(head, value, in))
            return Result::Damaged;
        modem.SetParameter(head[0], head[2], value, 1, true);
    }
}
