#pragma once
// Whether a window's controls hold their texts with the fonts of this system.
#include <QStringList>

class QWidget;

// The controls under root (shown ones, at any depth) that are smaller than
// their size hint, as "class name WxH < WxH"; empty when every one fits.
// Controls are buttons, labels, text and spin fields, drop-down lists and
// group boxes; other widgets are judged by the controls they hold.
QStringList UnfitControls(const QWidget* root);

// The controls under window (shown buttons, text and spin fields, drop-down
// lists) that the user cannot bring whole into view within room (an ancestor
// of window, such as the main window's MDI area) even by scrolling the
// scroll areas that hold them, as "class name at x,y WxH"; empty when every
// one can be reached. Scrolls those areas as a user would.
QStringList UnreachableControls(QWidget* window, QWidget* room);
