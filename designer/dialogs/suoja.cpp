#include "designer/dialogs/suoja.h"

#include "designer/board/boardview.h"
#include "designer/dialogs/ominaisuus.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "ui_suojafrm.h"

QPointer<Tsuoja> suoja;

Tsuoja::Tsuoja(ModemNetwork* network, BoardView* view, QWidget* parent)
    : QDialog(parent), ui(new Ui::Tsuoja), network_(network), view_(view)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    connect(ui->taso_0, &QRadioButton::clicked, this, &Tsuoja::taso_0Click);
    connect(ui->taso_5, &QRadioButton::clicked, this, &Tsuoja::taso_5Click);
    connect(ui->taso_9, &QRadioButton::clicked, this, &Tsuoja::taso_9Click);
    connect(ui->ok, &QPushButton::clicked, this, &Tsuoja::okClick);
    connect(ui->pois, &QPushButton::clicked, this, &Tsuoja::poisClick);
    // Texts may need more room than the form's 182 by 200 pixels.
    setFixedSize(sizeHint().expandedTo(size()));
}

Tsuoja::~Tsuoja() = default;

int Tsuoja::Level() const
{
    return network_ ? network_->SecurityLevel : 0;
}

bool Tsuoja::FactoryMode() const
{
    return network_ && view_ && view_->FactoryMode();
}

QRadioButton* Tsuoja::LevelButton(int level) const
{
    return level == 9 ? ui->taso_9 : level == 5 ? ui->taso_5 : ui->taso_0;
}

void Tsuoja::PasswordEnabled(bool on)
{
    ui->Label1->setEnabled(on);
    ui->salasana->setEnabled(on);
    if (on)
        ui->salasana->setFocus();
}

void Tsuoja::taso_0Click()
{
    PasswordEnabled(false);
}

void Tsuoja::taso_5Click()
{
    PasswordEnabled(true);
}

void Tsuoja::taso_9Click()
{
    PasswordEnabled(true);
}

void Tsuoja::showEvent(QShowEvent* e)
{
    ui->salasana->clear();
    const bool factory = FactoryMode();
    ui->taso_9->setVisible(factory);
    ui->taso_9->setEnabled(factory);
    QDialog::showEvent(e);
    FormActivate();
}

bool Tsuoja::event(QEvent* e)
{
    // The activation that gives the dialog back after its own box is no new
    // opening: the level in force (0 after a wrong password) must not take
    // the user's choice and the password field away.
    if (!ownBox_.Returning(this, e) && e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    return QDialog::event(e);
}

void Tsuoja::FormActivate()
{
    QRadioButton* button = LevelButton(Level());
    if (!button->isChecked()) {
        button->setChecked(true);
        (Level() == 0 ? taso_0Click() : PasswordEnabled(true));
    }
    if (Level() != 0)
        ui->salasana->setFocus();
}

bool Tsuoja::PasswordMatches(int level) const
{
    const QString key = level == 9 ? QStringLiteral("Level9Password")
                                   : QStringLiteral("Level5Password");
    return MatchesLevelPassword(key, ui->salasana->text());
}

void Tsuoja::okClick()
{
    bool accepted = true;
    int level = 0;
    // Level 9 also needs factory mode, whatever button is checked.
    const int chosen = ui->taso_5->isChecked()                   ? 5
                       : ui->taso_9->isChecked() && FactoryMode() ? 9
                                                                  : 0;
    if (chosen != 0) {
        if (PasswordMatches(chosen)) {
            level = chosen;
        } else {
            accepted = false;
        }
    }
    ui->salasana->clear();
    if (network_ && network_->SecurityLevel != level) {
        network_->SecurityLevel = level;
        // Level 9 shows the factory parameters in the property table too.
        emit network_->Events().NetworkChanged();
    }
    if (!accepted) {
        MessageBox(QStringLiteral("Wrong password !!"), QString(), MsgButtons::Ok, MsgIcon::Warning);
        ui->salasana->setFocus();
        return;
    }
    hide();
    if (ominaisuus && ominaisuus->isVisible() && ominaisuus->Modem)
        ominaisuus->ShowModem(ominaisuus->Modem);
}

void Tsuoja::poisClick()
{
    hide();
}

void Tsuoja::reject()
{
    poisClick();
}
