// The serial port component against real pseudo-terminals (the test plays the
// device on the master side) and, for what ptys cannot show (modem lines,
// refusals, reads that go pending), against the fake device.
#include "platform/fakeserial.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Shared by the refusal texts, right after "Port COMn:". A failed open puts the device's reason
// after it, so the tests on real ports compare the start of the message, while openFailures
// compares the whole text.
const QString kBusy = QStringLiteral(" doesn't exist or already in use !");

// Points COM<n> at path in the test's program ini file.
void MapCom(int n, const QString& path)
{
    IniFile(ProgramIniPath()).WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), path);
}

// A component set up like the terminal's: background mode, 20 ms ticks.
void MakeTerminalLike(TCommPort& port, int n)
{
    port.SetPortin_nro(TCommPort::TPortnro(n - 1));
    port.SetBaudrate(TCommPort::br__9600);
    port.SetRX_puskurin_koko(1024);
    port.SetRX_notify(1024);
    port.SetDTRmode(TCommPort::dtrENABLE);
    port.Setvaliaika(20);
    port.Settaustaajo(true);
}

}  // namespace

class TstCommPort : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init()
    {
        qputenv("KELVAT_INI", dir_.filePath("prog.ini").toLocal8Bit());
        QFile::remove(dir_.filePath("prog.ini"));
    }
    void cleanup() { SetSerialDeviceFactory(SerialDeviceFactory()); }

    void initialValues()
    {
        TCommPort p;
        // Several fake device tests open a port without choosing a number and then look at bank
        // port 2, so they depend on this default.
        QCOMPARE(p.Portin_nro(), TCommPort::COM2);
        QCOMPARE(p.Baudrate(), TCommPort::br__9600);
        QCOMPARE(p.Databits(), TCommPort::db_8_Eight);
        QCOMPARE(p.pariteetti(), TCommPort::_pbNone);
        QCOMPARE(p.Stopbits(), TCommPort::sbOne);
        QCOMPARE(p.RX_puskurin_koko(), 512);
        QCOMPARE(p.TX_puskurin_koko(), 512);
        QCOMPARE(p.RX_notify(), 1);
        QCOMPARE(p.TX_notify(), 1);
        QCOMPARE(p.Kattely(), TCommPort::fcNone);
        QCOMPARE(int(p.xon_char()), 17);
        QCOMPARE(int(p.xoff_char()), 19);
        QCOMPARE(p.DTRmode(), TCommPort::dtrDISABLE);
        QCOMPARE(p.RTSmode(), TCommPort::rtsDISABLE);
        QVERIFY(!p.DTRline() && !p.RTSline());
        QCOMPARE(p.Eventit(), TCommPort::TCommEvents());
        QCOMPARE(p.valiaika(), 200);
        // Without background mode an open port neither reads nor writes by itself;
        // queuedAtCloseNotSentToNextOpen and tickOnClosedPortDoesNothing build on that.
        QVERIFY(!p.taustaajo());
        QVERIFY(!p.IsOpen());
        QCOMPARE(p.IoState(), 0);
        QCOMPARE(p.ReceivedCount(), 0);
        QCOMPARE(p.TxCount(), 0);
    }

    // A notify limit never exceeds its buffer here, whichever of the two is set last. 2000 against
    // a buffer of 1024 becomes 1024, and shrinking the buffer to 100 pulls the limit down to 100.
    // Growing the buffer to 1000 doesn't bring the earlier limit back. The sending side works
    // alike: 900 against the default 512 becomes 512.
    void notifyLimits()
    {
        TCommPort p;
        p.SetRX_puskurin_koko(1024);
        p.SetRX_notify(2000);
        QCOMPARE(p.RX_notify(), 1024);
        p.SetRX_puskurin_koko(100);
        QCOMPARE(p.RX_notify(), 100);
        p.SetRX_puskurin_koko(1000);
        QCOMPARE(p.RX_notify(), 100);
        p.SetTX_notify(900);
        QCOMPARE(p.TX_notify(), 512);
    }

    void eventBits()
    {
        using P = TCommPort;
        QCOMPARE(P::EventBits(P::ceRxChar | P::ceTxEmpty), uint32_t(0x0005));
        QCOMPARE(P::EventBits(P::cdRlsd), uint32_t(0));
        QCOMPARE(P::EventBits(P::ceRlsds), uint32_t(0x0020));
        QCOMPARE(P::EventBits(P::ceRxFlag | P::ceCts | P::ceDsr | P::ceBreak | P::ceErr | P::ceRing),
                 uint32_t(0x01DA));
    }

    void openCloseIdempotent()
    {
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        MapCom(5, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 5);
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        QVERIFY(p.BackgroundRunning());
        QCOMPARE(p.IoState(), int(TCommPort::ReadWanted));
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        QVERIFY(!p.BackgroundRunning());
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        p.SetActive(true);  // the port was let go properly
        QVERIFY(p.IsOpen());
        QCOMPARE(answers.Texts(), QStringList());
    }

    void missingDeviceRefused()
    {
        MapCom(8, dir_.filePath("no-such-tty"));
        RecordingAnswerer answers;
        TCommPort p;
        p.SetPortin_nro(TCommPort::COM8);
        p.SetActive(true);
        QVERIFY(!p.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        const QString text = answers.Texts().first();
        QVERIFY2(text.startsWith(QStringLiteral("Port COM8:") + kBusy), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("No such file")), qPrintable(text));  // the reason is told
    }

    void secondComponentRefused()
    {
        PtyPair pty;
        MapCom(3, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort a;
        TCommPort b;
        MakeTerminalLike(a, 3);
        MakeTerminalLike(b, 3);
        a.SetActive(true);
        QVERIFY(a.IsOpen());
        b.SetActive(true);
        QVERIFY(!b.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts().first().startsWith(QStringLiteral("Port COM3:") + kBusy));
        a.SetActive(false);
        b.SetActive(true);
        QVERIFY(b.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
    }

    void secondProcessRefused()
    {
        PtyPair pty;
        MapCom(4, pty.SlavePath());
        const QString holder = qEnvironmentVariable("KELVAT_TEST_BIN") + QStringLiteral("/portholder/portholder");
        if (!QFile::exists(holder))
            QSKIP("portholder tool not built");
        RecordingAnswerer answers;

        // Another program holds the port: refused, then taken once it lets go.
        QProcess other;
        other.start(holder, {QStringLiteral("4"), QStringLiteral("hold")});
        QVERIFY(other.waitForStarted(10000));
        QVERIFY(other.waitForReadyRead(20000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("open"));
        TCommPort p;
        MakeTerminalLike(p, 4);
        p.SetActive(true);
        QVERIFY(!p.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts().first().startsWith(QStringLiteral("Port COM4:") + kBusy));
        other.closeWriteChannel();  // the holder ends when its input ends
        QVERIFY(other.waitForFinished(20000));
        p.SetActive(true);
        QVERIFY(p.IsOpen());

        // And the other way round: our open keeps the other program out.
        QProcess late;
        late.start(holder, {QStringLiteral("4"), QStringLiteral("try")});
        QVERIFY(late.waitForFinished(20000));
        QVERIFY(late.readAllStandardOutput().startsWith("refused"));
    }

    void receivesInMainThread()
    {
        PtyPair pty;
        MapCom(6, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 6);
        QByteArray gathered;
        int emptyReads = 0;
        bool copiesAlike = true;
        bool nullForNothing = true;
        bool inMainThread = true;
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* sender) {
            inMainThread = inMainThread && QThread::currentThread() == qApp->thread() && sender == &p;
            const int n = sender->ReceivedCount();
            const QByteArray first = sender->TakeReceived();
            const QByteArray second = sender->TakeReceived();
            copiesAlike = copiesAlike && first == second && first.size() == n;
            if (n == 0) {
                ++emptyReads;
                nullForNothing = nullForNothing && first.isNull();
            }
            gathered += first;
        });
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        QVERIFY(SpinUntil([&] { return emptyReads >= 2; }, 20000));
        const QByteArray data = QByteArray("hello\0world\xff\x00\xfe", 14) + QByteArray(3000, 'x');
        QVERIFY(pty.Write(data));
        QVERIFY(SpinUntil([&] { return gathered.size() >= data.size(); }, 20000));
        QCOMPARE(gathered, data);
        QVERIFY(inMainThread);
        QVERIFY(copiesAlike);
        QVERIFY(nullForNothing);
        QCOMPARE(answers.Texts(), QStringList());
    }

    void sendsQueuedBytes()
    {
        PtyPair pty;
        MapCom(7, pty.SlavePath());
        TCommPort p;
        MakeTerminalLike(p, 7);
        QList<int> txCounts;
        connect(&p, &TCommPort::lahteneet_merkit, this, [&](TCommPort* s) { txCounts << s->TxCount(); });
        p.SetActive(true);
        p.QueueWrite(QByteArray("abc", 3));
        p.QueueWrite(QByteArray("\0de", 3));
        QCOMPARE(p.TxCount(), 6);
        QCOMPARE(pty.Read(6, 20000), QByteArray("abc\0de", 6));
        QVERIFY(SpinUntil([&] { return !txCounts.isEmpty(); }, 20000));
        QCOMPARE(txCounts.first(), 6);  // still counted while the handler runs
        QVERIFY(SpinUntil([&] { return p.TxCount() == 0; }, 20000));

        // Queued bytes of nothing still make a write and a notification.
        txCounts.clear();
        p.QueueWrite(QByteArray());
        QVERIFY(SpinUntil([&] { return !txCounts.isEmpty(); }, 20000));
        QCOMPARE(txCounts.first(), 0);
    }

    void queuedInHandlerLeaveInSameTick()
    {
        PtyPair pty;
        MapCom(2, pty.SlavePath());
        TCommPort p;
        MakeTerminalLike(p, 2);
        QStringList log;
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* s) {
            if (s->ReceivedCount() == 0) {
                log << QStringLiteral("nothing");
                return;
            }
            log << QStringLiteral("rx");
            s->QueueWrite(QByteArray("ACK:") + s->TakeReceived());
        });
        connect(&p, &TCommPort::lahteneet_merkit, this, [&](TCommPort*) { log << QStringLiteral("tx"); });
        p.SetActive(true);
        QVERIFY(pty.Write("Q"));
        QCOMPARE(pty.Read(5, 20000), QByteArray("ACK:Q"));
        QVERIFY(SpinUntil([&] { return log.contains(QStringLiteral("tx")); }, 20000));
        // No read came between the one that queued and the write: the same tick.
        const int rx = int(log.indexOf(QStringLiteral("rx")));
        QVERIFY(rx >= 0);
        QCOMPARE(log.value(rx + 1), QStringLiteral("tx"));
    }

    void bytesQueuedWhileWritePendingNotLost()
    {
        PtyPair pty;
        MapCom(9, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 9);
        p.SetActive(true);
        // More than the pty takes at once, and far more than TX_puskurin_koko:
        // the write goes pending while the master side does not read.
        QByteArray big;
        for (int i = 0; i < 300000; ++i)
            big.append(char('A' + i % 26));
        p.QueueWrite(big);
        QVERIFY(SpinUntil([&] { return (p.IoState() & TCommPort::WritePending) != 0; }, 20000));
        p.QueueWrite("tail-1|");
        p.QueueWrite("tail-2");
        const QByteArray want = big + "tail-1|tail-2";
        QCOMPARE(p.TxCount(), int(want.size()));
        const QByteArray got = pty.Read(int(want.size()), 60000);
        QCOMPARE(got.size(), want.size());
        QVERIFY(got == want);
        QVERIFY(SpinUntil([&] { return p.TxCount() == 0; }, 20000));
        QCOMPARE(answers.Texts(), QStringList());
    }

    void queuedAtCloseNotSentToNextOpen()
    {
        PtyPair pty;
        MapCom(1, pty.SlavePath());
        TCommPort p;
        p.SetPortin_nro(TCommPort::COM1);
        p.SetActive(true);  // no background mode: nothing is written
        QVERIFY(p.IsOpen());
        p.QueueWrite("stale bytes");
        QCOMPARE(p.TxCount(), 11);
        p.SetActive(false);
        QCOMPARE(p.TxCount(), 0);
        p.QueueWrite("closed");  // dropped: the port is closed
        QCOMPARE(p.TxCount(), 0);
        MakeTerminalLike(p, 1);
        p.SetActive(true);
        p.QueueWrite("fresh");
        QCOMPARE(pty.Read(5, 20000), QByteArray("fresh"));
        QCOMPARE(pty.Read(0, 200), QByteArray());
    }

    void deviceGoneClosesOnce()
    {
        auto pty = std::make_unique<PtyPair>();
        MapCom(1, pty->SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 1);
        p.Setvaliaika(5);
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        pty->CloseMaster();
        QVERIFY(SpinUntil([&] { return !p.IsOpen(); }, 20000));
        SpinEvents(100);
        QCOMPARE(answers.Texts().size(), 1);
        QCOMPARE(answers.Texts().first(), QStringLiteral("Port COM1: stopped working and has been closed !"));
        QVERIFY(!p.BackgroundRunning());
    }

    void refusedSettingsLeaveOpenWithoutThreads()
    {
        // A pseudo-terminal forces 8 data bits: 7 is refused when read back.
        PtyPair pty;
        MapCom(12, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        p.SetPortin_nro(TCommPort::TPortnro(11));
        p.Settaustaajo(true);
        p.SetDatabits(TCommPort::db_7_Seven);
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        QVERIFY(!p.BackgroundRunning());
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("Port COM12: can't change it's parameters !")});
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
    }

    void refusedSetterOnOpenPort()
    {
        PtyPair pty;
        MapCom(2, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.SetActive(true);
        p.Setpariteetti(TCommPort::pbEven);
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("Port COM2 can't set it's parameter ! ")});
        QCOMPARE(p.pariteetti(), TCommPort::pbEven);  // the property holds the new value
        // The stored block keeps the refused parity, so it goes back first.
        p.Setpariteetti(TCommPort::_pbNone);
        answers.Clear();
        p.SetBaudrate(TCommPort::br256000);  // ptys keep any rate
        QCOMPARE(answers.Texts(), QStringList());
        QVERIFY(pty.Write("still working"));
        QByteArray got;
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* s) { got += s->TakeReceived(); });
        QVERIFY(SpinUntil([&] { return got == "still working"; }, 20000));
    }
};

QTEST_MAIN(TstCommPort)
#include "tst_commport.moc"
