// Network tests: the test message's bytes, the path from a route text, the
// definition file's test sections, verdicts and time-outs with a recording
// host, and Ping, Ping All and an additional test against the simulated
// modem over a pseudo-terminal, answers going through the transfer's
// receiver as on the board.
#include "configmodemsim.h"
#include "designer/protocol/configframe.h"
#include "designer/protocol/configtransfer.h"
#include "designer/model/modemmodel.h"
#include "designer/protocol/nettest.h"
#include "designer/protocol/routes.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// CRC-16/MCRF4XX bit by bit, apart from the program's table-driven one.
uint16_t Crc(const QByteArray& bytes)
{
    uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return crc;
}

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

const char* const kKmf = "[Version]\r\nKelvat ini=1\r\n"
                         "[test menu]\r\nt1=12|Battery|voltage\r\nt2=$1F|Hex test\r\n"
                         "t3=no number\r\nt4=x|Bad number\r\nt5=1|Low number\r\n"
                         "[testivaste 12]\r\na=0..99|Low\r\nb=100|Exact\r\nc=0x8001|High bit\r\n"
                         "[testivaste 31]\r\na=0..200|Any\r\nb=100|Exact\r\n"
                         "[testivaste 1]\r\na=1|One\r\n";

class Host : public NetTestHost
{
public:
    explicit Host(ModemNetwork& net) : routes(net) {}
    void Write(const QByteArray& message) override
    {
        written << message;
        if (port)
            port->QueueWrite(message);
    }
    void ShowStatus(const QString& text, int mode) override
    {
        lines << text;
        modes << mode;
    }
    void UpdateRoutes() override
    {
        ++updates;
        routes.Reitit1Click();
    }
    CRoutes routes;
    TCommPort* port = nullptr;
    QList<QByteArray> written;
    QStringList lines;
    QList<int> modes;
    int updates = 0;
};

// Master M (address 1) - repeater R (5) - modem A (9, terminal 2000), and a
// modem B (7, terminal 300) on the master, all of type "rm100".
struct Network {
    ModemNetwork net;
    Modem* master = Add("M", 1, "100", nullptr);
    Modem* r = Add("R", 5, "", master);
    Modem* a = Add("A", 9, "2000", r);
    Modem* b = Add("B", 7, "300", master);
    Network()
    {
        net.MakeMaster(master);
        r->NoAddress = true;
        net.RoutesStale = true;
    }
    Modem* Add(const QByteArray& name, uint16_t address, const QByteArray& terminal, Modem* parent)
    {
        auto* m = new Modem;
        m->Name = name;
        m->TypeFile = "rm100";
        m->ModemAddress = address;
        m->TerminalAddress = terminal;
        m->RouteParent = parent;
        net.Append(m);
        return m;
    }
};

QByteArray Answer(uint16_t value)
{
    return ConfigFrame::Build(9, ConfigFrame::ItemW('0', value));
}
} // namespace

class TstNetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir kmfDir_;
    TempProgramIni ini_;

private slots:
    void initTestCase()
    {
        QFile f(kmfDir_.filePath("rm100.kmf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kKmf);
        f.close();
        QFile other(kmfDir_.filePath("other.kmf"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[test menu]\r\nt=40|Other\r\n");
    }

    void testMessageBytes_data()
    {
        QTest::addColumn<QList<uint16_t>>("path");
        QTest::addColumn<int>("test");
        QTest::addColumn<QByteArray>("head"); // header and path
        QTest::addColumn<QByteArray>("inner");
        QTest::newRow("through one repeater")
            << QList<uint16_t>{1, 5, 9} << 1 << Hex("10000100050009") << Hex("24090057300001004C");
        QTest::newRow("direct") << QList<uint16_t>{1, 7} << 2 << Hex("0000010007")
                                << Hex("24090057300002004C");
        QTest::newRow("test 300") << QList<uint16_t>{1, 7} << 300 << Hex("0000010007")
                                  << Hex("2409005730012C004C");
        QTest::newRow("low 16 bits")
            << QList<uint16_t>{1, 7} << 0x12345 << Hex("0000010007") << Hex("240900573023 45004C");
        QTest::newRow("single address")
            << QList<uint16_t>{1} << 1 << Hex("F00001") << Hex("240900573000 01004C");
        QTest::newRow("seventeen")
            << QList<uint16_t>(17, 0x0102) << 1 << Hex("F0") + Hex("0102").repeated(17)
            << Hex("240900573000 01004C");
    }
    void testMessageBytes()
    {
        QFETCH(QList<uint16_t>, path);
        QFETCH(int, test);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, inner);
        QByteArray expected = head + char(Crc(head) & 0xFF) + inner;
        const uint16_t crc = Crc(expected);
        expected += char(crc >> 8);
        expected += char(crc & 0xFF);
        const QByteArray message = CNetTest::BuildTestMessage(path, test);
        QCOMPARE(message.toHex(' '), expected.toHex(' '));
        QCOMPARE(message.size(), 13 + 2 * path.size());
    }

    void pathsFromRouteTexts()
    {
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        host.routes.Reitit1Click();
        QList<uint16_t> path;
        QString error;
        QVERIFY(tests.GetRoutePath(n.a, path, error));
        QCOMPARE(path, (QList<uint16_t>{1, 5, 9}));
        QVERIFY(tests.GetRoutePath(n.master, path, error)); // "tyhja1 "
        QCOMPARE(path, QList<uint16_t>{1});
        QVERIFY(!tests.GetRoutePath(n.r, path, error));
        QCOMPARE(error, QStringLiteral("'toistin' is not a valid integer value"));
        n.b->RouteText = "300 " + QByteArray("2 ").repeated(17);
        QVERIFY(!tests.GetRoutePath(n.b, path, error));
        QCOMPARE(error, QStringLiteral("Route to B is too long for a test message"));
        n.b->RouteText = "300 " + QByteArray("2 ").repeated(16);
        QVERIFY(tests.GetRoutePath(n.b, path, error));
        n.net.Master = nullptr;
        QVERIFY(!tests.GetRoutePath(n.b, path, error));
        QVERIFY(error.isEmpty());
    }

    void testMenuFromTheDefinitionFile()
    {
        const QList<TestMenuItem> items = CNetTest::ReadTestMenu(kmfDir_.filePath("rm100.kmf"));
        QCOMPARE(items.size(), 5);
        const QList<QPair<int, QByteArray>> expected = {{12, "Battery|voltage"},
                                                        {31, "Hex test"},
                                                        {2147483647, "no number"},
                                                        {2147483647, "Bad number"},
                                                        {1, "Low number"}};
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].Number, expected[i].first);
            QCOMPARE(items[i].Caption, expected[i].second);
        }
    }

    void openingTheMenuRebuildsItOnlyForAnotherType()
    {
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        QVERIFY(!tests.Testnet1Click());
        QVERIFY(!tests.ItemsEnabled);
        n.net.ActiveModem = n.b;
        QVERIFY(tests.Testnet1Click());
        QVERIFY(tests.ItemsEnabled);
        QCOMPARE(host.updates, 1);
        QCOMPARE(tests.TestMenuType, QByteArray("rm100.kmf"));
        QCOMPARE(tests.TestMenu.size(), 5);
        tests.TestMenu.removeLast(); // a rebuild would bring it back
        QVERIFY(tests.Testnet1Click());
        QCOMPARE(tests.TestMenu.size(), 4);
        n.a->TypeFile = "other";
        n.net.ActiveModem = n.a;
        QVERIFY(tests.Testnet1Click());
        QCOMPARE(tests.TestMenu.size(), 1);
        QCOMPARE(tests.TestMenu[0].Caption, QByteArray("Other"));
        n.a->TypeFile = "../rm100"; // never a path
        QVERIFY(tests.Testnet1Click());
        QVERIFY(tests.TestMenu.isEmpty());
    }

    void verdicts_data()
    {
        QTest::addColumn<int>("test");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        const QString b = QStringLiteral("B\n\r");
        QTest::newRow("exact") << 12 << 100 << b + "Battery|voltage  Exact";
        QTest::newRow("range") << 12 << 50 << b + "Battery|voltage  Low";
        QTest::newRow("unsigned") << 12 << 0x8001 << b + "Battery|voltage  High bit";
        QTest::newRow("file order") << 31 << 100 << b + "Hex test  Any";
        QTest::newRow("no match") << 12 << 7000 << b + "Battery|voltage  unknown answer 7000";
        QTest::newRow("no section") << 2147483647 << 5 << b + "no number  ";
        // Test 1 is an additional test here, not a Ping.
        QTest::newRow("number of Ping") << 1 << 1 << b + "Low number  One";
    }
    void verdicts()
    {
        QFETCH(int, test);
        QFETCH(int, value);
        QFETCH(QString, message);
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        n.net.ActiveModem = n.b;
        tests.Testnet1Click();
        RecordingAnswerer answers;
        tests.AdditionalTestClick(test);
        QCOMPARE(answers.Texts(), QStringList{"Additional test " + QString::number(test)});
        QVERIFY(!tests.TestMenuEnabled);
        QVERIFY(tests.testivastetmr.isActive());
        QCOMPARE(n.net.TransferPhase, 9);
        QCOMPARE(host.written.size(), 1);
        tests.TestAnswer(Answer(uint16_t(value)));
        QCOMPARE(answers.Texts().last(), message);
        QVERIFY(tests.TestMenuEnabled);
        QVERIFY(!tests.testivastetmr.isActive());
        QVERIFY(tests.TestAnswers.isEmpty());
        // An answer after the verdict changes nothing.
        tests.TestAnswer(Answer(uint16_t(value)));
        QCOMPARE(answers.Texts().size(), 2);
        QCOMPARE(host.lines, (QStringList{"Send test message", "Test message response",
                                          "Test message response"}));
    }

    void timeOutsAndLateAnswers()
    {
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        tests.SetTimeout(30);
        n.net.ActiveModem = n.b;
        tests.Testnet1Click();
        RecordingAnswerer answers;
        tests.Ping1Click();
        QVERIFY(!tests.TestMenuEnabled);
        QTRY_COMPARE(answers.Texts(), QStringList{"B\n\rPING test does not respond"});
        QVERIFY(tests.TestMenuEnabled);
        QCOMPARE(tests.TestedModem, nullptr);
        tests.TestAnswer(Answer(1));
        QCOMPARE(answers.Texts().size(), 1);
        tests.AdditionalTestClick(12);
        QTRY_COMPARE(answers.Texts().last(),
                     QStringLiteral("B\n\rBattery|voltage test does not respond"));
        QVERIFY(tests.TestAnswers.isEmpty());
    }

    // An additional test numbered below 10 times out with the ping's text,
    // whatever its caption; from 10 on with its caption.
    void additionalTestTimeOuts_data()
    {
        QTest::addColumn<int>("test");
        QTest::addColumn<QString>("message");
        const QString ping = QStringLiteral("B\n\rPING test does not respond");
        QTest::newRow("1, captioned Low number") << 1 << ping;
        QTest::newRow("3, not in the menu") << 3 << ping;
        QTest::newRow("9") << 9 << ping;
        QTest::newRow("negative") << -3 << ping;
        QTest::newRow("10, not in the menu") << 10 << QStringLiteral("B\n\r test does not respond");
        QTest::newRow("12") << 12 << QStringLiteral("B\n\rBattery|voltage test does not respond");
    }
    void additionalTestTimeOuts()
    {
        QFETCH(int, test);
        QFETCH(QString, message);
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        tests.SetTimeout(30);
        n.net.ActiveModem = n.b;
        tests.Testnet1Click();
        RecordingAnswerer answers;
        tests.AdditionalTestClick(test);
        QTRY_COMPARE(answers.Texts().size(), 2);
        QCOMPARE(answers.Texts().last(), message);
        QVERIFY(tests.TestMenuEnabled);
        QCOMPARE(tests.TestedModem, nullptr);
    }

    // A terminal address with blanks or control characters at its ends (from
    // a file) passes the route computation; the path must read the route
    // text with the same blanks and leave out the terminal address as the
    // route sender does, and Ping sends along that path.
    void pathReadsBlanksAsTheRoutesDo_data()
    {
        QTest::addColumn<bool>("throughRepeater"); // modem A, else B
        QTest::addColumn<QByteArray>("terminal");
        QTest::addColumn<QList<uint16_t>>("expected");
        QTest::newRow("blank and control after") << true << QByteArray("2000 \x01")
                                                 << QList<uint16_t>{1, 5, 9};
        QTest::newRow("blank in front") << false << QByteArray(" 300") << QList<uint16_t>{1, 7};
        QTest::newRow("control character in front")
            << false << QByteArray("\x01" "300") << QList<uint16_t>{1, 7};
        QTest::newRow("tab in front, through a repeater")
            << true << QByteArray("\t2000") << QList<uint16_t>{1, 5, 9};
    }
    void pathReadsBlanksAsTheRoutesDo()
    {
        QFETCH(bool, throughRepeater);
        QFETCH(QByteArray, terminal);
        QFETCH(QList<uint16_t>, expected);
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        Modem* modem = throughRepeater ? n.a : n.b;
        modem->TerminalAddress = terminal;
        host.routes.Reitit1Click();
        QVERIFY(!n.net.RouteError);
        QList<uint16_t> path;
        QString error;
        QVERIFY2(tests.GetRoutePath(modem, path, error), qPrintable(error));
        QCOMPARE(path, expected);
        n.net.ActiveModem = modem;
        tests.Ping1Click();
        QCOMPARE(host.written, QList<QByteArray>{CNetTest::BuildTestMessage(expected, 1)});
    }

    void aModemWithoutPathStartsNoTest()
    {
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        n.net.ActiveModem = n.r;
        tests.Testnet1Click();
        RecordingAnswerer answers;
        tests.Ping1Click();
        QCOMPARE(answers.Texts(), QStringList{"'toistin' is not a valid integer value"});
        QVERIFY(host.written.isEmpty());
        QVERIFY(tests.TestMenuEnabled);
        QVERIFY(!tests.testivastetmr.isActive());
    }

    void deletingTheTestedModemEndsTheTest()
    {
        Network n;
        Host host(n.net);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        n.net.ActiveModem = n.b;
        tests.Testnet1Click();
        RecordingAnswerer answers;
        tests.Ping1Click();
        tests.ModemDeleted(n.b);
        n.net.DeleteModem(n.b);
        QCOMPARE(tests.TestedModem, nullptr);
        QVERIFY(!tests.testivastetmr.isActive());
        QVERIFY(tests.TestMenuEnabled);
        tests.TestAnswer(Answer(1));
        QVERIFY(answers.Texts().isEmpty());
    }

    // Against the simulated modem: the messages go out on a real port and the
    // answers come back through the transfer's receiver, as on the board.
    void pingsAgainstTheSimulatedModem()
    {
        ConfigModemSimConfig config;
        config.silentModems = {7};
        config.testAnswers = {{12, 100}};
        ConfigModemSim sim(config);
        QVERIFY(sim.IsOpen());
        QVERIFY(ini_.MapCom(1, sim.SlavePath()));
        sim.Start();

        Network n;
        n.Add("C", 11, "400", n.a); // after the silent B
        n.r->NoAddress = false;     // a plain modem in the middle this time
        n.r->TerminalAddress = "50";
        Host host(n.net);
        TCommPort port;
        port.SetPortin_nro(TCommPort::COM1);
        port.Settaustaajo(true);
        port.Setvaliaika(20);
        port.SetRX_puskurin_koko(1024);
        port.SetRX_notify(1024);
        port.SetActive(true);
        QVERIFY(port.IsOpen());
        host.port = &port;
        class Relay : public TransferListener
        {
        public:
            void ShowStatus(const QString&, int) override {}
            void TestAnswer(const QByteArray& frame) override { tests->TestAnswer(frame); }
            CNetTest* tests = nullptr;
        } relay;
        class NoPort : public TransferPort
        {
        public:
            bool Open(const QByteArray&) override { return true; }
            void Close() override {}
            void Write(const QByteArray&) override {}
        } noPort;
        ConfigTransfer receiver(n.net, noPort, relay);
        CNetTest tests(n.net, host, {kmfDir_.path()});
        relay.tests = &tests;
        tests.SetTimeout(1500);
        n.net.TransferActive = true; // the board hands answers on while its port is open
        connect(&port, &TCommPort::tulleet_merkit, &receiver,
                [&](TCommPort* p) { receiver.Received(p->TakeReceived()); });

        RecordingAnswerer answers;
        n.net.ActiveModem = n.a;
        QVERIFY(tests.Testnet1Click());
        tests.Ping1Click();
        QVERIFY(SpinUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
        QCOMPARE(answers.Texts(), QStringList{"A\n\rModem is alive"});

        answers.Clear();
        tests.PingAll1Click();
        QVERIFY(SpinUntil([&] { return !answers.Texts().isEmpty(); }, 8000));
        QCOMPARE(answers.Texts(), QStringList{"B\n\rPING test does not respond"});
        QCOMPARE(tests.PingAllCursor, n.b);
        tests.PingAll1Click(); // goes on after the silent modem
        QVERIFY(SpinUntil([&] { return answers.Texts().size() == 2; }, 8000));
        QCOMPARE(answers.Texts().last(), QStringLiteral("All modems alive"));
        QCOMPARE(tests.PingAllCursor, nullptr);

        answers.Clear();
        tests.AdditionalTestClick(12);
        QVERIFY(SpinUntil([&] { return answers.Texts().size() == 2; }, 5000));
        QCOMPARE(answers.Texts().last(), QStringLiteral("A\n\rBattery|voltage  Exact"));

        sim.Stop();
        QList<QList<uint16_t>> paths;
        QList<int> numbers;
        for (const ConfigModemSim::TestMessage& t : sim.Snapshot().tests) {
            QVERIFY(t.crcOk);
            paths << t.path;
            numbers << t.number;
        }
        // Ping A; Ping All R, A, B (silent); then C; the additional test on A.
        const QList<QList<uint16_t>> expected = {{1, 5, 9}, {1, 5},        {1, 5, 9},
                                                 {1, 7},    {1, 5, 9, 11}, {1, 5, 9}};
        QCOMPARE(paths, expected);
        QCOMPARE(numbers, (QList<int>{1, 2, 2, 2, 2, 12}));
    }
};

QTEST_GUILESS_MAIN(TstNetTest)
#include "tst_nettest.moc"
