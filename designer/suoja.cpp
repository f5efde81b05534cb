#include "designer/suoja.h"

#include "ui_suojafrm.h"

QPointer<Tsuoja> suoja;

Tsuoja::Tsuoja(QWidget* parent) : QDialog(parent), ui(new Ui::Tsuoja)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

Tsuoja::~Tsuoja() = default;
