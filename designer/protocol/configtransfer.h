#pragma once
// The configuration transfer: the request-and-answer conversation in which
// the drawing board writes a modem's configuration into the modem on its
// serial port (TransmitValues) or reads the parameters back (ReceiveValues).
//
// Driven by answers: each step queues one request and returns; the answer
// that the board's port delivers (Received) decides the next request. Nothing
// blocks; the answer timer ends a transfer whose modem falls silent. Main
// thread only.
#include "designer/protocol/configframe.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class Modem;
class ModemNetwork;

// The board's serial port as the transfer uses it.
class TransferPort
{
public:
    virtual ~TransferPort() = default;
    // Puts a modem type's serial settings and the board's port number onto
    // the port and opens it. False when it is not open afterwards (the port
    // has told the user why).
    virtual bool Open(const QByteArray& settings) = 0;
    virtual void Close() = 0;
    // Queues one whole frame; the port takes it over.
    virtual void Write(const QByteArray& frame) = 0;
};

// What the transfer needs of the board besides the model (which holds the
// project record, the security level and the mobile-route flag) and the port.
class TransferListener
{
public:
    virtual ~TransferListener() = default;
    // One line in the status popup; mode 1 starts its hide timer, mode 2 also
    // sets its caption from text.
    virtual void ShowStatus(const QString& text, int mode) = 0;
    // Brings the routes up to date; false when that stopped on an error.
    virtual bool UpdateRoutes() { return true; }
    // The properties dialog: show modem (rebuilt, or as it stands), hide it,
    // and put a value the modem refused into the control at index, in red.
    virtual void ShowProperties(Modem* modem, bool rebuild) { (void)modem, (void)rebuild; }
    virtual void HideProperties() {}
    virtual void ShowReceivedValue(char type, char cls, const QByteArray& value, int index)
    {
        (void)type, (void)cls, (void)value, (void)index;
    }
    // The modem's figure must show a change (values received, mark cleared).
    virtual void ModemChanged(Modem* modem) { (void)modem; }
    // A test message's answer (command 9) arrived.
    virtual void TestAnswer(const QByteArray& frame) { (void)frame; }
    // A transfer started or ended: the board enables its commands anew.
    virtual void TransferStateChanged() {}
};

class ConfigTransfer : public QObject
{
    Q_OBJECT

public:
    static constexpr int AnswerTimeoutMs = 6000;

    ConfigTransfer(ModemNetwork& model, TransferPort& port, TransferListener& listener,
                   QObject* parent = nullptr);

    // Transmit values and Receive values on the model's active modem, which
    // the transfer keeps as its modem until it ends. Nothing happens while a
    // transfer runs or without an active modem.
    void TransmitValues();
    void ReceiveValues();
    // Every batch of bytes the port delivered; dropped while no transfer runs.
    void Received(const QByteArray& bytes);
    // The port has written what was queued: the request's answer is timed
    // from here, not from the tick that queued it.
    void Written();
    // The board closes: the port is closed and the transfer forgotten.
    void Abort();

    bool TransferActive() const;
    int TransferPhase() const;
    Modem* TransferModem() const { return modem_; }
    // Tests shorten the answer time-out here.
    void SetAnswerTimeout(int ms);

    // The requests; each queues one frame, re-arms the answer timer and adds
    // its status line.
    bool OpenRemoteState();
    void SendNormalState();
    void SendParameters();
    void SendFactoryParameters();
    void RequestParameters();
    void RequestFactoryParameters();
    void SaveParametersToEeprom();
    void SendProtocolInfo();
    void SendAddressOffsetLength();
    void RemoveSourceRoutes();
    // Route senders: first true starts with the first entry; false sends the
    // next one, or the save-routes request after the last.
    void SendSourceRoutes(bool first);
    void SendVirtualRoutes(bool first);

    // The answer timer's handler.
    void tilasiirtoTimer(); // the transfer's answer timer

    // Encodes one source route text ("2000 2 5 9") as the items of its frame;
    // false when a word is not a number or the route is too long.
    bool EncodeSourceRoute(const QByteArray& text, QByteArray& items) const;
    // Encodes one route table line ("00000064 <-> 0001", "0003 <-> 0002").
    static bool EncodeVirtualRoute(const QByteArray& line, QByteArray& items);

    // The route entries of the running route transfer and the next one's index.
    QList<QByteArray> RouteQueue;
    int RouteIndex = 0;
    QTimer tilasiirto;

private:
    void Queue(const QByteArray& frame);
    void Status(const QString& text, int mode = 0);
    void HandleFrame(const QByteArray& frame);
    void HandleRemoteAnswer(const QByteArray& frame, bool checkModem);
    bool ModemMatches(const QByteArray& frame);
    void HandleParameterAnswer(const QByteArray& frame, bool factory);
    void ParameterError(const QList<ConfigFrame::Item>& items, bool factory);
    void HandleValues(const QByteArray& frame, bool factory);
    void HandleSaveAnswer(const QByteArray& frame);
    void HandleRouteAnswer(const QByteArray& frame, bool isVirtual);
    void HandleProtocolAnswer(const QByteArray& frame);
    // Ends after an error the board found: the modem is told to leave its
    // remote state, and the answer (or the timer) closes the port.
    void EndWithNormalState();
    // Ends where nothing more may be sent (the line is damaged, or the user
    // refused the modem): the port is closed at once.
    void EndAtOnce();
    void StartAnswerTimer();
    void ProtocolError();
    void End();
    void RouteTransmitError(bool isVirtual);
    int FirstFactoryIndex() const;

    ModemNetwork& model_;
    TransferPort& port_;
    TransferListener& listener_;
    ConfigFrame::Receiver receiver_;
    Modem* modem_ = nullptr;
    bool closing_ = false;    // the normal-state request of an error ending was sent
    bool handling_ = false;   // a frame is being handled (a message box may be open)
    int sentItems_ = 0;       // items of the last parameter frame
    bool factoryAsked_ = false; // request 18 waits for its answer
    int awaiting_ = -1;         // command of the last request queued
    int answerTimeoutMs_ = AnswerTimeoutMs;
    QElapsedTimer answerClock_; // since the request was written
};
