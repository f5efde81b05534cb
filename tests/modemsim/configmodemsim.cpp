#include "configmodemsim.h"

#include "serial/crc16.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

namespace
{
uint16_t Crc(const QByteArray& bytes)
{
    return Crc16(0xFFFF, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

struct RawItem {
    char type = 0;
    char cls = 0;
    QByteArray value; // bytes between the class and the closing 0 ('N': length byte on)
};

// Items of a whole frame; stops quietly at anything it does not know.
QList<RawItem> Items(const QByteArray& frame)
{
    QList<RawItem> out;
    // Items start after the '$', the command and one more byte, and end before the two CRC bytes.
    int p = 3;
    const int end = int(frame.size()) - 2;
    while (p < end && frame[p] != 'L') {
        RawItem it;
        it.type = frame[p];
        it.cls = p + 1 < end ? frame[p + 1] : 0;
        int len = 0;
        // Lengths count the type, the class and the closing 0: a 'B' item of 4 has one value byte,
        // a 'W' item of 5 has two. 'K' has neither value nor closing 0. SimFrameLength must use
        // the same lengths.
        switch (it.type) {
        case 'A': len = 7; break;
        case 'B': case 'M': case 'R': len = 4; break;
        case 'J': case 'W': len = 5; break;
        case 'K': len = 2; break;
        case 'N': len = p + 2 < end ? 4 + uint8_t(frame[p + 2]) : end; break;
        case 'S': {
            // The search starts after the class, so a class byte of 0 does not end the text.
            const int z = frame.indexOf('\0', p + 2);
            len = z < 0 ? end : z + 1 - p;
            break;
        }
        default: return out;
        }
        // An item that would run into the CRC is dropped and those before it are kept; the cases
        // above that set len to end rely on this check.
        if (p + len > end)
            return out;
        it.value = len > 2 ? frame.mid(p + 2, len - 3) : QByteArray();
        out.append(it);
        p += len;
    }
    return out;
}

// Gives number items as decimal text, so 'W' with bytes 01 2C becomes "300"; the other types keep
// their raw bytes. SimItem turns the text back into bytes.
QByteArray ValueText(const RawItem& it)
{
    if (it.type == 'B' || it.type == 'R')
        return QByteArray::number(it.value.isEmpty() ? 0 : uint8_t(it.value[0]));
    if (it.type == 'W' && it.value.size() == 2)
        return QByteArray::number(uint8_t(it.value[0]) << 8 | uint8_t(it.value[1]));
    return it.value;
}
} // namespace

// Returns the length of the frame at the start of b, 0 when more bytes are needed, and -1 when it
// cannot be a frame. The CRC is not checked here.
int SimFrameLength(const QByteArray& b)
{
    if (b.isEmpty() || b[0] != '$')
        return -1;
    int p = 3;
    while (p < b.size()) {
        switch (b[p]) {
        case 'A': p += 7; break;
        case 'B': case 'M': case 'R': p += 4; break;
        case 'J': case 'W': p += 5; break;
        case 'K': p += 2; break;
        case 'N':
            if (p + 2 >= b.size())
                return 0;
            p += 4 + uint8_t(b[p + 2]);
            break;
        case 'S': {
            const int z = b.indexOf('\0', p + 2);
            if (z < 0)
                return 0;
            p = z + 1;
            break;
        }
        // Two CRC bytes follow the 'L', so a frame without items has its 'L' at index 3 and is 6
        // bytes long.
        case 'L': return p + 3 <= b.size() ? p + 3 : 0;
        default: return -1;
        }
    }
    return 0;
}

QByteArray SimFrame(int command, const QByteArray& items)
{
    QByteArray f;
    f.append('$').append(char(command)).append('\0').append(items).append('L');
    // The CRC covers everything from '$' through 'L' and goes out high byte first.
    const uint16_t crc = Crc(f);
    f.append(char(crc >> 8)).append(char(crc & 0xFF));
    return f;
}

QByteArray SimItem(const SimParameter& p)
{
    QByteArray it;
    it.append(p.Kind).append(p.Class);
    // Text that is not a number gives 0, which matters only for the number kinds below.
    const int v = p.Value.toInt();
    switch (p.Kind) {
    case 'B': case 'R': it.append(char(v & 0xFF)); break;
    case 'W': it.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); break;
    default: it.append(p.Value); break;
    }
    it.append('\0');
    return it;
}

ConfigModemSim::ConfigModemSim(const ConfigModemSimConfig& config) : config_(config)
{
    // The report holds the working copies; commands change these and leave config_ as it was
    // given.
    report_.parameters = config.parameters;
    report_.factory = config.factory;
}

ConfigModemSim::~ConfigModemSim()
{
    // Ends the run while the buffer and the report it works on still exist.
    Stop();
}

ConfigModemSim::Report ConfigModemSim::Snapshot() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return report_;
}

QString ConfigModemSim::CommandTrail() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    QStringList parts;
    for (int c : report_.commands)
        parts << QString::number(c);
    return parts.join(' ');
}


void ConfigModemSim::Run()
{
    // Asks for a timer slack of 1 ns, so that timed waits wake close to their moment. It holds for
    // the calling thread, hence its place at the start of Run.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stop_) {
        pollfd p{pty_.MasterFd(), POLLIN, 0};
        // The 10 ms limit lets the loop see stop_ soon even when nothing arrives.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(pty_.MasterFd(), buf, sizeof buf);
        if (n <= 0)
            continue;
        const int64_t now = NowNs();
        // A pseudo-terminal delivers at once, so this works out when the bytes would have finished
        // arriving at the configured speed. A batch that comes before the last one is through
        // queues up behind it.
        if (config_.pace)
            rxFree_ = std::max(rxFree_, now) + int64_t(n) * ByteNs(config_.baud);
        Take(QByteArray(buf, int(n)));
    }
}

void ConfigModemSim::Take(const QByteArray& bytes)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.received.append(bytes);
    }
    buffer_.append(bytes);
    for (;;) {
        // Above 0 something was removed and the search starts over, 0 means wait for more bytes,
        // below 0 the buffer does not start with a test message.
        const int test = TakeTestMessage();
        if (test > 0)
            continue;
        if (test == 0)
            return;
        const int start = buffer_.indexOf('$');
        if (start < 0) {
            buffer_.clear();
            return;
        }
        const int length = SimFrameLength(buffer_.mid(start));
        // Nothing is removed, so the next read adds to the same partial frame.
        if (length == 0)
            return;
        if (length < 0) {
            // Only the bytes up to this '$' go; a real frame may start at a later one.
            buffer_.remove(0, start + 1);
            continue;
        }
        const QByteArray frame = buffer_.mid(start, length);
        buffer_.remove(0, start + length);
        Handle(frame);
    }
}

int ConfigModemSim::TakeTestMessage()
{
    // Plain requests start with '$'; a test message with its routing header,
    // whose low four bits are 0, and its path, which may hold '$' bytes.
    if (buffer_.isEmpty() || uint8_t(buffer_[0]) % 16 != 0)
        return -1;
    const int header = uint8_t(buffer_[0]);
    // Header 0x20 gives 4 two-byte path entries, so 21 bytes in all with the inner '$' at index
    // 10. 0xF0 is the exception, with one entry.
    const int n = header == 0xF0 ? 1 : header / 16 + 2;
    const int total = 13 + 2 * n;
    if (buffer_.size() < total)
        return 0;
    const int inner = 2 + 2 * n;
    if (buffer_[inner] != '$' || buffer_[inner + 1] != '\x09') {
        // One byte is dropped, not the whole length, so that a message starting further on is
        // still found.
        buffer_.remove(0, 1);
        return 1;
    }
    const QByteArray message = buffer_.left(total);
    buffer_.remove(0, total);
    TestMessage t;
    for (int i = 0; i < n; ++i)
        t.path.append(uint16_t(uint8_t(message[1 + 2 * i]) << 8 | uint8_t(message[2 + 2 * i])));
    t.number = uint8_t(message[inner + 5]) << 8 | uint8_t(message[inner + 6]);
    const uint16_t crc = Crc(message.left(total - 2));
    t.crcOk = uint8_t(message[total - 2]) == (crc >> 8) && uint8_t(message[total - 1]) == (crc & 0xFF);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.tests.append(t);
        report_.commands.append(9);
    }
    request_ = 9;
    // The message is already in the report, so a test that gets no answer can still be seen there.
    if (!t.crcOk || config_.silentModems.contains(t.path.last()))
        return 1;
    // A number without a configured answer is answered with itself.
    const int value = config_.testAnswers.value(t.number, t.number);
    QByteArray item("W0");
    item.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF)).append('\0');
    Answer(9, item);
    return 1;
}

void ConfigModemSim::Handle(const QByteArray& frame)
{
    const int command = uint8_t(frame[1]) & 0x7F;
    request_ = command;
    const uint16_t crc = Crc(frame.left(frame.size() - 2));
    const bool good = uint8_t(frame[frame.size() - 2]) == (crc >> 8)
                      && uint8_t(frame[frame.size() - 1]) == (crc & 0xFF);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.frames.append(frame);
        report_.commands.append(command);
        if (!good)
            ++report_.badFrames;
    }
    if (!good)
        return Answer(5, QByteArray());
    using F = ConfigModemSimConfig::Fault;
    if (config_.onCommand == command && config_.fault == F::CrcAnswer) {
        for (int i = 0; i < config_.faultCopies; ++i)
            Answer(5, QByteArray());
        return;
    }
    if (config_.onCommand == command && config_.fault == F::UnknownAnswer)
        return Answer(19, QByteArray());

    const QList<RawItem> items = Items(frame);
    auto b = [](int v) { return QByteArray("B0").append(char(v & 0xFF)).append('\0'); };
    std::unique_lock<std::mutex> hold(mutex_);
    Report& r = report_;
    if (command != 1 && !r.remote)
        return; // outside the remote state the bytes are not configuration
    switch (command) {
    case 0:
        r.remote = false;
        hold.unlock();
        return Answer(0, QByteArray());
    case 1: {
        r.remote = true;
        hold.unlock();
        if (config_.answerRemoteWith8)
            return Answer(8, QByteArray());
        QByteArray it("S0");
        it.append(config_.typeText).append('\0').append(b(config_.version));
        return Answer(1, it);
    }
    case 2: {
        const QByteArray answer = ParametersAnswer(frame, r.parameters, config_.refuse);
        hold.unlock();
        return Answer(2, answer);
    }
    case 17: {
        const QByteArray answer = ParametersAnswer(frame, r.factory, config_.refuseFactory);
        hold.unlock();
        return Answer(17, answer);
    }
    case 3:
    case 18: {
        QByteArray answer;
        for (const SimParameter& p : command == 3 ? r.parameters : r.factory)
            answer.append(SimItem(p));
        hold.unlock();
        Answer(command, answer);
        if (command == config_.unaskedAfter)
            Answer(config_.unasked, QByteArray());
        return;
    }
    case 6:
        r.eeprom = r.parameters;
        r.eepromFactory = r.factory;
        ++r.saves;
        hold.unlock();
        return Answer(6, config_.itemlessSaveAnswer ? QByteArray() : b(config_.saveResult));
    case 7:
        if (items.size() >= 2) {
            r.offset = ValueText(items[0]).toInt();
            r.length = ValueText(items[1]).toInt();
        }
        hold.unlock();
        return Answer(7, QByteArray());
    case 11:
        if (items.size() >= 4) {
            r.addressType = ValueText(items[0]).toInt();
            r.routingType = ValueText(items[1]).toInt();
            r.modemAddress = ValueText(items[2]).toInt();
            r.networkId = items[3].value;
        }
        hold.unlock();
        return Answer(11, b(config_.needsOffset));
    case 13:
    case 4:
        if (command == 13)
            r.sourceRoutes.clear();
        if (!items.isEmpty() && config_.routeResult == 1)
            r.sourceRoutes.append(items[0].value);
        hold.unlock();
        return Answer(4, b(config_.routeResult));
    case 14:
    case 10: {
        if (command == 14)
            r.virtualRoutes.clear();
        QByteArray entry;
        for (const RawItem& it : items)
            entry.append(it.type).append(it.cls).append(it.value).append('\0');
        if (config_.routeResult == 1)
            r.virtualRoutes.append(entry);
        hold.unlock();
        return Answer(10, b(config_.routeResult));
    }
    case 12:
        ++r.routeSaves;
        hold.unlock();
        return Answer(12, QByteArray());
    case 15:
        r.sourceRoutes.clear();
        ++r.sourceRemoves;
        hold.unlock();
        return Answer(15, QByteArray());
    default:
        hold.unlock();
        return Answer(19, QByteArray());
    }
}

// Matches parameters by their position in the frame, not by class. An accepted one is answered
// with 'K' and its class, a refused one with the value held here. The caller must hold the mutex,
// since into is part of the report.
QByteArray ConfigModemSim::ParametersAnswer(const QByteArray& frame, QList<SimParameter>& into,
                                            const QSet<int>& refuse)
{
    QByteArray answer;
    const QList<RawItem> items = Items(frame);
    for (int i = 0; i < items.size(); ++i) {
        SimParameter sent{items[i].type, items[i].cls, ValueText(items[i])};
        const bool known = i < into.size();
        // A known position also refuses an item of another kind, so a stored parameter never
        // changes its kind.
        if (refuse.contains(i) || (known && into[i].Kind != sent.Kind)) {
            answer.append(SimItem(known ? into[i] : sent));
            continue;
        }
        if (known)
            into[i] = sent;
        else
            into.append(sent);
        answer.append('K').append(sent.Class);
    }
    return answer;
}

void ConfigModemSim::Answer(int command, const QByteArray& items)
{
    using F = ConfigModemSimConfig::Fault;
    if (config_.fault == F::Silent)
        return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (config_.fault == F::QuietAfter && report_.answers >= config_.count)
            return;
        ++report_.answers;
    }
    QByteArray frame = SimFrame(command, items);
    const bool spoil = config_.fault == F::BadCrc && config_.onCommand == request_;
    if (spoil)
        frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    if (spoil && config_.faultCopies > 1)
        frame = frame.repeated(config_.faultCopies);
    if (config_.answerDelayMs > 0)
        WaitUntil(std::max(rxFree_, NowNs()) + int64_t(config_.answerDelayMs) * 1000000);
    const QByteArray line = config_.prefix + frame;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.sentBytes += int(line.size());
    }
    const int pieces = std::max(1, std::min(config_.pieces, int(line.size())));
    const int step = int(line.size()) / pieces;
    for (int i = 0; i < pieces; ++i) {
        const int from = i * step;
        const int len = i == pieces - 1 ? int(line.size()) - from : step;
        if (i > 0)
            WaitUntil(NowNs() + int64_t(config_.pieceGapMs) * 1000000);
        Send(line.mid(from, len));
    }
}

void ConfigModemSim::Send(const QByteArray& bytes)
{
    PtySim::Send(bytes, config_.pace, config_.baud);
}
