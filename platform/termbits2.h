#pragma once
// termios2 access for any bit rate (128000 and 256000 have no B constant).
// Only termbits2.cpp includes <asm/termbits.h>, which clashes with <termios.h>.
#include "platform/serialdevice.h"

// Reads fd's settings into t (flags without the rate bits, rate in bit/s,
// VMIN, VTIME, VSTART, VSTOP). False with errno set on failure.
bool ReadTermios2(int fd, TermiosImage* t);

// Writes t to fd at once, the rate as BOTHER with both directions alike; the
// other control characters keep their values. False with errno on failure.
bool WriteTermios2(int fd, const TermiosImage& t);

// Asks the driver to raise RTS only while it sends (RS-485 style). False when
// the driver cannot (most UARTs and every pseudo-terminal).
bool SetRtsToggle(int fd, bool on);
