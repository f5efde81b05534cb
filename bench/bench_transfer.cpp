// Transfer benchmark: a modem type of 200 parameters, read from a definition
// file, is transmitted (parameters, EEPROM save) and received back against a
// simulated modem that holds every byte for its wire time at 9600 bit/s and
// takes a fixed time to answer each request. Prints the run time beside the
// protocol's lower bound: the wire time of every byte of every frame, each
// way, stop and wait, plus the modem's answer delay per answer.
#include "configmodemsim.h"
#include "designer/protocol/configtransfer.h"
#include "designer/model/kmffile.h"
#include "designer/model/modemmodel.h"
#include "platform/ini.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>

#include <cstdio>

namespace
{
// WriteDefinition and ValueFor cycle through five parameter kinds by index, so 200 parameters give
// 40 of each kind.
constexpr int kParameters = 200;
constexpr int kBaud = 9600;
constexpr int kAnswerDelayMs = 5;

// Lets ConfigTransfer drive a TCommPort. The port is borrowed and must outlive this object; Open
// ignores its argument because Run has already chosen the COM number.
class PtyPort : public TransferPort
{
public:
    explicit PtyPort(TCommPort& port) : port_(port) {}
    bool Open(const QByteArray&) override
    {
        port_.SetActive(true);
        // Activating the port gives no result here, so the open state is read back to tell the
        // transfer whether it worked.
        return port_.IsOpen();
    }
    void Close() override { port_.SetActive(false); }
    void Write(const QByteArray& frame) override { port_.QueueWrite(frame); }

private:
    TCommPort& port_;
};

// Drops status texts and ends the event loop that Wait runs once the transfer is no longer active.
class Quiet : public TransferListener
{
public:
    void ShowStatus(const QString&, int) override {}
    void TransferStateChanged() override
    {
        // Testing loop first means a state change outside Wait is ignored, and transfer, which Run
        // sets only after building the ConfigTransfer, is not touched before then.
        if (loop && !transfer->TransferActive())
            loop->quit();
    }
    QEventLoop* loop = nullptr;
    ConfigTransfer* transfer = nullptr;
};

// Runs the event loop as the program does (no polling) until the transfer ends.
bool Wait(Quiet& board, ConfigTransfer& transfer)
{
    QEventLoop loop;
    // Bounds a stalled transfer: after 60 seconds the timer quits the loop and the transfer still
    // counts as active, so the result is false.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(60000);
    board.loop = &loop;
    // A transfer that has already ended will not quit the loop again, so entering it then would
    // wait out the whole limit.
    if (transfer.TransferActive())
        loop.exec();
    // The loop is a local of this function, so the listener must not keep its address after the
    // return.
    board.loop = nullptr;
    return !transfer.TransferActive();
}

// Writes the definition file: [Version] and 200 parameters of every kind.
bool WriteDefinition(const QString& path)
{
    QByteArray text = "[Version]\r\nKelvat ini=1\r\nSettings=9600,8,N,1\r\nVersion number=3\r\n"
                      "Name=BENCH200\r\nNumber=0\r\n[Properties]\r\n";
    const char kinds[] = "BWMRS";
    for (int i = 0; i < kParameters; ++i) {
        const char kind = kinds[i % 5];
        // The key is the kind letter, a zero and 100 + i: parameter 7 has kind M (7 % 5 = 2) and
        // key M0107.
        const QByteArray key = QByteArray(1, kind) + "0" + QByteArray::number(100 + i);
        text += key + "=Parameter " + QByteArray::number(i) + "\r\n" + key + "_v=3\r\n";
        // Only kind R gets numbered choices, here two of them.
        if (kind == 'R')
            text += key + "_1=one\r\n" + key + "_2=two\r\n";
    }
    QFile f(path);
    // A short write counts as failure too, since the byte count must equal the length of the text.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Depends on nothing but kind and index, so Run can fill the modem with these values and work them
// out again for the comparison at the end.
QByteArray ValueFor(char kind, int i)
{
    switch (kind) {
    case 'B': return QByteArray::number(i % 256);
    // Multiplying by 311 spreads the values over both bytes: i = 6 gives 1866. The largest W
    // index, 196, gives 60956, still below the modulus.
    case 'W': return QByteArray::number(i * 311 % 65536);
    case 'M': return i % 2 ? "1" : "0";
    case 'R': return "1";
    default: return "text" + QByteArray::number(i);
    }
}

// Points at a local of main, which sets it before the first Run.
TempProgramIni* g_ini = nullptr;

double WireMs(long long bytes)
{
    // A byte takes ten bits on the wire (start, eight data, stop), so 960 bytes at 9600 bit/s take
    // 1000 ms.
    return double(bytes) * 10.0 * 1000.0 / kBaud;
}
} // namespace

// One transmit and one receive with the port ticking every tickMs.
bool Run(const QString& kmf, int tickMs)
{
    IniFile file(kmf);
    const QList<KmfParameter> params = ReadKmfParameters(file);
    const ModemTypeInfo type = ReadKmfTypeInfo(file);

    ModemNetwork net;
    net.SingleMode = true;
    auto* modem = new Modem;
    modem->Name = "BENCH";
    modem->TypeName = type.TypeName;
    modem->Version = type.Version;
    modem->Settings = type.Settings;
    // The value depends on the index in the file's reading order; the check after the transfer
    // uses the same index again.
    for (int i = 0; i < params.size(); ++i)
        modem->SetParameter(params[i].Kind, params[i].Class, ValueFor(params[i].Kind, i), 1, true);
    net.Append(modem);
    net.ActiveModem = modem;

    ConfigModemSimConfig config;
    config.typeText = type.TypeName + "/bench";
    config.version = type.Version;
    // The simulated modem uses the same baud rate and answer delay as the bound below, so the
    // ratio compares like with like.
    config.pace = true;
    config.baud = kBaud;
    config.answerDelayMs = kAnswerDelayMs;
    ConfigModemSim sim(config);
    // COM1 is mapped to the simulator's terminal before the port below is opened under that
    // number.
    if (!sim.IsOpen() || !g_ini->MapCom(1, sim.SlavePath())) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return false;
    }
    sim.Start();

    TCommPort port;
    port.SetPortin_nro(TCommPort::COM1);
    port.Settaustaajo(true);
    port.Setvaliaika(tickMs);
    port.SetRX_puskurin_koko(1024);
    port.SetRX_notify(1024);
    // The transfer refers to net, link and board, so it is declared after them and destroyed
    // before them.
    PtyPort link(port);
    Quiet board;
    ConfigTransfer transfer(net, link, board);
    board.transfer = &transfer;
    // The program's own work: every received batch handled, requests built
    // and queued from there.
    qint64 ownNs = 0;
    int ticks = 0;
    // With the transfer as context object, the connection ends when the transfer is destroyed.
    QObject::connect(&port, &TCommPort::tulleet_merkit, &transfer, [&](TCommPort* p) {
        QElapsedTimer own;
        own.start();
        transfer.Received(p->TakeReceived());
        // Counts only the time spent in this handler; the first request of each phase, built in
        // TransmitValues or ReceiveValues, is not included.
        ownNs += own.nsecsElapsed();
        ++ticks;
    });
    RecordingAnswerer answers;

    QElapsedTimer clock;
    clock.start();
    transfer.TransmitValues();
    bool done = Wait(board, transfer);
    const qint64 transmitMs = clock.elapsed();
    // The simulator's counters run on over both phases, so this snapshot is subtracted later to
    // get the receive phase alone.
    const ConfigModemSim::Report afterTransmit = sim.Snapshot();
    clock.restart();
    transfer.ReceiveValues();
    // Wait stands before done in the condition, so the receive phase is waited for even when the
    // transmit phase timed out.
    done = Wait(board, transfer) && done;
    const qint64 receiveMs = clock.elapsed();
    sim.Stop();
    const ConfigModemSim::Report r = sim.Snapshot();

    // The simulated EEPROM must hold one entry per parameter before the values themselves are
    // compared.
    bool same = r.eeprom.size() == params.size();
    for (int i = 0; same && i < params.size(); ++i)
        same = modem->Parameters()[size_t(i)].Value == ValueFor(params[i].Kind, i);

    // Stop and wait means that the times add up: 960 bytes out, 480 back and 10 answers give 1000
    // + 500 + 50 = 1550 ms.
    const auto bound = [](long long toModem, long long toPc, int answered) {
        return WireMs(toModem) + WireMs(toPc) + double(answered) * kAnswerDelayMs;
    };
    const double transmitBound =
        bound(afterTransmit.received.size(), afterTransmit.sentBytes, afterTransmit.answers);
    const double receiveBound =
        bound(r.received.size() - afterTransmit.received.size(),
              r.sentBytes - afterTransmit.sentBytes, r.answers - afterTransmit.answers);
    std::printf("port tick %d ms:\n", tickMs);
    std::printf("  %-9s %8s %8s %8s %10s %10s %7s\n", "phase", "to modem", "to PC", "answers",
                "bound ms", "run ms", "ratio");
    std::printf("  %-9s %8d %8d %8d %10.1f %10lld %7.3f\n", "transmit",
                int(afterTransmit.received.size()), afterTransmit.sentBytes, afterTransmit.answers,
                transmitBound, (long long)transmitMs, transmitMs / transmitBound);
    std::printf("  %-9s %8d %8d %8d %10.1f %10lld %7.3f\n", "receive",
                int(r.received.size() - afterTransmit.received.size()),
                r.sentBytes - afterTransmit.sentBytes, r.answers - afterTransmit.answers,
                receiveBound, (long long)receiveMs, receiveMs / receiveBound);
    const double total = transmitBound + receiveBound;
    const double run = double(transmitMs + receiveMs);
    // A ratio of 1.050 prints as 5.00 % added to the bound.
    std::printf("  %-9s %8s %8s %8s %10.1f %10.0f %7.3f  (run adds %.2f %%)\n", "total", "", "",
                "", total, run, run / total, 100.0 * (run / total - 1));
    std::printf("  transfer's own work: %.3f ms in %d ticks (%.3f %% of the bound)\n",
                ownNs / 1e6, ticks, 100.0 * ownNs / 1e6 / total);
    std::printf("  commands %s; values read back %s; ended %s\n",
                qPrintable(sim.CommandTrail()), same ? "equal" : "DIFFERENT",
                done ? "normally" : "BY TIME-OUT");
    // Speed does not decide the result; only a normal end and matching values do.
    return done && same;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TempProgramIni ini;
    g_ini = &ini;
    const QString kmf = ini.FilePath("bench200.kmf");
    if (!WriteDefinition(kmf)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(kmf));
        return 1;
    }
    std::printf("transfer benchmark: %d parameters from a definition file, %d bit/s paced "
                "(10 bits a byte), %d ms answer delay\n",
                kParameters, kBaud, kAnswerDelayMs);
    // The board's port ticks every 20 ms; 1 ms shows what the tick costs.
    const bool board = Run(kmf, 20);
    // Both results are stored before they are combined, so a failed first run does not skip the
    // second.
    const bool fast = Run(kmf, 1);
    return board && fast ? 0 : 1;
}
