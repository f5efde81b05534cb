/*
 * Builds a fixed-size dialog that Button1 accepts.
 */
#include "shell/about.h"

#include "shell/toolicons.h"
#include "ui_about.h"

Taboutfrm* aboutfrm = nullptr;

Taboutfrm::Taboutfrm(QWidget* parent) : QDialog(parent), ui(new Ui::Taboutfrm)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ProgramIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

Taboutfrm::~Taboutfrm()
{
    // The pointer may name another instance, so it is cleared only when it holds this one.
    if (aboutfrm == this)
        aboutfrm = nullptr;
}
