/*
 * Lets the user change the buffer sizes of one terminal's port. Open copies the sizes from the
 * port into the spin boxes, and OK copies them back; in between the port is not touched. The
 * terminal is held through a QPointer, which turns null when the terminal is destroyed, so it is
 * tested again on OK.
 */
#include "terminal/rxtxsaat.h"

#include "serial/comm95.h"
#include "terminal/terminal.h"
#include "ui_rxtxsaat.h"

Tpuskuriensaato* puskuriensaato = nullptr;

Tpuskuriensaato::Tpuskuriensaato(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(new Ui::Tpuskuriensaato)
{
    ui->setupUi(this);
    rx_pituus = ui->rx_pituus;
    tx_pituus = ui->tx_pituus;
    connect(ui->okbtn, &QPushButton::clicked, this, &Tpuskuriensaato::okbtnClick);
    connect(ui->peruuta, &QPushButton::clicked, this, &Tpuskuriensaato::peruutaClick);
}

Tpuskuriensaato::~Tpuskuriensaato()
{
    // The global is cleared only if it names this dialog, so destroying another instance leaves it
    // alone.
    if (puskuriensaato == this)
        puskuriensaato = nullptr;
}

Tterminaali* Tpuskuriensaato::Terminal() const
{
    return terminal_.data();
}

void Tpuskuriensaato::Open(Tterminaali* terminal)
{
    terminal_ = terminal;
    // Without a terminal or port the boxes keep their earlier values, and OK then writes nothing.
    if (terminal && terminal->CommPort1) {
        rx_pituus->setValue(terminal->CommPort1->RX_puskurin_koko());
        tx_pituus->setValue(terminal->CommPort1->TX_puskurin_koko());
    }
    show();
    // Brings the dialog forward when it was already showing, where show() does nothing.
    raise();
}

void Tpuskuriensaato::okbtnClick()
{
    if (terminal_ && terminal_->CommPort1) {
        TCommPort* port = terminal_->CommPort1;
        port->SetRX_puskurin_koko(rx_pituus->value());
        port->SetTX_puskurin_koko(tx_pituus->value());
        // One read may then fill the whole receive buffer.
        port->SetRX_notify(rx_pituus->value());
    }
    hide();
}

void Tpuskuriensaato::peruutaClick()
{
    hide();
}
