#pragma once
// One serial port, in the vocabulary of the Win32 serial functions that the
// port component and the flash code are written against: a device-control
// block, time-outs, queue sizes, purges, DTR/RTS escapes, an event mask and
// reads and writes that never block (a write the driver cannot take at once
// is "pending" and completed by later polls).
//
// A device object is used by one thread at a time, except PollCommEvent(),
// which a watcher thread may call while the owner reads and writes. No call
// needs the main thread or a display.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

enum : uint8_t { DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2 };
enum : uint8_t {
    RTS_CONTROL_DISABLE = 0,
    RTS_CONTROL_ENABLE = 1,
    RTS_CONTROL_HANDSHAKE = 2,
    RTS_CONTROL_TOGGLE = 3
};
enum : uint8_t { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum : uint8_t { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };

// PurgeComm flags.
enum : uint32_t {
    PURGE_TXABORT = 0x1,
    PURGE_RXABORT = 0x2,
    PURGE_TXCLEAR = 0x4,
    PURGE_RXCLEAR = 0x8
};
// EscapeCommFunction codes.
enum : uint32_t { SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, SETBREAK = 8, CLRBREAK = 9 };
// Event-mask bits.
enum : uint32_t {
    EV_RXCHAR = 0x0001,
    EV_RXFLAG = 0x0002,
    EV_TXEMPTY = 0x0004,
    EV_CTS = 0x0008,
    EV_DSR = 0x0010,
    EV_RLSD = 0x0020,
    EV_BREAK = 0x0040,
    EV_ERR = 0x0080,
    EV_RING = 0x0100,
};
constexpr uint32_t MAXDWORD = 0xFFFFFFFFu;

// The members of the Win32 device-control block that this program uses.
struct Dcb {
    uint32_t BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    uint16_t XonLim = 2048;
    uint16_t XoffLim = 512;
    uint8_t ByteSize = 8;
    uint8_t Parity = NOPARITY;
    uint8_t StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
};
bool operator==(const Dcb& a, const Dcb& b);
inline bool operator!=(const Dcb& a, const Dcb& b)
{
    return !(a == b);
}

// Win32 COMMTIMEOUTS. Reads honour two forms: ReadIntervalTimeout MAXDWORD with
// both read totals 0 returns at once with what is queued; interval and
// multiplier MAXDWORD with a constant c waits up to c ms for the first byte.
// Writes never block here, so the write members are only stored.
struct CommTimeouts {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
};

enum class IoStatus { Done, Pending, Failed };

// A read: Done with the bytes (possibly none), Pending, or Failed (the device
// is gone or broken; the port is of no further use).
struct ReadResult {
    IoStatus status = IoStatus::Done;
    QByteArray bytes;
};

// A write: Done with the number of bytes the whole write took, Pending while
// the driver has not taken all of them, or Failed.
struct WriteResult {
    IoStatus status = IoStatus::Done;
    qint64 written = 0;
};

// The termios words that a device-control block stands for; the flag values
// are Linux's. speed is in bit/s. rs485 asks the driver to raise RTS while it
// sends (RTS_CONTROL_TOGGLE).
struct TermiosImage {
    uint32_t iflag = 0;
    uint32_t oflag = 0;
    uint32_t cflag = 0;
    uint32_t lflag = 0;
    uint32_t speed = 0;
    uint8_t vmin = 0;
    uint8_t vtime = 0;
    uint8_t vstart = 0;
    uint8_t vstop = 0;
    bool rs485 = false;
};

// Translates dcb into termios words, starting from base (the device's current
// words, so bits this program does not own are kept): raw input and output,
// CLOCAL and CREAD, VMIN 1 / VTIME 0 (a non-blocking read then tells "nothing
// yet" from a hang-up), parity checking with PARMRK so that an errored byte is
// marked rather than turned into a NUL. Returns false with why set for what
// Linux cannot do: 4 data bits, 1.5 stop bits, rates other than the standard
// ones 50..4000000 plus 128000 and 256000, DTR handshake, DSR flow.
bool DcbToTermios(const Dcb& dcb, const TermiosImage& base, TermiosImage* out, QString* why);

// The line settings held in t as a device-control block; members that termios
// does not hold (DTR/RTS control, XonLim, XoffLim, fNull, fErrorChar) come
// from `others`.
Dcb TermiosToDcb(const TermiosImage& t, const Dcb& others);

// True when the driver took what was asked: data bits, parity, stop bits,
// flow control, XON/XOFF characters and a rate within 2 % of the one asked.
bool TermiosTook(const TermiosImage& asked, const TermiosImage& got);

class SerialDevice
{
public:
    virtual ~SerialDevice();

    // Opens port COM<comNumber> (1..16; the device named by ComDevicePath)
    // exclusively: another open in this or another process is refused until
    // this one closes. On failure returns false and sets *error to the device
    // path and the system's reason ("... : Permission denied"), or to who
    // holds it (": in use by picocom (PID 1234)", ": in use by this program
    // (terminal COM1)").
    virtual bool Open(int comNumber, QString* error) = 0;
    // Who in this program opens the device, in the program's own words
    // ("terminal", "flash"): while it is open, a refused open elsewhere in
    // this program names it with its port ("terminal COM1"). Read at Open().
    void SetUser(const QString& user) { user_ = user; }
    QString User() const { return user_; }
    virtual bool IsOpen() const = 0;
    // Gives unsent output a short time to leave, discards the rest, releases
    // the device. Nothing happens on a closed device.
    virtual void Close() = 0;

    // Driver queue sizes; Linux's are fixed, so only the values are checked.
    virtual bool SetupComm(int inQueue, int outQueue) = 0;
    // The line settings the device holds now.
    virtual bool GetCommState(Dcb* dcb) = 0;
    // Applies dcb and reads it back; whatever the driver did not take is a
    // refusal: false, and the device keeps the settings it had.
    virtual bool SetCommState(const Dcb& dcb) = 0;
    virtual bool GetCommTimeouts(CommTimeouts* t) = 0;
    virtual bool SetCommTimeouts(const CommTimeouts& t) = 0;
    // PURGE_RXCLEAR empties the input queue, PURGE_TXCLEAR the output queue,
    // PURGE_TXABORT ends a pending write (its rest is not sent).
    virtual bool PurgeComm(uint32_t flags) = 0;
    // SETDTR, CLRDTR, SETRTS, CLRRTS, SETBREAK, CLRBREAK. False when the
    // device has no such line (a pseudo-terminal).
    virtual bool EscapeCommFunction(uint32_t function) = 0;
    virtual bool SetCommMask(uint32_t mask) = 0;
    virtual uint32_t GetCommMask() const = 0;
    // The watched events (mask bits) seen since the last call, 0 for none.
    // Never blocks; may be called from a watcher thread.
    virtual uint32_t PollCommEvent() = 0;

    // Non-blocking read of at most maxBytes. Done with bytes or with none.
    virtual ReadResult StartRead(int maxBytes) = 0;
    // Completes a read that went Pending (this device's reads never do, a
    // fake's may).
    virtual ReadResult PollRead() = 0;
    // Starts writing bytes (a copy is kept, so the caller's buffer may change
    // meanwhile): Done when the driver took all of them, else Pending.
    virtual WriteResult StartWrite(const QByteArray& bytes) = 0;
    // Goes on with a pending write; Done when its last byte was taken.
    virtual WriteResult PollWrite() = 0;
    // Waits up to ms until the driver could take output (or it failed).
    virtual void WaitWritable(int ms) = 0;
    // True when a read would find bytes, or would fail (the device hung up):
    // something for the owner to do. Never blocks; may be called from a
    // watcher thread while the owner reads and writes.
    virtual bool InputWaiting() = 0;
    // Sleeps up to ms until InputWaiting() would be true or WakeWaiter() is
    // called (a call that came before the sleep also ends it). For one
    // watcher thread; WakeWaiter() may be called from any thread.
    virtual void WaitInput(int ms) = 0;
    virtual void WakeWaiter() = 0;
    // Bytes the driver holds: received and unread, written and unsent.
    virtual int InputQueueCount() = 0;
    virtual int OutputQueueCount() = 0;
    // Waits until the output queue is empty or ms passed; true when empty.
    virtual bool WaitOutputDrained(int ms) = 0;
    // Stop-and-wait traffic: on asks the driver and a USB adapter to hand on
    // received bytes at once (see lowlatency.h); what was changed is put back
    // by SetLowLatency(false) or at the close. A device that cannot is used as
    // it is.
    virtual void SetLowLatency(bool on) = 0;

private:
    QString user_;
};

// Makes the device a port component or the flash code opens: the termios
// backend, unless a test replaced the factory.
std::unique_ptr<SerialDevice> CreateSerialDevice();
using SerialDeviceFactory = std::function<std::unique_ptr<SerialDevice>()>;
// Tests: every later CreateSerialDevice() calls factory; an empty function
// restores the real backend. Call while no other thread creates devices.
void SetSerialDeviceFactory(SerialDeviceFactory factory);
