// The board's configuration transfer: its commands and the port's ticks pass
// through to ConfigTransfer; this file is the board's side of it.
#include "designer/board/boardtransfer.h"

#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "platform/codepage.h"
#include "serial/comm95.h"


BoardTransfer::BoardTransfer(Tpiirtopohja& board)
    : board_(board), transfer_(new ConfigTransfer(board, *this, *this))
{
    QObject::connect(board_.CommPort1, &TCommPort::tulleet_merkit, transfer_.get(),
                     [this](TCommPort* p) { transfer_->Received(p->TakeReceived()); });
    QObject::connect(board_.CommPort1, &TCommPort::lahteneet_merkit, transfer_.get(),
                     [this](TCommPort*) { transfer_->Written(); });
}

BoardTransfer::~BoardTransfer()
{
    // Closing the board closes its port whatever the transfer is doing.
    transfer_.reset();
    board_.CommPort1->SetActive(false);
}

bool BoardTransfer::Open(const QByteArray& settings)
{
    if (!board_.SetPortSettings(settings))
        return false;
    // A refused number leaves the port on its previous one, as it stands.
    board_.SetPortNumber(board_.PortNumber);
    // Every request waits for its answer: a USB adapter must not hold it back.
    board_.CommPort1->SetLowLatency(true);
    board_.CommPort1->SetActive(true);
    return board_.CommPort1->IsOpen();
}

void BoardTransfer::Close()
{
    board_.CommPort1->SetActive(false);
}

void BoardTransfer::Write(const QByteArray& frame)
{
    board_.CommPort1->QueueWrite(frame);
}

void BoardTransfer::ShowStatus(const QString& text, int mode)
{
    board_.ShowStatus(text, mode);
}

bool BoardTransfer::UpdateRoutes()
{
    board_.Reitit1Click();
    return !board_.RouteError;
}

void BoardTransfer::ShowProperties(Modem* modem, bool rebuild)
{
    if (!ominaisuus)
        return;
    if (rebuild || ominaisuus->Modem != modem)
        ominaisuus->ShowModem(modem);
    else
        ominaisuus->show();
}

void BoardTransfer::HideProperties()
{
    if (ominaisuus)
        ominaisuus->hide();
}

void BoardTransfer::ShowReceivedValue(char type, char cls, const QByteArray& value, int index)
{
    (void)cls;
    if (ominaisuus)
        ominaisuus->ShowReceivedValue(index, type, value);
}

void BoardTransfer::ModemChanged(Modem* modem)
{
    if (TKuvio* figure = board_.FigureOf(modem))
        figure->SetHighlight(modem->Highlight);
    // Received values: an open property table shows them at once.
    emit board_.Events().NetworkChanged();
}

void BoardTransfer::TestAnswer(const QByteArray& frame)
{
    board_.TestAnswer(frame);
}
