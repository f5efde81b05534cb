// Answers that the configuration transfer must not take at face value, fed
// straight into the plain class: damaged or short answers, values that do
// not fit the modem's parameter list, and stale bytes on the line.
#include "designer/protocol/configframe.h"
#include "designer/protocol/configtransfer.h"
#include "designer/model/modemmodel.h"
#include "support/answerer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace ConfigFrame;

namespace
{
// Opens without fail and keeps only the command code of each frame, so a case can compare the
// whole order of requests. It never answers: the cases feed the answers in through Received().
class FakePort : public TransferPort
{
public:
    bool Open(const QByteArray&) override { return open = true; }
    void Close() override { open = false; }
    void Write(const QByteArray& frame) override { commands << CommandOf(frame); }
    bool open = false;
    QList<int> commands;
};

// Keeps the status texts in order and drops their mode. Values reported for single parameters go
// to red as value@index, so an accepted parameter without a value reads "@1" and a refused one
// "1@3".
class Lines : public TransferListener
{
public:
    void ShowStatus(const QString& text, int) override { lines << text; }
    void ShowReceivedValue(char, char, const QByteArray& value, int index) override
    {
        red << QString("%1@%2").arg(QString::fromLatin1(value)).arg(index);
    }
    QStringList lines, red;
};

// Builds answer 1 as the modem sends it: a text item with the type, closed by a zero byte, then
// the version as a byte item. The zero is added as a char because a string literal "\0" would add
// nothing.
QByteArray Remote(const QByteArray& type, int version)
{
    return Build(RemoteState, "S0" + type + '\0' + ItemB('0', uint8_t(version)));
}

// A network with one active modem, wired to the fake port and the listener. transfer holds
// references to net, port and board, so it is declared after them: members are constructed in the
// order of declaration and destroyed in reverse.
struct Rig {
    ModemNetwork net;
    FakePort port;
    Lines board;
    ConfigTransfer transfer{net, port, board};
    Modem* modem = new Modem;
    // The mode and the level are set before any transfer starts. Type KX100 and version 3 are what
    // the modem check compares answer 1 with, so Remote("KX100", 3) passes without a question.
    Rig(bool single, int level)
    {
        net.SingleMode = single;
        net.SecurityLevel = level;
        modem->TypeName = "KX100";
        modem->Version = 3;
        net.Append(modem);
        net.ActiveModem = modem;
    }
    // Adds one parameter; the order of the calls is the order in which values are sent and
    // received. Class '9' marks a factory parameter, and a node with flag 0 keeps its value when
    // an answer brings another.
    void Node(char kind, char cls, const QByteArray& value, uint8_t flag = 1)
    {
        modem->SetParameter(kind, cls, value, flag, true);
    }
    // Counts from 0 and does not check the range, so i must be below the number of nodes added.
    QByteArray Value(int i) const { return modem->Parameters()[size_t(i)].Value; }
};
} // namespace

class TstTransferAnswers : public QObject
{
    Q_OBJECT

private slots:
    // The values of answers 3 and 18 land on the nodes they belong to, or
    // nowhere at all.
    void receivedValues_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("answer3");
        QTest::addColumn<QByteArray>("answer18");
        QTest::addColumn<QByteArrayList>("values"); // of the four nodes afterwards
        QTest::addColumn<QString>("status");        // the last status line but the ending's
        // Fits the first three nodes by kind: 9 for the byte, "new" for the text and 700 for the
        // word.
        const QByteArray three = Build(RequestParameters, ItemB('0', 9) + ItemS('0', "new")
                                                                + ItemW('0', 700));
        // The text node was made with flag 0. Its value is passed over but still uses up its
        // place, so 700 lands on the word node and not one too early.
        QTest::newRow("flag 0 node keeps its value")
            << 0 << three << QByteArray() << QByteArrayList{"9", "old", "700", "55"}
            << "Parameter request response";
        // At level 9 a second request follows for the factory values. Its first value belongs to
        // the fourth node, where 55 becomes 66.
        QTest::newRow("factory values start at the first factory node")
            << 9 << three << Build(RequestFactoryParameters, ItemB('9', 66))
            << QByteArrayList{"9", "old", "700", "66"} << "Factory parameter request response";
        // The second value is a byte where the node holds text. The answer is checked as a whole
        // before anything is stored: the 9 in front of it would fit, yet the first node stays at
        // "1".
        QTest::newRow("a value of another kind writes nothing")
            << 0 << Build(RequestParameters, ItemB('0', 9) + ItemB('0', 1) + ItemW('0', 700))
            << QByteArray() << QByteArrayList{"1", "old", "300", "55"} << "Parameter error";
        // Two values come for a single factory node, so neither is stored. The values of answer 3
        // stay, since that answer was good by itself.
        QTest::newRow("more values than nodes write nothing")
            << 9 << three << Build(RequestFactoryParameters, ItemB('9', 66) + ItemB('9', 67))
            << QByteArrayList{"9", "old", "700", "55"} << "Factory parameter error";
        // A stray x follows the B item, and the 9 ahead of it is not taken either.
        QTest::newRow("damaged answer writes nothing")
            << 0 << Build(RequestParameters, "B0\x09x") << QByteArray()
            << QByteArrayList{"1", "old", "300", "55"} << "Parameter error";
    }
    void receivedValues()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, answer3);
        QFETCH(QByteArray, answer18);
        QFETCH(QByteArrayList, values);
        QFETCH(QString, status);
        // Four nodes: byte 1, text "old" with flag 0, word 300 and factory byte 55. They are the
        // values to expect wherever an answer is refused.
        Rig rig(true, level);
        rig.Node('B', '0', "1");
        rig.Node('S', '0', "old", 0);
        rig.Node('W', '0', "300");
        rig.Node('B', '9', "55");
        RecordingAnswerer answers;
        rig.transfer.ReceiveValues();
        rig.transfer.Received(Remote("KX100/x", 3));
        rig.transfer.Received(answer3);
        // At level 0 the factory values are not asked for, so those rows have no answer 18.
        if (!answer18.isEmpty())
            rig.transfer.Received(answer18);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rig.Value(i), values[i]);
        // The last line already belongs to the turn back to normal state, so the verdict on the
        // values is the one before it.
        QCOMPARE(rig.board.lines.at(rig.board.lines.size() - 2), status);
        // Good or bad, each row ends with the modem asked to return to its normal state.
        QCOMPARE(rig.port.commands.last(), int(NormalState));
        // Surplus values must not add nodes to the list.
        QCOMPARE(rig.modem->Parameters().size(), size_t(4));
    }

    // Answers 2 and 17 must account for every parameter sent.
    void parameterAnswers_data()
    {
        // next is the last command sent after the answer: SaveParameters if all was accepted,
        // NormalState if the transfer gave up. red lists what the listener was shown.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("next");
        QTest::addColumn<QStringList>("red");
        // Three parameters are sent, so three K items are needed. Two of them, or none, do not
        // count as acceptance even though nothing was refused.
        QTest::newRow("all accepted") << Build(Parameters, ItemK('0') + ItemK('0') + ItemK('0'))
                                      << int(SaveParameters) << QStringList();
        QTest::newRow("one item short") << Build(Parameters, ItemK('0') + ItemK('0'))
                                        << int(NormalState) << QStringList();
        QTest::newRow("no items") << Build(Parameters) << int(NormalState) << QStringList();
        // The refused parameter comes back as its value instead of a K. All three are then
        // reported, counted from 1: the accepted ones without a value, the third as "1@3".
        QTest::newRow("third refused shows its value")
            << Build(Parameters, ItemK('0') + ItemK('0') + ItemB('0', 1)) << int(NormalState)
            << QStringList{"@1", "@2", "1@3"};
    }
    void parameterAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, next);
        QFETCH(QStringList, red);
        Rig rig(true, 0);
        rig.Node('B', '0', "1");
        rig.Node('B', '0', "2");
        rig.Node('B', '0', "3");
        RecordingAnswerer answers;
        rig.transfer.TransmitValues();
        rig.transfer.Received(Remote("kx100", 3)); // letter case does not matter
        QCOMPARE(rig.port.commands, QList<int>({RemoteState, Parameters}));
        rig.transfer.Received(answer);
        QCOMPARE(rig.port.commands.last(), next);
        QCOMPARE(rig.board.red, red);
        // A refusal is told through the listener alone, without a message box.
        QCOMPARE(answers.Texts(), QStringList());
    }

    // Answer 1 is read only inside its frame.
    void modemCheck_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("question");
        // 200 is above 127, so a version read as a signed byte would come out as -56 and raise the
        // version question.
        QTest::newRow("same type, version 200 in file and modem")
            << Remote("KX100/2", 200) << QString();
        // Together with the row above this shows that only the part before the slash is compared:
        // KX100/2 and KX100 both match the type KX100.
        QTest::newRow("type without slash") << Remote("KX100", 200) << QString();
        // The length is given because the text ends in a zero byte that belongs to the item: nine
        // characters and the zero make 10. Without it the array would stop before the zero.
        QTest::newRow("no version item")
            << Build(RemoteState, QByteArray("S0KX100/2\0", 10))
            << "Softvare version is different. Continue Anyway ?";
        QTest::newRow("no type item") << Build(RemoteState, ItemB('0', 200))
                                      << "Modem type doesn't match. Do you want to continue ?";
    }
    void modemCheck()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, question);
        Rig rig(true, 0);
        rig.modem->Version = 200;
        rig.Node('B', '0', "1");
        // The answer is No, so a question that should not have come up would also stop the
        // transfer and show in the commands and the port.
        RecordingAnswerer answers(MsgAnswer::No);
        rig.transfer.TransmitValues();
        rig.transfer.Received(answer);
        QCOMPARE(answers.Texts(), question.isEmpty() ? QStringList() : QStringList{question});
        // A modem the user refused is sent nothing more, and the port closes.
        QCOMPARE(rig.port.commands,
                 question.isEmpty() ? QList<int>({RemoteState, Parameters}) : QList<int>{RemoteState});
        QCOMPARE(rig.port.open, question.isEmpty());
        QCOMPARE(rig.transfer.TransferActive(), question.isEmpty());
    }

    // An answer 1 or 8 is the modem saying it is in its remote state, in any
    // phase: its status line and the modem check for 1. Only the phases 2, 3,
    // 5 and 13 have a request to follow it. Unasked, it leaves the wait of
    // the request at hand running: the timer stops only with the port.
    void remoteAnswerInAnyPhase_data()
    {
        // -1 leaves the phase alone; any other number is written into the network before the
        // answer is fed in.
        QTest::addColumn<int>("phase"); // -1: as the transfer left it (0)
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("reply"); // to the question
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("goesOn");
        const QString typeQuestion = "Modem type doesn't match. Do you want to continue ?";
        // This row and the next differ only in the reply, which alone decides whether the transfer
        // goes on or the port closes.
        QTest::newRow("answer 1, phase 0, other type, Yes")
            << -1 << Remote("KX200", 3) << int(MsgAnswer::Yes) << QStringList{typeQuestion}
            << true;
        QTest::newRow("answer 1, phase 0, other type, No")
            << -1 << Remote("KX200", 3) << int(MsgAnswer::No) << QStringList{typeQuestion}
            << false;
        // Answer 8 carries no type, so there is nothing to ask about. The reply is No so that a
        // needless question would break the row.
        QTest::newRow("answer 8, phase 0") << -1 << Build(InRemoteState) << int(MsgAnswer::No)
                                           << QStringList() << true;
        QTest::newRow("answer 1, phase 9 (test message), same modem")
            << 9 << Remote("KX100", 3) << int(MsgAnswer::No) << QStringList() << true;
        QTest::newRow("answer 8, phase 9") << 9 << Build(InRemoteState) << int(MsgAnswer::No)
                                           << QStringList() << true;
    }
    void remoteAnswerInAnyPhase()
    {
        QFETCH(int, phase);
        QFETCH(QByteArray, answer);
        QFETCH(int, reply);
        QFETCH(QStringList, questions);
        QFETCH(bool, goesOn);
        Rig rig(true, 0);
        rig.Node('B', '0', "1");
        RecordingAnswerer answers{MsgAnswer(reply)};
        rig.transfer.ReceiveValues();
        rig.transfer.Received(Remote("KX100", 3));
        rig.transfer.Received(Build(RequestParameters, ItemB('0', 9)));
        // The values are in; the normal-state request waits for its answer.
        QCOMPARE(rig.port.commands, QList<int>({RemoteState, RequestParameters, NormalState}));
        // The wait that the unasked answer must leave running, unless the user refuses the modem.
        QVERIFY(rig.transfer.tilasiirto.isActive());
        // The transfer keeps its phase in the network, so it can be moved from here without
        // playing through the steps that lead to it.
        if (phase >= 0)
            rig.net.TransferPhase = phase;
        // Only the lines added from here on are compared.
        const int before = int(rig.board.lines.size());
        rig.transfer.Received(answer);
        QCOMPARE(answers.Texts(), questions);
        QCOMPARE(rig.transfer.tilasiirto.isActive(), goesOn);
        // Unchanged in all rows: an answer nobody asked for sets off no new request, and a refusal
        // sends none either.
        QCOMPARE(rig.port.commands, QList<int>({RemoteState, RequestParameters, NormalState}));
        QCOMPARE(rig.port.open, goesOn);
        QCOMPARE(rig.board.lines.mid(before),
                 goesOn ? QStringList{"Modem turned to remote state response"}
                        : QStringList{"Close port"});
        if (goesOn) {
            // The normal-state answer still ends it.
            rig.transfer.Received(Build(NormalState));
            QVERIFY(!rig.port.open);
        }
        // Inactive in both cases, by the refusal or by the normal-state answer just fed in.
        QVERIFY(!rig.transfer.TransferActive());
    }

    // The answer timer runs from the moment the port wrote the request, not
    // from the tick that queued it; and it never fires early.
    void answerTimedFromTheWrite()
    {
        // A port whose Write() returns at once and does the writing 150 ms later. With a timeout
        // of 400 ms, a timer started at the queueing would run out only 250 ms after the real
        // write, and the check at the end would fail.
        class SlowPort : public TransferPort
        {
        public:
            bool Open(const QByteArray&) override { return open = true; }
            void Close() override { open = false; }
            void Write(const QByteArray&) override
            {
                // The port's tick comes a good while after the queueing.
                QTimer::singleShot(150, [this] {
                    // The clock starts before the transfer is told, so the time measured cannot
                    // come out shorter than the transfer's own wait.
                    wroteAt.start();
                    if (transfer)
                        transfer->Written();
                });
            }
            bool open = false;
            // Set after construction, because the transfer needs the port first; null until then.
            ConfigTransfer* transfer = nullptr;
            QElapsedTimer wroteAt;
        } port;
        ModemNetwork net;
        net.SingleMode = true;
        auto* modem = new Modem;
        net.Append(modem);
        net.ActiveModem = modem;
        Lines board;
        ConfigTransfer transfer(net, port, board);
        port.transfer = &transfer;
        const int timeout = 400;
        transfer.SetAnswerTimeout(timeout);
        // -1 remains if no message ever came, and -2 means it came before anything was written.
        // Both are below the timeout and fail the last check.
        qint64 waited = -1;
        // The message box at the timeout is the moment to measure. The answerer is called in place
        // of the box and notes the time since the last write.
        const MessageAnswerer previous = SetMessageAnswerer([&](const MessageRequest&) {
            waited = port.wroteAt.isValid() ? port.wroteAt.elapsed() : -2;
            return MsgAnswer::Ok;
        });
        transfer.ReceiveValues();
        // Runs the event loop, without which neither the port's delay nor the answer timer would
        // fire.
        QTRY_VERIFY_WITH_TIMEOUT(!transfer.TransferActive(), 5000);
        // Put back before the checks: a failing one leaves the function, and the answerer refers
        // to its local variables.
        SetMessageAnswerer(previous);
        QCOMPARE(board.lines.last(), QString("Close port"));
        QVERIFY2(waited >= timeout, qPrintable(QString("timed out %1 ms after the write").arg(waited)));
    }

    void staleBytesAndOtherEdges()
    {
        Rig rig(true, 0);
        rig.Node('B', '9', "1"); // factory parameters only
        RecordingAnswerer answers;
        // Bytes while no transfer runs are dropped, not kept for the next one.
        rig.transfer.Received(QByteArray("$\x01\0S0KX1", 8));
        // Had the eight bytes been kept, the next answer would be read behind them and the modem
        // check could not find its type.
        rig.transfer.TransmitValues();
        rig.transfer.Received(Remote("KX100/1", 3));
        // Nothing before the factory node: goes on as if all were accepted.
        QCOMPARE(rig.board.lines.mid(rig.board.lines.size() - 2),
                 QStringList({"No parameters to send", "Save parameters to modem"}));
        // The save request is out and waits for its answer, though no parameter was sent.
        QVERIFY(rig.transfer.tilasiirto.isActive());
        rig.transfer.Received(Build(SaveParameters, ItemB('0', 1)));
        rig.transfer.Received(Build(NormalState));
        QVERIFY(!rig.transfer.TransferActive());
        QVERIFY(!rig.port.open);
        // Phase 0 is the resting state that the next transfer starts from.
        QCOMPARE(rig.transfer.TransferPhase(), 0);
    }

    // A protocol text read from a file that no list item has: no frame with
    // a made-up index goes out.
    void protocolWithoutIndex()
    {
        // Not in single mode, so the protocol has its turn once the parameters are accepted.
        Rig rig(false, 0);
        rig.Node('B', '0', "1");
        rig.net.Project.ProtocolText = "Other protocol";
        RecordingAnswerer answers;
        rig.transfer.TransmitValues();
        rig.transfer.Received(Remote("KX100", 3));
        rig.transfer.Received(Build(Parameters, ItemK('0')));
        QCOMPARE(answers.Texts(), QStringList{"Protocol error"});
        QCOMPARE(rig.board.lines.mid(rig.board.lines.size() - 2),
                 QStringList({"Send protocol error", "Turn modem to normalstate"}));
        // NormalState follows Parameters directly: neither the protocol nor the save command was
        // sent.
        QCOMPARE(rig.port.commands, QList<int>({RemoteState, Parameters, NormalState}));
    }

    void savedRoutesClearTheMark()
    {
        Rig rig(false, 0);
        rig.Node('B', '0', "1");
        rig.net.Master = rig.modem;
        rig.modem->RouteText = "tyhja0 ";
        // Set beforehand so that its clearing can be seen at the end.
        rig.modem->SetHighlight(true);
        RecordingAnswerer answers;
        // Each answer fed in below lets the next step go out: parameters, protocol, saving the
        // parameters, then the routes. Leaving one out would stop the chain there.
        rig.transfer.TransmitValues();
        rig.transfer.Received(Remote("KX100", 3));
        rig.transfer.Received(Build(Parameters, ItemK('0')));
        rig.transfer.Received(Build(ProtocolInfo, ItemB('0', 0)));
        rig.transfer.Received(Build(SaveParameters, ItemB('0', 1)));
        // With no route to send, the transfer still waits for the SaveRoutes answer, and that
        // answer clears the mark.
        QCOMPARE(rig.board.lines.last(), QString("No source route to send"));
        rig.transfer.Received(Build(SaveRoutes));
        QVERIFY(!rig.modem->Highlight);
        QCOMPARE(rig.port.commands.last(), int(NormalState));
    }
};

// No widgets are needed: the transfer is a plain class and its questions go to the answerer. The
// timers only need the core event loop.
QTEST_GUILESS_MAIN(TstTransferAnswers)
#include "tst_transferanswers.moc"
