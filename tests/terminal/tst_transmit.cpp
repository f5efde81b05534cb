// The transmit window: its controls, continuous sending and Cancel, and its
// packets on the far end of a pseudo-terminal through an owner terminal.
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/recordinghost.h"
#include "support/tempprogramini.h"
#include "terminal/mixededit.h"
#include "terminal/portoptions.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace
{

// Looks up a descendant widget by both type and object name. The name alone is not enough: asking
// for a QPushButton where the window has a QToolButton also finds nothing. A miss ends the whole
// run in qFatal, so callers use the result without a null check.
template <typename W> W* Child(QObject* window, const char* name)
{
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// The longest wait, in ms, for bytes that are expected to come. Checks that nothing comes use
// short waits of their own, since they have to sit out the full time.
const int kWait = 10000;

// One packet as it arrived on the far end: its bytes and when its first and
// last byte were there (ms on one clock).
struct Arrival {
    QByteArray bytes;
    qint64 first;
    qint64 last;
};

// Reads count packets of size bytes each from pty, timing each.
QList<Arrival> ReadPackets(PtyPair& pty, int count, int size, const QElapsedTimer& clock)
{
    QList<Arrival> packets;
    for (int i = 0; i < count; ++i) {
        Arrival a;
        // The first byte is read alone so that its time is taken when the packet starts and not
        // when it is complete.
        a.bytes = pty.Read(1, kWait);
        a.first = clock.elapsed();
        if (a.bytes.isEmpty())
            break;
        // A one-byte packet is complete already. Asking for the remaining 0 bytes would be the
        // other kind of read, which takes whatever comes during the wait.
        if (a.bytes.size() < size)
            a.bytes += pty.Read(size - int(a.bytes.size()), kWait);
        a.last = clock.elapsed();
        packets.append(a);
    }
    return packets;
}

} // namespace

// The tests fall in two groups. The first works on a transmit window alone, with no terminal or
// port. The second opens terminals on the pseudo-terminals, lends them the window and reads the
// far end. Windows and terminals are local to each test, while the globals Lahetys and Pohjafrm
// only borrow them, so a test that sets a global clears it before the object goes.
class TstTransmit : public QObject
{
    Q_OBJECT
private slots:
    void delayDefaultFollowsLocale_data();
    void delayDefaultFollowsLocale();
    void delayEditing();
    void delaySpin();
    void fileSourceWithoutFile();
    void cancelInTwoSteps();
    void fileChoiceRefusedWhileRepeating();
    void typingMarksEscapes();
    void menuEscapeGivesTheKeysBack();
    void crcOnlyInFactoryMode();

    void initTestCase();
    void cleanup();
    void counterPacketsOnTheWire();
    void shortPacketsOnTheWire_data();
    void shortPacketsOnTheWire();
    void fileOnTheWire();
    void continuousPacedByOwnerOnly();
    void cancelStopsRepeatsThenHides();
    void cancelDropsTheRestOfALongSend();
    void ownerClosingStopsSending();

private:
    // A terminal on COM n (1-based) with its port open, not shown.
    std::unique_ptr<Tterminaali> OpenTerminal(int n);
    // A transmit window as the program has it (the global), lent to owner.
    void Lend(TLahetys& window, Tterminaali& owner);

    // Holds the port list that initTestCase writes, and gives the paths for the files the tests
    // create.
    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    // pty_[0] is the far end of COM1 and pty_[1] that of COM2.
    PtyPair pty_[2];
};

// Escape in the window's own menu closes the menu only: the window stays, and
// the next typed keys go into the text box, not to the menu bar.
void TstTransmit::menuEscapeGivesTheKeysBack()
{
    TLahetys window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MixedTextEdit* text = Child<MixedTextEdit>(&window, "teksti");
    // The text box has the focus before the menu opens, so this is the widget that must have it
    // again after Escape.
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    QMenuBar* bar = window.menuBar();
    QMenu* edit = Child<QMenu>(&window, "Edit1");
    const QPoint title = bar->actionGeometry(edit->menuAction()).center();
    QTest::mouseMove(bar, title);
    QTest::mouseClick(bar, Qt::LeftButton, {}, title);
    QTRY_VERIFY(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(!edit->isVisible());
    // The window's keys, whether or not the offscreen platform has made
    // it active again after the menu.
    QTRY_COMPARE(window.focusWidget(), static_cast<QWidget*>(text));
    QVERIFY(window.isVisible());
    QTest::keyClicks(window.focusWidget(), "AT");
    QCOMPARE(text->toPlainText(), QString("AT"));
}

void TstTransmit::delayDefaultFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "0.2";
    QTest::newRow("comma") << QLocale(QLocale::Finnish, QLocale::Finland) << "0,2";
}

void TstTransmit::delayDefaultFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // Set before the window is built, because the text is checked straight after construction.
    QLocale::setDefault(locale);
    TLahetys window;
    QCOMPARE(Child<QLineEdit>(&window, "aika_vali")->text(), text);
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::delayEditing()
{
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    TLahetys window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit* delay = Child<QLineEdit>(&window, "aika_vali");
    delay->setFocus();
    // The typed keys 1x.5a leave 1,5, and Enter turns that into 1.5 s, a timer interval of 1500
    // ms.
    delay->clear();
    // A point becomes the locale's comma; letters are dropped.
    QTest::keyClicks(delay, "1x.5a");
    QCOMPARE(delay->text(), QString("1,5"));
    QTest::keyClick(delay, Qt::Key_Return);
    QCOMPARE(window.ajastin().interval(), 1500);
    delay->clear();
    // 0.1 s is not accepted: on Enter both the text and the timer go to 0.2 s.
    QTest::keyClicks(delay, "0.1");
    QTest::keyClick(delay, Qt::Key_Return);
    QCOMPARE(delay->text(), QString("0,2"));
    QCOMPARE(window.ajastin().interval(), 200);
    // Leaving the edit after a change applies it as Enter does.
    delay->setText("zz");
    // QLineEdit::setText clears the modified flag, so it is set by hand to make the text count as
    // a user's change when the focus moves on.
    delay->setModified(true);
    Child<QCheckBox>(&window, "laskuri")->setFocus();
    QCOMPARE(delay->text(), QString("0,2"));
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::delaySpin()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLahetys window;
    QLineEdit* delay = Child<QLineEdit>(&window, "aika_vali");
    QToolButton* down = Child<QToolButton>(&window, "CSpinButton1Down");
    QToolButton* up = Child<QToolButton>(&window, "CSpinButton1Up");
    // The delay starts at 0.2 and a step down leaves it there. Nine steps up of 0.1 then give 1.1,
    // and one step down gives 1.0, with the decimal kept.
    down->click();
    QCOMPARE(delay->text(), QString("0.2"));
    for (int i = 0; i < 9; ++i)
        up->click();
    QCOMPARE(delay->text(), QString("1.1"));
    // The steps must mark the edit as modified just as typing does, since leaving the edit applies
    // a changed text.
    QVERIFY(delay->isModified());
    down->click();
    QCOMPARE(delay->text(), QString("1.0"));
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::fileSourceWithoutFile()
{
    // Takes the message in place of a box that would wait for a user, so it has to exist before
    // the click on Send.
    RecordingAnswerer answers;
    TLahetys window;
    Child<QRadioButton>(&window, "lahdeFile")->setChecked(true);
    // With repeat ticked, a send that went ahead would set Repeating. The refused one must leave
    // it false and Send enabled.
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(answers.Texts(), QStringList{"No file selected"});
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
}

void TstTransmit::cancelInTwoSteps()
{
    TLahetys window;
    window.show();
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    QVERIFY(window.Repeating);
    QVERIFY(!window.LahetaEnabled());
    QPushButton* cancel = Child<QPushButton>(&window, "Peruuta");
    // The first Cancel only ends the repeating and leaves the window open. From then on the
    // button's tips speak of exit, and the second click hides the window.
    cancel->click();
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
    QVERIFY(window.isVisible());
    QCOMPARE(cancel->toolTip(), QString("Exit"));
    QCOMPARE(cancel->statusTip(), QString("Exit tranmit window."));
    cancel->click();
    QVERIFY(!window.isVisible());
}

void TstTransmit::fileChoiceRefusedWhileRepeating()
{
    RecordingAnswerer answers;
    TLahetys window;
    window.show();
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    // Both the button and the panel showing the file name lead to the file choice, and each click
    // must give its own refusal, hence the same message twice.
    Child<QPushButton>(&window, "Button1")->click();
    Child<QPushButton>(&window, "Panel1")->click();
    QCOMPARE(answers.Texts(), (QStringList{"Not allowed to change file while continous sending",
                                           "Not allowed to change file while continous sending"}));
    // Hiding the window stops continuous sending.
    window.hide();
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
}

void TstTransmit::typingMarksEscapes()
{
    TLahetys window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MixedTextEdit* text = Child<MixedTextEdit>(&window, "teksti");
    text->setFocus();
    // The text is a\41: the letter is character 0 and the escape takes characters 1 to 3, which
    // gives the range {1, 3} once mixed text is ticked.
    QTest::keyClicks(text, "a\\41");
    QCoreApplication::processEvents();
    QVERIFY(text->BlueRanges().isEmpty()); // mixed text not ticked
    Child<QCheckBox>(&window, "mixed_text")->click();
    using Ranges = QList<QPair<int, int>>;
    QCOMPARE(text->BlueRanges(), (Ranges{{1, 3}})); // at once, no message
    // What is left is a\4, an escape one digit short, so nothing is marked. Typing 2 completes it
    // as \42 and the same range comes back.
    QTest::keyClick(text, Qt::Key_Backspace);
    // Marks that follow typing are checked after pending events have run. A click on the check box
    // is checked without that, as it must act at once.
    QCoreApplication::processEvents();
    QVERIFY(text->BlueRanges().isEmpty());
    QTest::keyClicks(text, "2");
    QCoreApplication::processEvents();
    QCOMPARE(text->BlueRanges(), (Ranges{{1, 3}}));
    Child<QCheckBox>(&window, "mixed_text")->click();
    QVERIFY(text->BlueRanges().isEmpty());
}

void TstTransmit::crcOnlyInFactoryMode()
{
    {
        TLahetys window;
        // isHidden is used because the window is not shown: isVisible would be false for every
        // child, whether or not the box was hidden on purpose.
        QVERIFY(Child<QCheckBox>(&window, "CRC_text")->isHidden());
    }
    RecordingHost host;
    // Set before the window is built, so the window finds factory mode on from the start.
    host.factoryMode = true;
    TLahetys window;
    QVERIFY(!Child<QCheckBox>(&window, "CRC_text")->isHidden());
    QVERIFY(!Child<QCheckBox>(&window, "CRC_text")->isChecked());
}

void TstTransmit::initTestCase()
{
    QVERIFY(ini_.IsValid());
    // The pseudo-terminals must be open before WritePorts, which puts them into the ini as the
    // ports.
    for (PtyPair& p : pty_)
        QVERIFY(p.IsOpen());
    QVERIFY(ini_.WritePorts(pty_));
}

// Runs after every test, also after one that a failed check has left early, so the locale is put
// back even when the test's own last line was not reached.
void TstTransmit::cleanup()
{
    QLocale::setDefault(QLocale::c());
    // Empties both far ends, or late bytes would turn up at the start of the next test's first
    // read.
    for (PtyPair& p : pty_)
        p.Read(0, 50);
}

std::unique_ptr<Tterminaali> TstTransmit::OpenTerminal(int n)
{
    auto t = std::make_unique<Tterminaali>();
    // The unique_ptr owns the terminal. With delete on close left on, a test that calls close()
    // would have it deleted a second time.
    t->setAttribute(Qt::WA_DeleteOnClose, false);
    // Port indexes count from 0, so COM1 is index 0. The port has to be chosen before SetActive
    // opens it.
    SetPortIndex(*t->CommPort1, n - 1);
    t->CommPort1->SetActive(true);
    return t;
}

// The checks in here return from this helper only, so the calling test goes on after a failure,
// though it is marked failed. The caller sets Lahetys back to null before its window is destroyed.
void TstTransmit::Lend(TLahetys& window, Tterminaali& owner)
{
    // The terminal's menu command takes the window from this global, so it must be set before
    // Lhetys1Click.
    Lahetys = &window;
    owner.Lhetys1Click();
    QVERIFY(window.isVisible());
    QCOMPARE(window.Owner.data(), &owner);
    QVERIFY(owner.OwnsTransmit);
}

void TstTransmit::counterPacketsOnTheWire()
{
    auto t = OpenTerminal(1);
    QVERIFY(t->CommPort1->IsOpen());
    TLahetys window;
    Lend(window, *t);
    Child<QCheckBox>(&window, "laskuri")->setChecked(true);
    Child<QCheckBox>(&window, "lisa")->setChecked(true);
    Child<MixedTextEdit>(&window, "teksti")->SetBytes("x");
    QPushButton* send = Child<QPushButton>(&window, "Laheta");
    send->click();
    // Five digits, the x and CR LF make 8 bytes. The 24 bytes read further down are three such
    // packets.
    QCOMPARE(pty_[0].Read(8, kWait), QByteArray("00000x\r\n"));
    // Every click on Send starts the counter again.
    send->click();
    QCOMPARE(pty_[0].Read(8, kWait), QByteArray("00000x\r\n"));
    // Repeats go on counting.
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    send->click();
    QCOMPARE(pty_[0].Read(24, kWait), QByteArray("00000x\r\n00001x\r\n00002x\r\n"));
    Child<QPushButton>(&window, "Peruuta")->click();
    // Without this a packet such as 00003x, sent before Cancel took hold, would be read as the
    // answer to the next click.
    pty_[0].Read(0, 400); // a packet that was under way
    Child<QCheckBox>(&window, "toisto")->setChecked(false);
    send->click();
    QCOMPARE(pty_[0].Read(8, kWait), QByteArray("00000x\r\n"));
    // Locals are destroyed in reverse order, the window before the terminal, so the global is
    // cleared while the window still exists.
    Lahetys = nullptr;
}

void TstTransmit::shortPacketsOnTheWire_data()
{
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QByteArray>("wire");
    // Both rows have the same two CRC bytes although one adds CR LF: the CRC covers the counter
    // digits only, and CR LF goes after it.
    QTest::newRow("counter and CRC: 7 bytes") << false << QByteArray("00000\xA9\x24");
    QTest::newRow("with CR LF: 9 bytes") << true << QByteArray("00000\xA9\x24\r\n");
}

void TstTransmit::shortPacketsOnTheWire()
{
    QFETCH(bool, crlf);
    QFETCH(QByteArray, wire);
    auto t = OpenTerminal(1);
    TLahetys window;
    Lend(window, *t);
    Child<QCheckBox>(&window, "laskuri")->setChecked(true);
    // The box is hidden outside factory mode, but setChecked works on a hidden box, so no host is
    // needed here.
    Child<QCheckBox>(&window, "CRC_text")->setChecked(true);
    Child<QCheckBox>(&window, "lisa")->setChecked(crlf);
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(pty_[0].Read(wire.size(), kWait), wire);
    // An empty packet is handed over empty: nothing, not even CR LF, goes out.
    Child<QCheckBox>(&window, "laskuri")->setChecked(false);
    Child<QCheckBox>(&window, "CRC_text")->setChecked(false);
    Child<QCheckBox>(&window, "lisa")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    // This read also catches surplus bytes of the first packet, as the read above stops at the
    // expected size.
    QCOMPARE(pty_[0].Read(0, 300), QByteArray());
    Lahetys = nullptr;
}

void TstTransmit::fileOnTheWire()
{
    auto t = OpenTerminal(1);
    TLahetys window;
    Lend(window, *t);
    QByteArray content;
    // Steps of 7 run through all 256 byte values, zero, CR, LF, XON and XOFF among them, so a byte
    // changed or swallowed on the way shows up. At 1500 bytes the file is also larger than the
    // port's 512-byte transmit buffer.
    for (int i = 0; i < 1500; ++i)
        content.append(char(i * 7));
    const QString path = ini_.FilePath("send.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the data to disk before the window reads the file.
    f.close();
    window.SetChosenFile(path);
    QCOMPARE(Child<QPushButton>(&window, "Panel1")->text(), path);
    Child<QRadioButton>(&window, "lahdeFile")->setChecked(true);
    // The text options do not touch a file.
    Child<QCheckBox>(&window, "laskuri")->setChecked(true);
    Child<QCheckBox>(&window, "lisa")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(pty_[0].Read(content.size(), kWait), content);
    // The first read stops at the file's size, so CR LF wrongly added at the end would show only
    // here.
    QCOMPARE(pty_[0].Read(0, 200), QByteArray());

    // A FIFO is refused before anything could block.
    RecordingAnswerer answers;
    const QString fifo = ini_.FilePath("fifo");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    window.SetChosenFile(fifo);
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(answers.Requests().size(), 1);
    QVERIFY(answers.Texts().first().contains("Not a regular file"));
    Lahetys = nullptr;
}

void TstTransmit::continuousPacedByOwnerOnly()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TPohjafrm main(QStringList{"kelvat3"});
    Pohjafrm = &main;
    auto a = OpenTerminal(1);
    auto b = OpenTerminal(2);
    main.AddTerminalWindow(a.get(), "COM1");
    main.AddTerminalWindow(b.get(), "COM2");
    // With Mirror on in both terminals, what the owner sends also goes out through the other one.
    // That gives two ports that run empty, of which only the owner's may pace the repeats.
    a->Mirror = true;
    b->Mirror = true;
    TLahetys window;
    Lend(window, *a);
    Child<QCheckBox>(&window, "laskuri")->setChecked(true);
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    // Neither Enter nor a change of focus follows, so the click on Send has to take the new delay
    // from the edit itself.
    Child<QLineEdit>(&window, "aika_vali")->setText("0.5");
    Child<MixedTextEdit>(&window, "teksti")->SetBytes("p");
    QElapsedTimer clock;
    clock.start();
    Child<QPushButton>(&window, "Laheta")->click();
    // Each packet is five digits and the p, 6 bytes, and the four mirrored ones make 24.
    const QList<Arrival> packets = ReadPackets(pty_[0], 4, 6, clock);
    Child<QPushButton>(&window, "Peruuta")->click();
    QCOMPARE(packets.size(), 4);
    for (int i = 0; i < packets.size(); ++i) {
        QCOMPARE(packets[i].bytes, "0000" + QByteArray::number(i) + "p");
        // The delay runs from the end of one packet to the start of the
        // next; the mirroring terminal's empty queue must not start one early.
        if (i > 0)
            QVERIFY2(packets[i].first - packets[i - 1].last >= 450,
                     qPrintable(QStringLiteral("gap %1 ms before packet %2")
                                    .arg(packets[i].first - packets[i - 1].last)
                                    .arg(i)));
    }
    // The mirroring terminal sent the same packets on its own port.
    const QByteArray mirrored = pty_[1].Read(24, kWait);
    QCOMPARE(mirrored.left(24), QByteArray("00000p00001p00002p00003p"));
    // A non-owner's report never arms the timer; the owner's does. No event
    // runs between these calls, so no real report comes in between.
    pty_[0].Read(0, 300);
    window.LahetaClick(Child<QPushButton>(&window, "Laheta"));
    QVERIFY(window.Repeating);
    // Sending alone does not start the delay. It starts when the owner reports through
    // ScheduleRepeat.
    QVERIFY(!window.ajastin().isActive());
    window.ScheduleRepeat(b.get());
    QVERIFY(!window.ajastin().isActive());
    window.ScheduleRepeat(a.get());
    QVERIFY(window.ajastin().isActive());
    QCOMPARE(window.ajastin().interval(), 500);
    Child<QPushButton>(&window, "Peruuta")->click();
    // The main window is told to forget the terminals while all three still exist.
    main.RemoveTerminalWindow(a.get(), "COM1");
    main.RemoveTerminalWindow(b.get(), "COM2");
    Lahetys = nullptr;
    Pohjafrm = nullptr;
}

void TstTransmit::cancelStopsRepeatsThenHides()
{
    auto t = OpenTerminal(1);
    TLahetys window;
    Lend(window, *t);
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<MixedTextEdit>(&window, "teksti")->SetBytes("r");
    Child<QPushButton>(&window, "Laheta")->click();
    // Two one-byte packets show that repeating is under way before Cancel is tried.
    QCOMPARE(pty_[0].Read(2, kWait), QByteArray("rr"));
    QPushButton* cancel = Child<QPushButton>(&window, "Peruuta");
    cancel->click();
    pty_[0].Read(0, 300);
    // 800 ms is several times the default delay of 0.2 s, so a timer left running would have sent
    // again. The read before it takes what was already on its way.
    QCOMPARE(pty_[0].Read(0, 800), QByteArray()); // no further packet
    QVERIFY(window.isVisible());
    QVERIFY(window.LahetaEnabled());
    // Stopping the repeats keeps the window with its terminal. Only the second Cancel, which hides
    // it, ends the ownership.
    QVERIFY(t->OwnsTransmit);
    cancel->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!t->OwnsTransmit);
    Lahetys = nullptr;
}

void TstTransmit::cancelDropsTheRestOfALongSend()
{
    auto t = OpenTerminal(1);
    // The test relies on this size: 20000 bytes cannot fit into a 512-byte buffer, so most of them
    // still wait in the send queue when Cancel comes.
    QCOMPARE(TxBufferSize(*t->CommPort1), 512);
    TLahetys window;
    Lend(window, *t);
    Child<MixedTextEdit>(&window, "teksti")->SetBytes(QByteArray(20000, 'L'));
    Child<QPushButton>(&window, "Laheta")->click();
    // Nothing repeats here, so a single Cancel hides the window, and it must also empty the queue.
    Child<QPushButton>(&window, "Peruuta")->click();
    QVERIFY(!window.isVisible());
    const QByteArray wire = pty_[0].Read(0, 1500);
    // Bytes already handed to the port may still arrive, so the count is only required to fall
    // short of the whole.
    QVERIFY2(wire.size() < 20000, qPrintable(QString::number(wire.size())));
    QVERIFY(t->SendQueue().isEmpty());
    Lahetys = nullptr;
}

void TstTransmit::ownerClosingStopsSending()
{
    auto t = OpenTerminal(1);
    TLahetys window;
    Lend(window, *t);
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<MixedTextEdit>(&window, "teksti")->SetBytes("c");
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(pty_[0].Read(2, kWait), QByteArray("cc"));
    // Closing the owner has to do what both Cancel steps do: stop the repeats and hide the window.
    t->close();
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
    t.reset();
    // Owner must turn null by itself once the terminal is deleted, as the window outlives it here.
    QVERIFY(window.Owner.isNull());
    pty_[0].Read(0, 300);
    QCOMPARE(pty_[0].Read(0, 600), QByteArray());
    Lahetys = nullptr;
}

QTEST_MAIN(TstTransmit)
#include "tst_transmit.moc"
