#pragma once
// The security level dialog. Each drawing board makes its own when it opens;
// the board shows it modelessly and hides it when it closes.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui
{
class Tsuoja;
}

class Tsuoja : public QDialog
{
    Q_OBJECT

public:
    explicit Tsuoja(QWidget* parent = nullptr);
    ~Tsuoja() override;

private:
    std::unique_ptr<Ui::Tsuoja> ui;
};

extern QPointer<Tsuoja> suoja;
