// Prints what the port component moves over a pseudo-terminal with the
// terminal's settings (20 ms ticks, reads of up to 1024 bytes): reception
// throughput, and the time from a received byte to its answer leaving.
#include "platform/ini.h"
#include "platform/settings.h"
#include "serial/comm95.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

void SetUp(TCommPort& port, const PtyPair& pty)
{
    IniFile(ProgramIniPath())
        .WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), pty.SlavePath());
    port.SetPortin_nro(TCommPort::COM1);
    port.SetRX_puskurin_koko(1024);
    port.SetRX_notify(1024);
    port.Setvaliaika(20);
    port.Settaustaajo(true);
    port.SetActive(true);
}

void Throughput()
{
    PtyPair pty;
    TCommPort port;
    SetUp(port, pty);
    qint64 got = 0;
    QObject::connect(&port, &TCommPort::tulleet_merkit,
                     [&](TCommPort* s) { got += s->ReceivedCount(); });
    const QByteArray block(256 * 1024, 'x');
    QElapsedTimer t;
    t.start();
    pty.Write(block); // serves the event loop while the pty is full
    SpinUntil([&] { return got >= block.size(); }, 60000);
    std::printf("reception: %lld bytes in %lld ms = %.0f bytes/s\n", static_cast<long long>(got),
                static_cast<long long>(t.elapsed()), got * 1000.0 / qMax<qint64>(1, t.elapsed()));
}

void AnswerTime()
{
    PtyPair pty;
    TCommPort port;
    SetUp(port, pty);
    QObject::connect(&port, &TCommPort::tulleet_merkit, [&](TCommPort* s) {
        if (s->ReceivedCount() > 0)
            s->QueueWrite(s->TakeReceived());
    });
    const int rounds = 50;
    qint64 total = 0;
    qint64 worst = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        pty.Write("?");
        pty.Read(1, 5000);
        total += t.elapsed();
        worst = qMax(worst, t.elapsed());
    }
    std::printf("answer: %.1f ms on average, %lld ms at worst, over %d rounds\n",
                double(total) / rounds, static_cast<long long>(worst), rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("KELVAT_INI", dir.filePath("bench.ini").toLocal8Bit());
    Throughput();
    AnswerTime();
    return 0;
}
