#pragma once
// One modem's record in project (kpf), single-modem (kof) and modem data
// (ksf) files, in its full form (position, numbers, name, addresses, then the
// parameters) or its parameters-only form (type name and parameters).
//
// Texts are a length byte and that many bytes; the five words are 32-bit
// little-endian, the modem address 16-bit big-endian. Reading never goes past
// the end of the bytes it is given: a record that the data end inside is
// reported as damaged.
#include <QByteArray>
#include <QString>
#include <cstdint>

class Modem;

// Reads bytes from a block without ever passing its end. It keeps its own
// (shared) copy of the block, so a temporary can be read too.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray& data, qsizetype pos = 0) : data_(data), pos_(pos) {}

    bool AtEnd() const { return pos_ >= data_.size(); }
    qsizetype Pos() const { return pos_; }
    qsizetype Left() const { return data_.size() - pos_; }
    // Each gives false, and leaves the position where it was, when the data
    // end before the value does.
    bool Byte(uint8_t& out);
    bool Bytes(qsizetype n, QByteArray& out);
    bool Word32(int32_t& out); // little-endian

private:
    const QByteArray data_;
    qsizetype pos_;
};

namespace ModemRecord
{
// The longest text a record holds, in bytes.
constexpr int TextLimit = 79;
// What the repeater's terminal address reads in files.
inline const QByteArray NoAddressText = "No address";

enum class Result {
    End,       // the data were at their end: no record
    Read,      // one whole record was read
    Damaged,   // the data end inside the record
    OtherType, // the record's type name is not the modem's type
};

// Empty when every text of modem fits a record (TextLimit bytes: name,
// terminal address, type name, parameter values); otherwise why not.
QString TextProblem(const Modem& modem, bool parametersOnly);

// Appends modem's record to out. The caller has numbered the modems and
// checked the texts (TextProblem); longer texts are cut at TextLimit.
void Save(QByteArray& out, const Modem& modem, bool parametersOnly);

// Reads one record into modem, which should have no parameters yet: every
// parameter read is appended with flag 1. A modem without TypeFile takes the
// record's type name; one with a type refuses a record of another (compared
// without regard to case) with OtherType. On Damaged, what was read before
// the break is in modem, so callers that must not change a modem on failure
// read into a scratch modem. A text longer than 127 bytes (a negative length
// byte) is damage.
Result Load(ByteReader& in, Modem& modem, bool parametersOnly);
} // namespace ModemRecord
