#pragma once
// What the main window needs of a window that opens as one of its MDI children.
#include <QList>

class QMenu;

class MdiChild
{
public:
    virtual ~MdiChild() = default;

    // Menus that stand in place of the main window's "&Function" menu while
    // this child is active, in order, before "&Window" and "&Help".
    virtual QList<QMenu*> MergedMenus() const { return {}; }

    // Asked, in the order of MDI children, before the program ends; false
    // keeps the program running. Does not close the window.
    virtual bool CanCloseForExit() { return true; }
};
