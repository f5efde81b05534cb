#include "terminal/asetus.h"

#include "host/radiogroup.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "terminal/portoptions.h"
#include "terminal/portsettings.h"
#include "terminal/terminal.h"
#include "ui_asetus.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

Tportinasetus* portinasetus = nullptr;

Tportinasetus* PortSettingsDialog()
{
    // The dialog has no parent that would delete it. Its destructor clears the pointer, so a later
    // call makes a new one.
    if (!portinasetus)
        portinasetus = new Tportinasetus;
    return portinasetus;
}

Tportinasetus::Tportinasetus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(new Ui::Tportinasetus)
{
    ui->setupUi(this);
    // The groups are found by searching the dialog's children, so setupUi has to come first.
    portinnro_ = MakeGroup("portinnro");
    nopeus_ = MakeGroup("nopeus");
    kattely_ = MakeGroup("kattely");
    parity_ = MakeGroup("parity");
    databits_ = MakeGroup("databits");
    stopbits_ = MakeGroup("stopbits");
    nayta_ = MakeGroup("nayta");
    // idClicked reports clicks, not setChecked, so filling the controls in ShowChoices does not
    // write to the port.
    connect(nopeus_, &QButtonGroup::idClicked, this, [this] { nopeusClick(); });
    connect(databits_, &QButtonGroup::idClicked, this, [this] { databitsClick(); });
    connect(parity_, &QButtonGroup::idClicked, this, [this] { parityClick(); });
    connect(stopbits_, &QButtonGroup::idClicked, this, [this] { stopbitsClick(); });
    connect(kattely_, &QButtonGroup::idClicked, this, [this] { kattelyClick(); });
    connect(ui->OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(ui->Peruuta, &QPushButton::clicked, this, [this] { PeruutaClick(); });
}

Tterminaali* Tportinasetus::Terminal() const
{
    return terminal_;
}

Tportinasetus::~Tportinasetus()
{
    if (portinasetus == this)
        portinasetus = nullptr;
}

QButtonGroup* Tportinasetus::MakeGroup(const char* name)
{
    // The radio buttons of a group are named <group>_<index>.
    auto* group = new QButtonGroup(this);
    for (int i = 0;; ++i) {
        auto* b = findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        if (!b)
            break;
        group->addButton(b, i);
    }
    MakeOneTabStop(group->buttons());
    return group;
}

void Tportinasetus::Prepare(Tterminaali* terminal)
{
    // The pointer is guarded: it turns null if the terminal is destroyed, which is why the
    // handlers test it.
    terminal_ = terminal;
}

void Tportinasetus::MarkPortFree(int n)
{
    // The range keeps the shift within the positive bits of an int. Freeing a bit that is already
    // clear changes nothing.
    if (n >= 0 && n < 31)
        usedPorts_ &= ~(1 << n);
}

void Tportinasetus::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// Each value must be the id of an existing button, as a missing one would give a null pointer. The
// port number is left to FormShow, which chooses it differently for new and open terminals.
void Tportinasetus::ShowChoices(const TerminalPortSettings& s)
{
    nopeus_->button(s.Baudrate)->setChecked(true);
    databits_->button(s.Databits)->setChecked(true);
    parity_->button(s.Parity)->setChecked(true);
    stopbits_->button(s.Stopbits)->setChecked(true);
    kattely_->button(s.Handshake)->setChecked(true);
    nayta_->button(s.ViewType)->setChecked(true);
    ui->localecho->setChecked(s.LocalEcho);
    ui->mirror->setChecked(s.Mirror);
    ui->rivi->setChecked(s.CrLf);
    ui->timestamp->setChecked(s.TimeStamp);
    ui->aikavali->setValue(s.PacketInterval);
}

void Tportinasetus::FormShow()
{
    if (NewPort) {
        const TerminalPortSettings s = ReadTerminalPortSettings(IniFile(ProgramIniPath()));
        // The stored port is used only while no port is taken; otherwise the lowest free one is
        // chosen. With mask 5 (COM1 and COM3 taken) the loop stops at i = 1, COM2.
        if (usedPorts_ == 0) {
            portinnro_->button(s.SerialPort)->setChecked(true);
        } else {
            for (int i = 0; i < 8; ++i)
                if (!(usedPorts_ & (1 << i))) {
                    portinnro_->button(i)->setChecked(true);
                    break;
                } // all eight taken: the selection stays as it was
        }
        ShowChoices(s);
        return;
    }
    if (!terminal_)
        return;
    const TCommPort& port = *terminal_->CommPort1;
    OldPort = PortIndex(port);
    TerminalPortSettings s;
    // Clamped so that a button exists for the value; a speed outside the list shows as the nearest
    // end.
    s.Baudrate = qBound(0, BaudOrdinal(port), 9);
    s.Parity = ParityOrdinal(port);
    s.Databits = EightDataBits(port) ? 1 : 0;
    s.Stopbits = TwoStopBits(port) ? 1 : 0;
    s.Handshake = DialogHandshake(port, terminal_->RtsToggle);
    s.LocalEcho = terminal_->LocalEcho;
    s.Mirror = terminal_->Mirror;
    s.CrLf = terminal_->CrLf;
    s.TimeStamp = terminal_->TimeStamp;
    // The timer counts milliseconds, the control whole seconds: 3000 shows as 3.
    s.PacketInterval = terminal_->cr_interval->interval() / 1000;
    s.ViewType = terminal_->ViewType;
    if (auto* b = portinnro_->button(OldPort))
        b->setChecked(true);
    ShowChoices(s);
    // Keeps the timer from firing while its interval is being edited; OKClick starts it again
    // unless the interval is 0.
    terminal_->cr_interval->stop();
}

TerminalPortSettings Tportinasetus::Choices() const
{
    TerminalPortSettings s;
    // A group without a checked button reports -1, which becomes the first choice here and below.
    s.SerialPort = qMax(0, portinnro_->checkedId());
    s.Baudrate = qMax(0, nopeus_->checkedId());
    s.Databits = qMax(0, databits_->checkedId());
    s.Parity = qMax(0, parity_->checkedId());
    s.Stopbits = qMax(0, stopbits_->checkedId());
    s.Handshake = qMax(0, kattely_->checkedId());
    s.LocalEcho = ui->localecho->isChecked();
    s.Mirror = ui->mirror->isChecked();
    s.CrLf = ui->rivi->isChecked();
    s.TimeStamp = ui->timestamp->isChecked();
    s.PacketInterval = ui->aikavali->value();
    s.ViewType = qMax(0, nayta_->checkedId());
    return s;
}

// Moves the terminal to the chosen port. It only clears the used-port bit; OKClick sets the new
// one after checking that the port opened.
void Tportinasetus::ApplyPort(int chosen)
{
    TCommPort& port = *terminal_->CommPort1;
    if (NewPort) {
        SetPortIndex(port, chosen); // opened below, once everything is set
        return;
    }
    if (chosen == OldPort) {
        // A port closed under the terminal (the device stopped working)
        // opens again where it was.
        if (!PortIsOpen(port))
            SetPortActive(port, true);
        return;
    }
    SetPortActive(port, false);
    SetPortIndex(port, chosen);
    // Only the terminal's own bit is freed: another terminal may hold the old
    // port when this one never opened it.
    if (terminal_->HoldsPortBit)
        MarkPortFree(OldPort);
    // Stays false if the next line fails to open the port, so the terminal claims no bit. A
    // successful move from COM1 to COM3 takes the mask from 1 to 0 here and to 4 in OKClick.
    terminal_->HoldsPortBit = false;
    SetPortActive(port, true);
}

void Tportinasetus::OKClick()
{
    if (!terminal_) {
        reject();
        return;
    }
    const TerminalPortSettings s = Choices();
    TCommPort& port = *terminal_->CommPort1;
    ApplyPort(s.SerialPort);
    SetBaudOrdinal(port, s.Baudrate);
    // The port's own ordinals differ from the button ids: 3 is seven bits and 4 is eight.
    SetDatabitsOrdinal(port, s.Databits ? 4 : 3);
    SetParityOrdinal(port, s.Parity);
    SetStopbitsOrdinal(port, s.Stopbits ? 2 : 0);
    // The flag is down while the handshake changes and comes back only for choice 3, which
    // kattelyClick leaves alone.
    terminal_->RtsToggle = false;
    ApplyHandshake(port, s.Handshake);
    terminal_->RtsToggle = (s.Handshake == 3);
    terminal_->LocalEcho = s.LocalEcho;
    terminal_->Mirror = s.Mirror;
    terminal_->CrLf = s.CrLf;
    terminal_->TimeStamp = s.TimeStamp;
    terminal_->cr_interval->setInterval(s.PacketInterval * 1000);
    // An interval of 0 means no line breaks by time. A running timer with interval 0 would fire on
    // every pass of the event loop.
    if (s.PacketInterval != 0)
        terminal_->cr_interval->start();
    else
        terminal_->cr_interval->stop();
    terminal_->ViewType = s.ViewType;
    if (NewPort)
        SetPortActive(port, true);
    // A port that failed to open is not marked as used, but the choices are still stored below as
    // the next defaults.
    if (PortIsOpen(port)) {
        usedPorts_ |= 1 << s.SerialPort;
        terminal_->HoldsPortBit = true;
    }
    IniFile ini(ProgramIniPath());
    WriteTerminalPortSettings(ini, s);
    accept();
}

void Tportinasetus::PeruutaClick()
{
    reject();
}

void Tportinasetus::nopeusClick()
{
    if (terminal_)
        SetBaudOrdinal(*terminal_->CommPort1, nopeus_->checkedId());
}

void Tportinasetus::databitsClick()
{
    if (terminal_)
        SetDatabitsOrdinal(*terminal_->CommPort1, databits_->checkedId() == 1 ? 4 : 3);
}

void Tportinasetus::parityClick()
{
    if (terminal_)
        SetParityOrdinal(*terminal_->CommPort1, parity_->checkedId());
}

void Tportinasetus::stopbitsClick()
{
    if (terminal_)
        SetStopbitsOrdinal(*terminal_->CommPort1, stopbits_->checkedId() == 1 ? 2 : 0);
}

void Tportinasetus::kattelyClick()
{
    // "1KV/2KV" takes effect only with OK: the terminal's flag changes there.
    const int index = kattely_->checkedId();
    // The range also leaves out -1, the id when nothing is checked.
    if (terminal_ && index >= 0 && index < 3)
        ApplyHandshake(*terminal_->CommPort1, index);
}
