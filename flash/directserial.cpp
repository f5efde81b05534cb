#include "flash/directserial.h"

#include "platform/message.h"
#include "platform/settings.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {
speed_t SpeedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

tcflag_t SizeFlag(int byteSize)
{
    switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// Nanoseconds on the monotonic clock.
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
    if (fd_ >= 0 || port < 1 || port > 16)
        return false;
    device_ = ComDevicePath(port);
    const int fd = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Held by no one else: an advisory lock between programs, and the tty's
    // own exclusive mode against further opens.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    lost_ = false;
    reads_ = 0;
    readTimeout_ = readTimeout;
    if (!ApplySettings(baud, flow, byteSize, parity, stopBits)) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    tcflush(fd_, TCIOFLUSH);
    return true;
}

bool CDirectSerial::ApplySettings(int baud, int flow, int byteSize, int parity, int stopBits)
{
    termios t;
    const speed_t speed = SpeedCode(baud);
    if (speed == B0 || tcgetattr(fd_, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= SizeFlag(byteSize);
    if (parity == ODDPARITY || parity == EVENPARITY)
        t.c_cflag |= PARENB | (parity == ODDPARITY ? PARODD : 0);
    if (stopBits == TWOSTOPBITS)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (flow == 1)
        t.c_cflag |= CRTSCTS;
    if (flow == 2)
        t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    termios back;
    if (tcsetattr(fd_, TCSANOW, &t) != 0 || tcgetattr(fd_, &back) != 0)
        return false;
    // What the driver did not take counts as a refusal.
    if (cfgetospeed(&back) != speed || (back.c_cflag & CSIZE) != (t.c_cflag & CSIZE) ||
        (back.c_cflag & (PARENB | PARODD | CSTOPB)) != (t.c_cflag & (PARENB | PARODD | CSTOPB)))
        return false;
    SetModemLine(TIOCM_DTR, true);
    if (flow != 1)
        SetModemLine(TIOCM_RTS, false);
    return true;
}

void CDirectSerial::SetModemLine(int line, bool on)
{
    // A device without modem lines (a pseudo-terminal) refuses; that is no fault.
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

bool CDirectSerial::SetBaudRate(int baud)
{
    termios t;
    const speed_t speed = SpeedCode(baud);
    bool done = fd_ >= 0 && speed != B0 && tcgetattr(fd_, &t) == 0;
    if (done) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        termios back;
        done = tcsetattr(fd_, TCSANOW, &t) == 0 && tcgetattr(fd_, &back) == 0 &&
               cfgetospeed(&back) == speed;
    }
    if (!done && !lost_)
        MessageBox(QStringLiteral("Serious Problem: Couldn't set Comm State!"));
    return true;
}

bool CDirectSerial::Close()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (fd_ < 0)
        return true;
    if (!lost_)
        tcdrain(fd_);  // the last bytes (the end byte) must reach the line
    SetModemLine(TIOCM_DTR, false);
    // Only input is discarded: output has drained, and discarding a
    // pseudo-terminal's output would drop what the other side has not read.
    tcflush(fd_, TCIFLUSH);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    return true;
}

void CDirectSerial::MarkLost()
{
    lost_ = true;
}

int CDirectSerial::Write(const uint8_t* bytes, int count)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (fd_ < 0 || lost_)
        return 0;
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0 && (p.revents & (POLLHUP | POLLERR))) {
                MarkLost();
                return done;
            }
        } else {
            if (errno == EIO || errno == ENXIO || errno == ENODEV)
                MarkLost();
            else
                MessageBox(QStringLiteral("Serial Port Error During Writing!"));
            return 0;
        }
    }
    return done;
}

int CDirectSerial::Read(uint8_t* buffer, int largest)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (fd_ < 0 || lost_ || largest <= 0)
        return 0;
    ++reads_;
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) {
        MarkLost();
        return 0;
    }
    if (queued <= 0) {
        // Nothing queued: no system read, but notice a device that has gone.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            MarkLost();
        return 0;
    }
    const ssize_t n = ::read(fd_, buffer, size_t(queued < largest ? queued : largest));
    if (n > 0)
        return int(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        MarkLost();
    return 0;
}

int CDirectSerial::ReadWait(uint8_t* buffer, int largest, int tries)
{
    const int64_t deadline = NowNs() + int64_t(tries) * 1000000;
    int got = Read(buffer, largest);
    for (int made = 0; got == 0 && made < tries && fd_ >= 0 && !lost_; ++made) {
        const int64_t left = deadline - NowNs();
        if (left > 0) {
            pollfd p{fd_, POLLIN, 0};
            const timespec wait{time_t(left / 1000000000), long(left % 1000000000)};
            ::ppoll(&p, 1, &wait, nullptr);
        } else {
            made = tries - 1;  // the deadline has passed: one last read
        }
        got = Read(buffer, largest);
    }
    return got;
}
