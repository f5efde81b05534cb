/*
 * Builds and takes apart the frames exchanged with a modem: '$', a command byte, a 0 byte, the
 * items, an 'L' and a two-byte CRC. Requests are joined from the Item functions and closed by
 * Build. Incoming bytes collect in a Receiver, whose Next cuts out a frame once FrameLength finds
 * its end and then checks the CRC; ReadItems splits such a frame into items. ItemLength must agree
 * with the Item functions on the size of each type, or a walk loses its place.
 */
#include "designer/protocol/configframe.h"

#include "serial/crc16.h"

namespace ConfigFrame
{
namespace
{
QByteArray Head(char type, char cls)
{
    QByteArray item;
    item.append(type);
    item.append(cls);
    return item;
}

void AppendBig(QByteArray& out, uint32_t value, int bytes)
{
    // The most significant byte goes first: 0x1234 in two bytes gives 0x12 at shift 8, then 0x34
    // at shift 0.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

uint8_t Byte(const QByteArray& bytes, int p)
{
    return uint8_t(bytes.at(p));
}
} // namespace

QByteArray Build(uint8_t command, const QByteArray& items)
{
    QByteArray frame;
    // The six extra bytes are the three in front of the items, the 'L' and the two of the CRC.
    frame.reserve(items.size() + 6);
    frame.append('$');
    frame.append(char(command));
    frame.append('\0');
    frame.append(items);
    frame.append('L');
    // The CRC covers everything from '$' to 'L'. CheckFrameCrc starts from the same 0xFFFF, and
    // the two must stay alike.
    return AppendCrc16(frame, 0xFFFF);
}

QByteArray ItemA(char cls, uint32_t value)
{
    QByteArray item = Head('A', cls);
    AppendBig(item, value, 4);
    item.append('\0');
    return item;
}

QByteArray ItemB(char cls, uint8_t value)
{
    QByteArray item = Head('B', cls);
    item.append(char(value));
    item.append('\0');
    return item;
}

QByteArray ItemJ(char cls, uint16_t value)
{
    QByteArray item = Head('J', cls);
    AppendBig(item, value, 2);
    item.append('\0');
    return item;
}

QByteArray ItemK(char cls)
{
    return Head('K', cls);
}

QByteArray ItemM(char cls, const QByteArray& value)
{
    QByteArray item = Head('M', cls);
    // The walk counts an 'M' item as 4 bytes, so anything longer would
    // desynchronise the modem's reading of the rest of the frame.
    item.append(value.isEmpty() || value.at(0) == '\0' ? '0' : value.at(0));
    item.append('\0');
    return item;
}

QByteArray ItemR(char cls, uint8_t value)
{
    QByteArray item = Head('R', cls);
    item.append(char(value));
    item.append('\0');
    return item;
}

QByteArray ItemS(char cls, const QByteArray& text)
{
    QByteArray item = Head('S', cls);
    // The text is cut at its first 0 byte, because a reader ends the item there and would take the
    // bytes behind it for the next item.
    const int end = text.indexOf('\0');
    item.append(end < 0 ? text : text.left(end));
    item.append('\0');
    return item;
}

QByteArray ItemW(char cls, uint16_t value)
{
    QByteArray item = Head('W', cls);
    AppendBig(item, value, 2);
    item.append('\0');
    return item;
}

QByteArray ItemN(char cls, uint32_t terminalAddress, const QList<uint16_t>& modems)
{
    // Too many hops give an empty result instead of a shortened route, so a caller has to check
    // for it before adding the item to a frame.
    if (modems.size() > MaxRouteHops)
        return QByteArray();
    QByteArray item = Head('N', cls);
    // Counts the address and two bytes per modem: three modems give 10, and ItemLength makes 4 +
    // 10 = 14 of it with type, class, this byte and the closing 0.
    item.append(char(4 + 2 * modems.size()));
    AppendBig(item, terminalAddress, 4);
    for (uint16_t m : modems)
        AppendBig(item, m, 2);
    item.append('\0');
    return item;
}

int64_t DecimalValue(const QByteArray& text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

QByteArray ParameterItem(char kind, char cls, const QByteArray& value)
{
    switch (kind) {
    case 'B':
        // The mask keeps the low byte and does not limit the value: 300 is sent as 44 and -1 as
        // 255.
        return ItemB(cls, uint8_t(DecimalValue(value) & 0xFF));
    case 'R':
        return ItemR(cls, uint8_t(DecimalValue(value) & 0xFF));
    case 'W':
        return ItemW(cls, uint16_t(DecimalValue(value) & 0xFFFF));
    case 'M':
        return ItemM(cls, value);
    case 'S':
        return ItemS(cls, value);
    default:
        return QByteArray();
    }
}

QByteArray NormalStateRequest() { return Build(NormalState); }
QByteArray RemoteStateRequest() { return Build(RemoteState); }
QByteArray RequestParametersRequest() { return Build(RequestParameters); }
QByteArray RequestFactoryParametersRequest() { return Build(RequestFactoryParameters); }
QByteArray SaveParametersRequest() { return Build(SaveParameters); }
QByteArray SaveRoutesRequest() { return Build(SaveRoutes); }
QByteArray RemoveSourceRoutesRequest() { return Build(RemoveSourceRoutes); }

QByteArray OffsetLengthRequest(uint8_t offset, uint8_t length)
{
    return Build(OffsetLength, ItemB('0', offset) + ItemB('0', length));
}

QByteArray ProtocolInfoRequest(uint8_t addressType, uint8_t routingType, uint16_t modemAddress,
                               const QByteArray& networkId)
{
    // The two 'B' items have the same type and class, so only their order tells address type from
    // routing type.
    return Build(ProtocolInfo, ItemB('0', addressType) + ItemB('0', routingType)
                                   + ItemW('0', modemAddress) + ItemS('0', networkId));
}

// Gives the size of the item at p with its type and class bytes, 0 when its end has not arrived,
// and -1 for an unknown type. Receiver::Next depends on the difference: it waits on 0 and discards
// on -1.
int ItemLength(const QByteArray& bytes, int p)
{
    const int n = int(bytes.size());
    if (p >= n)
        return 0;
    int length = 0;
    switch (bytes.at(p)) {
    case 'A':
        length = 7;
        break;
    case 'B':
    case 'M':
    case 'R':
        length = 4;
        break;
    case 'J':
    case 'W':
        length = 5;
        break;
    case 'K':
        length = 2;
        break;
    case 'L':
        return 1;
    case 'N':
        if (p + 2 >= n)
            return 0;
        length = 4 + Byte(bytes, p + 2);
        break;
    case 'S': {
        // The text starts behind the class byte and ends at its 0 byte.
        if (p + 2 > n)
            return 0;
        // The search skips type and class. For 'S', '0', 'a', 'b', 0 starting at p = 3 the end is
        // 7, which gives 7 + 1 - 3 = 5 bytes.
        const int end = bytes.indexOf('\0', p + 2);
        if (end < 0)
            return 0;
        return end + 1 - p;
    }
    default:
        return -1;
    }
    return p + length <= n ? length : 0;
}

int FrameLength(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.at(0) != '$')
        return -1;
    int p = 3;
    while (p < bytes.size()) {
        const int length = ItemLength(bytes, p);
        if (length <= 0)
            return length;
        // Two CRC bytes follow the 'L'. In a request without items it stands at 3, so the frame is
        // 6 bytes long.
        if (bytes.at(p) == 'L')
            return p + 3 <= bytes.size() ? p + 3 : 0;
        p += length;
    }
    return 0;
}

bool FrameComplete(const QByteArray& bytes)
{
    const int length = FrameLength(bytes);
    // Bytes behind the frame make this false, even when the frame itself is whole.
    return length > 0 && length == bytes.size();
}

bool CheckFrameCrc(const QByteArray& frame, uint16_t* computed, uint16_t* carried)
{
    if (frame.size() < 3)
        return false;
    const int body = int(frame.size()) - 2;
    const uint16_t mine = Crc16(0xFFFF, reinterpret_cast<const uint8_t*>(frame.constData()),
                                size_t(body));
    // The carried CRC is the last two bytes, high byte first. Both outputs are filled on a
    // mismatch too, which gives CrcErrorText its numbers.
    const uint16_t theirs = uint16_t(Byte(frame, body) << 8 | Byte(frame, body + 1));
    if (computed)
        *computed = mine;
    if (carried)
        *carried = theirs;
    return mine == theirs;
}

QByteArray CrcErrorText(uint16_t computed, uint16_t carried)
{
    return "CRC error in modem -> PC message" + QByteArray::number(computed) + " "
           + QByteArray::number(carried);
}

int CommandOf(const QByteArray& frame)
{
    return frame.size() > 1 ? Byte(frame, 1) & 0x7F : -1;
}

bool ReadItems(const QByteArray& frame, QList<Item>& items)
{
    // The CRC is not part of the items; an 'L' must come before it.
    const QByteArray body = frame.size() >= 2 ? frame.left(frame.size() - 2) : QByteArray();
    int p = 3;
    while (p < body.size()) {
        const char type = body.at(p);
        // Reaching the 'L' is the only way to succeed; running out of bytes first ends in false.
        if (type == 'L')
            return true;
        const int length = ItemLength(body, p);
        if (length <= 0 || p + 1 >= body.size())
            return false;
        Item item;
        item.Type = type;
        item.Class = body.at(p + 1);
        const int v = p + 2;
        const int end = p + length; // one past the item
        switch (type) {
        case 'B':
        case 'R':
            item.Number = Byte(body, v);
            break;
        case 'W':
        case 'J':
            item.Number = uint32_t(Byte(body, v) << 8 | Byte(body, v + 1));
            break;
        case 'A':
            item.Number = uint32_t(Byte(body, v)) << 24 | uint32_t(Byte(body, v + 1)) << 16
                          | uint32_t(Byte(body, v + 2)) << 8 | Byte(body, v + 3);
            break;
        case 'M':
            item.Text = body.mid(v, 1);
            break;
        case 'S':
            // end - 1 is the closing 0 byte, which stays out of the text.
            item.Text = body.mid(v, end - 1 - v);
            break;
        case 'N':
            // v holds the length byte, so the text starts one further and carries the address and
            // hops as raw bytes.
            item.Text = body.mid(v + 1, end - 1 - (v + 1));
            break;
        default:
            break;
        }
        // Every item but 'K' ends with its 0 byte.
        if (type != 'K' && body.at(end - 1) != '\0')
            return false;
        // Numbers are also given as decimal text, the form ParameterItem reads.
        if (type == 'B' || type == 'R' || type == 'W' || type == 'J' || type == 'A')
            item.Text = QByteArray::number(item.Number);
        // Items are added to whatever the list already holds, and those read before a failure stay
        // in it, so the list is complete only when the result is true.
        items.append(item);
        p = end;
    }
    return false;
}

bool FirstValueByte(const QByteArray& frame, uint8_t& value)
{
    // An answer without an item would otherwise read its 'L' or CRC as the value.
    if (frame.size() < 9)
        return false;
    // The item must hold a byte behind its class, which rules out 'K', and must end before the 'L'
    // and the CRC. In a 10-byte frame a 'B' item ends at 3 + 4 = 7, exactly the limit of 10 - 3.
    const int length = ItemLength(frame, 3);
    if (length < 3 || frame.at(3) == 'L' || 3 + length > frame.size() - 3)
        return false;
    value = Byte(frame, 5);
    return true;
}

void Receiver::Append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Going over the limit drops the new bytes along with the buffered ones, so a partly received
    // frame is lost and the search for '$' starts afresh.
    if (buffer_.size() + bytes.size() > limit_) {
        buffer_.clear();
        return;
    }
    buffer_.append(bytes);
}

Receiver::Result Receiver::Next(QByteArray& frame)
{
    while (!buffer_.isEmpty()) {
        const int start = buffer_.indexOf('$');
        if (start < 0) {
            buffer_.clear();
            return Result::None;
        }
        if (start > 0)
            buffer_.remove(0, start);
        const int length = FrameLength(buffer_);
        // The unfinished frame stays in the buffer until Append brings more.
        if (length == 0)
            return Result::None;
        // Only one byte is removed, because the real frame start may be among the bytes right
        // behind it.
        if (length < 0) {
            buffer_.remove(0, 1); // not a frame start; look for the next '$'
            continue;
        }
        frame = buffer_.left(length);
        // The frame leaves the buffer whether or not its CRC matches, so a damaged one is reported
        // once. Another frame behind it takes a further call.
        buffer_.remove(0, length);
        return CheckFrameCrc(frame) ? Result::Frame : Result::CrcError;
    }
    return Result::None;
}
} // namespace ConfigFrame
