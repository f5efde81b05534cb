// The terminal's two sending roads over a recording link.
#include "terminal/terminalsender.h"

#include <QtTest>

namespace
{
// Records every call; the options and the port are plain fields the test sets.
class FakeLink : public SendLink
{
public:
    bool echo = false, crLf = false, mirror = false, rtsToggle = false, active = false,
         owns = false, open = true;
    int txSize = 512;
    // Grows with each QueueWrite and returns to zero in Report.
    int txCount = 0;
    QList<QByteArray> writes;
    QList<QByteArray> echoes;
    QList<QByteArray> mirroredBlocks;
    QByteArray mirroredKeys;
    // Holds the order of calls. Echoes and mirrored data are recorded apart and do not show up in
    // comparisons of this list.
    QStringList events; // "rts+", "rts-", "write", "release", "typedsent", "sendnext", "empty"

    bool LocalEcho() const override { return echo; }
    bool CrLf() const override { return crLf; }
    bool Mirror() const override { return mirror; }
    bool RtsToggle() const override { return rtsToggle; }
    bool Active() const override { return active; }
    bool OwnsTransmit() const override { return owns; }
    bool PortOpen() const override { return open; }
    int TxBufferSize() const override { return txSize; }
    int TxCount() const override { return txCount; }
    void QueueWrite(const QByteArray& b) override
    {
        writes.append(b);
        txCount += int(b.size());
        events << "write";
    }
    void SetRtsRaised(bool r) override { events << (r ? "rts+" : "rts-"); }
    void BeginRtsRelease() override { events << "release"; }
    void Echo(const QByteArray& p) override { echoes.append(p); }
    void MirrorKey(char k) override { mirroredKeys.append(k); }
    void MirrorBlock(const QByteArray& b) override { mirroredBlocks.append(b); }
    void PostTypedSent() override { events << "typedsent"; }
    void PostSendNext() override { events << "sendnext"; }
    void QueueRanEmpty() override { events << "empty"; }

    // The port writes everything queued and reports it, as one tick does.
    void Report(TerminalSender& s)
    {
        // The sender is told while txCount still holds the amount written; the count is cleared
        // afterwards.
        s.WriteReported();
        txCount = 0;
    }
};

// Runs the posted continuations the way the terminal's event handler does.
void RunPosted(FakeLink& link, TerminalSender& s)
{
    // Copied and cleared first, because the calls below add new events that belong to the next
    // round. Typed keys are continued before the block queue, so a waiting key goes out ahead of
    // the next piece.
    const QStringList ev = link.events;
    link.events.clear();
    if (ev.contains("typedsent"))
        s.TypedSent();
    if (ev.contains("sendnext"))
        s.SendNextChunk();
}
} // namespace

// Each test drives a TerminalSender by hand: a call that starts a write, then Report for its
// completion, then RunPosted for the continuations it posted. No event loop takes part, so nothing
// moves on between these steps by itself.
class TestTerminalSender : public QObject
{
    Q_OBJECT
private slots:
    void typedKeys_data();
    void typedKeys();
    void keysTypedWhileBusyGoTogether();
    void pasteGoesInPiecesWithEcho();
    void blockWhileSendingFollows();
    void clearStopsTheRest();
    void emptyBlockStillReportsEmpty();
    void closedPortDropsEverything();
    void mirroring();
    void rtsToggleWaitsForRelease();
    void blockDuringReleaseStartsAfterIt();
    void portClosedSendsAgain();
};

void TestTerminalSender::typedKeys_data()
{
    QTest::addColumn<bool>("crLf");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<char>("key");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("A with echo") << false << true << 'A' << QByteArray("A");
    QTest::newRow("Enter as CR") << false << false << '\r' << QByteArray("\r");
    // The setting turns a typed CR into two bytes; the Ctrl+A row below has it on as well and
    // stays one byte.
    QTest::newRow("Enter as CR LF") << true << true << '\r' << QByteArray("\r\n");
    QTest::newRow("Ctrl+A") << true << false << '\x01' << QByteArray("\x01");
    QTest::newRow("Backspace") << false << false << '\b' << QByteArray("\b");
}

void TestTerminalSender::typedKeys()
{
    QFETCH(bool, crLf);
    QFETCH(bool, echo);
    QFETCH(char, key);
    QFETCH(QByteArray, sent);
    FakeLink link;
    link.crLf = crLf;
    link.echo = echo;
    TerminalSender s(link);
    // The return value follows the echo setting, which tells the caller whether the key is to be
    // shown.
    QCOMPARE(s.KeyTyped(key), echo);
    QCOMPARE(link.writes, QList<QByteArray>{sent});
    QVERIFY(s.TypedBusy());
    QVERIFY(link.echoes.isEmpty()); // typed keys show through the text view itself
}

void TestTerminalSender::keysTypedWhileBusyGoTogether()
{
    FakeLink link;
    TerminalSender s(link);
    s.KeyTyped('a');
    s.KeyTyped('b');
    s.KeyTyped('c');
    // 'a' is written at once. 'b' and 'c' collect in the typed buffer until that write is reported
    // and TypedSent runs, then leave as the single write "bc".
    QCOMPARE(link.writes.size(), 1);
    link.Report(s);
    QVERIFY(link.events.contains("typedsent"));
    RunPosted(link, s);
    QCOMPARE(link.writes, (QList<QByteArray>{"a", "bc"}));
    // This report is for "bc". TypedSent now finds nothing waiting, which ends the busy state.
    link.Report(s);
    RunPosted(link, s);
    QVERIFY(!s.TypedBusy());
    QVERIFY(s.TypedBuffer().isEmpty());
}

void TestTerminalSender::pasteGoesInPiecesWithEcho()
{
    FakeLink link;
    link.echo = true;
    TerminalSender s(link);
    QByteArray block;
    // The values wrap round through all 256 bytes, zero included, so the paste is binary data and
    // not just text.
    for (int i = 0; i < 2000; ++i)
        block.append(char(i * 7));
    s.SendBlock(block);
    QVERIFY(s.MoreToSend());
    // SendBlock has already written the first 512 bytes, and each round sends one more piece.
    // After three rounds the last 464 bytes are handed over but not yet reported, so MoreToSend is
    // false. The limit of 10 ends the loop if the sender never finishes.
    for (int i = 0; i < 10 && s.MoreToSend(); ++i) {
        link.Report(s);
        RunPosted(link, s);
    }
    link.events.clear();
    link.Report(s);
    // The queue counts as empty when the last piece is reported, not when it is handed over.
    QCOMPARE(link.events, QStringList{"empty"});
    QList<int> sizes;
    for (const QByteArray& w : link.writes)
        sizes << int(w.size());
    QCOMPARE(sizes, (QList<int>{512, 512, 512, 464}));
    QCOMPARE(link.writes.join(), block);
    QCOMPARE(link.echoes, link.writes); // each piece shown as it is handed over
    QVERIFY(s.SendQueue().isEmpty());
}

void TestTerminalSender::blockWhileSendingFollows()
{
    FakeLink link;
    link.txSize = 4;
    TerminalSender s(link);
    s.SendBlock("0123456789");
    s.SendBlock("script");
    s.KeyTyped('k'); // a typed write may go between two pieces
    for (int i = 0; i < 10 && (s.MoreToSend() || s.TypedBusy()); ++i) {
        link.Report(s);
        RunPosted(link, s);
    }
    // "script" joins the six bytes still queued, giving "456789script", which is cut into fours
    // without regard to where one block ends: "89sc" holds the end of the first and the start of
    // the second.
    QCOMPARE(link.writes, (QList<QByteArray>{"0123", "k", "4567", "89sc", "ript"}));
}

void TestTerminalSender::clearStopsTheRest()
{
    FakeLink link;
    link.txSize = 4;
    TerminalSender s(link);
    s.SendBlock("0123456789");
    // Drops the six bytes still queued. "0123" is already with the port, so its report still comes
    // and brings the "empty" event.
    s.ClearSendQueue();
    link.events.clear();
    link.Report(s);
    QCOMPARE(link.events, QStringList{"empty"});
    QCOMPARE(link.writes, QList<QByteArray>{"0123"});
    QVERIFY(!s.MoreToSend());
}

void TestTerminalSender::emptyBlockStillReportsEmpty()
{
    FakeLink link;
    TerminalSender s(link);
    // An empty block still makes a write of no bytes, so there is a report to answer with "empty".
    s.SendBlock(QByteArray());
    QCOMPARE(link.writes, QList<QByteArray>{QByteArray()});
    link.events.clear();
    link.Report(s);
    QCOMPARE(link.events, QStringList{"empty"});
}

void TestTerminalSender::closedPortDropsEverything()
{
    FakeLink link;
    link.open = false;
    TerminalSender s(link);
    s.KeyTyped('x');
    s.SendBlock("block");
    // Nothing is kept for later either: the writes after reopening hold "y" and "z" but not 'x' or
    // "block".
    QVERIFY(link.writes.isEmpty());
    QVERIFY(!s.TypedBusy());
    QVERIFY(s.SendQueue().isEmpty());
    QVERIFY(!s.MoreToSend());
    link.open = true; // given back: the next key and block go out
    s.KeyTyped('y');
    s.SendBlock("z");
    QCOMPARE(link.writes, (QList<QByteArray>{"y", "z"}));
}

void TestTerminalSender::mirroring()
{
    FakeLink link;
    link.mirror = true;
    link.active = true;
    link.crLf = true;
    TerminalSender s(link);
    s.KeyTyped('\r');
    QCOMPARE(link.mirroredKeys, QByteArray("\r")); // as typed: a CR stays a CR
    s.SendBlock("paste");
    QVERIFY(link.mirroredBlocks.isEmpty()); // only the transmit window's owner mirrors blocks
    link.owns = true;
    link.txSize = 2;
    // "paste" is still unreported, so this block has to queue. It is mirrored at the call all the
    // same, before it is cut into pieces of two.
    s.SendBlock("packet");
    QCOMPARE(link.mirroredBlocks, QList<QByteArray>{"packet"}); // once, whole
    // true marks a block that came from mirroring itself; passing it on could send copies round
    // between terminals without end.
    s.SendBlock("copy", true);
    QCOMPARE(link.mirroredBlocks.size(), 1); // a mirrored block is never passed on
    link.active = false;
    // A terminal that is not active keeps its typed keys to itself, so the mirrored keys stay as
    // they were.
    s.KeyTyped('x');
    QCOMPARE(link.mirroredKeys, QByteArray("\r"));
}

void TestTerminalSender::rtsToggleWaitsForRelease()
{
    FakeLink link;
    link.rtsToggle = true;
    link.txSize = 3;
    TerminalSender s(link);
    s.SendBlock("abcdef");
    // RTS has to be up before the first byte is handed over, so the order matters here.
    QCOMPARE(link.events, (QStringList{"rts+", "write"}));
    link.events.clear();
    link.Report(s);
    QCOMPARE(link.events, QStringList{"release"}); // nothing goes on before RTS is dropped
    s.KeyTyped('k');
    QCOMPARE(link.writes.size(), 1); // waits for the release
    link.events.clear();
    s.RtsReleased();
    // RTS drops first. "def" is merely posted as "sendnext", while the waiting key is written
    // straight away with RTS raised again. RunPosted is not called, so the writes end with "k".
    QCOMPARE(link.events, (QStringList{"rts-", "sendnext", "rts+", "write"}));
    QCOMPARE(link.writes, (QList<QByteArray>{"abc", "k"}));
}

void TestTerminalSender::blockDuringReleaseStartsAfterIt()
{
    FakeLink link;
    link.rtsToggle = true;
    TerminalSender s(link);
    s.SendBlock("one");
    link.Report(s);
    // "one" is already reported but RTS is still being released, so "two" has to wait.
    s.SendBlock("two");
    QCOMPARE(link.writes.size(), 1);
    link.events.clear();
    s.RtsReleased();
    // The end of "one" is announced before "two" starts, and RTS falls and rises again between the
    // two blocks.
    QCOMPARE(link.events, (QStringList{"rts-", "empty", "rts+", "write"}));
    QCOMPARE(link.writes, (QList<QByteArray>{"one", "two"}));
}

void TestTerminalSender::portClosedSendsAgain()
{
    FakeLink link;
    link.txSize = 2;
    TerminalSender s(link);
    s.KeyTyped('a');
    s.SendBlock("long block");
    // The port is taken away with both writes under way and never reports them.
    s.PortClosed();
    // Both roads must be freed here. If 'a' still counted as under way, 'b' would wait in the
    // buffer for a report that never comes, and "xy" would queue behind the rest of "long block".
    QVERIFY(!s.TypedBusy());
    QVERIFY(!s.MoreToSend());
    link.writes.clear();
    s.KeyTyped('b');
    s.SendBlock("xy");
    QCOMPARE(link.writes, (QList<QByteArray>{"b", "xy"}));
}

QTEST_GUILESS_MAIN(TestTerminalSender)
#include "tst_terminalsender.moc"
