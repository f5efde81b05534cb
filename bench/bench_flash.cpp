// Flash benchmark: a 64 KiB image in 32-byte S1 records flashed into
// simulated modems that hold every byte for its wire time, on one port and on
// four at once, at both loader speeds. Prints the run time beside the
// protocol's lower bound: the prescribed sleeps plus the wire time of every
// byte the engine waits for, each way, stop and wait (bytes that cross the
// line during a sleep are not counted again).
#include "flash/massflash.h"
#include "flash/srecord.h"
#include "modemsim.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int kImageBytes = 64 * 1024;
constexpr int kRecordBytes = 32;
constexpr int kSleepsMs = 1600 + 100 + 100 + 20 + 100;  // steps 4, 10, 16, 18

QByteArray Record(char type, const QByteArray& body)
{
    unsigned sum = unsigned(body.size() + 1);
    for (char c : body)
        sum += uint8_t(c);
    const QByteArray count(1, char(body.size() + 1));
    return "S" + QByteArray(1, type) + count.toHex().toUpper() + body.toHex().toUpper() +
           QByteArray(1, char(~sum & 0xFF)).toHex().toUpper() + "\r\n";
}

QByteArray Image()
{
    QByteArray text = Record('0', QByteArray("\0\0BENCH", 7));
    for (int a = 0; a < kImageBytes; a += kRecordBytes) {
        QByteArray body;
        body.append(char(a >> 8)).append(char(a & 0xFF));
        for (int i = 0; i < kRecordBytes; ++i)
            body.append(char((a + i) * 7 + 3));
        text += Record('1', body);
    }
    return text + Record('9', QByteArray(2, '\0'));
}

QByteArray Loader(bool fast)
{
    QByteArray out(CMassFlash::kLoaderLength, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(i * 13 + 1);
    out[1] = char(fast ? 0x03 : 0x0B);
    return out;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Seconds the protocol needs at the least for one job.
double LowerBound(const FlashRecords& records, int baud)
{
    const double slow = 10.0 / 9600, fast = 10.0 / baud;
    double t = kSleepsMs / 1000.0;
    t += 2 * slow;                             // one sync byte and its answer
    t += 2 * 2 * slow;                         // the size bytes and their echoes
    t += 2.0 * CMassFlash::kLoaderLength * slow;  // the loader, echoed byte by byte
    t += 1 * slow;                             // the erase status
    t += 2 * fast;                             // ENQ and ACK (the CRC comes in the sleep)
    for (const FlashRecords::Record& r : records.records)
        t += (r.packet.size() + 1) * fast;     // each packet and its ACK
    return t;
}

// Seconds of one bare round trip of a byte over a pseudo-terminal here: each
// side waits in poll() and answers at once, as the engine and the simulator
// do, with no wire time. Pseudo-terminals hand bytes over through a kernel
// worker, so this is far from nothing and comes on top of every exchange.
double PtyRoundTrip(int rounds)
{
    PtyPair pty;
    const int slave = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (!pty.IsOpen() || slave < 0)
        return 0;
    std::thread echo([&] {
        for (int done = 0; done < rounds;) {
            pollfd p{pty.MasterFd(), POLLIN, 0};
            ::poll(&p, 1, 1000);
            char c;
            while (::read(pty.MasterFd(), &c, 1) == 1 && ::write(pty.MasterFd(), &c, 1) == 1)
                ++done;
        }
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) {
        char c = 'x';
        if (::write(slave, &c, 1) != 1)
            break;
        for (pollfd p{slave, POLLIN, 0}; ::read(slave, &c, 1) != 1; p.revents = 0)
            ::poll(&p, 1, 1000);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    echo.join();
    ::close(slave);
    return seconds / rounds;
}

// Stop-and-wait exchanges of one job: sync, the two size bytes, the loader
// bytes, ENQ and every packet.
int Exchanges(const FlashRecords& records)
{
    return 1 + 2 + CMassFlash::kLoaderLength + 1 + int(records.records.size());
}

// Runs `ports` jobs at once; returns the seconds until the last one ended,
// or -1 when any job failed.
double Run(const QTemporaryDir& dir, const QByteArray& file, int ports, bool fast)
{
    std::vector<std::unique_ptr<ModemSim>> sims;
    QByteArray ini = "[Ports]\r\n";
    ModemSimConfig config;
    config.pace = true;
    config.eraseMs = 0;
    for (int p = 1; p <= ports; ++p) {
        sims.push_back(std::make_unique<ModemSim>(config));
        ini += "COM" + QByteArray::number(p) + "=" + sims.back()->SlavePath().toLocal8Bit() + "\r\n";
    }
    Write(dir.filePath("kelvat3.ini"), ini);
    std::vector<std::unique_ptr<CMassFlash>> jobs;
    for (int p = 1; p <= ports; ++p) {
        jobs.push_back(std::make_unique<CMassFlash>());
        jobs.back()->PortNumber = p;
        jobs.back()->FastLoader = fast;
        jobs.back()->FileData = file;  // one shared buffer, as in a four-port run
        jobs.back()->FileLength = int(file.size());
    }
    for (auto& s : sims)
        s->Start();
    std::atomic<int> running{ports};
    std::atomic<bool> failed{false};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> workers;
    for (auto& j : jobs)
        workers.emplace_back([&, job = j.get()] {
            if (job->Flash() != FLASH_OK)
                failed = true;
            --running;
        });
    while (running > 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    for (auto& w : workers)
        w.join();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i]->ResultCode != FLASH_OK)
            std::printf("  port %zu: %s\n", i + 1, qPrintable(CMassFlash::ResultText(jobs[i]->ResultCode)));
    }
    return failed ? -1 : seconds;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Write(dir.filePath("fast.bin"), Loader(true));
    Write(dir.filePath("slow.bin"), Loader(false));
    Write(dir.filePath("install.ini"), "[Flash]\r\nFastLoader=" + dir.filePath("fast.bin").toLocal8Bit() +
                                           "\r\nSlowLoader=" + dir.filePath("slow.bin").toLocal8Bit() + "\r\n");
    qputenv("KELVAT_INSTALL", dir.filePath("install.ini").toLocal8Bit());
    qputenv("KELVAT_INI", dir.filePath("kelvat3.ini").toLocal8Bit());
    const QByteArray file = Image();
    const FlashRecords records = ParseFlashRecords(file, 0, int(file.size()));
    std::printf("flash benchmark: %d KiB image, %d-byte S1 records (%d packets), paced simulated modems\n",
                kImageBytes / 1024, kRecordBytes, int(records.records.size()));
    const double rtt = PtyRoundTrip(2000);
    const int exchanges = Exchanges(records);
    std::printf("bare pty round trip %.0f us, %d exchanges a job: %.3f s a job on top of any bound\n",
                rtt * 1e6, exchanges, rtt * exchanges);
    std::printf("%-6s %-8s %9s %9s %7s %10s %8s\n", "ports", "speed", "bound s", "run s", "ratio",
                "bound+pty", "ratio");
    for (bool fast : {false, true}) {
        for (int ports : {1, 4}) {
            const int baud = fast ? 115200 : 38400;
            const double bound = LowerBound(records, baud);
            const double floor = bound + rtt * exchanges;
            const double run = Run(dir, file, ports, fast);
            if (run < 0)
                std::printf("%-6d %-8d %9.3f %9s\n", ports, baud, bound, "failed");
            else
                std::printf("%-6d %-8d %9.3f %9.3f %7.3f %10.3f %8.3f\n", ports, baud, bound, run,
                            run / bound, floor, run / floor);
            std::fflush(stdout);
        }
    }
    return 0;
}
