// portholder <n> hold: opens COM<n>, prints "open" (or "refused"), keeps the
// port until its standard input ends. portholder <n> try: opens and closes
// COM<n> and prints "open" or "refused".
#include "platform/serialdevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int n = std::atoi(argv[1]);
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
    if (hold) {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
    }
    device->Close();
    return 0;
}
