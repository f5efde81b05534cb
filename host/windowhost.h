#pragma once
// What a child window may ask of the main window. The main window implements
// it and installs itself; tests install a recording fake. Children reach it
// only through Host(), which is null while no main window stands (a child
// made on its own then asks nothing).
#include <QByteArray>
#include <QString>

class QMdiSubWindow;
class QPrinter;
class QWidget;
class Tterminaali;

class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // The moments at which a child window switches the tool buttons.
    enum class ToolEvent {
        BoardCreated,
        BoardClosed,
        SingleFlashCreated,
        SingleFlashClosed,
        MultiFlashCreated,
        MultiFlashClosed,
        TerminalActivated,
        TerminalClosed,
    };
    // Switches the tool buttons for event; nothing is counted, the last
    // switch wins. Menu items are never switched.
    virtual void SwitchToolButtons(ToolEvent event) = 0;

    // Set by the factory-mode word on the command line.
    virtual bool IsFactoryMode() const = 0;

    // The main window itself, for placing dialogs over it.
    virtual QWidget* MainWindow() = 0;
    // Opens child in the MDI area (the area takes it over) and shows it.
    virtual QMdiSubWindow* AddChild(QWidget* child) = 0;
    // Asks the main window to close (the program ends when it agrees): now,
    // or once the caller's event has been handled.
    virtual void CloseMainWindow() = 0;
    virtual void CloseMainWindowSoon() = 0;

    // Window menu list and mirroring slots of terminals. Add: an item behind
    // the others and the first free slot of ten. Remove: the terminal's own
    // item and every slot holding it. Rename: the terminal's own item gets
    // newCaption.
    virtual void AddTerminalWindow(Tterminaali* terminal, const QString& caption) = 0;
    virtual void RemoveTerminalWindow(Tterminaali* terminal, const QString& caption) = 0;
    virtual void RenameTerminalWindow(Tterminaali* terminal, const QString& oldCaption,
                                      const QString& newCaption) = 0;
    // A typed key or a block received by source, for each other slotted
    // terminal whose mirror option is on; bytes stay the caller's.
    virtual void MirrorKey(Tterminaali* source, char ch) = 0;
    virtual void MirrorBlock(Tterminaali* source, const QByteArray& bytes) = 0;

    // Terminals whose port's bit (bit n for COM n+1) is in mask give up their
    // port (Release) or take it back (Restore).
    virtual void ReleasePorts(int mask) = 0;
    virtual void RestorePorts(int mask) = 0;
    // Stops a continuous send of the transmit window before its port is taken.
    virtual void StopContinuousSend() = 0;

    virtual void OpenNewTerminal() = 0;
    // Opens the four-port flash dialog, or brings an open one to the front.
    // Returns the dialog when this call opened it (so the caller may place
    // it), null when one was already open.
    virtual QWidget* OpenMultiFlash() = 0;
    // The printer setup dialog and the printer it sets up (null: none yet).
    virtual void RunPrinterSetup() = 0;
    virtual QPrinter* Printer() = 0;
};

// The installed host, or null.
WindowHost* Host();
// Installs host (null removes it); returns the one it replaces.
WindowHost* SetHost(WindowHost* host);
