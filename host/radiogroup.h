#pragma once
// A group of radio buttons is one stop of the Tab chain, as in a dialog of the
// platform the program comes from: Tab stops on the group's checked button
// (on its first while none is checked), never on the others, where Space
// would change the setting at once. The arrow keys move within the group and
// check the button they reach (Qt's own handling of exclusive buttons).
#include <QList>

class QAbstractButton;

// Keeps buttons, the members of one exclusive group, a single Tab stop from
// now on, following every change of the checked button.
void MakeOneTabStop(const QList<QAbstractButton*>& buttons);
