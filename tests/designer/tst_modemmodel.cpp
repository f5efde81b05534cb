// The network model without windows: parameter lists, addresses and route
// texts, and the edits of the network (delete, copy, connect, master).
#include "designer/model/modemmodel.h"

#include <QPointer>
#include <QtTest>
#include <memory>

namespace
{
struct Node {
    char kind;
    char cls;
    QByteArray value;
    uint8_t flag;
};

QList<Node> Walk(Modem& m)
{
    QList<Node> out;
    Node n{0, 0, {}, 0};
    bool restart = true;
    while (m.GetParameter(n.kind, n.cls, n.value, n.flag, restart)) {
        out.append(n);
        restart = false;
    }
    return out;
}

void Fill(Modem& m, int count)
{
    m.ClearParameters(true);
    for (int i = 0; i < count; ++i)
        m.SetParameter('B', char('0' + i), QByteArray::number(i), 1, true);
}
} // namespace

class TstModemModel : public QObject
{
    Q_OBJECT

private slots:
    void emptyListGivesErrorAtOnce()
    {
        Modem m;
        char kind = 'x', cls = 'x';
        QByteArray value = "keep";
        uint8_t flag = 7;
        QVERIFY(!m.GetParameter(kind, cls, value, flag, true));
        QCOMPARE(kind, ' ');
        QCOMPARE(cls, '0');
        QCOMPARE(value, QByteArray("ERROR"));
        QCOMPARE(flag, uint8_t(7));
    }

    void restartOverwritesFromTheFirstNode()
    {
        Modem m;
        Fill(m, 5);
        m.ClearParameters(false);
        for (int i = 0; i < 3; ++i)
            m.SetParameter('W', '5', "new" + QByteArray::number(i), 1, true);
        const QList<Node> nodes = Walk(m);
        QCOMPARE(nodes.size(), 5);
        QCOMPARE(nodes[0].value, QByteArray("new0"));
        QCOMPARE(nodes[2].kind, 'W');
        QCOMPARE(nodes[3].value, QByteArray("3"));
        QCOMPARE(nodes[4].cls, '4');
    }

    void receivedValuesSkipKeptNodes()
    {
        Modem m;
        m.SetParameter('B', '0', "10", 1, true);
        m.SetParameter('S', '1', "kept", 0, true);
        m.SetParameter('B', '2', "30", 1, true);
        m.ClearParameters(false);
        m.SetParameter('W', '3', "a", 0, false);
        m.SetParameter('W', '3', "b", 0, false); // dropped, node flag 0
        m.SetParameter('W', '3', "c", 0, false);
        const QList<Node> nodes = Walk(m);
        QCOMPARE(nodes.size(), 3);
        QCOMPARE(nodes[0].value, QByteArray("a"));
        QCOMPARE(nodes[0].flag, uint8_t(1)); // flag stays
        QCOMPARE(nodes[1].kind, 'S');
        QCOMPARE(nodes[1].value, QByteArray("kept"));
        QCOMPARE(nodes[2].value, QByteArray("c"));
    }

    void receivedBeyondTheEndAppendsBlank()
    {
        Modem m;
        Fill(m, 1);
        m.ClearParameters(false);
        m.SetParameter('B', '0', "x", 1, false);
        m.SetParameter('B', '0', "y", 1, false);
        const QList<Node> nodes = Walk(m);
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes[0].value, QByteArray("x"));
        QCOMPARE(nodes[1].kind, char(0));
        QCOMPARE(nodes[1].cls, char(0));
        QCOMPARE(nodes[1].flag, uint8_t(0));
        QCOMPARE(nodes[1].value, QByteArray());
        // A blank first node of an empty list stays blank as well.
        Modem e;
        e.SetParameter('B', '1', "z", 1, false);
        QCOMPARE(Walk(e).size(), 1);
        QCOMPARE(Walk(e)[0].value, QByteArray());
    }

    void clearAllForgetsTheCursor()
    {
        Modem m;
        Fill(m, 3);
        m.ClearParameters(false);
        m.ClearParameters(true);
        QVERIFY(!m.RestartParameters);
        QCOMPARE(Walk(m).size(), 0);
        m.SetParameter('M', '0', "1", 1, true);
        QCOMPARE(Walk(m).size(), 1);
    }

    void addressAndRoute()
    {
        Modem m;
        QCOMPARE(m.AddressText(), QByteArray("0 "));
        m.ModemAddress = 65535;
        QCOMPARE(m.AddressText(), QByteArray("65535 "));
        m.ModemAddress = 3;
        m.PrependRoute(QByteArray());
        m.PrependRoute("7 ");
        QCOMPARE(m.RouteText, QByteArray("7 3 "));
        m.PrependRoute(QByteArray());
        QCOMPARE(m.RouteText, QByteArray("3 "));
    }

    void definitionFileName_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no extension") << QByteArray("RM100") << QByteArray("RM100.kmf");
        QTest::newRow("extension") << QByteArray("RM100.kpf") << QByteArray("RM100.kmf");
        QTest::newRow("empty") << QByteArray() << QByteArray(".kmf");
    }
    void definitionFileName()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, file);
        Modem m;
        m.TypeFile = type;
        QCOMPARE(m.DefinitionFileName(), file);
    }

    void moveTo()
    {
        Modem m;
        m.MoveTo(100, 100);
        QCOMPARE(m.GetX(), 85);
        QCOMPARE(m.GetY(), 75);
    }

    void deleteParentOfThree()
    {
        ModemNetwork net;
        auto* parent = new Modem;
        net.Append(parent);
        QList<Modem*> children;
        for (int i = 0; i < 3; ++i) {
            children << new Modem;
            net.Append(children.back());
            QCOMPARE(net.Connect(parent, children.back(), false, false), ConnectResult::Connected);
        }
        children[0]->MobileParent = parent;
        net.Master = parent;
        net.ActiveModem = parent;
        net.Modified = net.RoutesStale = false;
        net.DeleteModem(parent);
        QCOMPARE(net.ModemList(), children);
        for (Modem* c : children) {
            QCOMPARE(c->RouteParent, nullptr);
            QCOMPARE(c->MobileParent, nullptr);
        }
        QCOMPARE(net.Master, nullptr);
        QCOMPARE(net.ActiveModem, nullptr);
        QVERIFY(net.Modified && net.RoutesStale);
    }

    void connectRules()
    {
        ModemNetwork net;
        Modem* m[4];
        for (auto& p : m) {
            p = new Modem;
            net.Append(p);
        }
        net.MakeMaster(m[0]);
        QCOMPARE(net.Connect(m[1], m[0], false, false), ConnectResult::ToMaster);
        QCOMPARE(net.Connect(m[1], m[0], true, true), ConnectResult::ToMaster);
        QCOMPARE(net.Connect(m[1], m[1], false, true), ConnectResult::SameModem);
        QCOMPARE(net.Connect(m[0], m[1], false, false), ConnectResult::Connected);
        QCOMPARE(net.Connect(m[1], m[2], false, false), ConnectResult::Connected);
        QCOMPARE(net.Connect(m[2], m[3], false, false), ConnectResult::Connected);
        // m3 -> m2 -> m1: making m3 the parent of m1 closes a ring.
        QCOMPARE(net.Connect(m[3], m[1], false, true), ConnectResult::WouldCycle);
        QCOMPARE(m[1]->RouteParent, m[0]);
        // The mobile links are another tree: no ring there.
        QCOMPARE(net.Connect(m[3], m[1], true, false), ConnectResult::Connected);
        QCOMPARE(net.Connect(m[1], m[3], true, false), ConnectResult::WouldCycle);
        QCOMPARE(net.Connect(m[0], m[3], false, false), ConnectResult::NeedsReplace);
        QCOMPARE(m[3]->RouteParent, m[2]);
        QCOMPARE(net.Connect(m[0], m[3], false, true), ConnectResult::Connected);
        QCOMPARE(m[3]->RouteParent, m[0]);
        net.DeleteConnection(m[1], true);
        QCOMPARE(m[1]->MobileParent, nullptr);
        QCOMPARE(m[1]->RouteParent, m[0]);
    }

    void masterAndCopy()
    {
        ModemNetwork net;
        auto* a = new Modem;
        auto* b = new Modem;
        net.Append(a);
        net.Append(b);
        net.ModemCounter = 7;
        b->RouteParent = a;
        b->NoAddress = true;
        QCOMPARE(net.MakeMaster(a), nullptr);
        QCOMPARE(net.MakeMaster(b), a);
        QCOMPARE(net.Master, b);
        QCOMPARE(b->RouteParent, nullptr);
        QVERIFY(!b->NoAddress);

        b->Name = "Rep";
        b->TerminalAddress = "No address";
        b->NoAddress = true;
        b->IsMobile = true;
        b->TypeFile = "RM100";
        b->TypeName = "RM";
        b->Version = 3;
        b->Settings = "19200,8,E,1";
        b->MobileParent = a;
        b->IsNew = true;
        b->SetParameter('B', '0', "5", 0, true);
        b->SetParameter('S', '9', "x", 1, true);
        Modem* c = net.CopyModem(*b);
        QCOMPARE(net.ModemList().back(), c);
        QCOMPARE(c->ModemAddress, uint16_t(8));
        QCOMPARE(c->Name, QByteArray("Noname"));
        QCOMPARE(c->TerminalAddress, QByteArray());
        QVERIFY(!c->NoAddress && !c->IsNew);
        QVERIFY(c->IsMobile);
        QCOMPARE(c->MobileParent, nullptr);
        QCOMPARE(c->TypeFile, QByteArray("RM100"));
        QCOMPARE(c->TypeName, QByteArray("RM"));
        QCOMPARE(c->Version, 3);
        QCOMPARE(c->Settings, QByteArray("19200,8,E,1"));
        const QList<Node> nodes = Walk(*c);
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes[0].flag, uint8_t(0));
        QCOMPARE(nodes[1].flag, uint8_t(1));
        QCOMPARE(nodes[1].value, QByteArray("x"));
    }

    // A window's reference to a network goes null when the network goes,
    // and the network's events go with it.
    void referenceGoesWithTheNetwork()
    {
        auto network = std::make_unique<ModemNetwork>();
        const NetworkRef ref(network.get());
        const QPointer<NetworkEvents> events = &network->Events();
        QVERIFY(bool(ref));
        QCOMPARE(ref.get(), network.get());
        network.reset();
        QVERIFY(!ref);
        QCOMPARE(ref.get(), nullptr);
        QVERIFY(events.isNull());
        QVERIFY(!NetworkRef(nullptr));
    }

    void propertyVisible()
    {
        ModemNetwork net;
        QVERIFY(net.PropertyVisible(1, false));
        QVERIFY(!net.PropertyVisible(2, false));
        QVERIFY(!net.PropertyVisible(0, false));
        QVERIFY(net.PropertyVisible(0, true));
        net.SingleMode = true;
        QVERIFY(!net.PropertyVisible(1, false));
        QVERIFY(net.PropertyVisible(2, false));
        QVERIFY(net.PropertyVisible(3, false));
        QVERIFY(net.PropertyVisible(0, true));
    }
};

QTEST_GUILESS_MAIN(TstModemModel)
#include "tst_modemmodel.moc"
