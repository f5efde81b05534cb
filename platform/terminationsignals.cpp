#include "platform/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace
{
// The handler may only write to a pipe: everything else waits for the loop.
volatile sig_atomic_t writeEnd = -1;
// Each signal that stops a run in order, and its handling before.
constexpr int kStopping[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction oldStopping[std::size(kStopping)];
struct sigaction oldPipe;

void OnSignal(int number)
{
    // write may change errno, which the interrupted code may be about to test.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0)
        (void)::write(writeEnd, &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopping); ++i)
        ::sigaction(kStopping[i], &action, &oldStopping[i]);
    // Once the terminal or session that reads standard error is gone, a
    // write there fails instead of killing the run in the middle.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &oldPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (pipe_[0] < 0)
        return;
    for (size_t i = 0; i < std::size(kStopping); ++i)
        ::sigaction(kStopping[i], &oldStopping[i], nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::Drain()
{
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1)
        emit Received(int(byte));
}
