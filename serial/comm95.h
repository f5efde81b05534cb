#pragma once
// The serial port component: one PC serial port, its line settings as
// properties, and in background mode a tick thread that makes the component
// read, write and notify in the main thread without ever blocking it.
#include "platform/serialdevice.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class PostedMessage;
class TCommPortWindow;

// A thread that calls Step() every pause ms (a zero pause as 1 ms) until
// Terminate(), which wakes it from its pause at once. Step() runs in the
// thread with the loop's lock held. A derived class calls Terminate() in its
// own destructor, before its members go.
class TPollThread : public QThread
{
public:
    void SetPause(int ms) { pause_ = ms; }
    // Asks the thread to end and waits for it; returns at once when the
    // thread never ran.
    void Terminate();

protected:
    explicit TPollThread(int pauseMs) : pause_(pauseMs) {}
    // One round of the loop.
    virtual void Step() = 0;
    // After each pause, outside the lock: may block while there is nothing
    // to do; WakeRest() must end such a block.
    virtual void Rest() {}
    virtual void WakeRest() {}
    void run() override;

private:
    std::atomic<int> pause_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
};

// Posts WM_COMMPORT_TICK to the component's hidden window every pause ms. A
// tick is posted only when the last one has been handled (TickHandled), so
// ticks never pile up behind a busy or nested event loop.
class Tsarja_event : public TPollThread
{
public:
    // With a device, a tick is posted only when it has work: wanted is set
    // (the owner has writes or wants every tick) or input is waiting. While
    // there is none the thread sleeps until input comes or Wake() is called,
    // so an idle port costs nothing at all.
    Tsarja_event(QObject* window, int pauseMs, SerialDevice* device = nullptr,
                 const std::atomic<bool>* wanted = nullptr);
    ~Tsarja_event() override;
    // Called by the window after it handled a tick: the next one may be posted.
    void TickHandled() { outstanding_ = false; }
    // wanted was set: ends the idle sleep at once. Any thread.
    void Wake();

protected:
    void Step() override;
    void Rest() override;
    void WakeRest() override { Wake(); }

private:
    bool Due() const;

    QObject* window_;
    SerialDevice* device_;
    const std::atomic<bool>* wanted_;
    std::atomic<bool> outstanding_{false};
};

// Watches the port's events while watching is on and posts WM_COMMPORT_EVENT
// with the event bits; pauses pause ms between polls. Created with every
// background open, started only for a non-empty event mask.
class TLinja_event : public TPollThread
{
public:
    TLinja_event(QObject* window, SerialDevice* device, int pauseMs);
    ~TLinja_event() override;
    // Starts the thread if needed and lets it watch.
    void Resume();
    // Keeps the thread but stops it from watching.
    void Suspend() { watching_ = false; }

protected:
    void Step() override;

private:
    QObject* window_;
    SerialDevice* device_;
    std::atomic<bool> watching_{false};
};

class TCommPort : public QObject
{
    Q_OBJECT
public:
    // Holds any port number, COM9 and up too: the ini file maps up to COM16.
    enum TPortnro : int { COM1, COM2, COM3, COM4, COM5, COM6, COM7, COM8 };
    Q_ENUM(TPortnro)
    enum TBaudRate {
        br___300,
        br___600,
        br__1200,
        br__2400,
        br__4800,
        br__9600,
        br_19200,
        br_38400,
        br_57600,
        br115200,
        br128000,
        br256000
    };
    Q_ENUM(TBaudRate)
    enum TDataBits { db_4_Four, db_5_Five, db_6_Six, db_7_Seven, db_8_Eight };
    Q_ENUM(TDataBits)
    enum TParityBits { _pbNone, pbOdd, pbEven, pbMark, pbSpace };
    Q_ENUM(TParityBits)
    enum TStopBits { sbOne, sbOnePointFive, sbTwo };
    Q_ENUM(TStopBits)
    enum TFlowControl { fcNone, fcXONXOFF };
    Q_ENUM(TFlowControl)
    enum TDtr { dtrDISABLE, dtrENABLE, dtrHANDSHAKE };
    Q_ENUM(TDtr)
    enum TRts { rtsDISABLE, rtsENABLE, rtsHANDSHAKE, rtsTOGGLE };
    Q_ENUM(TRts)
    // Members of the set Eventit: bit 1 << ordinal.
    enum TCommEvent {
        ceRxChar = 0x001,
        ceRxFlag = 0x002,
        ceTxEmpty = 0x004,
        ceCts = 0x008,
        ceDsr = 0x010,
        cdRlsd = 0x020,
        ceBreak = 0x040,
        ceErr = 0x080,
        ceRing = 0x100,
        ceRlsds = 0x200
    };
    Q_DECLARE_FLAGS(TCommEvents, TCommEvent)
    Q_FLAG(TCommEvents)
    // Bits of IoState().
    enum TIoStateBit {
        ReadWanted = 0x01,
        ReadPending = 0x02,
        WriteWanted = 0x04,
        WritePending = 0x08,
        WriteQueued = 0x10
    };

    Q_PROPERTY(TPortnro Portin_nro READ Portin_nro WRITE SetPortin_nro)
    Q_PROPERTY(TBaudRate Baudrate READ Baudrate WRITE SetBaudrate)
    Q_PROPERTY(TDataBits Databits READ Databits WRITE SetDatabits)
    Q_PROPERTY(TParityBits pariteetti READ pariteetti WRITE Setpariteetti)
    Q_PROPERTY(TStopBits Stopbits READ Stopbits WRITE SetStopbits)
    Q_PROPERTY(int RX_puskurin_koko READ RX_puskurin_koko WRITE SetRX_puskurin_koko)
    Q_PROPERTY(int TX_puskurin_koko READ TX_puskurin_koko WRITE SetTX_puskurin_koko)
    Q_PROPERTY(int RX_notify READ RX_notify WRITE SetRX_notify)
    Q_PROPERTY(int TX_notify READ TX_notify WRITE SetTX_notify)
    Q_PROPERTY(TFlowControl Kattely READ Kattely WRITE SetKattely)
    Q_PROPERTY(char xon_char READ xon_char WRITE Setxon_char)
    Q_PROPERTY(char xoff_char READ xoff_char WRITE Setxoff_char)
    Q_PROPERTY(TDtr DTRmode READ DTRmode WRITE SetDTRmode)
    Q_PROPERTY(TRts RTSmode READ RTSmode WRITE SetRTSmode)
    Q_PROPERTY(bool DTRline READ DTRline WRITE SetDTRline)
    Q_PROPERTY(bool RTSline READ RTSline WRITE SetRTSline)
    Q_PROPERTY(TCommEvents Eventit READ Eventit WRITE SetEventit)
    Q_PROPERTY(int valiaika READ valiaika WRITE Setvaliaika)
    Q_PROPERTY(bool taustaajo READ taustaajo WRITE Settaustaajo)

    // Closed, with the initial values: COM2, 9600 bit/s, 8 data bits, no
    // parity, one stop bit, 512-byte buffers, notify 1, no handshake, XON 17,
    // XOFF 19, DTR and RTS disabled, no events, pause 200 ms, no background.
    explicit TCommPort(QObject* owner = nullptr);
    // Closes the port if it is open.
    ~TCommPort() override;

    TPortnro Portin_nro() const { return portnro_; }
    TBaudRate Baudrate() const { return baudrate_; }
    TDataBits Databits() const { return databits_; }
    TParityBits pariteetti() const { return parity_; }
    TStopBits Stopbits() const { return stopbits_; }
    int RX_puskurin_koko() const { return rxSize_; }
    int TX_puskurin_koko() const { return txSize_; }
    int RX_notify() const { return rxNotify_; }
    int TX_notify() const { return txNotify_; }
    TFlowControl Kattely() const { return kattely_; }
    char xon_char() const { return xonChar_; }
    char xoff_char() const { return xoffChar_; }
    TDtr DTRmode() const { return dtrMode_; }
    TRts RTSmode() const { return rtsMode_; }
    bool DTRline() const { return dtrLine_; }
    bool RTSline() const { return rtsLine_; }
    TCommEvents Eventit() const { return eventit_; }
    int valiaika() const { return valiaika_; }
    bool taustaajo() const { return taustaajo_; }

    // Setters store the value; on an open port they also apply it at once and
    // show the failure message of the property (main thread only).
    void SetPortin_nro(TPortnro v) { portnro_ = v; }
    void SetBaudrate(TBaudRate v);
    void SetDatabits(TDataBits v);
    void Setpariteetti(TParityBits v);
    void SetStopbits(TStopBits v);
    void SetRX_puskurin_koko(int v);
    void SetTX_puskurin_koko(int v);
    void SetRX_notify(int v) { rxNotify_ = qMin(v, rxSize_); }
    void SetTX_notify(int v) { txNotify_ = qMin(v, txSize_); }
    void SetKattely(TFlowControl v);
    void Setxon_char(char v);
    void Setxoff_char(char v);
    void SetDTRmode(TDtr v);
    void SetRTSmode(TRts v);
    void SetDTRline(bool v);
    void SetRTSline(bool v);
    void SetEventit(TCommEvents v);
    void Setvaliaika(int v);
    void Settaustaajo(bool v) { taustaajo_ = v; }

    // true: Open(); false: Close().
    void SetActive(bool active);
    // Stop-and-wait traffic (the board's configuration transfer): asks the
    // device to hand on received bytes at once, now when open and at every
    // open; false puts back what the device had. Not a published property.
    void SetLowLatency(bool on);
    // Whether tulleet_merkit comes on every tick, also on those that brought
    // nothing (the default), or only when a tick has something to read or
    // write: an owner that ignores empty ticks (a terminal) turns them off,
    // and an idle port then costs the main thread nothing.
    void SetEmptyTicks(bool on);
    bool LowLatency() const { return lowLatency_; }
    // Who owns the component, in the program's own words ("terminal",
    // "drawing board"): another open of the same device in this program is
    // refused with "in use by this program (terminal COM1)". Read at the open.
    void SetUser(const QString& user) { user_ = user; }
    // True from the moment the port is open and its settings were read.
    bool IsOpen() const { return isOpen_; }
    // True while the background threads of the last open run (an open whose
    // settings were refused has none: nothing is read or written then).
    bool BackgroundRunning() const { return tickThread_ != nullptr; }

    // Opens COM<Portin_nro + 1> with the properties; does nothing when open.
    // Failures are shown as messages; IsOpen() tells the outcome.
    void Open();
    // Stops the background threads and releases the port; bytes still queued
    // for sending are dropped. Does nothing when closed.
    void Close();
    // Sets the stored control block's flow-control members from DTRmode,
    // RTSmode and Kattely.
    void HandshakeToDcb();

    // Appends block to the transmit buffer (it grows as needed); the next
    // write after a completed read sends it. On a closed port nothing is
    // queued. Main thread only.
    void QueueWrite(const QByteArray& block);
    // Bytes of the last completed read; 0 when it brought none.
    int ReceivedCount() const { return int(received_.size()); }
    // A copy of the bytes of the last completed read (a null array when there
    // were none); takes nothing away.
    QByteArray TakeReceived() const { return received_.isEmpty() ? QByteArray() : received_; }
    // Writes bytes synchronously; for a port opened without background mode,
    // from one thread at a time (the radio test's writer). False when the port
    // is closed, the device failed, or no byte could leave for 10 s; also
    // false, the rest of the write given up, once *cancel (when given) is set.
    bool WriteDirect(const QByteArray& bytes, const std::atomic<bool>* cancel = nullptr);
    // Bytes queued in the transmit buffer (still counting those of a write
    // whose lahteneet_merkit runs).
    int TxCount() const { return int(txBuffer_.size()); }
    // Bytes the driver has taken but not yet sent (0 when closed).
    int OutputQueueCount() const { return isOpen_ && device_ ? device_->OutputQueueCount() : 0; }
    int IoState() const { return ioState_; }
    // Win32 event bits: the mask of the open, after a port event its bits.
    uint32_t EventMask() const { return eventMask_; }
    // The stored device-control block (for tests and diagnostics).
    const Dcb& StoredDcb() const { return dcb_; }

    // Win32 event bits of a set of events; bit rate of a TBaudRate value.
    static uint32_t EventBits(TCommEvents events);
    static uint32_t BaudRateValue(TBaudRate rate);

    // The hidden window's procedure: a tick runs Tick(), an event message
    // CommEvent(), each only while the port is open.
    void WndProc(const PostedMessage& message);
    // One round of the background traffic: read, poll the read, write, poll
    // the write, each when its IoState bit is set at its turn.
    void Tick();
    // EventMask := bits, then tapahtumat.
    void CommEvent(uint32_t bits);

signals:
    // A read completed (also one that brought nothing). Main thread.
    void tulleet_merkit(TCommPort* Sender);
    // A write completed; TxCount() still counts its bytes. Main thread.
    void lahteneet_merkit(TCommPort* Sender);
    // A watched port event occurred; its bits are in EventMask(). Main thread.
    void tapahtumat(TCommPort* Sender);
    // The open port has been closed (by SetActive(false) or because the device
    // stopped working); writes under way then were lost without a report.
    // Not raised by the destructor. Main thread.
    void Closed(TCommPort* Sender);

private:
    QString PortName() const;
    bool OpenDevice(const QString& name);
    void SetTimeouts();
    void FillDcb();
    void StartBackground(const QString& name);
    void StopBackground();
    void Purge();
    void ApplyStoredDcb();
    void ChangeLiveDcb(void (*change)(Dcb&, const TCommPort&));
    void ReadStep();
    void ReadPendingStep();
    void Deliver(const QByteArray& bytes);
    void WriteStep();
    void WritePendingStep();
    void WriteCompleted();
    void DeviceLost();
    bool StillSame(quint64 generation) const { return isOpen_ && generation == generation_; }

    TPortnro portnro_ = COM2;
    TBaudRate baudrate_ = br__9600;
    TDataBits databits_ = db_8_Eight;
    TParityBits parity_ = _pbNone;
    TStopBits stopbits_ = sbOne;
    int rxSize_ = 512;
    int txSize_ = 512;
    int rxNotify_ = 1;
    int txNotify_ = 1;
    TFlowControl kattely_ = fcNone;
    char xonChar_ = 17;
    char xoffChar_ = 19;
    TDtr dtrMode_ = dtrDISABLE;
    TRts rtsMode_ = rtsDISABLE;
    bool dtrLine_ = false;
    bool rtsLine_ = false;
    TCommEvents eventit_;
    int valiaika_ = 200;
    bool taustaajo_ = false;
    bool lowLatency_ = false;
    QString user_;
    bool emptyTicks_ = true;
    std::atomic<bool> tickWanted_{true}; // read by the tick thread
    void UpdateTickWanted();

    std::atomic<bool> isOpen_{false};
    int openNumber_ = 0;     // n of the port that is open
    quint64 generation_ = 0; // counts opens and closes, so a step sees a close in a handler
    std::unique_ptr<SerialDevice> device_;
    Dcb dcb_;
    CommTimeouts timeouts_;
    QByteArray received_;
    QByteArray txBuffer_;
    qsizetype writeTaken_ = 0; // bytes the write in progress took from txBuffer_
    int ioState_ = 0;
    uint32_t eventMask_ = 0;
    bool inTick_ = false;
    TCommPortWindow* window_;
    std::unique_ptr<Tsarja_event> tickThread_;
    std::unique_ptr<TLinja_event> eventThread_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TCommPort::TCommEvents)
