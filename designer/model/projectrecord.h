#pragma once
// What a whole network project shares, without any window: its name and
// network ID, the protocol of the terminal traffic with the place and length
// of the address in its messages, the format in which terminal addresses are
// typed, and the routing type. The project properties dialog is a view of
// it; the project file's project block, the configuration transfer and the
// route computation read it.
//
// Texts are 8-bit Windows-1252 bytes, as they travel in files and frames.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class QIODevice;

// The result of turning a terminal address text into a number.
struct AddressValue {
    int64_t Value = 0;  // 0 when not Valid; -2^31 .. 2^32 - 1
    bool Valid = false; // false: the text is no number in the format
};

// Which controls of the protocol group a protocol lets the user set.
struct ProtocolRule {
    bool OffsetEnabled = false;
    bool LengthEnabled = false;
    int LengthMaximum = 0; // 0: the maximum stays as it is
};

class ProjectRecord
{
public:
    enum Protocol { UserDefined = 0, Iec60870 = 1, Rp570 = 2, NoProtocol = -1 };
    static constexpr int ProtocolCount = 3;
    static constexpr int OffsetMaximum = 16;
    static constexpr int LengthMinimum = 1;
    static constexpr int LengthMaximum = 4;
    // Longest texts in Windows-1252 bytes.
    static constexpr int NameLimit = 79;
    static constexpr int NetworkIdLimit = 8;

    // The protocol list's items, in list order.
    static QByteArray ProtocolName(int index);
    // Enabled states and length maximum for a protocol index (NoProtocol and
    // any index outside the list: both disabled).
    static ProtocolRule RuleFor(int protocol);

    // The protocol index whose item text is ProtocolText; NoProtocol when none.
    int ProtocolIndex() const;
    // Selects a protocol from the list; NoProtocol clears the selection.
    void SetProtocolIndex(int index);
    // The user chose another protocol: it is selected, the offset becomes 0
    // and the length 1.
    void ChangeProtocol(int index);

    bool IsVirtualRouting() const { return RoutingType > 0; }
    bool HexAddresses() const { return AddressFormat == 1; }

    // The project block: seven items, each with a two-byte head ('S' and a
    // length, or 'B' and the value). Texts longer than a length byte of the
    // format holds (127) are cut there.
    void SaveToStream(QIODevice& out) const;
    // Reads a project block written by SaveToStream (or an older version).
    // The item heads are not checked. Byte values outside a field's range are
    // brought into it. False when the stream ends inside the block or a text's
    // length byte is 128 or more (negative, as it is read); the record is then
    // unchanged.
    bool LoadFromStream(QIODevice& in);

    QByteArray Name = "noname";
    QByteArray NetworkId = "netid";
    // The protocol as its list item's text; a text read from a file that no
    // item has is kept so that saving again writes it back.
    QByteArray ProtocolText = ProtocolName(UserDefined);
    int Offset = 0;        // 0..16
    int Length = 1;        // 1..4
    int AddressFormat = 0; // 0 Decimal, 1 Hexadecimal
    int RoutingType = 0;   // 0 Source routing, 1 Virtual routing
};

// Turns a modem's terminal address text into a number: blanks at either end
// are ignored; with hex, a text without "0x" gets it in front; then the text
// is read as a decimal integer, or as hexadecimal after a leading "0x". A
// terminal address is 32 bits wide: texts above 0xFFFFFFFF (4294967295), or
// below the least 32-bit signed integer, are not valid. The text itself is
// never changed.
AddressValue AddressToInt(const QByteArray& text, bool hex);
// The same with the project's address format.
AddressValue AddressToInt(const QByteArray& text, const ProjectRecord& project);
// The terminal address as a route entry carries it: AddressToInt's number in
// 32 bits, one below 0 as its two's complement (-5 is FFFFFFFB). False (and
// 0) when the text is no number. Both routing types send what this gives.
bool TerminalAddress32(const QByteArray& text, const ProjectRecord& project, uint32_t& value);

// Route texts are read with AddressToInt's idea of a blank: any byte up to
// 0x20, control characters included. The words between blanks (no empty
// ones), and the index of the first blank (-1 when there is none).
QList<QByteArray> BlankSeparatedWords(const QByteArray& text);
qsizetype FirstBlank(const QByteArray& text);
// True when the project uses virtual routing.
bool IsVirtualRouting(const ProjectRecord& project);

// Empty when text fits a field of maxBytes Windows-1252 bytes; otherwise the
// message that says why it does not.
QString Cp1252TextProblem(const QString& text, int maxBytes);
