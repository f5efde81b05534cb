#pragma once
// The buffer-size dialog: the receive and transmit buffer sizes of one
// terminal's port. Shown without blocking the other windows; the terminal may
// close while it is up.
#include <QDialog>
#include <QPointer>
#include <memory>

class QSpinBox;
class Tterminaali;
namespace Ui
{
class Tpuskuriensaato;
}

class Tpuskuriensaato : public QDialog
{
    Q_OBJECT

public:
    explicit Tpuskuriensaato(QWidget* parent = nullptr);
    ~Tpuskuriensaato() override;

    // Takes terminal, shows its port's buffer sizes and shows the dialog
    // without blocking.
    void Open(Tterminaali* terminal);
    // The terminal being edited; null once it has closed.
    Tterminaali* Terminal() const;

    QSpinBox* rx_pituus;
    QSpinBox* tx_pituus;

    // OK: receive size, transmit size and receive notify count onto the
    // terminal's port, which applies them at once when open; then hides. With
    // the terminal gone it only hides.
    void okbtnClick();
    // Cancel (also Esc): hides, the port untouched.
    void peruutaClick(); // button "Cancel"

private:
    std::unique_ptr<Ui::Tpuskuriensaato> ui;
    QPointer<Tterminaali> terminal_;
};

extern Tpuskuriensaato* puskuriensaato;
