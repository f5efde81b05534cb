// The board's route commands offscreen: Show route from the modem popup and
// the Modem menu, the route table under the figure, its popup caption, and
// the red mark of a changed table.
#include "designer/protocol/configframe.h"
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "support/answerer.h"
#include "ui_kuva.h"

#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Runs a real board widget with a small network of one master and two routed modems, and works it
// through its form's menu actions or by calling the click handlers directly. Results are read from
// the texts that the recording answerer collects and from the figures' labels and route lists. The
// answerer is made before each test and outlives the board, so nothing the board says goes
// unrecorded. Popup commands act on CurrentModem and menu commands on ActiveModem, so a test sets
// the matching pointer before it triggers one.
class TstRouteBoard : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingAnswerer> answers_;
    QPointer<Tpiirtopohja> board_;
    QTemporaryDir kmf_;

    // The modem is appended before its address is asked for. In Network this gives the second
    // modem address 2, which the route text "300 2 " relies on.
    Modem* Add(int x, int y, const QByteArray& terminal, Modem* parent)
    {
        Modem* m = board_->MakeModem(x, y);
        m->TerminalAddress = terminal;
        board_->Append(m);
        m->ModemAddress = board_->NextAddress();
        m->RouteParent = parent;
        return m;
    }

    // A master with address text 100 and two modems routed through it.
    void Network(bool virtualRouting)
    {
        board_ = new Tpiirtopohja(false);
        board_->resize(800, 600);
        board_->show();
        QVERIFY(QTest::qWaitForWindowExposed(board_));
        QCoreApplication::processEvents();
        // Drops whatever was recorded while the window opened, so the tests can compare the whole
        // list of texts.
        answers_->Clear();
        Modem* master = Add(300, 20, "100", nullptr);
        board_->MakeMaster(master);
        FigureOf(master)->ShowAsMaster();
        Add(100, 200, "300", master);
        Add(500, 200, "400", master);
        board_->Project.RoutingType = virtualRouting ? 1 : 0;
        // The route computation skips its work unless this flag is set, so a change of RoutingType
        // alone would not bring new routes.
        board_->RoutesStale = true;
        board_->DrawNetwork();
    }
    // Indexes follow the order of the Add calls: 0 is the master, 1 is modem 300 and 2 is modem
    // 400. An index past the end gives a null pointer.
    Modem* At(int i) const { return board_->ModemList().value(i); }
    TKuvio* FigureOf(const Modem* m) const { return board_->FigureOf(m); }

private slots:
    // The type file must exist, and the variable must name its directory, before a test looks up
    // "rm100". The line t1=12|Battery offers test 12 under the name Battery, and a=100|Full in
    // section 12 turns the answer value 100 into "Full".
    void initTestCase()
    {
        QFile f(kmf_.filePath("rm100.kmf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[test menu]\r\nt1=12|Battery\r\nt2=2|Two\r\n[testivaste 12]\r\na=100|Full\r\n");
        f.close();
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
    }

    // Each question is answered Yes, which the tests that delete a modem through Poista1Click
    // depend on.
    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes); }

    // The board goes first, while the answerer is still there to take its messages. The QPointer
    // is null if a test made no board.
    void cleanup()
    {
        if (board_) {
            board_->Modified = false;
            delete board_;
        }
        answers_.reset();
    }

    void showRouteInSourceRouting()
    {
        Network(false);
        board_->CurrentModem = At(1);
        board_->Form()->Nytreitti1->trigger();
        // Terminal address 300, then the modem's own address 2; the master adds no number.
        QCOMPARE(answers_->Texts(), QStringList{"Route 300 2 "});
        QCOMPARE(board_->CurrentModem, nullptr);
        board_->ActiveModem = At(0);
        board_->Form()->NytReitti2->trigger();
        QCOMPARE(answers_->Texts().last(), QStringLiteral("Master. No route"));
        QVERIFY(!FigureOf(At(1))->RouteList());
    }

    void showRouteTogglesTheTableUnderTheFigure()
    {
        Network(true);
        Modem* x = At(1);
        board_->CurrentModem = x;
        // Sent by hand, the signal refreshes the caption without opening the popup.
        emit board_->ModemPopup()->aboutToShow();
        QCOMPARE(board_->Form()->Nytreitti1->text(), QStringLiteral("&Show route"));
        board_->Form()->Nytreitti1->trigger();
        QListView* list = FigureOf(x)->RouteList();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->pos(), QPoint(x->GetX(), x->GetY() + 69));
        QCOMPARE(list->model()->rowCount(), 1);
        // The left side is the master's address in hexadecimal (100 is 0x64), the right side the
        // first identifier given out.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("00000064 <-> 0001"));
        // Wide enough for its lines: nothing clipped.
        const int text = list->fontMetrics().horizontalAdvance(QStringLiteral("00000064 <-> 0001"));
        QVERIFY(list->viewport()->width() > text);
        // The table moves with its figure.
        FigureOf(x)->SetX(150);
        QCOMPARE(list->x(), 150);
        board_->CurrentModem = x;
        emit board_->ModemPopup()->aboutToShow();
        QCOMPARE(board_->Form()->Nytreitti1->text(), QStringLiteral("&Hide route"));
        board_->Form()->Nytreitti1->trigger();
        // The same list object is still alive here: hiding the table does not delete it.
        QVERIFY(!list->isVisible());
        QVERIFY(answers_->Texts().isEmpty());
        // The master's table stays hidden until it is shown.
        QVERIFY(FigureOf(At(0))->HasRouteList());
        QVERIFY(!FigureOf(At(0))->RouteListVisible());
    }

    void aChangedTableMarksTheName()
    {
        Network(true);
        board_->Reitit1Click();
        QVERIFY(!FigureOf(At(1))->NameLabel()->autoFillBackground());
        // Modem 400 falls from one line to none and is marked. Modem 300 comes first in the list
        // and gets identifier 1 again, so its line and its label stay as they were.
        board_->DeleteConnection(At(2), false);
        board_->Reitit1Click();
        QLabel* changed = FigureOf(At(2))->NameLabel();
        QVERIFY(changed->autoFillBackground());
        QCOMPARE(changed->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(!FigureOf(At(1))->NameLabel()->autoFillBackground());
        // Saved in the modem, the mark goes.
        FigureOf(At(2))->SetHighlight(false);
        QVERIFY(!changed->autoFillBackground());
        // The mark is kept in the modem as well as on the label, and clearing it through the
        // figure must reach both.
        QVERIFY(!At(2)->Highlight);
    }

    void deletingAModemTakesItsTableAlong()
    {
        Network(true);
        board_->ActiveModem = At(1);
        board_->NytReitti2Click();
        // The QPointer turns null only when the list is destroyed, so the later check tells
        // deletion from mere hiding.
        QPointer<QListView> list = FigureOf(At(1))->RouteList();
        QVERIFY(list);
        board_->CurrentModem = At(1);
        board_->Poista1Click(); // answered Yes
        QVERIFY(!list);
        // Computing and handling events once more would bring out any use of the deleted modem or
        // its list.
        board_->Reitit1Click();
        QCoreApplication::processEvents();
        QCOMPARE(board_->ModemList().size(), 2);
    }

    void theTestMenuIsHiddenAndListsTheTypesTests()
    {
        Network(false);
        QMenu* menu = board_->Form()->Testnet1;
        QCOMPARE(board_->MergedMenus().last(), menu);
        QVERIFY(!menu->menuAction()->isVisible());
        QVERIFY(!menu->isEnabled());
        QCOMPARE(menu->actions().size(), 4);
        QVERIFY(menu->actions()[2]->isSeparator());
        QCOMPARE(board_->Form()->Ping1->statusTip(), QStringLiteral("Ping selected modem."));
        QCOMPARE(board_->Form()->Selecttest1->statusTip(),
                 QStringLiteral("Select which test to do."));
        // The test has set neither an ActiveModem nor a TypeFile yet, so there is nothing to ping.
        board_->Testnet1Click();
        QVERIFY(!board_->Form()->Ping1->isEnabled());
        for (Modem* m : board_->ModemList())
            m->TypeFile = "rm100";
        board_->ActiveModem = At(1);
        board_->Testnet1Click();
        QVERIFY(board_->Form()->Ping1->isEnabled());
        QVERIFY(!board_->RoutesStale); // the routes were brought up to date
        const QList<QAction*> items = board_->Form()->Selecttest1->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("Battery"));
        // Test 2 of the file is an additional test, not Ping All.
        items[0]->trigger();
        QCOMPARE(answers_->Texts(), QStringList{"Additional test 12"});
        // The menu stays disabled until the answer to the running test has been handled.
        QVERIFY(!menu->isEnabled());
        QCOMPARE(board_->TransferPhase, 9);
        // The frame is handed straight to the handler, with no line involved. Its value 100
        // selects "Full" from the answers of test 12.
        board_->TestAnswer(ConfigFrame::Build(9, ConfigFrame::ItemW('0', 100)));
        QCOMPARE(answers_->Texts().last(), QStringLiteral("Noname\n\rBattery  Full"));
        QVERIFY(menu->isEnabled());
    }

    // The ping leaves a pointer to the modem and a running answer timer. Deleting the modem must
    // clear both, or the timeout would work on a freed modem.
    void deletingTheTestedModemForgetsIt()
    {
        Network(false);
        board_->ActiveModem = At(2);
        board_->Testnet1Click();
        board_->Ping1Click();
        QCOMPARE(board_->Tests().TestedModem, At(2));
        board_->CurrentModem = At(2);
        board_->Poista1Click();
        QCOMPARE(board_->Tests().TestedModem, nullptr);
        QVERIFY(!board_->Tests().testivastetmr.isActive());
    }
};

// The board is made of widgets, so this test needs a full application object, not the guiless one.
QTEST_MAIN(TstRouteBoard)
#include "tst_routeboard.moc"
