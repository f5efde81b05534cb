// The configuration transfer's answer handling: whatever a modem sends
// (garbage, answers of any command with a right CRC, split anywhere across
// ticks), the answer timer, the port's write reports and the board closing,
// in any order, at any security level, in both routing types, with terminal
// addresses as a file may hold them. No crash, hang or leak; nothing is
// written to a closed port, a running transfer has its port open, and
// closing the board leaves it closed.
//
// Input: four setup bytes (see Setup), the terminal address of modem A, then
// operations of one byte each (low three bits the kind, the rest an argument)
// with the bytes they take.
#include "designer/protocol/configframe.h"
#include "designer/protocol/configtransfer.h"
#include "designer/model/modemmodel.h"
#include "designer/protocol/routes.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace
{
class Input
{
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    QByteArray Bytes(size_t n)
    {
        n = std::min(n, size_ - std::min(pos_, size_));
        const QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class Port : public TransferPort
{
public:
    bool Open(const QByteArray&) override { return open = !refuse; }
    void Close() override { open = false; }
    void Write(const QByteArray& frame) override
    {
        if (!open || frame.size() < 6)
            abort();
    }
    bool open = false;
    bool refuse = false;
};

class Board : public TransferListener
{
public:
    explicit Board(ModemNetwork& net) : net_(net), routes_(net) {}
    void ShowStatus(const QString&, int) override {}
    bool UpdateRoutes() override
    {
        routes_.Reitit1Click();
        return !net_.RouteError;
    }

private:
    ModemNetwork& net_;
    CRoutes routes_;
};

Modem* AddModem(ModemNetwork& net, uint16_t address, const QByteArray& terminal, uint8_t layout)
{
    static const char kKinds[] = "BWMRS";
    auto* m = new Modem;
    m->Name = "M" + QByteArray::number(address);
    m->TypeName = "KX100";
    m->Version = 3;
    m->Settings = "9600,8,N,1";
    m->ModemAddress = address;
    m->TerminalAddress = terminal;
    const int ordinary = layout & 3;
    const int factory = (layout >> 2) & 3;
    for (int i = 0; i < ordinary + factory; ++i) {
        const char kind = kKinds[((layout >> 4) + i) % 5];
        m->SetParameter(kind, i < ordinary ? '0' : '9', "1", uint8_t(i != 1), true);
    }
    net.Append(m);
    return m;
}

// One item of each type as the walk counts it, its bytes taken from the input.
QByteArray Item(Input& in)
{
    static const char kTypes[] = "ABJKMNRSWL";
    const char type = kTypes[in.Byte() % 10];
    QByteArray item(1, type);
    if (type == 'L')
        return item;
    item.append(char(in.Byte()));
    switch (type) {
    case 'A': item += in.Bytes(4) + '\0'; break;
    case 'B': case 'M': case 'R': item += in.Bytes(1) + '\0'; break;
    case 'J': case 'W': item += in.Bytes(2) + '\0'; break;
    case 'K': break;
    case 'N': {
        const uint8_t length = in.Byte() % 24;
        item.append(char(length));
        item += in.Bytes(length) + '\0';
        break;
    }
    case 'S': item += in.Bytes(in.Byte() % 12).replace('\0', '/') + '\0'; break;
    }
    return item;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_configtransfer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    Input in(data, size);
    // Setup: bit 0 single-modem mode, 1 security level 9, 2 virtual routing,
    // 3 the transfer's modem is A (else the master), 4 mobile routes, 5
    // hexadecimal addresses, 6 B is a mobile, 7 the port does not open.
    const uint8_t setup = in.Byte();
    const uint8_t layout = in.Byte();
    const QByteArray terminal = in.Bytes(in.Byte() % 16);

    ModemNetwork net;
    net.SingleMode = setup & 1;
    net.SecurityLevel = setup & 2 ? 9 : 0;
    net.Project.RoutingType = setup & 4 ? 1 : 0;
    net.MobileRoutes = setup & 16;
    net.Project.AddressFormat = setup & 32 ? 1 : 0;
    Modem* master = AddModem(net, 1, "100", layout);
    Modem* a = AddModem(net, 7, terminal, layout);
    Modem* b = AddModem(net, 9, "2000", layout);
    net.MakeMaster(master);
    a->RouteParent = master;
    if (setup & 64) {
        b->IsMobile = true;
        b->MobileParent = a;
    } else {
        b->RouteParent = a;
    }
    net.ActiveModem = setup & 8 ? a : master;
    net.RoutesStale = true;

    Port port;
    port.refuse = setup & 128;
    Board board(net);
    ConfigTransfer transfer(net, port, board);
    transfer.SetAnswerTimeout(0); // fired only here, when it runs
    MsgAnswer answer = MsgAnswer::Yes;
    const MessageAnswerer previous =
        SetMessageAnswerer([&answer](const MessageRequest&) { return answer; });

    while (!in.AtEnd()) {
        const uint8_t op = in.Byte();
        const int arg = op >> 3;
        switch (op & 7) {
        case 0:
            transfer.TransmitValues();
            break;
        case 1:
            transfer.ReceiveValues();
            break;
        case 2:
            transfer.Received(in.Bytes(size_t(arg)));
            break;
        case 3: {
            const uint8_t command = in.Byte();
            const QByteArray frame = ConfigFrame::Build(command, in.Bytes(size_t(arg)));
            const qsizetype cut = in.Byte() % (frame.size() + 1);
            transfer.Received(frame.left(cut));
            transfer.Received(frame.mid(cut));
            break;
        }
        case 4: {
            const uint8_t command = in.Byte();
            QByteArray items;
            for (int i = 0; i < arg % 8; ++i)
                items += Item(in);
            transfer.Received(ConfigFrame::Build(command, items));
            break;
        }
        case 5:
            if (transfer.tilasiirto.isActive())
                transfer.tilasiirtoTimer();
            break;
        case 6:
            transfer.Written();
            break;
        case 7:
            if (arg % 4 == 0)
                transfer.Abort();
            else if (arg % 4 == 1)
                net.TransferPhase = 9; // a test message went out
            else
                answer = answer == MsgAnswer::Yes ? MsgAnswer::No : MsgAnswer::Yes;
            break;
        }
        if (net.TransferActive && !port.open)
            abort();
    }
    transfer.Abort();
    if (port.open || net.TransferActive)
        abort();
    SetMessageAnswerer(previous);
    return 0;
}
