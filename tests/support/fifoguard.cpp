#include "support/fifoguard.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString& path, Opener opener) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    made_ = ::mkfifo(name.constData(), 0644) == 0;
    if (!made_)
        return;
    if (opener == Opener::Reader)
        thread_ = std::thread([this, name] { ComeAsWriter(name); });
    else
        thread_ = std::thread([this, name] { ComeAsReader(name); });
}

FifoGuard::~FifoGuard()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (made_)
        QFile::remove(path_);
}

void FifoGuard::ComeAsWriter(const QByteArray& name)
{
    while (!stop_) {
        // Without a reader this open fails at once (ENXIO).
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ++opened_;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FifoGuard::ComeAsReader(const QByteArray& name)
{
    while (!stop_) {
        // A reader's open does not wait, and it wakes a writer waiting in
        // its own open; what the writer then writes is read and dropped.
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // With no writer left the pipe reads as its end (0); a writer
            // that holds it gives its bytes or "nothing yet".
            if (n > 0 || (n < 0 && errno == EAGAIN))
                ++opened_;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
