#pragma once
// A named pipe for tests of code that must not open one. Opening a pipe waits
// until the other side comes: a reader for a writer, a writer for a reader.
// While the guard lives, a thread of its own comes as that other side to
// every opener at once and goes again, so code that opens the pipe ends with
// no data (a reader) or a pipe nobody reads (a writer) instead of hanging,
// and the test sees from Opened() that it did.
#include <QString>
#include <atomic>
#include <thread>

class FifoGuard
{
public:
    // Whom the guard unblocks: readers (it comes as writer) or writers.
    enum class Opener { Reader, Writer };

    // Makes the pipe at path; Made() tells whether that worked.
    explicit FifoGuard(const QString& path, Opener opener = Opener::Reader);
    ~FifoGuard(); // stops the thread and removes the pipe

    bool Made() const { return made_; }
    // Not 0 once an opener of the kind guarded against had the pipe open
    // (for readers, how often one did).
    int Opened() const { return opened_; }

private:
    void ComeAsWriter(const QByteArray& name);
    void ComeAsReader(const QByteArray& name);

    QString path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};
