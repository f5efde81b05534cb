/*
 * Keeps the modem properties window on top and remembers its modem, so that ModemDeleted can hide
 * it and drop the pointer.
 */
#include "designer/ominaisuus.h"

#include "ui_omi.h"

QPointer<Tominaisuus> ominaisuus;

Tominaisuus::Tominaisuus(QWidget* parent) : QDialog(parent), ui(new Ui::Tominaisuus)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
}

Tominaisuus::~Tominaisuus() = default;

void Tominaisuus::ShowModem(::Modem* modem)
{
    Modem = modem;
    show();
}

void Tominaisuus::ModemDeleted(const ::Modem* modem)
{
    if (Modem != modem)
        return;
    hide();
    Modem = nullptr;
}
