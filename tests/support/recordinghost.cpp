/*
 * Stands in as window host and turns the children's requests into lines of text. The constructor
 * swaps it in through SetHost and keeps the host it gets back; the destructor deletes the child
 * windows before restoring that one. Most overrides only append to calls, while AddChild also
 * places the widget in the private area.
 */
#include "support/recordinghost.h"

#include <QMdiSubWindow>

// area_ is declared before previous_, so it already exists when the host is registered.
RecordingHost::RecordingHost() : previous_(SetHost(this)) {}

RecordingHost::~RecordingHost()
{
    // Children go while the fake still answers their last calls.
    for (QMdiSubWindow* sub : area_.subWindowList())
        delete sub;
    SetHost(previous_);
}

void RecordingHost::SwitchToolButtons(ToolEvent event)
{
    // The event is recorded by its number, so renumbering ToolEvent changes the text that tests
    // compare.
    calls << QStringLiteral("SwitchToolButtons %1").arg(int(event));
}

QMdiSubWindow* RecordingHost::AddChild(QWidget* child)
{
    calls << QStringLiteral("AddChild");
    return area_.addSubWindow(child);
}

void RecordingHost::AddTerminalWindow(Tterminaali*, const QString& caption)
{
    calls << QStringLiteral("AddTerminalWindow ") + caption;
}

void RecordingHost::RemoveTerminalWindow(Tterminaali*, const QString& caption)
{
    calls << QStringLiteral("RemoveTerminalWindow ") + caption;
}

void RecordingHost::RenameTerminalWindow(Tterminaali*, const QString& oldCaption,
                                         const QString& newCaption)
{
    calls << QStringLiteral("RenameTerminalWindow %1 %2").arg(oldCaption, newCaption);
}

void RecordingHost::MirrorKey(Tterminaali*, char ch)
{
    calls << QStringLiteral("MirrorKey ") + QLatin1Char(ch);
}

void RecordingHost::MirrorBlock(Tterminaali*, const QByteArray& bytes)
{
    calls << QStringLiteral("MirrorBlock ") + QString::fromLatin1(bytes);
}

void RecordingHost::ReleasePorts(int mask)
{
    calls << QStringLiteral("ReleasePorts %1").arg(mask);
}

void RecordingHost::RestorePorts(int mask)
{
    calls << QStringLiteral("RestorePorts %1").arg(mask);
}
