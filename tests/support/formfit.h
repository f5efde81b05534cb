#pragma once
// Whether a window's controls hold their texts with the fonts of this system.
#include <QStringList>

class QWidget;

// The controls under root (shown ones, at any depth) that are smaller than
// their size hint, as "class name WxH < WxH"; empty when every one fits.
// Controls are buttons, labels, text and spin fields, drop-down lists and
// group boxes; other widgets are judged by the controls they hold.
QStringList UnfitControls(const QWidget* root);
