#pragma once
// The flash engine's small synchronous serial port: no events, no background
// thread, no window. One flash worker opens it, writes bytes and polls for
// received bytes with its own timing; reads never wait for data, only
// ReadWait() waits, for a counted number of 1 ms tries.
#include <QString>

#include <cstdint>
#include <mutex>

class CDirectSerial
{
public:
    // Line-setting codes of Open(), as the modem tools have always passed them.
    enum Parity { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
    enum StopBits { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };

    CDirectSerial();  // closed
    virtual ~CDirectSerial();  // closes the port
    CDirectSerial(const CDirectSerial&) = delete;
    CDirectSerial& operator=(const CDirectSerial&) = delete;

    // Opens COM<port> (1 to 16, the device ComDevicePath() names) for this
    // object alone, raw and binary clean. Flow 0: DTR on, RTS off, no
    // handshake; 1: RTS/CTS; 2: XON/XOFF. Returns false, with nothing left
    // open, when already open, for another port number, when the device is
    // held by someone else or cannot be opened, or when it refuses a setting.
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
    // Reads like Read(); while nothing came, tries again for up to `tries`
    // further tries of 1 ms (waiting for input, not sleeping blindly).
    // Returns what the last read gave, possibly fewer bytes than asked for.
    int ReadWait(uint8_t* buffer, int largest, int tries);

    bool IsOpen() const { return fd_ >= 0; }
    // True once the device has gone away (unplugged, hung up) while open;
    // every read and write then returns 0 at once.
    bool Lost() const { return lost_; }
    // Reads made since the open (for tests of the try counting).
    long ReadCount() const { return reads_; }

private:
    bool ApplySettings(int baud, int flow, int byteSize, int parity, int stopBits);
    void SetModemLine(int line, bool on);
    void MarkLost();

    std::recursive_mutex lock_;
    int fd_ = -1;
    bool lost_ = false;
    bool readTimeout_ = false;
    long reads_ = 0;
    QString device_;
};
