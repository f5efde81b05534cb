// portholder <n> hold: opens COM<n>, prints "open" (or "refused"), keeps the
// port until its standard input ends. portholder <n> try: opens and closes
// COM<n> and prints "open" or "refused". portholder <n> flock: holds COM<n>'s
// device as picocom does, a plain open and an exclusive flock() and nothing
// else (no lock file, no TIOCEXCL), until its standard input ends.
#include "platform/serialdevice.h"
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

void WaitForInputEnd()
{
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

int HoldWithFlock(int n)
{
    const QByteArray path = ComDevicePath(n).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::printf("refused\n%s\n", std::strerror(errno));
        std::fflush(stdout);
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    WaitForInputEnd();
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int n = std::atoi(argv[1]);
    if (std::strcmp(argv[2], "flock") == 0)
        return HoldWithFlock(n);
    const bool hold = std::strcmp(argv[2], "hold") == 0;
    std::unique_ptr<SerialDevice> device = CreateSerialDevice();
    QString why;
    if (!device->Open(n, &why)) {
        std::printf("refused\n%s\n", why.toLocal8Bit().constData());
        std::fflush(stdout);
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    if (hold)
        WaitForInputEnd();
    device->Close();
    return 0;
}
