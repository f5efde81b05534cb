#pragma once
// The security level dialog: where the user chooses the board's level, 0, 5
// or 9 (9 only in factory mode). Levels 5 and 9 need their password, a
// setting of the installation. The dialog keeps no level of its own: it shows
// and sets the board's ModemNetwork::SecurityLevel. Each drawing board makes
// its own when it opens; the board shows it modelessly and hides it when it
// closes.
#include "designer/model/modemmodel.h"
#include "host/messagepresenter.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class BoardView;
class QRadioButton;
namespace Ui
{
class Tsuoja;
}

class Tsuoja : public QDialog
{
    Q_OBJECT

public:
    // network holds the level; view says whether factory mode is on and is
    // used only while the network stands.
    Tsuoja(ModemNetwork* network, BoardView* view, QWidget* parent = nullptr);
    ~Tsuoja() override;

    // The level in force (0 without a network).
    int Level() const;

    void taso_0Click();
    void taso_5Click();
    void taso_9Click();
    // The radio button of the level in force is checked (running its click
    // handler when that changes the checked button).
    void FormActivate();
    // The chosen level with its password becomes the board's; a wrong one
    // leaves level 0, says "Wrong password !!" and keeps the dialog open.
    // The typed password is cleared in every case.
    void okClick();
    void poisClick();

    Ui::Tsuoja* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    // Escape is Cancel.
    void reject() override;

private:
    bool FactoryMode() const;
    QRadioButton* LevelButton(int level) const;
    void PasswordEnabled(bool on);
    // True when the typed password is the one of level (5 or 9).
    bool PasswordMatches(int level) const;

    std::unique_ptr<Ui::Tsuoja> ui;
    NetworkRef network_;
    BoardView* view_;
    OwnBoxActivation ownBox_;
};

extern QPointer<Tsuoja> suoja;
