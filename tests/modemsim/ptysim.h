#pragma once
// What every simulated device shares: the master side of a pseudo-terminal,
// the thread that plays the device on it, and the wire-time pacing of the
// bytes it sends (10 bits a byte). A derived simulator plays its protocol in
// Run() and must call Stop() in its own destructor, before its members go.
#include "support/pty.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

class PtySim
{
public:
    virtual ~PtySim();
    PtySim(const PtySim&) = delete;
    PtySim& operator=(const PtySim&) = delete;

    bool IsOpen() const { return pty_.IsOpen(); }
    QString SlavePath() const { return pty_.SlavePath(); }
    // Starts the device's thread once; Stop() asks it to end and waits.
    void Start();
    void Stop();

protected:
    PtySim() = default;
    virtual void Run() = 0;

    static int64_t NowNs(); // the monotonic clock
    // Sleeps to just before ns and spins the rest: a timer wake-up comes tens
    // of microseconds late, as long as a byte at 115200 bit/s.
    static void WaitUntil(int64_t ns);
    static int64_t ByteNs(int baud) { return int64_t(10) * 1000000000 / baud; }
    // Writes bytes to the program; paced, each leaves when the line is free
    // (after the bytes still arriving from the program, rxFree_).
    void Send(const QByteArray& bytes, bool pace, int baud);

    PtyPair pty_;
    std::atomic<bool> stop_{false};
    int64_t rxFree_ = 0; // when the line from the PC is next free (paced)
    int64_t txFree_ = 0; // when the line to the PC is next free (paced)

private:
    std::thread thread_;
};
