/*
 * Plays a modem's boot code and flash loader as a state machine fed one byte at a time: the thread
 * reads the pseudo-terminal and hands what it gets to the handler of the current phase, which may
 * answer and move on. A normal run goes Sync, Size, Loader, Enq, Records, End; faults can lead to
 * Dead, which ends the thread. Snapshot() and Image() read report_ from other threads, so it is
 * touched under mutex_, while the phase, packet and record counters belong to the device's thread.
 * Answers go out with the mutex released, so a paced send does not hold up a snapshot.
 */
#include "modemsim.h"

#include "platform/termbits2.h"
#include "serial/crc16.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;

// Joins the bytes high byte first: 0x01 0x2C gives 300. The cast to uint8_t keeps a char of 0x80
// or more from being sign-extended over the bytes already joined.
uint32_t BigEndian(const QByteArray& bytes, int from, int length)
{
    uint32_t v = 0;
    for (int i = 0; i < length; ++i)
        v = v << 8 | uint8_t(bytes[from + i]);
    return v;
}
}  // namespace

ModemSim::ModemSim(const ModemSimConfig& config) : config_(config) {}

ModemSim::~ModemSim()
{
    Stop();
}

ModemSim::Report ModemSim::Snapshot() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return report_;
}

QByteArray ModemSim::Image() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    // lastKey() needs a filled map. The keys are sorted, so the last one sets the size: bytes
    // programmed at 0 and 3 give an image of four bytes.
    if (report_.memory.isEmpty())
        return QByteArray();
    QByteArray out(int(report_.memory.lastKey()) + 1, '\0');
    for (auto it = report_.memory.cbegin(); it != report_.memory.cend(); ++it)
        out[int(it.key())] = char(it.value());
    return out;
}


void ModemSim::Run()
{
    // Wake on the nanosecond asked for, so paced bytes keep to the wire time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stop_ && phase_ != Phase::Dead) {
        // The 10 ms limit lets an idle device notice stop_ soon.
        pollfd p{pty_.MasterFd(), POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        uint8_t buf[512];
        const ssize_t n = ::read(pty_.MasterFd(), buf, sizeof buf);
        if (n <= 0)
            continue;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            report_.received += int(n);
        }
        // One arrival time serves the whole read and pacing spaces the bytes from there: on a free
        // line at 9600 bit/s the first is in after 1041666 ns, the second after 2083332 ns.
        const int64_t now = NowNs();
        for (ssize_t i = 0; i < n && phase_ != Phase::Dead; ++i) {
            // The byte is in only when its last bit has crossed the line;
            // an answer to it starts no earlier (see Send).
            if (config_.pace)
                rxFree_ = std::max(rxFree_, now) + ByteNs(baud_);
            Handle(buf[i]);
        }
    }
}

void ModemSim::Send(const QByteArray& bytes)
{
    PtySim::Send(bytes, config_.pace, baud_);
}

void ModemSim::Gone()
{
    pty_.CloseMaster();
    phase_ = Phase::Dead;
    std::lock_guard<std::mutex> hold(mutex_);
    report_.gone = true;
}

void ModemSim::Handle(uint8_t byte)
{
    switch (phase_) {
    case Phase::Sync: HandleSync(byte); break;
    case Phase::Size: HandleSize(byte); break;
    case Phase::Loader: HandleLoader(byte); break;
    case Phase::Enq: HandleEnq(byte); break;
    case Phase::Records: HandleRecordByte(byte); break;
    case Phase::End: {
        std::lock_guard<std::mutex> hold(mutex_);
        // A 0xFE counts as the end byte only as the first byte of this phase; a second one, or one
        // after other bytes, lands in afterEnd.
        if (byte == 0xFE && !report_.endByte && report_.afterEnd.isEmpty())
            report_.endByte = true;
        else
            report_.afterEnd.append(char(byte));
        break;
    }
    case Phase::Dead: break;
    }
}

void ModemSim::HandleSync(uint8_t byte)
{
    using F = ModemSimConfig::Fault;
    text_.append(char(byte));
    // A window of the last seven characters finds the request behind any junk, and the phase stays
    // Sync, so it may be repeated.
    text_ = text_.right(7);
    if (text_ == "QXFLASH") {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            report_.flashRequest = true;
        }
        if (config_.fault == F::FlashOkExtra)
            Send("FLASH OK, firmware 2.4\r\n");
        else if (config_.fault == F::FlashNo)
            Send("FLASH NO\r\n");
        else if (config_.fault != F::NoFlashOk)
            Send("FLASH OK\r\n");
        return;
    }
    if (byte == 0x55) {
        phase_ = Phase::Size;
        Send(QByteArray(1, char(0x55)));
        return;
    }
    if (byte != 0x00)
        return;
    int seen;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Unanswered synchronisation bytes count too. SyncOnNth with count 3 is silent for two
        // bytes, answers the third and is silent again.
        seen = ++report_.syncBytes;
    }
    if (config_.fault == F::NoSync || (config_.fault == F::SyncOnNth && seen != config_.count))
        return;
    Send(QByteArray(1, char(0x3F)));
}

void ModemSim::HandleSize(uint8_t byte)
{
    // Must be worked out before the append, while an empty buffer still marks the high byte. The
    // announced length comes from the bytes received, not from the echo.
    const bool wrong = config_.fault == ModemSimConfig::Fault::WrongSizeEcho && sizeBytes_.isEmpty();
    sizeBytes_.append(char(byte));
    Send(QByteArray(1, char(wrong ? byte ^ 0x01 : byte)));
    if (sizeBytes_.size() == 2) {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.announcedLength = int(BigEndian(sizeBytes_, 0, 2));
        phase_ = Phase::Loader;
    }
}

void ModemSim::HandleLoader(uint8_t byte)
{
    using F = ModemSimConfig::Fault;
    int index;
    int length;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Taken before the append, so it is the byte's index from 0. The byte is stored before a
        // fault alters the echo, so the loader CRC stays that of the bytes received.
        index = int(report_.loader.size());
        length = report_.announcedLength;
        report_.loader.append(char(byte));
    }
    if (index == config_.atByte) {
        if (config_.fault == F::GoneAtLoaderByte)
            return Gone();
        if (config_.fault == F::NoLoaderEcho) {
            phase_ = Phase::Dead;
            return;
        }
        if (config_.fault == F::WrongLoaderEcho)
            byte ^= 0xFF;
    }
    Send(QByteArray(1, char(byte)));
    if (index + 1 == length)
        FinishLoader();
}

void ModemSim::FinishLoader()
{
    using F = ModemSimConfig::Fault;
    uint8_t speedByte;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        report_.loaderComplete = true;
        speedByte = uint8_t(report_.loader[1]);
        report_.loaderBaud = speedByte == 0x03 ? 115200 : speedByte == 0x0B ? 38400 : 0;
    }
    if (config_.fault == F::NoEraseStatus) {
        phase_ = Phase::Dead;
        return;
    }
    // The erase starts when the last loader byte has crossed the line; unpaced, rxFree_ stays 0
    // and the current time counts.
    WaitUntil(std::max(rxFree_, NowNs()) + int64_t(config_.eraseMs) * 1000000);
    if (config_.fault == F::EraseFailed)
        Send(QByteArray("\xFF\x00\x00\x00\x00", 5));
    else
        Send(QByteArray(1, '\0'));
    // Switched after the status byte, which still leaves at the old speed. Another speed byte
    // keeps the old speed.
    if (speedByte == 0x03 || speedByte == 0x0B)
        baud_ = speedByte == 0x03 ? 115200 : 38400;
    phase_ = Phase::Enq;
}

void ModemSim::HandleEnq(uint8_t byte)
{
    using F = ModemSimConfig::Fault;
    if (byte != kEnq)
        return;
    int seen;
    uint16_t crc;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        seen = ++report_.enqCount;
        if (seen == 1) {
            TermiosImage t;
            if (ReadTermios2(pty_.MasterFd(), &t))
                report_.pcBaudAtEnq = int(t.speed);
        }
        // Taken over the loader as received and sent high byte first: 0x12AB goes out as ACK,
        // 0x12, 0xAB.
        crc = Crc16(0xFFFF, report_.loader);
    }
    if (config_.fault == F::NoEnqAck || (config_.fault == F::AckOnNthEnq && seen != config_.count))
        return;
    if (config_.fault == F::WrongCrc)
        crc ^= 1;
    QByteArray answer(1, char(kAck));
    answer.append(char(crc >> 8));
    if (config_.fault == F::CrcSplit) {
        Send(answer);
        WaitUntil(NowNs() + 150 * 1000000LL);
        answer.clear();
    }
    if (config_.fault != F::CrcOneByte)
        answer.append(char(crc & 0xFF));
    Send(answer);
    phase_ = Phase::Records;
}

void ModemSim::HandleRecordByte(uint8_t byte)
{
    if (packet_.isEmpty() && byte != 'S')
        return;  // late ENQs and the like between packets
    packet_.append(char(byte));
    // A packet is 'S', type, a count byte and then that many bytes, CRC included: a count of 5
    // makes 8 bytes in all.
    if (packet_.size() >= 3 && packet_.size() == 3 + uint8_t(packet_[2]))
        HandlePacket();
}

void ModemSim::HandlePacket()
{
    const QByteArray packet = packet_;
    packet_.clear();
    const uint16_t crc = Crc16(0xFFFF, packet.left(packet.size() - 2));
    const bool good = BigEndian(packet, int(packet.size()) - 2, 2) == crc;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++report_.packets;
        if (!good)
            ++report_.badPackets;
    }
    if (config_.fault == ModemSimConfig::Fault::GoneAtRecord && recordIndex_ == config_.atRecord)
        return Gone();
    // Stays true for resends too, as recordIndex_ moves only when a record is accepted.
    const bool scripted = recordIndex_ == config_.atRecord;
    if (scripted && config_.answerDelayMs)
        WaitUntil(NowNs() + int64_t(config_.answerDelayMs) * 1000000);
    // A packet with a wrong CRC uses up no scripted answer.
    if (!good)
        return Send(QByteArray(1, char(kNak)));
    QByteArray answer(1, char(kAck));
    if (scripted && sendsOfRecord_ < config_.answers.size())
        answer = config_.answers[sendsOfRecord_++];
    // A scripted answer that ends in ACK burns the record like a plain ACK.
    if (answer.endsWith(char(kAck)))
        Accept(packet);
    // Sent after Accept(), so whoever has seen the ACK finds the record in the next snapshot.
    Send(answer);
}

void ModemSim::Accept(const QByteArray& packet)
{
    const char type = packet[1];
    const int length = uint8_t(packet[2]) - 2;  // address and data bytes
    const int addressLength = type == '1' ? 2 : type == '2' ? 3 : type == '3' ? 4 : 0;
    std::lock_guard<std::mutex> hold(mutex_);
    report_.recordTypes.append(type);
    if (type == '0')
        report_.header = packet.mid(5, length - 2);
    if (addressLength) {
        const uint32_t address = BigEndian(packet, 3, addressLength);
        // Type '1' with address 0x0100 and a count of 6 leaves a length of 4: two address bytes,
        // then data for 0x0100 and 0x0101. A later record overwrites an earlier one at the same
        // address.
        for (int i = addressLength; i < length; ++i)
            report_.memory[address + uint32_t(i - addressLength)] = uint8_t(packet[3 + i]);
    }
    ++recordIndex_;
    sendsOfRecord_ = 0;
    if (type == '9') {
        report_.endRecord = true;
        phase_ = Phase::End;
    }
}
