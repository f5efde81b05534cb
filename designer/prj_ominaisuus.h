#pragma once
// The project properties dialog. Each drawing board makes its own when it
// opens; the board shows it modelessly and hides it when it closes.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui
{
class Tprj_ominaisuus;
}

class Tprj_ominaisuus : public QDialog
{
    Q_OBJECT

public:
    explicit Tprj_ominaisuus(QWidget* parent = nullptr);
    ~Tprj_ominaisuus() override;

    // Set by the board's New in project mode; the dialog's OK then names the
    // project.
    bool NewProject = false;

private:
    std::unique_ptr<Ui::Tprj_ominaisuus> ui;
};

// The dialog of the open drawing board; null while none exists.
extern QPointer<Tprj_ominaisuus> prj_ominaisuus;
