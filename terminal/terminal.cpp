#include "terminal/terminal.h"

#include "host/filedialog.h"
#include "host/mdiwindow.h"
#include "host/windowhost.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "serial/comm95.h"
#include "terminal/Txtest.h"
#include "terminal/asetus.h"
#include "terminal/portoptions.h"
#include "terminal/portsettings.h"
#include "terminal/script.h"
#include "terminal/terminaledit.h"
#include "terminal/terminaltextview.h"
#include "terminal/transmit.h"
#include "terminal/typedkey.h"
#include "ui_terminal.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>

// A QPointer turns null when its window is deleted, so it has to be tested before use.
QPointer<Tterminaali> terminaali;

// Joins the sender to this terminal, its port and the windows around it.
class Tterminaali::Link : public SendLink
{
public:
    explicit Link(Tterminaali& t) : t_(t) {}

    // The sender asks for these values through the link and holds no copy from here, so a change
    // in the settings needs no notice to it.
    bool LocalEcho() const override { return t_.LocalEcho; }
    bool CrLf() const override { return t_.CrLf; }
    bool Mirror() const override { return t_.Mirror; }
    bool RtsToggle() const override { return t_.RtsToggle; }
    bool Active() const override { return t_.Active; }
    bool OwnsTransmit() const override { return t_.OwnsTransmit; }
    bool PortOpen() const override { return PortIsOpen(*t_.CommPort1); }
    int TxBufferSize() const override { return ::TxBufferSize(*t_.CommPort1); }
    int TxCount() const override { return t_.CommPort1->TxCount(); }
    void QueueWrite(const QByteArray& bytes) override { t_.CommPort1->QueueWrite(bytes); }
    void SetRtsRaised(bool raised) override { SetRtsHandshake(*t_.CommPort1, raised); }
    void BeginRtsRelease() override { t_.BeginRtsRelease(); }
    // Echo enters at ShowReceived, past the stamp and the pause timer, so sent text neither gets a
    // time stamp nor restarts the interval.
    void Echo(const QByteArray& piece) override { t_.ShowReceived(piece); }
    void MirrorKey(char key) override
    {
        if (Host())
            Host()->MirrorKey(&t_, key);
    }
    void MirrorBlock(const QByteArray& block) override
    {
        if (Host())
            Host()->MirrorBlock(&t_, block);
    }
    // Posted and not called, so the sender's current step returns before event() starts the next
    // one.
    void PostTypedSent() override { PostMessage(&t_, WM_TERMINAALI_TYPEDSENT); }
    void PostSendNext() override { PostMessage(&t_, WM_TERMINAALI_SENDNEXT); }
    void QueueRanEmpty() override
    {
        if (Lahetys && Lahetys->isVisible())
            Lahetys->ScheduleRepeat(&t_);
    }

private:
    Tterminaali& t_;
};

Tterminaali::Tterminaali(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::Tterminaali), link_(new Link(*this)), sender_(*link_)
{
    ui->setupUi(this);
    formSize_ = size();
    setAttribute(Qt::WA_DeleteOnClose);
    // The log line is aqua through its palette: a style-sheet background is
    // painted by the widgets beneath its text, so every new byte count
    // repainted the terminal and the frame of its MDI window as well.
    QPalette aqua = ui->Logilappu->palette();
    aqua.setColor(QPalette::Base, QColor(0x00, 0xFF, 0xFF));
    ui->Logilappu->setPalette(aqua);
    // The menus join the main window's menu bar while this terminal is active.
    menuBar()->hide();
    CommPort1 = new TCommPort(this);
    CommPort1->SetUser(QStringLiteral("terminal"));
    SetTerminalFormValues(*CommPort1);
    // Reception ignores ticks that brought nothing (the line-break interval
    // has a timer of its own), so an idle terminal needs none of them.
    CommPort1->SetEmptyTicks(false);
    connect(CommPort1, &TCommPort::tulleet_merkit, this, &Tterminaali::CommPort1tulleet_merkit);
    connect(CommPort1, &TCommPort::lahteneet_merkit, this, &Tterminaali::CommPort1lahteneet_merkit);
    connect(CommPort1, &TCommPort::Closed, this, &Tterminaali::PortClosed);
    cr_interval = new QTimer(this);
    connect(cr_interval, &QTimer::timeout, this, &Tterminaali::cr_intervalTimer);
    rtsRelease_ = new QTimer(this);
    rtsRelease_->setTimerType(Qt::PreciseTimer);
    rtsRelease_->setInterval(1);
    connect(rtsRelease_, &QTimer::timeout, this, &Tterminaali::FinishRtsRelease);
    view_ = new TerminalTextView(ui->teksti);
    display_ = new TerminalDisplay(ui->teksti->document(), *this, this);
    ConnectMenus();
    FormCreate();
}

// After FormClose both HoldsPortBit and registered_ are false, so nothing is given back twice. The
// activation handler is cut off first, since a change of the active window during destruction
// would otherwise still call into this object.
Tterminaali::~Tterminaali()
{
    // Also when the program ends without the close handler: the port goes
    // with the component, the entry and the bit with the window.
    disconnect(activation_);
    SetPortActive(*CommPort1, false);
    if (HoldsPortBit && portinasetus)
        portinasetus->MarkPortFree(PortIndex(*CommPort1));
    if (registered_ && Host())
        Host()->RemoveTerminalWindow(this, windowTitle());
    log_.Close();
}

QPlainTextEdit* Tterminaali::Teksti() const
{
    return ui->teksti;
}

QPlainTextEdit* Tterminaali::Logilappu() const
{
    return ui->Logilappu;
}

void Tterminaali::FormCreate()
{
    ui->teksti->clear();
    // Latin text in a fixed-pitch font looks the same without the shaping
    // engine, which is the most of laying out and drawing received text.
    QFont font = ui->teksti->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    ui->teksti->setFont(font);
    display_->SetFont(font);
    ui->valittu->hide();
    ui->Logilappu->hide();
    ui->teksti->installEventFilter(this);
    ui->teksti->viewport()->installEventFilter(this);
    connect(ui->teksti, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ui->PopupMenu1->exec(ui->teksti->mapToGlobal(at)); });
    connect(ui->PopupMenu1, &QMenu::aboutToShow, this, &Tterminaali::PopupMenuOpening);
    // The other ways of pasting (Shift+Insert, the middle button, a drop).
    connect(ui->teksti, &TerminalEdit::Pasted, this,
            [this](const QString& text) { SendBlock(PastedBytes(text)); });
    UpdateViewSize();
}

void Tterminaali::ConnectMenus()
{
    // With this as context the connections end with the window. The checked state that triggered
    // carries is dropped, as the handlers take no argument.
    auto on = [this](QAction* a, auto f) { connect(a, &QAction::triggered, this, f); };
    on(ui->Uusi1, [this] { Uusi1Click(); });
    on(ui->Asetukset1, [this] { Asetukset1Click(ui->Asetukset1); });
    on(ui->Settings1, [this] { Asetukset1Click(ui->Settings1); });
    on(ui->Lhetys1, [this] { Lhetys1Click(); });
    on(ui->Transmit1, [this] { Lhetys1Click(); });
    for (QAction* a : {ui->Scriptsetup1, ui->Scriptsetup2})
        on(a, [] {
            if (ScriptSetup)
                ScriptSetup->show();
        });
    on(ui->MultiFlash1, [this] { MultiFlash1Click(); });
    on(ui->RadioTest1, [this] { RadioTest1Click(); });
    on(ui->Logfile1, [this] { Logfile1Click(); });
    on(ui->Print1, [this] { Print1Click(); });
    on(ui->Printersetup1, [] {
        if (Host())
            Host()->RunPrinterSetup();
    });
    on(ui->Suljeterminaali1, [this] { CloseSoon(); });
    on(ui->Lopeta1, [] {
        if (Host())
            Host()->CloseMainWindowSoon();
    });
    on(ui->Leikkaa1, [this] { Leikkaa1Click(); });
    on(ui->Kopioi1, [this] { Kopioi1Click(); });
    on(ui->Liit1, [this] { Liit1Click(); });
    on(ui->Valitsekaikki1, [this] { Valitsekaikki1Click(); });
    on(ui->Clear1, [this] { Clear1Click(); });
    on(ui->ProgSettings1, [this] { ProgSettings1Click(); });
    connect(ui->Tiedosto1, &QMenu::aboutToShow, this, &Tterminaali::FunctionMenuOpening);
}

QSize Tterminaali::sizeHint() const
{
    // The larger value is taken for each dimension: a design size of 400 x 300 and a layout hint
    // of 450 x 200 give 450 x 300.
    return formSize_.expandedTo(QMainWindow::sizeHint());
}

QList<QMenu*> Tterminaali::MergedMenus() const
{
    return {ui->Tiedosto1, ui->Muokkaa1};
}

bool Tterminaali::CanCloseForExit()
{
    return true;
}

QMdiSubWindow* Tterminaali::SubWindow() const
{
    // Null when the terminal does not stand in an MDI area, so callers test it.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// ---- Reception and display ----

void Tterminaali::CommPort1tulleet_merkit()
{
    if (CommPort1->ReceivedCount() <= 0)
        return; // the event also comes on ticks that brought nothing
    const QByteArray bytes = CommPort1->TakeReceived();
    if (bytes.isEmpty())
        return;
    // An interval of 0 means no pause detection, and then each reception is stamped. Otherwise
    // only a pause asks for a stamp: with 50 ms and bytes at 0, 30 and 100 ms, the timer restarts
    // at 30, fires at 80, and the bytes at 100 open a new, stamped line.
    if (cr_interval->interval() != 0)
        cr_interval->start(); // the pause counts from the last reception
    else if (TimeStamp)
        StampPending = true;
    if (StampPending) {
        AppendText(StampText(QDateTime::currentDateTime()), ColourMaroon);
        StampPending = false;
    }
    ShowReceived(bytes);
}

void Tterminaali::cr_intervalTimer()
{
    AppendText("\r\n", ColourBlack);
    if (TimeStamp)
        StampPending = true;
    // The timer repeats by itself, so without this stop a silent line would get another line break
    // every interval. The next reception starts it again.
    cr_interval->stop();
}

void Tterminaali::ShowReceived(const QByteArray& bytes)
{
    display_->ShowBlock(bytes, ViewType, Active);
}

int Tterminaali::AppendText(const QByteArray& text, int colour)
{
    return display_->AppendText(text, colour);
}

int Tterminaali::WrapCount(const QByteArray& text) const
{
    return display_->WrapCount(text);
}

void Tterminaali::FlushDisplay()
{
    display_->Flush();
}

void Tterminaali::Given(const QByteArray& text)
{
    if (Logging())
        LogText(text);
}

void Tterminaali::Refreshed(bool scrollToEnd)
{
    // The insertion point goes after the appended text and the view follows
    // it, unless the user holds a selection there (to copy it).
    view_->Refreshed(scrollToEnd);
    if (Logging()) {
        // Only the count's line changes: the first is not laid out again,
        // and inside an edit block the cursor measures nothing.
        QTextCursor count(ui->Logilappu->document()->lastBlock());
        count.beginEditBlock();
        // The cursor stands at the start of the last block, so this selects the whole count line
        // and insertText replaces it. StartLog has to keep the count as the last line of its text.
        count.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        count.insertText(QStringLiteral("%1 Bytes").arg(log_.Bytes()));
        count.endEditBlock();
    }
}

void Tterminaali::BeginCut()
{
    view_->BeginCut();
}

void Tterminaali::EndCut(int lines, bool wholeLines)
{
    view_->EndCut(lines, wholeLines);
}

void Tterminaali::UpdateViewSize()
{
    display_->SetViewSize(ui->teksti->width(), ui->teksti->height(),
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void Tterminaali::LogText(const QByteArray& text)
{
    // On failure the log is stopped before the message appears, so text arriving from then on is
    // not sent to the broken file again.
    if (log_.Write(text))
        return; // the byte count is shown at the next refresh
    StopLog();
    ShowError(log_.ErrorText());
}

// ---- Sending ----

void Tterminaali::SendBlock(const QByteArray& block, bool mirrored)
{
    sender_.SendBlock(block, mirrored);
}

void Tterminaali::MirroredKey(char key)
{
    KeyTyped(key, true);
}

void Tterminaali::KeyTyped(char key, bool fromMirror)
{
    if (sender_.KeyTyped(key, fromMirror) && fromMirror)
        EchoKey(key);
}

void Tterminaali::EchoKey(char key)
{
    // With local echo the text view shows a key where it was typed; a
    // mirrored key is shown the same way.
    CaretToEnd();
    QTextCursor c = ui->teksti->textCursor();
    if (key == '\r')
        c.insertBlock();
    else if (key == '\b')
        c.deletePreviousChar();
    else if (static_cast<unsigned char>(key) >= 0x20)
        c.insertText(FromCp1252(QByteArray(1, key)));
    ui->teksti->setTextCursor(c);
}

void Tterminaali::CaretToEnd()
{
    // Typed echo joins the text after everything received before it.
    FlushDisplay();
    QTextCursor c = ui->teksti->textCursor();
    // A caret already in place is left alone. A selection reaching the end still has to be
    // cleared, or the next typed character would replace it.
    if (c.atEnd() && !c.hasSelection())
        return;
    c.movePosition(QTextCursor::End);
    ui->teksti->setTextCursor(c);
}

void Tterminaali::ClearSendQueue()
{
    sender_.ClearSendQueue();
}

void Tterminaali::SendNextChunk()
{
    sender_.SendNextChunk();
}

void Tterminaali::TypedSent()
{
    sender_.TypedSent();
}

void Tterminaali::CommPort1lahteneet_merkit()
{
    sender_.WriteReported();
}

void Tterminaali::BeginRtsRelease()
{
    // Starts a wait in two phases and returns at once; the sender hears of the end through
    // RtsReleased. rtsSince_ first times the draining and is then restarted for the hold.
    rtsDrained_ = false;
    rtsSince_.start();
    rtsRelease_->start();
}

void Tterminaali::FinishRtsRelease()
{
    // RTS may fall only once the last byte has left the driver, then after
    // the hold time; a port that never drains is given up on after 30 s.
    if (!rtsDrained_) {
        if (OutputPending(*CommPort1) > 0 && rtsSince_.elapsed() < 30000)
            return;
        // Goes on to the hold test in the same tick, so a hold time of 0 releases at once. With a
        // hold of 5 ms and output that drains after 40 ms, the release comes at about 45 ms.
        rtsDrained_ = true;
        rtsSince_.start();
    }
    if (rtsSince_.elapsed() < RtsHoldMs)
        return;
    // Stopped before the sender is told, so that a new release begun from within that call would
    // keep its timer running.
    rtsRelease_->stop();
    sender_.RtsReleased();
}

void Tterminaali::ReleasePort()
{
    // Switches the port off but keeps the window, its settings and HoldsPortBit, so the port stays
    // marked as this terminal's until RestorePort. The grey background shows the state.
    SetPortActive(*CommPort1, false);
    QPalette p = ui->teksti->palette();
    p.setColor(QPalette::Base, QColor(128, 128, 128));
    ui->teksti->setPalette(p);
}

void Tterminaali::RestorePort()
{
    SetPortActive(*CommPort1, true);
    // A default palette sets no colour of its own, so the view takes the inherited ones again.
    ui->teksti->setPalette(QPalette());
}

void Tterminaali::PortClosed()
{
    // A release still waiting has no open port to act on, so its timer ends before the sender is
    // told.
    rtsRelease_->stop();
    sender_.PortClosed();
}

bool Tterminaali::event(QEvent* e)
{
    // Posted messages with other numbers are also consumed here, without effect.
    if (const PostedMessage* m = AsPostedMessage(e)) {
        if (m->message == WM_TERMINAALI_SENDNEXT)
            SendNextChunk();
        else if (m->message == WM_TERMINAALI_TYPEDSENT)
            TypedSent();
        return true;
    }
    return QMainWindow::event(e);
}

bool Tterminaali::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->teksti) {
        if (e->type() == QEvent::Resize) {
            UpdateViewSize(); // the height the layout gave the view, not the window's
        } else if (e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->modifiers() & Qt::ControlModifier) {
                e->accept(); // every Ctrl key is the terminal's, not a shortcut's
                return true;
            }
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            return tekstiKeyDown(k) || tekstiKeyPress(k);
        } else if (e->type() == QEvent::InputMethod) {
            return tekstiInputMethod(static_cast<QInputMethodEvent*>(e));
        } else if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::PopupFocusReason && why != Qt::MenuBarFocusReason &&
                why != Qt::ActiveWindowFocusReason)
                Active = false; // tekstiExit
        }
    } else if (watched == ui->teksti->viewport() && e->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            ui->teksti->setFocus(Qt::MouseFocusReason);
            if (QMdiSubWindow* sub = SubWindow())
                sub->mdiArea()->setActiveSubWindow(sub);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool Tterminaali::tekstiKeyDown(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ShiftModifier && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
        if (ScriptSetup)
            ScriptSetup->SendScript(key->key() - Qt::Key_F1 + 1, this);
        return false; // the key itself is not swallowed
    }
    if (key->matches(QKeySequence::Paste)) {
        Liit1Click(); // Shift+Insert sends the clipboard as Ctrl+V does
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_X:
            Leikkaa1Click();
            return true;
        case Qt::Key_C:
            Kopioi1Click();
            return true;
        case Qt::Key_V:
            Liit1Click();
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Tterminaali::tekstiKeyPress(QKeyEvent* key)
{
    char byte = 0;
    if (!TypedByte(key->key(), key->modifiers(), key->text(), &byte)) {
        // A character without a Windows-1252 code cannot be sent, so the view
        // must not show it as typed; navigation and the like stay the view's.
        const QString text = key->text();
        const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        return !text.isEmpty() && text.at(0).isPrint() && m != Qt::ControlModifier;
    }
    const bool echo = sender_.KeyTyped(byte);
    // With echo, the view inserts what it inserts by itself; control codes
    // such as Ctrl+A or Ctrl+Z never reach its own key handling.
    const unsigned char b = static_cast<unsigned char>(byte);
    const bool viewInserts = b >= 0x20 || byte == '\r' || byte == '\b' || byte == '\t';
    if (!(echo && viewInserts && !(key->modifiers() & Qt::ControlModifier)))
        return true;
    CaretToEnd();
    return false;
}

// Text an input method commits (compose and dead keys, other input methods)
// is typed, not pasted: each character goes out as a typed key and reaches the
// view only through the echo. The text being composed stays the view's.
bool Tterminaali::tekstiInputMethod(QInputMethodEvent* e)
{
    const QString commit = e->commitString();
    if (commit.isEmpty())
        return false;
    QInputMethodEvent composing(e->preeditString(), e->attributes());
    QCoreApplication::sendEvent(ui->teksti, &composing);
    for (const QChar ch : commit) {
        char byte = 0;
        if (TypedByte(0, Qt::NoModifier, QString(ch), &byte) && sender_.KeyTyped(byte))
            EchoKey(byte);
    }
    return true;
}

// ---- Commands ----

void Tterminaali::Leikkaa1Click()
{
    ui->teksti->cut();
}

void Tterminaali::Kopioi1Click()
{
    ui->teksti->copy();
}

void Tterminaali::Liit1Click()
{
    // The clipboard's text goes out as a block; the view shows it only by echo.
    SendBlock(PastedBytes(QApplication::clipboard()->text()));
}

void Tterminaali::Valitsekaikki1Click()
{
    ui->teksti->selectAll();
}

void Tterminaali::Clear1Click()
{
    display_->Clear();
}

void Tterminaali::Uusi1Click()
{
    if (Host())
        Host()->OpenNewTerminal();
}

void Tterminaali::MultiFlash1Click()
{
    if (!Host())
        return;
    // An open one only comes to the front and keeps its place.
    if (QWidget* opened = Host()->OpenMultiFlash())
        CentreOnMainWindow(opened);
}

void Tterminaali::CentreOnMainWindow(QWidget* window)
{
    // Needs a host, which both callers have checked before coming here.
    CentreIn(window, Host()->MainWindow()->size());
}

void Tterminaali::RadioTest1Click()
{
    if (!Host())
        return;
    // The open one comes to the front, restored when minimised.
    if (BringToFront(txtestfrm))
        return;
    txtestfrm = new Ttxtestfrm; // opens itself as a child of the main window
    CentreOnMainWindow(txtestfrm);
}

void Tterminaali::FunctionMenuOpening()
{
    // Asked each time the menu opens, so a change of mode needs no call into the terminals.
    const bool factory = Host() && Host()->IsFactoryMode();
    for (QAction* a : {ui->MultiFlash1, ui->RadioTest1}) {
        a->setVisible(factory);
        a->setEnabled(factory);
    }
    ui->Lhetys1->setEnabled(!(Lahetys && Lahetys->isVisible()));
}

void Tterminaali::PopupMenuOpening()
{
    // The item names the mode that a click leads to, not the present one.
    ui->ProgSettings1->setText(ProgramMode ? QStringLiteral("Normal settings")
                                           : QStringLiteral("Prog settings"));
    ui->Transmit1->setEnabled(!(Lahetys && Lahetys->isVisible()));
}

void Tterminaali::Lhetys1Click()
{
    if (!Lahetys)
        return;
    // One Transmit window serves all terminals. The former owner has to lose its flag, or closing
    // that terminal would hide the window while it works for this one.
    if (Lahetys->Owner && Lahetys->Owner != this)
        Lahetys->Owner->OwnsTransmit = false;
    Lahetys->Owner = this;
    const QPoint at = DialogPlace();
    Lahetys->move(at);
    Lahetys->setWindowTitle(QStringLiteral("Transmit window ") + windowTitle().left(5));
    // The focus filter leaves Active alone when another window takes the focus, so it is cleared
    // by hand here.
    Active = false;
    OwnsTransmit = true;
    Lahetys->show();
    Lahetys->raise();
}

QPoint Tterminaali::DialogPlace() const
{
    // Main window left + terminal left + 8, main window top + terminal top + 80.
    QPoint terminalAt = SubWindow() ? SubWindow()->pos() : pos();
    QPoint mainAt = Host() ? Host()->MainWindow()->pos() : QPoint();
    // With the main window at (100, 50) and the terminal at (20, 30) the dialog goes to (128,
    // 160). Without a host the main window counts as (0, 0).
    return mainAt + terminalAt + QPoint(8, 80);
}

void Tterminaali::Asetukset1Click(QObject* sender)
{
    Tportinasetus* dialog = PortSettingsDialog();
    dialog->move(DialogPlace());
    dialog->Prepare(this);
    // FormShow passes no sender, which marks the first settings of a new terminal; the menu items
    // pass themselves.
    if (!sender)
        dialog->NewPort = true;
    // Copied before exec(), so the decision below rests on how the dialog was opened, whatever
    // happens to the flag meanwhile.
    const bool newPort = dialog->NewPort;
    const bool ok = dialog->exec() == QDialog::Accepted;
    // ProgramMode is cleared directly and not through LeaveProgramMode, which would put
    // SavedSettings back over the values just chosen.
    if (ok) {
        ProgramMode = false; // the values just accepted are the normal settings
        UpdateCaption();
        // The hold time follows the baud rate, so it is worked out again here. The :: selects the
        // free function, as the member has the same name.
        RtsHoldMs = ::RtsHoldMs(BaudOrdinal(*CommPort1));
    }
    // A new terminal without an open port is of no use and closes, whether the dialog was
    // cancelled or the port failed to open. An existing terminal stays.
    if (newPort && (!ok || !PortIsOpen(*CommPort1)))
        CloseSoon();
    dialog->NewPort = false;
}

void Tterminaali::SetCaption(const QString& caption)
{
    // The host is told both names, and the entry is later removed by the current title, so a
    // registered terminal's caption has to change through this method. Before registration only
    // the title is set.
    const QString old = windowTitle();
    setWindowTitle(caption);
    if (registered_ && Host() && old != caption)
        Host()->RenameTerminalWindow(this, old, caption);
}

void Tterminaali::UpdateCaption()
{
    const TCommPort& p = *CommPort1;
    SetCaption(TerminalCaption(PortIndex(p), BaudOrdinal(p), ParityOrdinal(p), EightDataBits(p),
                               TwoStopBits(p), DialogHandshake(p, RtsToggle), LocalEcho, CrLf,
                               Mirror));
}

// ---- Program mode ----

void Tterminaali::ProgSettings1Click()
{
    if (ProgramMode)
        LeaveProgramMode();
    else
        EnterProgramMode();
}

int Tterminaali::HandshakeCode() const
{
    // Tested first because RTS toggling also switches the port's RTS setting, through
    // Link::SetRtsRaised, and could otherwise be taken for code 1. SetHandshake reads the same
    // codes, with 0 for none.
    if (RtsToggle)
        return 3;
    if (XonXoff(*CommPort1))
        return 2;
    return RtsHandshake(*CommPort1) ? 1 : 0;
}

void Tterminaali::SetHandshake(int code)
{
    // All three settings are written each time, so choosing one turns the other two off.
    RtsToggle = (code == 3);
    SetXonXoff(*CommPort1, code == 2);
    SetRtsHandshake(*CommPort1, code == 1);
}

void Tterminaali::EnterProgramMode()
{
    // Everything is saved before the first change. A setting added to the changes below also has
    // to be saved here and restored in LeaveProgramMode, or it would stay changed afterwards.
    SavedPortSettings& s = SavedSettings;
    s.Baudrate = BaudOrdinal(*CommPort1);
    s.Parity = ParityOrdinal(*CommPort1);
    s.Databits = DatabitsOrdinal(*CommPort1);
    s.Stopbits = StopbitsOrdinal(*CommPort1);
    s.Handshake = HandshakeCode();
    s.Mirror = Mirror;
    s.LocalEcho = LocalEcho;
    s.CrLf = CrLf;
    s.StampPending = StampPending;
    s.ViewType = ViewType;
    s.Interval = cr_interval->interval();
    ProgramMode = true;
    SetBaudOrdinal(*CommPort1, 5);
    SetParityOrdinal(*CommPort1, 0);
    SetDatabitsOrdinal(*CommPort1, 4);
    SetStopbitsOrdinal(*CommPort1, 0);
    SetHandshake(0);
    Mirror = false;
    LocalEcho = true;
    CrLf = true;
    StampPending = false;
    ViewType = ViewAscii;
    // Stopped before the interval becomes 0, since a running timer with interval 0 fires on each
    // pass of the event loop. Reception reads 0 as no pause detection.
    cr_interval->stop();
    cr_interval->setInterval(0);
    SetCaption(ProgramModeCaption(PortIndex(*CommPort1)));
}

void Tterminaali::LeaveProgramMode()
{
    const SavedPortSettings& s = SavedSettings;
    SetBaudOrdinal(*CommPort1, s.Baudrate);
    SetParityOrdinal(*CommPort1, s.Parity);
    SetDatabitsOrdinal(*CommPort1, s.Databits);
    SetStopbitsOrdinal(*CommPort1, s.Stopbits);
    SetHandshake(s.Handshake);
    Mirror = s.Mirror;
    LocalEcho = s.LocalEcho;
    CrLf = s.CrLf;
    StampPending = s.StampPending;
    ViewType = s.ViewType;
    cr_interval->setInterval(s.Interval); // runs again with the next reception
    ProgramMode = false;
    // The caption is built from the port and the flags, so it comes after all of them are
    // restored.
    UpdateCaption();
}

// ---- Log file and printing ----

void Tterminaali::Logfile1Click()
{
    if (Logging()) {
        StopLog();
        return;
    }
    FileDialogRequest request;
    request.kind = QStringLiteral("Terminal log");
    request.save = true;
    request.title = QStringLiteral("Save file");
    request.filter = QStringLiteral("Text file (*.txt);;All (*.*)");
    request.suffix = QStringLiteral("txt");
    request.proposed = logFile_;
    request.objectName = QStringLiteral("talleta");
    const QString path = RunFileDialog(this, request);
    if (path.isEmpty()) {
        ui->Logfile1->setChecked(false);
        return;
    }
    logFile_ = QFileInfo(path).fileName();
    StartLog(path);
}

bool Tterminaali::StartLog(const QString& path)
{
    if (!log_.Open(path)) {
        ui->Logfile1->setChecked(false);
        if (log_.Refused())
            ShowWarning(log_.ErrorText()); // as a save onto that path is refused
        else
            ShowError(log_.ErrorText());
        return false;
    }
    ui->Logilappu->setPlainText(QStringLiteral("Logifile write in progress\n0 Bytes"));
    ui->Logilappu->show();
    ui->Logfile1->setChecked(true);
    return true;
}

void Tterminaali::StopLog()
{
    log_.Close();
    ui->Logilappu->hide();
    ui->Logfile1->setChecked(false);
}

void Tterminaali::Print1Click()
{
    // The host's printer is preferred, so that its setup applies here. own lives until the method
    // ends, because printer may point to it during PrintTo.
    QPrinter* printer = Host() ? Host()->Printer() : nullptr;
    QPrinter own;
    if (!printer)
        printer = &own;
    QPrintDialog dialog(printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (ui->teksti->textCursor().hasSelection())
        printer->setPrintRange(QPrinter::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog, where the user may have changed the range preset above.
    PrintTo(printer, printer->printRange() == QPrinter::Selection);
}

void Tterminaali::PrintTo(QPrinter* printer, bool selectionOnly)
{
    // Text still waiting in display_ has to reach the document first, or the print would lack the
    // latest lines.
    FlushDisplay();
    printer->setDocName(windowTitle());
    // The hidden view lays the text out for paper, colours kept.
    ui->valittu->clear();
    QTextCursor all(ui->teksti->document());
    if (!selectionOnly)
        all.select(QTextCursor::Document);
    ui->valittu->textCursor().insertFragment(selectionOnly ? ui->teksti->textCursor().selection()
                                                           : all.selection());
    ui->valittu->document()->print(printer);
}

// ---- Lifecycle ----

void Tterminaali::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window can be shown many times; without this guard each one would connect the activation
    // handler again and reopen the settings dialog.
    if (shown_)
        return;
    shown_ = true;
    if (QMdiSubWindow* sub = SubWindow()) {
        if (QMdiArea* area = sub->mdiArea()) {
            activation_ =
                connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* now) {
                    // A null window, or another one, ends this terminal's active state, and the
                    // test of Active keeps that to one call.
                    if (now && now == SubWindow())
                        FormActivate();
                    else if (Active)
                        FormDeactivate();
                });
            // The area may have activated this window before the connection existed, and that
            // signal would be missed.
            if (area->activeSubWindow() == sub)
                FormActivate();
        }
    }
    // The settings dialog opens once the window stands on the screen.
    QMetaObject::invokeMethod(this, &Tterminaali::FormShow, Qt::QueuedConnection);
}

void Tterminaali::FormShow()
{
    // The call was queued, so the window may have begun to close in the meantime.
    if (closing_)
        return;
    Asetukset1Click(nullptr);
    if (Host()) {
        // Registered after the dialog, so the host gets the caption with the chosen settings. If
        // the dialog was cancelled, the queued close runs later and FormClose takes the entry out
        // again.
        Host()->AddTerminalWindow(this, windowTitle());
        registered_ = true;
    }
}

void Tterminaali::FormActivate()
{
    Active = true;
    if (Host())
        Host()->SwitchToolButtons(WindowHost::ToolEvent::TerminalActivated);
}

void Tterminaali::FormDeactivate()
{
    Active = false;
}

void Tterminaali::CloseSoon()
{
    // Queued so that the menu handler or settings code that asked for it returns before the window
    // is deleted. With this as context the call is dropped if the window goes first.
    QMetaObject::invokeMethod(
        this, [this] { CloseMdiWindow(this); }, Qt::QueuedConnection);
}

void Tterminaali::closeEvent(QCloseEvent* e)
{
    // FormClose runs once, even if the window gets a second close event.
    if (!closing_)
        FormClose();
    QMainWindow::closeEvent(e);
}

void Tterminaali::FormClose()
{
    closing_ = true;
    SetPortActive(*CommPort1, false);
    if (HoldsPortBit && portinasetus)
        portinasetus->MarkPortFree(PortIndex(*CommPort1));
    // Cleared so that the destructor does not free the port again, when another terminal might
    // already have taken it.
    HoldsPortBit = false;
    // Comes before the entry is removed, because it changes the caption: the host has to rename
    // the entry while it still exists, and the removal then uses the new title.
    if (ProgramMode)
        LeaveProgramMode();
    if (Host()) {
        if (registered_)
            Host()->RemoveTerminalWindow(this, windowTitle());
        Host()->SwitchToolButtons(WindowHost::ToolEvent::TerminalClosed);
    }
    registered_ = false;
    // Only the owner hides the Transmit window; one that has passed to another terminal stays
    // open.
    if (OwnsTransmit && Lahetys) {
        OwnsTransmit = false;
        Lahetys->hide();
    }
    // No later tick may report a release to the sender, whose work is dropped next.
    rtsRelease_->stop();
    sender_.DropAll();
    if (Logging())
        StopLog();
}
