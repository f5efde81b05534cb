#pragma once
// A terminal window: one serial port, its received bytes shown as text, HEX or
// mixed, typed keys and blocks sent on it, a log file, program mode, and the
// commands of its menus. An MDI child of the main window; any number may be
// open. Display formatting, the display engine, the log and the send queue
// are plain classes (displayformat.h, terminaldisplay.h, terminallog.h,
// terminalsender.h); this window joins them to the port and the view.
#include "host/mdichild.h"
#include "terminal/displayformat.h"
#include "terminal/terminaldisplay.h"
#include "terminal/terminallog.h"
#include "terminal/terminalsender.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMdiSubWindow;
class QTextEdit;
class QPlainTextEdit;
class QPrinter;
class QTimer;
class TCommPort;
class TerminalTextView;
namespace Ui
{
class Tterminaali;
}

// The normal settings a terminal keeps while program mode is on.
struct SavedPortSettings {
    int Baudrate = 5;  // TBaudRate ordinal
    int Parity = 0;    // TParityBits ordinal
    int Databits = 4;  // TDataBits ordinal
    int Stopbits = 0;  // TStopBits ordinal
    int Handshake = 0; // 0 none, 1 RTS/CTS, 2 XON/XOFF, 3 "1KV/2KV"
    bool Mirror = false;
    bool LocalEcho = false;
    bool CrLf = false;
    bool StampPending = false;
    int ViewType = 0;
    int Interval = 0; // line-break interval, ms
};

class Tterminaali : public QMainWindow, public MdiChild, private DisplayView
{
    Q_OBJECT

public:
    // A closed terminal; its first showing asks for the port settings (new-port
    // mode) and registers it with the main window.
    explicit Tterminaali(QWidget* parent = nullptr);
    ~Tterminaali() override;

    // The terminal's port, in background mode with a 20 ms tick; owned.
    TCommPort* CommPort1;
    // The line-break timer: its interval is the packet interval in ms; it is
    // never started with interval 0.
    QTimer* cr_interval;

    // Options (settings dialog, program mode).
    bool LocalEcho = false;
    bool CrLf = false;
    bool TimeStamp = false;
    int ViewType = ViewAscii;
    bool Mirror = false;
    bool RtsToggle = false;
    int RtsHoldMs = 6;

    bool StampPending = false; // the next received batch gets a time stamp
    bool Active = false;       // active window of the active application
    bool ProgramMode = false;
    SavedPortSettings SavedSettings;
    bool OwnsTransmit = false;
    // Whether this terminal holds its port's bit in the dialog's used-port
    // mask (set by the dialog's OK); only then does closing free the bit.
    bool HoldsPortBit = false;

    // Lines that fit in the text view as it is laid out now.
    int VisibleLines() const { return display_->VisibleLines(); }
    bool MirrorOption() const { return Mirror; }
    bool Logging() const { return log_.IsOpen(); }
    qint64 LogBytes() const { return log_.Bytes(); }
    bool TypedBusy() const { return sender_.TypedBusy(); }
    bool MoreToSend() const { return sender_.MoreToSend(); }
    const QByteArray& SendQueue() const { return sender_.SendQueue(); }
    const QByteArray& TypedBuffer() const { return sender_.TypedBuffer(); }

    // The text view (display) and the log's notice, for the main window and tests.
    QPlainTextEdit* Teksti() const;
    QPlainTextEdit* Logilappu() const;

    // Reception: the port's received-characters handler.
    void CommPort1tulleet_merkit();
    // Formats bytes by ViewType and appends them (also the echo of sent pieces).
    void ShowReceived(const QByteArray& bytes);
    // Appends 8-bit text in a colour code (TerminalColour) at the end of the
    // display and to the log while logging; returns how many extra screen
    // lines the current line wraps into with it.
    int AppendText(const QByteArray& text, int colour);
    // Extra screen lines that text makes the current line wrap into.
    int WrapCount(const QByteArray& text) const;
    // Appended text reaches the view at the next refresh (every 100 ms at
    // most); this hands it over now.
    void FlushDisplay();
    // The line-break timer fired: a line break, and a stamp for the next batch.
    void cr_intervalTimer();

    // Queues a block for sending (takes a copy; a zero-length block too).
    // mirrored: the block comes from another terminal and is not passed on.
    void SendBlock(const QByteArray& block, bool mirrored = false);
    // A key another terminal mirrored here: handled as if typed, never passed on.
    void MirroredKey(char key);
    // Drops the unsent rest of the send queue (the transmit window's Cancel).
    void ClearSendQueue();
    void SendNextChunk();
    void TypedSent();
    void CommPort1lahteneet_merkit();

    // Another window takes the port: closed, text area grey. RestorePort
    // reopens it (the port reports a failure itself), restores the background
    // and lets typing and block sending start afresh.
    void ReleasePort();
    void RestorePort();

    // Commands of the menus, also called by the main window's buttons.
    // sender nullptr: the first showing, new-port mode.
    void Asetukset1Click(QObject* sender); // menu "&Settings"
    void ProgSettings1Click();
    void Leikkaa1Click();       // menu "Cu&t"
    void Kopioi1Click();        // menu "&Copy"
    void Liit1Click();          // menu "&Paste"
    void Valitsekaikki1Click(); // menu "&Select all"
    void Print1Click();
    void Logfile1Click();
    void Lhetys1Click(); // menu "&Transmit"
    void Clear1Click();
    void Uusi1Click(); // menu "&New terminal"
    void MultiFlash1Click();
    void RadioTest1Click();
    // Builds the caption from the port's settings and the options, and renames
    // the Window-menu entry once the terminal has one.
    void UpdateCaption();

    // The log file: starts logging to path (emptied first) or reports why not.
    bool StartLog(const QString& path);
    void StopLog();
    // Prints the whole text, or only the selection, titled with the caption.
    void PrintTo(QPrinter* printer, bool selectionOnly);

    // The form's size (or more where the layout needs it): the size a new
    // terminal opens at.
    QSize sizeHint() const override;

    QList<QMenu*> MergedMenus() const override;
    // Always true: the port stays open until the program really ends.
    bool CanCloseForExit() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Link;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void ConnectMenus();
    void UpdateViewSize();
    bool tekstiKeyPress(QKeyEvent* key);
    bool tekstiInputMethod(QInputMethodEvent* e);
    bool tekstiKeyDown(QKeyEvent* key); // a key typed in the text area
    void KeyTyped(char key, bool fromMirror);
    void EchoKey(char key); // shows a sent key where it was typed
    void CaretToEnd();
    // The display engine's view: painting, the insertion point, the log.
    void BeginCut() override;
    void EndCut(int lines, bool wholeLines) override;
    void Refreshed(bool scrollToEnd) override;
    void Given(const QByteArray& text) override;
    void LogText(const QByteArray& text);
    void EnterProgramMode();
    void LeaveProgramMode();
    int HandshakeCode() const;
    void SetHandshake(int code);
    void CloseSoon();
    void FunctionMenuOpening();
    void PopupMenuOpening();
    // However the port closed: the sending state starts afresh.
    void PortClosed();
    void BeginRtsRelease();
    void FinishRtsRelease();
    void SetCaption(const QString& caption);
    QPoint DialogPlace() const;
    // Left = main window width / 2 - window width / 2, top likewise.
    void CentreOnMainWindow(QWidget* window);
    QMdiSubWindow* SubWindow() const;

    std::unique_ptr<Ui::Tterminaali> ui;
    QSize formSize_;
    std::unique_ptr<Link> link_;
    TerminalSender sender_;
    TerminalLog log_;
    TerminalTextView* view_;
    TerminalDisplay* display_;
    QTimer* rtsRelease_;
    QElapsedTimer rtsSince_;
    bool rtsDrained_ = false;
    QString logFile_ = QStringLiteral("logifile.txt");
    QMetaObject::Connection activation_;
    bool registered_ = false;
    bool shown_ = false;
    bool closing_ = false;
};

// The terminal made last by a new-terminal command.
extern QPointer<Tterminaali> terminaali;
