#include "designer/protocol/configtransfer.h"

#include "designer/model/modemmodel.h"
#include "platform/codepage.h"
#include "platform/message.h"

using namespace ConfigFrame;

ConfigTransfer::ConfigTransfer(ModemNetwork& model, TransferPort& port, TransferListener& listener,
                               QObject* parent)
    : QObject(parent), model_(model), port_(port), listener_(listener)
{
    tilasiirto.setInterval(AnswerTimeoutMs);
    tilasiirto.setSingleShot(true);
    // A coarse timer may fire 5 % early: 300 ms of the modem's time.
    tilasiirto.setTimerType(Qt::PreciseTimer);
    connect(&tilasiirto, &QTimer::timeout, this, &ConfigTransfer::tilasiirtoTimer);
}

bool ConfigTransfer::TransferActive() const
{
    return model_.TransferActive;
}

int ConfigTransfer::TransferPhase() const
{
    return model_.TransferPhase;
}

void ConfigTransfer::Status(const QString& text, int mode)
{
    listener_.ShowStatus(text, mode);
}

void ConfigTransfer::SetAnswerTimeout(int ms)
{
    answerTimeoutMs_ = ms;
    tilasiirto.setInterval(ms);
}

void ConfigTransfer::StartAnswerTimer()
{
    answerClock_.start();
    tilasiirto.start(answerTimeoutMs_);
}

void ConfigTransfer::Queue(const QByteArray& frame)
{
    awaiting_ = CommandOf(frame);
    port_.Write(frame);
    // Every request waits for its answer, so a modem that falls silent at
    // any step ends the transfer instead of leaving the port open. Timed
    // from here until the port reports the write (a port that drops it
    // never does).
    StartAnswerTimer();
}

void ConfigTransfer::Written()
{
    if (tilasiirto.isActive())
        StartAnswerTimer();
}

// ------------------------------------------------------------------ commands

void ConfigTransfer::TransmitValues()
{
    if (model_.TransferActive || !model_.ActiveModem)
        return;
    if (!model_.SingleMode && !listener_.UpdateRoutes())
        return;
    modem_ = model_.ActiveModem;
    model_.TransferPhase = model_.SecurityLevel == 9 ? 13 : 3;
    if (!OpenRemoteState())
        return;
    Status(FromCp1252(modem_->Name), 2);
    model_.CurrentModem = nullptr;
}

void ConfigTransfer::ReceiveValues()
{
    if (model_.TransferActive || !model_.ActiveModem)
        return;
    modem_ = model_.ActiveModem;
    model_.TransferPhase = 2;
    OpenRemoteState();
}

bool ConfigTransfer::OpenRemoteState()
{
    if (!modem_)
        modem_ = model_.ActiveModem;
    if (!modem_)
        return false;
    // Bytes left from an earlier conversation must not prefix the first answer.
    receiver_.Clear();
    closing_ = false;
    const bool open = port_.Open(modem_->Settings);
    Status(QStringLiteral("Opening port"));
    if (!open) {
        // Nothing could reach the modem; waiting 6 s for the timer helps no one.
        Status(QStringLiteral("Close port"), 1);
        End();
        return false;
    }
    Queue(RemoteStateRequest());
    model_.TransferActive = true;
    Status(QStringLiteral("Turn modem to remotestate"));
    listener_.TransferStateChanged();
    return true;
}

void ConfigTransfer::SendNormalState()
{
    Queue(NormalStateRequest());
    Status(QStringLiteral("Turn modem to normalstate"));
}

int ConfigTransfer::FirstFactoryIndex() const
{
    const auto& nodes = modem_->Parameters();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].Class == '9')
            return int(i);
    return -1;
}

void ConfigTransfer::SendParameters()
{
    const auto& nodes = modem_->Parameters();
    const int end = FirstFactoryIndex() < 0 ? int(nodes.size()) : FirstFactoryIndex();
    QByteArray items;
    sentItems_ = 0;
    for (int i = 0; i < end; ++i) {
        const QByteArray item = ParameterItem(nodes[size_t(i)].Kind, nodes[size_t(i)].Class,
                                              nodes[size_t(i)].Value);
        sentItems_ += item.isEmpty() ? 0 : 1;
        items.append(item);
    }
    if (sentItems_ == 0) {
        // A type with factory parameters only: nothing to send, nothing refused.
        Status(QStringLiteral("No parameters to send"));
        HandleParameterAnswer(Build(Parameters), false);
        return;
    }
    Queue(Build(Parameters, items));
    Status(QStringLiteral("Parameters send to modem"));
}

void ConfigTransfer::SendFactoryParameters()
{
    const int first = FirstFactoryIndex();
    if (first < 0)
        return SendParameters();
    const auto& nodes = modem_->Parameters();
    QByteArray items;
    sentItems_ = 0;
    for (size_t i = size_t(first); i < nodes.size() && nodes[i].Class == '9'; ++i) {
        const QByteArray item = ParameterItem(nodes[i].Kind, nodes[i].Class, nodes[i].Value);
        sentItems_ += item.isEmpty() ? 0 : 1;
        items.append(item);
    }
    Queue(Build(FactoryParameters, items));
    Status(QStringLiteral("Parameters send to modem"));
}

void ConfigTransfer::RequestParameters()
{
    Queue(RequestParametersRequest());
    Status(QStringLiteral("Request parameter from modem"));
}

void ConfigTransfer::RequestFactoryParameters()
{
    factoryAsked_ = true;
    Queue(RequestFactoryParametersRequest());
    Status(QStringLiteral("Request factory parameter from modem"));
}

void ConfigTransfer::SaveParametersToEeprom()
{
    Queue(SaveParametersRequest());
    Status(QStringLiteral("Save parameters to modem"));
}

void ConfigTransfer::SendProtocolInfo()
{
    const ProjectRecord& p = model_.Project;
    // A protocol text that no list item has (read from a file) has no index.
    const int addressType = p.ProtocolIndex();
    if (addressType < 0 || addressType >= ProjectRecord::ProtocolCount
        || p.NetworkId.size() > ProjectRecord::NetworkIdLimit || p.NetworkId.contains('\0')) {
        ProtocolError();
        return;
    }
    Queue(ProtocolInfoRequest(uint8_t(addressType), IsVirtualRouting(p) ? 1 : 0,
                              modem_->ModemAddress, p.NetworkId));
    Status(QStringLiteral("Send protocol info to modem"));
}

void ConfigTransfer::ProtocolError()
{
    Status(QStringLiteral("Send protocol error"), 1);
    ShowError(QStringLiteral("Protocol error"));
    EndWithNormalState();
}

void ConfigTransfer::SendAddressOffsetLength()
{
    const ProjectRecord& p = model_.Project;
    Queue(OffsetLengthRequest(uint8_t(p.Offset), uint8_t(p.Length)));
    Status(QStringLiteral("Send M (offset) and N (length) info to modem"));
}

void ConfigTransfer::RemoveSourceRoutes()
{
    Queue(RemoveSourceRoutesRequest());
    Status(QStringLiteral("Remove source routings from slave modem"));
}

// ------------------------------------------------------------------ endings

void ConfigTransfer::End()
{
    tilasiirto.stop();
    port_.Close();
    model_.TransferActive = false;
    model_.TransferPhase = 0;
    closing_ = false;
    factoryAsked_ = false;
    awaiting_ = -1;
    RouteQueue.clear();
    RouteIndex = 0;
    receiver_.Clear();
    modem_ = nullptr;
    listener_.TransferStateChanged();
}

void ConfigTransfer::EndWithNormalState()
{
    model_.TransferPhase = 0;
    RouteQueue.clear();
    closing_ = true;
    SendNormalState();
}

void ConfigTransfer::EndAtOnce()
{
    End();
    Status(QStringLiteral("Close port"), 1);
}

void ConfigTransfer::Abort()
{
    if (model_.TransferActive || tilasiirto.isActive())
        End();
}

void ConfigTransfer::tilasiirtoTimer()
{
    const qint64 left = answerTimeoutMs_ - answerClock_.elapsed();
    if (answerClock_.isValid() && left > 0) {
        tilasiirto.start(int(left)); // fired before its time
        return;
    }
    tilasiirto.stop();
    const bool quiet = closing_;
    port_.Close();
    if (!quiet)
        ShowError(QStringLiteral("Modem doesn't response. Check powersupply and RS cable !!"));
    if (!quiet)
        Status(QStringLiteral("Modem didn't response"));
    Status(QStringLiteral("Close port"), 1);
    End();
}

// ------------------------------------------------------------------ answers

void ConfigTransfer::Received(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (!model_.TransferActive) {
        receiver_.Clear();
        return;
    }
    receiver_.Append(bytes);
    // A message box shown while a frame is handled lets the port tick on;
    // those bytes wait until the frame at hand is done.
    if (handling_)
        return;
    handling_ = true;
    QByteArray frame;
    Receiver::Result result;
    while (model_.TransferActive && (result = receiver_.Next(frame)) != Receiver::Result::None) {
        if (result == Receiver::Result::CrcError) {
            uint16_t computed = 0, carried = 0;
            CheckFrameCrc(frame, &computed, &carried);
            // What follows on the line is not to be trusted, nor sent to.
            EndAtOnce();
            ShowError(QString::fromLatin1(CrcErrorText(computed, carried)));
            continue;
        }
        HandleFrame(frame);
    }
    if (!model_.TransferActive)
        receiver_.Clear();
    handling_ = false;
}

void ConfigTransfer::HandleFrame(const QByteArray& frame)
{
    const int command = CommandOf(frame);
    if (command == TestMessage) {
        listener_.TestAnswer(frame);
        return;
    }
    if (!modem_)
        return; // a test on a port that no transfer of ours opened
    if (!model_.Contains(modem_)) {
        // Its modem is gone; nothing of the answer may be written anywhere.
        End();
        return;
    }
    switch (command) {
    case NormalState:
        Status(QStringLiteral("Modem to normal state response"));
        End();
        Status(QStringLiteral("Serial port closed"), 1);
        return;
    case RemoteState:
        HandleRemoteAnswer(frame, true);
        return;
    case InRemoteState:
        HandleRemoteAnswer(frame, false);
        return;
    case Parameters:
        Status(QStringLiteral("Parameter request response"));
        HandleParameterAnswer(frame, false);
        return;
    case FactoryParameters:
        Status(QStringLiteral("Factory parameter request response"));
        HandleParameterAnswer(frame, true);
        return;
    case ConfigFrame::RequestParameters:
        Status(QStringLiteral("Parameter request response"));
        HandleValues(frame, false);
        return;
    case ConfigFrame::RequestFactoryParameters:
        Status(QStringLiteral("Factory parameter request response"));
        HandleValues(frame, true);
        return;
    case ProtocolInfo:
        Status(QStringLiteral("Protocol send response"));
        HandleProtocolAnswer(frame);
        return;
    case OffsetLength:
        tilasiirto.stop();
        Status(QStringLiteral("Address M (offset) and N (length) values send response"));
        SaveParametersToEeprom();
        return;
    case SaveParameters:
        Status(QStringLiteral("Parameter saved to eeprom response"));
        HandleSaveAnswer(frame);
        return;
    case NextSourceRoute:
        Status(QStringLiteral("route response OK"));
        HandleRouteAnswer(frame, false);
        return;
    case NextVirtualRoute:
        Status(QStringLiteral("Virtualroute response"));
        HandleRouteAnswer(frame, true);
        return;
    case SaveRoutes:
        tilasiirto.stop();
        Status(QStringLiteral("Routes saved to eeprom response"));
        SendNormalState();
        if (modem_->Highlight) {
            // Its changed route table is in the modem now.
            modem_->SetHighlight(false);
            listener_.ModemChanged(modem_);
        }
        return;
    case ConfigFrame::RemoveSourceRoutes:
        tilasiirto.stop();
        Status(QStringLiteral("Source Routes removed from slave modem"));
        SendNormalState();
        return;
    case CrcErrorAnswer:
        // The modem could not read us; another frame would fare no better.
        Status(QStringLiteral("CRC error in transferer response"));
        EndAtOnce();
        ShowError(QStringLiteral("CRC Error in PC <-> modem message"));
        return;
    case UnknownCommand:
        tilasiirto.stop();
        ShowError(QStringLiteral("Unknown command was send to modem"));
        EndWithNormalState();
        return;
    default:
        return; // 13, 14, 16 and 20 and above are not answers
    }
}

void ConfigTransfer::HandleRemoteAnswer(const QByteArray& frame, bool checkModem)
{
    // Only the remote-state request waits for this answer. Sent unasked
    // while a later request waits, it must not end that wait: the answer to
    // that request may still be lost.
    if (awaiting_ == RemoteState)
        tilasiirto.stop();
    // A modem the user refused is sent nothing more.
    if (checkModem && !ModemMatches(frame)) {
        EndAtOnce();
        return;
    }
    Status(QStringLiteral("Modem turned to remote state response"));
    switch (model_.TransferPhase) {
    case 2:
        RequestParameters();
        break;
    case 3:
        SendParameters();
        break;
    case 13:
        SendFactoryParameters();
        break;
    case 5:
        if (IsVirtualRouting(model_.Project))
            SendVirtualRoutes(true);
        else
            SendSourceRoutes(true);
        break;
    }
}

bool ConfigTransfer::ModemMatches(const QByteArray& frame)
{
    // The 'S' item at offset 3: type text up to '/', then after its 0 byte
    // the next item's value byte is the software version.
    QByteArray type;
    int version = -1;
    if (frame.size() > 5 && frame.at(3) == 'S') {
        const int zero = frame.indexOf('\0', 5);
        const int lastItemByte = int(frame.size()) - 4; // before 'L' and the CRC
        if (zero >= 0 && zero <= lastItemByte) {
            QByteArray text = frame.mid(5, zero - 5);
            const int slash = text.indexOf('/');
            type = slash < 0 ? text : text.left(slash);
            if (zero + 3 <= lastItemByte && frame.at(zero + 1) != 'L')
                version = uint8_t(frame.at(zero + 3));
        }
    }
    QString question;
    if (type.isEmpty() || type.compare(modem_->TypeName, Qt::CaseInsensitive) != 0)
        question = QStringLiteral("Modem type doesn't match. Do you want to continue ?");
    else if (version != modem_->Version)
        question = QStringLiteral("Softvare version is different. Continue Anyway ?");
    if (question.isEmpty())
        return true;
    return MessageBox(question, QString(), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

void ConfigTransfer::HandleParameterAnswer(const QByteArray& frame, bool factory)
{
    tilasiirto.stop();
    QList<Item> items;
    // An answer that does not account for every parameter sent confirms nothing.
    if (!ReadItems(frame, items) || items.size() != sentItems_) {
        Status(factory ? QStringLiteral("Factory parameter error")
                       : QStringLiteral("Parameter error"));
        EndWithNormalState();
        return;
    }
    for (const Item& item : items) {
        if (item.Type != 'K') {
            ParameterError(items, factory);
            return;
        }
    }
    if (factory)
        SendParameters();
    else if (model_.SingleMode)
        SaveParametersToEeprom();
    else
        SendProtocolInfo();
}

void ConfigTransfer::ParameterError(const QList<Item>& items, bool factory)
{
    Status(factory ? QStringLiteral("Factory parameter error") : QStringLiteral("Parameter error"));
    EndWithNormalState();
    listener_.ShowProperties(modem_, false);
    int index = factory ? 1001 : 1;
    for (const Item& item : items)
        listener_.ShowReceivedValue(item.Type, item.Class, item.Text, index++);
}

void ConfigTransfer::HandleValues(const QByteArray& frame, bool factory)
{
    if (factory) {
        // Factory values nobody asked for (below level 9, or said twice)
        // write nothing and ask nothing; the transfer goes on as it was.
        if (!factoryAsked_)
            return;
        factoryAsked_ = false;
    }
    tilasiirto.stop();
    QList<Item> items;
    const auto& nodes = modem_->Parameters();
    const int first = factory ? FirstFactoryIndex() : 0;
    // A type without factory nodes has no first one: only an answer without
    // items fits it.
    bool fits = ReadItems(frame, items)
                && (items.isEmpty()
                    || (first >= 0 && first + items.size() <= int(nodes.size())));
    // Each value must land on a node of its own kind; nothing is appended.
    for (int i = 0; fits && i < items.size(); ++i)
        fits = items[i].Type == nodes[size_t(first + i)].Kind;
    if (!fits) {
        Status(factory ? QStringLiteral("Factory parameter error")
                       : QStringLiteral("Parameter error"));
        EndWithNormalState();
        return;
    }
    listener_.HideProperties();
    if (!items.isEmpty()) {
        modem_->ClearParameters(false);
        if (factory) {
            // Step over the ordinary nodes unchanged to the first factory node.
            const std::vector<ParameterNode> before(nodes.begin(), nodes.begin() + first);
            for (const ParameterNode& n : before)
                modem_->SetParameter(n.Kind, n.Class, n.Value, n.Flag, true);
        }
        for (const Item& item : items)
            modem_->SetParameter(item.Type, item.Class, item.Text, 1, factory);
        model_.Modified = true;
        listener_.ModemChanged(modem_);
    }
    model_.TransferPhase = 0;
    model_.CurrentModem = modem_;
    if (!factory && model_.SecurityLevel == 9) {
        RequestFactoryParameters();
        return;
    }
    listener_.ShowProperties(modem_, true);
    SendNormalState();
}

void ConfigTransfer::HandleProtocolAnswer(const QByteArray& frame)
{
    tilasiirto.stop();
    uint8_t value = 0;
    if (!FirstValueByte(frame, value)) {
        ProtocolError();
        return;
    }
    if (value == 0)
        SaveParametersToEeprom();
    else
        SendAddressOffsetLength();
}

void ConfigTransfer::HandleSaveAnswer(const QByteArray& frame)
{
    tilasiirto.stop();
    uint8_t value = 0;
    // An answer without its item does not say that anything was saved.
    if (!FirstValueByte(frame, value) || value == 0) {
        ShowError(QStringLiteral("Error saving parameters to eeprom"));
        EndWithNormalState();
        return;
    }
    if (model_.SingleMode) {
        SendNormalState();
    } else if (IsVirtualRouting(model_.Project)) {
        if (modem_->HasRouteList())
            SendVirtualRoutes(true);
        else
            SendNormalState();
    } else if (modem_ == model_.Master) {
        SendSourceRoutes(true);
    } else {
        RemoveSourceRoutes();
    }
}

void ConfigTransfer::HandleRouteAnswer(const QByteArray& frame, bool isVirtual)
{
    uint8_t value = 0;
    // Without its item the answer confirms nothing: taken as "not stored".
    if (!FirstValueByte(frame, value))
        value = 0;
    if (value > 2)
        return; // not an answer this transfer knows; the timer still runs
    tilasiirto.stop();
    if (value == 1) {
        if (isVirtual)
            SendVirtualRoutes(false);
        else
            SendSourceRoutes(false);
        return;
    }
    if (value == 0)
        ShowError(isVirtual ? QStringLiteral("ERROR sending virtualrouteinfo to this modem !!")
                             : QStringLiteral("Error in sending routes to modem !!"));
    else
        ShowError(QStringLiteral("Routing NOT available in this modem version !!"));
    EndWithNormalState();
}
