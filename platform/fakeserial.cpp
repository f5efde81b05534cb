/*
 * Simulates serial ports in memory. A FakeSerialDevice is the handle the code under test opens;
 * Open finds the FakeSerialPort of that number in the bank, and the port keeps input, output,
 * settings and records, so they outlast the device. Bytes from Feed wait in input_ until StartRead
 * or PollRead takes them, and written bytes move from the device's writing_ to the port's output_
 * as PollWrite runs. The port's private state, but for the atomic poll counter, is guarded by its
 * lock_, which is not recursive: a method holding it must not call one that takes it.
 */
#include "platform/fakeserial.h"

#include <QThread>

FakeSerialPort::FakeSerialPort()
{
    clock_.start();
}

void FakeSerialPort::Feed(const QByteArray& bytes)
{
    QMutexLocker g(&lock_);
    input_ += bytes;
}

void FakeSerialPort::RaiseEvents(uint32_t bits)
{
    QMutexLocker g(&lock_);
    // Bits add up until a poll reports them or SetCommMask drops them.
    events_ |= bits;
}

QByteArray FakeSerialPort::Output() const
{
    QMutexLocker g(&lock_);
    return output_;
}

QList<FakeLineChange> FakeSerialPort::Lines() const
{
    QMutexLocker g(&lock_);
    return lines_;
}

QList<Dcb> FakeSerialPort::Applied() const
{
    QMutexLocker g(&lock_);
    return applied_;
}

QList<uint32_t> FakeSerialPort::Purges() const
{
    QMutexLocker g(&lock_);
    return purges_;
}

bool FakeSerialPort::Dtr() const
{
    QMutexLocker g(&lock_);
    return dtr_;
}

bool FakeSerialPort::Rts() const
{
    QMutexLocker g(&lock_);
    return rts_;
}

bool FakeSerialPort::IsOpen() const
{
    QMutexLocker g(&lock_);
    return open_;
}

int FakeSerialPort::Opens() const
{
    QMutexLocker g(&lock_);
    return opens_;
}

Dcb FakeSerialPort::State() const
{
    QMutexLocker g(&lock_);
    return state_;
}

uint32_t FakeSerialPort::Mask() const
{
    QMutexLocker g(&lock_);
    return mask_;
}

CommTimeouts FakeSerialPort::Timeouts() const
{
    QMutexLocker g(&lock_);
    return timeouts_;
}

int FakeSerialPort::InQueue() const
{
    QMutexLocker g(&lock_);
    return inQueue_;
}

int FakeSerialPort::OutQueue() const
{
    QMutexLocker g(&lock_);
    return outQueue_;
}

// Called with the lock held.
void FakeSerialPort::SetLine(char line, bool level)
{
    bool& now = line == 'D' ? dtr_ : rts_;
    // Only real changes are recorded: raising DTR twice leaves one entry.
    if (now == level)
        return;
    now = level;
    lines_.append(FakeLineChange{line, level, clock_.elapsed()});
}

// Called with the lock held: the lines as a Win32 driver sets them.
void FakeSerialPort::ApplyLines(const Dcb& dcb)
{
    SetLine('D', dcb.fDtrControl != DTR_CONTROL_DISABLE);
    // In toggle mode RTS rests low and StartWrite raises it while bytes go out. Of the other modes
    // only disable means low, so handshake counts as high.
    if (dcb.fRtsControl != RTS_CONTROL_TOGGLE)
        SetLine('R', dcb.fRtsControl != RTS_CONTROL_DISABLE);
    else
        SetLine('R', false);
}

// The device's own fields hold the one read and the one write in progress and are not covered by
// the port's lock. A null port_ means closed, and the calls that need a port then report failure
// or nothing.
class FakeSerialDevice : public SerialDevice
{
public:
    explicit FakeSerialDevice(std::shared_ptr<FakeSerialBank> bank) : bank_(std::move(bank)) {}
    ~FakeSerialDevice() override { Close(); }

    bool Open(int comNumber, QString* error) override;
    bool IsOpen() const override { return port_ != nullptr; }
    void Close() override;
    bool SetupComm(int inQueue, int outQueue) override;
    bool GetCommState(Dcb* dcb) override;
    bool SetCommState(const Dcb& dcb) override;
    bool GetCommTimeouts(CommTimeouts* t) override;
    bool SetCommTimeouts(const CommTimeouts& t) override;
    bool PurgeComm(uint32_t flags) override;
    bool EscapeCommFunction(uint32_t function) override;
    bool SetCommMask(uint32_t mask) override;
    uint32_t GetCommMask() const override;
    uint32_t PollCommEvent() override;
    ReadResult StartRead(int maxBytes) override;
    ReadResult PollRead() override;
    WriteResult StartWrite(const QByteArray& bytes) override;
    WriteResult PollWrite() override;
    // The nap is cut to 0..2 ms: 50 becomes 2 and -1 becomes 0.
    void WaitWritable(int ms) override { QThread::msleep(ulong(qBound(0, ms, 2))); }
    bool InputWaiting() override;
    // The fake's input comes from the test's own thread: a short nap is
    // enough, and a late wake costs a test nothing.
    void WaitInput(int ms) override { QThread::msleep(ulong(qBound(0, ms, 2))); }
    // Nothing to wake, as WaitInput ends by itself after its short nap.
    void WakeWaiter() override {}
    int InputQueueCount() override;
    int OutputQueueCount() override { return int(writing_.size() - written_); }
    // Does not wait: bytes move only when PollWrite is called, so waiting here would drain
    // nothing.
    bool WaitOutputDrained(int) override { return OutputQueueCount() == 0; }
    void SetLowLatency(bool on) override;

private:
    ReadResult Take();

    // Shared so that the port behind port_ lives at least as long as this device.
    std::shared_ptr<FakeSerialBank> bank_;
    FakeSerialPort* port_ = nullptr;
    // The size given to StartRead, kept for the PollRead that delivers the bytes later.
    int readMax_ = 0;
    int pendingPolls_ = 0;
    QByteArray writing_;
    qsizetype written_ = 0;
};

bool FakeSerialDevice::Open(int comNumber, QString* error)
{
    if (port_)
        return false;
    FakeSerialPort& p = bank_->Port(comNumber);
    QMutexLocker g(&p.lock_);
    // A port has one user at a time, as open_ is shared by all devices of the bank. When it is
    // both taken and set to fail, the error says it is in use.
    if (p.failOpen || p.open_) {
        if (error)
            *error = p.open_ ? QStringLiteral("/dev/fake: in use by another program") : p.openError;
        return false;
    }
    p.open_ = true;
    ++p.opens_;
    // Only the mask is reset. Input, settings and timeouts stay, so bytes a test feeds before the
    // open can be read after it.
    p.mask_ = 0;
    // Opening a port raises DTR and RTS, as the Linux driver does.
    p.SetLine('D', true);
    p.SetLine('R', true);
    port_ = &p;
    return true;
}

void FakeSerialDevice::Close()
{
    if (!port_)
        return;
    // The mutex belongs to the port, which the bank keeps, so it can still be unlocked at the end
    // although port_ is null by then.
    QMutexLocker g(&port_->lock_);
    port_->open_ = false;
    port_->lowLatency_ = false;
    port_->SetLine('D', false);
    port_->SetLine('R', false);
    port_ = nullptr;
    writing_.clear();
    written_ = 0;
}

void FakeSerialDevice::SetLowLatency(bool on)
{
    if (!port_)
        return;
    QMutexLocker g(&port_->lock_);
    port_->lowLatency_ = on;
    // Stays set once it has been on; Close clears only lowLatency_, so a test can still ask
    // afterwards.
    port_->lowLatencyUsed_ = port_->lowLatencyUsed_ || on;
}

bool FakeSerialPort::LowLatency() const
{
    QMutexLocker g(&lock_);
    return lowLatency_;
}

bool FakeSerialPort::LowLatencyUsed() const
{
    QMutexLocker g(&lock_);
    return lowLatencyUsed_;
}

bool FakeSerialDevice::SetupComm(int inQueue, int outQueue)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    if (port_->failSetup)
        return false;
    port_->inQueue_ = inQueue;
    port_->outQueue_ = outQueue;
    return true;
}

bool FakeSerialDevice::GetCommState(Dcb* dcb)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    if (port_->failGetState)
        return false;
    *dcb = port_->state_;
    return true;
}

bool FakeSerialDevice::SetCommState(const Dcb& dcb)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    // Receives the converted settings and is then dropped: the conversion is run only to learn
    // whether it succeeds.
    TermiosImage t;
    // What Linux cannot do, the fake cannot either.
    if (!DcbToTermios(dcb, TermiosImage(), &t, nullptr) || (port_->refuse && port_->refuse(dcb)))
        return false;
    // Reached only by an accepted block, so a refused one leaves the state, the records and the
    // lines as they were.
    port_->state_ = dcb;
    port_->applied_.append(dcb);
    port_->ApplyLines(dcb);
    return true;
}

bool FakeSerialDevice::GetCommTimeouts(CommTimeouts* t)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    *t = port_->timeouts_;
    return true;
}

bool FakeSerialDevice::SetCommTimeouts(const CommTimeouts& t)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    port_->timeouts_ = t;
    return true;
}

bool FakeSerialDevice::PurgeComm(uint32_t flags)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    // Recorded before the failure switches are looked at, so Purges also shows the calls that
    // failed. Both switches are checked before anything is cleared.
    port_->purges_.append(flags);
    if ((flags & PURGE_RXCLEAR) && port_->failPurgeRx)
        return false;
    if ((flags & PURGE_TXCLEAR) && port_->failPurgeTx)
        return false;
    if (flags & PURGE_RXCLEAR)
        port_->input_.clear();
    // Drops what is left of a pending write; bytes the port has already taken stay in output_.
    if (flags & PURGE_TXABORT) {
        writing_.clear();
        written_ = 0;
    }
    return true;
}

bool FakeSerialDevice::EscapeCommFunction(uint32_t function)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    if (!port_->hasModemLines)
        return false;
    switch (function) {
    case SETDTR:
        port_->SetLine('D', true);
        return true;
    case CLRDTR:
        port_->SetLine('D', false);
        return true;
    case SETRTS:
        port_->SetLine('R', true);
        return true;
    case CLRRTS:
        port_->SetLine('R', false);
        return true;
    case SETBREAK:
    case CLRBREAK:
        return true;
    default:
        return false;
    }
}

bool FakeSerialDevice::SetCommMask(uint32_t mask)
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    if (port_->failCommMask)
        return false;
    port_->mask_ = mask;
    // Events raised before the new mask are forgotten, so a poll reports only what comes after it.
    port_->events_ = 0;
    return true;
}

uint32_t FakeSerialDevice::GetCommMask() const
{
    if (!port_)
        return 0;
    QMutexLocker g(&port_->lock_);
    return port_->mask_;
}

uint32_t FakeSerialDevice::PollCommEvent()
{
    if (!port_)
        return 0;
    // Counted outside the lock, which is why the counter is atomic.
    ++port_->eventPolls_;
    QMutexLocker g(&port_->lock_);
    // Only masked bits are reported and cleared. With events 0x5 and mask 0x1 the poll returns 0x1
    // and leaves 0x4, which stays until the next SetCommMask drops it.
    const uint32_t bits = port_->events_ & port_->mask_;
    port_->events_ &= ~bits;
    return bits;
}

ReadResult FakeSerialDevice::Take()
{
    ReadResult r;
    QMutexLocker g(&port_->lock_);
    if (port_->failRead) {
        r.status = IoStatus::Failed;
        return r;
    }
    // With 10 bytes waiting and a limit of 4, three reads in a row get 4, 4 and 2.
    r.bytes = port_->input_.left(qMax(0, readMax_));
    port_->input_.remove(0, r.bytes.size());
    return r;
}

ReadResult FakeSerialDevice::StartRead(int maxBytes)
{
    if (!port_)
        return ReadResult{IoStatus::Failed, {}};
    readMax_ = maxBytes;
    {
        // The inner scope frees the lock before Take locks it again. The switch is moved into the
        // device and zeroed, so it delays one read only. With 3, StartRead and the first two polls
        // are pending and the third poll delivers.
        QMutexLocker g(&port_->lock_);
        pendingPolls_ = port_->readPendingPolls;
        port_->readPendingPolls = 0;
    }
    if (pendingPolls_ > 0)
        return ReadResult{IoStatus::Pending, {}};
    return Take();
}

ReadResult FakeSerialDevice::PollRead()
{
    if (!port_)
        return ReadResult{IoStatus::Failed, {}};
    if (--pendingPolls_ > 0)
        return ReadResult{IoStatus::Pending, {}};
    return Take();
}

WriteResult FakeSerialDevice::StartWrite(const QByteArray& bytes)
{
    // Replaces whatever an earlier write had left, so a write must be polled to its end before the
    // next one starts.
    writing_ = bytes;
    written_ = 0;
    if (port_) {
        // Held for this block only, since PollWrite takes the same lock.
        QMutexLocker g(&port_->lock_);
        if (port_->state_.fRtsControl == RTS_CONTROL_TOGGLE && !bytes.isEmpty())
            port_->SetLine('R', true);
    }
    return PollWrite();
}

WriteResult FakeSerialDevice::PollWrite()
{
    if (!port_)
        return WriteResult{IoStatus::Failed, 0};
    QMutexLocker g(&port_->lock_);
    if (port_->failWrite)
        return WriteResult{IoStatus::Failed, written_};
    const qsizetype left = writing_.size() - written_;
    // With 10 bytes and a writeChunk of 4, StartWrite reports Pending at 4, the next poll Pending
    // at 8 and the last takes 2 and reports Done with 10. A chunk of 0 keeps the write pending.
    const qsizetype take = port_->writeChunk < 0 ? left : qMin<qsizetype>(left, port_->writeChunk);
    port_->output_ += writing_.mid(written_, take);
    written_ += take;
    if (written_ < writing_.size())
        return WriteResult{IoStatus::Pending, written_};
    const qint64 total = writing_.size();
    // The last byte has gone, so toggle mode lets RTS fall again.
    if (port_->state_.fRtsControl == RTS_CONTROL_TOGGLE)
        port_->SetLine('R', false);
    writing_.clear();
    written_ = 0;
    return WriteResult{IoStatus::Done, total};
}

bool FakeSerialDevice::InputWaiting()
{
    if (!port_)
        return false;
    QMutexLocker g(&port_->lock_);
    // A failing port counts as having input, so that a reader waiting for bytes goes on to read
    // and meets the failure.
    return !port_->input_.isEmpty() || port_->failRead;
}

int FakeSerialDevice::InputQueueCount()
{
    if (!port_)
        return 0;
    QMutexLocker g(&port_->lock_);
    return int(port_->input_.size());
}

std::shared_ptr<FakeSerialBank> FakeSerialBank::Install()
{
    auto bank = std::make_shared<FakeSerialBank>();
    // The factory holds a share of the bank, so the bank lives on until another factory is set,
    // even if the caller drops its pointer.
    SetSerialDeviceFactory([bank] { return std::make_unique<FakeSerialDevice>(bank); });
    return bank;
}

FakeSerialPort& FakeSerialBank::Port(int n)
{
    // Guards the map only. Ports are held by pointer and never removed, so the returned reference
    // stays good as long as the bank does.
    QMutexLocker g(&lock_);
    std::unique_ptr<FakeSerialPort>& p = ports_[n];
    if (!p)
        p = std::make_unique<FakeSerialPort>();
    return *p;
}
