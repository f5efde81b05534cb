#pragma once
// The about box: the program's name, version and notice, shown modally.
#include <QDialog>
#include <memory>

namespace Ui
{
class Taboutfrm;
}

class Taboutfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Taboutfrm(QWidget* parent = nullptr);
    ~Taboutfrm() override;

private:
    std::unique_ptr<Ui::Taboutfrm> ui;
};

extern Taboutfrm* aboutfrm;
