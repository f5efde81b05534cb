// Reception benchmark: a pseudo-terminal fed at a paced 256,000 bit/s (then
// as fast as it takes bytes) into a terminal window in HEX view with logging
// on, offscreen. Prints bytes received against bytes sent, the backlog, CPU
// seconds per second of wire time and memory.
//
//   build/bench/bench_reception [paced seconds, default 60] [flood seconds, default 10]
#include "serial/comm95.h"
#include "support/pty.h"
#include "terminal/asetus.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<qint64> g_sent{0};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

long RssKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, rss = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2)
            rss = 0;
        std::fclose(f);
    }
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Writes random bytes to the device side: bytesPerSecond paced in 5 ms
// steps, or as fast as the pty takes them when bytesPerSecond is 0.
void Writer(int fd, qint64 bytesPerSecond, int seconds, std::atomic<bool>* done)
{
    QByteArray data(1 << 16, 0);
    QRandomGenerator rng(1234);
    for (char& c : data)
        c = char(rng.bounded(256));
    QElapsedTimer clock;
    clock.start();
    qint64 offset = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        qint64 want = bytesPerSecond ? clock.elapsed() * bytesPerSecond / 1000 - g_sent : 4096;
        if (want <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        want = qMin<qint64>(want, 4096);
        const qint64 at = offset % (data.size() - 4096);
        const ssize_t n = ::write(fd, data.constData() + at, size_t(want));
        if (n > 0) {
            g_sent += n;
            offset += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    *done = true;
}

// Accepts the first-showing settings dialog with COM1 in HEX view.
void AnswerSettings()
{
    QTimer::singleShot(50, [] {
        if (!portinasetus || !portinasetus->isVisible()) {
            AnswerSettings();
            return;
        }
        portinasetus->findChild<QRadioButton*>("portinnro_0")->setChecked(true);
        portinasetus->findChild<QRadioButton*>("nopeus_9")->setChecked(true);
        portinasetus->findChild<QRadioButton*>("nayta_1")->setChecked(true);
        portinasetus->findChild<QCheckBox*>("localecho")->setChecked(false);
        portinasetus->findChild<QPushButton*>("OK")->click();
    });
}

struct Phase {
    const char* name;
    qint64 rate; // bytes per second, 0 = as fast as possible
    int seconds;
};

void RunPhase(const Phase& p, PtyPair& pty, Tterminaali& t, qint64& received)
{
    std::printf("\n== %s: %d s ==\n", p.name, p.seconds);
    std::printf("%6s %12s %12s %10s %8s %9s %10s %10s\n", "t(s)", "sent", "received", "backlog",
                "cpu%", "rss(kB)", "display", "log(B)");
    g_sent = 0;
    received = 0;
    std::atomic<bool> done{false};
    const double cpu0 = CpuSeconds();
    const long rss0 = RssKb();
    QElapsedTimer clock;
    clock.start();
    std::thread writer(Writer, pty.MasterFd(), p.rate, p.seconds, &done);
    qint64 maxBacklog = 0;
    qint64 nextPrint = 5000;
    // The event loop sleeps between events, as the program's does.
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        maxBacklog = qMax(maxBacklog, g_sent - received);
        if (clock.elapsed() >= nextPrint) {
            const double secs = clock.elapsed() / 1000.0;
            std::printf("%6.0f %12lld %12lld %10lld %7.2f%% %9ld %10d %10lld\n", secs,
                        (long long)g_sent.load(), (long long)received,
                        (long long)(g_sent - received), 100 * (CpuSeconds() - cpu0) / secs, RssKb(),
                        t.Teksti()->document()->characterCount(), (long long)t.LogBytes());
            std::fflush(stdout);
            nextPrint += 5000;
        }
        if ((done && received >= g_sent) || (done && clock.elapsed() > p.seconds * 1000LL + 30000))
            loop.quit(); // drained, or a backlog that never drains
    });
    sample.start(100);
    loop.exec();
    writer.join();
    const double wire = clock.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    std::printf("sent %lld, received %lld, lost %lld, max backlog %lld bytes\n",
                (long long)g_sent.load(), (long long)received, (long long)(g_sent - received),
                (long long)maxBacklog);
    std::printf("wire %.1f s, throughput %.0f bytes/s (%.0f bit/s at 10 bits a byte)\n", wire,
                received / wire, received * 10 / wire);
    std::printf("cpu %.2f s = %.2f%% of one core; rss %ld -> %ld kB, peak %ld kB\n", cpu,
                100 * cpu / wire, rss0, RssKb(), PeakKb());
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int paced = argc > 1 ? atoi(argv[1]) : 60;
    const int flood = argc > 2 ? atoi(argv[2]) : 10;

    QTemporaryDir dir;
    PtyPair pty;
    if (!dir.isValid() || !pty.IsOpen()) {
        std::fprintf(stderr, "no temporary folder or pty\n");
        return 1;
    }
    const QString ini = dir.filePath("kelvat3.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QStringLiteral("[Ports]\r\nCOM1=%1\r\n").arg(pty.SlavePath()).toUtf8());
    f.close();
    qputenv("KELVAT_INI", ini.toLocal8Bit());

    PortSettingsDialog();
    auto* t = new Tterminaali;
    t->resize(550, 306);
    AnswerSettings();
    t->show();
    QElapsedTimer wait;
    wait.start();
    while (!t->CommPort1->IsOpen() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!t->CommPort1->IsOpen()) {
        std::fprintf(stderr, "the terminal did not open its port\n");
        return 1;
    }
    t->StartLog(dir.filePath("logifile.txt"));
    qint64 received = 0;
    QObject::connect(t->CommPort1, &TCommPort::tulleet_merkit, t,
                     [&] { received += qMax(0, t->CommPort1->ReceivedCount()); });
    std::printf("terminal: HEX view, log on, RX buffer %d, reads of %d, tick %d ms\n",
                t->CommPort1->RX_puskurin_koko(), t->CommPort1->RX_notify(),
                t->CommPort1->valiaika());
    RunPhase({"paced 256000 bit/s", 25600, paced}, pty, *t, received);
    if (flood > 0)
        RunPhase({"as fast as possible", 0, flood}, pty, *t, received);
    delete t;
    return 0;
}
