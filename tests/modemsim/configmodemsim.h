#pragma once
// A simulated modem for the configuration protocol: plays a modem's
// configuration firmware on the master side of a pseudo-terminal, in a
// thread of its own. It keeps a remote state, its parameters and factory
// parameters with an EEPROM copy, the protocol information, the address
// offset and length, source and virtual route tables, and answers test
// messages. Faults are chosen in the config.
//
// Its frame reading is its own (not the program's codec), so that a fault in
// one is not hidden by the same fault in the other.
#include "ptysim.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct SimParameter {
    char Kind = 'B';
    char Class = '0';
    QByteArray Value; // as the frame carries it: decimal text for B, R, W
    bool operator==(const SimParameter& o) const
    {
        return Kind == o.Kind && Class == o.Class && Value == o.Value;
    }
};

struct ConfigModemSimConfig {
    QByteArray typeText = "KX100/2.1 test";   // answer 1's 'S' text
    int version = 3;                          // answer 1's version byte
    QList<SimParameter> parameters;           // what answer 3 reports
    QList<SimParameter> factory;              // what answer 18 reports
    bool answerRemoteWith8 = false;           // answer 1 as "already in remote state"
    int saveResult = 1;                       // value byte of answer 6
    int routeResult = 1;                      // value byte of answers 4 and 10
    int needsOffset = 0;                      // value byte of answer 11
    QSet<int> refuse;                         // item indexes of a command 2 to reject
    QSet<int> refuseFactory;                  // item indexes of a command 17 to reject
    bool itemlessSaveAnswer = false;          // answer 6 carries no item

    enum class Fault {
        None,
        Silent,        // never answers
        QuietAfter,    // answers `count` requests, then never again
        BadCrc,        // the answer to command `onCommand` has a wrong CRC
        CrcAnswer,     // command `onCommand` is answered with 5
        UnknownAnswer, // command `onCommand` is answered with 19
    };
    Fault fault = Fault::None;
    int count = 0;
    int onCommand = -1;
    int faultCopies = 1;     // BadCrc, CrcAnswer: the faulty answer goes out this often
    // After its answer to command `unaskedAfter`, the modem sends an answer
    // `unasked` without items that nobody asked for.
    int unaskedAfter = -1;
    int unasked = 0;

    QByteArray prefix;       // sent in front of every answer (junk, a 0 byte)
    int pieces = 1;          // every answer goes out in this many pieces
    int pieceGapMs = 30;     // pause between pieces (longer than a port tick)
    int answerDelayMs = 0;   // time between a request's last byte and the answer
    bool pace = false;       // hold every byte for its wire time at `baud`
    int baud = 9600;

    // Test messages: the answer value per test number (default: the number
    // itself), and the modem addresses that never answer one.
    QMap<int, int> testAnswers;
    QSet<int> silentModems;
};

class ConfigModemSim : public PtySim
{
public:
    explicit ConfigModemSim(const ConfigModemSimConfig& config = ConfigModemSimConfig());
    ~ConfigModemSim() override; // stops the thread

    struct TestMessage {
        QList<uint16_t> path;
        int number = 0;
        bool crcOk = false;
    };
    // What the simulator saw and holds; safe to call while it runs.
    struct Report {
        QByteArray received;            // every byte from the PC
        QList<QByteArray> frames;       // every request frame, whole
        QList<int> commands;            // their commands, in order
        int badFrames = 0;              // requests with a wrong CRC
        int answers = 0;                // answers sent
        int sentBytes = 0;              // bytes of all answers, junk included
        bool remote = false;
        QList<SimParameter> parameters;
        QList<SimParameter> factory;
        QList<SimParameter> eeprom;     // copy made by the last save (6)
        QList<SimParameter> eepromFactory;
        int saves = 0;
        int addressType = -1;
        int routingType = -1;
        int modemAddress = -1;
        QByteArray networkId;
        int offset = -1;
        int length = -1;
        QList<QByteArray> sourceRoutes;  // 'N' item values (length byte on)
        QList<QByteArray> virtualRoutes; // the items of each entry
        int routeSaves = 0;
        int sourceRemoves = 0;
        QList<TestMessage> tests;
    };
    Report Snapshot() const;
    // Commands as text, "1 3 0", for compact comparisons in tests.
    QString CommandTrail() const;

private:
    void Run() override;
    void Take(const QByteArray& bytes);
    // 1 a test message (or a false start) was taken, 0 wait for more, -1 none.
    int TakeTestMessage();
    void Handle(const QByteArray& frame);
    void Answer(int command, const QByteArray& items);
    QByteArray ParametersAnswer(const QByteArray& frame, QList<SimParameter>& into,
                                const QSet<int>& refuse);
    void Send(const QByteArray& bytes);

    ConfigModemSimConfig config_;
    mutable std::mutex mutex_;
    Report report_;
    QByteArray buffer_;
    int request_ = -1; // command of the request being answered
};

// The sim's own item walk: length of a frame at bytes[0] == '$', 0 while
// incomplete, -1 when not a frame.
int SimFrameLength(const QByteArray& bytes);
// '$', command, 0, items, 'L', CRC.
QByteArray SimFrame(int command, const QByteArray& items);
// One parameter as an item of its kind.
QByteArray SimItem(const SimParameter& p);
