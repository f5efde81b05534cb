// Reception benchmark: a pseudo-terminal fed at a paced 256,000 bit/s (then
// as fast as it takes bytes) into a terminal window in HEX view with logging
// on, offscreen. Prints bytes received against bytes sent, the backlog, CPU
// seconds per second of wire time and memory.
//
// The device side (the writer on the pty master) runs in a process of its
// own, forked before Qt starts, so the program's CPU figure (getrusage of
// this process: the window's thread and the port's tick thread) holds none
// of the device's work; the device's own figure is printed beside it.
//
// Then the same paced feed into the window at 1600x1000, one byte a second,
// and terminals that receive nothing: one, and eight together. Last, the
// paced feed into a terminal that is an MDI child of the main window, with
// what the painting of its frame, its own background and its text costs.
//
//   build/bench/bench_reception [paced s, default 60] [flood s, default 10] [idle s, default 30]
//                               [in a main window s, default 60]
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/pty.h"
#include "terminal/asetus.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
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
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// What the program process and the device process share (an anonymous
// shared mapping made before the fork).
struct DeviceShare {
    std::atomic<int> command{0}; // DeviceIdle, DeviceRun, DeviceQuit
    std::atomic<int> run{0};     // counts the phases started
    std::atomic<bool> done{false};
    std::atomic<qint64> sent{0};
    std::atomic<qint64> cpuMicros{0}; // the device's CPU in the running phase
    qint64 rate = 0;                  // bytes per second, 0 = as fast as possible
    int seconds = 0;
};
enum { DeviceIdle = 0, DeviceRun = 1, DeviceQuit = 2 };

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

// The most resident memory the process has held: the kernel's high-water
// mark, or the most this benchmark saw at its prints, whichever is more (the
// kernel's mark trails the resident size a little).
long g_peakSeen = 0;

long PeakKb()
{
    long hwm = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &hwm) == 1)
                break;
        std::fclose(f);
    }
    return qMax(hwm, g_peakSeen);
}

// Writes random bytes to the device side: bytesPerSecond paced in 5 ms
// steps, or as fast as the pty takes them when bytesPerSecond is 0.
void Writer(int fd, DeviceShare& share, const QByteArray& data)
{
    const double cpu0 = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    qint64 offset = 0;
    while (clock.elapsed() < share.seconds * 1000LL) {
        share.cpuMicros = qint64((CpuSeconds() - cpu0) * 1e6);
        const qint64 want =
            share.rate ? clock.elapsed() * share.rate / 1000 - share.sent : 4096;
        if (want <= 0) {
            usleep(5000);
            continue;
        }
        const qint64 at = offset % (data.size() - 4096);
        const ssize_t n = ::write(fd, data.constData() + at, size_t(qMin<qint64>(want, 4096)));
        if (n > 0) {
            share.sent += n;
            offset += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            usleep(1000);
        }
    }
    share.cpuMicros = qint64((CpuSeconds() - cpu0) * 1e6);
    share.done = true;
}

// The device process: runs each phase the program starts, until told to quit
// or the program is gone.
[[noreturn]] void Device(int fd, DeviceShare& share, pid_t program)
{
    QByteArray data(1 << 16, 0);
    QRandomGenerator rng(1234);
    for (char& c : data)
        c = char(rng.bounded(256));
    int runs = 0;
    while (share.command != DeviceQuit && getppid() == program) {
        if (share.command == DeviceRun && share.run != runs) {
            runs = share.run;
            Writer(fd, share, data);
        } else {
            usleep(5000);
        }
    }
    _exit(0);
}

// Accepts the first-showing settings dialog with COM<n> in HEX view.
void AnswerSettings(int n)
{
    QTimer::singleShot(50, [n] {
        if (!portinasetus || !portinasetus->isVisible()) {
            AnswerSettings(n);
            return;
        }
        portinasetus->findChild<QRadioButton*>(QStringLiteral("portinnro_%1").arg(n - 1))->setChecked(true);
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

void PrintSummary(const DeviceShare& share, qint64 received, qint64 maxBacklog, double wire,
                  double cpu, long rss0)
{
    const qint64 sent = share.sent;
    std::printf("sent %lld, received %lld, lost %lld, max backlog %lld bytes\n", (long long)sent,
                (long long)received, (long long)(sent - received), (long long)maxBacklog);
    std::printf("wire %.1f s, throughput %.0f bytes/s (%.0f bit/s at 10 bits a byte)\n", wire,
                received / wire, received * 10 / wire);
    std::printf("program cpu %.2f s = %.2f%% of one core (device process %.2f%%)\n", cpu,
                100 * cpu / wire, 100 * (share.cpuMicros / 1e6) / wire);
    const long rss = RssKb();
    g_peakSeen = qMax(g_peakSeen, rss);
    std::printf("rss %ld -> %ld kB, peak %ld kB\n", rss0, rss, PeakKb());
}

void RunPhase(const Phase& p, DeviceShare& share, Tterminaali& t, qint64& received)
{
    std::printf("\n== %s: %d s ==\n", p.name, p.seconds);
    std::printf("%6s %12s %12s %10s %8s %8s %9s %10s %10s\n", "t(s)", "sent", "received",
                "backlog", "cpu%", "dev cpu%", "rss(kB)", "display", "log(B)");
    share.sent = 0;
    share.cpuMicros = 0;
    share.done = false;
    share.rate = p.rate;
    share.seconds = p.seconds;
    received = 0;
    const double cpu0 = CpuSeconds();
    const long rss0 = RssKb();
    QElapsedTimer clock;
    clock.start();
    ++share.run;
    share.command = DeviceRun;
    qint64 maxBacklog = 0;
    qint64 nextPrint = 5000;
    // The event loop sleeps between events, as the program's does.
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        const qint64 sent = share.sent;
        maxBacklog = qMax(maxBacklog, sent - received);
        if (clock.elapsed() >= nextPrint) {
            const double secs = clock.elapsed() / 1000.0;
            g_peakSeen = qMax(g_peakSeen, RssKb());
            std::printf("%6.0f %12lld %12lld %10lld %7.2f%% %7.2f%% %9ld %10d %10lld\n", secs,
                        (long long)sent, (long long)received, (long long)(sent - received),
                        100 * (CpuSeconds() - cpu0) / secs, 100 * (share.cpuMicros / 1e6) / secs,
                        RssKb(), t.Teksti()->document()->characterCount(),
                        (long long)t.LogBytes());
            std::fflush(stdout);
            nextPrint += 5000;
        }
        const bool drained = share.done && received >= share.sent;
        if (drained || (share.done && clock.elapsed() > p.seconds * 1000LL + 30000))
            loop.quit(); // drained, or a backlog that never drains
    });
    sample.start(100);
    loop.exec();
    share.command = DeviceIdle;
    PrintSummary(share, received, maxBacklog, clock.elapsed() / 1000.0, CpuSeconds() - cpu0,
                 rss0);
}

// Maps COM1.. to the slave sides of ptys in the program ini file.
bool MapPorts(const QList<PtyPair*>& ptys, const QTemporaryDir& dir)
{
    const QString ini = dir.filePath("kelvat3.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[Ports]\r\n");
    for (int i = 0; i < ptys.size(); ++i)
        f.write(QStringLiteral("COM%1=%2\r\n").arg(i + 1).arg(ptys[i]->SlavePath()).toUtf8());
    f.close();
    qputenv("KELVAT_INI", ini.toLocal8Bit());
    return true;
}

// Opens a terminal on COM<n> in HEX view with logging on; nullptr when its
// port does not open.
Tterminaali* OpenTerminal(int n, const QTemporaryDir& dir)
{
    PortSettingsDialog();
    auto* t = new Tterminaali;
    t->resize(550, 306);
    AnswerSettings(n);
    t->show();
    QElapsedTimer wait;
    wait.start();
    while (!t->CommPort1->IsOpen() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!t->CommPort1->IsOpen()) {
        delete t;
        return nullptr;
    }
    t->StartLog(dir.filePath(QStringLiteral("logifile%1.txt").arg(n)));
    return t;
}

// Counts the paint events of one widget and the time that painting takes
// (the event is handed on from inside the filter and timed there).
class PaintMeter : public QObject
{
public:
    explicit PaintMeter(QWidget* w) { w->installEventFilter(this); }
    int Count = 0;
    qint64 Nanos = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(o, e);
        Nanos += clock.nsecsElapsed();
        ++Count;
        inside_ = false;
        return true;
    }

private:
    bool inside_ = false;
};

// The paced feed into a terminal opened by the main window's command, as an
// MDI child; prints how often its frame, the terminal's own background and
// its text view were painted and what that took.
void RunInMainWindow(DeviceShare& share, const QTemporaryDir& dir, int seconds)
{
    TPohjafrm main({"kelvat3"});
    Pohjafrm = &main;
    main.showNormal();
    main.resize(1280, 1000);
    AnswerSettings(1);
    main.OpenNewTerminal();
    QElapsedTimer wait;
    wait.start();
    while (!(terminaali && terminaali->CommPort1->IsOpen() && !QApplication::activeModalWidget()) &&
           wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* frame = terminaali ? qobject_cast<QMdiSubWindow*>(terminaali->parentWidget()) : nullptr;
    if (!frame || !terminaali->CommPort1->IsOpen()) {
        std::fprintf(stderr, "the terminal in the main window did not open its port\n");
        Pohjafrm = nullptr;
        return;
    }
    Tterminaali& t = *terminaali;
    t.StartLog(dir.filePath(QStringLiteral("logifile-mdi.txt")));
    qint64 received = 0;
    QObject::connect(t.CommPort1, &TCommPort::tulleet_merkit, &t,
                     [&] { received += qMax(0, t.CommPort1->ReceivedCount()); });
    PaintMeter frameMeter(frame), terminalMeter(&t), viewMeter(t.Teksti()->viewport());
    RunPhase({"paced 256000 bit/s, terminal 550x306 in a main window", 25600, seconds}, share, t,
             received);
    const qint64 all = frameMeter.Nanos + terminalMeter.Nanos + viewMeter.Nanos;
    for (const auto& [name, meter] : {std::pair<const char*, PaintMeter*>{"frame", &frameMeter},
                                      {"terminal", &terminalMeter},
                                      {"text view", &viewMeter}})
        std::printf("paints of the %-9s %7d, %8.1f ms = %5.1f%% of these paints\n", name,
                    meter->Count, meter->Nanos / 1e6, all ? 100.0 * meter->Nanos / all : 0.0);
    Pohjafrm = nullptr;
}

// CPU of this process while terminals sit open with nothing arriving (the
// event loop sleeps between events, as the program's does).
void RunIdle(const char* name, int terminals, int seconds)
{
    std::printf("\n== %s: %d terminal%s, %d s ==\n", name, terminals, terminals == 1 ? "" : "s",
                seconds);
    const double cpu0 = CpuSeconds();
    const long rss0 = RssKb();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const long rss = RssKb();
    g_peakSeen = qMax(g_peakSeen, rss);
    std::printf("program cpu %.3f s = %.3f%% of one core (%.3f%% a terminal)\n", cpu, 100 * cpu / wall,
                100 * cpu / wall / terminals);
    std::printf("rss %ld -> %ld kB, peak %ld kB\n", rss0, rss, PeakKb());
}
} // namespace

int main(int argc, char** argv)
{
    const int paced = argc > 1 ? atoi(argv[1]) : 60;
    const int flood = argc > 2 ? atoi(argv[2]) : 10;
    const int idle = argc > 3 ? atoi(argv[3]) : 30;
    const int framed = argc > 4 ? atoi(argv[4]) : 60;
    constexpr int kTerminals = 8;
    QList<PtyPair*> ptys;
    for (int i = 0; i < kTerminals; ++i)
        ptys.append(new PtyPair);
    void* mem = mmap(nullptr, sizeof(DeviceShare), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    for (PtyPair* p : ptys) {
        if (!p->IsOpen() || mem == MAP_FAILED) {
            std::fprintf(stderr, "no pty or shared memory\n");
            return 1;
        }
    }
    auto* share = new (mem) DeviceShare;
    // Forked while this process has one thread and no Qt state; the device
    // feeds the first pty only.
    const pid_t program = getpid();
    const pid_t device = fork();
    if (device < 0) {
        std::fprintf(stderr, "cannot start the device process\n");
        return 1;
    }
    if (device == 0)
        Device(ptys[0]->MasterFd(), *share, program);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:size=1600x1000");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Tterminaali* t = dir.isValid() && MapPorts(ptys, dir) ? OpenTerminal(1, dir) : nullptr;
    int rc = 0;
    if (!t) {
        std::fprintf(stderr, "the terminal did not open its port\n");
        rc = 1;
    } else {
        qint64 received = 0;
        QObject::connect(t->CommPort1, &TCommPort::tulleet_merkit, t,
                         [&] { received += qMax(0, t->CommPort1->ReceivedCount()); });
        std::printf("terminal: HEX view, log on, RX buffer %d, reads of %d, tick %d ms\n",
                    t->CommPort1->RX_puskurin_koko(), t->CommPort1->RX_notify(),
                    t->CommPort1->valiaika());
        if (paced > 0) {
            RunPhase({"paced 256000 bit/s, window 550x306", 25600, paced}, *share, *t, received);
            t->resize(1600, 1000);
            RunPhase({"paced 256000 bit/s, window 1600x1000", 25600, paced}, *share, *t, received);
            t->resize(550, 306);
        }
        if (flood > 0)
            RunPhase({"as fast as possible", 0, flood}, *share, *t, received);
        if (idle > 0) {
            RunPhase({"1 byte a second", 1, idle}, *share, *t, received);
            RunIdle("nothing arriving", 1, idle);
            QList<Tterminaali*> more;
            for (int n = 2; n <= kTerminals; ++n) {
                if (Tterminaali* other = OpenTerminal(n, dir))
                    more.append(other);
            }
            RunIdle("nothing arriving", 1 + int(more.size()), idle);
            qDeleteAll(more);
        }
        delete t;
        if (framed > 0)
            RunInMainWindow(*share, dir, framed);
    }
    share->command = DeviceQuit;
    waitpid(device, nullptr, 0);
    qDeleteAll(ptys);
    return rc;
}
