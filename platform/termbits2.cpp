/*
 * Copies line settings between a TermiosImage and the kernel's termios2 by ioctl, the rate as a
 * plain number, and switches the driver's RS-485 mode.
 */
#include "platform/termbits2.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

bool ReadTermios2(int fd, TermiosImage* t)
{
    struct termios2 tio {
    };
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    t->iflag = tio.c_iflag;
    t->oflag = tio.c_oflag;
    // The rate bits of both directions are dropped, since the rate travels in speed alone.
    t->cflag = tio.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT));
    t->lflag = tio.c_lflag;
    t->speed = tio.c_ospeed;
    t->vmin = tio.c_cc[VMIN];
    t->vtime = tio.c_cc[VTIME];
    t->vstart = tio.c_cc[VSTART];
    t->vstop = tio.c_cc[VSTOP];
    return true;
}

bool WriteTermios2(int fd, const TermiosImage& t)
{
    struct termios2 tio {
    };
    // Read first, so that members a TermiosImage does not carry go back unchanged.
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_iflag = t.iflag;
    tio.c_oflag = t.oflag;
    // Input rate bits left 0: the input runs at the output rate.
    tio.c_cflag = (t.cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | BOTHER;
    tio.c_lflag = t.lflag;
    tio.c_ospeed = t.speed;
    tio.c_ispeed = t.speed;
    tio.c_cc[VMIN] = t.vmin;
    tio.c_cc[VTIME] = t.vtime;
    tio.c_cc[VSTART] = t.vstart;
    tio.c_cc[VSTOP] = t.vstop;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

bool SetRtsToggle(int fd, bool on)
{
    struct serial_rs485 rs {
    };
    // When the RS-485 state cannot be read, switching off still counts as success and switching on
    // as failure.
    if (::ioctl(fd, TIOCGRS485, &rs) != 0)
        return !on;
    if (on)
        rs.flags =
            (rs.flags | SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND) & ~SER_RS485_RTS_AFTER_SEND;
    else
        rs.flags &= ~SER_RS485_ENABLED;
    return ::ioctl(fd, TIOCSRS485, &rs) == 0;
}
