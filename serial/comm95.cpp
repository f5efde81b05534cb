/*
 * Runs a serial port as a small state machine in the component's own thread, driven by messages
 * from two worker threads. The tick thread posts a tick when input waits or work is wanted, and
 * WndProc() answers it with one pass of read and write steps; the event thread posts line events.
 * Queued bytes wait in txBuffer_ until a read step has delivered, then go out while reading
 * pauses. The flags in ioState_ say which step is next, and generation_ lets a step notice that a
 * signal handler closed or reopened the port. The workers hold a bare device pointer, so they must
 * end before the device does.
 */
#include "serial/comm95.h"

#include "platform/message.h"
#include "platform/postedmessage.h"

#include <QElapsedTimer>

#include <chrono>
#include <exception>

// The component's hidden window: receives the posted ticks and events in the
// thread the component lives in.
class TCommPortWindow : public QObject
{
public:
    // As a child of the port, the window is deleted by the port's QObject base, after ~TCommPort()
    // has closed the device and ended the threads that post to it.
    explicit TCommPortWindow(TCommPort* port) : QObject(port), port_(port) {}

protected:
    bool event(QEvent* e) override
    {
        if (const PostedMessage* m = AsPostedMessage(e)) {
            port_->WndProc(*m);
            return true;
        }
        return QObject::event(e);
    }

private:
    TCommPort* port_;
};

namespace
{

// A zero pause would make a thread spin; a tick needs at least a millisecond.
std::chrono::milliseconds PauseOf(int ms)
{
    return std::chrono::milliseconds(ms > 0 ? ms : 1);
}

} // namespace

void TPollThread::Terminate()
{
    {
        // Set under the lock, so the change cannot fall between run()'s test of stop_ and its
        // sleep, where the notification would be missed. The lock is given up again before wait(),
        // since run() needs it to finish.
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    // A thread inside Rest() does not wait on wake_ and needs its own wake-up.
    WakeRest();
    // Returns at once for a thread that was not started or has already ended, so a second call, as
    // from the destructor after StopBackground(), does no harm.
    wait();
}

void TPollThread::run()
{
    std::unique_lock<std::mutex> g(lock_);
    while (!stop_) {
        // Step() runs with the lock held, so it must stay short and must not block: Terminate()
        // waits for it.
        Step();
        wake_.wait_for(g, PauseOf(pause_), [this] { return stop_; });
        if (stop_)
            break;
        // Rest() may sleep far longer than the pause. With the lock held, Terminate() could not
        // set stop_ or wake the thread until that sleep ran out.
        g.unlock();
        Rest();
        g.lock();
    }
}

Tsarja_event::Tsarja_event(QObject* window, int pauseMs, SerialDevice* device,
                           const std::atomic<bool>* wanted)
    : TPollThread(pauseMs), window_(window), device_(device), wanted_(wanted)
{
}

bool Tsarja_event::Due() const
{
    // The flag comes before InputWaiting(), so the driver is asked only when nothing else calls
    // for a tick. Without a device each pass is due, and the pause alone sets the pace.
    return !device_ || (wanted_ && *wanted_) || device_->InputWaiting();
}

void Tsarja_event::Rest()
{
    // A safety net only: input, a write or the close wake the sleep at once.
    constexpr int kIdleSleepMs = 1000;
    // With a tick outstanding or work due there is no long sleep: only the pause in run()
    // separates the passes, so the next tick follows soon after the last one was handled.
    if (device_ && !outstanding_ && !Due())
        device_->WaitInput(kIdleSleepMs);
}

void Tsarja_event::Wake()
{
    if (device_)
        device_->WakeWaiter();
}

Tsarja_event::~Tsarja_event()
{
    // Ended here rather than in the base class, because run() calls this class's Step() and
    // Rest(), which must not outlive its members.
    Terminate();
}

void Tsarja_event::Step()
{
    // At most one tick is under way. A window thread that is busy for a second finds one tick
    // waiting, not hundreds.
    if (outstanding_ || !Due())
        return;
    if (!outstanding_.exchange(true))
        PostMessage(window_, WM_COMMPORT_TICK, 0, 0);
}

TLinja_event::TLinja_event(QObject* window, SerialDevice* device, int pauseMs)
    : TPollThread(pauseMs), window_(window), device_(device)
{
}

TLinja_event::~TLinja_event()
{
    Terminate();
}

void TLinja_event::Resume()
{
    watching_ = true;
    // Started on first need: with an empty event mask the thread object exists but does not run.
    if (!isRunning())
        start();
}

void TLinja_event::Step()
{
    if (!watching_)
        return;
    const uint32_t bits = device_->PollCommEvent();
    if (bits != 0)
        PostMessage(window_, WM_COMMPORT_EVENT, 0, qintptr(bits));
}

TCommPort::TCommPort(QObject* owner) : QObject(owner), window_(new TCommPortWindow(this))
{
    txBuffer_.reserve(txSize_);
}

TCommPort::~TCommPort()
{
    blockSignals(true); // its receivers may be half destroyed by now
    Close();
}

uint32_t TCommPort::EventBits(TCommEvents events)
{
    // The bits are joined, so ceRxChar with ceCts gives 0x0001 | 0x0008 = 0x0009. cdRlsd adds no
    // bit; ceRlsds is the member that watches EV_RLSD.
    static const struct {
        TCommEvent member;
        uint32_t bit;
    } table[] = {{ceRxChar, EV_RXCHAR}, {ceRxFlag, EV_RXFLAG}, {ceTxEmpty, EV_TXEMPTY},
                 {ceCts, EV_CTS},       {ceDsr, EV_DSR},       {cdRlsd, 0},
                 {ceBreak, EV_BREAK},   {ceErr, EV_ERR},       {ceRing, EV_RING},
                 {ceRlsds, EV_RLSD}};
    uint32_t bits = 0;
    for (const auto& row : table)
        if (events.testFlag(row.member))
            bits |= row.bit;
    return bits;
}

uint32_t TCommPort::BaudRateValue(TBaudRate rate)
{
    // Indexed by the enum's position, so both must keep the same order: position 5 gives 9600. A
    // value outside the table gives 0.
    static const uint32_t rates[] = {300,   600,   1200,  2400,   4800,   9600,
                                     19200, 38400, 57600, 115200, 128000, 256000};
    const int i = int(rate);
    return i >= 0 && i < int(sizeof rates / sizeof rates[0]) ? rates[i] : 0;
}

QString TCommPort::PortName() const
{
    // Uses the number taken at Open(), so messages name the port that is really open even if
    // portnro_ has been changed since.
    return QStringLiteral("COM%1:").arg(openNumber_);
}

void TCommPort::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// The device is opened and sized; on failure it is released again and the
// component stays closed.
bool TCommPort::OpenDevice(const QString& name)
{
    device_ = CreateSerialDevice();
    device_->SetUser(user_);
    QString reason;
    if (!device_->Open(openNumber_, &reason) || !device_->SetupComm(rxSize_, txSize_)) {
        // The device is let go before the message appears, so the port is not held while the user
        // reads it.
        device_.reset();
        QString text =
            QStringLiteral("Port ") + name + QStringLiteral(" doesn't exist or already in use !");
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        ShowError(text);
        return false;
    }
    // Reads into dcb_, so a member that FillDcb() leaves alone starts from the device's own
    // setting.
    if (!device_->GetCommState(&dcb_)) {
        device_.reset();
        ShowError(QStringLiteral("Port ") + name + QStringLiteral(" cant give it's parameter !"));
        return false;
    }
    if (lowLatency_)
        device_->SetLowLatency(true);
    return true;
}

void TCommPort::SetLowLatency(bool on)
{
    lowLatency_ = on;
    if (device_)
        device_->SetLowLatency(on);
}

void TCommPort::SetTimeouts()
{
    device_->GetCommTimeouts(&timeouts_);
    // This combination makes a read return at once with what is queued. Reads run in the
    // component's thread, which must not wait for bytes.
    timeouts_.ReadIntervalTimeout = MAXDWORD;
    timeouts_.ReadTotalTimeoutMultiplier = 0;
    timeouts_.ReadTotalTimeoutConstant = 0;
    timeouts_.WriteTotalTimeoutMultiplier = 0;
    timeouts_.WriteTotalTimeoutConstant = 0;
    device_->SetCommTimeouts(timeouts_);
}

void TCommPort::FillDcb()
{
    dcb_.fBinary = true;
    dcb_.BaudRate = BaudRateValue(baudrate_);
    // The enum counts from 4 data bits: position 3 gives 7 bits and position 4 gives 8. Parity and
    // stop bits are cast unchanged, so their enums must keep the numbering of the block's
    // constants.
    dcb_.ByteSize = uint8_t(int(databits_) + 4);
    dcb_.fParity = true;
    dcb_.Parity = uint8_t(parity_);
    dcb_.StopBits = uint8_t(stopbits_);
    HandshakeToDcb();
    dcb_.XonChar = xonChar_;
    dcb_.XoffChar = xoffChar_;
    dcb_.fNull = false;
    dcb_.fErrorChar = false;
    dcb_.XonLim = 20;
    dcb_.XoffLim = 5;
}

void TCommPort::Open()
{
    if (isOpen_)
        return;
    openNumber_ = int(portnro_) + 1;
    const QString name = PortName();
    try {
        if (!OpenDevice(name))
            return;
        isOpen_ = true;
        // Raised at opening and at closing. A handler that closes and reopens during a tick moves
        // it from 1 to 3, so the tick still sees that its session is over.
        ++generation_;
        SetTimeouts();
        FillDcb();
        if (!device_->SetCommState(dcb_)) {
            ShowError(QStringLiteral("Port ") + name +
                        QStringLiteral(" can't change it's parameters !"));
            return;
        }
        // A plain assignment, since Close() clears only the write flags and a read left pending in
        // the last session must not be polled in this one.
        ioState_ = ReadWanted;
        if (taustaajo_)
            StartBackground(name);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("Port ") + name + QStringLiteral(" doesn't open correctly !"));
        if (!isOpen_)
            device_.reset(); // never keep a port locked that the component does not own
    }
    // Drops what the driver had queued before this session. After a failed opening there is no
    // device and Purge() returns at once.
    Purge();
}

void TCommPort::StartBackground(const QString& name)
{
    eventMask_ = EventBits(eventit_);
    if (!device_->SetCommMask(eventMask_))
        ShowError(QStringLiteral("Port ") + name +
                    QStringLiteral(" can't start givin event monitoring !"));
    // Set before the thread exists, so its first pass already sees the right value; there is
    // nobody to wake yet.
    UpdateTickWanted();
    tickThread_ = std::make_unique<Tsarja_event>(window_, valiaika_, device_.get(), &tickWanted_);
    // Made even when no event is asked for, so that SetEventit() can start it later.
    eventThread_ = std::make_unique<TLinja_event>(window_, device_.get(), valiaika_);
    tickThread_->start();
    if (eventMask_ != 0)
        eventThread_->Resume();
}

void TCommPort::Purge()
{
    if (!device_)
        return;
    if (!device_->PurgeComm(PURGE_RXCLEAR))
        ShowError(QStringLiteral("Rx buffer purge failed"));
    if (!device_->PurgeComm(PURGE_TXCLEAR))
        ShowError(QStringLiteral("Tx buffer purge failed"));
}

void TCommPort::StopBackground()
{
    // Both threads are joined before either object is freed, and Close() frees the device only
    // after this.
    if (tickThread_)
        tickThread_->Terminate();
    if (eventThread_)
        eventThread_->Terminate();
    tickThread_.reset();
    eventThread_.reset();
}

void TCommPort::Close()
{
    if (!isOpen_)
        return;
    StopBackground();
    device_->Close();
    device_.reset();
    isOpen_ = false;
    ++generation_;
    // Bytes left queued belong to this session's device: sending them to
    // whatever the next open reaches would be wrong.
    txBuffer_.clear();
    writeTaken_ = 0;
    ioState_ &= ~(WriteQueued | WriteWanted | WritePending);
    // Emitted last, when the component is fully closed, so a handler may open it again.
    emit Closed(this);
}

void TCommPort::HandshakeToDcb()
{
    static const uint8_t dtr[] = {DTR_CONTROL_DISABLE, DTR_CONTROL_ENABLE, DTR_CONTROL_HANDSHAKE};
    // dtrMode_ is the index, so the enum must keep the order disable, enable, handshake.
    dcb_.fDtrControl = dtr[dtrMode_];
    switch (rtsMode_) {
    case rtsDISABLE:
        dcb_.fRtsControl = RTS_CONTROL_DISABLE;
        dcb_.fOutxCtsFlow = false;
        break;
    case rtsENABLE:
        dcb_.fRtsControl = RTS_CONTROL_ENABLE;
        dcb_.fOutxCtsFlow = false;
        break;
    case rtsHANDSHAKE:
        dcb_.fRtsControl = RTS_CONTROL_HANDSHAKE;
        // Hardware flow control needs both halves: RTS holds back the other side, CTS holds back
        // this one.
        dcb_.fOutxCtsFlow = true;
        break;
    case rtsTOGGLE:
        // fOutxCtsFlow is not touched here and keeps the value it had.
        dcb_.fRtsControl = RTS_CONTROL_TOGGLE;
        break;
    }
    dcb_.fOutX = kattely_ == fcXONXOFF;
    dcb_.fInX = kattely_ == fcXONXOFF;
    dcb_.fOutxDsrFlow = false;
    dcb_.fDsrSensitivity = false;
}

// Applies the stored block to the open port, with the setters' message.
void TCommPort::ApplyStoredDcb()
{
    if (!device_->SetCommState(dcb_))
        ShowError(QStringLiteral("Port COM%1 can't set it's parameter ! ").arg(openNumber_));
}

// Like the setters below, keeps the value while the port is closed, for FillDcb() to apply at the
// next Open(); on an open port it takes effect at once.
void TCommPort::SetBaudrate(TBaudRate v)
{
    baudrate_ = v;
    if (!isOpen_)
        return;
    dcb_.BaudRate = BaudRateValue(v);
    ApplyStoredDcb();
    SetTimeouts();
}

void TCommPort::SetDatabits(TDataBits v)
{
    databits_ = v;
    if (!isOpen_)
        return;
    dcb_.ByteSize = uint8_t(int(v) + 4);
    ApplyStoredDcb();
}

void TCommPort::Setpariteetti(TParityBits v)
{
    parity_ = v;
    if (!isOpen_)
        return;
    dcb_.Parity = uint8_t(v);
    ApplyStoredDcb();
}

void TCommPort::SetStopbits(TStopBits v)
{
    stopbits_ = v;
    if (!isOpen_)
        return;
    dcb_.StopBits = uint8_t(v);
    ApplyStoredDcb();
}

void TCommPort::Setxon_char(char v)
{
    xonChar_ = v;
    if (!isOpen_)
        return;
    dcb_.XonChar = v;
    ApplyStoredDcb();
}

void TCommPort::Setxoff_char(char v)
{
    xoffChar_ = v;
    if (!isOpen_)
        return;
    dcb_.XoffChar = v;
    ApplyStoredDcb();
}

void TCommPort::SetKattely(TFlowControl v)
{
    kattely_ = v;
    if (!isOpen_)
        return;
    HandshakeToDcb();
    ApplyStoredDcb();
}

// The port's current block, changed by `change` and written back; the stored
// block stays as it is, and a refusal shows nothing.
void TCommPort::ChangeLiveDcb(void (*change)(Dcb&, const TCommPort&))
{
    if (!isOpen_)
        return;
    Dcb live;
    if (!device_->GetCommState(&live))
        return;
    change(live, *this);
    device_->SetCommState(live);
}

void TCommPort::SetDTRmode(TDtr v)
{
    dtrMode_ = v;
    // The lambda captures nothing, as ChangeLiveDcb() takes a plain function pointer; the mode
    // reaches it through the port argument. dcb_ itself takes up the new mode when
    // HandshakeToDcb() next runs, at Open() or SetKattely().
    ChangeLiveDcb([](Dcb& d, const TCommPort& p) {
        static const uint8_t dtr[] = {DTR_CONTROL_DISABLE, DTR_CONTROL_ENABLE,
                                      DTR_CONTROL_HANDSHAKE};
        d.fDtrControl = dtr[p.dtrMode_];
    });
}

void TCommPort::SetRTSmode(TRts v)
{
    rtsMode_ = v;
    ChangeLiveDcb([](Dcb& d, const TCommPort& p) {
        switch (p.rtsMode_) {
        case rtsDISABLE:
            d.fRtsControl = RTS_CONTROL_DISABLE;
            d.fOutxCtsFlow = false;
            break;
        case rtsENABLE:
            d.fRtsControl = RTS_CONTROL_ENABLE;
            d.fOutxCtsFlow = false;
            break;
        case rtsHANDSHAKE:
            d.fRtsControl = RTS_CONTROL_HANDSHAKE;
            d.fOutxCtsFlow = true;
            break;
        case rtsTOGGLE:
            d.fRtsControl = RTS_CONTROL_TOGGLE;
            break;
        }
    });
}

void TCommPort::SetDTRline(bool v)
{
    dtrLine_ = v;
    // A device without this line, such as a pseudo-terminal, answers false, which is let pass.
    if (isOpen_)
        device_->EscapeCommFunction(v ? SETDTR : CLRDTR);
}

void TCommPort::SetRTSline(bool v)
{
    rtsLine_ = v;
    if (isOpen_)
        device_->EscapeCommFunction(v ? SETRTS : CLRRTS);
}

void TCommPort::SetRX_puskurin_koko(int v)
{
    rxSize_ = qMax(0, v);
    // A read may not ask for more than the receive size: with rxNotify_ at 100, a size of 64
    // lowers it to 64. Raising the size later does not bring the 100 back.
    if (rxNotify_ > rxSize_)
        rxNotify_ = rxSize_;
    if (isOpen_ && !device_->SetupComm(rxSize_, txSize_))
        ShowError(QStringLiteral("Can't change RX buffersize"));
}

void TCommPort::SetTX_puskurin_koko(int v)
{
    txSize_ = qMax(0, v);
    // The buffer never shrinks under queued bytes and never moves under a write.
    if (!(ioState_ & WritePending))
        txBuffer_.reserve(qMax<qsizetype>(txSize_, txBuffer_.size()));
    if (isOpen_ && !device_->SetupComm(rxSize_, txSize_))
        ShowError(QStringLiteral("Can't change TX buffersize"));
}

void TCommPort::SetEventit(TCommEvents v)
{
    eventit_ = v;
    if (!isOpen_)
        return;
    const uint32_t bits = EventBits(v);
    if (!device_->SetCommMask(bits))
        ShowError(QStringLiteral("Events doesn't start correctly"));
    if (eventThread_) {
        if (bits != 0)
            eventThread_->Resume();
        else
            eventThread_->Suspend();
    }
}

void TCommPort::Setvaliaika(int v)
{
    valiaika_ = v;
    if (tickThread_)
        tickThread_->SetPause(v);
    if (eventThread_)
        eventThread_->SetPause(v);
}

void TCommPort::QueueWrite(const QByteArray& block)
{
    if (!isOpen_)
        return;
    // Grows past TX_puskurin_koko when needed: nothing is written past the
    // buffer or lost. A write in progress keeps its own copy of its bytes.
    txBuffer_.append(block);
    ioState_ |= WriteQueued;
    UpdateTickWanted();
}

void TCommPort::SetEmptyTicks(bool on)
{
    emptyTicks_ = on;
    UpdateTickWanted();
}

void TCommPort::UpdateTickWanted()
{
    // ReadWanted alone does not count: an idle port needs no ticks, since arriving input makes one
    // due by itself. Other flags mean work that input would not announce.
    const bool wanted = emptyTicks_ || (ioState_ & ~ReadWanted) != 0;
    // The thread is woken only when the flag goes from false to true, and after it is set, so that
    // the woken thread finds it.
    if (wanted && !tickWanted_.exchange(true) && tickThread_)
        tickThread_->Wake();
    tickWanted_ = wanted;
}

// Sends bytes at once and blocks the caller until the driver has taken them, past txBuffer_ and
// the tick states. False can mean that part of the bytes has already gone out.
bool TCommPort::WriteDirect(const QByteArray& bytes, const std::atomic<bool>* cancel)
{
    if (!isOpen_ || !device_)
        return false;
    WriteResult r = device_->StartWrite(bytes);
    qint64 done = r.written;
    QElapsedTimer stalled;
    stalled.start();
    while (r.status == IoStatus::Pending) {
        // The 10 seconds count from the last progress, not from the start, so a long write at a
        // low rate may take minutes. cancel is looked at between waits of up to 50 ms.
        if (stalled.elapsed() > 10000 || (cancel && cancel->load())) {
            device_->PurgeComm(PURGE_TXABORT);
            return false;
        }
        device_->WaitWritable(50);
        r = device_->PollWrite();
        if (r.written > done) {
            done = r.written;
            stalled.restart();
        }
    }
    return r.status == IoStatus::Done;
}

void TCommPort::WndProc(const PostedMessage& message)
{
    if (message.message == WM_COMMPORT_TICK) {
        // A tick that arrives while one runs (a handler's message box spins
        // a nested loop) is dropped rather than run inside it.
        if (isOpen_ && !inTick_) {
            inTick_ = true;
            Tick();
            inTick_ = false;
            // The steps change ioState_ directly, so the tick thread's flag is brought up to date
            // once they are done.
            UpdateTickWanted();
        }
        // A handler may have closed the port during the tick, which destroys the thread. A dropped
        // tick is reported as well, because the thread posts no other while one is outstanding.
        if (tickThread_)
            tickThread_->TickHandled();
    } else if (message.message == WM_COMMPORT_EVENT) {
        // An event posted just before Close() can arrive after it.
        if (isOpen_)
            CommEvent(uint32_t(message.lParam));
    }
}

void TCommPort::Tick()
{
    // One tick can pass through several steps: with ReadWanted and WriteQueued set, the read
    // delivers, Deliver() sets WriteWanted, and the write starts in the same tick. The generation
    // is compared before each later step, as a handler may have ended the session in between.
    const quint64 generation = generation_;
    if (isOpen_ && (ioState_ & ReadWanted))
        ReadStep();
    if (StillSame(generation) && (ioState_ & ReadPending))
        ReadPendingStep();
    if (StillSame(generation) && (ioState_ & WriteWanted))
        WriteStep();
    if (StillSame(generation) && (ioState_ & WritePending))
        WritePendingStep();
}

void TCommPort::ReadStep()
{
    if (rxNotify_ <= 0) {
        // A receive size of 0 takes no byte; what arrives waits in the driver
        // until a larger size is set.
        Deliver(QByteArray());
        return;
    }
    const ReadResult r = device_->StartRead(rxNotify_);
    if (r.status == IoStatus::Failed) {
        DeviceLost();
    } else if (r.status == IoStatus::Pending) {
        ioState_ = (ioState_ & ~ReadWanted) | ReadPending;
    } else {
        // Called for an empty read too: Deliver() is also what moves a queued write on, which
        // would otherwise wait for input.
        Deliver(r.bytes);
    }
}

void TCommPort::ReadPendingStep()
{
    const ReadResult r = device_->PollRead();
    if (r.status == IoStatus::Failed) {
        DeviceLost();
    } else if (r.status == IoStatus::Done) {
        ioState_ &= ~ReadPending;
        Deliver(r.bytes);
    }
}

void TCommPort::Deliver(const QByteArray& bytes)
{
    const quint64 generation = generation_;
    received_ = bytes;
    // Handlers find the bytes in received_. An answer they queue here sets WriteQueued before the
    // test below and so goes out in this tick.
    emit tulleet_merkit(this);
    if (!StillSame(generation))
        return; // the handler closed the port
    if (ioState_ & WriteQueued) {
        // Reading rests until WriteCompleted() asks for it again. WriteQueued is cleared now, so
        // bytes queued during the write raise it anew and get a write of their own.
        ioState_ = (ioState_ & ~(ReadWanted | WriteQueued)) | WriteWanted;
    } else {
        // Also after a read that went pending, or reading would stop for good.
        ioState_ |= ReadWanted;
    }
}

void TCommPort::WriteStep()
{
    // Remembers how much this write covers, since QueueWrite() may append to the buffer while it
    // is pending.
    writeTaken_ = txBuffer_.size();
    const WriteResult r = device_->StartWrite(txBuffer_);
    if (r.status == IoStatus::Failed) {
        DeviceLost();
    } else if (r.status == IoStatus::Pending) {
        ioState_ = (ioState_ & ~WriteWanted) | WritePending;
    } else {
        WriteCompleted();
    }
}

void TCommPort::WritePendingStep()
{
    const WriteResult r = device_->PollWrite();
    if (r.status == IoStatus::Failed)
        DeviceLost();
    else if (r.status == IoStatus::Done)
        WriteCompleted();
}

void TCommPort::WriteCompleted()
{
    const quint64 generation = generation_;
    emit lahteneet_merkit(this);
    // After a reopening the buffer may hold bytes of the new session, which must not be cut off
    // here.
    if (!StillSame(generation))
        return;
    ioState_ = (ioState_ & ~(WriteWanted | WritePending)) | ReadWanted;
    // Only the written part goes: if 10 bytes were sent and 4 queued meanwhile, those 4 stay for
    // the next write.
    txBuffer_.remove(0, writeTaken_);
    writeTaken_ = 0;
}

// A device that fails a read or write (unplugged, hung up) will not come back:
// close the port once and say so, rather than poll a dead device forever.
void TCommPort::DeviceLost()
{
    // Taken before Close(), as a Closed handler that opens another port changes openNumber_.
    const QString name = PortName();
    Close();
    ShowError(QStringLiteral("Port ") + name +
                QStringLiteral(" stopped working and has been closed !"));
}

void TCommPort::CommEvent(uint32_t bits)
{
    // From here eventMask_ holds the events seen, not those asked for, so that handlers can read
    // them from the port.
    eventMask_ = bits;
    emit tapahtumat(this);
}
