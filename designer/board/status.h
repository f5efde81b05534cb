#pragma once
// The status popup in which a configuration transfer reports its steps.
#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QTimer;
namespace Ui
{
class Tinfo;
}

class Tinfo : public QDialog
{
    Q_OBJECT

public:
    explicit Tinfo(QWidget* parent = nullptr);
    ~Tinfo() override;

    // Adds text as the popup's last line. A hidden popup is first centred on
    // its owner (the main window), emptied and shown; mode 2 first sets the
    // caption "Transfering values to " + text + ". Status info...", mode 1
    // afterwards starts the hide timer.
    void ShowStatus(const QString& text, int mode);

    // The popup's lines.
    QPlainTextEdit* infot;
    // Hides the popup when it runs out (2 s); disabled at creation.
    QTimer* PiilotaTmr;

private:
    // Stops the hide timer and hides the popup.
    void PiilotaTmrTimer(); // the timer that hides the status popup

    std::unique_ptr<Ui::Tinfo> ui;
};

extern Tinfo* info;
