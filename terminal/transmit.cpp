#include "terminal/transmit.h"

#include "platform/codepage.h"
#include "host/filedialog.h"
#include "host/menubarescape.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "host/windowhost.h"
#include "terminal/terminal.h"
#include "ui_transmit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QShortcut>

#include <cmath>

TLahetys* Lahetys = nullptr;

namespace
{

// A hint "short|long": the short part as tool tip, the long one in the status bar.
void SetHint(QWidget* w, const QString& hint)
{
    // A hint without a bar serves whole as both texts; the split is at the first bar, so a later
    // one stays in the long part.
    const int bar = hint.indexOf(QLatin1Char('|'));
    w->setToolTip(bar < 0 ? hint : hint.left(bar));
    w->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString DecimalSeparator()
{
    return QLocale().decimalPoint();
}

// The delay text as seconds; ok false when it is not a finite number.
double ParseDelay(const QString& text, bool* ok)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double seconds = locale.toDouble(text.trimmed(), ok);
    // An infinite or not-a-number value counts as a failed parse, so the callers never turn one
    // into a timer interval.
    if (*ok && !std::isfinite(seconds))
        *ok = false;
    return seconds;
}

// The delay text as seconds, 0 when it is not a finite number.
double DelayOrZero(const QString& text)
{
    bool ok = false;
    const double seconds = ParseDelay(text, &ok);
    return ok ? seconds : 0;
}

} // namespace

TLahetys::TLahetys(QWidget* parent) : QMainWindow(parent), ui(new Ui::TLahetys)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
    LeaveMenuBarOnEscape(menuBar());
    // The main window exists and knows its mode before this window is made.
    ui->CRC_text->setVisible(Host() && Host()->IsFactoryMode());
    ui->aika_vali->setText(DefaultDelayText());
    // The timer is a repeating one, but ajastinTimer stops it at each tick, so every start gives
    // one packet.
    ajastin_.setSingleShot(false);
    connect(&ajastin_, &QTimer::timeout, this, &TLahetys::ajastinTimer);

    // The button passes itself as sender, which tells LahetaClick that this is a click and not a
    // repeat.
    connect(ui->Laheta, &QPushButton::clicked, this, [this] { LahetaClick(ui->Laheta); });
    connect(ui->Peruuta, &QPushButton::clicked, this, [this] { PeruutaClick(ui->Peruuta); });
    connect(ui->Panel1, &QPushButton::clicked, this, &TLahetys::ChooseFileClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TLahetys::ChooseFileClick);
    connect(ui->mixed_text, &QCheckBox::clicked, this, &TLahetys::mixed_textClick);
    connect(ui->CSpinButton1Up, &QToolButton::clicked, this, [this] { StepDelay(1); });
    connect(ui->CSpinButton1Down, &QToolButton::clicked, this, [this] { StepDelay(-1); });
    connect(ui->aika_vali, &QLineEdit::returnPressed, this, &TLahetys::ApplyDelay);
    // The filter lets DelayKey see each key before the field does, and lets a changed delay be
    // applied when the field loses focus.
    ui->aika_vali->installEventFilter(this);

    // The editor's signal only posts a message to this window; event() turns it into Recolour,
    // which does nothing unless mixed text is ticked.
    auto recolour = [this] { PostMessage(this, WM_LAHETYS_RECOLOUR, 0, 0); };
    connect(ui->teksti, &MixedTextEdit::CharacterTyped, this, recolour);
    connect(ui->teksti, &MixedTextEdit::Pasted, this, recolour);
    connect(ui->teksti, &MixedTextEdit::EscapePressed, this, [this] { PeruutaClick(ui->Peruuta); });
    connect(ui->teksti, &QWidget::customContextMenuRequested, this, &TLahetys::EditorMenu);
    for (QAction* a : {ui->Cut1, ui->Cut2})
        connect(a, &QAction::triggered, ui->teksti, &QTextEdit::cut);
    for (QAction* a : {ui->Copy1, ui->Copy2})
        connect(a, &QAction::triggered, ui->teksti, &QTextEdit::copy);
    for (QAction* a : {ui->Paste1, ui->Paste2})
        connect(a, &QAction::triggered, ui->teksti, &QTextEdit::paste);
    // Escape leads to PeruutaClick from three places: the editor's signal, this shortcut, and
    // DelayKey for the delay field.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { PeruutaClick(ui->Peruuta); });
}

TLahetys::~TLahetys()
{
    // Cleared only when it points here, so that destroying another instance leaves the global
    // alone.
    if (Lahetys == this)
        Lahetys = nullptr;
    delete ui;
}

void TLahetys::SendToOwner(const QByteArray& packet)
{
    // Owner turns null when the terminal is destroyed; the packet is then dropped without a
    // message.
    if (Owner)
        Owner->SendBlock(packet);
}

void TLahetys::ClearOwnerQueue()
{
    if (Owner)
        Owner->ClearSendQueue();
}

// The Send button's state is itself the flag: LahetaClick disables it when a repeat starts and
// PeruutaClick enables it again.
bool TLahetys::LahetaEnabled() const
{
    return ui->Laheta->isEnabled();
}

void TLahetys::SetChosenFile(const QString& path)
{
    chosenFile_ = path;
    ui->Panel1->setText(path);
    // BuildPacket goes by this flag, not by whether the path is empty.
    FileChosen = true;
}

void TLahetys::SetCancelHint(const QString& hint)
{
    SetHint(ui->Peruuta, hint);
}

// Options and file are read anew for each packet, so a repeat follows changes made since the last
// one. False means that the user has been told and nothing may be sent.
bool TLahetys::BuildPacket(QByteArray& packet)
{
    if (ui->lahdeText->isChecked()) {
        TransmitOptions options;
        options.counter = ui->laskuri->isChecked();
        options.mixed = ui->mixed_text->isChecked();
        options.crc = ui->CRC_text->isChecked();
        options.crlf = ui->lisa->isChecked();
        // Counter goes in by reference and is advanced there; a file packet leaves it alone.
        packet = BuildTextPacket(Counter, ui->teksti->Bytes(), options);
        return true;
    }
    if (!FileChosen) {
        ShowError(QStringLiteral("No file selected"));
        return false;
    }
    QString reason;
    switch (ReadSendFile(chosenFile_, packet, &reason)) {
    case SendFileError::None:
        return true;
    case SendFileError::TooLarge:
        ShowError(QStringLiteral("No memory available to read file to memory"));
        return false;
    case SendFileError::NotRegular:
    case SendFileError::OpenFailed:
        break;
    }
    MessageBox(QStringLiteral("Cannot open file \"%1\". %2").arg(chosenFile_, reason), QString(),
               MsgButtons::Ok, MsgIcon::Error);
    return false;
}

void TLahetys::LahetaClick(QObject* sender)
{
    // From -1 the first counter packet is 00000. A repeat passes null and carries on with 00001.
    if (sender)
        Counter = -1;
    QByteArray packet;
    // Leaving before any state changes means that a click that fails keeps Send enabled and starts
    // no repeat.
    if (!BuildPacket(packet))
        return;
    if (ui->toisto->isChecked()) {
        // Set before the packet is handed over, because ScheduleRepeat ignores an empty queue
        // unless Repeating is already true.
        Repeating = true;
        ui->Laheta->setEnabled(false);
    }
    SendToOwner(packet);
}

void TLahetys::ScheduleRepeat(Tterminaali* caller)
{
    // Only the owner's queue paces the repeats: a mirroring terminal or a
    // typed key running empty elsewhere must not start the next packet.
    if (!caller || caller != Owner.data() || !ui->toisto->isChecked() || !Repeating)
        return;
    bool ok = false;
    const double seconds = ParseDelay(ui->aika_vali->text(), &ok);
    if (!ok) {
        MessageBox(
            QStringLiteral("'%1' is not a valid floating point value").arg(ui->aika_vali->text()),
            QString(), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    const double ms = std::trunc(seconds * 1000.0);
    // 0.05 s is 50 ms and is raised to 190, 0.25 s gives 250, and anything above 2e9 is cut so
    // that it fits an int.
    const int interval = ms < 190.0 ? 190 : (ms > 2e9 ? 2000000000 : int(ms));
    ajastin_.setInterval(interval);
    // A second call before the tick restarts the wait instead of adding a packet.
    ajastin_.start();
    SetCancelHint(QStringLiteral("Cancel repeat | Stop continous sending."));
}

void TLahetys::ajastinTimer()
{
    // Stopped first: the next wait begins only when ScheduleRepeat arms the timer after this
    // packet has left the queue.
    ajastin_.stop();
    LahetaClick(nullptr);
}

void TLahetys::PeruutaClick(QObject*)
{
    if (Repeating) {
        ajastin_.stop();
        // With the flag down, a ScheduleRepeat call still to come for the last packet does
        // nothing.
        Repeating = false;
        ui->Laheta->setEnabled(true);
        SetCancelHint(QStringLiteral("Exit|Exit tranmit window."));
        ClearOwnerQueue();
        return;
    }
    ClearOwnerQueue();
    // Hiding leads through hideEvent to FormHide, which gives up the owner's claim on the window.
    hide();
}

void TLahetys::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // A window minimised with its parent is not hidden by anyone's choice.
    if (!e->spontaneous())
        FormHide();
}

void TLahetys::FormHide()
{
    if (Owner)
        Owner->OwnsTransmit = false;
    // A disabled Send button means that a repeat is running, so PeruutaClick takes its first
    // branch and stops it without hiding the window again.
    if (!ui->Laheta->isEnabled())
        PeruutaClick(ui->Peruuta);
}

void TLahetys::ChooseFileClick()
{
    if (!ui->Laheta->isEnabled()) {
        ShowError(QStringLiteral("Not allowed to change file while continous sending"));
        return;
    }
    FileDialogRequest request;
    request.kind = QStringLiteral("Transmit");
    request.title = QStringLiteral("Open file to transmit.");
    request.filter = QStringLiteral("kaikki (*.*) (*)");
    request.objectName = QStringLiteral("OpenDialog1");
    const QString path = RunFileDialog(this, request);
    if (!path.isEmpty())
        SetChosenFile(path);
}

bool TLahetys::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e)) {
        if (m->message == WM_LAHETYS_RECOLOUR) {
            Recolour();
            return true;
        }
    }
    return QMainWindow::event(e);
}

void TLahetys::Recolour()
{
    if (!ui->mixed_text->isChecked())
        return;
    // Painting is held while the marks are redone, so the steps between do not show.
    ui->teksti->setUpdatesEnabled(false);
    ui->teksti->MarkEscapes(true);
    ui->teksti->setUpdatesEnabled(true);
}

void TLahetys::mixed_textClick()
{
    // Recolour returns early when the box is not ticked, so only this call tells the editor of an
    // untick.
    ui->teksti->MarkEscapes(ui->mixed_text->isChecked());
}

void TLahetys::EditorMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(ui->Cut2);
    menu.addAction(ui->Copy2);
    menu.addAction(ui->Paste2);
    menu.exec(ui->teksti->mapToGlobal(at));
}

// The least delay that ApplyDelay accepts, written with the locale's separator so that ParseDelay
// reads it back.
QString TLahetys::DefaultDelayText() const
{
    return DecimalSeparator() == QLatin1String(",")
               ? QStringLiteral("0,2")
               : QStringLiteral("0") + DecimalSeparator() + QStringLiteral("2");
}

bool TLahetys::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->aika_vali) {
        if (e->type() == QEvent::KeyPress)
            return DelayKey(static_cast<QKeyEvent*>(e));
        // Only a changed text is applied, so merely passing through the field leaves it as it is.
        if (e->type() == QEvent::FocusOut && ui->aika_vali->isModified())
            ApplyDelay();
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TLahetys::DelayKey(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        PeruutaClick(ui->Peruuta);
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete)
        return false; // editing keys, shortcuts and Enter behave as usual
    const QChar c = text.at(0);
    // Either key types the locale's own separator, so a point typed under a decimal-comma locale
    // still makes a number that can be read.
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        ui->aika_vali->insert(DecimalSeparator());
        return true;
    }
    // isDigit also accepts digits of other scripts; the range check lets only 0 to 9 through.
    if (c.isDigit() && c.unicode() < 0x80)
        return false;
    if (c == QLatin1Char('\b') || text == DecimalSeparator())
        return false;
    return true; // every other character is dropped
}

void TLahetys::ApplyDelay()
{
    double seconds = DelayOrZero(ui->aika_vali->text());
    // Unreadable text counts as 0, so it ends up as 0.2 just as 0.1 does.
    if (seconds < 0.2) {
        seconds = 0.2;
        ui->aika_vali->setText(DefaultDelayText());
    }
    ui->aika_vali->setModified(false);
    const double ms = std::trunc(seconds * 1000.0);
    // An interval is only set here; the timer starts from ScheduleRepeat.
    ajastin_.setInterval(ms > 2e9 ? 2000000000 : int(ms));
}

void TLahetys::StepDelay(int tenths)
{
    double seconds = DelayOrZero(ui->aika_vali->text());
    // Whole tenths, so repeated steps do not drift away from one decimal.
    long long steps = std::llround(seconds * 10.0) + tenths;
    // A step down from 0.2 gives 1 tenth and is raised back to 2. Steps up have no floor: an empty
    // field becomes 0.1, which ApplyDelay later raises.
    if (tenths < 0 && steps < 2)
        steps = 2;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    ui->aika_vali->setText(locale.toString(double(steps) / 10.0, 'f', 1));
    // setText clears the modified mark; it is set again so that eventFilter applies the stepped
    // value when the field loses focus.
    ui->aika_vali->setModified(true);
}
