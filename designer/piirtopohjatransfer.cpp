// The board's configuration transfer: its commands and the port's ticks pass
// through to ConfigTransfer; this file is the board's side of it.
#include "designer/piirtopohjatransfer.h"

#include "designer/kuvio.h"
#include "designer/ominaisuus.h"
#include "designer/piirtopohja.h"
#include "designer/status.h"
#include "platform/codepage.h"
#include "serial/comm95.h"

#include <QPlainTextEdit>
#include <QTimer>

BoardTransfer::BoardTransfer(Tpiirtopohja& board)
    : board_(board), port_(new TCommPort(&board))
{
    // The board's port, as its form sets it.
    port_->SetBaudrate(TCommPort::br__9600);
    port_->SetRX_puskurin_koko(1024);
    port_->SetRX_notify(1024);
    port_->SetDTRmode(TCommPort::dtrENABLE);
    port_->Setvaliaika(20);
    port_->Settaustaajo(true);
    transfer_ = std::make_unique<ConfigTransfer>(board, *this, *this);
    // transfer_ is the connection's context object, so Qt ends the connection when it is destroyed
    // and the lambda cannot reach a dead transfer.
    QObject::connect(port_.get(), &TCommPort::tulleet_merkit, transfer_.get(),
                     [this](TCommPort* p) { transfer_->Received(p->TakeReceived()); });
}

BoardTransfer::~BoardTransfer()
{
    // Closing the board closes its port whatever the transfer is doing.
    transfer_.reset();
    // Comes after the reset, so nothing that arrives while the port closes is handed to a
    // transfer.
    port_->SetActive(false);
}

bool BoardTransfer::Open(const QByteArray& settings)
{
    (void)settings;
    port_->SetPortin_nro(TCommPort::COM1);
    port_->SetActive(true);
    // The result comes from the port's state after activation, not from the request to open it.
    return port_->IsOpen();
}

void BoardTransfer::Close()
{
    port_->SetActive(false);
}

void BoardTransfer::Write(const QByteArray& frame)
{
    port_->QueueWrite(frame);
}

void BoardTransfer::ShowStatus(const QString& text, int mode)
{
    // With no status window the text is dropped.
    if (!info)
        return;
    if (mode == 2)
        info->setWindowTitle(QStringLiteral("Transfering values to ") + text
                             + QStringLiteral(". Status info..."));
    // Old lines are cleared only when the window was hidden, so messages sent while it is open add
    // up in one list.
    if (!info->isVisible()) {
        info->infot->clear();
        info->show();
    }
    info->infot->appendPlainText(text);
    if (mode == 1)
        info->PiilotaTmr->start();
}

bool BoardTransfer::UpdateRoutes()
{
    // The route command returns nothing, so its success is read from the board's RouteError
    // afterwards.
    board_.Reitit1Click();
    return !board_.RouteError;
}

void BoardTransfer::ShowProperties(Modem* modem, bool rebuild)
{
    if (!ominaisuus)
        return;
    // When the dialog already has this modem and no rebuild is asked for, it is only brought back
    // into view.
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
    // The highlight is copied from the model to the figure; a modem without a figure is skipped.
    if (TKuvio* figure = board_.FigureOf(modem))
        figure->SetHighlight(modem->Highlight);
}

// ------------------------------------------------------------------ board

void Tpiirtopohja::TransmitValues()
{
    Transfer().TransmitValues();
}

void Tpiirtopohja::Haearvot1Click()
{
    Transfer().ReceiveValues();
}

ConfigTransfer& Tpiirtopohja::Transfer()
{
    // Made on first use, so a board that transfers nothing creates no port.
    if (!transfer_)
        transfer_ = std::make_unique<BoardTransfer>(*this);
    return transfer_->Transfer();
}
