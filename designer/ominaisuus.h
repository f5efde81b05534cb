#pragma once
// The modem properties dialog. Each drawing board makes its own when it opens
// and hides it when it closes; the board points it at a modem and shows it.
#include <QDialog>
#include <QPointer>
#include <memory>

class Modem;
namespace Ui
{
class Tominaisuus;
}

class Tominaisuus : public QDialog
{
    Q_OBJECT

public:
    explicit Tominaisuus(QWidget* parent = nullptr);
    ~Tominaisuus() override;

    // Points the dialog at modem and shows it.
    void ShowModem(::Modem* modem);
    // The board deletes modem: a dialog showing it closes and forgets it.
    void ModemDeleted(const ::Modem* modem);

    // The modem shown; null at creation.
    ::Modem* Modem = nullptr;

private:
    std::unique_ptr<Ui::Tominaisuus> ui;
};

extern QPointer<Tominaisuus> ominaisuus;
