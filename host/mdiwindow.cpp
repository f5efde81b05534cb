/*
 * Each helper works on the QMdiSubWindow directly around the child, or on the child itself when
 * its parent is no such frame.
 */
#include "host/mdiwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
QWidget* Outer(QWidget* child)
{
    QMdiSubWindow* frame = MdiFrame(child);
    return frame ? static_cast<QWidget*>(frame) : child;
}
}  // namespace

QMdiSubWindow* MdiFrame(const QWidget* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
}

void CloseMdiWindow(QWidget* child)
{
    Outer(child)->close();
}

void FreeOnClose(QWidget* child)
{
    Outer(child)->setAttribute(Qt::WA_DeleteOnClose);
}

bool BringToFront(QWidget* window)
{
    if (!window)
        return false;
    QMdiSubWindow* frame = MdiFrame(window);
    if (frame && frame->mdiArea()) {
        if (frame->isMinimized())
            frame->showNormal();
        frame->mdiArea()->setActiveSubWindow(frame);
        return true;
    }
    window->raise();
    window->activateWindow();
    return true;
}

void CentreIn(QWidget* child, const QSize& over)
{
    QWidget* placed = Outer(child);
    // An area 800 wide and a frame 300 wide give x = 400 - 150 = 250; a frame 900 wide would give
    // -50, which qMax lifts to 0.
    placed->move(qMax(0, over.width() / 2 - placed->width() / 2),
                 qMax(0, over.height() / 2 - placed->height() / 2));
}
