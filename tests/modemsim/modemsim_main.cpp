// flashmodemsim: one simulated modem on a new pseudo-terminal, for tests that
// run the program itself (the four-port command line).
//
//   flashmodemsim [--link PATH] [--image FILE] [--pace] [--fault NAME]
//                 [--count N] [--at-byte N] [--at-record N] [--nak N]
//
// Prints "PTY <slave path>" at start. Ends one second after the S9 record was
// acknowledged, when the device is gone or dead, or on SIGTERM/SIGINT; then
// writes the rebuilt image to FILE and prints one "RESULT ..." line.
#include "modemsim.h"

#include <QFile>
#include <QMap>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {
// The handler just sets this flag. The main loop looks at it between its 50 ms sleeps, so a signal
// still leads to the image, the link's removal and the RESULT line.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

// Leaves fault as it was and returns false for a name that is not in the table.
bool ParseFault(const char* name, ModemSimConfig::Fault& fault)
{
    using F = ModemSimConfig::Fault;
    static const QMap<QByteArray, F> kNames = {
        {"none", F::None}, {"no-flash-ok", F::NoFlashOk}, {"flash-no", F::FlashNo},
        {"no-sync", F::NoSync},
        {"sync-on-nth", F::SyncOnNth}, {"wrong-size-echo", F::WrongSizeEcho},
        {"no-loader-echo", F::NoLoaderEcho}, {"wrong-loader-echo", F::WrongLoaderEcho},
        {"gone-at-loader-byte", F::GoneAtLoaderByte}, {"no-erase-status", F::NoEraseStatus},
        {"erase-failed", F::EraseFailed}, {"ack-on-nth-enq", F::AckOnNthEnq},
        {"no-enq-ack", F::NoEnqAck}, {"crc-one-byte", F::CrcOneByte},
        {"crc-split", F::CrcSplit}, {"wrong-crc", F::WrongCrc},
        {"gone-at-record", F::GoneAtRecord},
    };
    if (!kNames.contains(name))
        return false;
    fault = kNames.value(name);
    return true;
}

// An option that takes a value matches only when another argument follows, so a trailing "--link"
// ends in the last branch and is refused like an unknown option. The config may be partly filled
// by then.
bool ParseArgs(int argc, char** argv, ModemSimConfig& config, QByteArray& link, QByteArray& image)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--pace") {
            config.pace = true;
        } else if (hasValue && a == "--link") {
            link = argv[++i];
        } else if (hasValue && a == "--image") {
            image = argv[++i];
        } else if (hasValue && a == "--fault") {
            if (!ParseFault(argv[++i], config.fault))
                return false;
        } else if (hasValue && a == "--count") {
            // atoi turns text that is no number into 0, so such a value is not refused.
            config.count = std::atoi(argv[++i]);
        } else if (hasValue && a == "--at-byte") {
            config.atByte = std::atoi(argv[++i]);
        } else if (hasValue && a == "--at-record") {
            config.atRecord = std::atoi(argv[++i]);
        } else if (hasValue && a == "--nak") {
            // "--nak 2" scripts two NAKs for the record chosen by --at-record; its third send is
            // then acknowledged.
            config.answers = QList<QByteArray>(std::atoi(argv[++i]), QByteArray("\x15"));
        } else {
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    ModemSimConfig config;
    QByteArray link, imagePath;
    if (!ParseArgs(argc, argv, config, link, imagePath)) {
        std::fprintf(stderr, "usage: flashmodemsim [--link PATH] [--image FILE] [--pace] "
                             "[--fault NAME] [--count N] [--at-byte N] [--at-record N] [--nak N]\n");
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    ModemSim sim(config);
    if (!sim.IsOpen())
        return 1;
    const QByteArray slave = sim.SlavePath().toLocal8Bit();
    // Gives callers a fixed name for a slave path chosen by the system. A link left under that
    // name has to go first, since symlink() does not replace one.
    if (!link.isEmpty()) {
        ::unlink(link.constData());
        if (::symlink(slave.constData(), link.constData()) != 0)
            return 1;
    }
    std::printf("PTY %s\n", slave.constData());
    // Standard output into a pipe is buffered in full, so without the flush a caller waiting for
    // the PTY line would not get it.
    std::fflush(stdout);
    sim.Start();
    // Grows by 50 per pass once the S9 record is in or the device is gone; neither flag is taken
    // back. Twenty passes make the second in which an end byte can still arrive.
    int endedFor = 0;
    while (!g_stop && endedFor < 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const ModemSim::Report r = sim.Snapshot();
        if (r.endRecord || r.gone)
            endedFor += 50;
    }
    // The thread has ended after this, so the snapshot and the image below show the same final
    // state.
    sim.Stop();
    const ModemSim::Report r = sim.Snapshot();
    if (!imagePath.isEmpty()) {
        QFile out(QString::fromLocal8Bit(imagePath));
        if (out.open(QIODevice::WriteOnly))
            out.write(sim.Image());
    }
    if (!link.isEmpty())
        ::unlink(link.constData());
    std::printf("RESULT records=%d end=%d endbyte=%d bad=%d loader=%d\n",
                int(r.recordTypes.size()), r.endRecord, r.endByte, r.badPackets,
                int(r.loader.size()));
    // The exit code is 0 however the flash went; the RESULT line tells the outcome.
    return 0;
}
