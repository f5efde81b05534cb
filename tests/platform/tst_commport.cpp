// The serial port component against real pseudo-terminals (the test plays the
// device on the master side) and, for what ptys cannot show (modem lines,
// refusals, reads that go pending), against the fake device.
#include "platform/fakeserial.h"
#include "platform/postedmessage.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "terminal/portoptions.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <thread>

namespace
{

// Starts with a blank because it follows "Port COM<n>:". The tests compare it as a prefix where
// the system's reason comes after it.
const QString kBusy = QStringLiteral(" doesn't exist or already in use !");

// A component on COM<n> set up as the terminal's form sets it: background
// mode, 20 ms ticks.
void MakeTerminalLike(TCommPort& port, int n)
{
    // The port property counts from 0, so COM5 is the value 4.
    port.SetPortin_nro(TCommPort::TPortnro(n - 1));
    SetTerminalFormValues(port);
}

} // namespace

// Each test builds its own component and maps a COM number to a fresh pseudo-terminal, or installs
// the fake bank. RecordingAnswerer collects the message texts, so an empty list proves that no
// message came up. Component events need the Qt event loop, which is why the tests wait with
// SpinUntil() or SpinEvents() and not with a plain sleep.
class TstCommPort : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;

private slots:
    // Port mappings of one test must not reach the next.
    void init() { ini_.Remove(); }
    // Runs after a failed test as well, so an empty factory replaces whatever the test had
    // installed before the next one opens a port.
    void cleanup() { SetSerialDeviceFactory(SerialDeviceFactory()); }

    // These are the values of a bare component, without the terminal form's settings. Several
    // tests below rely on them, for example on COM2 being the port and on background mode being
    // off.
    void initialValues()
    {
        TCommPort p;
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
        QVERIFY(!p.taustaajo());
        QVERIFY(!p.IsOpen());
        QCOMPARE(p.IoState(), 0);
        QCOMPARE(p.ReceivedCount(), 0);
        QCOMPARE(p.TxCount(), 0);
    }

    // A notify level is cut to its buffer's size, and shrinking the buffer pulls it down, but
    // growing does not raise it again: 2000 becomes 1024, a buffer of 100 makes it 100, and a
    // buffer of 1000 leaves it at 100. The transmit level of 900 is cut to the default buffer of
    // 512.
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

    // The bits are those of the Win32 EV_ masks: 0x0001 and 0x0004 give 0x0005, and the last group
    // adds up 0x02, 0x08, 0x10, 0x40, 0x80 and 0x100 to 0x01DA. cdRlsd yields no bit; ceRlsds is
    // the one that maps to 0x0020.
    void eventBits()
    {
        using P = TCommPort;
        QCOMPARE(P::EventBits(P::ceRxChar | P::ceTxEmpty), uint32_t(0x0005));
        QCOMPARE(P::EventBits(P::cdRlsd), uint32_t(0));
        QCOMPARE(P::EventBits(P::ceRlsds), uint32_t(0x0020));
        QCOMPARE(
            P::EventBits(P::ceRxFlag | P::ceCts | P::ceDsr | P::ceBreak | P::ceErr | P::ceRing),
            uint32_t(0x01DA));
    }

    // Opening an open port and closing a closed one must change nothing and raise no message.
    void openCloseIdempotent()
    {
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(ini_.MapCom(5, pty.SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 5);
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        QVERIFY(p.BackgroundRunning());
        // No event loop has run since the open, so the first read is wanted but not yet under way.
        QCOMPARE(p.IoState(), int(TCommPort::ReadWanted));
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        QVERIFY(!p.BackgroundRunning());
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
        p.SetActive(true); // the port was let go properly
        QVERIFY(p.IsOpen());
        QCOMPARE(answers.Texts(), QStringList());
    }

    void missingDeviceRefused()
    {
        QVERIFY(ini_.MapCom(8, ini_.FilePath("no-such-tty")));
        RecordingAnswerer answers;
        TCommPort p;
        p.SetPortin_nro(TCommPort::COM8);
        p.SetActive(true);
        QVERIFY(!p.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        const QString text = answers.Texts().first();
        // The message goes on after the fixed text with the reason from the system, so just its
        // start is compared.
        QVERIFY2(text.startsWith(QStringLiteral("Port COM8:") + kBusy), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("No such file")),
                 qPrintable(text)); // the reason is told
    }

    void secondComponentRefused()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(3, pty.SlavePath()));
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
        // Closing the first component has to release the port at once, as the second opens it in
        // the next step.
        a.SetActive(false);
        b.SetActive(true);
        QVERIFY(b.IsOpen());
        // Still the one message of the refused attempt: the successful open added none.
        QCOMPARE(answers.Texts().size(), 1);
    }

    void secondProcessRefused()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(4, pty.SlavePath()));
        // With the variable unset the path has no directory in front, the file is not found and
        // the test is skipped instead of failing.
        const QString holder =
            qEnvironmentVariable("KELVAT_TEST_BIN") + QStringLiteral("/portholder/portholder");
        if (!QFile::exists(holder))
            QSKIP("portholder tool not built");
        RecordingAnswerer answers;

        // Another program holds the port: refused, then taken once it lets go.
        QProcess other;
        other.start(holder, {QStringLiteral("4"), QStringLiteral("hold")});
        QVERIFY(other.waitForStarted(10000));
        // The holder's line is the signal that it has the port. Without this wait our own open
        // could come first and the refusal would not be tested.
        QVERIFY(other.waitForReadyRead(20000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("open"));
        TCommPort p;
        MakeTerminalLike(p, 4);
        p.SetActive(true);
        QVERIFY(!p.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts().first().startsWith(QStringLiteral("Port COM4:") + kBusy));
        other.closeWriteChannel(); // the holder ends when its input ends
        QVERIFY(other.waitForFinished(20000));
        p.SetActive(true);
        QVERIFY(p.IsOpen());

        // And the other way round: our open keeps the other program out.
        QProcess late;
        // Our component still holds the port here, so the helper has to report a refusal.
        late.start(holder, {QStringLiteral("4"), QStringLiteral("try")});
        QVERIFY(late.waitForFinished(20000));
        QVERIFY(late.readAllStandardOutput().startsWith("refused"));
    }

    void receivesInMainThread()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(6, pty.SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 6);
        QByteArray gathered;
        int emptyReads = 0;
        bool copiesAlike = true;
        bool nullForNothing = true;
        bool inMainThread = true;
        // The handler takes the bytes twice on purpose: TakeReceived() hands out a copy and
        // consumes nothing, so both must be equal and as long as ReceivedCount(). The findings go
        // into flags that are checked after the loop, because a QVERIFY in the lambda would just
        // leave the lambda.
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* sender) {
            inMainThread =
                inMainThread && QThread::currentThread() == qApp->thread() && sender == &p;
            const int n = sender->ReceivedCount();
            const QByteArray first = sender->TakeReceived();
            const QByteArray second = sender->TakeReceived();
            copiesAlike = copiesAlike && first == second && first.size() == n;
            // A tick that found no input raises the event too, with a count of 0 and a null array.
            if (n == 0) {
                ++emptyReads;
                nullForNothing = nullForNothing && first.isNull();
            }
            gathered += first;
        });
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        // Two empty reads before any input show that idle ticks raise the event.
        QVERIFY(SpinUntil([&] { return emptyReads >= 2; }, 20000));
        // The explicit length of 14 keeps the zero bytes, at which a plain C string would end.
        // With the 3000 letters the data is 3014 bytes, more than the 1024 byte input queue these
        // settings ask for, so it may come in several reads.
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
        QVERIFY(ini_.MapCom(7, pty.SlavePath()));
        TCommPort p;
        MakeTerminalLike(p, 7);
        QList<int> txCounts;
        connect(&p, &TCommPort::lahteneet_merkit, this,
                [&](TCommPort* s) { txCounts << s->TxCount(); });
        p.SetActive(true);
        // Both calls come before the event loop runs, so the two parts wait together and leave as
        // one write of 6 bytes, the zero byte included.
        p.QueueWrite(QByteArray("abc", 3));
        p.QueueWrite(QByteArray("\0de", 3));
        QCOMPARE(p.TxCount(), 6);
        QCOMPARE(pty.Read(6, 20000), QByteArray("abc\0de", 6));
        QVERIFY(SpinUntil([&] { return !txCounts.isEmpty(); }, 20000));
        QCOMPARE(txCounts.first(), 6); // still counted while the handler runs
        // The count falls to 0 after the handler has returned, hence a second wait.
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
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        TCommPort p;
        MakeTerminalLike(p, 2);
        QStringList log;
        // The handler logs the order of events and answers input from inside the read event, which
        // is how a protocol would reply.
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* s) {
            if (s->ReceivedCount() == 0) {
                log << QStringLiteral("nothing");
                return;
            }
            log << QStringLiteral("rx");
            s->QueueWrite(QByteArray("ACK:") + s->TakeReceived());
        });
        connect(&p, &TCommPort::lahteneet_merkit, this,
                [&](TCommPort*) { log << QStringLiteral("tx"); });
        p.SetActive(true);
        QVERIFY(pty.Write("Q"));
        QCOMPARE(pty.Read(5, 20000), QByteArray("ACK:Q"));
        QVERIFY(SpinUntil([&] { return log.contains(QStringLiteral("tx")); }, 20000));
        // No read came between the one that queued and the write: the same tick.
        const int rx = int(log.indexOf(QStringLiteral("rx")));
        QVERIFY(rx >= 0);
        // A "nothing" or a second "rx" in this place would mean that the reply had waited for a
        // later tick. value() yields an empty string past the end, so a short log fails the
        // comparison without an out-of-range access.
        QCOMPARE(log.value(rx + 1), QStringLiteral("tx"));
    }

    void bytesQueuedWhileWritePendingNotLost()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(9, pty.SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 9);
        p.SetActive(true);
        // More than the pty takes at once, and far more than TX_puskurin_koko:
        // the write goes pending while the master side does not read.
        QByteArray big;
        // The running alphabet makes a lost, doubled or swapped stretch visible, which equal bytes
        // would hide.
        for (int i = 0; i < 300000; ++i)
            big.append(char('A' + i % 26));
        p.QueueWrite(big);
        // The two tails must be queued while the big write is under way; queued earlier they would
        // just join it.
        QVERIFY(SpinUntil([&] { return (p.IoState() & TCommPort::WritePending) != 0; }, 20000));
        p.QueueWrite("tail-1|");
        p.QueueWrite("tail-2");
        const QByteArray want = big + "tail-1|tail-2";
        // The count covers the pending write and what waits behind it: 300000 + 7 + 6 = 300013.
        // Bytes the pseudo-terminal has already taken are not subtracted until the write
        // completes.
        QCOMPARE(p.TxCount(), int(want.size()));
        // Reading the master side makes room, so the pending write can finish and the tails can
        // follow.
        const QByteArray got = pty.Read(int(want.size()), 60000);
        QCOMPARE(got.size(), want.size());
        QVERIFY(got == want);
        QVERIFY(SpinUntil([&] { return p.TxCount() == 0; }, 20000));
        QCOMPARE(answers.Texts(), QStringList());
    }

    void queuedAtCloseNotSentToNextOpen()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(1, pty.SlavePath()));
        TCommPort p;
        p.SetPortin_nro(TCommPort::COM1);
        p.SetActive(true); // no background mode: nothing is written
        QVERIFY(p.IsOpen());
        p.QueueWrite("stale bytes");
        QCOMPARE(p.TxCount(), 11);
        // Closing throws the queue away, so the count goes from 11 to 0.
        p.SetActive(false);
        QCOMPARE(p.TxCount(), 0);
        p.QueueWrite("closed"); // dropped: the port is closed
        QCOMPARE(p.TxCount(), 0);
        MakeTerminalLike(p, 1);
        p.SetActive(true);
        p.QueueWrite("fresh");
        // Left-over bytes would arrive ahead of these, and the five bytes read would be "stale".
        QCOMPARE(pty.Read(5, 20000), QByteArray("fresh"));
        // Nothing may follow either, such as the text queued while the port was closed.
        QCOMPARE(pty.Read(0, 200), QByteArray());
    }

    void deviceGoneClosesOnce()
    {
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(ini_.MapCom(1, pty->SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 1);
        p.Setvaliaika(5);
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        // Closing the master hangs up the slave, which is how an unplugged adapter looks to the
        // component.
        pty->CloseMaster();
        QVERIFY(SpinUntil([&] { return !p.IsOpen(); }, 20000));
        // About twenty more ticks' time at 5 ms, in which a second message would show up.
        SpinEvents(100);
        QCOMPARE(answers.Texts().size(), 1);
        QCOMPARE(answers.Texts().first(),
                 QStringLiteral("Port COM1: stopped working and has been closed !"));
        QVERIFY(!p.BackgroundRunning());
    }

    // Without empty ticks an idle port raises nothing, yet input, a queued
    // write and a vanished device are each taken up as before.
    void idlePortWithoutEmptyTicks()
    {
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(ini_.MapCom(2, pty->SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.SetEmptyTicks(false);
        int events = 0;
        QByteArray gathered;
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* s) {
            ++events;
            gathered += s->TakeReceived();
        });
        int sent = 0;
        connect(&p, &TCommPort::lahteneet_merkit, this, [&] { ++sent; });
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        SpinEvents(300); // 15 ticks' time
        QCOMPARE(events, 0);

        QVERIFY(pty->Write("ping"));
        QVERIFY(SpinUntil([&] { return gathered == "ping"; }, 20000));
        // Another ten ticks' time: if input switched the empty events back on, the count would go
        // well past 2.
        SpinEvents(200);
        const int afterInput = events;
        QVERIFY(afterInput <= 2); // the read, and perhaps one more for a split arrival

        p.QueueWrite(QByteArray("pong"));
        QCOMPARE(pty->Read(4, 20000), QByteArray("pong"));
        // The notification of a finished write is not an empty tick, so it comes exactly once.
        QVERIFY(SpinUntil([&] { return sent == 1; }, 20000));

        pty->CloseMaster();
        QVERIFY(SpinUntil([&] { return !p.IsOpen(); }, 20000));
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("Port COM2: stopped working and has been closed !")});
    }

    void refusedSettingsLeaveOpenWithoutThreads()
    {
        // A pseudo-terminal forces 8 data bits: 7 is refused when read back.
        PtyPair pty;
        QVERIFY(ini_.MapCom(12, pty.SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        p.SetPortin_nro(TCommPort::TPortnro(11));
        p.Settaustaajo(true);
        p.SetDatabits(TCommPort::db_7_Seven);
        p.SetActive(true);
        // Refused settings do not close the port. It stays open without its background threads, so
        // nothing is read or written by ticks, and the caller closes it as usual.
        QVERIFY(p.IsOpen());
        QVERIFY(!p.BackgroundRunning());
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port COM12: can't change it's parameters !")});
        p.SetActive(false);
        QVERIFY(!p.IsOpen());
    }

    void refusedSetterOnOpenPort()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.SetActive(true);
        // Refused on an open port, with a different text from the one a refused open gives.
        p.Setpariteetti(TCommPort::pbEven);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port COM2 can't set it's parameter ! ")});
        QCOMPARE(p.pariteetti(), TCommPort::pbEven); // the property holds the new value
        // The stored block keeps the refused parity, so it goes back first.
        p.Setpariteetti(TCommPort::_pbNone);
        answers.Clear();
        p.SetBaudrate(TCommPort::br256000); // ptys keep any rate
        QCOMPARE(answers.Texts(), QStringList());
        // Input still arrives after the refusal and the change of rate, so neither has stopped the
        // background work.
        QVERIFY(pty.Write("still working"));
        QByteArray got;
        connect(&p, &TCommPort::tulleet_merkit, this,
                [&](TCommPort* s) { got += s->TakeReceived(); });
        QVERIFY(SpinUntil([&] { return got == "still working"; }, 20000));
    }

    // ---- against the fake device ----

    void openAppliesProperties()
    {
        // The fake stands in for the device and keeps what the component hands to it: the settings
        // block, timeouts, queue sizes, purges and event mask.
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p; // COM2 by default
        MakeTerminalLike(p, 2);
        p.SetKattely(TCommPort::fcXONXOFF);
        p.SetStopbits(TCommPort::sbTwo);
        p.Setpariteetti(TCommPort::pbMark);
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        QCOMPARE(answers.Texts(), QStringList());
        const Dcb d = com2.State();
        QCOMPARE(d.BaudRate, 9600u);
        QCOMPARE(int(d.ByteSize), 8);
        QCOMPARE(int(d.Parity), int(MARKPARITY));
        QCOMPARE(int(d.StopBits), int(TWOSTOPBITS));
        // The XON/XOFF choice switches both directions on; the DSR options stay off.
        QVERIFY(d.fBinary && d.fParity && d.fOutX && d.fInX);
        QVERIFY(!d.fNull && !d.fErrorChar && !d.fOutxDsrFlow && !d.fDsrSensitivity);
        QCOMPARE(int(d.fDtrControl), int(DTR_CONTROL_ENABLE));
        QCOMPARE(int(d.fRtsControl), int(RTS_CONTROL_DISABLE));
        QCOMPARE(int(d.XonLim), 20);
        QCOMPARE(int(d.XoffLim), 5);
        QCOMPARE(int(d.XonChar), 17);
        QCOMPARE(int(d.XoffChar), 19);
        const CommTimeouts t = com2.Timeouts();
        // In the Win32 rules this interval with zero totals makes a read return at once with what
        // has already arrived, so a tick does not block on a quiet line.
        QCOMPARE(t.ReadIntervalTimeout, MAXDWORD);
        QCOMPARE(t.ReadTotalTimeoutMultiplier + t.ReadTotalTimeoutConstant +
                     t.WriteTotalTimeoutMultiplier + t.WriteTotalTimeoutConstant,
                 0u);
        // The input size is the terminal form's value, the output size the component's default.
        QCOMPARE(com2.InQueue(), 1024);
        QCOMPARE(com2.OutQueue(), 512);
        // Both buffers are cleared once each at the open, receive first.
        QCOMPARE(com2.Purges(), (QList<uint32_t>{PURGE_RXCLEAR, PURGE_TXCLEAR}));
        QCOMPARE(com2.Mask(), 0u);
    }

    // The first three columns are the modes set on the component, the rest what the settings block
    // must then hold. "xonxoff" stands for both directions.
    void handshakeToDcb_data()
    {
        QTest::addColumn<int>("dtr");
        QTest::addColumn<int>("rts");
        QTest::addColumn<int>("flow");
        QTest::addColumn<int>("dtrControl");
        QTest::addColumn<int>("rtsControl");
        QTest::addColumn<bool>("cts");
        QTest::addColumn<bool>("xonxoff");
        using P = TCommPort;
        QTest::newRow("none") << int(P::dtrDISABLE) << int(P::rtsDISABLE) << int(P::fcNone)
                              << int(DTR_CONTROL_DISABLE) << int(RTS_CONTROL_DISABLE) << false
                              << false;
        QTest::newRow("enable") << int(P::dtrENABLE) << int(P::rtsENABLE) << int(P::fcNone)
                                << int(DTR_CONTROL_ENABLE) << int(RTS_CONTROL_ENABLE) << false
                                << false;
        QTest::newRow("hardware") << int(P::dtrENABLE) << int(P::rtsHANDSHAKE) << int(P::fcNone)
                                  << int(DTR_CONTROL_ENABLE) << int(RTS_CONTROL_HANDSHAKE) << true
                                  << false;
        QTest::newRow("dtr handshake")
            << int(P::dtrHANDSHAKE) << int(P::rtsDISABLE) << int(P::fcXONXOFF)
            << int(DTR_CONTROL_HANDSHAKE) << int(RTS_CONTROL_DISABLE) << false << true;
        // Toggle leaves the CTS flag as it was (here: on from "hardware").
        QTest::newRow("toggle") << int(P::dtrENABLE) << int(P::rtsTOGGLE) << int(P::fcNone)
                                << int(DTR_CONTROL_ENABLE) << int(RTS_CONTROL_TOGGLE) << true
                                << false;
    }
    void handshakeToDcb()
    {
        QFETCH(int, dtr);
        QFETCH(int, rts);
        QFETCH(int, flow);
        TCommPort p;
        // This first pass switches CTS flow control on, so the rows start from the same state:
        // "none" and "enable" must clear the flag, while "toggle" must leave it set.
        p.SetRTSmode(TCommPort::rtsHANDSHAKE);
        p.HandshakeToDcb();
        p.SetDTRmode(TCommPort::TDtr(dtr));
        p.SetRTSmode(TCommPort::TRts(rts));
        p.SetKattely(TCommPort::TFlowControl(flow));
        // The port is closed throughout; the call fills the stored block, which the next open
        // would use.
        p.HandshakeToDcb();
        const Dcb& d = p.StoredDcb();
        QTEST(int(d.fDtrControl), "dtrControl");
        QTEST(int(d.fRtsControl), "rtsControl");
        QTEST(d.fOutxCtsFlow, "cts");
        QTEST(d.fOutX, "xonxoff");
        QTEST(d.fInX, "xonxoff");
        QVERIFY(!d.fOutxDsrFlow && !d.fDsrSensitivity);
    }

    // The two flags give three outcomes: the open is refused, the port is open without background
    // threads, or it is open and running in spite of the message. Failures up to reading the state
    // refuse, refused settings stop before the threads, and later ones are merely reported.
    void openFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("threads");
        const QString port = QStringLiteral("Port COM2:");
        QTest::newRow("no device")
            << "open" << port + kBusy + "\n/dev/fake: No such device" << false << false;
        QTest::newRow("queue sizes") << "setup" << port + kBusy << false << false;
        QTest::newRow("state unreadable")
            << "getstate" << port + " cant give it's parameter !" << false << false;
        QTest::newRow("settings refused")
            << "refuse" << port + " can't change it's parameters !" << true << false;
        QTest::newRow("1.5 stop bits")
            << "stop15" << port + " can't change it's parameters !" << true << false;
        QTest::newRow("event mask")
            << "mask" << port + " can't start givin event monitoring !" << true << true;
        QTest::newRow("rx purge") << "purgerx"
                                  << "Rx buffer purge failed" << true << true;
        QTest::newRow("tx purge") << "purgetx"
                                  << "Tx buffer purge failed" << true << true;
    }
    void openFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, open);
        QFETCH(bool, threads);
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        // One fault is armed per row. "stop15" arms none in the fake, as the setting itself is
        // what gets refused.
        com2.failOpen = fault == "open";
        com2.failSetup = fault == "setup";
        com2.failGetState = fault == "getstate";
        if (fault == "refuse")
            com2.refuse = [](const Dcb&) { return true; };
        com2.failCommMask = fault == "mask";
        com2.failPurgeRx = fault == "purgerx";
        com2.failPurgeTx = fault == "purgetx";
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        if (fault == "stop15")
            p.SetStopbits(TCommPort::sbOnePointFive);
        p.SetActive(true);
        // Comparing the whole list also proves that no second message follows the first.
        QCOMPARE(answers.Texts(), QStringList{message});
        QCOMPARE(p.IsOpen(), open);
        QCOMPARE(com2.IsOpen(), open); // a failed open releases the port
        QCOMPARE(p.BackgroundRunning(), threads);
        if (open && !threads)
            QVERIFY(com2.Purges().isEmpty()); // the open ended at the settings
        p.SetActive(false);
        QVERIFY(!com2.IsOpen());
    }

    void linesFollowModes()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        TCommPort p;
        p.SetDTRmode(TCommPort::dtrENABLE);
        p.SetRTSline(true); // closed: only stored
        p.SetDTRline(false);
        QVERIFY(com2.Lines().isEmpty());
        // At the open the modes decide the lines, and the levels stored while the port was closed
        // do not count: DTR goes on although DTRline was set to false, RTS stays off although
        // RTSline was set to true.
        p.SetActive(true);
        QVERIFY(com2.Dtr());  // DTRmode enable
        QVERIFY(!com2.Rts()); // RTSmode disable, whatever RTSline said
        // The open has already changed lines, so the two setters are checked from this index on.
        const int before = int(com2.Lines().size());
        p.SetRTSline(true);
        p.SetDTRline(false);
        QVERIFY(com2.Rts());
        QVERIFY(!com2.Dtr());
        const QList<FakeLineChange> lines = com2.Lines();
        QCOMPARE(lines.size(), before + 2);
        QCOMPARE(lines.at(before).line, 'R');
        QVERIFY(lines.at(before).level);
        QCOMPARE(lines.at(before + 1).line, 'D');
        QVERIFY(!lines.at(before + 1).level);
        // The recorded times must not run backwards.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines.at(i).ms >= lines.at(i - 1).ms);
        // Closing drops both lines, even the RTS that was raised by hand.
        p.SetActive(false);
        QVERIFY(!com2.Dtr() && !com2.Rts());
    }

    // There are two settings blocks: the live one in the device and the stored one kept from the
    // open. The RTS and DTR mode setters change the live block and leave the stored one alone,
    // while a new baud rate goes into the stored block, which is then written as a whole. The
    // handshake chosen since the open is lost that way, and this test pins that down.
    void rtsModeThenBaudRateRestoresOpenHandshake()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p;
        p.SetActive(true);
        p.SetRTSmode(TCommPort::rtsHANDSHAKE);
        QCOMPARE(int(com2.State().fRtsControl), int(RTS_CONTROL_HANDSHAKE));
        QVERIFY(com2.State().fOutxCtsFlow);
        QCOMPARE(int(p.StoredDcb().fRtsControl), int(RTS_CONTROL_DISABLE));
        QVERIFY(com2.Rts());
        p.SetDTRmode(TCommPort::dtrENABLE);
        QCOMPARE(int(com2.State().fDtrControl), int(DTR_CONTROL_ENABLE));
        QCOMPARE(int(com2.State().fRtsControl), int(RTS_CONTROL_HANDSHAKE)); // the live block
        p.SetBaudrate(TCommPort::br_19200);
        QCOMPARE(com2.State().BaudRate, 19200u);
        QCOMPARE(int(com2.State().fRtsControl), int(RTS_CONTROL_DISABLE));
        QCOMPARE(int(com2.State().fDtrControl), int(DTR_CONTROL_DISABLE));
        QVERIFY(!com2.State().fOutxCtsFlow);
        // The line follows the restored mode, so RTS drops together with the handshake.
        QVERIFY(!com2.Rts());
        // The change of rate must not disturb the timeouts that the ticks rely on.
        QCOMPARE(com2.Timeouts().ReadIntervalTimeout, MAXDWORD);
        QCOMPARE(answers.Texts(), QStringList());
    }

    void settersOnOpenPort()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p;
        p.SetActive(true);
        p.SetDatabits(TCommPort::db_7_Seven);
        p.Setpariteetti(TCommPort::pbEven);
        p.Setxon_char('A');
        p.Setxoff_char('B');
        p.SetKattely(TCommPort::fcXONXOFF);
        // Read once after five setters, so it also shows that a later one does not undo an earlier
        // one.
        Dcb d = com2.State();
        QCOMPARE(int(d.ByteSize), 7);
        QCOMPARE(int(d.Parity), int(EVENPARITY));
        QCOMPARE(d.XonChar, 'A');
        QCOMPARE(d.XoffChar, 'B');
        QVERIFY(d.fOutX && d.fInX);
        QCOMPARE(answers.Texts(), QStringList());
        // The refused value stays in the property while the device keeps 7, so the two differ from
        // here on.
        p.SetDatabits(TCommPort::db_4_Four);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port COM2 can't set it's parameter ! ")});
        QCOMPARE(int(com2.State().ByteSize), 7);
        QCOMPARE(p.Databits(), TCommPort::db_4_Four);

        // Number and mode changes wait for the next open.
        answers.Clear();
        p.SetPortin_nro(TCommPort::COM3);
        p.Settaustaajo(true);
        QVERIFY(com2.IsOpen());
        QVERIFY(!p.BackgroundRunning());
        p.SetActive(false);
        // The property still holds the refused 4 bits, which the next open would try to apply; 8
        // lets that open succeed.
        p.SetDatabits(TCommPort::db_8_Eight);
        p.SetActive(true);
        // The new number takes effect now: the open goes to COM3 and leaves COM2 alone.
        QVERIFY(!com2.IsOpen());
        QVERIFY(bank->Port(3).IsOpen());
        QVERIFY(p.BackgroundRunning());
    }

    void bufferSizesOnOpenPort()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p;
        p.SetActive(true);
        p.SetRX_puskurin_koko(2048);
        p.SetTX_puskurin_koko(4096);
        QCOMPARE(com2.InQueue(), 2048);
        QCOMPARE(com2.OutQueue(), 4096);
        // With the fake refusing, the properties take 100 and 200 although the input queue stays
        // at 2048, and each setter reports its own message.
        com2.failSetup = true;
        p.SetRX_puskurin_koko(100);
        p.SetTX_puskurin_koko(200);
        QCOMPARE(answers.Texts(), (QStringList{QStringLiteral("Can't change RX buffersize"),
                                               QStringLiteral("Can't change TX buffersize")}));
        QCOMPARE(p.RX_puskurin_koko(), 100);
        QCOMPARE(p.TX_puskurin_koko(), 200);
        QCOMPARE(com2.InQueue(), 2048);
    }

    void readThatWentPendingRearms()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.Setvaliaika(2);
        QByteArray got;
        connect(&p, &TCommPort::tulleet_merkit, this,
                [&](TCommPort* s) { got += s->TakeReceived(); });
        p.SetActive(true);
        com2.readPendingPolls = 3;
        // Input is fed only once a read is pending, so "abc" has to come in through the completion
        // of that read.
        QVERIFY(SpinUntil([&] { return (p.IoState() & TCommPort::ReadPending) != 0; }, 20000));
        com2.Feed("abc");
        QVERIFY(SpinUntil([&] { return got == "abc"; }, 20000));
        com2.Feed("def"); // reading goes on after the pending read completed
        QVERIFY(SpinUntil([&] { return got == "abcdef"; }, 20000));
    }

    void writeTakenPiecemealLosesNothing()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        // Makes the write go out in small pieces: at 7 bytes each, 1500 bytes need 215 of them,
        // which leaves time to queue more behind it.
        com2.writeChunk = 7;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.Setvaliaika(2);
        int writes = 0;
        QList<int> counts;
        connect(&p, &TCommPort::lahteneet_merkit, this, [&](TCommPort* s) {
            ++writes;
            counts << s->TxCount();
        });
        p.SetActive(true);
        const QByteArray first(1500, 'a'); // past TX_puskurin_koko 512: the buffer grows
        p.QueueWrite(first);
        QVERIFY(SpinUntil([&] { return (p.IoState() & TCommPort::WritePending) != 0; }, 20000));
        // Bytes of the running write are still unsent here; the count must be back at 0 once
        // everything has left.
        QVERIFY(p.OutputQueueCount() > 0);
        p.QueueWrite("later");
        QVERIFY(SpinUntil([&] { return com2.Output().size() == first.size() + 5; }, 30000));
        QCOMPARE(com2.Output(), first + "later");
        QVERIFY(SpinUntil([&] { return p.TxCount() == 0; }, 20000));
        // Bytes queued during a write do not join it. They go out as a second write with its own
        // notification, so the counts are 1505 and then 5.
        QCOMPARE(writes, 2);
        QCOMPARE(counts.first(), int(first.size()) + 5); // the write plus what waits behind it
        QCOMPARE(counts.last(), 5);
        QCOMPARE(p.OutputQueueCount(), 0);
        p.SetActive(false);
        QCOMPARE(p.OutputQueueCount(), 0);
    }

    // Either direction can be the one that finds the device broken; the message and the result are
    // the same.
    void hardErrorsCloseOnce_data()
    {
        QTest::addColumn<bool>("onWrite");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void hardErrorsCloseOnce()
    {
        QFETCH(bool, onWrite);
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.Setvaliaika(2);
        p.SetActive(true);
        if (onWrite) {
            // An idle component does not write, so the fault needs a queued byte to show.
            com2.failWrite = true;
            p.QueueWrite("x");
        } else {
            com2.failRead = true;
        }
        QVERIFY(SpinUntil([&] { return !p.IsOpen(); }, 20000));
        // Some 25 ticks' time at 2 ms, enough for a repeated message to be recorded.
        SpinEvents(50);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port COM2: stopped working and has been closed !")});
        QVERIFY(!com2.IsOpen());
    }

    void ticksDoNotNestInMessageBoxes()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        // The "box" spins the event loop, as a modal dialog does.
        int boxes = 0;
        // The loop spun in here lets 1 ms ticks arrive while the read handler is still on the
        // stack. A tick handled at that moment would enter the handler again and raise deepest to
        // 2.
        SetMessageAnswerer([&](const MessageRequest&) {
            ++boxes;
            SpinEvents(150);
            return MsgAnswer::Ok;
        });
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.Setvaliaika(1);
        int depth = 0;
        int deepest = 0;
        int reads = 0;
        connect(&p, &TCommPort::tulleet_merkit, this, [&](TCommPort* s) {
            ++reads;
            ++depth;
            deepest = qMax(deepest, depth);
            if (s->ReceivedCount() > 0)
                ShowMessage(QStringLiteral("got ") + QString::fromLatin1(s->TakeReceived()));
            --depth;
        });
        p.SetActive(true);
        com2.Feed("1");
        // Waits for the handler to return as well, so the second input does not arrive under the
        // first box.
        QVERIFY(SpinUntil([&] { return boxes == 1 && depth == 0; }, 20000));
        com2.Feed("2");
        QVERIFY(SpinUntil([&] { return boxes == 2 && depth == 0; }, 20000));
        // After two boxes the reads must keep coming; a guard against nesting that stayed set
        // would stop them for good.
        const int readsSoFar = reads;
        QVERIFY(SpinUntil([&] { return reads > readsSoFar + 3; }, 20000)); // ticks go on
        // The answerer holds a reference to the local counter, so it is taken out before the
        // function returns.
        SetMessageAnswerer(MessageAnswerer());
        QCOMPARE(deepest, 1);
    }

    void tickOnClosedPortDoesNothing()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        TCommPort p;
        QSignalSpy reads(&p, &TCommPort::tulleet_merkit);
        // The messages go straight to WndProc, without threads or event loop, so it is certain
        // that they are handled and that the missing event is the closed port's doing.
        p.WndProc(PostedMessage(WM_COMMPORT_TICK, 0, 0));
        p.WndProc(PostedMessage(WM_COMMPORT_EVENT, 0, EV_CTS));
        QCOMPARE(reads.count(), 0);
        p.SetActive(true); // no background: a tick is handled only when one is given
        com2.Feed("z");
        p.WndProc(PostedMessage(WM_COMMPORT_TICK, 0, 0));
        QCOMPARE(reads.count(), 1);
        QCOMPARE(p.TakeReceived(), QByteArray("z"));
        p.SetActive(false);
        com2.Feed("y");
        p.WndProc(PostedMessage(WM_COMMPORT_TICK, 0, 0));
        QCOMPARE(reads.count(), 1);
        // A closed port reads nothing, so the "y" is not taken and the bytes of the last read
        // remain available.
        QCOMPARE(p.TakeReceived(), QByteArray("z")); // kept across the close
    }

    void portEvents()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        RecordingAnswerer answers;
        TCommPort p;
        MakeTerminalLike(p, 2);
        p.Setvaliaika(2);
        QList<uint32_t> seen;
        connect(&p, &TCommPort::tapahtumat, this, [&](TCommPort* s) { seen << s->EventMask(); });
        p.SetActive(true);
        QCOMPARE(p.EventMask(), 0u);
        // With an empty mask the watcher never runs.
        SpinEvents(50);
        QCOMPARE(com2.EventPolls(), 0);
        // Setting a mask on an open port starts the watching; no new open is needed.
        p.SetEventit(TCommPort::ceCts | TCommPort::ceRlsds);
        QCOMPARE(com2.Mask(), uint32_t(EV_CTS | EV_RLSD));
        QCOMPARE(p.EventMask(), 0u); // the setter leaves it alone
        // Two events are raised but the mask holds just one of them, so the handler must see
        // EV_CTS alone.
        com2.RaiseEvents(EV_CTS | EV_RXCHAR);
        QVERIFY(SpinUntil([&] { return !seen.isEmpty(); }, 20000));
        QCOMPARE(seen.first(), uint32_t(EV_CTS));
        QCOMPARE(p.EventMask(), uint32_t(EV_CTS));
        p.SetEventit(TCommPort::TCommEvents());
        const int polls = com2.EventPolls();
        SpinEvents(50);
        // One further poll is allowed, since the watcher may have been in the middle of one when
        // the mask was cleared.
        QVERIFY(com2.EventPolls() <= polls + 1);
        com2.failCommMask = true;
        p.SetEventit(TCommPort::ceDsr);
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("Events doesn't start correctly")});
        p.SetActive(false);

        // A mask from the open itself.
        com2.failCommMask = false;
        seen.clear();
        p.SetEventit(TCommPort::ceRing);
        p.SetActive(true);
        // Unlike the setter, the open puts its own mask into EventMask(), before any event has
        // come.
        QCOMPARE(p.EventMask(), uint32_t(EV_RING));
        com2.RaiseEvents(EV_RING);
        QVERIFY(SpinUntil([&] { return !seen.isEmpty(); }, 20000));
        QCOMPARE(seen.first(), uint32_t(EV_RING));
    }

    void writeDirect()
    {
        auto bank = FakeSerialBank::Install();
        FakeSerialPort& com2 = bank->Port(2);
        TCommPort p;
        // On a closed port the call fails at once and reports it by its result.
        QVERIFY(!p.WriteDirect("closed"));
        p.SetActive(true);
        // With 3 bytes taken at a time the 11 bytes need four rounds, so the call has to go on
        // until the rest is out.
        com2.writeChunk = 3;
        bool ok = false;
        // Called from another thread, past the queue and the ticks. The join makes the result
        // readable here without a lock.
        std::thread writer([&] { ok = p.WriteDirect(QByteArray("hello\0world", 11)); });
        writer.join();
        QVERIFY(ok);
        QCOMPARE(com2.Output(), QByteArray("hello\0world", 11));
        // A device error comes back as false too, so the caller has to look at the result.
        com2.failWrite = true;
        QVERIFY(!p.WriteDirect("x"));
    }
};

QTEST_MAIN(TstCommPort)
#include "tst_commport.moc"
