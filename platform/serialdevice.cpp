/*
 * Runs a Linux tty behind a Win32-style serial interface. DcbToTermios and TermiosToDcb translate
 * settings both ways, and TermiosTook checks what the driver made of them. An open takes the
 * descriptor, the flock, the registry record and the lock file in that order before the port
 * counts as open. Reads and writes use a non-blocking descriptor: what cannot go out at once stays
 * in a buffer for the next poll, and line events come from comparing two polls. CreateSerialDevice
 * returns this device unless a factory has been set.
 */
#include "platform/serialdevice.h"

#include "platform/lowlatency.h"
#include "platform/portclaim.h"
#include "platform/portusers.h"
#include "platform/settings.h"
#include "platform/termbits2.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool operator==(const Dcb& a, const Dcb& b)
{
    return a.BaudRate == b.BaudRate && a.fBinary == b.fBinary && a.fParity == b.fParity &&
           a.fOutxCtsFlow == b.fOutxCtsFlow && a.fOutxDsrFlow == b.fOutxDsrFlow &&
           a.fDtrControl == b.fDtrControl && a.fDsrSensitivity == b.fDsrSensitivity &&
           a.fOutX == b.fOutX && a.fInX == b.fInX && a.fErrorChar == b.fErrorChar &&
           a.fNull == b.fNull && a.fRtsControl == b.fRtsControl && a.XonLim == b.XonLim &&
           a.XoffLim == b.XoffLim && a.ByteSize == b.ByteSize && a.Parity == b.Parity &&
           a.StopBits == b.StopBits && a.XonChar == b.XonChar && a.XoffChar == b.XoffChar;
}

namespace
{

// The rates DcbToTermios lets through; others are refused before the device is touched. A listed
// rate can still fail later, when TermiosTook finds that the driver set a different one.
const uint32_t kRates[] = {50,      75,      110,     134,     150,     200,     300,
                           600,     1200,    1800,    2400,    4800,    9600,    14400,
                           19200,   38400,   56000,   57600,   115200,  128000,  230400,
                           256000,  460800,  500000,  576000,  921600,  1000000, 1152000,
                           1500000, 2000000, 2500000, 3000000, 3500000, 4000000};

bool KnownRate(uint32_t rate)
{
    for (uint32_t r : kRates)
        if (r == rate)
            return true;
    return false;
}

// Returns false in every case, so a caller can refuse and explain in one return statement. why may
// be null, as SetCommState passes it.
bool Refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// Data bits, parity and stop bits into the control word; false for what
// Linux cannot frame.
bool FrameToCflag(const Dcb& dcb, uint32_t* cflag, QString* why)
{
    // Bits are only ORed in below, so the size, parity and stop bits of cflag must be clear on
    // entry. A refusal can leave cflag partly filled, which is harmless while the caller works on
    // a copy.
    static const uint32_t sizes[] = {CS5, CS6, CS7, CS8};
    // This range also guards the table index: 7 data bits pick sizes[2], CS7.
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return Refuse(why, QStringLiteral("%1 data bits are not supported").arg(dcb.ByteSize));
    *cflag |= sizes[dcb.ByteSize - 5];
    // CMSPAR fixes the parity bit, and PARODD then picks its level: set for mark, clear for space.
    // TermiosToDcb reads the same combinations back.
    switch (dcb.Parity) {
    case NOPARITY:
        break;
    case ODDPARITY:
        *cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        *cflag |= PARENB;
        break;
    case MARKPARITY:
        *cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SPACEPARITY:
        *cflag |= PARENB | CMSPAR;
        break;
    default:
        return Refuse(why, QStringLiteral("parity code %1 is unknown").arg(dcb.Parity));
    }
    if (dcb.StopBits == ONE5STOPBITS)
        return Refuse(why, QStringLiteral("1.5 stop bits are not supported"));
    if (dcb.StopBits == TWOSTOPBITS)
        *cflag |= CSTOPB;
    else if (dcb.StopBits != ONESTOPBIT)
        return Refuse(why, QStringLiteral("stop-bit code %1 is unknown").arg(dcb.StopBits));
    return true;
}

} // namespace

// Starts from base so that flags not touched here survive, and refuses what it cannot express
// instead of approximating it. out is written only on success, so a refusal leaves the caller's
// image as it was.
bool DcbToTermios(const Dcb& dcb, const TermiosImage& base, TermiosImage* out, QString* why)
{
    if (!KnownRate(dcb.BaudRate))
        return Refuse(why, QStringLiteral("%1 bit/s is not supported").arg(dcb.BaudRate));
    if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE || dcb.fOutxDsrFlow || dcb.fDsrSensitivity)
        return Refuse(why, QStringLiteral("DTR/DSR handshake is not supported"));
    // The Win32 codes run upward from disable to handshake for DTR and to toggle for RTS, so a
    // larger number is no known mode.
    if (dcb.fDtrControl > DTR_CONTROL_HANDSHAKE || dcb.fRtsControl > RTS_CONTROL_TOGGLE)
        return Refuse(why, QStringLiteral("unknown DTR or RTS control"));
    if (dcb.fNull || dcb.fErrorChar)
        return Refuse(why, QStringLiteral("NUL stripping and error replacement are not supported"));
    TermiosImage t = base;
    // Raw mode: with ICRNL left on, a received CR would turn into LF, and with ISIG a 0x03 byte
    // would act as an interrupt instead of arriving as data. IXON, IXOFF, INPCK and PARMRK are
    // cleared here too and return below only when the Dcb asks for them.
    t.iflag &= ~uint32_t(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR |
                         ICRNL | IXON | IXOFF | IXANY | IMAXBEL | IUCLC);
    t.oflag &= ~uint32_t(OPOST);
    t.lflag &= ~uint32_t(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    t.cflag &= ~uint32_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL keeps a dropped carrier from hanging up the port, and CREAD turns the receiver on.
    t.cflag |= CLOCAL | CREAD;
    if (!FrameToCflag(dcb, &t.cflag, why))
        return false;
    // PARMRK marks an errored byte instead of replacing it by a NUL; the read
    // takes the mark off again and hands the byte on as it came.
    if (dcb.fParity)
        t.iflag |= INPCK | PARMRK;
    if (dcb.fOutX)
        t.iflag |= IXON;
    if (dcb.fInX)
        t.iflag |= IXOFF;
    // CRTSCTS covers both directions at once, so asking for CTS on output or for RTS handshake on
    // input switches on both.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        t.cflag |= CRTSCTS;
    t.speed = dcb.BaudRate;
    // With VMIN 1 an empty non-blocking read fails with EAGAIN. With VMIN and VTIME both 0 it
    // would return 0, which StartRead takes for a hang-up.
    t.vmin = 1;
    t.vtime = 0;
    t.vstart = uint8_t(dcb.XonChar);
    t.vstop = uint8_t(dcb.XoffChar);
    // RTS toggling has no termios flag; the image only carries the wish, and SetCommState passes
    // it to SetRtsToggle.
    t.rs485 = dcb.fRtsControl == RTS_CONTROL_TOGGLE;
    *out = t;
    return true;
}

// others supplies the fields that are not read from the image, such as the DTR and RTS control
// modes and the XON/XOFF limits. GetCommState passes the last accepted Dcb, so those come back as
// they were set.
Dcb TermiosToDcb(const TermiosImage& t, const Dcb& others)
{
    Dcb d = others;
    d.BaudRate = t.speed;
    switch (t.cflag & CSIZE) {
    case CS5:
        d.ByteSize = 5;
        break;
    case CS6:
        d.ByteSize = 6;
        break;
    case CS7:
        d.ByteSize = 7;
        break;
    default:
        d.ByteSize = 8;
        break;
    }
    if (!(t.cflag & PARENB))
        d.Parity = NOPARITY;
    else if (t.cflag & CMSPAR)
        d.Parity = (t.cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        d.Parity = (t.cflag & PARODD) ? ODDPARITY : EVENPARITY;
    d.StopBits = (t.cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    d.fBinary = true;
    d.fParity = (t.iflag & INPCK) != 0;
    d.fOutX = (t.iflag & IXON) != 0;
    d.fInX = (t.iflag & IXOFF) != 0;
    d.fOutxCtsFlow = (t.cflag & CRTSCTS) != 0;
    d.fOutxDsrFlow = false;
    d.fDsrSensitivity = false;
    d.XonChar = char(t.vstart);
    d.XoffChar = char(t.vstop);
    return d;
}

// Compares only what DcbToTermios decides, since a driver may differ in other bits without having
// refused anything.
bool TermiosTook(const TermiosImage& asked, const TermiosImage& got)
{
    const uint32_t cmask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL | CREAD;
    const uint32_t imask = IXON | IXOFF | INPCK | PARMRK;
    if ((asked.cflag & cmask) != (got.cflag & cmask) ||
        (asked.iflag & imask) != (got.iflag & imask))
        return false;
    if (asked.vstart != got.vstart || asked.vstop != got.vstop)
        return false;
    // The larger speed comes first because the subtraction is unsigned. The result allows 2
    // percent for the driver's clock divider: for 115200 asked, 117000 passes (1800 * 50 = 90000)
    // and 118000 fails (2800 * 50 = 140000).
    const uint64_t diff =
        asked.speed > got.speed ? asked.speed - got.speed : got.speed - asked.speed;
    return diff * 50 <= asked.speed;
}

SerialDevice::~SerialDevice() = default;

namespace
{

// Owns one descriptor; closes it unless released.
class UniqueFd
{
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over and forgets it, so the destructor no longer closes it; the caller
    // must.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

QString Reason(const QString& path, int err)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// Takes the PARMRK marks out of raw input: 0xFF 0xFF is a 0xFF byte, 0xFF 0x00
// x is a byte x that arrived with a parity or framing error (or a break).
class MarkStripper
{
public:
    QByteArray Strip(const char* raw, qsizetype n);
    // Needed whenever input is thrown away or a port is opened: half a mark left from the old
    // input would make the next byte be read as its rest.
    void Reset() { state_ = 0; }

private:
    int state_ = 0;
};

// The state outlives the call because a mark can be split between two reads. Raw 41 FF 00 42 gives
// 41 42; if the read ends after FF, state 1 waits for the next call. The result can therefore be
// empty although n was above 0.
QByteArray MarkStripper::Strip(const char* raw, qsizetype n)
{
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = raw[i];
        if (state_ == 0) {
            if (c == char(0xFF))
                state_ = 1;
            else
                out.append(c);
        } else if (state_ == 1) {
            // A zero announces the errored byte, which state 2 passes on whatever its value, even
            // 0xFF or 0x00.
            state_ = c == 0 ? 2 : 0;
            if (c != 0)
                out.append(c); // 0xFF 0xFF, or a lone 0xFF before a byte
        } else {
            out.append(c);
            state_ = 0;
        }
    }
    return out;
}

// The port is open exactly while fd_ is not negative. eventLock_ covers the values kept between
// event polls and mask_ is atomic; the read and write state has no lock of its own.
class TermiosSerialDevice : public SerialDevice
{
public:
    ~TermiosSerialDevice() override { Close(); }
    bool Open(int comNumber, QString* error) override;
    bool IsOpen() const override { return fd_ >= 0; }
    void Close() override;
    // The sizes are only checked for sign; nothing is set on the descriptor.
    bool SetupComm(int inQueue, int outQueue) override
    {
        return fd_ >= 0 && inQueue >= 0 && outQueue >= 0;
    }
    bool GetCommState(Dcb* dcb) override;
    bool SetCommState(const Dcb& dcb) override;
    bool GetCommTimeouts(CommTimeouts* t) override;
    bool SetCommTimeouts(const CommTimeouts& t) override;
    bool PurgeComm(uint32_t flags) override;
    bool EscapeCommFunction(uint32_t function) override;
    bool SetCommMask(uint32_t mask) override;
    uint32_t GetCommMask() const override { return mask_; }
    uint32_t PollCommEvent() override;
    ReadResult StartRead(int maxBytes) override;
    ReadResult PollRead() override { return StartRead(pendingReadMax_); }
    WriteResult StartWrite(const QByteArray& bytes) override;
    WriteResult PollWrite() override;
    void WaitWritable(int ms) override;
    bool InputWaiting() override;
    void WaitInput(int ms) override;
    void WakeWaiter() override;
    int InputQueueCount() override;
    int OutputQueueCount() override;
    bool WaitOutputDrained(int ms) override;
    void SetLowLatency(bool on) override;

private:
    bool OpenChecked(const QString& path, const QString& user, QString* error);
    void ApplyLines(const Dcb& dcb);
    int ModemBits();

    int fd_ = -1;
    CommTimeouts timeouts_;
    // The settings last accepted. They fill the fields TermiosToDcb cannot read from the driver,
    // and give Close the rate for its waiting time.
    Dcb dcb_;
    // Tells StartRead whether the driver marks bytes. Stripping without marks would damage plain
    // data, as a single 0xFF would be held back as the start of a mark.
    bool parmrk_ = false;
    bool rs485_ = false;
    MarkStripper stripper_;
    int pendingReadMax_ = 0;
    // The bytes of the current write; written_ counts those the kernel has taken, so the
    // difference of size and written_ is still unsent.
    QByteArray writing_;
    qsizetype written_ = 0;
    std::atomic<uint32_t> mask_{0};
    QMutex eventLock_;
    int lastModem_ = 0;
    int lastOut_ = 0;
    int wakeFd_ = -1; // an eventfd that ends WaitInput
    QString path_;
    PortClaim claim_;
    PortUserRecord userRecord_;
    LowLatency latency_;
};

// The refusal of path because someone holds it, naming the holder when it can
// be found; otherwise the system's reason, or for a lock "another program".
QString HeldReason(const QString& path, int err)
{
    const QString holder = FindRefusingHolder(path);
    if (!holder.isEmpty())
        return path + QStringLiteral(": in use by ") + holder;
    return err == EWOULDBLOCK ? path + QStringLiteral(": in use by another program")
                              : Reason(path, err);
}

bool TermiosSerialDevice::Open(int comNumber, QString* error)
{
    QString dummy;
    QString* err = error ? error : &dummy;
    if (fd_ >= 0)
        return Refuse(err, QStringLiteral("the port is already open"));
    if (comNumber < 1 || comNumber > 16)
        return Refuse(err, QStringLiteral("COM%1 is not a port number 1 to 16").arg(comNumber));
    // The name other opens see in a refusal: a user "terminal" on port 3 becomes "terminal COM3",
    // and an empty user just "COM3".
    const QString user = User().isEmpty() ? QStringLiteral("COM%1").arg(comNumber)
                                          : User() + QStringLiteral(" COM%1").arg(comNumber);
    return OpenChecked(ComDevicePath(comNumber), user, err);
}

// fd_ is set only after the checks have passed, so a refusal leaves this object closed. UniqueFd
// closes the descriptor on each early return, which also drops the flock, but claim_ and
// userRecord_ are members and must be undone by hand.
bool TermiosSerialDevice::OpenChecked(const QString& path, const QString& user, QString* error)
{
    // Without O_NONBLOCK the open waits for carrier; without O_NOCTTY the port
    // could become our controlling terminal.
    UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        // EBUSY: a holder's TIOCEXCL, which stops everyone but root.
        return Refuse(error, err == EBUSY ? HeldReason(path, err) : Reason(path, err));
    }
    if (!::isatty(fd.get()))
        return Refuse(error, path + QStringLiteral(": not a serial device"));
    // TIOCEXCL alone does not stop root; the lock also holds against a second
    // open in this process.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the search for the holder makes system calls that can change errno.
        const int err = errno;
        return Refuse(error, err == EWOULDBLOCK ? HeldReason(path, err) : Reason(path, err));
    }
    // Recorded as soon as the lock is ours: a second open of this program
    // that the lock refuses can then name us.
    struct stat st;
    if (::fstat(fd.get(), &st) == 0)
        userRecord_.Set(quint64(st.st_rdev), user);
    // Lock files and /proc cover the programs that neither flock nor open
    // exclusively (minicom, a plain open()).
    QString holder;
    if (!claim_.Acquire(path, &holder)) {
        userRecord_.Clear();
        return Refuse(error, path + QStringLiteral(": ") + holder);
    }
    TermiosImage now;
    TermiosImage raw;
    if (::ioctl(fd.get(), TIOCEXCL) != 0 || !ReadTermios2(fd.get(), &now)) {
        const int err = errno;
        claim_.Release();
        userRecord_.Clear();
        return Refuse(error, Reason(path, err));
    }
    // Raw and local at once, whatever the last user left behind (a rate we
    // do not know becomes 9600 bit/s until the settings come).
    Dcb start = TermiosToDcb(now, Dcb());
    // Fails when the last user left settings DcbToTermios refuses, for example 7200 bit/s, which
    // is not in kRates.
    if (!DcbToTermios(start, now, &raw, nullptr)) {
        start = Dcb();
        DcbToTermios(start, now, &raw, nullptr);
    }
    WriteTermios2(fd.get(), raw);
    // From here Close owns the descriptor and IsOpen answers true.
    fd_ = fd.release();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    path_ = path;
    dcb_ = Dcb();
    parmrk_ = (raw.iflag & PARMRK) != 0;
    rs485_ = false;
    stripper_.Reset();
    writing_.clear();
    written_ = 0;
    timeouts_ = CommTimeouts();
    mask_ = 0;
    return true;
}

// Does nothing on a closed port, so the destructor can call it after an explicit Close. The lock
// file and the record go only after the descriptor is closed; otherwise another program could see
// the device unlocked while it is still held.
void TermiosSerialDevice::Close()
{
    if (fd_ < 0)
        return;
    // Closing with unsent output can block for the driver's closing wait
    // (30 s); give the output the time the line needs, then drop the rest.
    const int out = OutputQueueCount();
    if (out > 0) {
        // A byte takes about 10 bits on the line, so out * 10000 / rate is the time in ms: 960
        // bytes at 9600 bit/s need 1000, plus 100 to spare. The 64-bit product cannot overflow,
        // and the cap is 2 seconds.
        const uint32_t rate = dcb_.BaudRate ? dcb_.BaudRate : 9600;
        WaitOutputDrained(int(qMin<qint64>(2000, qint64(out) * 10000 / rate + 100)));
    }
    ::tcflush(fd_, TCOFLUSH);
    // Restoring latency and lifting the exclusive mode both need the descriptor, so they come
    // before the close.
    latency_.Restore(fd_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
    claim_.Release();
    userRecord_.Clear();
    writing_.clear();
    written_ = 0;
}

void TermiosSerialDevice::SetLowLatency(bool on)
{
    if (fd_ < 0)
        return;
    if (on)
        latency_.Apply(fd_, path_);
    else
        latency_.Restore(fd_);
}

bool TermiosSerialDevice::GetCommState(Dcb* dcb)
{
    TermiosImage t;
    if (fd_ < 0 || !ReadTermios2(fd_, &t))
        return false;
    *dcb = TermiosToDcb(t, dcb_);
    return true;
}

// All or nothing: the members change only after every check has passed, and a failed step writes
// the old termios settings back.
bool TermiosSerialDevice::SetCommState(const Dcb& dcb)
{
    TermiosImage old;
    TermiosImage want;
    TermiosImage got;
    if (fd_ < 0 || !ReadTermios2(fd_, &old) || !DcbToTermios(dcb, old, &want, nullptr))
        return false;
    // tcsetattr reports success when any part took: read back, and a change
    // the driver did not take is a refusal that leaves the old settings.
    if (!WriteTermios2(fd_, want) || !ReadTermios2(fd_, &got) || !TermiosTook(want, got)) {
        WriteTermios2(fd_, old);
        return false;
    }
    // SetRtsToggle is called only on a change, so a device without that feature still takes
    // settings that never ask for it.
    if (want.rs485 != rs485_) {
        if (!SetRtsToggle(fd_, want.rs485)) {
            WriteTermios2(fd_, old);
            return false;
        }
        rs485_ = want.rs485;
    }
    parmrk_ = (got.iflag & PARMRK) != 0;
    dcb_ = dcb;
    ApplyLines(dcb);
    return true;
}

// DTR and RTS follow their control mode as the Win32 driver sets them; a
// device without modem lines (a pseudo-terminal) simply has none.
void TermiosSerialDevice::ApplyLines(const Dcb& dcb)
{
    if (dcb.fDtrControl == DTR_CONTROL_DISABLE)
        EscapeCommFunction(CLRDTR);
    else
        EscapeCommFunction(SETDTR);
    // Under RTS toggle the line is left alone, since the driver then switches it around each
    // transmission.
    if (dcb.fRtsControl == RTS_CONTROL_DISABLE)
        EscapeCommFunction(CLRRTS);
    else if (dcb.fRtsControl != RTS_CONTROL_TOGGLE)
        EscapeCommFunction(SETRTS);
}

bool TermiosSerialDevice::GetCommTimeouts(CommTimeouts* t)
{
    if (fd_ < 0)
        return false;
    *t = timeouts_;
    return true;
}

bool TermiosSerialDevice::SetCommTimeouts(const CommTimeouts& t)
{
    if (fd_ < 0)
        return false;
    timeouts_ = t;
    return true;
}

bool TermiosSerialDevice::PurgeComm(uint32_t flags)
{
    if (fd_ < 0)
        return false;
    bool ok = true;
    // This drops only what the kernel has not taken yet; PURGE_TXCLEAR drops what it has. Emptying
    // the output completely needs both flags.
    if (flags & PURGE_TXABORT) {
        writing_.clear();
        written_ = 0;
    }
    if (flags & PURGE_RXCLEAR) {
        // The flush stands before "&& ok" so that it runs even when an earlier step has failed.
        ok = ::tcflush(fd_, TCIFLUSH) == 0 && ok;
        stripper_.Reset();
    }
    if (flags & PURGE_TXCLEAR)
        ok = ::tcflush(fd_, TCOFLUSH) == 0 && ok;
    return ok;
}

// TIOCMBIS and TIOCMBIC change only the bits passed in, so DTR and RTS move independently. The
// result is false on a closed port, an unknown function or a device that refuses the ioctl.
bool TermiosSerialDevice::EscapeCommFunction(uint32_t function)
{
    if (fd_ < 0)
        return false;
    int bits = 0;
    switch (function) {
    case SETDTR:
        bits = TIOCM_DTR;
        return ::ioctl(fd_, TIOCMBIS, &bits) == 0;
    case CLRDTR:
        bits = TIOCM_DTR;
        return ::ioctl(fd_, TIOCMBIC, &bits) == 0;
    case SETRTS:
        bits = TIOCM_RTS;
        return ::ioctl(fd_, TIOCMBIS, &bits) == 0;
    case CLRRTS:
        bits = TIOCM_RTS;
        return ::ioctl(fd_, TIOCMBIC, &bits) == 0;
    case SETBREAK:
        return ::ioctl(fd_, TIOCSBRK) == 0;
    case CLRBREAK:
        return ::ioctl(fd_, TIOCCBRK) == 0;
    default:
        return false;
    }
}

// A device without modem lines reads as 0 every time, so PollCommEvent sees no changes on it.
int TermiosSerialDevice::ModemBits()
{
    int bits = 0;
    return ::ioctl(fd_, TIOCMGET, &bits) == 0 ? bits : 0;
}

// Takes the present state as the starting point, so that line changes from before the call are not
// reported as events.
bool TermiosSerialDevice::SetCommMask(uint32_t mask)
{
    if (fd_ < 0)
        return false;
    QMutexLocker lock(&eventLock_);
    mask_ = mask;
    lastModem_ = ModemBits();
    lastOut_ = OutputQueueCount();
    return true;
}

// Each call compares with the one before and then moves the stored state on. A change outside the
// mask is used up as well and does not show later.
uint32_t TermiosSerialDevice::PollCommEvent()
{
    const uint32_t mask = mask_;
    if (fd_ < 0 || mask == 0)
        return 0;
    QMutexLocker lock(&eventLock_);
    uint32_t bits = 0;
    const int modem = ModemBits();
    // XOR leaves the lines that differ, so CTS, DSR and carrier report both rising and falling.
    const int changed = modem ^ lastModem_;
    lastModem_ = modem;
    if (changed & TIOCM_CTS)
        bits |= EV_CTS;
    if (changed & TIOCM_DSR)
        bits |= EV_DSR;
    if (changed & TIOCM_CD)
        bits |= EV_RLSD;
    // Ring is reported only when the line goes on, not when it goes off.
    if ((changed & TIOCM_RI) && (modem & TIOCM_RI))
        bits |= EV_RING;
    // Unlike the line events this one is a level: it repeats at each poll for as long as input is
    // waiting.
    int in = 0;
    if (::ioctl(fd_, FIONREAD, &in) == 0 && in > 0)
        bits |= EV_RXCHAR;
    int out = 0;
    ::ioctl(fd_, TIOCOUTQ, &out);
    // Reported once, on the poll that finds the kernel queue empty after a count above zero.
    if (lastOut_ > 0 && out == 0)
        bits |= EV_TXEMPTY;
    lastOut_ = out;
    return bits & mask;
}

// Returns what is there without waiting, except in the one timeout mode below. No input is not a
// failure: EAGAIN and EINTR give a result without bytes.
ReadResult TermiosSerialDevice::StartRead(int maxBytes)
{
    ReadResult r;
    if (fd_ < 0) {
        r.status = IoStatus::Failed;
        return r;
    }
    pendingReadMax_ = maxBytes;
    const CommTimeouts& t = timeouts_;
    // This is the Win32 combination for "return at once if there is input, else wait for the first
    // byte up to the constant". The wait is cut to 60 seconds, and PollRead goes through it again.
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
        t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD) {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, int(qMin<uint32_t>(t.ReadTotalTimeoutConstant, 60000)));
    }
    // At least one byte is asked for, because a read of size 0 returns 0 and would look like a
    // hang-up.
    QByteArray raw(qMax(1, maxBytes), Qt::Uninitialized);
    const ssize_t n = ::read(fd_, raw.data(), size_t(raw.size()));
    if (n > 0)
        r.bytes = parmrk_ ? stripper_.Strip(raw.constData(), n) : raw.left(n);
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        r.status = IoStatus::Failed; // hung up: the device went away
    return r;
}

// Keeps its own handle on the bytes, so the caller's array may go before the write is finished.
WriteResult TermiosSerialDevice::StartWrite(const QByteArray& bytes)
{
    writing_ = bytes;
    written_ = 0;
    return PollWrite();
}

// Carries on from where the last call stopped. If the kernel takes 60 of 100 bytes and then
// reports EAGAIN, the result is Pending with written 60, and the next call starts at byte 60.
// written counts from the start of the whole write, not from this call.
WriteResult TermiosSerialDevice::PollWrite()
{
    WriteResult r;
    if (fd_ < 0) {
        r.status = IoStatus::Failed;
        return r;
    }
    while (written_ < writing_.size()) {
        const ssize_t n =
            ::write(fd_, writing_.constData() + written_, size_t(writing_.size() - written_));
        if (n > 0) {
            written_ += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            r.status = IoStatus::Pending;
            r.written = written_;
            return r;
        } else {
            r.status = IoStatus::Failed;
            r.written = written_;
            return r;
        }
    }
    r.written = writing_.size();
    writing_.clear();
    written_ = 0;
    return r;
}

void TermiosSerialDevice::WaitWritable(int ms)
{
    if (fd_ < 0)
        return;
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, ms);
}

bool TermiosSerialDevice::InputWaiting()
{
    const int fd = fd_;
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    // An error or hang-up counts: the owner's read finds out and says so.
    return ::poll(&p, 1, 0) != 0;
}

// Returns on input, on WakeWaiter or after ms, without saying which; the input itself stays
// unread.
void TermiosSerialDevice::WaitInput(int ms)
{
    if (fd_ < 0)
        return;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // Without an eventfd only the first entry is polled, and the second keeps its zero revents, so
    // the test stays false.
    if (::poll(p, wakeFd_ >= 0 ? 2 : 1, ms) > 0 && (p[1].revents & POLLIN)) {
        // Reading sets the eventfd back to zero; left unread, it would end every later wait at
        // once.
        uint64_t count = 0;
        (void)::read(wakeFd_, &count, sizeof count);
    }
}

// The eventfd keeps its count, so a wake that comes before WaitInput starts is not lost, and
// several wakes before one wait merge into one.
void TermiosSerialDevice::WakeWaiter()
{
    const uint64_t one = 1;
    if (wakeFd_ >= 0)
        (void)::write(wakeFd_, &one, sizeof one);
}

// Counts raw bytes, so with PARMRK on it can be higher than the number of bytes a read hands on.
int TermiosSerialDevice::InputQueueCount()
{
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
}

// Adds the kernel's queue and the part of the current write not yet handed over, so 0 means that
// both are empty. A failed ioctl counts as an empty kernel queue.
int TermiosSerialDevice::OutputQueueCount()
{
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0)
        n = 0;
    return n + int(writing_.size() - written_);
}

// Also pushes out the rest of a pending write, which would otherwise never drain while the caller
// waits here. The queue is tested before the clock, so even ms 0 succeeds when nothing is left.
bool TermiosSerialDevice::WaitOutputDrained(int ms)
{
    QElapsedTimer t;
    t.start();
    while (fd_ >= 0) {
        if (written_ < writing_.size() && PollWrite().status == IoStatus::Failed)
            return false;
        if (OutputQueueCount() == 0)
            return true;
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(2);
    }
    return false;
}

QMutex factoryLock;
// A static inside the function exists from its first use, so a factory can be set even during
// static initialization. Callers hold factoryLock.
SerialDeviceFactory& Factory()
{
    static SerialDeviceFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<SerialDevice> CreateSerialDevice()
{
    // The factory is copied under the lock but called outside it, so a factory that itself calls
    // SetSerialDeviceFactory does not deadlock.
    SerialDeviceFactory f;
    {
        QMutexLocker lock(&factoryLock);
        f = Factory();
    }
    if (f)
        return f();
    return std::make_unique<TermiosSerialDevice>();
}

// An empty factory brings back the termios device. Devices already created are not affected.
void SetSerialDeviceFactory(SerialDeviceFactory factory)
{
    QMutexLocker lock(&factoryLock);
    Factory() = std::move(factory);
}
