#pragma once
// Configuration frames between the drawing board and a modem: building the
// requests, walking the items of a frame, reassembling answers that arrive
// over several ticks, and checking their CRC. Plain code, no port and no
// window; any thread, one object per thread.
//
// Layout in both directions: '$', command, 0, items, 'L', Crc16 (initial
// 0xFFFF over '$' through 'L'), high byte first.
#include <QByteArray>
#include <QList>
#include <cstdint>

namespace ConfigFrame
{
// Command numbers of requests and answers.
enum Command : uint8_t {
    NormalState = 0,
    RemoteState = 1,
    Parameters = 2,
    RequestParameters = 3,
    NextSourceRoute = 4,
    CrcErrorAnswer = 5,
    SaveParameters = 6,
    OffsetLength = 7,
    InRemoteState = 8,
    TestMessage = 9,
    NextVirtualRoute = 10,
    ProtocolInfo = 11,
    SaveRoutes = 12,
    FirstSourceRoute = 13,
    FirstVirtualRoute = 14,
    RemoveSourceRoutes = 15,
    FactoryParameters = 17,
    RequestFactoryParameters = 18,
    UnknownCommand = 19,
};

// A source route entry holds at most this many modem addresses: its length
// byte is 4 + 2 per address.
constexpr int MaxRouteHops = 125;

// '$', command, 0, items, 'L' and the CRC.
QByteArray Build(uint8_t command, const QByteArray& items = QByteArray());

// Items; cls is the class character ('0' for everything but parameters).
QByteArray ItemA(char cls, uint32_t value);
QByteArray ItemB(char cls, uint8_t value);
QByteArray ItemJ(char cls, uint16_t value);
QByteArray ItemK(char cls);
// Always exactly one character: the first of value, '0' when value is empty.
QByteArray ItemM(char cls, const QByteArray& value);
QByteArray ItemR(char cls, uint8_t value);
// The text up to its first 0 byte, which would otherwise end it early.
QByteArray ItemS(char cls, const QByteArray& text);
QByteArray ItemW(char cls, uint16_t value);
// Source route entry; empty when there are more than MaxRouteHops modems.
QByteArray ItemN(char cls, uint32_t terminalAddress, const QList<uint16_t>& modems);

// One parameter node as its item: 'B'/'R' the value text as a decimal number
// (0 when it is not one) cut to 8 bits, 'W' cut to 16 bits, 'M' and 'S' the
// text. Any other kind gives an empty item (the node adds nothing).
QByteArray ParameterItem(char kind, char cls, const QByteArray& value);
// Decimal text to number as the parameter items read it: 0 when not a number.
int64_t DecimalValue(const QByteArray& text);

// The fixed requests.
QByteArray NormalStateRequest();
QByteArray RemoteStateRequest();
QByteArray RequestParametersRequest();
QByteArray RequestFactoryParametersRequest();
QByteArray SaveParametersRequest();
QByteArray SaveRoutesRequest();
QByteArray RemoveSourceRoutesRequest();
QByteArray OffsetLengthRequest(uint8_t offset, uint8_t length);
QByteArray ProtocolInfoRequest(uint8_t addressType, uint8_t routingType, uint16_t modemAddress,
                               const QByteArray& networkId);

// Length in bytes of the item whose type letter stands at p, as the walk
// counts it; 0 when the bytes gathered do not yet reach its end, -1 for a
// type that is not an item. 'L' counts 1 (its CRC is not part of it).
int ItemLength(const QByteArray& bytes, int p);

// Walks the items of the frame starting at bytes[0] == '$'. Gives its full
// length (through the CRC) when it is complete, 0 while bytes are missing,
// -1 when an item type is unknown.
int FrameLength(const QByteArray& bytes);
// True when bytes are exactly one complete frame, nothing before or after.
bool FrameComplete(const QByteArray& bytes);

// The CRC the frame carries (its last two bytes) and the one computed over
// the rest. False for frames shorter than 3 bytes.
bool CheckFrameCrc(const QByteArray& frame, uint16_t* computed = nullptr,
                   uint16_t* carried = nullptr);
// "CRC error in modem -> PC message" with the two numbers.
QByteArray CrcErrorText(uint16_t computed, uint16_t carried);

// The command of a received frame: its second byte without bit 7.
int CommandOf(const QByteArray& frame);

// One item read out of a frame. Text: decimal for 'B', 'R', 'W', 'A', 'J',
// the characters for 'M' and 'S', the raw value for 'N', empty for 'K'.
struct Item {
    char Type = 0;
    char Class = 0;
    uint32_t Number = 0;
    QByteArray Text;
};
// The items from offset 3 to the 'L'. False (items as far as read) when an
// item is unknown, runs past the frame, lacks its 0 byte, or there is no 'L'.
bool ReadItems(const QByteArray& frame, QList<Item>& items);
// The value byte of the first item (offset 5). False when the frame has no
// item with a value byte there.
bool FirstValueByte(const QByteArray& frame, uint8_t& value);

// Gathers received bytes into frames.
class Receiver
{
public:
    // Room for the largest parameter answer of any definition file, and a
    // bound for a line that never completes a frame.
    static constexpr int DefaultLimit = 256 * 1024;

    explicit Receiver(int limit = DefaultLimit) : limit_(limit) {}

    enum class Result {
        None,     // no complete frame gathered
        Frame,    // frame holds one complete frame with a right CRC
        CrcError, // frame holds a complete frame whose CRC is wrong
    };

    // Adds bytes behind those gathered. Appending beyond the limit discards
    // everything gathered and the new bytes too.
    void Append(const QByteArray& bytes);
    // The next complete frame from the gathered bytes. Bytes in front of a
    // '$' are dropped (0 bytes included); a '$' whose items cannot be walked
    // is dropped and the search goes on after it. The bytes behind the frame
    // stay gathered for the next call.
    Result Next(QByteArray& frame);
    void Clear() { buffer_.clear(); }
    const QByteArray& Buffer() const { return buffer_; }
    int Limit() const { return limit_; }

private:
    QByteArray buffer_;
    int limit_;
};
} // namespace ConfigFrame
