#include "designer/status.h"

#include "ui_status.h"

#include <QTimer>

Tinfo* info = nullptr;

Tinfo::Tinfo(QWidget* parent) : QDialog(parent), ui(new Ui::Tinfo)
{
    ui->setupUi(this);
    setFixedSize(size());
    infot = ui->infot;
    PiilotaTmr = new QTimer(this);
    PiilotaTmr->setInterval(2000);
    connect(PiilotaTmr, &QTimer::timeout, this, &Tinfo::PiilotaTmrTimer);
}

Tinfo::~Tinfo()
{
    // Clears the global only if it names this popup, so it neither dangles nor loses another
    // instance.
    if (info == this)
        info = nullptr;
}

void Tinfo::PiilotaTmrTimer()
{
    // The timer repeats by default and would otherwise fire every two seconds.
    PiilotaTmr->stop();
    hide();
}
