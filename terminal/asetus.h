#pragma once
// The port settings dialog: one modal dialog for the whole run that serves
// every terminal in turn. It writes the accepted choices straight into the
// terminal's port and options, keeps the mask of ports that terminals hold
// (bit n for COM n+1), and stores the last accepted choices in "Terminal port"
// of the program ini file as the defaults for the next new terminal.
#include <QDialog>
#include <QPointer>
#include <memory>

class QButtonGroup;
class Tterminaali;
struct TerminalPortSettings;
namespace Ui
{
class Tportinasetus;
}

class Tportinasetus : public QDialog
{
    Q_OBJECT

public:
    explicit Tportinasetus(QWidget* parent = nullptr);
    ~Tportinasetus() override;

    bool NewPort = false; // shown for a new terminal
    int OldPort = 0;      // the terminal's port index when shown for an open one

    // Hands the dialog the terminal to edit (its port, options and line-break
    // timer); used only while that terminal's showing lasts.
    void Prepare(Tterminaali* terminal);
    Tterminaali* Terminal() const;

    int UsedPortMask() const { return usedPorts_; }
    // Clears bit n of the used-port mask (a terminal that held COM n+1 closes).
    void MarkPortFree(int n);

    // Fills the controls: from "Terminal port" and the mask for a new port,
    // from the terminal otherwise (and stops its line-break timer).
    void FormShow();
    // Applies the choices, stores them and ends the dialog with OK.
    void OKClick();
    // Ends with Cancel; live changes already made stay.
    void PeruutaClick(); // button "Cancel"

    // The choices the controls show now.
    TerminalPortSettings Choices() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* MakeGroup(const char* name);
    void ShowChoices(const TerminalPortSettings& s);
    void ApplyPort(int chosen);
    void nopeusClick(); // group "Baudrate"
    void databitsClick();
    void parityClick();
    void stopbitsClick();
    void kattelyClick(); // group "Handshake"

    std::unique_ptr<Ui::Tportinasetus> ui;
    QButtonGroup* portinnro_;
    QButtonGroup* nopeus_;
    QButtonGroup* kattely_;
    QButtonGroup* parity_;
    QButtonGroup* databits_;
    QButtonGroup* stopbits_;
    QButtonGroup* nayta_;
    QPointer<Tterminaali> terminal_;
    int usedPorts_ = 0;
};

// The one instance, made at start by the program (or on first use).
extern Tportinasetus* portinasetus;
// portinasetus, made first when it does not exist yet.
Tportinasetus* PortSettingsDialog();
