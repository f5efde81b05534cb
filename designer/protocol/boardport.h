#pragma once
// The drawing board's serial link to a modem: how the board's port is set
// up, how a port number and a modem type's serial settings text are put onto
// it before a transfer. Plain functions over the port; their messages go
// through the program's one message function. Main thread only.
#include "serial/comm95.h"

#include <QByteArray>

// The board's port as the board's form has it: 9600 bit/s, 1024-byte receive
// buffer notified when full, DTR enabled, 20 ms ticks, background mode.
void SetUpBoardPort(TCommPort& port);

// Puts COM<number> onto the closed port. An open port ("Close serial port
// before changing port nummber !!") and a number outside 1 to 8 ("Check
// serial port number !!. Allowed values 1..8") leave it unchanged and give
// false.
bool SetPortNumber(TCommPort& port, int number);

// Puts a settings text such as "9600,8,N,1" onto the port: each field on its
// own, a bad baud rate, parity or stop-bit field with its message and the
// port's value kept; always DTR enabled and low, RTS disabled and low, no
// handshake. A text without a comma or too short for its four fields gives
// one message, changes nothing and returns false: no transfer may start.
// "1.5" stop bits are set; the port refuses them when it opens.
bool SetPortSettings(TCommPort& port, const QByteArray& settings);
