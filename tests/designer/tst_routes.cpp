// Route computation over the plain model: source route texts, virtual route
// tables with their identifiers, errors, change marks, circles of parents,
// and Show route.
#include "designer/model/modemmodel.h"
#include "designer/protocol/routes.h"
#include "support/answerer.h"

#include <QtTest>

namespace
{
// A network built by name: "M" is the master, parents by name.
class Net
{
public:
    // The parent is looked up at once, so it must have been added before; an unknown name leaves
    // the parent null. Tests that need a later parent, or a circle, set RouteParent by hand
    // afterwards. A mobile modem gets the parent as MobileParent and its RouteParent is left
    // alone.
    Modem* Add(const char* name, uint16_t address, const QByteArray& terminal,
               const char* parent = nullptr, bool mobile = false)
    {
        auto* m = new Modem;
        m->Name = name;
        m->ModemAddress = address;
        m->TerminalAddress = terminal;
        m->IsMobile = mobile;
        if (parent)
            (mobile ? m->MobileParent : m->RouteParent) = byName.value(parent);
        net.Append(m);
        byName.insert(name, m);
        return m;
    }
    // The master is entered under the name "M", which the other modems give as their parent.
    Modem* AddMaster(uint16_t address, const QByteArray& terminal)
    {
        Modem* m = Add("M", address, terminal);
        net.MakeMaster(m);
        return m;
    }
    Modem* operator[](const char* name) const { return byName.value(name); }
    QStringList Lines(const char* name) const
    {
        QStringList out;
        for (const RouteEntry& e : byName.value(name)->RouteLines())
            out << QString::fromLatin1(e.Text());
        return out;
    }
    // Marks the routes stale first, so every call computes anew, even twice in a row with the same
    // routing type. A test that wants to see whether the code itself noticed a change calls
    // Reitit1Click directly instead.
    void Compute(bool virtualRouting)
    {
        net.RoutesStale = true;
        net.Project.RoutingType = virtualRouting ? 1 : 0;
        routes.Reitit1Click();
    }

    ModemNetwork net;
    // Built from net, so it must stay declared after it: members are constructed in this order and
    // destroyed in reverse.
    CRoutes routes{net};
    QHash<QByteArray, Modem*> byName;
};
} // namespace

// Builds small networks with Net, computes their routes in source or virtual mode and compares the
// resulting texts, tables, flags and messages. Expected identifiers depend on the order in which
// modems are added, because each path takes its numbers from one running counter. Reordering the
// Add calls therefore changes the expected lines.
class TstRoutes : public QObject
{
    Q_OBJECT

private slots:
    void sourceRouteTexts_data()
    {
        QTest::addColumn<QByteArray>("which");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("direct child") << QByteArray("X") << QByteArray("300 7 ");
        QTest::newRow("master") << QByteArray("M") << QByteArray("tyhja1 ");
        // D hangs on B (5), B on A (2) and A on the master. The text is D's terminal address 2000,
        // then the addresses from the master's side down to D itself: 2 5 9.
        QTest::newRow("chain master 2 5 9") << QByteArray("D") << QByteArray("2000 2 5 9 ");
        QTest::newRow("repeater") << QByteArray("R") << QByteArray("toistin");
        QTest::newRow("no parents") << QByteArray("L") << QByteArray("tyhja");
        // S has no parent and is not the master, yet T still gets a path that begins with S (40).
        // Only a modem with no parent of its own, such as L, reads "tyhja".
        QTest::newRow("path ends at a parentless modem")
            << QByteArray("T") << QByteArray("55 40 41 ");
        QTest::newRow("mobile follows mobile parents") << QByteArray("P") << QByteArray("66 2 30 ");
    }
    void sourceRouteTexts()
    {
        QFETCH(QByteArray, which);
        QFETCH(QByteArray, text);
        Net n;
        n.AddMaster(1, "100");
        n.Add("X", 7, "300", "M");
        n.Add("A", 2, "1", "M");
        n.Add("B", 5, "2", "A");
        n.Add("D", 9, "2000", "B");
        // The NoAddress flag makes the modem a repeater, not the wording of its terminal address.
        n.Add("R", 4, "No address", "A")->NoAddress = true;
        n.Add("L", 20, "77");
        n.Add("S", 40, "1");
        n.Add("T", 41, "55", "S");
        n.Add("P", 30, "66", "A", true);
        // Must exist before Compute, so that a message would be recorded and the check for no
        // messages means something.
        RecordingAnswerer answers;
        n.Compute(false);
        QCOMPARE(n[which.constData()]->RouteText, text);
        QVERIFY(answers.Texts().isEmpty());
        QVERIFY(!n.net.RouteError);
        QVERIFY(!n.net.RoutesStale);
        QVERIFY(n.net.RoutesComputed);
        // Computing again changes nothing.
        n.Compute(false);
        QCOMPARE(n[which.constData()]->RouteText, text);
    }

    void virtualTablesOfTheDirectNetwork()
    {
        Net n;
        n.AddMaster(1, "100");
        n.Add("X", 7, "300", "M");
        n.Add("Y", 8, "400", "M");
        n.Compute(true);
        QCOMPARE(n.Lines("X"), QStringList{"00000064 <-> 0001"});
        QCOMPARE(n.Lines("Y"), QStringList({"00000064 <-> 0002"}));
        // The master has one line for each modem: 300 is 0x12C and 400 is 0x190. The identifiers 1
        // and 2 match those in the modems' own tables.
        QCOMPARE(n.Lines("M"), QStringList({"0000012C <-> 0001", "00000190 <-> 0002"}));
        QVERIFY(!n["X"]->RouteListVisible()); // an address table starts hidden
        QVERIFY(n["X"]->HasRouteList());
        QCOMPARE(n["X"]->RouteText, QByteArray("300 "));
        QCOMPARE(n["M"]->RouteListText(), QByteArray("0000012C <-> 0001\r\n00000190 <-> 0002\r\n"));
    }

    // The chain is D0, B, A, M. D0 stands first in the list, so its path takes the first numbers:
    // 1 at D0, "0002 <-> 0001" at B, "0003 <-> 0002" at A, and "00000005 <-> 0003" at the master.
    // A's own path then uses 4, B's uses 5 and 6, and E's uses 7.
    void virtualTablesAlongAChain()
    {
        Net n;
        n.Add("D0", 99, "5"); // first in the list; its parent comes later
        Modem* m = n.AddMaster(1, "100");
        n.Add("A", 2, "1", "M");
        n.Add("B", 3, "2", "A");
        // B did not exist when D0 was added, so the link is made here.
        n["D0"]->RouteParent = n["B"];
        n.Add("E", 4, "9", "M");
        QVERIFY(m);
        n.Compute(true);
        QCOMPARE(n.Lines("D0"), QStringList{"00000064 <-> 0001"});
        // Made by a hop entry: shown, and sorted by text ("0000" before "0002").
        QCOMPARE(n.Lines("B"), QStringList({"00000064 <-> 0005", "0002 <-> 0001"}));
        QVERIFY(n["B"]->RouteListVisible());
        // Counters carry on from path to path: A's own path starts at V = 4.
        QCOMPARE(n.Lines("A"),
                 QStringList({"00000064 <-> 0004", "0003 <-> 0002", "0006 <-> 0005"}));
        // The master's lines stay in the order the paths were computed (D0, A, B, E) and are not
        // sorted by address.
        QCOMPARE(n.Lines("M"), QStringList({"00000005 <-> 0003", "00000001 <-> 0004",
                                            "00000002 <-> 0006", "00000009 <-> 0007"}));
        QCOMPARE(n.Lines("E"), QStringList({"00000064 <-> 0007"}));
    }

    // With AddressFormat 1 the texts are read as hexadecimal, with or without "0x": "1F" gives
    // 0000001F and "0xA0" gives 000000A0. The repeater's own path still uses up identifier 1, so X
    // starts at 2 and the repeater passes it on to the master as 3.
    void aRepeaterInTheMiddleAndHexAddresses()
    {
        Net n;
        n.AddMaster(1, "1F");
        n.Add("R", 2, "No address", "M")->NoAddress = true;
        n.Add("X", 3, "0xA0", "R");
        n.net.Project.AddressFormat = 1;
        n.Compute(true);
        // The master gets no entry for the repeater's own path.
        QCOMPARE(n.Lines("R"), QStringList({"0000001F <-> 0001", "0003 <-> 0002"}));
        QCOMPARE(n.Lines("X"), QStringList{"0000001F <-> 0002"});
        QCOMPARE(n.Lines("M"), QStringList({"000000A0 <-> 0003"}));
    }

    void errorsStopTheComputation_data()
    {
        QTest::addColumn<bool>("virtualRouting");
        QTest::newRow("source") << false;
        QTest::newRow("virtual") << true;
    }
    void errorsStopTheComputation()
    {
        QFETCH(bool, virtualRouting);
        {
            Net n;
            n.Add("X", 7, "300");
            RecordingAnswerer answers;
            n.Compute(virtualRouting);
            QCOMPARE(answers.Texts(), QStringList{"Network must have MASTER-modem"});
            QVERIFY(n.net.RouteError);
            // The flag stays set after an error, so the next request tries again.
            QVERIFY(n.net.RoutesStale);
        }
        Net n;
        n.AddMaster(1, "100");
        // "12x" is not a number, so the computation stops at X. Y comes later in the list and
        // carries the text "old" to show that it was not touched.
        n.Add("X", 7, "12x", "M");
        n.Add("R", 8, "No address", "X")->NoAddress = true;
        n.Add("Y", 9, "400", "M");
        n["Y"]->RouteText = "old";
        int redraws = 0;
        // Counts the redraws: the error makes X the active modem, and the view must be told of
        // that exactly once.
        n.routes.Redraw = [&] { ++redraws; };
        RecordingAnswerer answers;
        n.Compute(virtualRouting);
        QCOMPARE(answers.Texts(), QStringList{"Invalid address in modem shown as active modem"});
        QCOMPARE(answers.Icons(), QList<MsgIcon>{MsgIcon::Warning});
        QCOMPARE(n.net.ActiveModem, n["X"]);
        QCOMPARE(redraws, 1);
        QVERIFY(n.net.RouteError);
        QVERIFY(n.net.RoutesStale);
        QCOMPARE(n["X"]->TerminalAddress, QByteArray("12x")); // the user's text stays
        if (!virtualRouting) {
            QCOMPARE(n["R"]->RouteText, QByteArray("toistin"));
            QCOMPARE(n["Y"]->RouteText, QByteArray("old")); // not reached
        }
        // Mended, the next need computes again.
        n["X"]->TerminalAddress = "12";
        answers.Clear();
        // Called directly and not through Compute, which would set the flag itself. The routes are
        // computed here only because the failed run left them stale.
        n.routes.Reitit1Click();
        QVERIFY(answers.Texts().isEmpty());
        QVERIFY(!n.net.RoutesStale);
    }

    // Each modem's table names the master's address, so a master that cannot be read is reported
    // as the faulty modem, although X is valid.
    void anInvalidMasterAddressInVirtualRouting()
    {
        Net n;
        n.AddMaster(1, "zz");
        n.Add("X", 7, "300", "M");
        RecordingAnswerer answers;
        n.Compute(true);
        QCOMPARE(answers.Texts(), QStringList{"Invalid address in modem shown as active modem"});
        QCOMPARE(n.net.ActiveModem, n["M"]);
    }

    void nothingHappensWhileRoutesAreFresh()
    {
        Net n;
        n.AddMaster(1, "100");
        n.Add("X", 7, "300", "M");
        n["X"]->RouteText = "kept";
        // Both functions are called directly with the flag cleared. The marker text and the
        // missing table show that each returned without computing.
        n.net.RoutesStale = false;
        n.routes.MakeSourceRoutes();
        n.routes.MakeVirtualRoutes();
        QCOMPARE(n["X"]->RouteText, QByteArray("kept"));
        QVERIFY(!n["X"]->HasRouteList());
    }

    void circlesOfParentsEndTheWalks()
    {
        // Connecting refuses circles; a damaged file can still bring one.
        Net n;
        n.AddMaster(1, "100");
        n.Add("A", 2, "1");
        n.Add("B", 3, "2", "A");
        n.Add("C", 4, "3", "B");
        // Closes the circle: A and B are now each other's parent, while C hangs on B and Z on C. A
        // walk from any of the four never meets the master and must still end.
        n["A"]->RouteParent = n["B"];
        n.Add("X", 5, "4", "M");
        n.Add("Z", 6, "5", "C"); // leads into the circle
        n.Compute(false);
        for (const char* name : {"A", "B", "C", "Z"})
            QCOMPARE(n[name]->RouteText, QByteArray("tyhja"));
        QCOMPARE(n["X"]->RouteText, QByteArray("4 5 "));
        n.Compute(true);
        for (const char* name : {"A", "B", "C", "Z"})
            QVERIFY(!n[name]->HasRouteList());
        // A, B and C stand before X in the list, yet X gets identifier 1: modems caught in a
        // circle use up no numbers.
        QCOMPARE(n.Lines("X"), QStringList{"00000064 <-> 0001"});
        QVERIFY(n.routes.WalkToMaster(n["Z"], false).Loops);
        QVERIFY(!n.routes.WalkToMaster(n["X"], false).Loops);
    }

    // At first A's path uses identifier 1, B's uses 2 and 3, and C's uses 4 and 5. Without C's
    // connection, A loses "0005 <-> 0004" and the master loses "00000003 <-> 0005". B's numbers
    // were given out before C's, so its table is unchanged and it gets no mark.
    void changedTablesAreMarked()
    {
        Net n;
        n.AddMaster(1, "100");
        n.Add("A", 2, "1", "M");
        n.Add("B", 3, "2", "A");
        n.Add("C", 4, "3", "A");
        n.Add("L", 5, "4"); // never has a table
        n.Compute(true);
        for (Modem* m : n.net.ModemList())
            QVERIFY(!m->Highlight); // the first computation marks nothing
        // The flag is not set by hand: removing a connection has to make the routes stale by
        // itself.
        n.net.DeleteConnection(n["C"], false);
        n.routes.Reitit1Click();
        QVERIFY(!n["B"]->Highlight); // same lines as before
        QVERIFY(n["A"]->Highlight);  // lost the hop entry of C's path
        QVERIFY(n["C"]->Highlight);  // its table became empty
        QVERIFY(!n["C"]->HasRouteList());
        QVERIFY(n["M"]->Highlight);
        QVERIFY(!n["L"]->Highlight);
        // A mark stays until the routes are saved in the modem.
        n.Compute(true);
        QVERIFY(n["C"]->Highlight);
    }
};

// Tests the table inside a single Modem, filled by hand, with no network or route computation
// around it.
class TstRouteTable : public QObject
{
    Q_OBJECT

private slots:
    // The first line decides the kind of table. Begun with AddSortedRouteLine, it is shown and
    // sorts every later line by text, so "00000064" comes before "0003". Begun with AddRouteLine,
    // it is hidden and keeps the order of the calls, even for a sorted line added later. Address
    // lines have eight digits on the left, hop lines four.
    void hopTablesSortAddressTablesKeepTheirOrder()
    {
        Modem hop;
        hop.AddSortedRouteLine(0x10, 2);
        hop.AddSortedRouteLine(3, 1);
        hop.AddRouteLine(0x64, 5);
        QCOMPARE(hop.RouteListText(),
                 QByteArray("00000064 <-> 0005\r\n0003 <-> 0001\r\n0010 <-> 0002\r\n"));
        Modem address;
        address.AddRouteLine(0x200, 1);
        address.AddSortedRouteLine(9, 8);
        address.AddRouteLine(0x100, 2);
        QCOMPARE(address.RouteListText(),
                 QByteArray("00000200 <-> 0001\r\n0009 <-> 0008\r\n00000100 <-> 0002\r\n"));
        QVERIFY(!address.RouteListVisible());
        QVERIFY(hop.RouteListVisible());
    }

    // True starts again at the first line and false moves on to the next. An empty result means
    // the end, or a table without lines, so a caller can loop until it gets one.
    void nextRouteLineWalksTheLines()
    {
        Modem m;
        QCOMPARE(m.NextRouteLine(true), QByteArray());
        m.AddSortedRouteLine(2, 1);
        m.AddSortedRouteLine(1, 0);
        QCOMPARE(m.NextRouteLine(true), QByteArray("0001 <-> 0000"));
        QCOMPARE(m.NextRouteLine(false), QByteArray("0002 <-> 0001"));
        QCOMPARE(m.NextRouteLine(false), QByteArray());
        QCOMPARE(m.NextRouteLine(true), QByteArray("0001 <-> 0000"));
    }

    // Clearing also remembers the old lines, and RouteListChanged compares the present ones with
    // them. The memory must outlive a hidden table that is freed: adding the same line again
    // counts as unchanged.
    void clearingKeepsAShownTableAndFreesAHiddenOne()
    {
        Modem shown;
        shown.AddSortedRouteLine(2, 1);
        shown.ClearRouteList();
        QVERIFY(shown.HasRouteList());
        QVERIFY(shown.RouteLines().empty());
        QVERIFY(shown.RouteListChanged()); // had a line, has none
        Modem hidden;
        hidden.AddRouteLine(1, 1);
        hidden.ClearRouteList();
        QVERIFY(!hidden.HasRouteList());
        hidden.AddRouteLine(1, 1);
        QVERIFY(!hidden.RouteListChanged());
        hidden.ToggleRouteList();
        QVERIFY(hidden.RouteListVisible());
        Modem none;
        // Toggling does not create a table, so a modem without one stays without.
        none.ToggleRouteList();
        QVERIFY(!none.RouteListVisible());
        none.ClearRouteList();
        QVERIFY(!none.RouteListChanged());
        none.AddSortedRouteLine(1, 2);
        QVERIFY(none.RouteListChanged());
    }

    void identifiersBeyondSixteenBitsShowTheirDigits()
    {
        // The senders refuse such lines instead of sending cut identifiers.
        QCOMPARE(RouteEntry({0x10000, 0xFFFF, false}).Text(), QByteArray("10000 <-> FFFF"));
        QCOMPARE(RouteEntry({0xFFFFFFFF, 0x12345, true}).Text(), QByteArray("FFFFFFFF <-> 12345"));
        Modem m;
        m.AddSortedRouteLine(0xFFFF, 1);
        m.AddSortedRouteLine(0x10000, 1);
        // As text "10000" comes before "FFFF"; by value the order would be the reverse.
        QCOMPARE(m.NextRouteLine(true), QByteArray("10000 <-> 0001")); // by text
    }
};

// Checks what the user gets from ShowRoute: a message in source routing, a table switched on or
// off in virtual routing.
class TstShowRoute : public QObject
{
    Q_OBJECT

private slots:
    void sourceRoutingShowsTheText_data()
    {
        QTest::addColumn<QByteArray>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("master") << QByteArray("M") << "Master. No route";
        QTest::newRow("repeater") << QByteArray("R") << "Repeater. No route";
        QTest::newRow("no route") << QByteArray("L") << "Route tyhja";
        QTest::newRow("routed") << QByteArray("X") << "Route 300 7 ";
    }
    void sourceRoutingShowsTheText()
    {
        QFETCH(QByteArray, which);
        QFETCH(QString, message);
        Net n;
        n.AddMaster(1, "100");
        n.Add("X", 7, "300", "M");
        n.Add("R", 8, "", "X")->NoAddress = true;
        n.Add("L", 9, "5");
        // No computation is asked for beforehand. ShowRoute has to bring stale routes up to date
        // itself, or the text for X would be missing its route.
        n.net.RoutesStale = true;
        RecordingAnswerer answers;
        n.routes.ShowRoute(n[which.constData()]);
        QCOMPARE(answers.Texts(), QStringList{message});
    }

    void virtualRoutingTogglesTheTable()
    {
        Net n;
        n.AddMaster(1, "100");
        n.Add("X", 7, "300", "M");
        n.Add("L", 9, "5");
        n.net.Project.RoutingType = 1;
        n.net.RoutesStale = true;
        RecordingAnswerer answers;
        n.routes.ShowRoute(n["X"]);
        QVERIFY(n["X"]->RouteListVisible());
        n.routes.ShowRoute(n["X"]);
        QVERIFY(!n["X"]->RouteListVisible());
        // L has no parent and so no table. The command then does nothing, and no message appears
        // either.
        n.routes.ShowRoute(n["L"]);
        QVERIFY(!n["L"]->HasRouteList());
        QVERIFY(answers.Texts().isEmpty());
    }
};

// Runs the three test classes one after another. qExec returns the number of failures, and
// combining the results with OR keeps the exit code non-zero if any class failed, whatever the
// later ones return. The plain model needs no widgets, so a core application is enough.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TstRoutes t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TstRouteTable t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TstShowRoute t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_routes.moc"
