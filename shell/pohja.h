#pragma once
// The program's main window: the MDI frame in which every other window opens
// as a child, with the main menu, the tool bar, the Window menu list of
// terminals, the ten mirroring slots and the hand-over of terminal ports.
#include "host/windowhost.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class SelfClosingBoxes;
class Tterminaali;
struct RemoteStartArgs;
namespace Ui
{
class TPohjafrm;
}

class TPohjafrm : public QMainWindow, public WindowHost
{
    Q_OBJECT

public:
    // Builds the window from its form, restores its placement from "Start
    // Position" of the program ini file and reads the command line (args as
    // the program got them, args[0] being the program). Does not show it.
    explicit TPohjafrm(const QStringList& args, QWidget* parent = nullptr);
    ~TPohjafrm() override;

    // Set by the factory-mode word on the command line; read-only afterwards.
    bool FactoryMode = false;

    // The tool buttons; other windows enable and disable them as the
    // tool-button protocol says (see ToolButtonEvent).
    QAction* OpenBtn;
    QAction* SetupBtn;
    QAction* ProgramBtn;
    QAction* DrawingBtn;
    QAction* SingleModemBtn;
    QAction* FlashBtn;
    QAction* FlashmBtn;
    QAction* CutBtn;
    QAction* CopyBtn;
    QAction* PasteBtn;
    QAction* PrintBtn;
    QAction* SpeedButton1;
    QAction* TietojaBtn;

    // The tool-button protocol (see WindowHost::ToolEvent).
    void SwitchToolButtons(ToolEvent event) override;
    bool IsFactoryMode() const override { return FactoryMode; }
    QWidget* MainWindow() override { return this; }
    void CloseMainWindow() override;
    void CloseMainWindowSoon() override;
    void StopContinuousSend() override;

    QMdiArea* MdiArea() const;
    // Opens child in the MDI area (the area takes it over) and shows it.
    QMdiSubWindow* AddChild(QWidget* child) override;
    // The MDI children, the active one first, then in the order they were
    // last active.
    QList<QWidget*> MdiChildren() const;
    // The active MDI child (also while another application is active), or null.
    QWidget* ActiveChild() const;
    // The menu bar's top-level menus as they stand now, left to right.
    QList<QMenu*> ShownMenus() const;

    // Window menu list and mirroring slots. Add: an item behind the others
    // and the first free slot of ten (none when all are taken). Remove: the
    // terminal's own item and every slot holding it. Rename: the terminal's
    // own item gets newCaption (its hint keeps the first caption); a terminal
    // without an item changes nothing.
    void AddTerminalWindow(Tterminaali* terminal, const QString& caption) override;
    void RemoveTerminalWindow(Tterminaali* terminal, const QString& caption) override;
    void RenameTerminalWindow(Tterminaali* terminal, const QString& oldCaption,
                              const QString& newCaption) override;
    // The Window menu's terminal items, in menu order.
    QList<QAction*> TerminalItems() const;
    // The terminal in slot index (0 to 9), or null.
    Tterminaali* TerminalSlot(int index) const;

    // Typed key ch of source, posted (so handled after the source's key
    // handling) to each other slotted terminal whose mirror option is on.
    void MirrorKey(Tterminaali* source, char ch) override;
    // A separate copy of bytes, in slot order, to each other slotted terminal
    // whose mirror option is on; bytes stay the caller's.
    void MirrorBlock(Tterminaali* source, const QByteArray& bytes) override;

    // Terminals whose port's bit (bit n for COM n+1) is in mask close their
    // port and grey their text area (Release), or reopen it and restore the
    // background (Restore). Nothing with fewer than two MDI children.
    void ReleasePorts(int mask) override;
    void RestorePorts(int mask) override;

    // Commands of the menus and tool bar, callable by other windows too.
    // Boards and flash dialogs already open are brought to the front.
    void OpenNewTerminal() override;
    void OpenDrawingBoard(bool singleMode);
    void OpenSingleFlash();
    QWidget* OpenMultiFlash() override;
    void ShowAbout();
    // Factory mode: builds a definition file from a tab-separated export.
    void MakeKmf();
    // The printer setup dialog, shared with the drawing board's print setup.
    void RunPrinterSetup() override;
    QPrinter* Printer() override;

    // Exit status for the program once the window has closed: 0, or 1 after
    // an unattended run that could not be done.
    int ExitCode() const { return exitCode_; }
    // True when the command line started an unattended run.
    bool Unattended() const { return unattendedBoxes_ != nullptr; }

signals:
    // The window has agreed to close and saved its placement, or an
    // unattended run was stopped by a signal: the program ends.
    void Ended();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TerminalItem {
        QAction* action;
        QPointer<Tterminaali> terminal;
    };

    void ConnectCommands();
    // Menu openings, child activation and the application's activation.
    void ConnectWindowHooks();
    void FormCreate(const QStringList& args);
    void FormClose();
    // The remote-start word was given; after are the arguments behind it.
    void BeginUnattended(const QStringList& after);
    void RemoteStart();
    // A stopping signal came during an unattended run.
    void StopUnattended();
    void StartMultiFlashAuto(const RemoteStartArgs& args);
    // Ends an unattended run that could not be done: exit status 1.
    void EndUnattended();
    void UpdateMenus();
    void AppActivate();
    void AppDeactivate();
    void WindowItemClick(QAction* item);
    void FormMouseUp(const QPoint& globalPos);
    void SpeedPanelMouseDown();
    void HandOverPorts(int mask, bool restore);
    void EditCommand(int which);
    void BoardEditCommand(QWidget* child, int which);
    void PrintCommand();
    void DropTerminalItem(QAction* item);
    void PlaceFlashDialog(QMdiSubWindow* sub, int fromHeight);
    Tterminaali* ActiveTerminal() const;

    std::unique_ptr<Ui::TPohjafrm> ui;
    std::unique_ptr<QPrinter> printer_;
    QList<TerminalItem> terminalItems_;
    std::array<QPointer<Tterminaali>, 10> slots_;
    QStringList remoteArgs_;
    std::unique_ptr<SelfClosingBoxes> unattendedBoxes_;
    bool stopping_ = false;
    int exitCode_ = 0;
};

extern TPohjafrm* Pohjafrm;
