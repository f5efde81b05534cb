// Terminal windows inside the main window: first showing, the Window-menu
// entry and tool buttons, factory items, lending the transmit window, scripts
// and closing.
#include "serial/comm95.h"
#include "host/mdichild.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "flash/mulflash.h"
#include "terminal/Txtest.h"
#include "terminal/asetus.h"
#include "terminal/mixededit.h"
#include "terminal/portoptions.h"
#include "terminal/script.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
// Limit for waits on something that must happen. Checks that nothing arrives use 300 or 400, since
// they have to sit out their whole time.
const int kWait = 10000;

// A child that keeps the program running, as a board with unsaved changes
// whose user chose Cancel.
class Refuser : public QWidget, public MdiChild
{
public:
    // This answer makes Pohjafrm->close() return false. Closing the child's own sub-window still
    // has to work, as cleanup() depends on it.
    bool CanCloseForExit() override { return false; }
};

// Answers the next settings dialog: port index com, then OK or Cancel.
void AnswerSettings(int com, bool ok)
{
    // Call this before opening the terminal, so that the answer is already pending when the dialog
    // appears. The timer sets itself again every 20 ms until the dialog is visible, with no limit,
    // and com and ok are copied because the function has returned by then.
    QTimer::singleShot(20, [com, ok] {
        if (!portinasetus || !portinasetus->isVisible()) {
            AnswerSettings(com, ok);
            return;
        }
        portinasetus->findChild<QRadioButton*>(QStringLiteral("portinnro_%1").arg(com))
            ->setChecked(true);
        // These are object names, not button captions. The port is chosen before Cancel too, so a
        // cancelled dialog has a selection to discard.
        portinasetus->findChild<QPushButton*>(ok ? "OK" : "Peruuta")->click();
    });
}
} // namespace

// Runs terminals inside one main window that lives from initTestCase() to cleanupTestCase(). Three
// PtyPair objects serve COM1 to COM3: bytes written to pty_[n] arrive in the terminal on index n,
// and what that terminal sends is read back there. Pohjafrm, portinasetus and Lahetys are globals
// shared by the tests, so cleanup() closes the sub-windows in between. Tests open terminals
// through OpenTerminal(), which queues the settings dialog's answer first.
class TestTerminalWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void firstShowRegistersAndCaptionFollows();
    void cancelledFirstDialogCloses();
    void factoryItemsOnlyInFactoryMode();
    void transmitMovesToTheLastTerminal();
    void shiftFunctionKeysSendScripts();
    void mirroring();
    void radioTestComesToFront();
    void refusedExitLeavesTerminalsWorking();
    void viewFollowsIncomingText_data();
    void viewFollowsIncomingText();
    void visibleLinesFromTheLaidOutView();
    void flashAndRadioTestCentredOnTheMainWindow_data();
    void flashAndRadioTestCentredOnTheMainWindow();

private:
    // A terminal opened as the main window opens one, on COM index com.
    QPointer<Tterminaali> OpenTerminal(int com);

    // The base name matches the program name given to TPohjafrm in initTestCase().
    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    PtyPair pty_[3];
    std::unique_ptr<RecordingAnswerer> answers_;
};

void TestTerminalWindow::initTestCase()
{
    QVERIFY(ini_.IsValid());
    // The ports go into the ini file before the main window is made.
    QVERIFY(ini_.WritePorts(pty_));
    answers_ = std::make_unique<RecordingAnswerer>();
    Pohjafrm = new TPohjafrm({"kelvat3"});
    Pohjafrm->show();
    PortSettingsDialog();
    Lahetys = new TLahetys(Pohjafrm);
}

void TestTerminalWindow::cleanupTestCase()
{
    delete Pohjafrm;
}

void TestTerminalWindow::cleanup()
{
    // Runs after each test and each data row, failed ones included, so tests may leave terminals
    // open. The list is a copy, so closing windows does not disturb the loop.
    for (QMdiSubWindow* sub : Pohjafrm->MdiArea()->subWindowList())
        sub->close();
    // Closed windows leave the list later, through the event loop. Without this wait the next test
    // could find old terminals and their ports still there.
    QVERIFY(SpinUntil([] { return Pohjafrm->MdiArea()->subWindowList().isEmpty(); }, kWait));
    // The transmit window outlives the single tests, so it has to be hidden for the next one.
    Lahetys->hide();
}

QPointer<Tterminaali> TestTerminalWindow::OpenTerminal(int com)
{
    // The answer is queued first, then the window is created and shown. The wait tests t before
    // using it because the terminal may delete itself meanwhile. A timeout is not reported here:
    // callers check the returned pointer, which is null if the terminal has gone.
    AnswerSettings(com, true);
    QPointer<Tterminaali> t = new Tterminaali;
    Pohjafrm->AddChild(t);
    SpinUntil([&] { return t && t->CommPort1->IsOpen() && !portinasetus->isVisible(); }, kWait);
    return t;
}

void TestTerminalWindow::firstShowRegistersAndCaptionFollows()
{
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    QVERIFY(SpinUntil([] { return Pohjafrm->TerminalItems().size() == 1; }, kWait));
    QCOMPARE(Pohjafrm->TerminalItems().first()->text(), t->windowTitle());
    QVERIFY(t->windowTitle().startsWith("COM1: "));
    // The terminal sits inside a QMdiSubWindow, its parent widget, and that is what the area
    // activates and closes.
    Pohjafrm->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(t->parentWidget()));
    QVERIFY(SpinUntil([&] { return t->Active; }, kWait));
    QVERIFY(Pohjafrm->SetupBtn->isEnabled());
    QVERIFY(!Pohjafrm->DrawingBtn->isEnabled());

    // The same call switches program mode on and off, and the Window-menu entry has to follow both
    // times.
    t->ProgSettings1Click();
    QCOMPARE(Pohjafrm->TerminalItems().first()->text(),
             QString("COM1: Program mode default settings"));
    t->ProgSettings1Click();
    QCOMPARE(Pohjafrm->TerminalItems().first()->text(), t->windowTitle());

    t->ProgSettings1Click(); // closing in program mode still removes the entry
    qobject_cast<QMdiSubWindow*>(t->parentWidget())->close();
    QVERIFY(SpinUntil([&] { return !t; }, kWait));
    QVERIFY(Pohjafrm->TerminalItems().isEmpty());
    // A mask of 0 means that no port is still marked as used.
    QCOMPARE(portinasetus->UsedPortMask(), 0);
    QVERIFY(!Pohjafrm->SetupBtn->isEnabled());
    QVERIFY(Pohjafrm->DrawingBtn->isEnabled());
}

void TestTerminalWindow::cancelledFirstDialogCloses()
{
    // OpenTerminal() does not fit here, as it answers OK and waits for an open port. After Cancel
    // the terminal must delete itself, leaving no menu entry and no port marked.
    AnswerSettings(1, false);
    QPointer<Tterminaali> t = new Tterminaali;
    Pohjafrm->AddChild(t);
    QVERIFY(SpinUntil([&] { return !t; }, kWait));
    QVERIFY(Pohjafrm->TerminalItems().isEmpty());
    QCOMPARE(portinasetus->UsedPortMask(), 0);
}

void TestTerminalWindow::factoryItemsOnlyInFactoryMode()
{
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    QMenu* function = t->MergedMenus().first();
    QCOMPARE(function->title(), QString("&Function"));
    QCOMPARE(t->MergedMenus().last()->title(), QString("&Edit"));
    auto* multi = t->findChild<QAction*>("MultiFlash1");
    auto* radio = t->findChild<QAction*>("RadioTest1");
    for (bool factory : {false, true}) {
        Pohjafrm->FactoryMode = factory;
        // The items are updated when the menu is about to show, so the signal is emitted by hand
        // instead of opening the menu.
        emit function->aboutToShow();
        QCOMPARE(multi->isVisible(), factory);
        QCOMPARE(radio->isVisible(), factory);
    }
    // The flag belongs to the shared main window and would carry over into later tests.
    Pohjafrm->FactoryMode = false;
}

void TestTerminalWindow::transmitMovesToTheLastTerminal()
{
    QPointer<Tterminaali> a = OpenTerminal(0);
    QPointer<Tterminaali> b = OpenTerminal(1);
    QVERIFY(a && b);
    a->Lhetys1Click();
    QVERIFY(Lahetys->isVisible());
    QCOMPARE(Lahetys->Owner.data(), a.data());
    QVERIFY(a->OwnsTransmit);
    // Showing the transmit window takes the active state away from its owner.
    QVERIFY(!a->Active);
    QCOMPARE(Lahetys->windowTitle(), QString("Transmit window COM1:"));
    auto* item = a->findChild<QAction*>("Lhetys1");
    emit a->MergedMenus().first()->aboutToShow();
    QVERIFY(!item->isEnabled()); // not while the window is shown
    Lahetys->hide();
    // Ownership moves with this call: a loses its flag, b gains it, and the title changes from
    // COM1: to COM2:.
    b->Lhetys1Click();
    QCOMPARE(Lahetys->Owner.data(), b.data());
    QVERIFY(!a->OwnsTransmit);
    QVERIFY(b->OwnsTransmit);
    QCOMPARE(Lahetys->windowTitle(), QString("Transmit window COM2:"));
    // The owner closing hides the window.
    qobject_cast<QMdiSubWindow*>(b->parentWidget())->close();
    QVERIFY(SpinUntil([&] { return !b; }, kWait));
    QVERIFY(!Lahetys->isVisible());
    QVERIFY(!Lahetys->Owner);
}

void TestTerminalWindow::shiftFunctionKeysSendScripts()
{
    // Makes a script window only if there is none yet. The local pointer owns it, while the global
    // one lets the terminal find it and is cleared again at the end, before the object is deleted.
    std::unique_ptr<TScriptSetup> scripts(ScriptSetup ? nullptr : new TScriptSetup);
    if (scripts)
        ScriptSetup = scripts.get();
    ScriptSetup->RichEdit(3)->setPlainText("three");
    QPointer<Tterminaali> t = OpenTerminal(1);
    QVERIFY(t);
    // Discards whatever arrived earlier, so the next read sees just the script.
    pty_[1].Read(0, 100);
    QTest::keyClick(t->Teksti(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(pty_[1].Read(5, kWait), QByteArray("three"));
    // Neither Ctrl+Shift+F3 nor plain F3 may send the script. Both are pressed before the one read
    // that expects silence.
    QTest::keyClick(t->Teksti(), Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(t->Teksti(), Qt::Key_F3);
    QCOMPARE(pty_[1].Read(0, 400), QByteArray());
    if (scripts)
        ScriptSetup = nullptr;
}

void TestTerminalWindow::mirroring()
{
    QPointer<Tterminaali> a = OpenTerminal(0);
    QPointer<Tterminaali> b = OpenTerminal(1);
    QPointer<Tterminaali> c = OpenTerminal(2);
    QVERIFY(a && b && c);
    // Return typed in a goes out as CR on its own port and as CR LF on b's, hence two bytes
    // expected on the first and three on the second. Terminal c keeps its default, which is not to
    // mirror.
    a->Mirror = true;
    a->CrLf = false;
    b->Mirror = true;
    b->CrLf = true; // each target applies its own options
    Pohjafrm->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    QVERIFY(SpinUntil([&] { return a->Active && !b->Active; }, kWait));
    for (PtyPair& p : pty_)
        p.Read(0, 100);
    QTest::keyClick(a->Teksti(), Qt::Key_X);
    QTest::keyClick(a->Teksti(), Qt::Key_Return);
    QCOMPARE(pty_[0].Read(2, kWait), QByteArray("x\r"));
    QCOMPARE(pty_[1].Read(3, kWait), QByteArray("x\r\n"));
    QCOMPARE(pty_[2].Read(0, 300), QByteArray()); // mirror off
    QCOMPARE(pty_[0].Read(0, 300), QByteArray()); // b passed nothing back

    a->SendBlock("paste"); // without the transmit window: not mirrored
    QCOMPARE(pty_[0].Read(5, kWait), QByteArray("paste"));
    QCOMPARE(pty_[1].Read(0, 300), QByteArray());
    // With a owning the transmit window, the same SendBlock() call now reaches b as well, but
    // still not c.
    a->Lhetys1Click();
    a->SendBlock("packet");
    QCOMPARE(pty_[0].Read(6, kWait), QByteArray("packet"));
    QCOMPARE(pty_[1].Read(6, kWait), QByteArray("packet"));
    QCOMPARE(pty_[2].Read(0, 300), QByteArray());
    Lahetys->hide();
}

void TestTerminalWindow::radioTestComesToFront()
{
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    t->RadioTest1Click();
    QPointer<Ttxtestfrm> first = txtestfrm;
    QVERIFY(first);
    // A second call must keep the window that is open, not make another.
    t->RadioTest1Click();
    QCOMPARE(txtestfrm, first.data());
    qobject_cast<QMdiSubWindow*>(first->parentWidget())->close();
    // Waits for the global pointer too; otherwise the check after the next click could pass on the
    // old window.
    QVERIFY(SpinUntil([&] { return !first && !txtestfrm; }, kWait));
    t->RadioTest1Click();
    QVERIFY(txtestfrm);
    qobject_cast<QMdiSubWindow*>(txtestfrm->parentWidget())->close();
}

void TestTerminalWindow::refusedExitLeavesTerminalsWorking()
{
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    // The refusing child makes the exit fail. The terminal must come through that attempt with its
    // window and port intact, which is then checked in both directions.
    Pohjafrm->AddChild(new Refuser);
    Pohjafrm->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(t->parentWidget()));
    QVERIFY(!Pohjafrm->close());
    QVERIFY(Pohjafrm->isVisible());
    QVERIFY(t);
    QVERIFY(t->CommPort1->IsOpen());
    pty_[0].Read(0, 100);
    QVERIFY(pty_[0].Write("still"));
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText().endsWith("still"); }, kWait));
    t->SendBlock("out");
    QCOMPARE(pty_[0].Read(3, kWait), QByteArray("out"));
}

void TestTerminalWindow::viewFollowsIncomingText_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("caretMoved");
    QTest::newRow("active, caret at the end") << true << false;
    QTest::newRow("active, caret put into earlier text") << true << true;
    QTest::newRow("in the background") << false << false;
}

void TestTerminalWindow::viewFollowsIncomingText()
{
    QFETCH(bool, active);
    QFETCH(bool, caretMoved);
    QPointer<Tterminaali> t = OpenTerminal(0);
    QPointer<Tterminaali> other = OpenTerminal(1);
    QVERIFY(t && other);
    Tterminaali* front = active ? t.data() : other.data();
    Pohjafrm->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(front->parentWidget()));
    QVERIFY(SpinUntil([&] { return t->Active == active; }, kWait));
    QVERIFY(pty_[0].Write("first\r\n"));
    // CR LF shows as a single line break. This text has to be in place before the caret can go to
    // position 2, between "fi" and "rst".
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText() == "first\n"; }, kWait));
    if (caretMoved) {
        QTextCursor c = t->Teksti()->textCursor();
        c.setPosition(2);
        t->Teksti()->setTextCursor(c);
    }
    // Lines that come one by one, each fitting the view's width (a long
    // batch counts as wrapping, which scrolls anyway).
    for (int i = 0; i < 200; ++i) {
        t->ShowReceived("line " + QByteArray::number(i) + "\r\n");
        if (i % 20 == 0)
            SpinEvents(120); // refreshes between them
    }
    SpinEvents(300); // the refresh after the last line
    QVERIFY(t->Teksti()->toPlainText().endsWith("line 199\n"));
    const QScrollBar* bar = t->Teksti()->verticalScrollBar();
    // Makes sure there is something to scroll: with a maximum of 0 the next comparison would hold
    // whatever the view did.
    QVERIFY(bar->maximum() > 100);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestTerminalWindow::visibleLinesFromTheLaidOutView()
{
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    const int lineHeight =
        QFontMetrics(t->Teksti()->font()).boundingRect(QStringLiteral("Wg")).height();
    // Reads the height afresh on each call, so it also serves after the resize. With a view 400
    // high and lines of 16, it gives 25 - 1 = 24.
    auto expected = [&] { return t->Teksti()->height() / lineHeight - 1; };
    QVERIFY(t->Teksti()->height() > 100);
    QCOMPARE(t->VisibleLines(), expected());
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(t->parentWidget());
    const int before = t->VisibleLines();
    sub->resize(sub->width(), sub->height() + 10 * lineHeight);
    SpinEvents(50);
    QCOMPARE(t->VisibleLines(), expected());
    // Ten line heights were added; asking for nine leaves one line of slack.
    QVERIFY(t->VisibleLines() >= before + 9);
}

void TestTerminalWindow::flashAndRadioTestCentredOnTheMainWindow_data()
{
    QTest::addColumn<bool>("flash");
    QTest::newRow("MultiFlash") << true;
    QTest::newRow("Radio test") << false;
}

void TestTerminalWindow::flashAndRadioTestCentredOnTheMainWindow()
{
    QFETCH(bool, flash);
    // The main window is shared, so its size is put back at the end.
    const QSize was = Pohjafrm->size();
    Pohjafrm->resize(1500, 1100);
    SpinEvents(20);
    QPointer<Tterminaali> t = OpenTerminal(0);
    QVERIFY(t);
    if (flash)
        t->MultiFlash1Click();
    else
        t->RadioTest1Click();
    // The cast gives both branches a common type; the two window classes are not otherwise
    // convertible to each other.
    QWidget* window = flash ? static_cast<QWidget*>(CMultiFlashDlg) : txtestfrm;
    QVERIFY(window);
    QWidget* placed = window->parentWidget();
    // The sub-window is what gets placed, not the form inside it. Each size is halved separately,
    // which matters for odd ones: with a main width of 1500 and a window of 701, x is 750 - 350 =
    // 400, whereas halving the difference would give 399.
    QCOMPARE(placed->pos(), QPoint(Pohjafrm->width() / 2 - placed->width() / 2,
                                   Pohjafrm->height() / 2 - placed->height() / 2));
    placed->close();
    Pohjafrm->resize(was);
}

QTEST_MAIN(TestTerminalWindow)
#include "tst_terminalwindow.moc"
