// The port settings dialog: proposals, live changes, OK steps and the
// used-port mask, on pseudo-terminals.
#include "platform/ini.h"
#include "platform/termbits2.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/formfit.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "terminal/asetus.h"
#include "terminal/portoptions.h"
#include "terminal/terminal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <termios.h>

namespace
{
// Each case makes terminals with Make(), works the one shared dialog, portinasetus, through
// RunDialog, and then checks the terminal, the used-port mask, the ini file or the line settings
// seen from a pseudo-terminal's master side. The dialog is modal, so what a case does in it is
// handed over as an Act, whose result picks OK or Cancel. init() rewrites the ini file and
// replaces the dialog before each case. Within a case the dialog object stays the same, so its
// radio selection and mask carry over from one showing to the next.
const int kPorts = 8;

// Finds a button by object name, group and index joined with an underscore: "nopeus" and 4 give
// "nopeus_4". The result is null when there is no such button, and Checked() relies on that to
// find the end of a group.
QRadioButton* Radio(const char* group, int index)
{
    return portinasetus->findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(group).arg(index));
}

// The widgets that Tab gives the focus to in turn, from the focus widget on,
// until the focus comes back round (at most limit steps).
QList<QWidget*> TabWalk(QWidget* window, int limit = 60)
{
    QList<QWidget*> seen;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The walk stops before it would add the starting widget, so the result never holds the
        // widget that had the focus at the start. Leaving the window, or losing the focus
        // altogether, ends it too.
        if (!now || now == first || now->window() != window)
            break;
        seen << now;
    }
    return seen;
}

// Counts up from 0 until Radio() finds no button, so the buttons of a group must be numbered
// without a gap. Gives -1 when none is checked.
int Checked(const char* group)
{
    for (int i = 0; Radio(group, i); ++i)
        if (Radio(group, i)->isChecked())
            return i;
    return -1;
}

// What the test does inside the modal dialog; then OK (true) or Cancel.
using Act = std::function<bool(Tportinasetus&)>;

// Shows the dialog for t as its Settings command does (newPort: as at its
// first showing) and lets act work in it.
bool RunDialog(Tterminaali& t, bool newPort, const Act& act)
{
    // Stays false when the queued work never ran, that is when the dialog did not come up and run
    // its event loop. Cases that wrap the call in QVERIFY check just this, not which button was
    // pressed.
    bool acted = false;
    // The work is queued before the dialog is shown because Asetukset1Click does not return until
    // the dialog closes. The zero timer fires inside the dialog's own event loop, and the click on
    // OK or Peruuta at its end lets the call below return.
    QTimer::singleShot(0, [&] {
        acted = true;
        Tportinasetus& d = *portinasetus;
        QVERIFY(d.isVisible());
        if (act(d))
            d.findChild<QPushButton*>("OK")->click();
        else
            d.findChild<QPushButton*>("Peruuta")->click();
    });
    // The sender tells the two kinds of showing apart: null stands for a new terminal's first
    // showing, an object for the Settings command. A bare QObject is enough for that.
    QObject sender;
    t.Asetukset1Click(newPort ? nullptr : &sender);
    return acted;
}
} // namespace

// The pseudo-terminals and the ini folder live for the whole run and are shared by the cases; the
// dialog and the recorded messages are renewed for each case.
class TestAsetus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void freshInstallationProposes4800();
    void proposesFirstFreePort();
    void allEightTakenKeepsSelection();
    void okOpensAndStores();
    void storedValuesAreShown();
    void cancelledNewTerminalLeavesMask();
    void portInUseHoldsNoBit();
    void movedTerminalFreesOldPort();
    void okReopensAClosedPortWhereItWas();
    void liveChangesReachThePort();
    void toggleHandshakeOnlyWithOk();
    void showingForOpenTerminalReadsIt();
    void okEndsProgramMode();
    void tabStopsOnTheCheckedButtonOfEachGroup();
    void longHintsOnTheStatusLine_data();
    void longHintsOnTheStatusLine();

private:
    std::unique_ptr<Tterminaali> Make();
    void WriteIni(const QByteArray& extra);

    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    // Indexed like the port radio buttons: pty_[1] is behind button portinnro_1, which the
    // captions call COM2.
    PtyPair pty_[kPorts];
    // Takes the message boxes that would otherwise wait for a user. init() clears it, so a count
    // of its texts covers the current case alone.
    std::unique_ptr<RecordingAnswerer> answers_;
};

void TestAsetus::initTestCase()
{
    QVERIFY(ini_.IsValid());
    for (PtyPair& p : pty_)
        QVERIFY(p.IsOpen());
    answers_ = std::make_unique<RecordingAnswerer>();
}

// extra is ini text for the stored settings, such as "[Terminal port]\r\nSerial port=5\r\n"; empty
// gives the fresh installation that each case starts from. A QVERIFY that fails here returns from
// this helper only, and the calling case runs on, already marked as failed.
void TestAsetus::WriteIni(const QByteArray& extra)
{
    QVERIFY(ini_.WritePorts(pty_, extra));
}

void TestAsetus::init()
{
    WriteIni(QByteArray());
    delete portinasetus; // every case starts with a fresh mask
    // Makes the new dialog that portinasetus then points to. Radio(), Checked() and RunDialog()
    // all go through that pointer, so this has to come before any of them.
    PortSettingsDialog();
    answers_->Clear();
}

void TestAsetus::cleanup()
{
    // Lets events still queued by the case's windows run now, before the next init() deletes the
    // dialog.
    SpinEvents(20);
}

std::unique_ptr<Tterminaali> TestAsetus::Make()
{
    auto t = std::make_unique<Tterminaali>();
    // The unique_ptr owns the terminal. With delete-on-close left on, a close(), as in
    // portInUseHoldsNoBit, would delete it a first time and the unique_ptr a second time.
    t->setAttribute(Qt::WA_DeleteOnClose, false);
    return t;
}

void TestAsetus::freshInstallationProposes4800()
{
    auto t = Make();
    // Values are carried out of the lambda and compared after the dialog has closed: QCOMPARE
    // returns without a value on failure, which an Act, returning bool, cannot do. The -1 is no
    // valid index, so a value that was never set fails the comparison.
    int baud = -1, port = -1;
    bool echo = false;
    QVERIFY(RunDialog(*t, true, [&](Tportinasetus& d) {
        baud = Checked("nopeus");
        port = Checked("portinnro");
        echo = d.findChild<QCheckBox*>("localecho")->isChecked();
        return false;
    }));
    QCOMPARE(baud, 4);
    QCOMPARE(port, 0);
    QVERIFY(echo);
}

// The proposal is the lowest port whose bit is clear in the mask. With a on 0, b is offered 1;
// once b has taken it, c is offered 2.
void TestAsetus::proposesFirstFreePort()
{
    auto a = Make();
    auto b = Make();
    QVERIFY(RunDialog(*a, true, [](Tportinasetus&) {
        Radio("portinnro", 0)->setChecked(true);
        return true;
    }));
    int proposed = -1;
    QVERIFY(RunDialog(*b, true, [&](Tportinasetus&) {
        proposed = Checked("portinnro");
        return true;
    }));
    QCOMPARE(proposed, 1);
    // One bit per port held: 1 << 0 for a and 1 << 1 for b make 3.
    QCOMPARE(portinasetus->UsedPortMask(), 3);
    auto c = Make();
    RunDialog(*c, true, [&](Tportinasetus&) {
        proposed = Checked("portinnro");
        return false;
    });
    QCOMPARE(proposed, 2);
    // With no port held, the saved port is proposed.
    a.reset();
    // Destroying a terminal gives its bit back, so the mask is 0 again and the stored port decides
    // the proposal.
    b.reset();
    QCOMPARE(portinasetus->UsedPortMask(), 0);
    // Replaces the port that the OKs above stored. The dialog is not made anew here, so the test
    // also shows that the stored settings are read at a showing and not just once at creation.
    WriteIni("[Terminal port]\r\nSerial port=5\r\n");
    RunDialog(*c, true, [&](Tportinasetus&) {
        proposed = Checked("portinnro");
        return false;
    });
    QCOMPARE(proposed, 5);
}

// With no free port to propose, the dialog leaves its radio buttons as they were. The shown index
// is therefore 7 from the last holder, then 4, which stays although that showing was cancelled.
void TestAsetus::allEightTakenKeepsSelection()
{
    // The holders must stay alive through the case, since destroying one frees its port.
    std::vector<std::unique_ptr<Tterminaali>> holders;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(Make());
        RunDialog(*holders.back(), true, [i](Tportinasetus&) {
            Radio("portinnro", i)->setChecked(true);
            return true;
        });
    }
    QCOMPARE(portinasetus->UsedPortMask(), 255);
    auto t = Make();
    int shown = -1;
    RunDialog(*t, true, [&](Tportinasetus&) {
        shown = Checked("portinnro");
        Radio("portinnro", 4)->setChecked(true);
        return false;
    });
    QCOMPARE(shown, 7); // left from the last showing
    RunDialog(*t, true, [&](Tportinasetus&) {
        shown = Checked("portinnro");
        return false;
    });
    QCOMPARE(shown, 4);
    // Clears bit 5, leaving 255 - 32 = 223. One free port is enough for the proposal to work
    // again, and it wins over the 4 still selected.
    holders[5].reset();
    RunDialog(*t, true, [&](Tportinasetus&) {
        shown = Checked("portinnro");
        return false;
    });
    QCOMPARE(shown, 5);
}

void TestAsetus::okOpensAndStores()
{
    auto t = Make();
    QVERIFY(RunDialog(*t, true, [](Tportinasetus& d) {
        Radio("portinnro", 1)->setChecked(true);
        Radio("nopeus", 6)->setChecked(true);
        Radio("stopbits", 1)->setChecked(true);
        Radio("kattely", 3)->setChecked(true);
        Radio("nayta", 2)->setChecked(true);
        d.findChild<QCheckBox*>("mirror")->setChecked(true);
        d.findChild<QCheckBox*>("timestamp")->setChecked(true);
        d.findChild<QSpinBox*>("aikavali")->setValue(3);
        return true;
    }));
    QVERIFY(t->CommPort1->IsOpen());
    QCOMPARE(PortIndex(*t->CommPort1), 1);
    // Port index 1 gives the mask 1 << 1 = 2.
    QCOMPARE(portinasetus->UsedPortMask(), 2);
    QVERIFY(t->HoldsPortBit);
    // LocalEcho and CrLf are not touched in the dialog above; they are on from the defaults.
    // RtsToggle comes from handshake button 3.
    QVERIFY(t->RtsToggle && t->Mirror && t->TimeStamp && t->LocalEcho && t->CrLf);
    QCOMPARE(t->ViewType, 2);
    QCOMPARE(t->RtsHoldMs, 3);
    QVERIFY(t->cr_interval->isActive());
    // The spin box counts seconds and the timer milliseconds: 3 becomes 3000.
    QCOMPARE(t->cr_interval->interval(), 3000);
    // The caption numbers ports from 1, so index 1 reads COM2. "8 2" are the data bits and the two
    // stop bits chosen with stopbits_1.
    QCOMPARE(t->windowTitle(),
             QString("COM2: 19200 None  8 2 | 1KV/2KV | Echo | CR -> CR/LF | Mirror"));
    TermiosImage line;
    // Both ends of a pseudo-terminal share one set of line settings, so the master side shows what
    // the port really applied, independent of what the terminal believes.
    QVERIFY(ReadTermios2(pty_[1].MasterFd(), &line));
    QCOMPARE(line.speed, 19200u);
    QVERIFY(line.cflag & CSTOPB);
    // A new IniFile reads the file from disk, so the checks see what OK stored. Comparing whole
    // lists pins the order of the keys as well as their names.
    const IniFile ini(ini_.Path());
    QCOMPARE(ini.ReadSection("Terminal port"),
             (QList<QByteArray>{"Serial port", "Baudrate", "Databits", "Parity", "Stopbits",
                                "Handshake", "Local Echo", "Mirror", "CR LF", "Time stamp",
                                "CR interval", "Packet Interval", "View Type"}));
    // The spin box was at 3 and the key holds 1; further down 0 gives 0. So this key marks the
    // interval as on or off and does not hold the seconds.
    QCOMPARE(ini.ReadInteger("Terminal port", "CR interval", -1), 1);
    QCOMPARE(ini.ReadInteger("Terminal port", "Handshake", -1), 3);
    // A packet interval of 0 stores "CR interval" 0 and stops the timer.
    QVERIFY(RunDialog(*t, false, [](Tportinasetus& d) {
        d.findChild<QSpinBox*>("aikavali")->setValue(0);
        return true;
    }));
    QVERIFY(!t->cr_interval->isActive());
    QCOMPARE(IniFile(ini_.Path()).ReadInteger("Terminal port", "CR interval", -1), 0);
}

void TestAsetus::storedValuesAreShown()
{
    WriteIni("[Terminal port]\r\nBaudrate=9\r\nLocal Echo=2\r\nMirror=1\r\nView Type=1\r\n");
    auto t = Make();
    // The starting values are the opposite of what is expected, so the case fails if the dialog
    // never runs, although the result of RunDialog is not checked.
    bool echo = true, mirror = false;
    int baud = -1, view = -1;
    RunDialog(*t, true, [&](Tportinasetus& d) {
        echo = d.findChild<QCheckBox*>("localecho")->isChecked();
        mirror = d.findChild<QCheckBox*>("mirror")->isChecked();
        baud = Checked("nopeus");
        view = Checked("nayta");
        return false;
    });
    QVERIFY(!echo); // 2 is not 1
    QVERIFY(mirror);
    QCOMPARE(baud, 9);
    QCOMPARE(view, 1);
}

// A port that is merely proposed is not reserved: after Cancel no bit is set and nothing was
// opened.
void TestAsetus::cancelledNewTerminalLeavesMask()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) { return false; });
    QCOMPARE(portinasetus->UsedPortMask(), 0);
    QVERIFY(!t->CommPort1->IsOpen());
    QVERIFY(!t->HoldsPortBit);
}

void TestAsetus::portInUseHoldsNoBit()
{
    auto a = Make();
    RunDialog(*a, true, [](Tportinasetus&) {
        Radio("portinnro", 0)->setChecked(true);
        return true;
    });
    QCOMPARE(portinasetus->UsedPortMask(), 1);
    {
        auto b = Make();
        RunDialog(*b, true, [](Tportinasetus&) {
            // The dialog would propose port 1 here. Choosing 0 by hand is allowed, and the failure
            // shows up only when OK tries to open the port.
            Radio("portinnro", 0)->setChecked(true);
            return true;
        });
        QVERIFY(!b->CommPort1->IsOpen());
        // A terminal's port number alone does not say that it owns the bit: b is set to port 0 as
        // well, yet the bit is a's. HoldsPortBit records the ownership, so that closing b does not
        // free a's port.
        QVERIFY(!b->HoldsPortBit);
        QCOMPARE(answers_->Texts().size(), 1); // the port's own message
        QCOMPARE(portinasetus->UsedPortMask(), 1);
        b->close();
    }
    // Closing the terminal that never opened COM1 left a's bit alone.
    QCOMPARE(portinasetus->UsedPortMask(), 1);
    QVERIFY(a->CommPort1->IsOpen());
}

void TestAsetus::movedTerminalFreesOldPort()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 0)->setChecked(true);
        return true;
    });
    QVERIFY(RunDialog(*t, false, [](Tportinasetus&) {
        Radio("portinnro", 2)->setChecked(true);
        return true;
    }));
    QVERIFY(t->CommPort1->IsOpen());
    // The new bit is 1 << 2 = 4. A result of 5 would mean that bit 0 of the old port was left
    // behind, and the next terminal would then be offered port 1 instead of 0.
    QCOMPARE(portinasetus->UsedPortMask(), 4);
    QVERIFY(t->windowTitle().startsWith("COM3: "));
    auto next = Make();
    int proposed = -1;
    RunDialog(*next, true, [&](Tportinasetus&) {
        proposed = Checked("portinnro");
        return false;
    });
    QCOMPARE(proposed, 0);
}

void TestAsetus::okReopensAClosedPortWhereItWas()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 1)->setChecked(true);
        return true;
    });
    QVERIFY(t->CommPort1->IsOpen());
    t->CommPort1->SetActive(false); // as when the device stopped working
    // Nothing is changed in the dialog, so OK by itself has to open the port again, on the index
    // it had before.
    QVERIFY(RunDialog(*t, false, [](Tportinasetus&) { return true; }));
    QVERIFY(t->CommPort1->IsOpen());
    QCOMPARE(portinasetus->UsedPortMask(), 2);
    // Bytes sent from the other end must reach the window: that the port calls itself open does
    // not yet prove that it reads again.
    QVERIFY(pty_[1].Write("back"));
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText() == "back"; }, 10000));
    // Cancel leaves a closed port closed.
    t->CommPort1->SetActive(false);
    QVERIFY(RunDialog(*t, false, [](Tportinasetus&) { return false; }));
    QVERIFY(!t->CommPort1->IsOpen());
}

void TestAsetus::liveChangesReachThePort()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 0)->setChecked(true);
        return true;
    });
    // Caption and RtsHoldMs are noted before the live changes, because they are among the things
    // that change with OK only.
    const QString caption = t->windowTitle();
    const int hold = t->RtsHoldMs;
    TermiosImage during;
    RunDialog(*t, false, [&](Tportinasetus&) {
        // click() acts like the user and emits clicked, which setChecked() does not. The cases
        // that end in OK can use setChecked(), as OK takes the state of the buttons.
        Radio("nopeus", 9)->click();
        Radio("stopbits", 1)->click();
        Radio("kattely", 2)->click();
        // Read while the dialog is still up, so these values come from the clicks alone and not
        // from anything done on closing.
        ReadTermios2(pty_[0].MasterFd(), &during);
        return false; // Cancel undoes nothing
    });
    QCOMPARE(during.speed, 115200u);
    QVERIFY(during.cflag & CSTOPB);
    QVERIFY(during.iflag & IXON);
    TermiosImage after;
    // The same speed after Cancel shows that the live changes stay on the port, while the caption
    // still tells the old settings.
    QVERIFY(ReadTermios2(pty_[0].MasterFd(), &after));
    QCOMPARE(after.speed, 115200u);
    QCOMPARE(t->windowTitle(), caption);
    QCOMPARE(t->RtsHoldMs, hold);
}

// Handshake button 3 differs from button 2, which liveChangesReachThePort sees on the line at
// once: the terminal's RtsToggle is set by OK, so a click followed by Cancel leaves it off.
void TestAsetus::toggleHandshakeOnlyWithOk()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 1)->setChecked(true);
        return true;
    });
    RunDialog(*t, false, [](Tportinasetus&) {
        Radio("kattely", 3)->click();
        return false;
    });
    QVERIFY(!t->RtsToggle);
    RunDialog(*t, false, [](Tportinasetus&) {
        Radio("kattely", 3)->click();
        return true;
    });
    QVERIFY(t->RtsToggle);
}

void TestAsetus::showingForOpenTerminalReadsIt()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 2)->setChecked(true);
        return true;
    });
    // These values are set directly on the terminal and its port, bypassing the dialog and the ini
    // file. The next showing can only match them by reading the terminal itself.
    t->ViewType = 1;
    t->Mirror = true;
    t->cr_interval->setInterval(7000);
    t->cr_interval->start();
    ApplyHandshake(*t->CommPort1, 1);
    int port = -1, view = -1, handshake = -1, interval = -1;
    bool mirror = false, timerStopped = false;
    RunDialog(*t, false, [&](Tportinasetus& d) {
        port = Checked("portinnro");
        view = Checked("nayta");
        handshake = Checked("kattely");
        mirror = d.findChild<QCheckBox*>("mirror")->isChecked();
        interval = d.findChild<QSpinBox*>("aikavali")->value();
        // Tested inside the dialog: showing it stops the interval timer, and its 7000 ms appear in
        // the spin box as 7.
        timerStopped = !t->cr_interval->isActive();
        return false;
    });
    QCOMPARE(port, 2);
    QCOMPARE(portinasetus->OldPort, 2);
    QCOMPARE(view, 1);
    QCOMPARE(handshake, 1);
    QVERIFY(mirror);
    QCOMPARE(interval, 7);
    QVERIFY(timerStopped);
}

void TestAsetus::okEndsProgramMode()
{
    auto t = Make();
    RunDialog(*t, true, [](Tportinasetus&) {
        Radio("portinnro", 0)->setChecked(true);
        Radio("nopeus", 7)->setChecked(true);
        return true;
    });
    auto* popup = t->findChild<QMenu*>("PopupMenu1");
    auto* item = t->findChild<QAction*>("ProgSettings1");
    t->ProgSettings1Click();
    // The menu item gets its text when the popup is about to show. Emitting the signal runs that
    // step without opening a real menu.
    emit popup->aboutToShow();
    QCOMPARE(item->text(), QString("Normal settings"));
    // Program mode has moved the port from ordinal 7, chosen above, to 5, which is 9600.
    QCOMPARE(BaudOrdinal(*t->CommPort1), 5);
    // OK takes what the dialog shows (program mode's 9600) as the normal settings.
    RunDialog(*t, false, [](Tportinasetus&) { return true; });
    QVERIFY(!t->ProgramMode);
    emit popup->aboutToShow();
    QCOMPARE(item->text(), QString("Prog settings"));
    QVERIFY(t->windowTitle().startsWith("COM1: 9600 "));
    // Two clicks enter and leave program mode again. Leaving restores the normal settings, which
    // since the OK are 9600, ordinal 5, and no longer ordinal 7.
    t->ProgSettings1Click();
    t->ProgSettings1Click();
    QCOMPARE(BaudOrdinal(*t->CommPort1), 5); // nothing older comes back
}


// Each radio group is one Tab stop, on its checked button ("4800", not "300";
// "8", not "7"); the arrow keys move within the group and check as they go.
void TestAsetus::tabStopsOnTheCheckedButtonOfEachGroup()
{
    auto t = Make();
    QList<QWidget*> stops;
    QStringList radios;
    QWidget *afterDown = nullptr, *backAgain = nullptr;
    RunDialog(*t, true, [&](Tportinasetus& d) {
        // Keyboard focus exists only in an active window; without this QApplication::focusWidget()
        // could be null and the key clicks would have no target.
        QApplication::setActiveWindow(&d);
        d.findChild<QPushButton*>("OK")->setFocus(Qt::TabFocusReason);
        stops = TabWalk(&d);
        for (QWidget* w : std::as_const(stops))
            if (auto* b = qobject_cast<QRadioButton*>(w))
                radios << b->objectName() + (b->isChecked() ? "" : " (unchecked)");
        Radio("nopeus", 4)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Radio("nopeus", 4), Qt::Key_Down);
        afterDown = QApplication::focusWidget();
        // Tab leaves the group and Backtab comes back into it. It has to land on button 5, which
        // the arrow key checked, and not on button 4, where the group was entered before.
        QTest::keyClick(afterDown, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backAgain = QApplication::focusWidget();
        return false;
    });
    // The list is in Tab order, one entry per group. Any button reached while unchecked would
    // carry the " (unchecked)" suffix and show up in the failure message.
    QCOMPARE(radios, QStringList({"portinnro_0", "nopeus_4", "kattely_0", "parity_0",
                                  "databits_1", "stopbits_0", "nayta_0"}));
    // The widgets in stops can still be compared after the showing, because the dialog is only
    // hidden then and lives until the next init().
    QVERIFY(stops.contains(portinasetus->findChild<QCheckBox*>("mirror")));
    QCOMPARE(afterDown, Radio("nopeus", 5));
    QCOMPARE(Checked("nopeus"), 5);
    QCOMPARE(backAgain, Radio("nopeus", 5));
}

void TestAsetus::longHintsOnTheStatusLine_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    const char* hints[][2] = {
        {"portinnro", "Select serial port which to use."},
        {"nopeus", "Select baudrate."},
        {"kattely", "Select handshake."},
        {"parity", "Select parity."},
        {"databits", "Select databits."},
        {"stopbits", "Select stopbits."},
        {"nayta", "Select view mode."},
        {"mirror", "Mirror send data to all other terminal windows."},
        {"localecho", "Select if local echo is used terminal window."},
        {"rivi", "Send converts CR character to CR/LF combination."},
        {"aikavali", "Add linefeed after this time interval if no character is received."},
        {"timestamp", "Add time stamp to every incoming packet if interval is tricket."},
        {"OK", "Accept these settings."},
        {"Peruuta", "Cancel new port operation."},
    };
    // The object name is both the row's name and its first value. Qt Test stores a const char*
    // streamed into a row as a QString, which matches the column types.
    for (const auto& h : hints)
        QTest::newRow(h[0]) << h[0] << h[1];
}

// The dialog's status line shows the long hint of the control under the
// mouse, and with the mouse on no control that of the control with the
// focus; it holds every hint whole, and the dialog keeps its size.
void TestAsetus::longHintsOnTheStatusLine()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    auto t = Make();
    QString hovered, focused;
    QSize before, after;
    QStringList unfit;
    bool whole = false;
    bool inside = false;
    RunDialog(*t, true, [&](Tportinasetus& d) {
        QApplication::setActiveWindow(&d);
        auto* line = d.findChild<QLabel*>("hintline");
        QWidget* w = d.findChild<QWidget*>(control);
        // Leaving early keeps inside false, so a missing control or status line fails at
        // QVERIFY(inside) below.
        if (!line || !w)
            return false;
        before = d.size();
        inside = line->isVisible() && d.rect().contains(line->geometry());
        QTest::mouseMove(&d, QPoint(1, 1)); // on the dialog, on no control
        QTest::mouseMove(w);
        hovered = line->text();
        // The qualified call asks QLabel itself how much room the text needs, even if the label's
        // own class reports another size hint.
        whole = line->width() >= line->QLabel::sizeHint().width();
        unfit = UnfitControls(&d);
        // The mouse has to leave the control again, since the hint under the mouse goes before
        // that of the focus.
        QTest::mouseMove(&d, QPoint(1, 1));
        // A radio group takes the focus on its checked button.
        QWidget* target = w;
        // A control without radio buttons, such as "mirror", has none to find here and takes the
        // focus itself.
        for (QRadioButton* b : w->findChildren<QRadioButton*>())
            if (b->isChecked())
                target = b;
        target->setFocus(Qt::TabFocusReason);
        focused = line->text();
        after = d.size();
        return false;
    });
    QVERIFY(inside);
    QCOMPARE(hovered, hint);
    QVERIFY(whole);
    QCOMPARE(unfit, QStringList());
    QCOMPARE(focused, hint);
    QCOMPARE(after, before);
}

QTEST_MAIN(TestAsetus)
#include "tst_asetus.moc"
