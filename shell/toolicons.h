#pragma once
// The images of the main window's tool buttons, painted here so that the
// program carries no image files of its own.
#include <QIcon>
#include <QString>

// The image for the tool button named name (its object name, e.g. "OpenBtn");
// an empty icon for a name without one.
QIcon ToolButtonIcon(const QString& name);

// The program's own icon, 32 x 32: a modem with radio waves.
QIcon ProgramIcon();
