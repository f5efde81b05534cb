// configmodemsim: one simulated configuration-protocol modem on a new
// pseudo-terminal, for trying the drawing board by hand or from scripts.
//
//   configmodemsim [--link PATH] [--type TEXT] [--version N] [--pace]
//                  [--params N] [--factory N] [--fault NAME] [--count N]
//                  [--on-command N] [--pieces N] [--junk TEXT] [--zero]
//                  [--delay MS] [--needs-offset] [--save-fails] [--route-result N]
//
// Prints "PTY <slave path>" at start and runs until SIGTERM/SIGINT; then
// prints one "RESULT ..." line with what it received and holds.
#include "configmodemsim.h"

#include <QMap>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{
// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler; main polls it and does the real shutdown.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

// An unknown name returns false and leaves fault as it was.
bool ParseFault(const QByteArray& name, ConfigModemSimConfig::Fault& fault)
{
    using F = ConfigModemSimConfig::Fault;
    static const QMap<QByteArray, F> kNames = {
        {"none", F::None},           {"silent", F::Silent},          {"quiet-after", F::QuietAfter},
        {"bad-crc", F::BadCrc},      {"crc-answer", F::CrcAnswer},   {"unknown-answer", F::UnknownAnswer},
    };
    if (!kNames.contains(name))
        return false;
    fault = kNames.value(name);
    return true;
}

// Kinds cycle through B, W, M, R, S and values wrap at 200, except that M gets "1". So index 3 is
// R with "3", index 7 is M with "1", and index 203 is R with "3" again. A count of zero or less
// gives an empty list.
QList<SimParameter> Params(int n, char cls)
{
    QList<SimParameter> out;
    for (int i = 0; i < n; ++i)
        out.append({"BWMRS"[i % 5], cls, i % 5 == 2 ? QByteArray("1") : QByteArray::number(i % 200)});
    return out;
}

// An option that takes a value is matched only while another argument follows, so a trailing
// "--count" falls through to the last else and fails like an unknown option. Numbers go through
// atoi, so text that is no number counts as 0. "--zero" and "--junk" append to the same prefix in
// command line order: "--zero --junk ab" gives a 0 byte, then "ab".
bool ParseArgs(int argc, char** argv, ConfigModemSimConfig& c, QByteArray& link)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        const bool v = i + 1 < argc;
        if (a == "--pace")
            c.pace = true;
        else if (a == "--zero")
            c.prefix.append('\0');
        else if (a == "--needs-offset")
            c.needsOffset = 1;
        else if (a == "--save-fails")
            c.saveResult = 0;
        else if (v && a == "--link")
            link = argv[++i];
        else if (v && a == "--type")
            c.typeText = argv[++i];
        else if (v && a == "--version")
            c.version = std::atoi(argv[++i]);
        else if (v && a == "--params")
            c.parameters = Params(std::atoi(argv[++i]), '0');
        else if (v && a == "--factory")
            c.factory = Params(std::atoi(argv[++i]), '9');
        else if (v && a == "--fault") {
            if (!ParseFault(argv[++i], c.fault))
                return false;
        } else if (v && a == "--count")
            c.count = std::atoi(argv[++i]);
        else if (v && a == "--on-command")
            c.onCommand = std::atoi(argv[++i]);
        else if (v && a == "--pieces")
            c.pieces = std::atoi(argv[++i]);
        else if (v && a == "--junk")
            c.prefix.append(argv[++i]);
        else if (v && a == "--delay")
            c.answerDelayMs = std::atoi(argv[++i]);
        else if (v && a == "--route-result")
            c.routeResult = std::atoi(argv[++i]);
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ConfigModemSimConfig config;
    QByteArray link;
    if (!ParseArgs(argc, argv, config, link)) {
        std::fprintf(stderr, "usage: configmodemsim [--link PATH] [--type TEXT] [--version N] "
                             "[--pace] [--params N] [--factory N] [--fault NAME] [--count N] "
                             "[--on-command N] [--pieces N] [--junk TEXT] [--zero] [--delay MS] "
                             "[--needs-offset] [--save-fails] [--route-result N]\n");
        return 2;
    }
    // Installed before the path is printed, so a script that signals as soon as it has read the
    // path still gets its RESULT line.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    ConfigModemSim sim(config);
    if (!sim.IsOpen())
        return 1;
    const QByteArray slave = sim.SlavePath().toLocal8Bit();
    // symlink fails when the path exists, so a link left by an earlier run goes first. The result
    // of unlink is ignored because there may be nothing to remove.
    if (!link.isEmpty()) {
        ::unlink(link.constData());
        if (::symlink(slave.constData(), link.constData()) != 0)
            return 1;
    }
    std::printf("PTY %s\n", slave.constData());
    // Into a pipe stdout is fully buffered; without the flush a script waiting for the path would
    // see nothing until exit.
    std::fflush(stdout);
    sim.Start();
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopped before the snapshot, so that the figures printed are final.
    sim.Stop();
    if (!link.isEmpty())
        ::unlink(link.constData());
    const ConfigModemSim::Report r = sim.Snapshot();
    // The trail's spaces become commas ("1 3 0" prints as 1,3,0), which keeps each field free of
    // spaces and the line easy to split.
    std::printf("RESULT commands=%s bad=%d saves=%d params=%d factory=%d source=%d virtual=%d "
                "tests=%d\n",
                qPrintable(sim.CommandTrail().replace(' ', ',')), r.badFrames, r.saves,
                int(r.parameters.size()), int(r.factory.size()), int(r.sourceRoutes.size()),
                int(r.virtualRoutes.size()), int(r.tests.size()));
    return 0;
}
