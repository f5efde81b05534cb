#include "flash/directserial.h"

#include "platform/message.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <time.h>

namespace {
// Output still in flight shortly after a write: a pseudo-terminal reports an
// empty queue while the bytes are on their way to the other side.
constexpr int64_t kLingerNs = 20 * 1000000;

int64_t NowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

CDirectSerial::CDirectSerial() = default;

CDirectSerial::~CDirectSerial()
{
    Close();
}

bool CDirectSerial::Open(int port, int baud, int flow, int byteSize, int parity, int stopBits,
                         bool readTimeout)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (device_ || port < 1 || port > 16)
        return false;
    std::unique_ptr<SerialDevice> device = CreateSerialDevice();
    openError_.clear();
    if (device)
        device->SetUser(QStringLiteral("flash")); // only flash jobs use this class
    if (!device || !device->Open(port, &openError_))
        return false;
    device_ = std::move(device);
    lost_ = false;
    reads_ = 0;
    timeouts_ = CommTimeouts();
    timeouts_.ReadIntervalTimeout = MAXDWORD;
    if (readTimeout) {
        timeouts_.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts_.ReadTotalTimeoutConstant = 100;
    }
    // Every setting must hold: a port that runs on settings it refused would
    // program a modem at the wrong speed.
    if (!Configure(baud, flow, byteSize, parity, stopBits)) {
        device_->Close();
        device_.reset();
        return false;
    }
    // Every exchange of the flash protocol waits for its answer; a USB
    // adapter's latency timer would otherwise be paid thousands of times.
    device_->SetLowLatency(true);
    return true;
}

bool CDirectSerial::Configure(int baud, int flow, int byteSize, int parity, int stopBits)
{
    const auto fail = [this](const char* why) {
        openError_ = QString::fromLatin1(why);
        return false;
    };
    if (!device_->SetCommMask(EV_RXCHAR))
        return fail("Serious Problem: Couldn't set Comm Mask!");
    if (!device_->SetupComm(4096, 4096) || !device_->SetupComm(20480, 2048))
        return fail("Serious Problem: Couldn't set Setup Comm!");
    device_->PurgeComm(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    if (!device_->SetCommTimeouts(timeouts_))
        return fail("Serious Problem: Couldn't set Commstate!");
    Dcb dcb;
    if (!device_->GetCommState(&dcb))
        return fail("Serious Problem: Couldn't set Comm State!");
    dcb.BaudRate = uint32_t(baud);
    dcb.ByteSize = uint8_t(byteSize);
    dcb.Parity = uint8_t(parity);
    dcb.StopBits = uint8_t(stopBits);
    if (flow >= 0 && flow <= 2) {
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = flow == 1 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
        dcb.fOutxCtsFlow = flow == 1;
        dcb.fOutX = dcb.fInX = flow == 2;
    }
    dcb.fOutxDsrFlow = false;
    dcb.fDsrSensitivity = false;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = 100;
    dcb.XoffLim = 100;
    dcb.fBinary = true;  // raw bytes: Linux has no other mode worth having here
    dcb.fParity = false;
    if (!device_->SetCommState(dcb))
        return fail("Serious Problem: Couldn't set Comm State!");
    return true;
}

bool CDirectSerial::SetBaudRate(int baud)
{
    if (!device_ || lost_)
        return true;
    Dcb dcb;
    bool done = device_->GetCommState(&dcb);
    if (done) {
        dcb.BaudRate = uint32_t(baud);
        done = device_->SetCommState(dcb);
    }
    if (!done)
        ShowError(QStringLiteral("Serious Problem: Couldn't set Comm State!"));
    return true;
}

bool CDirectSerial::Close()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!device_)
        return true;
    if (!lost_) {
        // The last bytes (the end byte of an update) must reach the line.
        device_->WaitOutputDrained(2000);
        const int64_t left = lastWriteNs_ + kLingerNs - NowNs();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(left));
        device_->EscapeCommFunction(CLRDTR);
        device_->PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR);
    }
    device_->Close();
    device_.reset();
    return true;
}

int CDirectSerial::Write(const uint8_t* bytes, int count)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!device_ || lost_ || count <= 0)
        return 0;
    WriteResult r = device_->StartWrite(QByteArray(reinterpret_cast<const char*>(bytes), count));
    while (r.status == IoStatus::Pending) {
        device_->WaitWritable(100);
        r = device_->PollWrite();
    }
    lastWriteNs_ = NowNs();
    if (r.status == IoStatus::Failed) {
        lost_ = true;  // the layer fails a write only for a device that is gone
        return 0;
    }
    return int(r.written);
}

int CDirectSerial::TakeRead(const ReadResult& r, uint8_t* buffer, int largest)
{
    if (r.status == IoStatus::Failed) {
        lost_ = true;
        return 0;
    }
    const int n = int(qMin<qsizetype>(r.bytes.size(), largest));
    std::memcpy(buffer, r.bytes.constData(), size_t(n));
    return n;
}

int CDirectSerial::Read(uint8_t* buffer, int largest)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!device_ || lost_ || largest <= 0)
        return 0;
    ++reads_;
    const int queued = device_->InputQueueCount();
    if (queued <= 0)
        return 0;  // nothing queued: no system read
    return TakeRead(device_->StartRead(qMin(queued, largest)), buffer, largest);
}

int CDirectSerial::WaitingRead(uint8_t* buffer, int largest, int ms)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!device_ || lost_)
        return 0;
    ++reads_;
    CommTimeouts wait = timeouts_;
    wait.ReadIntervalTimeout = MAXDWORD;
    wait.ReadTotalTimeoutMultiplier = MAXDWORD;
    wait.ReadTotalTimeoutConstant = uint32_t(ms);
    device_->SetCommTimeouts(wait);
    const int n = TakeRead(device_->StartRead(largest), buffer, largest);
    device_->SetCommTimeouts(timeouts_);
    return n;
}

int CDirectSerial::ReadWait(uint8_t* buffer, int largest, int tries)
{
    int got = Read(buffer, largest);
    // Each try waits up to 1 ms for input and then reads, so a byte is taken
    // the moment it comes and there are never more than tries + 1 reads. A
    // busy machine stretches the tries rather than cutting them short.
    for (int made = 0; got == 0 && made < tries && IsOpen() && !lost_; ++made)
        got = WaitingRead(buffer, largest, 1);
    return got;
}
