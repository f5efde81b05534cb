// The configuration transfer against the simulated modem over a
// pseudo-terminal: every branch and every ending, with the status lines the
// user sees, the messages, and the bytes the modem received.
#include "configmodemsim.h"
#include "designer/protocol/configtransfer.h"
#include "designer/model/modemmodel.h"
#include "designer/protocol/routes.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QtTest>

namespace
{
// Joins the transfer to a real TCommPort, so what it writes crosses the pseudo-terminal to the
// simulated modem. It keeps only a reference, so the port has to be declared before this object
// and outlive it, as the tests below do.
class PtyPort : public TransferPort
{
public:
    explicit PtyPort(TCommPort& port) : port_(port) {}
    bool Open(const QByteArray& settings) override
    {
        // The settings string is only noted, not applied to the port; sequences() later compares
        // it with the modem's own "9600,8,N,1".
        settings_ = settings;
        port_.SetActive(true);
        // SetActive() gives no result here, so success is read back from the port.
        // portThatDoesNotOpen() relies on this returning false when the device is missing.
        return port_.IsOpen();
    }
    void Close() override { port_.SetActive(false); }
    // Queued, not written at once: the frame leaves while the event loop runs, which is why the
    // tests wait in SpinUntil() after starting a transfer.
    void Write(const QByteArray& frame) override { port_.QueueWrite(frame); }
    QByteArray settings_;

private:
    TCommPort& port_;
};

// For what needs no line at all.
class NoPort : public TransferPort
{
    bool Open(const QByteArray&) override { return false; }
    void Close() override {}
    void Write(const QByteArray&) override {}
};

// Stands in for the board's user interface. Calls are turned into plain strings in the order they
// arrive, so a test can compare a whole run with one list.
class Recorder : public TransferListener
{
public:
    void ShowStatus(const QString& text, int mode) override
    {
        lines << text;
        // Each text goes into lines whatever its mode; modes 1 and 2 are recorded a second time,
        // so that a test can tell the closing line and the caption from ordinary status lines.
        if (mode == 1)
            hideTimerLines << text;
        if (mode == 2)
            caption = text;
    }
    bool UpdateRoutes() override { return routesOk; }
    void ShowProperties(Modem*, bool rebuild) override { shown << (rebuild ? "rebuilt" : "as is"); }
    void ShowReceivedValue(char type, char cls, const QByteArray& value, int index) override
    {
        // Gives for example "M0 0 @3" for type M, class 0, value 0, index 3. An empty value leaves
        // two blanks in a row, as in "K0  @1", and the expected lists below contain both.
        red << QString("%1%2 %3 @%4").arg(type).arg(cls).arg(QString::fromLatin1(value)).arg(index);
    }

    QStringList lines, hideTimerLines, shown, red;
    QString caption;
    bool routesOk = true;
};

// The modem's parameter list as its definition file would give it.
const QList<SimParameter> kOrdinary = {
    {'B', '0', "5"}, {'W', '1', "300"}, {'M', '0', "1"}, {'S', '5', "NET$L"}, {'R', '0', "2"}};
// MakeModem() adds these after the five ordinary ones, so on the board B9 has index 5 and W9 index
// 6. The checks address parameters by these positions, so a new entry or another order in either
// list means changing the checks too.
const QList<SimParameter> kFactory = {{'B', '9', "7"}, {'W', '9', "1000"}};

// Builds a modem that agrees with the simulator's default type and version, so that rows which
// leave those alone get no question. The modem is handed to the network, and the returned pointer
// is for further setting up.
Modem* MakeModem(ModemNetwork& net, const QByteArray& name, uint16_t address,
                 const QByteArray& terminal, bool factory)
{
    auto* m = new Modem;
    m->Name = name;
    m->TypeName = "KX100";
    m->Version = 3;
    m->Settings = "9600,8,N,1";
    m->ModemAddress = address;
    m->TerminalAddress = terminal;
    for (const SimParameter& p : kOrdinary)
        m->SetParameter(p.Kind, p.Class, p.Value, 1, true);
    // Without this the modem has no factory parameters at all; at level 9 the transfer then leaves
    // out command 17 when transmitting.
    if (factory)
        for (const SimParameter& p : kFactory)
            m->SetParameter(p.Kind, p.Class, p.Value, 1, true);
    net.Append(m);
    return m;
}

// Joins the items in list order with nothing between them. An empty list gives an empty array,
// that is, a frame without items.
QByteArray Items(const QList<SimParameter>& params)
{
    QByteArray out;
    for (const SimParameter& p : params)
        out += SimItem(p);
    return out;
}

// Builds the expected route item by hand, so that it can disagree with the encoder under test.
// RouteN(300, {7}) is 4E 30 06 00 00 01 2C 00 07 00: "N0", a length, the terminal address, the
// hops and a closing 0.
QByteArray RouteN(uint32_t terminal, const QList<uint16_t>& hops)
{
    QByteArray v;
    // The length counts four address bytes and two for each hop. It has to fit one byte: 125 hops
    // give 254, 126 would give 256, which is where routeEncoding() expects a refusal.
    v.append(char(4 + 2 * hops.size()));
    // High byte first; the cast keeps the lowest eight bits of each shift, so 300 gives 00 00 01
    // 2C.
    for (int s = 24; s >= 0; s -= 8)
        v.append(char(terminal >> s));
    for (uint16_t h : hops)
        v.append(char(h >> 8)).append(char(h));
    return "N0" + v + '\0';
}

// Five bytes: type, class '0', high byte, low byte, closing 0. Word('J', 3) is 4A 30 00 03 00.
QByteArray Word(char type, uint16_t v)
{
    return QByteArray(1, type) + '0' + char(v >> 8) + char(v & 0xFF) + '\0';
}

// The lines below are joined into whole expected runs, so they must match the shown texts letter
// for letter, odd spelling included.
const QStringList kOpen = {"Opening port", "Turn modem to remotestate"};
const QString kRemote = "Modem turned to remote state response";
// The ending in which the modem is told to leave the remote state. Runs that break off show "Close
// port" instead and send no command 0.
const QStringList kNormal = {"Turn modem to normalstate", "Modem to normal state response",
                             "Serial port closed"};
const QString kSent = "Parameters send to modem";
const QString kAnswer2 = "Parameter request response";
const QString kSave = "Save parameters to modem";
const QString kSaved = "Parameter saved to eeprom response";
const QString kProto = "Send protocol info to modem";
const QString kProtoAnswer = "Protocol send response";

// One bit each, so that a row can combine them with | and sequences() can test them one at a time.
enum Setup {
    Single = 1,
    Project = 2,
    Virtual = 4,
    Slave = 8,       // the transfer's modem is not the master
    Level9 = 16,
    NoFactory = 32,  // the type has no factory parameters
    NoRoutes = 64,   // nothing routed to the master / no route table
    Receive = 128,
    BadRoute = 256,  // the second route entry cannot be encoded
};
} // namespace

// Lets the configuration travel as a test data column, which needs a type known to Qt's metatype
// system. The macro has to stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(ConfigModemSimConfig)

class TstConfigTransfer : public QObject
{
    Q_OBJECT

    TempProgramIni ini_;

private slots:
    // Each row gives the setting up, the simulator's behaviour and what must come of it. The trail
    // is the list of command numbers the modem received, in order: "1 2 6 0" is remote state,
    // parameters, save, normal state.
    void sequences_data()
    {
        using F = ConfigModemSimConfig::Fault;
        QTest::addColumn<int>("setup");
        QTest::addColumn<ConfigModemSimConfig>("sim");
        QTest::addColumn<QString>("trail");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("answerNo"); // how many questions to answer No

        const ConfigModemSimConfig plain;
        const QStringList name = {"M1"};
        // The start of a transmission that gets its first answer. The modem's name is shown before
        // that answer, so runs that end while waiting for it use kOpen + name instead. Receiving
        // shows no name.
        const QStringList head = kOpen + name + QStringList{kRemote};
        const QStringList params = {kSent, kAnswer2};
        const QStringList factory = {kSent, "Factory parameter request response"};
        const QStringList save = {kSave, kSaved};
        const QStringList proto = {kProto, kProtoAnswer};

        QTest::newRow("receive, single")
            << int(Single | Receive) << plain << "1 3 0"
            << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2} + kNormal
            << QStringList() << 0;
        // Level 9 adds command 18 after 3. The simulator holds W9 as 4321 and the board has 1000,
        // so sequences() can see whether the value was really taken over.
        QTest::newRow("receive, level 9 reads factory values")
            << int(Single | Receive | Level9) << plain << "1 3 18 0"
            << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2,
                                   "Request factory parameter from modem",
                                   "Factory parameter request response"} + kNormal
            << QStringList() << 0;
        // A type without factory parameters answers 18 with no item (24 12 00
        // 4C 46 DB): nothing is written and the transfer ends as usual.
        QTest::newRow("receive, level 9, type without factory nodes")
            << int(Single | Receive | Level9 | NoFactory) << plain << "1 3 18 0"
            << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2,
                                   "Request factory parameter from modem",
                                   "Factory parameter request response"} + kNormal
            << QStringList() << 0;
        ConfigModemSimConfig unasked18;
        // The extra answer 18 comes after command 3 has been dealt with, while answer 0 is
        // awaited. Its status line therefore falls between the request for the normal state and
        // the response to it.
        unasked18.unaskedAfter = 3;
        unasked18.unasked = 18;
        QTest::newRow("receive, level 0, an answer 18 nobody asked for")
            << int(Single | Receive | NoFactory) << unasked18 << "1 3 0"
            << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2,
                                   "Turn modem to normalstate",
                                   "Factory parameter request response",
                                   "Modem to normal state response", "Serial port closed"}
            << QStringList() << 0;
        // As above, but the board now has factory parameters that could be overwritten. At level 0
        // W9 must still be 1000 afterwards.
        QTest::newRow("receive, level 0, unasked answer 18, type with factory nodes")
            << int(Single | Receive) << unasked18 << "1 3 0"
            << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2,
                                   "Turn modem to normalstate",
                                   "Factory parameter request response",
                                   "Modem to normal state response", "Serial port closed"}
            << QStringList() << 0;
        // An answer 1 or 8 that comes unasked while answer 0 is awaited ends
        // only the remote-state request's wait: when answer 0 is then lost,
        // the time-out still ends the transfer. The item-less answer 1 names
        // no type, so it brings the type question.
        for (int unasked : {8, 1}) {
            // The copy keeps unaskedAfter = 3, so the stray answer comes at the same point as in
            // the two rows above.
            ConfigModemSimConfig late = unasked18;
            late.unasked = unasked;
            late.fault = F::QuietAfter;
            late.count = 3; // answers 1, 3 and the unasked one; answer 0 is lost
            QStringList seen = {"Modem doesn't response. Check powersupply and RS cable !!"};
            // The question comes while the transfer is still waiting and the time-out message
            // after it, hence prepend. The question is answered Yes, so it is not what ends the
            // run.
            if (unasked == 1)
                seen.prepend("Modem type doesn't match. Do you want to continue ?");
            QTest::newRow(qPrintable(QString("unasked answer %1 while 0 is awaited, 0 lost")
                                         .arg(unasked)))
                << int(Single | Receive | NoFactory) << late << "1 3 0"
                << kOpen + QStringList{kRemote, "Request parameter from modem", kAnswer2,
                                       "Turn modem to normalstate", kRemote,
                                       "Modem didn't response", "Close port"}
                << seen << 0;
        }
        QTest::newRow("transmit, single") << int(Single) << plain << "1 2 6 0"
                                          << head + params + save + kNormal << QStringList() << 0;
        // Factory parameters go first, with 17 before 2, and a single save with 6 covers both.
        QTest::newRow("transmit, single, level 9 with factory nodes")
            << int(Single | Level9) << plain << "1 17 2 6 0"
            << head + factory + params + save + kNormal << QStringList() << 0;
        QTest::newRow("transmit, single, level 9 without factory nodes")
            << int(Single | Level9 | NoFactory) << plain << "1 2 6 0"
            << head + params + save + kNormal << QStringList() << 0;
        // The first route goes with command 13 and the next with 4, then 12 saves them. The routes
        // are those of modems A and B; the master's own route text is not sent.
        QTest::newRow("source routing, master with routes")
            << int(Project) << plain << "1 2 11 6 13 4 12 0"
            << head + params + proto + save
                   + QStringList{"Send source routeinfo to modem 0", "route response OK",
                                 "Send source routeinfo to modem 1", "route response OK",
                                 "Send source route saving command",
                                 "Routes saved to eeprom response"} + kNormal
            << QStringList() << 0;
        // With nothing to send, 13 and 4 drop out but 12 is still sent. Virtual routing differs:
        // without a table it sends no 12 either.
        QTest::newRow("source routing, master without routed modems")
            << int(Project | NoRoutes) << plain << "1 2 11 6 12 0"
            << head + params + proto + save
                   + QStringList{"No source route to send", "Routes saved to eeprom response"}
                   + kNormal
            << QStringList() << 0;
        // In source routing only the master gets routes; another modem gets 15, and there is no 12
        // after it.
        QTest::newRow("source routing, other modem")
            << int(Project | Slave) << plain << "1 2 11 6 15 0"
            << head + params + proto + save
                   + QStringList{"Remove source routings from slave modem",
                                 "Source Routes removed from slave modem"} + kNormal
            << QStringList() << 0;
        // A nonzero answer to 11 puts command 7 between 11 and the save; the rest of the run stays
        // the same.
        ConfigModemSimConfig offset;
        offset.needsOffset = 1;
        QTest::newRow("answer 11 not 0 sends offset and length")
            << int(Project | Slave) << offset << "1 2 11 7 6 15 0"
            << head + params + proto
                   + QStringList{"Send M (offset) and N (length) info to modem",
                                 "Address M (offset) and N (length) values send response"}
                   + save
                   + QStringList{"Remove source routings from slave modem",
                                 "Source Routes removed from slave modem"} + kNormal
            << QStringList() << 0;
        // The table's first line goes with 14 and the second with 10. The target here is not the
        // master, and it still gets its table, unlike in source routing.
        QTest::newRow("virtual routing, modem with a table")
            << int(Project | Virtual | Slave) << plain << "1 2 11 6 14 10 12 0"
            << head + params + proto + save
                   + QStringList{"Send virtual routeinfo to modem 0", "Virtualroute response",
                                 "Send virtual routeinfo to modem 1", "Virtualroute response",
                                 "Send virtual route saving command",
                                 "Routes saved to eeprom response"} + kNormal
            << QStringList() << 0;
        QTest::newRow("virtual routing, modem without a table")
            << int(Project | Virtual | Slave | NoRoutes) << plain << "1 2 11 6 0"
            << head + params + proto + save + kNormal << QStringList() << 0;
        ConfigModemSimConfig eight;
        eight.answerRemoteWith8 = true;
        QTest::newRow("answer 8 goes on without a question")
            << int(Single) << eight << "1 2 6 0" << head + params + save + kNormal
            << QStringList() << 0;

        // Endings. A damaged line and a refused modem close the port at once:
        // nothing more is sent, and one message says why.
        ConfigModemSimConfig crc5;
        // The simulator replies to command 2 with answer 5. Neither a save nor command 0 may
        // follow, so the trail stops at "1 2".
        crc5.fault = F::CrcAnswer;
        crc5.onCommand = 2;
        QTest::newRow("answer 5") << int(Single) << crc5 << "1 2"
                                  << head + QStringList{kSent, "CRC error in transferer response",
                                                        "Close port"}
                                  << QStringList{"CRC Error in PC <-> modem message"} << 0;
        // Copies of the answer may still be waiting when the first one ends the transfer. They
        // must not bring a second message or another status line.
        ConfigModemSimConfig crc5Thrice = crc5;
        crc5Thrice.faultCopies = 3;
        QTest::newRow("answer 5 three times") << int(Single) << crc5Thrice << "1 2"
                                  << head + QStringList{kSent, "CRC error in transferer response",
                                                        "Close port"}
                                  << QStringList{"CRC Error in PC <-> modem message"} << 0;
        // Unlike answer 5, answer 19 ends the run in the ordinary way: the message is shown and
        // command 0 is still sent.
        ConfigModemSimConfig unknown;
        unknown.fault = F::UnknownAnswer;
        unknown.onCommand = 6;
        QTest::newRow("answer 19") << int(Single) << unknown << "1 2 6 0"
                                   << head + params + QStringList{kSave} + kNormal
                                   << QStringList{"Unknown command was send to modem"} << 0;
        // The trail is a single "1": the request is not repeated, and no command 0 is sent to a
        // modem that does not answer.
        ConfigModemSimConfig silent;
        silent.fault = F::Silent;
        QTest::newRow("silent modem times out")
            << int(Single) << silent << "1"
            << kOpen + name + QStringList{"Modem didn't response", "Close port"}
            << QStringList{"Modem doesn't response. Check powersupply and RS cable !!"} << 0;
        ConfigModemSimConfig quiet;
        quiet.fault = F::QuietAfter;
        // Answers 1 and 2 get through and the one to the save is lost, so the time-out has to work
        // in the middle of a run as well as at its start.
        quiet.count = 2;
        QTest::newRow("modem quiet mid-transfer times out")
            << int(Single) << quiet << "1 2 6"
            << head + params + QStringList{kSave, "Modem didn't response", "Close port"}
            << QStringList{"Modem doesn't response. Check powersupply and RS cable !!"} << 0;
        ConfigModemSimConfig otherType;
        // The board's modem is a KX100. The question comes before the remote state line is shown,
        // so that line is absent when the user says No.
        otherType.typeText = "KX200/1";
        QTest::newRow("No to the type question")
            << int(Single) << otherType << "1" << kOpen + name + QStringList{"Close port"}
            << QStringList{"Modem type doesn't match. Do you want to continue ?"} << 1;
        ConfigModemSimConfig otherVersion;
        otherVersion.version = 4;
        QTest::newRow("No to the version question")
            << int(Single) << otherVersion << "1" << kOpen + name + QStringList{"Close port"}
            << QStringList{"Softvare version is different. Continue Anyway ?"} << 1;
        // The same question as in the row above, with no No queued, so the default Yes applies and
        // the run is that of a plain transmission.
        QTest::newRow("Yes to the version question goes on")
            << int(Single) << otherVersion << "1 2 6 0" << head + params + save + kNormal
            << QStringList{"Softvare version is different. Continue Anyway ?"} << 0;
        ConfigModemSimConfig badCrc;
        badCrc.fault = F::BadCrc;
        badCrc.onCommand = 2;
        // The sim spoils the low CRC byte of its answer "all accepted".
        const QByteArray accepted = SimFrame(2, "K0K1K0K5K0");
        // The last two bytes of a frame are its CRC, high byte first. The casts to uint8_t keep
        // bytes from 0x80 up from being extended with their sign.
        const int crc = uint8_t(accepted.at(accepted.size() - 2)) << 8
                        | uint8_t(accepted.at(accepted.size() - 1));
        // First the right CRC, then the one that was received, both in decimal. Spoiling touches
        // the low byte only: 0x1234 would arrive as 0x126E, giving "4660 4718".
        const QString crcMessage =
            QString("CRC error in modem -> PC message%1 %2").arg(crc).arg(crc ^ 0x5A);
        QTest::newRow("answer with a wrong CRC")
            << int(Single) << badCrc << "1 2" << head + QStringList{kSent, "Close port"}
            << QStringList{crcMessage} << 0;
        ConfigModemSimConfig badCrcThrice = badCrc;
        badCrcThrice.faultCopies = 3;
        QTest::newRow("three answers with a wrong CRC in a row")
            << int(Single) << badCrcThrice << "1 2" << head + QStringList{kSent, "Close port"}
            << QStringList{crcMessage} << 0;
        // A failed save is reported, but the transfer goes on to its normal ending and command 0
        // is sent.
        ConfigModemSimConfig noSave;
        noSave.saveResult = 0;
        QTest::newRow("EEPROM save failed") << int(Single) << noSave << "1 2 6 0"
                                            << head + params + save + kNormal
                                            << QStringList{"Error saving parameters to eeprom"} << 0;
        // The answer has the right number but carries no result. It must count as a failure, just
        // as a result of 0 does.
        ConfigModemSimConfig itemless;
        itemless.itemlessSaveAnswer = true;
        QTest::newRow("save answer without its item is not a save")
            << int(Single) << itemless << "1 2 6 0" << head + params + save + kNormal
            << QStringList{"Error saving parameters to eeprom"} << 0;
        // The refusal comes with the answer to the first route. The second route and the saving
        // command are dropped, and the modem is still returned to its normal state.
        ConfigModemSimConfig noRouting;
        noRouting.routeResult = 2;
        QTest::newRow("routing not available")
            << int(Project) << noRouting << "1 2 11 6 13 0"
            << head + params + proto + save
                   + QStringList{"Send source routeinfo to modem 0", "route response OK"} + kNormal
            << QStringList{"Routing NOT available in this modem version !!"} << 0;
        ConfigModemSimConfig notStored;
        notStored.routeResult = 0;
        QTest::newRow("virtual entry not stored")
            << int(Project | Virtual | Slave) << notStored << "1 2 11 6 14 0"
            << head + params + proto + save
                   + QStringList{"Send virtual routeinfo to modem 0", "Virtualroute response"}
                   + kNormal
            << QStringList{"ERROR sending virtualrouteinfo to this modem !!"} << 0;
        // The first route is already in the modem when the second turns out to be unusable.
        // Without command 12 the incomplete set is not saved, and the run ends normally.
        QTest::newRow("source route that cannot be encoded")
            << int(Project | BadRoute) << plain << "1 2 11 6 13 0"
            << head + params + proto + save
                   + QStringList{"Send source routeinfo to modem 0", "route response OK",
                                 "Send source route error"} + kNormal
            << QStringList{"Source route transmit error"} << 0;
        QTest::newRow("virtual route line that cannot be encoded")
            << int(Project | Virtual | Slave | BadRoute) << plain << "1 2 11 6 14 0"
            << head + params + proto + save
                   + QStringList{"Send virtual routeinfo to modem 0", "Virtualroute response",
                                 "Send virtual route error"} + kNormal
            << QStringList{"Virtual route transmit error"} << 0;
        ConfigModemSimConfig ragged;
        // The length is given because the text begins with a 0 byte, which would otherwise end it
        // at once. The '$' is 24 hex, the byte frames begin with, so the receiver also has to get
        // over a false start.
        ragged.prefix = QByteArray("\0x$y", 4);
        ragged.pieces = 4;
        QTest::newRow("answers in pieces behind junk and a 0 byte")
            << int(Single) << ragged << "1 2 6 0" << head + params + save + kNormal
            << QStringList() << 0;
    }

    // Runs one row from end to end: simulator, network, port and transfer are set up, the run is
    // awaited, and then the board's record, the modem's record and the changed parameters are
    // compared.
    void sequences()
    {
        QFETCH(int, setup);
        QFETCH(ConfigModemSimConfig, sim);
        QFETCH(QString, trail);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        QFETCH(int, answerNo);

        // The rows leave the parameters out; they are filled in here on this row's own copy of the
        // configuration.
        sim.parameters = kOrdinary;
        sim.factory = setup & NoFactory ? QList<SimParameter>() : kFactory;
        if (setup & Receive) {
            // The modem holds other values than the board, so reading shows.
            sim.parameters[0].Value = "42";
            sim.parameters[3].Value = "FROMMODEM";
            if (!sim.factory.isEmpty())
                sim.factory[1].Value = "4321";
        }
        ConfigModemSim modem(sim);
        QVERIFY(modem.IsOpen());
        // Has to come before the transfer starts, as the port opens COM1 and must find the
        // simulator's end of the pseudo-terminal there.
        QVERIFY(ini_.MapCom(1, modem.SlavePath()));
        modem.Start();

        ModemNetwork net;
        net.SingleMode = setup & Single;
        net.SecurityLevel = setup & Level9 ? 9 : 0;
        Modem* master = MakeModem(net, "M1", 1, "100", !(setup & NoFactory));
        Modem* a = MakeModem(net, "A", 7, "300", !(setup & NoFactory));
        Modem* b = MakeModem(net, "B", 9, "2000", !(setup & NoFactory));
        net.Master = master;
        // The three texts stand for what the route computation would have left. Only those
        // beginning with a terminal address are routes: "2000 7 9 " is terminal 2000 by way of 7
        // and 9, while x9 is no decimal number.
        master->RouteText = "tyhja1 ";
        a->RouteText = setup & NoRoutes ? "tyhja" : "300 7 ";
        b->RouteText = setup & NoRoutes ? "tyhja" : setup & BadRoute ? "2000 7 x9 " : "2000 7 9 ";
        Modem* target = setup & Slave ? a : master;
        // Lets the name line and the caption be "M1" in every row, whichever modem is the target.
        // The target can still be told apart by its address, 7 instead of 1, which command 11
        // carries.
        if (setup & Slave)
            a->Name = "M1";
        net.ActiveModem = target;

        Recorder board;
        net.Project.RoutingType = setup & Virtual ? 1 : 0;
        net.Project.NetworkId = "NET1";
        net.Project.SetProtocolIndex(ProjectRecord::Iec60870);
        if (!(setup & NoRoutes)) {
            // These become the frames expected below: 0x64 with identifier 1 in command 14, and 3
            // with 2 in command 10. 0x10002 does not fit the 16 bits of an identifier, so that
            // line must be refused.
            a->AddRouteLine(0x64, 1);
            a->AddSortedRouteLine(3, setup & BadRoute ? 0x10002 : 2);
        }

        TCommPort port;
        port.SetPortin_nro(TCommPort::COM1);
        port.Settaustaajo(true);
        port.Setvaliaika(20);
        port.SetRX_puskurin_koko(1024);
        port.SetRX_notify(1024);
        PtyPort link(port);
        ConfigTransfer transfer(net, link, board);
        // Short, so that rows with lost answers end well within the limit given to SpinUntil()
        // below.
        transfer.SetAnswerTimeout(600);
        // Passing the transfer as context makes Qt drop the connection when it is destroyed, which
        // happens before the port goes because it is declared later.
        connect(&port, &TCommPort::tulleet_merkit, &transfer,
                [&](TCommPort* p) { transfer.Received(p->TakeReceived()); });
        connect(&port, &TCommPort::lahteneet_merkit, &transfer, [&] { transfer.Written(); });

        // Yes is the default, and the Nos pushed here are used up first. Set up before the
        // transfer starts, so that no question comes too early.
        RecordingAnswerer answers(MsgAnswer::Yes);
        for (int i = 0; i < answerNo; ++i)
            answers.Push(MsgAnswer::No);
        if (setup & Receive)
            transfer.ReceiveValues();
        else
            transfer.TransmitValues();
        // Starting only sets things going; the rest happens in the event loop. The wait is for the
        // closed port too, since the last status lines belong to the closing.
        QVERIFY(transfer.TransferActive());
        QVERIFY(SpinUntil([&] { return !transfer.TransferActive() && !port.IsOpen(); }, 10000));
        modem.Stop();

        QCOMPARE(board.lines, lines);
        // The last line has to come with mode 1, on whatever path the run ended.
        QCOMPARE(board.hideTimerLines.last(), lines.last());
        QCOMPARE(answers.Texts(), messages);
        QCOMPARE(modem.CommandTrail(), trail);
        QCOMPARE(transfer.TransferPhase(), 0);
        QCOMPARE(link.settings_, QByteArray("9600,8,N,1"));
        QCOMPARE(board.caption, setup & Receive ? QString() : QString("M1"));

        // The bytes the modem received, built here independently of the codec.
        const ConfigModemSim::Report r = modem.Snapshot();
        // Rebuilt from the trail, one frame for each command, so that content and order are
        // checked together. A command number new to the rows needs its own case here, or its bytes
        // will be missing.
        QByteArray expected;
        const bool level9 = setup & Level9;
        const QList<SimParameter> factoryNodes = setup & NoFactory ? QList<SimParameter>() : kFactory;
        bool firstRoute = true;
        for (const QString& c : trail.split(' ')) {
            switch (c.toInt()) {
            case 1: expected += SimFrame(1, {}); break;
            case 0: expected += SimFrame(0, {}); break;
            case 2: expected += SimFrame(2, Items(kOrdinary)); break;
            case 17: expected += SimFrame(17, Items(factoryNodes)); break;
            case 3: expected += SimFrame(3, {}); break;
            case 18: expected += SimFrame(18, {}); break;
            case 6: expected += SimFrame(6, {}); break;
            case 12: expected += SimFrame(12, {}); break;
            case 15: expected += SimFrame(15, {}); break;
            case 7:
                // Lengths are given explicitly here and below because the items contain 0 bytes,
                // at which a plain literal would be cut off.
                expected += SimFrame(7, QByteArray("B0\0\0B0\x01\0", 8));
                break;
            case 11:
                // The routing byte is 1 for virtual and 0 for source routing. The address is the
                // target's: 00 01 for the master, 00 07 for the other modem.
                expected += SimFrame(11, QByteArray("B0\x01\0B0", 6) + char(setup & Virtual ? 1 : 0)
                                             + '\0' + Word('W', target->ModemAddress) + "S0NET1"
                                             + '\0');
                break;
            case 13: expected += SimFrame(13, RouteN(300, {7})); break;
            case 4: expected += SimFrame(4, RouteN(2000, {7, 9})); break;
            case 14:
            case 10:
                // The row's first table line is an address entry: A with four bytes, then its
                // identifier. The second is a hop entry made of two identifiers. The flag follows
                // the order of the lines, as the trail does.
                expected += firstRoute ? SimFrame(14, QByteArray("A0\0\0\0\x64\0", 7) + Word('J', 1))
                                       : SimFrame(10, Word('J', 3) + Word('J', 2));
                firstRoute = false;
                break;
            }
        }
        // Compared as hexadecimal text, so that a failure shows readable bytes.
        QCOMPARE(r.received.toHex(' '), expected.toHex(' '));
        QCOMPARE(r.badFrames, 0);
        // The modem may be left in the remote state only when the run broke off with "Close port";
        // after a normal ending it must have left it.
        QVERIFY(!r.remote || lines.contains("Close port"));

        if (setup & Receive) {
            QCOMPARE(target->Parameters()[0].Value, QByteArray("42"));
            QCOMPARE(target->Parameters()[3].Value, QByteArray("FROMMODEM"));
            // Without factory parameters on the board, an answer 18 must not add any, so the count
            // stays at that of the ordinary ones.
            if (setup & NoFactory)
                QCOMPARE(target->Parameters().size(), size_t(kOrdinary.size()));
            else
                QCOMPARE(target->Parameters()[6].Value, QByteArray(level9 ? "4321" : "1000"));
            // The properties are rebuilt exactly once, even at level 9, where values arrive in two
            // answers.
            QCOMPARE(board.shown, QStringList{"rebuilt"});
            QVERIFY(net.Modified);
        }
        if (trail.contains("12")) {
            QCOMPARE(r.routeSaves, 1);
        }
        if (trail.endsWith("13 4 12 0"))
            QCOMPARE(r.sourceRoutes.size(), 2);
        if (trail.endsWith("14 10 12 0"))
            QCOMPARE(r.virtualRoutes.size(), 2);
        // The save must have stored what was sent. Rows with messages are left out, as among them
        // are runs whose save was refused or never answered.
        if (trail.contains(" 6") && messages.isEmpty())
            QCOMPARE(r.eeprom, kOrdinary);
    }

    // Route texts and table lines to the items of their frames; anything
    // that would put wrong bytes on the line is refused.
    void routeEncoding_data()
    {
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("items"); // empty: refused
        QTest::newRow("2000 via 2, 5 to 9")
            << false << QByteArray(" 2000 2 5 9 ") << RouteN(2000, {2, 5, 9});
        QTest::newRow("largest terminal address")
            << false << QByteArray("2147483647 7") << RouteN(0x7FFFFFFFu, {7});
        // 4294967295 is FF FF FF FF, the largest that fits four bytes; one more is refused in the
        // next row and not wrapped round to 0.
        QTest::newRow("terminal address with its top bit set")
            << false << QByteArray("4294967295 7") << RouteN(0xFFFFFFFFu, {7});
        QTest::newRow("terminal address beyond 32 bits") << false << QByteArray("4294967296 7")
                                                         << QByteArray();
        // As virtual routing sends it: the 32-bit two's complement.
        QTest::newRow("negative terminal address")
            << false << QByteArray("-5 7") << RouteN(0xFFFFFFFBu, {7});
        // A control character on its own counts as a blank, not as a word, so the only hop is 7.
        QTest::newRow("control character after a blank")
            << false << QByteArray("2000 \x01 7 ") << RouteN(2000, {7});
        QTest::newRow("tab and unit separator as blanks")
            << false << QByteArray("\t300\x1f 7\t9 ") << RouteN(300, {7, 9});
        QTest::newRow("word not decimal") << false << QByteArray("300 7x") << QByteArray();
        QTest::newRow("modem address above 16 bits") << false << QByteArray("300 65536")
                                                     << QByteArray();
        QTest::newRow("125 hops") << false
                                  << "1" + QByteArray(" 3").repeated(125) << RouteN(1, QList<uint16_t>(125, 3));
        QTest::newRow("126 hops") << false << "1" + QByteArray(" 3").repeated(126) << QByteArray();
        // Eight digits on the left make an address entry, four a hop entry. 0000012C is 300, sent
        // as 00 00 01 2C.
        QTest::newRow("address entry") << true << QByteArray("0000012C <-> 0001")
                                       << QByteArray("A0\0\0\x01\x2c\0", 7) + Word('J', 1);
        QTest::newRow("hop entry") << true << QByteArray(" FFFF <-> 0002 ")
                                   << Word('J', 0xFFFF) + Word('J', 2);
        QTest::newRow("address not hexadecimal") << true << QByteArray("0000012X <-> 0001")
                                                 << QByteArray();
        QTest::newRow("identifier too short") << true << QByteArray("0003 <-> 002") << QByteArray();
        QTest::newRow("identifier above 0xFFFF") << true << QByteArray("00000064 <-> 10000")
                                                 << QByteArray();
        // Five digits on the left fit neither kind of entry, so the line is refused and not
        // shortened to 16 bits.
        QTest::newRow("hop identifier above 0xFFFF") << true << QByteArray("10000 <-> 0002")
                                                     << QByteArray();
        QTest::newRow("no arrow") << true << QByteArray("0003 0002") << QByteArray();
    }
    void routeEncoding()
    {
        QFETCH(bool, isVirtual);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, items);
        ModemNetwork net;
        Recorder board;
        NoPort port;
        ConfigTransfer transfer(net, port, board);
        QByteArray got;
        // The virtual encoder is static, while the source route encoder needs a transfer object; a
        // port that does nothing is enough for that.
        const bool ok = isVirtual ? ConfigTransfer::EncodeVirtualRoute(text, got)
                                  : transfer.EncodeSourceRoute(text, got);
        // An empty expectation stands for a refusal. What is left in got after a refusal is not
        // checked, so callers should not count on it.
        QCOMPARE(ok, !items.isEmpty());
        if (ok)
            QCOMPARE(got.toHex(' '), items.toHex(' '));
    }

    // Whatever terminal address the route computation accepts, the source
    // route sender sends, with the number virtual routing sends; what it
    // refuses stops the transfer before anything is sent.
    void computationAndSenderAgree_data()
    {
        QTest::addColumn<QByteArray>("terminal");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("valid");
        QTest::newRow("control character after a blank") << QByteArray("2000 \x01") << false << true;
        QTest::newRow("negative") << QByteArray("-5") << false << true;
        QTest::newRow("least 32-bit") << QByteArray("-2147483648") << false << true;
        // One below the least 32-bit number. Together with the rows around it this fixes the
        // accepted range as -2147483648 to 4294967295.
        QTest::newRow("below 32 bits") << QByteArray("-2147483649") << false << false;
        QTest::newRow("largest") << QByteArray("4294967295") << false << true;
        QTest::newRow("controls around") << QByteArray("\x02\t300\x1f") << false << true;
        QTest::newRow("two words") << QByteArray("2000 7") << false << false;
        QTest::newRow("not a number") << QByteArray("12x") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("hexadecimal") << QByteArray(" 1F\x01") << true << true;
    }
    // The same terminal address goes through the route computation twice, once for each kind of
    // routing, and the two results must name the same 32-bit number. For -5 both give FFFFFFFB.
    void computationAndSenderAgree()
    {
        QFETCH(QByteArray, terminal);
        QFETCH(bool, hex);
        QFETCH(bool, valid);
        RecordingAnswerer answers;
        uint32_t virtualValue = 0;
        // Virtual routing has to come first: it supplies virtualValue, against which the source
        // route is then compared.
        for (int routing : {1, 0}) {
            ModemNetwork net;
            Modem* master = MakeModem(net, "M", 1, "100", false);
            Modem* a = MakeModem(net, "A", 7, terminal, false);
            net.MakeMaster(master);
            // A hangs directly under the master, so its route has one hop, its own address 7. That
            // is the {7} expected below.
            a->RouteParent = master;
            net.Project.RoutingType = routing;
            net.Project.AddressFormat = hex ? 1 : 0;
            net.RoutesStale = true;
            CRoutes(net).Reitit1Click();
            QCOMPARE(net.RouteError, !valid);
            if (!valid)
                continue;
            if (routing == 1) {
                // The master's table: A's terminal address <-> its identifier.
                QCOMPARE(master->RouteLines().size(), size_t(1));
                virtualValue = master->RouteLines()[0].First;
                continue;
            }
            Recorder board;
            NoPort port;
            ConfigTransfer transfer(net, port, board);
            QByteArray items;
            // The text is printed in hexadecimal on failure, since control characters in it would
            // otherwise not be seen.
            QVERIFY2(transfer.EncodeSourceRoute(a->RouteText, items), a->RouteText.toHex(' ').constData());
            QCOMPARE(items.toHex(' '), RouteN(virtualValue, {7}).toHex(' '));
        }
        // A refused address brings one message in each of the two rounds, hence 2; an accepted one
        // brings none.
        QCOMPARE(answers.Texts().size(), valid ? 0 : 2);
    }

    // A refused parameter shows the modem's value in red at its control.
    void refusedParameterShownInRed_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("ordinary") << false;
        QTest::newRow("factory") << true;
    }
    // Has the modem refuse one parameter, ordinary or factory, and checks that the transfer stops
    // before saving and passes on the answer's items one by one.
    void refusedParameterShownInRed()
    {
        QFETCH(bool, factory);
        ConfigModemSimConfig sim;
        sim.parameters = kOrdinary;
        // The board sends 1 for M0 and the modem keeps 0, so the value shown can only have come
        // from the modem.
        sim.parameters[2].Value = "0";
        sim.factory = kFactory;
        if (factory)
            sim.refuseFactory = {0};
        else
            sim.refuse = {2};
        ConfigModemSim modem(sim);
        QVERIFY(ini_.MapCom(1, modem.SlavePath()));
        modem.Start();
        ModemNetwork net;
        net.SingleMode = true;
        // Level 9 makes the transfer begin with the factory parameters, so the refusal then meets
        // command 17.
        net.SecurityLevel = factory ? 9 : 0;
        Modem* m = MakeModem(net, "M1", 1, "100", true);
        net.ActiveModem = m;
        Recorder board;
        TCommPort port;
        port.SetPortin_nro(TCommPort::COM1);
        port.Settaustaajo(true);
        port.Setvaliaika(20);
        PtyPort link(port);
        ConfigTransfer transfer(net, link, board);
        connect(&port, &TCommPort::tulleet_merkit, &transfer,
                [&](TCommPort* p) { transfer.Received(p->TakeReceived()); });
        RecordingAnswerer answers;
        transfer.TransmitValues();
        QVERIFY(SpinUntil([&] { return !transfer.TransferActive(); }, 10000));
        modem.Stop();
        // After a refusal neither the save nor, in the factory case, the ordinary parameters are
        // sent; command 0 still is.
        QCOMPARE(modem.CommandTrail(), factory ? QString("1 17 0") : QString("1 2 0"));
        QCOMPARE(board.shown, QStringList{"as is"});
        if (factory) {
            // Positions count from 1, and for factory parameters from 1001, so refused entry 0
            // appears at 1001. The accepted one follows as K with its class and no value.
            QCOMPARE(board.red, QStringList({"B9 7 @1001", "K9  @1002"}));
            QVERIFY(board.lines.contains("Factory parameter error"));
        } else {
            // The third of five parameters was refused: at position 3 stands the modem's own item
            // M0 with its value 0, and the other four are acknowledged with K and their class.
            QCOMPARE(board.red,
                     QStringList({"K0  @1", "K1  @2", "M0 0 @3", "K5  @4", "K0  @5"}));
            QVERIFY(board.lines.contains("Parameter error"));
        }
    }

    // A port that does not open ends the transfer at once.
    void portThatDoesNotOpen()
    {
        // A path with no device behind it makes opening fail, without needing a simulator.
        QVERIFY(ini_.MapCom(1, ini_.FilePath("no-such-tty")));
        ModemNetwork net;
        net.SingleMode = true;
        net.ActiveModem = MakeModem(net, "M1", 1, "100", false);
        Recorder board;
        TCommPort port;
        port.SetPortin_nro(TCommPort::COM1);
        PtyPort link(port);
        ConfigTransfer transfer(net, link, board);
        RecordingAnswerer answers;
        transfer.TransmitValues();
        QVERIFY(!transfer.TransferActive());
        // No timer may be left running, or it would go on to act on a transfer that never began.
        QVERIFY(!transfer.tilasiirto.isActive());
        QCOMPARE(board.lines, QStringList({"Opening port", "Close port"}));
        // The port has already told the user, so the transfer adds no message of its own.
        QCOMPARE(answers.Texts().size(), 1); // the port's own message
    }
};

// Supplies main() with the application object whose event loop the port and the timers need. The
// moc file is included after it because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(TstConfigTransfer)
#include "tst_configtransfer.moc"
