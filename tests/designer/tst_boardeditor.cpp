// The board's editing without a window: the editor over a plain network and
// a view that records what it is asked to show.
#include "designer/board/boardeditor.h"
#include "designer/model/modemmodel.h"
#include "support/answerer.h"

#include <QtTest>

namespace
{
// Each override appends one line of text to calls, in the order the editor asks, so a test can
// compare a whole list and catch a missing, extra or misplaced request. Repaint leaves no entry,
// and SetMobileRoutes writes to the network instead.
class RecordingView : public EditorView
{
public:
    explicit RecordingView(ModemNetwork& model) : model_(model) {}

    QStringList calls;
    // By default the board is not scrolled and has no scroll range. The autoscroll test replaces
    // this value to set an offset and ranges.
    ScrollView scroll{0, 0, 0, 0, QSize(400, 300), QSize(420, 320)};
    // Whether the modem that ModemRemoving named was still in the list.
    bool removedWhileListed = false;

    void ModemAdded(Modem* m) override { calls << "added " + Name(m); }
    void ModemRemoving(Modem* m) override
    {
        // The check has to be made during the call: once the delete has finished, the modem is out
        // of the list and the order can no longer be seen.
        removedWhileListed = model_.Contains(m);
        calls << "removing " + Name(m);
    }
    void SetLook(Modem* m, ModemLook look) override
    {
        // Any look other than Master is written as "modem ".
        calls << (look == ModemLook::Master ? "master " : "modem ") + Name(m);
    }
    void ModemMoved(Modem* m) override { calls << "moved " + Name(m); }
    void RaiseModem(Modem* m) override { calls << "raise " + Name(m); }
    void PrepareNewModem(Modem* m) override { calls << "prepare " + Name(m); }
    void OpenProperties(Modem* m) override { calls << "properties " + Name(m); }
    void FollowSelection(Modem* m) override { calls << "follow " + Name(m); }
    void ShowModemPopup(Modem* m, QPoint) override { calls << "popup " + Name(m); }
    void SetBoardCursor(EditCursor c) override { calls << QStringLiteral("cursor %1").arg(int(c)); }
    void ResetCursors() override { calls << "reset cursors"; }
    ScrollView Scrolling() const override { return scroll; }
    void ScrollBy(int dx, int dy) override { calls << QStringLiteral("scroll %1 %2").arg(dx).arg(dy); }
    void DrawNetwork() override { calls << "draw"; }
    void Repaint() override {}
    // The view itself puts the flag into the network. Without this line, ToggleMobileRoutes would
    // have no view that carries the change to net.MobileRoutes, which the tests read back.
    void SetMobileRoutes(bool on) override { model_.MobileRoutes = on; }
    void SingleModemDeleted() override { calls << "single deleted"; }

    // Hands over what was recorded and starts afresh, so the next check sees only later requests.
    // A second Take right after it gives an empty list; a test that needs two looks at one record
    // reads calls first.
    QStringList Take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }

private:
    // Copies the name into the entry at once, so the text stays valid after the modem is deleted.
    // The modem must not be null.
    static QString Name(const Modem* m) { return QString::fromLatin1(m->Name); }
    ModemNetwork& model_;
};

// The order of the members matters: view and editor are built with references to net, so net is
// created before them and destroyed after them.
struct Board {
    ModemNetwork net;
    RecordingView view{net};
    BoardEditor editor{net, view};

    // Puts a modem straight into the network, past the editor, so nothing is recorded in the view
    // and no placement starts. The address comes from the same NextAddress counter that numbers
    // the editor's new modems.
    Modem* Add(const char* name, int x, int y, bool mobile = false)
    {
        auto* m = new Modem;
        m->Name = name;
        m->SetX(x);
        m->SetY(y);
        m->IsMobile = mobile;
        net.Append(m);
        m->ModemAddress = net.NextAddress();
        return m;
    }
    // Runs a whole connection without the mouse band: ConnectFromCurrent takes its source from
    // CurrentModem, which must be set first, and the release on the target decides whether the
    // route is made.
    void Connect(Modem* source, Modem* target)
    {
        net.CurrentModem = source;
        editor.ConnectFromCurrent();
        editor.ReleaseOnModem(target);
    }
};

const QPoint kInside(10, 10); // a point of a modem's image
} // namespace

class TstBoardEditor : public QObject
{
    Q_OBJECT

private slots:
    // Two new modems of one type in a row: each is placed from the mouse,
    // gets the next address and its type's values, and opens its properties
    // when put down, by a release on it or by Enter.
    void newModemsArePlacedThenOpened()
    {
        // It is handed to nobody: while it lives, it receives the questions and messages the
        // editor raises, and Texts lists them in order.
        RecordingAnswerer answers;
        Board b;
        // The address is the counter plus one: 4 gives 5 for the first new modem and 6 for the
        // second.
        b.net.ModemCounter = 4;
        // The press on the empty board leaves the mouse position that NewModem starts from. The
        // figure is put 15 left of it and 25 above: (200, 150) gives (185, 125).
        b.editor.PressOnBoard(Qt::RightButton, QPoint(200, 150));
        b.editor.NewModem("rm100", false);
        Modem* m = b.net.CurrentModem;
        QVERIFY(m && m == b.net.ActiveModem);
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(185, 125));
        QCOMPARE(m->ModemAddress, uint16_t(5));
        QVERIFY(m->IsNew && m->Dragging && b.editor.DraggingModem && b.editor.PlacingNew);
        QVERIFY(b.net.Modified && b.net.RoutesStale);
        QCOMPARE(b.view.Take(), (QStringList{"added Noname", "prepare Noname",
                                             QStringLiteral("cursor %1").arg(int(EditCursor::Move)),
                                             "draw"}));
        b.editor.MoveOverBoard(QPoint(300, 200));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        // Cleared so that the check below proves that the release itself marks the network as
        // changed, not the insertion before it.
        b.net.Modified = false;
        b.editor.ReleaseOnModem(m);
        QVERIFY(!m->Dragging && !b.editor.DraggingModem && !b.editor.PlacingNew);
        QVERIFY(b.net.Modified);
        QCOMPARE(b.net.CurrentModem, nullptr);
        QVERIFY(b.view.Take().contains("properties Noname"));

        b.editor.NewModem("rm100", true);
        Modem* n = b.net.CurrentModem;
        QVERIFY(n->IsMobile);
        // No further modem may be inserted while one is being placed; after Enter it is allowed
        // again. Single mode forbids it even with no placement running.
        QVERIFY(!b.editor.MayInsert());
        QVERIFY(b.editor.KeyDown(Qt::Key_Return));
        QCOMPARE(n->ModemAddress, uint16_t(6));
        QVERIFY(!n->Dragging && b.view.Take().contains("properties Noname"));
        // Modems are kept in the order they were inserted.
        QCOMPARE(b.net.ModemList(), (QList<Modem*>{m, n}));
        QVERIFY(b.editor.MayInsert());
        b.net.SingleMode = true;
        QVERIFY(!b.editor.MayInsert());
        QCOMPARE(answers.Texts(), QStringList());
    }

    // A type chosen while a new modem is being placed: that one stays where
    // it is without its properties, and only the second is placed.
    void secondNewModemEndsThePlacement()
    {
        Board b;
        b.editor.NewModem("rm100", false);
        Modem* m = b.net.CurrentModem;
        b.editor.MoveOverBoard(QPoint(300, 200));
        // Empties the record, so that the next Take covers just the second NewModem and what it
        // does to the first modem.
        b.view.Take();
        // The first modem is put down at its last position: the mouse at (300, 200) left it at
        // (285, 175), and the later move to (100, 100) must not carry it along.
        b.editor.NewModem("rm100", false);
        Modem* n = b.net.CurrentModem;
        QVERIFY(n != m && n->Dragging && b.editor.PlacingNew);
        QVERIFY(!m->Dragging);
        QVERIFY(!b.view.Take().contains("properties Noname"));
        b.editor.MoveOverBoard(QPoint(100, 100));
        QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(285, 175));
        b.editor.ReleaseOnModem(n);
        QVERIFY(!b.editor.DraggingModem);
        // Both modems are called Noname, so the name can't tell whose properties opened. The Take
        // above had none, which leaves this single entry to the second modem's release.
        QCOMPARE(b.view.Take().count("properties Noname"), 1);
    }

    // A press arms a drag that starts only beyond 5 pixels, and not while a
    // transfer runs; the modem then follows the mouse and stays on the board.
    void dragStartsBeyondFivePixels_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<bool>("drags");
        // The axes are judged one by one: 5 on both is about 7 pixels as a distance and still no
        // drag, while 6 on a single axis is enough. The sign doesn't count.
        QTest::newRow("5 and 5") << QPoint(5, 5) << false << false;
        QTest::newRow("-5 and -5") << QPoint(-5, -5) << false << false;
        QTest::newRow("6 right") << QPoint(6, 0) << false << true;
        QTest::newRow("6 up") << QPoint(0, -6) << false << true;
        // The press arms the drag even during a transfer; it is the move that is then refused.
        QTest::newRow("6 right, transfer running") << QPoint(6, 0) << true << false;
    }
    void dragStartsBeyondFivePixels()
    {
        QFETCH(QPoint, step);
        QFETCH(bool, transfer);
        QFETCH(bool, drags);
        Board b;
        Modem* m = b.Add("A", 20, 20);
        b.net.TransferActive = transfer;
        b.editor.PressOnModem(m, Qt::LeftButton, kInside);
        QVERIFY(b.editor.DragArmed);
        QCOMPARE(b.net.ActiveModem, m);
        b.editor.MoveOverModem(m, kInside + step);
        QCOMPARE(b.editor.DraggingModem, drags);
        QCOMPARE(m->Dragging, drags);
        if (drags) {
            // Held at the press point; x would go below 0.
            b.editor.MoveOverModem(m, kInside + QPoint(-40, 7));
            // The move that starts the drag doesn't shift the figure, since the rows "6 right" and
            // "6 up" both end here at y 27. Counted from (20, 20), the second move gives x 20 - 40
            // = -20, held at 0, and y 20 + 7 = 27.
            QCOMPARE(QPoint(m->GetX(), m->GetY()), QPoint(0, 27));
        }
        QCOMPARE(QPoint(m->GetX(), m->GetY()) == QPoint(20, 20), !drags);
        // Cleared so that the release alone decides the flag: it is set after a real drag, but not
        // after a plain click.
        b.net.Modified = false;
        b.editor.ReleaseOnModem(m);
        QVERIFY(!b.editor.DraggingModem && !b.editor.DragArmed);
        QCOMPARE(b.net.Modified, drags);
        // A click on a modem that isn't new does not open its properties; the release does that at
        // the end of a placement.
        QVERIFY(!b.view.calls.contains("properties A"));
    }

    // A connection released on a modem: what it asks and what it changes.
    void connectionRules_data()
    {
        // The parent column names the modem the target must hang from afterwards. An empty name
        // means that the parent it had before must stay, which may be none.
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("parent");
        QTest::newRow("free target") << false << "T" << int(MsgAnswer::Yes) << QStringList() << "S";
        QTest::newRow("replace: No") << false << "C" << int(MsgAnswer::No)
                                     << QStringList{"Replace existing route ??"} << "T";
        QTest::newRow("replace: Yes") << false << "C" << int(MsgAnswer::Yes)
                                      << QStringList{"Replace existing route ??"} << "S";
        QTest::newRow("mobile replace: No") << true << "C" << int(MsgAnswer::No)
                                            << QStringList{"Replace existing mobile route ??"} << "T";
        QTest::newRow("to the master") << false << "M" << int(MsgAnswer::Yes)
                                       << QStringList{"Route can't direct to master !!"} << "";
        QTest::newRow("mobile, to the master") << true << "M" << int(MsgAnswer::Yes)
                                               << QStringList{"Route can't direct to master !!"} << "";
        // A release on the source ends the connection without a message and without a route.
        QTest::newRow("on the source") << false << "S" << int(MsgAnswer::Yes) << QStringList() << "";
        QTest::newRow("a loop") << false << "P" << int(MsgAnswer::Yes)
                                << QStringList{"Route can't make a loop !!"} << "";
    }
    void connectionRules()
    {
        QFETCH(bool, mobile);
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(QString, parent);
        Board b;
        Modem* master = b.Add("M", 0, 0);
        Modem* source = b.Add("S", 100, 0);
        Modem* t = b.Add("T", 200, 0);
        Modem* c = b.Add("C", 300, 0);
        Modem* p = b.Add("P", 400, 0);
        b.net.MakeMaster(master);
        // The route is stored in the target: connecting S to P would set P's parent to S. As S
        // already has P for its parent, the way would run P, S, P without end.
        source->RouteParent = p; // P lies on S's way: S to P closes a loop
        (mobile ? c->MobileParent : c->RouteParent) = t;
        b.net.MobileRoutes = mobile;
        // Building the board may have set these flags, so they are cleared just before the action
        // under test.
        b.net.Modified = b.net.RoutesStale = false;
        const QHash<QString, Modem*> byName{{"M", master}, {"S", source}, {"T", t}, {"C", c}, {"P", p}};
        Modem* target_ = byName.value(target);
        // Mobile and fixed routes are kept in separate fields, so the one that is compared must
        // follow the mode. It is read before Connect, since the refused rows compare against it.
        const Modem* before = mobile ? target_->MobileParent : target_->RouteParent;
        RecordingAnswerer answers{MsgAnswer(answer)};
        b.Connect(source, target_);
        QCOMPARE(answers.Texts(), texts);
        const Modem* after = mobile ? target_->MobileParent : target_->RouteParent;
        QCOMPARE(after, parent.isEmpty() ? before : byName.value(parent));
        // The network counts as changed exactly when the parent is another one: a refused route or
        // a No leaves the flag clear.
        QCOMPARE(b.net.Modified, after != before);
        // Accepted or refused, the release ends the connection and leaves no current modem.
        QVERIFY(!b.editor.Connecting);
        QCOMPARE(b.net.CurrentModem, nullptr);
    }

    // Connect mode: the press on the source starts the band and its own
    // release goes on; a mobile is refused as a source.
    void connectModeStartsFromThePress()
    {
        RecordingAnswerer answers;
        Board b;
        Modem* a = b.Add("A", 0, 0);
        Modem* t = b.Add("T", 200, 0);
        Modem* mob = b.Add("Mob", 400, 0, true);
        b.editor.StartConnectMode();
        b.editor.PressOnModem(a, Qt::LeftButton, kInside);
        // ConnectMode stays on after the press. That is how the release that belongs to this press
        // is told from the one that ends the connection.
        QVERIFY(b.editor.Connecting && b.editor.ConnectMode);
        // The band starts at the figure's middle, (15, 25) for a modem at (0, 0), with the y value
        // 19 lower: 25 + 19 = 44.
        QCOMPARE(b.editor.BandEnd, QPoint(15, 44));
        // The first release on the source only clears ConnectMode. Without the mode, as in the "on
        // the source" row above, the same release would end the connection.
        b.editor.ReleaseOnModem(a);
        QVERIFY(b.editor.Connecting && !b.editor.ConnectMode);
        b.editor.MoveOverModem(t, kInside);
        // Points over a modem are counted from its own corner: 200 + 10 gives x 210, and 0 + 10
        // with the same 19 gives y 29.
        QCOMPARE(b.editor.BandEnd, QPoint(210, 29));
        // A press while the band is running starts nothing new, so a connection can be finished
        // with a full click on the target.
        b.editor.PressOnModem(t, Qt::LeftButton, kInside);
        b.editor.ReleaseOnModem(t);
        QCOMPARE(t->RouteParent, a);
        QVERIFY(!b.editor.Connecting);

        b.editor.StartConnectMode();
        b.editor.PressOnModem(mob, Qt::LeftButton, kInside);
        QCOMPARE(answers.Texts(), QStringList{"Mobile modem can't be in middle of route"});
        // The refusal also ends the mode, so the command must be chosen again before another
        // source can be pressed.
        QVERIFY(!b.editor.ConnectMode && !b.editor.Connecting);
        // A running connection ends on a release on the empty board.
        b.net.CurrentModem = a;
        b.editor.ConnectFromCurrent();
        b.editor.ReleaseOnBoard(Qt::LeftButton);
        QVERIFY(!b.editor.Connecting);
        QCOMPARE(b.net.CurrentModem, nullptr);
    }

    // Deleting asks, lets the view drop the figure while the modem is still
    // listed, and clears the routes that named it; nothing while a transfer
    // runs.
    void deleteAsksAndClearsRoutes()
    {
        Board b;
        Modem* p = b.Add("P", 0, 0);
        // A braced list is evaluated from left to right, so children has the order in which the
        // modems were added. The comparison with ModemList below relies on that.
        QList<Modem*> children{b.Add("A", 100, 0), b.Add("B", 200, 0), b.Add("C", 300, 0)};
        for (Modem* c : children)
            c->RouteParent = p;
        b.net.MakeMaster(p);
        // No is the standing answer; an answer given with Push is used before it.
        RecordingAnswerer answers(MsgAnswer::No);
        b.net.CurrentModem = p;
        b.editor.DeleteCurrent();
        QCOMPARE(answers.Texts(), QStringList{"Do you want to delete this modem ?"});
        QCOMPARE(answers.Requests()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(b.net.Count(), 4);
        // The current modem is let go even when the user says No.
        QCOMPARE(b.net.CurrentModem, nullptr);

        answers.Push(MsgAnswer::Yes);
        b.net.TransferActive = true;
        // The Delete key works on the active modem, whereas DeleteCurrent takes the current one,
        // which is null by now.
        b.net.ActiveModem = p;
        QVERIFY(b.editor.KeyDown(Qt::Key_Delete));
        // The key counts as handled, yet no question was asked: there is still the one text from
        // before. The Yes pushed above is therefore left for the next try.
        QCOMPARE(answers.Texts().size(), 1);
        b.net.TransferActive = false;
        b.view.Take();
        QVERIFY(b.editor.KeyDown(Qt::Key_Delete));
        QCOMPARE(b.net.ModemList(), children);
        QVERIFY(b.view.removedWhileListed);
        // A parent left in place would point to a deleted modem. The same holds for Master and
        // ActiveModem below.
        for (Modem* c : children)
            QCOMPARE(c->RouteParent, nullptr);
        QCOMPARE(b.net.Master, nullptr);
        QCOMPARE(b.net.ActiveModem, nullptr);
        QCOMPARE(b.view.Take(), (QStringList{"removing P", "draw"}));

        b.net.SingleMode = true;
        answers.Push(MsgAnswer::Yes);
        b.editor.StartDeleteMode();
        b.editor.PressOnModem(children[0], Qt::LeftButton, kInside);
        // Delete mode serves one press and then ends.
        QVERIFY(!b.editor.DeleteMode);
        QCOMPARE(b.net.ActiveModem, nullptr);
        QVERIFY(b.view.Take().contains("single deleted"));
    }

    // A copy takes the type and values but not the name, addresses or
    // routes, and is placed from the mouse like a new modem.
    void copyOfRepeater()
    {
        Board b;
        Modem* r = b.Add("Rep", 100, 100);
        r->TypeFile = "rm100";
        r->TerminalAddress = "No address";
        r->NoAddress = true;
        r->RouteParent = b.Add("Up", 300, 300);
        r->SetParameter('B', '0', "17", 0, true);
        b.net.ModemCounter = 10;
        // This move sets the place of the copy. The press on the repeater doesn't alter it, so the
        // copy appears at (285, 175) and not beside the original at (100, 100).
        b.editor.MoveOverBoard(QPoint(300, 200));
        b.editor.StartCopyMode();
        b.editor.PressOnModem(r, Qt::LeftButton, kInside);
        QVERIFY(!b.editor.CopyMode);
        Modem* c = b.net.CurrentModem;
        // The pressed modem is the active one, as after every press.
        QVERIFY(c && c != r && b.net.ActiveModem == r);
        QCOMPARE(QPoint(c->GetX(), c->GetY()), QPoint(285, 175));
        QCOMPARE(c->ModemAddress, uint16_t(11));
        QCOMPARE(c->Name, QByteArray("Noname"));
        QVERIFY(!c->NoAddress && c->TerminalAddress.isEmpty() && !c->RouteParent);
        // The one value set on the repeater has come along.
        QCOMPARE(c->Parameters().size(), size_t(1));
        QVERIFY(b.editor.PlacingNew && c->Dragging && b.net.RoutesStale);
        QVERIFY(b.view.Take().contains("added Noname"));
        // Key_Enter, the key of the number pad, puts a modem down just as Key_Return does in the
        // first test.
        QVERIFY(b.editor.KeyDown(Qt::Key_Enter));
        QVERIFY(b.view.Take().contains("properties Noname"));
    }

    // A right press puts down the modem being placed, makes the pressed one
    // current and opens its popup; the master command asks before it drops
    // a route, and the bitmaps follow.
    void popupAndMaster()
    {
        RecordingAnswerer answers(MsgAnswer::No);
        Board b;
        Modem* a = b.Add("A", 0, 0);
        Modem* m = b.Add("M", 100, 0);
        m->RouteParent = a;
        b.editor.NewModem("rm100", false);
        Modem* n = b.net.CurrentModem;
        b.view.Take();
        b.editor.PressOnModem(n, Qt::RightButton, kInside);
        QVERIFY(!n->Dragging && !b.editor.DraggingModem);
        // Putting a modem down normally leaves no current modem. The right press sets it again
        // afterwards, because the popup's commands work on CurrentModem.
        QCOMPARE(b.net.CurrentModem, n);
        // The popup comes last, after the properties of the modem that was put down. It is read
        // from calls because the Take below empties the record.
        QCOMPARE(b.view.calls.last(), "popup Noname");
        QVERIFY(b.view.Take().contains("properties Noname"));

        b.net.CurrentModem = a;
        // A has no incoming route, so it becomes master without a question: the single text
        // checked below belongs to M.
        b.editor.MakeCurrentMaster();
        b.net.CurrentModem = m;
        b.editor.MakeCurrentMaster();
        QCOMPARE(answers.Texts(),
                 QStringList{"Do you want to make this modem as Master and remove incoming route ?"});
        QCOMPARE(b.net.Master, a);
        answers.Push(MsgAnswer::Yes);
        b.view.Take();
        // The command works on the current modem, so it is set anew before each call.
        b.net.CurrentModem = m;
        b.editor.MakeCurrentMaster();
        QCOMPARE(b.net.Master, m);
        QCOMPARE(m->RouteParent, nullptr);
        // The old master gets its plain bitmap back before the new one is marked, and the board is
        // drawn once at the end.
        QCOMPARE(b.view.Take(), (QStringList{"modem A", "master M", "draw"}));
    }

    // The modes end on Escape and on a release on the empty board; mobile
    // routes off leave no active mobile.
    void modesAndMobileRoutes()
    {
        Board b;
        Modem* mob = b.Add("Mob", 0, 0, true);
        b.editor.StartDeleteMode();
        // Starting a mode ends the one before it, so a press on a modem has one meaning at a time.
        b.editor.StartCopyMode();
        QVERIFY(b.editor.CopyMode && !b.editor.DeleteMode);
        QVERIFY(b.editor.KeyDown(Qt::Key_Escape));
        QVERIFY(!b.editor.CopyMode);
        b.editor.StartConnectMode();
        b.editor.ReleaseOnBoard(Qt::RightButton);
        QVERIFY(!b.editor.ConnectMode);
        // False tells the caller that the editor has no use for the key.
        QVERIFY(!b.editor.KeyDown(Qt::Key_A));

        b.editor.ToggleMobileRoutes();
        QVERIFY(b.net.MobileRoutes);
        b.editor.PressOnModem(mob, Qt::LeftButton, kInside);
        QCOMPARE(b.net.ActiveModem, mob);
        b.net.RoutesStale = false;
        b.editor.ToggleMobileRoutes();
        QVERIFY(!b.net.MobileRoutes && b.net.RoutesStale);
        // The active modem was a mobile, and with mobile routes off it may not stay selected.
        QCOMPARE(b.net.ActiveModem, nullptr);
    }

    // Autoscroll near the edges: by a figure's position in steps of its own
    // size, by the mouse in steps of the margin, with room for scroll bars.
    void autoscroll_data()
    {
        QTest::addColumn<bool>("figure");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("hMax");
        QTest::addColumn<int>("vMax");
        QTest::addColumn<QString>("scroll");
        // client 400 x 300, outer 420 x 320, margin 16, scrolled by (100, 50)
        QTest::newRow("figure inside") << true << QPoint(200, 150) << 0 << 0 << "";
        // Positions are on the board, so the scrolled part is taken off first: 471 - 100 = 371,
        // and with the figure's 30 pixels it ends at 401, beyond the client width of 400. At 470
        // it ends at 400 and still fits.
        QTest::newRow("figure at right") << true << QPoint(471, 150) << 0 << 0 << "scroll 30 0";
        QTest::newRow("figure fits at right") << true << QPoint(470, 150) << 0 << 0 << "";
        QTest::newRow("figure at left") << true << QPoint(115, 150) << 0 << 0 << "scroll -30 0";
        // 301 - 50 = 251, and the figure's height of 50 brings it to 301, one more than the client
        // height of 300.
        QTest::newRow("figure at bottom") << true << QPoint(200, 301) << 0 << 0 << "scroll 0 50";
        QTest::newRow("figure at top left") << true << QPoint(110, 60) << 0 << 0 << "scroll -30 -50";
        QTest::newRow("mouse inside") << false << QPoint(300, 200) << 0 << 0 << "";
        QTest::newRow("mouse at right") << false << QPoint(505, 200) << 0 << 0 << "scroll 16 0";
        // 489 - 100 = 389 scrolls and 388 does not: 388 is the outer width 420 less the margin of
        // 16 and another 16 for the scroll bar. Without a range, the row above scrolls at 405.
        QTest::newRow("mouse at right, h range") << false << QPoint(489, 200) << 10 << 0 << "scroll 16 0";
        QTest::newRow("mouse short of right, h range") << false << QPoint(488, 200) << 10 << 0 << "";
        // 115 - 100 = 15 is within the margin of 16; at the top, 65 - 50 = 15 likewise.
        QTest::newRow("mouse at left") << false << QPoint(115, 200) << 0 << 0 << "scroll -16 0";
        // 307 - 50 = 257 scrolls and 256 does not. With a vertical range, 291 - 50 = 241 is
        // already enough.
        QTest::newRow("mouse at bottom") << false << QPoint(300, 307) << 0 << 0 << "scroll 0 16";
        QTest::newRow("mouse short of bottom") << false << QPoint(300, 306) << 0 << 0 << "";
        QTest::newRow("mouse at bottom, v range") << false << QPoint(300, 291) << 0 << 10 << "scroll 0 16";
        QTest::newRow("mouse at top") << false << QPoint(300, 65) << 0 << 0 << "scroll 0 -16";
    }
    void autoscroll()
    {
        QFETCH(bool, figure);
        QFETCH(QPoint, at);
        QFETCH(int, hMax);
        QFETCH(int, vMax);
        QFETCH(QString, scroll);
        Board b;
        b.view.scroll = ScrollView{100, 50, hMax, vMax, QSize(400, 300), QSize(420, 320)};
        // In the figure rows the modem's own position is under test and the mouse stays at one
        // point of its image. In the mouse rows the modem is out of the way at (0, 0).
        Modem* m = b.Add("A", figure ? at.x() : 0, figure ? at.y() : 0);
        b.view.Take();
        if (figure)
            b.editor.MoveOverModem(m, kInside);
        else
            b.editor.MoveOverBoard(at);
        // The whole record is compared, so a second scroll or any other recorded request fails the
        // row too. No button was pressed: moving the mouse is enough to scroll.
        QCOMPARE(b.view.Take(), scroll.isEmpty() ? QStringList() : QStringList{scroll});
    }
};

QTEST_GUILESS_MAIN(TstBoardEditor)
#include "tst_boardeditor.moc"
