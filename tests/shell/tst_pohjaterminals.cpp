// The main window with real terminals: the Window menu list, the ten
// mirroring slots, mirroring of keys and blocks to the far ends of
// pseudo-terminals, and the hand-over of ports by bit mask.
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "terminal/asetus.h"
#include "terminal/rxtxsaat.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

namespace
{

// One pseudo-terminal stands for each port from COM1 to COM8. A case that needs a higher port
// needs a larger number here.
constexpr int kPorts = 8;

// The base colour of the text area is what the cases use to see whether a terminal is marked as
// having released its port.
QColor Background(Tterminaali* t)
{
    return t->Teksti()->palette().color(QPalette::Base);
}

// Counts the paint events a widget gets.
class PaintCount : public QObject
{
public:
    // Counting starts with construction, so earlier paints don't enter. Qt drops the filter by
    // itself when this object is destroyed.
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The event is only counted. Returning false passes it on, so the widget still paints as
        // usual.
        if (e->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

} // namespace

class TstPohjaTerminals : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;
    // Made once for the whole run and shared by all cases, so bytes left over from one case would
    // be read by the next unless cleanup drains them.
    std::unique_ptr<PtyPair> ptys_[kPorts];
    std::unique_ptr<TPohjafrm> w_;
    std::unique_ptr<RecordingAnswerer> answers_;
    QTimer acceptor_; // accepts the port settings dialog whenever it is up
    std::function<void(Tportinasetus*)> beforeOk_; // what the user changes first
    // The pointers turn null when a case deletes a terminal itself, so cleanup doesn't delete it a
    // second time.
    QList<QPointer<Tterminaali>> loose_;           // terminals made outside the MDI area

    // A new terminal through the main window's command; its settings dialog
    // is accepted with what it proposes (the first free port).
    Tterminaali* OpenTerminal()
    {
        w_->OpenNewTerminal();
        // Held in a guarded pointer because events run during the wait below, and the terminal
        // could be destroyed in that time.
        QPointer<Tterminaali> t = terminaali;
        if (!SpinUntil(
                [&] {
                    // An open port is not enough: the settings dialog must be gone too, or the
                    // case would go on working underneath a modal window. If this does not come
                    // true within 20 seconds the result is nullptr, which callers check before
                    // using it.
                    return t && w_->TerminalItems().size() > 0 && t->CommPort1->IsOpen() &&
                           !QApplication::activeModalWidget();
                },
                20000))
            return nullptr;
        return t;
    }

    // A terminal that is not shown (no dialog), its port opened on COM<n> (0
    // for none), entered in the Window menu as the terminal itself would.
    Tterminaali* LooseTerminal(int n, bool mirror, const QString& caption = QString())
    {
        // The list is extended before the caption is made, so the default captions count from 1:
        // the fourth loose terminal is "T4". A case that unregisters a terminal has to pass that
        // same caption.
        auto* t = new Tterminaali;
        loose_.append(t);
        t->Mirror = mirror;
        if (n > 0) {
            // Ports are counted from 1 in the cases and from 0 in TPortnro, so COM3 is passed as
            // 2. The number is set before the port is opened, since opening uses it.
            t->CommPort1->SetPortin_nro(TCommPort::TPortnro(n - 1));
            t->CommPort1->SetActive(true);
        }
        w_->AddTerminalWindow(t, caption.isEmpty() ? QStringLiteral("T%1").arg(loose_.size())
                                                   : caption);
        return t;
    }

    // Takes the COM number, so n runs from 1 to kPorts.
    PtyPair& Pty(int n) { return *ptys_[n - 1]; }

    // Everything that arrived at COM<n>'s far end within a short while.
    QByteArray Drain(int n, int quietMs = 300) { return Pty(n).Read(0, quietMs); }

private slots:
    void initTestCase()
    {
        for (int i = 0; i < kPorts; ++i) {
            ptys_[i] = std::make_unique<PtyPair>();
            QVERIFY(ptys_[i]->IsOpen());
        }
        qputenv("KELVAT_INSTALL", ini_.FilePath("none.ini").toLocal8Bit());
        // The timer also ticks inside a modal dialog's event loop, which is how a dialog opened by
        // a blocking call gets accepted. Without a modal window, or with one of another kind, the
        // cast gives null and the tick does nothing.
        connect(&acceptor_, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<Tportinasetus*>(QApplication::activeModalWidget());
            if (!d)
                return;
            if (beforeOk_)
                beforeOk_(d);
            // Cleared before the dialog is accepted, so a change applies to one dialog and the
            // following ones are accepted as proposed. A case can also tell from the empty
            // function that the dialog really came up.
            beforeOk_ = nullptr;
            d->OKClick();
        });
        acceptor_.start(10);
    }

    void init()
    {
        // Only the port map: no settings saved by an earlier case, so new
        // terminals take COM1, COM2, ... in turn.
        QStringList devices;
        // The position in the list decides the port: the first path becomes COM1, the second COM2
        // and so on.
        for (const std::unique_ptr<PtyPair>& p : ptys_)
            devices.append(p->SlavePath());
        QVERIFY(ini_.WritePorts(devices));
        // Created ahead of the window and destroyed after it, so messages during start and
        // teardown are caught as well.
        answers_ = std::make_unique<RecordingAnswerer>();
        w_ = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        Pohjafrm = w_.get();
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cleanup()
    {
        // The loose terminals go first, while the main window they are registered with still
        // exists. The terminals opened through the window's command are left to the window.
        for (const QPointer<Tterminaali>& t : loose_)
            delete t.data();
        loose_.clear();
        w_.reset();
        delete portinasetus;
        answers_.reset();
        // Reads away what is still on its way at the far ends, 20 ms of quiet per port, since the
        // pseudo-terminals stay open for the next case.
        for (int n = 1; n <= kPorts; ++n)
            Drain(n, 20);
    }

    // A terminal that logs what it receives repaints its text and the byte
    // count below it, never its window's frame beneath them; the count's
    // line is aqua.
    void receptionLeavesTheFrameAlone()
    {
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        // Logging is switched on so that the byte count below the text has something to show and
        // is repainted on reception.
        t->StartLog(ini_.FilePath("frame.log"));
        auto* frame = qobject_cast<QMdiSubWindow*>(t->parentWidget());
        QVERIFY(frame);
        // Short lines that leave the scroll bar as it is.
        QVERIFY(Pty(1).Write("ab"));
        QVERIFY(SpinUntil([t] { return t->Teksti()->toPlainText().contains("ab"); }, 5000));
        // Lets the paints caused by the first text finish before the counters are attached, as
        // they would otherwise be charged to the later pieces.
        SpinEvents(100);
        PaintCount framePaints(frame), countPaints(t->Logilappu()->viewport());
        // The pieces are sent one at a time, each waited for and followed by 60 ms of events, so
        // that the repaints they cause take place before the counts are read.
        for (const char* more : {"cd", "ef", "gh"}) {
            QVERIFY(Pty(1).Write(more));
            QVERIFY(SpinUntil([t, more] { return t->Teksti()->toPlainText().contains(more); },
                              5000));
            SpinEvents(60);
        }
        // Shows that reception did cause painting. Without it, a count of 0 for the frame could
        // simply mean that nothing was painted at all.
        QVERIFY(countPaints.Count > 0);
        QCOMPARE(framePaints.Count, 0);
        QWidget* line = t->Logilappu()->viewport();
        // A point 3 pixels in from the lower right corner of the count's line, away from the text
        // at its start. It is converted to the terminal's coordinates because the picture is taken
        // of the whole terminal. The picture comes after the counts are checked, since grabbing
        // renders the widgets again.
        const QPoint corner = line->mapTo(t, QPoint(line->width() - 3, line->height() - 3));
        QCOMPARE(t->grab().toImage().pixelColor(corner), QColor(0x00, 0xFF, 0xFF));
    }

    void windowMenuFollowsOpenRenameClose()
    {
        Tterminaali* a = OpenTerminal();
        QVERIFY(a);
        Tterminaali* b = OpenTerminal();
        QVERIFY(b);
        QCOMPARE(w_->TerminalItems().size(), 2);
        QAction* itemA = w_->TerminalItems().at(0);
        QAction* itemB = w_->TerminalItems().at(1);
        // Kept for the rest of the case: the hint must go on showing this first caption, and
        // leaving program mode must bring it back.
        const QString firstA = a->windowTitle();
        QVERIFY(firstA.startsWith("COM1: "));
        QVERIFY(b->windowTitle().startsWith("COM2: "));
        QCOMPARE(itemA->text(), firstA);
        QCOMPARE(itemA->statusTip(), "Open window " + firstA);
        QCOMPARE(itemB->text(), b->windowTitle());
        QCOMPARE(w_->TerminalSlot(0), a);
        QCOMPARE(w_->TerminalSlot(1), b);
        // The items stand behind Cascade, Tile and the separator.
        QMenu* window = w_->findChild<QMenu*>("Ikkunat1");
        QCOMPARE(window->actions().mid(3), QList<QAction*>({itemA, itemB}));

        // Program mode renames; the hint keeps the first caption.
        w_->MdiArea()->setActiveSubWindow(w_->MdiArea()->subWindowList().at(0));
        w_->ProgramBtn->trigger();
        QVERIFY(a->windowTitle() != firstA);
        QCOMPARE(itemA->text(), a->windowTitle());
        QCOMPARE(itemA->statusTip(), "Open window " + firstA);
        QCOMPARE(itemB->text(), b->windowTitle());
        w_->ProgramBtn->trigger();
        QCOMPARE(itemA->text(), firstA);

        // Settings accepted with another bit rate rename as well.
        beforeOk_ = [](Tportinasetus* d) {
            // Finds the bit rate by its visible text and clicks it as a user would, so the
            // dialog's own handling of the button runs before OK.
            for (QRadioButton* r : d->findChildren<QRadioButton*>())
                if (r->text() == "19200")
                    r->click();
        };
        w_->SetupBtn->trigger();
        // The trigger came back after the dialog was accepted, and the empty function proves that
        // the change was made in it.
        QVERIFY(!beforeOk_);
        QVERIFY2(a->windowTitle().contains("19200"), qPrintable(a->windowTitle()));
        QCOMPARE(itemA->text(), a->windowTitle());
        QCOMPARE(itemA->statusTip(), "Open window " + firstA);
        QCOMPARE(itemB->text(), b->windowTitle());

        QPointer<Tterminaali> gone = a;
        a->close();
        QTRY_VERIFY(!gone);
        QCOMPARE(w_->TerminalItems(), QList<QAction*>({itemB}));
        // The freed slot stays empty and the second terminal keeps slot 1, while the menu's list
        // closes up. An item's position in the menu is therefore not its slot number.
        QCOMPARE(w_->TerminalSlot(0), nullptr);
        QCOMPARE(w_->TerminalSlot(1), b);
        // Cascade, Tile, the separator and the one remaining terminal.
        QCOMPARE(window->actions().size(), 4);
    }

    void sameCaptionIsTellApart()
    {
        // Number 0 opens no port, which is enough where only the registration is looked at.
        Tterminaali* a = LooseTerminal(0, false, "Same");
        Tterminaali* b = LooseTerminal(0, false, "Same");
        QAction* itemA = w_->TerminalItems().at(0);
        QAction* itemB = w_->TerminalItems().at(1);
        // Both items read "Same", so the right one can only be found by the terminal passed along.
        // A search by caption alone would hit the first item.
        w_->RenameTerminalWindow(b, "Same", "New B");
        QCOMPARE(itemA->text(), QString("Same"));
        QCOMPARE(itemB->text(), QString("New B"));
        w_->RenameTerminalWindow(b, "New B", "Same");
        // The captions have been made equal again on purpose, so that removing has to pick between
        // them too.
        w_->RemoveTerminalWindow(b, "Same");
        QCOMPARE(w_->TerminalItems(), QList<QAction*>({itemA}));
        QCOMPARE(w_->TerminalSlot(0), a);
        QCOMPARE(w_->TerminalSlot(1), nullptr);
        // A terminal that goes without telling leaves nothing behind.
        delete a;
        QVERIFY(w_->TerminalItems().isEmpty());
        QCOMPARE(w_->TerminalSlot(0), nullptr);
    }

    void windowItemRestoresAndActivates()
    {
        Tterminaali* a = OpenTerminal();
        Tterminaali* b = OpenTerminal();
        QVERIFY(a && b);
        QMdiSubWindow* subA = nullptr;
        for (QMdiSubWindow* s : w_->MdiArea()->subWindowList())
            if (s->widget() == a)
                subA = s;
        QVERIFY(subA);
        subA->showMinimized();
        // Takes the activation away first, so that the active child found at the end is the work
        // of the menu item.
        w_->MdiArea()->setActiveSubWindow(nullptr);
        w_->TerminalItems().at(0)->trigger();
        QVERIFY(!subA->isMinimized());
        QCOMPARE(w_->ActiveChild(), a);
    }

    void mirroring()
    {
        // Ten slots: source, two mirror targets, one with mirror off, six
        // closed fillers; an eleventh terminal with mirror on has no slot.
        Tterminaali* source = LooseTerminal(1, true);
        Tterminaali* t2 = LooseTerminal(2, true);
        LooseTerminal(3, true);
        // Holds slot 3 but must receive nothing, which the empty reads on COM4 confirm.
        Tterminaali* off = LooseTerminal(4, false);
        for (int i = 0; i < 6; ++i)
            LooseTerminal(0, false);
        // The ten slots are taken, so this one is entered in the Window menu, making 11 items, but
        // takes no part in mirroring although its mirror is on.
        Tterminaali* eleventh = LooseTerminal(5, true);
        QCOMPARE(w_->TerminalItems().size(), 11);
        for (int i = 0; i < 10; ++i)
            QVERIFY(w_->TerminalSlot(i) != eleventh);

        // COM2 and COM3 get the key. Waiting for one byte and then for silence tells a single copy
        // from a repeated one, and the empty read on COM1 shows that the source doesn't get its
        // own key back.
        w_->MirrorKey(source, 'k');
        QCOMPARE(Pty(2).Read(1, 10000), QByteArray("k"));
        QCOMPARE(Pty(3).Read(1, 10000), QByteArray("k"));
        // Each copy once: a target never passes it on.
        QCOMPARE(Drain(2), QByteArray());
        QCOMPARE(Drain(3), QByteArray());
        QCOMPARE(Drain(1), QByteArray());
        QCOMPARE(Drain(4), QByteArray());
        QCOMPARE(Drain(5), QByteArray());

        // The length is given explicitly because the block contains a zero byte; taken as a plain
        // string it would end after "blo". All six bytes must arrive.
        QByteArray block("blo\0ck", 6);
        w_->MirrorBlock(source, block);
        block[0] = 'X'; // the caller's bytes stay its own
        QCOMPARE(Pty(2).Read(6, 10000), QByteArray("blo\0ck", 6));
        QCOMPARE(Pty(3).Read(6, 10000), QByteArray("blo\0ck", 6));
        QCOMPARE(Drain(2), QByteArray());
        QCOMPARE(Drain(3), QByteArray());
        QCOMPARE(Drain(1), QByteArray());
        QCOMPARE(Drain(4), QByteArray());
        QCOMPARE(Drain(5), QByteArray());

        // A freed slot goes to the next terminal that registers.
        w_->RemoveTerminalWindow(off, "T4");
        Tterminaali* late = LooseTerminal(6, true);
        QCOMPARE(w_->TerminalSlot(3), late);
        // Any terminal with a slot can be the source. This time COM1, COM3 and COM6 receive the
        // key, while COM2, which sent it, gets nothing back.
        w_->MirrorKey(t2, 'z');
        QCOMPARE(Pty(6).Read(1, 10000), QByteArray("z"));
        QCOMPARE(Pty(1).Read(1, 10000), QByteArray("z"));
        QCOMPARE(Pty(3).Read(1, 10000), QByteArray("z"));
        QCOMPARE(Drain(2), QByteArray());
        QCOMPARE(Drain(5), QByteArray());
    }

    void releaseAndRestoreByMask()
    {
        Tterminaali* c1 = OpenTerminal();
        Tterminaali* c2 = OpenTerminal();
        Tterminaali* c3 = OpenTerminal();
        QVERIFY(c1 && c2 && c3);
        // Counted from 0, so 1 is COM2 and 2 is COM3. The mask below relies on the terminals
        // having taken the ports in turn.
        QCOMPARE(int(c2->CommPort1->Portin_nro()), 1);
        QCOMPARE(int(c3->CommPort1->Portin_nro()), 2);
        const QColor normal = Background(c1);

        // Bit n - 1 stands for COM n: 6 is binary 110, so COM2 and COM3 are given up and COM1,
        // whose bit is 0, keeps its port and colour.
        w_->ReleasePorts(6);
        QVERIFY(c1->CommPort1->IsOpen());
        QVERIFY(!c2->CommPort1->IsOpen());
        QVERIFY(!c3->CommPort1->IsOpen());
        QCOMPARE(Background(c2), QColor(128, 128, 128));
        QCOMPARE(Background(c3), QColor(128, 128, 128));
        QCOMPARE(Background(c1), normal);
        {
            // The device is free for another user meanwhile.
            TCommPort other;
            // The inner block ends this port's life before RestorePorts, so the terminal finds the
            // device free again.
            other.SetPortin_nro(TCommPort::COM2);
            other.SetActive(true);
            QVERIFY(other.IsOpen());
        }

        w_->RestorePorts(6);
        QVERIFY(c2->CommPort1->IsOpen());
        QVERIFY(c3->CommPort1->IsOpen());
        QCOMPARE(Background(c2), normal);
        // Bytes arriving at the far end show that the port works again and isn't merely marked as
        // open.
        c3->SendBlock("again");
        QCOMPARE(Pty(3).Read(5, 10000), QByteArray("again"));
        QVERIFY(answers_->Texts().isEmpty());
    }

    void applicationActivation()
    {
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        QTRY_VERIFY(t->Active);
        // The signal is emitted by hand in place of a real switch to another program. Its slots
        // run before the emit returns, so the flag is checked without waiting.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!t->Active);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(t->Active);
    }

    void typedKeyReachesMirrorTargets()
    {
        Tterminaali* source = LooseTerminal(1, true);
        LooseTerminal(2, true);
        LooseTerminal(3, false);
        // The terminal is not shown and so is not activated by the window; the flag is set by hand
        // before the key is typed.
        source->Active = true;
        QTest::keyClick(source->Teksti(), Qt::Key_Q, Qt::NoModifier);
        // The key goes out on the terminal's own port as well as to the mirror target, once each.
        // COM3 has mirroring off and stays silent.
        QCOMPARE(Pty(1).Read(1, 10000), QByteArray("q"));
        QCOMPARE(Pty(2).Read(1, 10000), QByteArray("q"));
        QCOMPARE(Drain(1), QByteArray());
        QCOMPARE(Drain(2), QByteArray());
        QCOMPARE(Drain(3), QByteArray());
    }

    void terminalSwitchesToolButtons()
    {
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        // The buttons follow the activation of the terminal's window, which may come through later
        // events, hence the retry. The checks after it can then be made at once.
        QTRY_VERIFY(w_->SetupBtn->isEnabled());
        QVERIFY(w_->ProgramBtn->isEnabled());
        QVERIFY(!w_->DrawingBtn->isEnabled());
        QVERIFY(!w_->SingleModemBtn->isEnabled());
        QVERIFY(!w_->FlashBtn->isEnabled());
        QVERIFY(w_->OpenBtn->isEnabled());
        t->close();
        QTRY_VERIFY(!w_->SetupBtn->isEnabled());
        QVERIFY(!w_->ProgramBtn->isEnabled());
        QVERIFY(w_->DrawingBtn->isEnabled());
        QVERIFY(w_->SingleModemBtn->isEnabled());
        QVERIFY(w_->FlashBtn->isEnabled());
    }

    void editButtonsReachTheActiveTerminal()
    {
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        QCOMPARE(w_->ActiveChild(), t);
        t->Teksti()->setPlainText("hello");
        t->Teksti()->selectAll();
        // A known text is put on the clipboard first, so that an earlier "hello" can't make the
        // comparison succeed and a copy that didn't happen is noticed.
        QGuiApplication::clipboard()->setText("before");
        w_->CopyBtn->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("hello"));
        // While a drawing board holds OpenBtn disabled they do nothing.
        QGuiApplication::clipboard()->setText("before");
        w_->OpenBtn->setEnabled(false);
        w_->CopyBtn->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }

    void popupMenusOnTheClientArea()
    {
        QWidget* area = w_->MdiArea()->viewport();
        QMenu* popup1 = w_->findChild<QMenu*>("PopupMenu1");
        QMenu* popup2 = w_->findChild<QMenu*>("PopupMenu2");
        // The release alone is sent, and that is what opens the menu. Without a child the first
        // popup comes up.
        QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(popup1->isVisible());
        popup1->close();
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        // With a terminal open the shorter popup takes over. The lower right corner is used this
        // time to hit the free area beside the terminal's window.
        QTest::mouseRelease(area, Qt::RightButton, {},
                            QPoint(area->width() - 5, area->height() - 5));
        QTRY_VERIFY(popup2->isVisible());
        QVERIFY(!popup1->isVisible());
        popup2->close();
    }

    void bufferDialogFromTheToolBar()
    {
        // The case creates the dialog itself and deletes it at the end, before the main window
        // that is its parent goes.
        puskuriensaato = new Tpuskuriensaato(w_.get());
        Tterminaali* t = OpenTerminal();
        QVERIFY(t);
        QToolBar* bar = w_->findChild<QToolBar*>("SpeedPanel");
        // The press must land on the bar itself. The check makes sure that no button lies at this
        // point, since a button would receive the event instead.
        const QPoint empty(bar->width() - 5, bar->height() / 2);
        QVERIFY(bar->childAt(empty) == nullptr);
        // Shift alone must not open the dialog. This is tried first, because the dialog stays up
        // once the full combination has opened it.
        QTest::mousePress(bar, Qt::RightButton, Qt::ShiftModifier, empty);
        QVERIFY(!puskuriensaato->isVisible());
        QTest::mousePress(bar, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, empty);
        QVERIFY(puskuriensaato->isVisible());
        QCOMPARE(puskuriensaato->Terminal(), t);
        // The dialog comes filled with the receive buffer size of the active terminal's port.
        QCOMPARE(puskuriensaato->rx_pituus->value(), t->CommPort1->RX_puskurin_koko());
        delete puskuriensaato;
    }

    void restoreThatFailsIsReportedAndStaysClosed()
    {
        Tterminaali* c1 = OpenTerminal();
        Tterminaali* c2 = OpenTerminal();
        QVERIFY(c1 && c2);
        const QColor normal = Background(c2);
        // 2 is binary 10, which is COM2 alone.
        w_->ReleasePorts(2);
        QVERIFY(!c2->CommPort1->IsOpen());
        // Stays open until the end of the function, so the device is still taken when the terminal
        // tries to get it back.
        TCommPort holder; // somebody else takes the device meanwhile
        holder.SetPortin_nro(TCommPort::COM2);
        holder.SetActive(true);
        QVERIFY(holder.IsOpen());
        // Empties the record, so that the one message counted below can only come from the
        // restore.
        answers_->Clear();
        w_->RestorePorts(2);
        QVERIFY(!c2->CommPort1->IsOpen());
        // The grey goes away although the port could not be reopened, so the normal colour does
        // not tell that a port is open.
        QCOMPARE(Background(c2), normal);
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY2(answers_->Texts().first().contains("COM2"), qPrintable(answers_->Texts().first()));
        QVERIFY(c1->CommPort1->IsOpen());
    }

    void nothingWithFewerThanTwoChildren()
    {
        Tterminaali* only = OpenTerminal();
        QVERIFY(only);
        const QColor normal = Background(only);
        // Mask 1 names COM1, the port this terminal holds. It is still kept, because with a single
        // child the release does nothing.
        w_->ReleasePorts(1);
        QVERIFY(only->CommPort1->IsOpen());
        QCOMPARE(Background(only), normal);
    }
};

QTEST_MAIN(TstPohjaTerminals)
#include "tst_pohjaterminals.moc"
