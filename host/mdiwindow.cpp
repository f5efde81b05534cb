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

void FitInArea(QMdiSubWindow* frame)
{
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMaximized() || frame->isMinimized())
        return;
    const QSize room = area->viewport()->size();
    // Never below what the window's layout needs: a fixed form stays whole
    // at the area's top left corner.
    const QSize least = frame->minimumSize().expandedTo(frame->minimumSizeHint());
    const QSize size = frame->size().boundedTo(room).expandedTo(least);
    if (size != frame->size())
        frame->resize(size);
    frame->move(qBound(0, frame->x(), qMax(0, room.width() - size.width())),
                qBound(0, frame->y(), qMax(0, room.height() - size.height())));
}

void CentreIn(QWidget* child, const QSize& over)
{
    QWidget* placed = Outer(child);
    placed->move(qMax(0, over.width() / 2 - placed->width() / 2),
                 qMax(0, over.height() / 2 - placed->height() / 2));
}
