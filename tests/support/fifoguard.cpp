#include "support/fifoguard.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    made_ = ::mkfifo(name.constData(), 0644) == 0;
    if (!made_)
        return;
    writer_ = std::thread([this, name] {
        while (!stop_) {
            // Without a reader this open fails at once (ENXIO).
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++opened_;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

FifoGuard::~FifoGuard()
{
    stop_ = true;
    if (writer_.joinable())
        writer_.join();
    if (made_)
        QFile::remove(path_);
}
