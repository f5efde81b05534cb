/*
 * Turns S-record text into loader packets in one forward pass. ParseFlashRecords clamps the range
 * and hands it to a Parser, whose Run alternates FindRecord, which moves pos_ to the next 'S',
 * with ParseRecord, which checks a record and appends its packet. The pass ends at an S9 record or
 * the first failure; records accepted before a failure stay in the list.
 */
#include "flash/srecord.h"

#include "serial/crc16.h"

namespace {
constexpr int kMaxSkip = 1024;
constexpr int kLongGap = 512;

// One hexadecimal digit, 0-9 or A-F; -1 for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte of the pair at pos, or -1 when the pair is cut short or not hex.
int HexPair(const QByteArray& data, int pos, int end)
{
    if (pos + 2 > end)
        return -1;
    const int hi = HexDigit(data[pos]);
    const int lo = HexDigit(data[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

class Parser
{
public:
    Parser(const QByteArray& data, int begin, int end) : data_(data), pos_(begin), end_(end) {}

    FlashRecords Run()
    {
        while (!out_.result) {
            if (!FindRecord()) {
                Fail(47, QStringLiteral("The file has no S9 end record."));
                break;
            }
            if (!ParseRecord() || out_.records.last().type == '9')
                break;
        }
        return out_;
    }

private:
    bool Fail(int code, const QString& problem)
    {
        out_.result = code;
        out_.problem = problem;
        return false;
    }

    bool FindRecord()
    {
        int skipped = 0;
        // An 'S' after exactly 1024 other characters is still found; one more character before it
        // ends the search.
        while (skipped < kMaxSkip && pos_ < end_ && data_[pos_] != 'S') {
            ++pos_;
            ++skipped;
        }
        if (skipped > kLongGap)
            out_.longGap = true;
        return pos_ < end_ && data_[pos_] == 'S';
    }

    bool ParseRecord();

    const QByteArray& data_;
    int pos_;
    const int end_;
    FlashRecords out_;
};

bool Parser::ParseRecord()
{
    const int number = out_.records.size() + 1;
    const int start = pos_;
    const char type = pos_ + 1 < end_ ? data_[pos_ + 1] : '\0';
    if (type < '0' || type > '9')
        return Fail(43, QStringLiteral("Record %1 has no valid type.").arg(number));
    const int count = HexPair(data_, pos_ + 2, end_);
    // The loader packet carries count + 1 in one byte.
    if (count == 0xFF)
        return Fail(43, QStringLiteral("Record %1 has the byte count FF; its loader packet count would "
                                       "not fit in one byte.").arg(number));
    // The count covers address, data and checksum, so an S1 record needs at least 2 + 1 = 3. The
    // first test also catches the -1 of a bad pair.
    if (count < 1 || count < SRecordAddressLength(type) + 1)
        return Fail(43, QStringLiteral("Record %1 has no valid byte count.").arg(number));
    QByteArray packet;
    // One more than the record's count, as two CRC bytes replace the single checksum byte.
    packet.append('S').append(type).append(char(count + 1));
    unsigned sum = unsigned(count);
    pos_ += 4;
    for (int i = 0; i < count - 1; ++i, pos_ += 2) {
        const int b = HexPair(data_, pos_, end_);
        if (b < 0)
            return Fail(43, QStringLiteral("Record %1 has a bad or missing data digit.").arg(number));
        packet.append(char(b));
        sum += unsigned(b);
    }
    const int check = HexPair(data_, pos_, end_);
    if (check < 0)
        return Fail(43, QStringLiteral("Record %1 has a bad or missing checksum.").arg(number));
    // For S9030000FC the sum is 3, and its inverted low byte is FC, which matches.
    if (unsigned(check) != (~sum & 0xFF))
        return Fail(48, QStringLiteral("Record %1 (at offset %2) has a wrong checksum.")
                            .arg(number).arg(start));
    // pos_ still stands on the checksum pair. FindRecord skips those two digits and counts them in
    // the next gap.
    out_.records.append({type, AppendCrc16(packet, 0xFFFF), pos_});
    return true;
}
}  // namespace

int SRecordAddressLength(char type)
{
    switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
    }
}

// A range left empty by the clamping gives result 47.
FlashRecords ParseFlashRecords(const QByteArray& data, int begin, int end)
{
    if (begin < 0)
        begin = 0;
    if (end > data.size())
        end = int(data.size());
    return Parser(data, begin, end).Run();
}
