#pragma once
// A stand-in for the main window: installs itself as the window host while it
// lives and records, in order, what the children asked of it.
#include "host/windowhost.h"

#include <QMdiArea>
#include <QStringList>
#include <memory>

class RecordingHost : public WindowHost
{
public:
    RecordingHost();
    ~RecordingHost() override;  // puts back the host it replaced

    bool factoryMode = false;
    // One entry a call: its name, then its arguments after a space
    // ("SwitchToolButtons 4", "ReleasePorts 3", "AddTerminalWindow COM1").
    QStringList calls;

    void SwitchToolButtons(ToolEvent event) override;
    bool IsFactoryMode() const override { return factoryMode; }
    QWidget* MainWindow() override { return &area_; }
    // Children open in an area of the fake's own, never shown.
    QMdiSubWindow* AddChild(QWidget* child) override;
    void CloseMainWindow() override { calls << QStringLiteral("CloseMainWindow"); }
    void CloseMainWindowSoon() override { calls << QStringLiteral("CloseMainWindowSoon"); }
    void AddTerminalWindow(Tterminaali* terminal, const QString& caption) override;
    void RemoveTerminalWindow(Tterminaali* terminal, const QString& caption) override;
    void RenameTerminalWindow(Tterminaali* terminal, const QString& oldCaption,
                              const QString& newCaption) override;
    void MirrorKey(Tterminaali* source, char ch) override;
    void MirrorBlock(Tterminaali* source, const QByteArray& bytes) override;
    void ReleasePorts(int mask) override;
    void RestorePorts(int mask) override;
    void StopContinuousSend() override { calls << QStringLiteral("StopContinuousSend"); }
    void OpenNewTerminal() override { calls << QStringLiteral("OpenNewTerminal"); }
    QWidget* OpenMultiFlash() override
    {
        calls << QStringLiteral("OpenMultiFlash");
        return nullptr;
    }
    void RunPrinterSetup() override { calls << QStringLiteral("RunPrinterSetup"); }
    QPrinter* Printer() override { return nullptr; }

private:
    QMdiArea area_;
    WindowHost* previous_;
};
