// The drawing board offscreen, driven by QTest mouse and key events: its
// lifecycle, placing, dragging, connecting, deleting, master, mobile routes,
// copying, the modes and keys, the menus' rules, and what it paints.
// Mouse events go through the window system, so they land on the widget under
// the pointer and a pressed button holds the mouse, as with a real mouse.
#define QTEST_QPA_MOUSE_HANDLING
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/dialogs/suoja.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/recordingpainter.h"
#include "ui_kuva.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
// The middle of the modem's picture in board coordinates. The picture is 30 by 50 and starts
// ImageOffset below the modem's own Y; with the offset of 19 a modem at (100, 100) gives (115,
// 144).
QPoint Centre(const Modem* m)
{
    // The offset has to be added because GetY gives the top of the whole figure, not of its
    // picture. Without it a click would land 19 pixels too high.
    return QPoint(m->GetX() + 15, m->GetY() + Modem::ImageOffset + 25);
}
} // namespace

// Each test opens its own board and works on it through real input or the form's actions, then
// reads the board's public state. Qt Test calls init and cleanup around every test function and
// every data row, so nothing on a board carries over. The boards also set globals such as
// piirtopohja, ominaisuus and prj_ominaisuus, which the tests read directly; that is one reason to
// have a single board alive at a time.
class TstPiirtopohja : public QObject
{
    Q_OBJECT

    QTemporaryDir kmf_;
    // Answers the message boxes in place of a user and records their texts. Without a pushed
    // answer it says Yes, so a test pushes an answer mainly when it wants No or Cancel.
    std::unique_ptr<RecordingAnswerer> answers_;
    // A guarded pointer, because a board that closes deletes itself. It then turns null, which is
    // what the closing tests wait for and what keeps cleanup from deleting twice.
    QPointer<Tpiirtopohja> board_;

    // Opens a board as a top-level window and makes it the one the other helpers act on. The size
    // matters: the tests click at fixed places up to about (600, 500), which have to be inside the
    // visible board. True opens the single modem board, false a project board.
    Tpiirtopohja* Open(bool single)
    {
        board_ = new Tpiirtopohja(single);
        board_->resize(800, 600);
        board_->show();
        // Window system mouse events need a window that is really on the screen. A failure only
        // warns here, since QVERIFY returns without a value and can't be used in a function that
        // returns a pointer.
        if (!QTest::qWaitForWindowExposed(board_))
            qWarning("board not exposed");
        // Runs what the board has queued for after its opening, so that it doesn't break in
        // between the first mouse events of a test.
        QCoreApplication::processEvents();
        return board_;
    }
    KuvaCanvas* Canvas() const { return board_->Canvas(); }

    // The type item of rm100 (tag 0) or its mobile twin (tag 1) in the popup.
    QAction* TypeItem(bool mobile) const
    {
        // Index 1 is rm100 because initTestCase supplies two definitions and cronly comes before
        // it. QList::value gives null rather than asserting when the menu is shorter.
        QMenu* m = mobile ? board_->Form()->PopUusiMobile1 : board_->Form()->PopUusiModeemi1;
        return m->actions().value(1);
    }

    // Right press on the empty board at `at`, then the type item.
    Modem* StartNew(QPoint at, bool mobile = false)
    {
        // The press opens the board popup and fixes the place of the new modem. The modem is set
        // so that the pointer is 15 right and 25 below its origin: a press at (200, 150) gives
        // (185, 125).
        QTest::mousePress(Canvas(), Qt::RightButton, {}, at);
        // An open popup takes the mouse, so it has to be hidden before the release or the release
        // would go to the menu instead of the canvas.
        board_->BoardPopup()->hide();
        QTest::mouseRelease(Canvas(), Qt::RightButton, {}, at);
        // Triggering the action directly stands for choosing it in the menu. The modem it makes
        // becomes CurrentModem and follows the mouse until a click or Return puts it down.
        TypeItem(mobile)->trigger();
        return board_->CurrentModem;
    }

    // A modem put on the board without the mouse, as a file reader would.
    Modem* Add(int x, int y, bool mobile = false)
    {
        // Goes past the placing code, so the modem isn't dragged and Modified stays as it was.
        // Tests that need a changed board set Modified themselves.
        Modem* m = board_->MakeModem(x, y);
        m->TypeFile = "rm100";
        if (mobile)
            board_->FigureOf(m)->ShowAsMobile();
        // The figure is made mobile before the modem joins the network, so it is already mobile
        // when DrawNetwork decides which figures show.
        board_->Append(m);
        m->ModemAddress = board_->NextAddress();
        board_->DrawNetwork();
        return m;
    }

    // A press and release in the middle of the picture. What it does depends on the board's state:
    // it selects, puts a dragged modem down, ends a connection, or carries out the connect, delete
    // or copy mode that is on.
    void Click(const Modem* m, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Canvas(), button, {}, Centre(m));
    }

    // Right click on a modem, then the popup's item.
    void PopupCommand(const Modem* m, QAction* item)
    {
        // The press makes the modem CurrentModem, and the popup's items act on that one. The popup
        // is hidden before the release for the same reason as in StartNew.
        QTest::mousePress(Canvas(), Qt::RightButton, {}, Centre(m));
        board_->ModemPopup()->hide();
        QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Centre(m));
        item->trigger();
    }

    // Makes source the parent of target: the item starts a connection at source, the move draws
    // the band to target and the click ends it there. On success target's RouteParent is source,
    // or its MobileParent while mobile routes are shown. A refusal or a question goes to answers_.
    void ConnectByPopup(Modem* source, Modem* target)
    {
        PopupCommand(source, board_->Form()->Viiva1);
        QTest::mouseMove(Canvas(), Centre(target));
        Click(target);
    }

private slots:
    // Gives the boards a private folder with exactly two modem definitions, so the type menus have
    // known contents and order whatever is installed on the machine. The variable has to be set
    // before the first board opens, as the menus are filled during opening.
    void initTestCase()
    {
        const QString data = qEnvironmentVariable("KELVAT_TEST_DATA");
        QFile::copy(data + "/kmf/rm100.kmf", kmf_.filePath("rm100.kmf"));
        QFile::copy(data + "/kmf/cronly.kmf", kmf_.filePath("cronly.kmf"));
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
    }

    // A new answerer for each test drops answers that an earlier test pushed but did not use, and
    // starts the list of texts empty.
    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes); }

    // Runs after failed tests too, so the board may be in any state, or already gone if the test
    // closed it.
    void cleanup()
    {
        if (board_) {
            // Unsaved changes left by a test are dropped first, so the teardown has no reason to
            // ask about saving.
            board_->Modified = false;
            delete board_;
        }
        // Goes last, so a message box raised while the board is being destroyed would still find
        // its answerer.
        answers_.reset();
    }

    // The File menu of a project board, in order: every entry's caption and
    // the hint it shows while under the mouse (a submenu's on its title).
    void fileMenuHints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        // An entry's place in the array is its expected place in the menu. An empty caption stands
        // for a separator, which has neither text nor hint.
        const struct {
            const char* caption;
            const char* hint;
        } rows[] = {
            {"&New project...", "Start new project and save changes done to existing project."},
            {"&Open project...", "Open existing project."},
            {"&Save project", "Save project with same name."},
            {"Sa&ve project as...", "Save project with new name."},
            {"&Close project", "Close this project."},
            {"", ""},
            {"&Print project", "Print ...."},
            {"P&rint setup", "Printer setup dialog."},
            {"", ""},
            {"E&xit", "Exit program and asks if changes will be saved."},
        };
        int i = 0;
        for (const auto& r : rows) {
            // The index is part of the row name because the two separators have the same empty
            // caption and would otherwise give two rows with one name.
            QTest::addRow("%d %s", i, r.caption) << i << QString::fromLatin1(r.caption)
                                                 << QString::fromLatin1(r.hint);
            ++i;
        }
    }
    void fileMenuHints()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        Tpiirtopohja* b = Open(false);
        const QList<QAction*> items = b->Form()->Tiedosto1->actions();
        // Checked before the list is indexed, so a menu that is too short fails the row instead of
        // asserting inside QList.
        QVERIFY(index < items.size());
        QAction* a = items[index];
        QCOMPARE(a->isSeparator(), caption.isEmpty());
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->statusTip(), hint);
    }

    // Follows a project board from opening to closing: the global pointer and dialogs it sets up,
    // the noname project it starts with, its menus, and what goes away with it.
    void projectBoardLifecycle()
    {
        Tpiirtopohja* b = Open(false);
        QCOMPARE(piirtopohja.data(), b);
        QCOMPARE(b->windowTitle(), QStringLiteral("Project: noname"));
        QVERIFY(prj_ominaisuus && ominaisuus && suoja);
        // No latest file: New ran and showed the project properties.
        QTRY_VERIFY(prj_ominaisuus->isVisible());
        QVERIFY(prj_ominaisuus->NewProject);
        QCOMPARE(b->ProjectFileName, QByteArray("noname.kpf"));
        QCOMPARE(answers_->Texts(), QStringList());
        QCOMPARE(b->MergedMenus().size(), 5);
        QCOMPARE(b->MergedMenus()[0]->title(), QStringLiteral("&File"));

        // The same definitions fill both the modem and the mobile menus. An item's data tells the
        // two apart, 1 for mobile and 0 for an ordinary modem, so rm100 has 1 here and 0 in the
        // popup's modem menu.
        const QList<QAction*> types = b->Form()->UusiMobile1->actions();
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0]->text(), QStringLiteral("cronly"));
        QCOMPARE(types[1]->statusTip(), QStringLiteral("modem rm100"));
        QCOMPARE(types[1]->data().toInt(), 1);
        QCOMPARE(b->Form()->PopUusiModeemi1->actions()[1]->data().toInt(), 0);

        // Held through a guarded pointer to show that the project dialog is destroyed along with
        // the board and doesn't outlive it.
        QPointer<Tprj_ominaisuus> dialog = prj_ominaisuus.data();
        b->close();
        // The deletion comes through the event loop after close returns, so the test has to keep
        // events running until the pointer turns null.
        QTRY_VERIFY(board_.isNull());
        QVERIFY(dialog.isNull());
    }

    // With no definition file the type submenus say where they were looked
    // for, in one item that does nothing.
    void emptyTypeMenusNameTheFolders()
    {
        QTemporaryDir empty;
        qputenv("KELVAT_KMF_DIR", empty.path().toLocal8Bit());
        Tpiirtopohja* b = Open(false);
        // Put back as soon as the board is open, since the following tests share the variable. The
        // menus below still name the empty folder, which shows that it was read during opening.
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
        for (QMenu* m : {b->Form()->UusiModeemi1, b->Form()->PopUusiModeemi1,
                         b->Form()->UusiMobile1, b->Form()->PopUusiMobile1}) {
            QCOMPARE(m->actions().size(), 1);
            QCOMPARE(m->actions()[0]->text(), "No definition files (*.kmf) in " + empty.path());
            QVERIFY(!m->actions()[0]->isEnabled());
        }
        // Modems is the head of the network and is null while the board is empty.
        QVERIFY(b->Modems == nullptr);
    }

    void singleBoardCaption()
    {
        Tpiirtopohja* b = Open(true);
        QTRY_COMPARE(b->windowTitle(), QStringLiteral("Setup single modem : default.kof"));
        QVERIFY(!prj_ominaisuus->isVisible());
        QVERIFY(b->SingleMode);
    }

    // Places one modem with a click and the next with Return, and checks the state while each is
    // carried and after it is put down.
    void placeTwoNewModems()
    {
        Tpiirtopohja* b = Open(false);
        // Addresses go on from the counter: 4 gives the first new modem 5 and the second 6.
        b->ModemCounter = 4;
        Modem* m = StartNew(QPoint(200, 150));
        QVERIFY(m);
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(185, 125));
        QVERIFY(m->IsNew && m->Dragging && b->DraggingModem && b->PlacingNew);
        QCOMPARE(m->ModemAddress, uint16_t(5));
        QCOMPARE(m->TypeFile, QByteArray("rm100"));
        QCOMPARE(m->TypeName, QByteArray("RM100"));
        QCOMPARE(m->Settings, QByteArray("19200,8,E,1"));
        QCOMPARE(m->Version, 312);
        QCOMPARE(Canvas()->cursor().shape(), Qt::SizeAllCursor);
        QTest::mouseMove(Canvas(), QPoint(300, 200));
        // The pointer keeps its place on the carried modem: (300, 200) less (15, 25) is (285,
        // 175).
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        // Cleared so that the check after the click shows that putting a modem down marks the
        // project changed by itself.
        b->Modified = false;
        Click(m);
        QVERIFY(!m->Dragging && !b->DraggingModem && !b->PlacingNew);
        QVERIFY(b->Modified && b->RoutesStale);
        QCOMPARE(b->CurrentModem, nullptr);
        // Putting down a new modem opens its properties at once, with the dialog already set to
        // that modem.
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, m);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);

        Modem* n = StartNew(QPoint(400, 300));
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QVERIFY(!n->Dragging);
        QCOMPARE(n->ModemAddress, uint16_t(6));
        QCOMPARE(b->ModemList(), QList<Modem*>({m, n}));
        // The board remembers the type item last used. The Insert key relies on this to make
        // another modem of the same type.
        QCOMPARE(b->LastTypeItem, TypeItem(false));
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // A type chosen from "New modem" while the first new modem still
    // follows the mouse: the first stays where it is, only the second
    // follows, and once that is put down the mouse moves neither.
    void secondTypeWhilePlacing()
    {
        Tpiirtopohja* b = Open(false);
        Modem* m = StartNew(QPoint(200, 150));
        QTest::mouseMove(Canvas(), QPoint(300, 200));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        // Taken from the menu bar's own submenu, so no right press comes first. A right press
        // would put the first modem down and the case under test would not arise.
        b->Form()->UusiModeemi1->actions().value(1)->trigger();
        Modem* n = b->CurrentModem;
        QVERIFY(n && n != m && n->Dragging);
        QTest::mouseMove(Canvas(), QPoint(100, 100));
        QCOMPARE(QPoint(n->GetX(), n->GetY()), QPoint(85, 75));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        Click(n);
        QVERIFY(!n->Dragging && !b->DraggingModem);
        QCOMPARE(ominaisuus->Modem, n);
        // Passes over the first modem in steps up to (10, 10), beyond the 5 pixels that start a
        // drag, so a modem still tied to the mouse would be seen to move.
        for (int step = 0; step <= 10; step += 5)
            QTest::mouseMove(Canvas(), Centre(m) + QPoint(step, step));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        QCOMPARE(QPoint(n->GetX(), n->GetY()), QPoint(85, 75));
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // New, Open or a recent file while a new modem follows the mouse, No to
    // "Save changes ??": the placement goes with the old network, and on
    // the board that follows a modem can be dragged, copied and inserted.
    void placementEndsWhenTheBoardEmpties_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "new";
        QTest::newRow("Open") << "open";
        QTest::newRow("recent file") << "recent";
    }
    void placementEndsWhenTheBoardEmpties()
    {
        QFETCH(QString, command);
        Tpiirtopohja* b = Open(false);
        QTemporaryDir dir;
        const QString path = dir.filePath("two.kpf");
        Add(100, 100);
        Add(300, 100);
        // The file holds just the two modems. The third is added afterwards, so it is unsaved and
        // still being carried when the command comes.
        QVERIFY(b->SaveToFile(path));
        StartNew(QPoint(500, 400));
        QVERIFY(b->DraggingModem && b->Modified);
        answers_->Push(MsgAnswer::No);
        if (command == "new") {
            b->Form()->Uusi1->trigger();
            // New shows the project properties; they are hidden so they don't stay in front of the
            // board. The two modems added next give this case the same network as the two that
            // read the file.
            prj_ominaisuus->hide();
            Add(100, 100);
            Add(300, 100);
        } else if (command == "open") {
            // The file dialog runs its own event loop inside trigger, so the code that fills it in
            // has to be queued beforehand. The question before it is answered at once, so the
            // timer first fires when the dialog is up.
            QTimer::singleShot(0, b, [b, path] {
                auto* d = b->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
                QVERIFY(d);
                d->selectFile(path);
                // Called by name because accept is protected in QFileDialog.
                QMetaObject::invokeMethod(d, "accept");
            });
            b->Form()->Avaa1->trigger();
        } else {
            b->OpenRecent(path);
        }
        QCOMPARE(answers_->Texts(), QStringList{"Save changes ??"});
        QCOMPARE(b->Count(), 2);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);

        Modem* a = b->Modems;
        const QPoint start(a->GetX(), a->GetY());
        // Ten pixels into the picture both ways, the same grip as in dragThreshold.
        const QPoint press = start + QPoint(10, Modem::ImageOffset + 10);
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, press);
        // The first move only starts the drag, and the second one moves the modem. The result is
        // the whole distance from the press, (16, 10), not just the part after the start.
        QTest::mouseMove(Canvas(), press + QPoint(6, 0));
        QTest::mouseMove(Canvas(), press + QPoint(16, 10));
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, press + QPoint(16, 10));
        QCOMPARE(QPoint(a->GetX(), a->GetY()), start + QPoint(16, 10));

        PopupCommand(a, b->Form()->Copy1);
        QCOMPARE(b->Count(), 3);
        QVERIFY(b->CurrentModem && b->CurrentModem->Dragging);
        QTest::keyClick(Canvas(), Qt::Key_Return);
        // Insert repeats the type used before the board was emptied, so that choice survives the
        // change of network although the placement does not.
        QTest::keyClick(Canvas(), Qt::Key_Insert);
        QCOMPARE(b->Count(), 4);
        QVERIFY(b->CurrentModem && b->CurrentModem->Dragging);
    }

    void newMobileAndMenuPlace()
    {
        Tpiirtopohja* b = Open(false);
        b->Form()->UusiMobile1->actions()[1]->trigger();
        Modem* m = b->CurrentModem;
        QVERIFY(m && m->IsMobile);
        // With no right press there is no place to take from the pointer, so a modem from the menu
        // bar starts at a fixed (15, 25).
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(15, 25));
    }

    // A press turns into a drag when the pointer has moved more than 5 pixels along either axis.
    // Five on both axes is still a click; six on one is enough, in either direction.
    void dragThreshold_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<bool>("drags");
        QTest::newRow("5 and 5") << QPoint(5, 5) << false;
        QTest::newRow("-5 and -5") << QPoint(-5, -5) << false;
        QTest::newRow("6 right") << QPoint(6, 0) << true;
        QTest::newRow("6 down") << QPoint(0, 6) << true;
        QTest::newRow("6 left") << QPoint(-6, 0) << true;
    }
    void dragThreshold()
    {
        QFETCH(QPoint, step);
        QFETCH(bool, drags);
        Tpiirtopohja* b = Open(false);
        Modem* m = Add(200, 100);
        // The modem is at (200, 100) and its picture starts 19 lower, so (210, 129) is ten pixels
        // in from the picture's corner.
        const QPoint press(210, 129); // image point (10, 10)
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, press);
        QVERIFY(b->DragArmed);
        QCOMPARE(b->ActiveModem, m);
        QTest::mouseMove(Canvas(), press + step);
        QCOMPARE(b->DraggingModem, drags);
        // Even the move that starts the drag leaves the modem where it was; it is the next move
        // that shifts it.
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(200, 100));
        // The end point is (16, 10) from the press, which takes the modem from (200, 100) to (216,
        // 110). Without a drag the pointer is released where it already is.
        const QPoint end = drags ? QPoint(226, 139) : press + step;
        if (drags)
            QTest::mouseMove(Canvas(), end);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, end);
        QVERIFY(!b->DraggingModem && !b->DragArmed);
        QCOMPARE(QPoint(m->GetX(), m->GetY()), drags ? QPoint(216, 110) : QPoint(200, 100));
        QCOMPARE(b->Modified, drags);
        // Selecting or dragging a modem that is already on the board doesn't open its properties,
        // unlike putting down a new one.
        QVERIFY(!ominaisuus->isVisible());
    }

    // The grip is (15, 16) into the picture, so the pointer at (2, 2) would put the modem at (-13,
    // -33). Both coordinates are held at 0 instead.
    void dragStaysOnTheBoard()
    {
        Tpiirtopohja* b = Open(false);
        Modem* m = Add(5, 5);
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, QPoint(20, 40));
        QTest::mouseMove(Canvas(), QPoint(10, 30));
        QTest::mouseMove(Canvas(), QPoint(2, 2));
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(0, 0));
        QVERIFY(!b->DraggingModem);
    }

    void connectAndReplace()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* t = Add(300, 100);
        Modem* c = Add(100, 300);
        // Cleared after the modems are added, so the flags checked next can only come from the
        // connection.
        b->Modified = b->RoutesStale = false;
        ConnectByPopup(a, t);
        QCOMPARE(t->RouteParent, a);
        QVERIFY(b->Modified && b->RoutesStale);
        QVERIFY(!b->Connecting);
        QCOMPARE(b->CurrentModem, nullptr);

        // A modem has one incoming route, so a second one needs consent. No keeps the old parent;
        // the same gesture repeated below gets the default Yes and replaces it.
        answers_->Push(MsgAnswer::No);
        ConnectByPopup(c, t);
        QCOMPARE(answers_->Texts(), QStringList({"Replace existing route ??"}));
        QCOMPARE(answers_->Requests()[0].caption, QStringLiteral("Question"));
        QCOMPARE(answers_->Requests()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(t->RouteParent, a);
        ConnectByPopup(c, t);
        QCOMPARE(t->RouteParent, c);

        // Released on the source itself: nothing.
        answers_->Clear();
        ConnectByPopup(a, a);
        QCOMPARE(a->RouteParent, nullptr);
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // A click on empty board ends the connection for good: the later click on a modem only selects
    // it and makes no route.
    void connectionCancelledOnEmptyBoard()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* t = Add(300, 100);
        PopupCommand(a, b->Form()->Viiva1);
        QVERIFY(b->Connecting);
        QTest::mouseMove(Canvas(), QPoint(500, 400));
        QCOMPARE(b->BandEnd, QPoint(500, 400));
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(500, 400));
        QVERIFY(!b->Connecting);
        Click(t);
        QCOMPARE(t->RouteParent, nullptr);
    }

    // With a the parent of m and m the parent of c, making c the parent of a would close the ring
    // a, m, c. Code that walks up the parents relies on the chain ending, so the request is
    // refused and the two existing routes stay.
    void cycleRefused()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* m = Add(300, 100);
        Modem* c = Add(500, 100);
        ConnectByPopup(a, m);
        ConnectByPopup(m, c);
        ConnectByPopup(c, a);
        QCOMPARE(answers_->Texts(), QStringList({"Route can't make a loop !!"}));
        QCOMPARE(a->RouteParent, nullptr);
        QCOMPARE(m->RouteParent, a);
        QCOMPARE(c->RouteParent, m);
        QVERIFY(!b->Connecting);
    }

    void connectModeAndMaster()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* t = Add(300, 100);
        // This modem has no incoming route, so it becomes master without a question.
        PopupCommand(a, b->Form()->Master1);
        QCOMPARE(b->Master, a);
        QCOMPARE(answers_->Texts(), QStringList());

        b->Form()->Yhdist1->trigger();
        QVERIFY(b->ConnectMode);
        QCOMPARE(Canvas()->cursor().shape(), Qt::BitmapCursor);
        // In connect mode one click picks the source and the next the target. The release of the
        // first click must not count as the end, or the connection would finish on its own source.
        Click(t); // press starts from t, its release goes on
        QVERIFY(b->Connecting && !b->ConnectMode);
        Click(a);
        QCOMPARE(answers_->Texts(), QStringList({"Route can't direct to master !!"}));
        QCOMPARE(a->RouteParent, nullptr);
        QVERIFY(!b->Connecting);
        // The master can't have an incoming mobile route either, so the same attempt in
        // mobile-route mode brings a second message.
        b->Form()->MobileRoutes1->trigger();
        ConnectByPopup(t, a);
        QCOMPARE(answers_->Texts().size(), 2);
        QCOMPARE(a->MobileParent, nullptr);
    }

    // A mobile can't be the source of a route. The refusal also ends connect mode, so the user
    // isn't left with its cursor.
    void connectModeRefusesMobile()
    {
        Tpiirtopohja* b = Open(false);
        b->Form()->MobileRoutes1->trigger();
        Modem* m = Add(100, 100, true);
        b->Form()->Yhdist1->trigger();
        Click(m);
        QCOMPARE(answers_->Texts(), QStringList({"Mobile modem can't be in middle of route"}));
        QVERIFY(!b->ConnectMode && !b->Connecting);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);
    }

    void masterQuestionAndBitmaps()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* m = Add(300, 100);
        // The route and the flag are set directly, to give the modem the two things that becoming
        // master has to clear.
        m->RouteParent = a;
        m->NoAddress = true;
        PopupCommand(a, b->Form()->Master1);
        answers_->Push(MsgAnswer::No);
        PopupCommand(m, b->Form()->Master1);
        QCOMPARE(
            answers_->Texts(),
            QStringList({"Do you want to make this modem as Master and remove incoming route ?"}));
        QCOMPARE(b->Master, a);
        QCOMPARE(m->RouteParent, a);
        PopupCommand(m, b->Form()->Master1);
        QCOMPARE(b->Master, m);
        QCOMPARE(m->RouteParent, nullptr);
        // Becoming master also clears NoAddress, along with the incoming route.
        QVERIFY(!m->NoAddress);
        // There is one master at a time: the old one gets the ordinary picture back when the new
        // one takes the master's.
        QCOMPARE(b->FigureOf(a)->pixmap().toImage(), TKuvio::FigureBitmap("MODEEMI").toImage());
        QCOMPARE(b->FigureOf(m)->pixmap().toImage(), TKuvio::FigureBitmap("PMASTER").toImage());
        QCOMPARE(b->CurrentModem, nullptr);
    }

    // Deleting a modem has to clear what refers to it: the parent in each of its children, the
    // board's master and the selection. The children themselves stay, in their old order.
    void deleteParentOfThreeAndMaster()
    {
        Tpiirtopohja* b = Open(false);
        Modem* p = Add(300, 100);
        QList<Modem*> children{Add(100, 300), Add(300, 300), Add(500, 300)};
        for (Modem* c : children)
            ConnectByPopup(p, c);
        PopupCommand(p, b->Form()->Master1);
        answers_->Push(MsgAnswer::No);
        PopupCommand(p, b->Form()->Poista1);
        QCOMPARE(b->Count(), 4);
        PopupCommand(p, b->Form()->Poista1);
        QCOMPARE(answers_->Texts().last(), QStringLiteral("Do you want to delete this modem ?"));
        QCOMPARE(b->ModemList(), children);
        for (Modem* c : children)
            QCOMPARE(c->RouteParent, nullptr);
        QCOMPARE(b->Master, nullptr);
        QCOMPARE(b->ActiveModem, nullptr);
        // From here p serves only as a key for the lookup; the modem has left the board and must
        // not be used through it.
        QCOMPARE(b->FigureOf(p), nullptr);
    }

    void deleteModeAndKey()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* m = Add(300, 100);
        b->Form()->Poista2->trigger();
        QVERIFY(b->DeleteMode);
        QCOMPARE(Canvas()->cursor().shape(), Qt::BitmapCursor);
        // The question is answered with the default Yes. Delete mode lasts for one click, so the
        // next click on m just selects it.
        Click(a);
        QCOMPARE(b->ModemList(), QList<Modem*>({m}));
        QVERIFY(!b->DeleteMode);
        QCOMPARE(b->ActiveModem, nullptr);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);

        Click(m);
        QCOMPARE(b->ActiveModem, m);
        answers_->Push(MsgAnswer::No);
        // The Delete key acts on the selected modem and asks as the menu does: No keeps the modem,
        // and the second press removes it.
        QTest::keyClick(Canvas(), Qt::Key_Delete);
        QCOMPARE(b->Count(), 1);
        QTest::keyClick(Canvas(), Qt::Key_Delete);
        QCOMPARE(b->Count(), 0);
    }

    // The dialog holds a pointer to the modem it shows. Deleting that modem has to close the
    // dialog and clear the pointer, or it would be left pointing at a deleted modem.
    void deleteClosesItsPropertiesDialog()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Click(a);
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, a);
        PopupCommand(a, b->Form()->Poista1);
        QVERIFY(!ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, nullptr);
    }

    // On a single board the file name belongs to its one modem, so deleting the modem brings back
    // the default name and caption. A refused deletion leaves the name alone.
    void singleModeDelete()
    {
        Tpiirtopohja* b = Open(true);
        Modem* a = Add(100, 100);
        b->SingleFileName = "mine.kof";
        answers_->Push(MsgAnswer::No);
        PopupCommand(a, b->Form()->Poista1);
        QCOMPARE(b->SingleFileName, QByteArray("mine.kof"));
        PopupCommand(a, b->Form()->Poista1);
        QCOMPARE(b->SingleFileName, QByteArray("default.kof"));
        QCOMPARE(b->windowTitle(), QStringLiteral("Setup single modem : default.kof"));
    }

    // A right press on the modem being placed puts it down before its popup;
    // Escape leaves a running connection alone; a shown properties dialog
    // follows the selection.
    void rightPressEscapeAndDialogFollows()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* m = StartNew(QPoint(400, 200));
        QTest::mousePress(Canvas(), Qt::RightButton, {}, Centre(m));
        b->ModemPopup()->hide();
        QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Centre(m));
        QVERIFY(!m->Dragging && !b->DraggingModem);
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(b->CurrentModem, m); // the popup's modem
        QCOMPARE(ominaisuus->Modem, m);
        // The dialog stays open and switches to the modem just selected, so it always edits the
        // one marked on the board in this sequence.
        Click(a);
        QCOMPARE(ominaisuus->Modem, a);

        PopupCommand(a, b->Form()->Viiva1);
        // Escape ends the connect mode that waits for a source, but not a connection that has
        // already started; the click after it still completes the route.
        QTest::keyClick(Canvas(), Qt::Key_Escape);
        QVERIFY(b->Connecting);
        QTest::mouseMove(Canvas(), Centre(m));
        Click(m);
        QCOMPARE(m->RouteParent, a);
    }

    // A modem has two separate parents, RouteParent for ordinary routes and MobileParent for
    // mobile ones. The mode decides which of them is shown, connected and deleted, and whether
    // mobile figures are visible at all.
    void mobileRoutes()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        Modem* m = Add(300, 100);
        Modem* mob = Add(500, 100, true);
        ConnectByPopup(a, m);
        QVERIFY(b->FigureOf(mob)->isHidden());
        b->Form()->MobileRoutes1->trigger();
        QVERIFY(b->MobileRoutesMode());
        QVERIFY(b->MobileRoutes && b->Form()->MobileRoutes1->isChecked());
        QVERIFY(!b->FigureOf(mob)->isHidden());
        ConnectByPopup(m, mob);
        QCOMPARE(mob->MobileParent, m);
        QCOMPARE(mob->RouteParent, nullptr);
        ConnectByPopup(mob, a); // a mobile is never a source
        QCOMPARE(a->MobileParent, nullptr);
        // The same pair is already joined by an ordinary route. The mobile one is added beside it,
        // without a question about replacing.
        ConnectByPopup(a, m);
        QCOMPARE(m->MobileParent, a);
        QCOMPARE(m->RouteParent, a);

        // In mobile-route mode only mobile routes are drawn, dotted.
        RecordingDevice device;
        {
            // The inner block ends the painter before the recorded shapes are read and before its
            // device goes away.
            QPainter p(&device);
            b->PaintNetwork(p);
        }
        const auto routes = device.Shapes(RecordedShape::Path);
        // The two are m to mob and a to m as mobile routes; the ordinary route from a to m is left
        // out.
        QCOMPARE(routes.size(), 2);
        for (const RecordedShape& r : routes)
            QCOMPARE(r.pen.style(), Qt::DotLine);

        // Removes just the route of the kind now shown; the ordinary one from a stays.
        PopupCommand(m, b->Form()->Deleteconnection1);
        QCOMPARE(m->MobileParent, nullptr);
        QCOMPARE(m->RouteParent, a);

        Click(mob);
        QCOMPARE(b->ActiveModem, mob);
        // Leaving the mode hides the mobile figures, so a selected mobile has to be deselected or
        // later commands would act on a modem that can't be seen.
        b->Form()->MobileRoutes1->trigger();
        QCOMPARE(b->ActiveModem, nullptr);
        QVERIFY(b->FigureOf(mob)->isHidden());
        QVERIFY(b->RoutesStale);
    }

    // A copy takes the type and the parameters but not what identifies a modem in its network:
    // name, terminal address, modem address, parent and the NoAddress flag start afresh.
    void copyOfRepeater()
    {
        Tpiirtopohja* b = Open(false);
        Modem* r = Add(100, 100);
        r->Name = "Rep";
        r->TerminalAddress = "No address";
        r->NoAddress = true;
        r->TypeName = "RM100";
        r->RouteParent = Add(300, 300);
        r->SetParameter('B', '0', "17", 0, true);
        r->SetParameter('S', '1', "text", 1, true);
        // Set after the modems are added, because Add takes addresses from the counter too. The
        // copy then gets 11.
        b->ModemCounter = 10;
        PopupCommand(r, b->Form()->Copy1);
        Modem* c = b->CurrentModem;
        QVERIFY(c && c != r);
        QCOMPARE(b->ModemList().back(), c);
        QCOMPARE(b->ActiveModem, c);
        QVERIFY(b->PlacingNew && c->Dragging);
        QCOMPARE(c->ModemAddress, uint16_t(11));
        QCOMPARE(c->Name, QByteArray("Noname"));
        QCOMPARE(b->FigureOf(c)->GetName(), QByteArray("Noname"));
        QCOMPARE(c->TerminalAddress, QByteArray());
        // The copy is carried like a new modem, so PlacingNew is set on the board, yet IsNew is
        // not set on the modem itself.
        QVERIFY(!c->NoAddress && !c->IsNew);
        QCOMPARE(c->RouteParent, nullptr);
        QCOMPARE(c->TypeName, QByteArray("RM100"));
        QCOMPARE(c->Parameters().size(), size_t(2));
        // Flags differ between the two parameters, 0 and 1, so the copy is seen to keep a
        // parameter whose flag is 0 as well.
        QCOMPARE(c->Parameters()[0].Flag, uint8_t(0));
        QCOMPARE(c->Parameters()[1].Value, QByteArray("text"));
        QTest::mouseMove(Canvas(), QPoint(400, 400));
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QVERIFY(!c->Dragging);
        QCOMPARE(ominaisuus->Modem, c);
    }

    void copyMode()
    {
        Tpiirtopohja* b = Open(false);
        Modem* r = Add(100, 100, true);
        // Mobile figures are hidden outside this mode, and a click needs a visible one to land on.
        b->Form()->MobileRoutes1->trigger();
        b->Form()->Copy2->trigger();
        QVERIFY(b->CopyMode);
        Click(r);
        QVERIFY(!b->CopyMode);
        QCOMPARE(b->Count(), 2);
        Modem* c = b->ModemList().back();
        QVERIFY(c->IsMobile);
        QCOMPARE(b->FigureOf(c)->pixmap().toImage(), TKuvio::FigureBitmap("MOBILE").toImage());
        // The copy is made within the click, and the release of that same click must not put it
        // down.
        QVERIFY(c->Dragging);
    }

    void modesEndOnEscapeAndRelease()
    {
        Tpiirtopohja* b = Open(false);
        Add(100, 100);
        b->Form()->Yhdist1->trigger();
        QTest::keyClick(Canvas(), Qt::Key_Escape);
        QVERIFY(!b->ConnectMode);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);
        b->Form()->Poista2->trigger();
        // Choosing one mode ends the other, so at most one of them decides what the next click
        // does.
        b->Form()->Copy2->trigger();
        QVERIFY(b->CopyMode && !b->DeleteMode);
        // A click on empty board ends the mode without doing anything, the same as Escape.
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(600, 500));
        QVERIFY(!b->CopyMode && !b->DeleteMode && !b->ConnectMode);
        QCOMPARE(Canvas()->cursor().shape(), Qt::ArrowCursor);
    }

    void insertKey()
    {
        Tpiirtopohja* b = Open(false);
        // No type has been chosen on this board yet, so Insert has nothing to repeat and makes no
        // modem.
        QTest::keyClick(Canvas(), Qt::Key_Insert);
        QCOMPARE(b->Count(), 0);
        b->Form()->MobileRoutes1->trigger();
        Modem* m = StartNew(QPoint(200, 200), true);
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QTest::mouseMove(Canvas(), QPoint(500, 300));
        QTest::keyClick(Canvas(), Qt::Key_Insert);
        QCOMPARE(b->Count(), 2);
        Modem* n = b->CurrentModem;
        QVERIFY(n != m && n->IsMobile && n->Dragging);
        // Insert places the modem under the pointer, not where the previous one was made: (500,
        // 300) less (15, 25).
        QCOMPARE(QPoint(n->GetX(), n->GetY()), QPoint(485, 275));
    }

    // A single board holds one modem, so Insert is ignored once it is there.
    void insertKeyInSingleMode()
    {
        Tpiirtopohja* b = Open(true);
        StartNew(QPoint(200, 200));
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QTest::keyClick(Canvas(), Qt::Key_Insert);
        QCOMPARE(b->Count(), 1);
    }

    void saveChangesQuestion()
    {
        Tpiirtopohja* b = Open(false);
        Add(100, 100);
        // Set by hand, since Add doesn't mark the project changed.
        b->Modified = true;
        b->ModemCounter = 7;
        b->ProjectFileName = "mine.kpf";
        // Cancel stops the whole command: network, counter and file name all stay as they were.
        answers_->Push(MsgAnswer::Cancel);
        b->Form()->Uusi1->trigger();
        QCOMPARE(answers_->Texts(), QStringList({"Save changes ??"}));
        QCOMPARE(answers_->Requests()[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(b->Count(), 1);
        QCOMPARE(b->ModemCounter, 7);
        QCOMPARE(b->ProjectFileName, QByteArray("mine.kpf"));
        // Yes with its save dialog cancelled: the network stays.
        answers_->Push(MsgAnswer::Yes);
        // Queued before the trigger, because the save dialog blocks until it is closed. With b as
        // context the call is dropped if the board is gone.
        QTimer::singleShot(0, b, [b] {
            auto* d = b->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
            QVERIFY(d);
            d->reject();
        });
        b->Form()->Uusi1->trigger();
        // Emptying the board after a save that did not happen would lose the network, so a
        // rejected dialog counts as Cancel.
        QCOMPARE(b->Count(), 1);
        answers_->Push(MsgAnswer::No);
        b->Form()->Uusi1->trigger();
        QCOMPARE(b->Count(), 0);
        QCOMPARE(b->ModemCounter, 0);
        QCOMPARE(b->ProjectFileName, QByteArray("noname.kpf"));
        QVERIFY(!b->Modified);
        answers_->Clear();
        // Nothing has changed since the last New, so this one goes ahead without asking.
        b->Form()->Uusi1->trigger();
        QCOMPARE(answers_->Texts(), QStringList());
    }

    void closeAsksAndCancelKeeps()
    {
        Tpiirtopohja* b = Open(false);
        Add(100, 100);
        b->Modified = true;
        answers_->Push(MsgAnswer::Cancel);
        // A refused close returns false and the board lives on; the second close, answered No,
        // lets it go with its changes dropped.
        QVERIFY(!b->close());
        QVERIFY(board_);
        answers_->Push(MsgAnswer::No);
        QVERIFY(b->close());
        QTRY_VERIFY(board_.isNull());
    }

    // The model keeps board coordinates with the board scrolled to its
    // origin, whatever the scroll bars show.
    void coordinatesWhenScrolled()
    {
        Tpiirtopohja* b = Open(false);
        b->resize(300, 250);
        // Far outside the 300 by 250 view, so the board grows and the scroll bars get a range. The
        // events processed next let the layout take the new size before the bars are set.
        Modem* far = Add(1000, 800);
        QCoreApplication::processEvents();
        QScrollArea* s = b->Scroller();
        s->horizontalScrollBar()->setValue(200);
        s->verticalScrollBar()->setValue(150);
        QCOMPARE(s->horizontalScrollBar()->value(), 200);
        Modem* m = StartNew(QPoint(300, 250));
        QTest::keyClick(Canvas(), Qt::Key_Return);
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 225));
        // The figure sits on the canvas at the modem's place, with Y lowered by 19: 225 becomes
        // 244. In the view it shows 200 to the left and 150 higher, at (85, 94), while the model
        // keeps its numbers.
        QCOMPARE(b->FigureOf(m)->pos(), QPoint(285, 244));
        QCOMPARE(b->FigureOf(m)->mapTo(s->viewport(), QPoint(0, 0)), QPoint(85, 94));
        QCOMPARE(QPoint(far->GetX(), far->GetY()), QPoint(1000, 800));
    }

    // A figure at the right edge of the view scrolls the board by its width.
    void autoscrollByFigure()
    {
        Tpiirtopohja* b = Open(false);
        b->resize(300, 250);
        Add(1000, 800);
        QCoreApplication::processEvents();
        QScrollBar* h = b->Scroller()->horizontalScrollBar();
        const int client = b->Scroller()->viewport()->width();
        // The figure is 30 wide and starts 20 before the right edge, so 10 pixels of it are out of
        // view.
        Modem* m = Add(client - 20, 60);
        QCOMPARE(h->value(), 0);
        QTest::mouseMove(Canvas(), Centre(m));
        // The scroll is the full width of 30, not just the hidden 10, and moves the view without
        // touching the modem's coordinates.
        QCOMPARE(h->value(), 30);
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(client - 20, 60));
    }

    void modemMenuRules()
    {
        Tpiirtopohja* b = Open(false);
        Ui::Tpiirtopohja* f = b->Form();
        // The items are switched on and off when their menu is about to show, so the signal is
        // emitted by hand in place of opening the menu.
        emit f->Modeemi1->aboutToShow();
        QVERIFY(!f->Poista2->isEnabled());
        QVERIFY(!f->Yhdist1->isEnabled());
        // Mobiles can be added only while mobile routes are shown, since their figures are hidden
        // otherwise.
        QVERIFY(!f->UusiMobile1->menuAction()->isEnabled());
        b->Form()->MobileRoutes1->trigger();
        Modem* mob = Add(100, 100, true);
        Click(mob);
        emit f->Modeemi1->aboutToShow();
        QVERIFY(!f->Master2->isEnabled());
        QVERIFY(f->Poista2->isEnabled() && f->Copy2->isEnabled());
        QVERIFY(f->UusiMobile1->menuAction()->isEnabled());
        emit f->PopupMenu2->aboutToShow();
        QVERIFY(f->Master1->isEnabled());
        // The popup's rules go by CurrentModem, which a plain click leaves null, and not by the
        // selection. Once it is a mobile, the item that starts a route is off.
        b->CurrentModem = mob;
        emit f->PopupMenu2->aboutToShow();
        QVERIFY(!f->Viiva1->isEnabled());
    }

    void singleModeMenuRules()
    {
        Tpiirtopohja* b = Open(true);
        Ui::Tpiirtopohja* f = b->Form();
        emit f->PopupMenu1->aboutToShow();
        QVERIFY(f->PopUusiModeemi1->menuAction()->isEnabled());
        QVERIFY(!f->PopUusiMobile1->menuAction()->isEnabled());
        QVERIFY(!f->PopProperties1->isEnabled());
        Add(100, 100);
        emit f->PopupMenu1->aboutToShow();
        // The type menu was on while the board was empty and goes off with the first modem, which
        // keeps a single board to one.
        QVERIFY(!f->PopUusiModeemi1->menuAction()->isEnabled());
        emit f->Tiedosto1->aboutToShow();
        QCOMPARE(f->Uusi1->text(), QStringLiteral("&New single"));
        QCOMPARE(f->Sulje1->text(), QStringLiteral("&Close single"));
        emit f->Projekti1->aboutToShow();
        QVERIFY(!f->MobileRoutes1->isEnabled());
        QVERIFY(!f->Projektiominaisuudet1->isEnabled());
        emit f->PopupMenu2->aboutToShow();
        // Routes, copies and a master need more than one modem, so these are off on a single
        // board; deleting stays possible.
        QVERIFY(!f->Viiva1->isEnabled() && !f->Copy1->isEnabled() && !f->Master1->isEnabled());
        QVERIFY(f->Poista1->isEnabled());
        QVERIFY(!b->PropertyVisible(1));
        QVERIFY(b->PropertyVisible(2));
    }

    void paintsRoutesAndSelection()
    {
        Tpiirtopohja* b = Open(false);
        {
            // An empty board is painted first, to show that the paths and polylines counted below
            // come from the modems and not from the background.
            RecordingDevice empty;
            QPainter p(&empty);
            b->FormPaint(p);
            p.end();
            QCOMPARE(empty.Shapes(RecordedShape::Path).size(), 0);
            QCOMPARE(empty.Shapes(RecordedShape::Polyline).size(), 0);
        }
        Modem* parent = Add(200, 100);
        Modem* child = Add(100, 120);
        child->RouteParent = parent;
        Click(parent);
        RecordingDevice device;
        QPainter p(&device);
        b->FormPaint(p);
        p.end();
        const auto paths = device.Shapes(RecordedShape::Path);
        QCOMPARE(paths.size(), 1);
        // The route leaves the left side of the parent, x 200, and ends at the right side of the
        // child, 100 + 30 = 130, with the points between at the halfway x of 165. Both ends come
        // to y 154: 100 + 19 + 35 at the parent and 120 + 19 + 15 at the child.
        QCOMPARE(paths[0].points, QList<QPoint>({{200, 154}, {165, 154}, {165, 154}, {130, 154}}));
        QCOMPARE(paths[0].pen.style(), Qt::SolidLine);
        const auto lines = device.Shapes(RecordedShape::Polyline);
        QCOMPARE(lines.size(), 3);
        // The selection frame comes last and lies 2 pixels outside the picture. The picture spans
        // (200, 119) to (230, 169), so the frame runs from (198, 117) to (232, 171) and back to
        // its start.
        QCOMPARE(lines[2].points,
                 QList<QPoint>({{198, 117}, {198, 171}, {232, 171}, {232, 117}, {198, 117}}));
        QCOMPARE(lines[2].pen.color(), QColor(Qt::blue));
        QCOMPARE(lines[2].pen.width(), 3);
    }

    void rubberBand()
    {
        Tpiirtopohja* b = Open(false);
        Modem* a = Add(100, 100);
        PopupCommand(a, b->Form()->Viiva1);
        QTest::mouseMove(Canvas(), QPoint(400, 300));
        RecordingDevice device;
        QPainter p(&device);
        b->FormPaint(p);
        p.end();
        const auto lines = device.Shapes(RecordedShape::Line);
        QCOMPARE(lines.size(), 1);
        // The band runs from the middle of the source's picture, (100 + 15, 100 + 19 + 25), to the
        // pointer.
        QCOMPARE(lines[0].points, QList<QPoint>({{115, 144}, {400, 300}}));
    }

    // From the main window: one board at a time, its menus in the main menu
    // bar, the board buttons off while it is open, factory mode from there.
    void openedFromMainWindow()
    {
        QTemporaryDir dir;
        // Both settings files are pointed into a temporary folder before the main window is built,
        // so the test neither reads nor changes the user's own settings. The second name has no
        // file behind it.
        qputenv("KELVAT_INI", dir.filePath("prog.ini").toLocal8Bit());
        qputenv("KELVAT_INSTALL", dir.filePath("none.ini").toLocal8Bit());
        auto main = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        Pohjafrm = main.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->OpenDrawingBoard(false);
        QVERIFY(piirtopohja);
        // The main window made this board, not Open, so it is recorded here for the helpers and
        // for cleanup if a check fails.
        board_ = piirtopohja.data();
        QCoreApplication::processEvents();
        QVERIFY(!main->DrawingBtn->isEnabled() && !main->SingleModemBtn->isEnabled());
        QVERIFY(!main->OpenBtn->isEnabled());
        // Asking for a single board while a project board is open adds no window and leaves the
        // open one in project mode.
        main->OpenDrawingBoard(true);
        QCOMPARE(main->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(piirtopohja.data(), board_.data());
        QVERIFY(!board_->SingleMode);
        QVERIFY(main->MdiArea()->subWindowList()[0]->isMaximized());
        QTRY_VERIFY(main->ShownMenus().contains(board_->Form()->Modeemi1));
        QVERIFY(!board_->PropertyVisible(0));
        // The switch belongs to the main window, and an open board sees the change at its next
        // query without being reopened.
        main->FactoryMode = true;
        QVERIFY(board_->PropertyVisible(0));
        board_->Form()->Sulje1->trigger();
        QTRY_VERIFY(board_.isNull());
        QVERIFY(main->DrawingBtn->isEnabled() && main->OpenBtn->isEnabled());
        main.reset();
        QCOMPARE(Pohjafrm, nullptr);
    }

    // Draws one of each kind of figure and route and saves the picture for a person to look at.
    // The pixels aren't compared; the checks cover the saving and the mobile route.
    void screenshotOfSmallNetwork()
    {
        Tpiirtopohja* b = Open(false);
        Modem* master = Add(250, 40);
        Modem* r1 = Add(80, 200);
        Modem* r2 = Add(420, 200);
        Modem* leaf = Add(250, 360);
        Modem* mob = Add(560, 360, true);
        b->FigureOf(master)->SetName("Master");
        b->FigureOf(r1)->SetName("West");
        b->FigureOf(r2)->SetName("East");
        b->FigureOf(leaf)->SetName("Pump 7");
        b->FigureOf(mob)->SetName("Truck");
        PopupCommand(master, b->Form()->Master1);
        ConnectByPopup(master, r1);
        ConnectByPopup(master, r2);
        ConnectByPopup(r1, leaf);
        Click(r2);
        b->Form()->MobileRoutes1->trigger();
        ConnectByPopup(r2, mob);
        // The second trigger leaves mobile-route mode, so the picture shows the ordinary routes
        // with the mobile's figure hidden. The mobile route itself stays in the model, as the last
        // check confirms.
        b->Form()->MobileRoutes1->trigger();
        Click(r1);
        b->DrawNetwork();
        const QImage shot = b->grab().toImage();
        const QString path =
            QDir(qEnvironmentVariable("KELVAT_TEST_BIN")).filePath("board_network.png");
        QVERIFY(shot.save(path));
        QVERIFY(QFile::exists(path));
        QCOMPARE(mob->MobileParent, r2);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstPiirtopohja)
#include "tst_piirtopohja.moc"
