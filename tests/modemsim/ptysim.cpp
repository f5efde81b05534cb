/*
 * Runs a simulated device in a thread of its own and times what it sends. Stop raises stop_ and
 * then joins, so Run has to watch that flag or Stop blocks for good.
 */
#include "ptysim.h"

#include <algorithm>
#include <cerrno>
#include <time.h>
#include <unistd.h>

PtySim::~PtySim()
{
    Stop();
}

void PtySim::Start()
{
    if (!thread_.joinable() && pty_.IsOpen())
        thread_ = std::thread([this] { Run(); });
}

void PtySim::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

int64_t PtySim::NowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void PtySim::WaitUntil(int64_t ns)
{
    constexpr int64_t kSpinNs = 200000;
    if (ns - NowNs() > kSpinNs) {
        const int64_t wake = ns - kSpinNs;
        timespec t{time_t(wake / 1000000000), long(wake % 1000000000)};
        // The wake-up time is absolute, so sleeping again after a signal does not lengthen the
        // wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
    }
    while (NowNs() < ns) {
    }
}

void PtySim::Send(const QByteArray& bytes, bool pace, int baud)
{
    for (char c : bytes) {
        if (pace) {
            // The byte starts once both directions are free; at 9600 bit/s it then takes 1041666
            // ns.
            txFree_ = std::max({txFree_, rxFree_, NowNs()}) + ByteNs(baud);
            WaitUntil(txFree_);
        }
        if (::write(pty_.MasterFd(), &c, 1) != 1)
            return;
    }
}
