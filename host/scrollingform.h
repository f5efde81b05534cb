#pragma once
// A fixed form that scrolls where its window is given less room than the
// form needs (an MDI child in a small main window), instead of reaching past
// that room with controls the user cannot get at.
class QWidget;

// Fills window with a frameless scroll area and returns the widget in it on
// which the form is to be built (the form's setupUi). Call SizeToForm once
// the form is built.
QWidget* ScrollingFormHost(QWidget* window);

// After the form is built on form: window takes the form's object name and
// title, and as its size and its largest size the form's own size, grown
// where this system's fonts need more room. It may be made smaller, down to
// a few lines: then the form scrolls.
void SizeToForm(QWidget* window, QWidget* form);
