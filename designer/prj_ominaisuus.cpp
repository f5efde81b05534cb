/*
 * Sets up the project properties window from its form and keeps it above the others.
 */
#include "designer/prj_ominaisuus.h"

#include "ui_prj_omi.h"

QPointer<Tprj_ominaisuus> prj_ominaisuus;

Tprj_ominaisuus::Tprj_ominaisuus(QWidget* parent) : QDialog(parent), ui(new Ui::Tprj_ominaisuus)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

Tprj_ominaisuus::~Tprj_ominaisuus() = default;
