#pragma once
// The flash engine's small synchronous serial port: no events, no background
// thread, no window. One flash worker opens it, writes bytes and polls for
// received bytes with its own timing; reads never wait for data, only
// ReadWait() waits, for a counted number of 1 ms tries. It stands on the
// platform serial layer, like the port component.
#include "platform/serialdevice.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class CDirectSerial
{
public:
    CDirectSerial();           // closed
    virtual ~CDirectSerial();  // closes the port
    CDirectSerial(const CDirectSerial&) = delete;
    CDirectSerial& operator=(const CDirectSerial&) = delete;

    // Opens COM<port> (1 to 16) for this object alone, raw and binary clean.
    // byteSize, parity (NOPARITY...) and stopBits (ONESTOPBIT...) are the
    // platform's device-control codes. Flow 0: DTR on, RTS off, no handshake;
    // 1: RTS/CTS handshake; 2: XON/XOFF; others keep the driver's values.
    // Returns false, with nothing left open, when already open, for another
    // port number, when the device is held by someone else or cannot be
    // opened, or when it refuses a setting (OpenError() then says why).
    bool Open(int port, int baud, int flow, int byteSize, int parity, int stopBits,
              bool readTimeout);
    // Changes only the speed of the open port; a refusal is shown. Returns true.
    bool SetBaudRate(int baud);
    // Lets queued output reach the line, drops DTR, discards unread input and
    // closes. Returns true, also when already closed.
    bool Close();
    // Writes all count bytes; returns how many were written (0 when closed).
    int Write(const uint8_t* bytes, int count);
    // Reads what is queued, at most largest bytes; 0 at once when nothing is.
    int Read(uint8_t* buffer, int largest);
    // Reads like Read(); while nothing came, makes up to `tries` further
    // tries, each waiting up to 1 ms for input (not sleeping blindly) and
    // then reading. Returns what the last read gave, possibly fewer bytes
    // than asked for.
    int ReadWait(uint8_t* buffer, int largest, int tries);

    bool IsOpen() const { return device_ != nullptr; }
    QString OpenError() const { return openError_; }
    // True once the device has gone away (unplugged, hung up) while open;
    // every read and write then returns 0 at once, without a message.
    bool Lost() const { return lost_; }
    // Reads made since the open (for tests of the try counting).
    long ReadCount() const { return reads_; }

private:
    bool Configure(int baud, int flow, int byteSize, int parity, int stopBits);
    int TakeRead(const ReadResult& r, uint8_t* buffer, int largest);
    int WaitingRead(uint8_t* buffer, int largest, int ms);

    std::recursive_mutex lock_;
    std::unique_ptr<SerialDevice> device_;
    CommTimeouts timeouts_;
    bool lost_ = false;
    long reads_ = 0;
    int64_t lastWriteNs_ = 0;
    QString openError_;
};
