#pragma once
// A simulated serial device for tests of what a pseudo-terminal cannot show:
// DTR and RTS with the time of every change, settings the device refuses,
// failing calls, reads that go pending, writes the device takes piecemeal, and
// port events. FakeSerialBank::Install() makes every CreateSerialDevice()
// return a device that opens the bank's port of the same COM number.
#include "platform/serialdevice.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>

#include <atomic>
#include <map>
#include <memory>

// One change of a modem line: 'D' (DTR) or 'R' (RTS), its new level and the
// milliseconds since the port was made.
struct FakeLineChange {
    char line;
    bool level;
    qint64 ms;
};

// One simulated port. The test sets the switches before the code under test
// runs and reads the records afterwards; both sides go through the lock.
class FakeSerialPort
{
public:
    FakeSerialPort();

    // Switches (set them before the call they are meant for).
    bool failOpen = false; // the open fails with openError
    QString openError = QStringLiteral("/dev/fake: No such device");
    bool failSetup = false;    // SetupComm fails
    bool failGetState = false; // GetCommState fails
    bool failCommMask = false; // SetCommMask fails
    bool failPurgeRx = false;
    bool failPurgeTx = false;
    bool hasModemLines = true;              // false: escapes fail as on a pseudo-terminal
    std::function<bool(const Dcb&)> refuse; // true: SetCommState refuses this block
    int readPendingPolls = 0;               // the next read goes pending for this many polls
    int writeChunk = -1;                    // bytes the device takes per write call; -1 all
    bool failRead = false;                  // reads fail hard (device gone)
    bool failWrite = false;                 // writes fail hard

    // The device "receives" bytes: the next reads return them.
    void Feed(const QByteArray& bytes);
    // The device raises port events (EV_ bits); a poll reports the masked ones.
    void RaiseEvents(uint32_t bits);

    // Records.
    QByteArray Output() const;           // everything written so far
    QList<FakeLineChange> Lines() const; // every DTR/RTS change
    QList<Dcb> Applied() const;          // every block SetCommState took
    QList<uint32_t> Purges() const;      // flags of every PurgeComm
    bool Dtr() const;
    bool Rts() const;
    bool IsOpen() const;
    int Opens() const; // successful opens so far
    Dcb State() const; // the block the device holds
    uint32_t Mask() const;
    CommTimeouts Timeouts() const;
    int EventPolls() const { return eventPolls_; }
    bool LowLatency() const;     // low latency is on now
    bool LowLatencyUsed() const; // it was on at some time while open
    int InQueue() const; // last SetupComm sizes
    int OutQueue() const;

private:
    friend class FakeSerialDevice;
    void SetLine(char line, bool level);
    void ApplyLines(const Dcb& dcb);

    mutable QMutex lock_;
    QElapsedTimer clock_;
    bool open_ = false;
    int opens_ = 0;
    bool lowLatency_ = false;
    bool lowLatencyUsed_ = false;
    QByteArray input_;
    QByteArray output_;
    QList<FakeLineChange> lines_;
    QList<Dcb> applied_;
    QList<uint32_t> purges_;
    bool dtr_ = false;
    bool rts_ = false;
    Dcb state_;
    CommTimeouts timeouts_;
    uint32_t mask_ = 0;
    uint32_t events_ = 0;
    int inQueue_ = 0;
    int outQueue_ = 0;
    std::atomic<int> eventPolls_{0};
};

// The simulated ports by COM number.
class FakeSerialBank
{
public:
    // Makes a bank and points the device factory at it; the test undoes that
    // with SetSerialDeviceFactory(SerialDeviceFactory()).
    static std::shared_ptr<FakeSerialBank> Install();
    // Port n, made on first use.
    FakeSerialPort& Port(int n);

private:
    QMutex lock_;
    std::map<int, std::unique_ptr<FakeSerialPort>> ports_;
};
