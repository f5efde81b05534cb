#pragma once
// A named pipe for tests of readers that must not open one. Opening a pipe
// for reading waits until a writer comes; while the guard lives, a thread of
// its own comes as writer to every reader at once and closes again, so a
// reader that opens the pipe ends with no data instead of hanging, and the
// test sees from Opened() that it did.
#include <QString>
#include <atomic>
#include <thread>

class FifoGuard
{
public:
    // Makes the pipe at path; Made() tells whether that worked.
    explicit FifoGuard(const QString& path);
    ~FifoGuard(); // stops the thread and removes the pipe

    bool Made() const { return made_; }
    // How often a reader had the pipe open.
    int Opened() const { return opened_; }

private:
    QString path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread writer_;
};
