#pragma once
// Network tests: test messages sent from the master along a modem's source
// route, answered by the modem with a configuration frame of command 9 that
// carries a 16-bit value. Ping (is the active modem alive), Ping All (every
// modem but the master in turn) and the additional tests a modem type's
// definition file lists with their expected answers. Plain code over the
// model; the board passes its menu commands and the answer frames through,
// and writes the messages to its port. Main thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

class Modem;
class ModemNetwork;

// What the tests need of the board.
class NetTestHost
{
public:
    virtual ~NetTestHost() = default;
    // Hands a test message to the board's port, which takes it over.
    virtual void Write(const QByteArray& message) = 0;
    // One line in the status popup (mode as the board's ShowStatus).
    virtual void ShowStatus(const QString& text, int mode) = 0;
    // Brings the routes up to date.
    virtual void UpdateRoutes() = 0;
    // "&Test net" is to be enabled or disabled.
    virtual void TestMenuChanged() {}
};

// One item of "&Select test".
struct TestMenuItem {
    int Number = 0;
    QByteArray Caption;
};

// One expected answer of an additional test: lo..hi|text or v|text.
struct TestAnswerEntry {
    int64_t Low = 0;
    int64_t High = 0;
    QByteArray Text;
    QByteArray Raw; // the value as the file has it
    bool Valid = false;
};

class CNetTest
{
public:
    static constexpr int TimeoutMs = 20000;
    // The routing header expresses paths of 2 to 17 addresses.
    static constexpr int MaxPath = 17;
    enum class Kind { None, Ping, PingAll, Additional };

    // folders: where the definition files are, searched in order.
    CNetTest(ModemNetwork& network, NetTestHost& host, const QStringList& folders);

    // Opening "&Test net": false without an active modem (the items are then
    // disabled). Otherwise brings the routes up to date and rebuilds the test
    // items when the active modem is of another type than last time.
    bool Testnet1Click();
    void Ping1Click();
    void PingAll1Click();
    void AdditionalTestClick(int test);
    // Every complete answer frame of command 9 with a valid CRC.
    void TestAnswer(const QByteArray& frame);
    void testivastetmrTimer(); // the test answer timer
    // The board deletes modem (or every modem, with null): no test may
    // refer to it afterwards.
    void ModemDeleted(const Modem* modem);

    // The path from the master to modem: the master's address, then the
    // addresses of its route text after the terminal address. False with the
    // conversion error's text when a word is no number, or without a master.
    bool GetRoutePath(const Modem* modem, QList<uint16_t>& path, QString& error) const;
    // Routing header, path, the low byte of their CRC, the command-9 frame
    // with the test number's low 16 bits, and the CRC over all of it.
    static QByteArray BuildTestMessage(const QList<uint16_t>& path, int test);
    // Sends the test message to modem; false (nothing sent, a message shown)
    // when its path cannot be made.
    bool SendTestMessage(Modem* modem, int test);

    // Definition file sections "test menu" and "testivaste N".
    static QList<TestMenuItem> ReadTestMenu(const QString& path);
    static QList<TestAnswerEntry> ReadTestAnswers(const QString& path, int test);
    // An integer text: decimal, or hexadecimal after "$" or "0x".
    static bool ParseInteger(const QByteArray& text, int64_t& value);

    void SetTimeout(int ms) { testivastetmr.setInterval(ms); }

    Kind TestKind = Kind::None;
    int TestNumber = 0; // of the running or last additional test
    Modem* TestedModem = nullptr;
    Modem* PingAllCursor = nullptr;
    QList<TestAnswerEntry> TestAnswers;
    QByteArray TestMenuType;
    QList<TestMenuItem> TestMenu;
    // "&Test net" and its items.
    bool TestMenuEnabled = true;
    bool ItemsEnabled = false;
    QTimer testivastetmr;

private:
    void Finish(const QString& message);
    void PingNext();
    void EvaluateTestAnswer(const QByteArray& frame);
    QByteArray CaptionOf(int test) const;
    QString DefinitionPath(const Modem* modem) const;
    void SetMenuEnabled(bool enabled);

    ModemNetwork& network_;
    NetTestHost& host_;
    QStringList folders_;
};
