#pragma once
// A pseudo-terminal for serial tests: the program opens SlavePath() as its
// "COM port", the test plays the device on the master side.
#include <QByteArray>
#include <QString>

class PtyPair
{
public:
    PtyPair();   // opens a raw pty; IsOpen() tells whether it worked
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    QString SlavePath() const { return slave_path_; }
    int MasterFd() const { return master_; }

    // Writes all of bytes to the master side (what the device "sends").
    bool Write(const QByteArray& bytes);
    // Reads what arrived from the program for up to timeoutMs, returning as
    // soon as `want` bytes are there (want 0: until the time-out, all of it).
    // Keeps serving the Qt event loop while it waits, so posted ticks run.
    QByteArray Read(int want, int timeoutMs);
    // Closes the master side: the device is gone.
    void CloseMaster();

private:
    int master_ = -1;
    int keep_slave_ = -1;  // held so the master does not see a hang-up between opens
    QString slave_path_;
};

// Runs the Qt event loop for ms milliseconds.
void SpinEvents(int ms);
// Runs the event loop until pred() or timeoutMs passed; returns pred().
template <typename Pred> bool SpinUntil(Pred pred, int timeoutMs);
#include "support/pty_impl.h"
