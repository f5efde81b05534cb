/*
 * Places, closes and raises MDI children through the frame around them, found anew from the
 * child's parent on each call, so no state is kept here. Closing, freeing and centring fall back
 * to the child itself when it has no frame, and need a non-null child. The fitting and cascading
 * code works on frames directly and measures against the area's viewport.
 */
#include "host/mdiwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOption>

namespace {
QWidget* Outer(QWidget* child)
{
    QMdiSubWindow* frame = MdiFrame(child);
    return frame ? static_cast<QWidget*>(frame) : child;
}
}  // namespace

QMdiSubWindow* MdiFrame(const QWidget* child)
{
    // Only the direct parent counts; any other kind of parent gives null.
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
        // Restored only when minimised, so a maximised frame stays maximised.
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
    // The minimum is applied last and so wins: a 1000x500 frame with minimum 300x700 in an 800x600
    // view becomes 800x700.
    const QSize size = frame->size().boundedTo(room).expandedTo(least);
    if (size != frame->size())
        frame->resize(size);
    // A 600 wide frame in an 800 wide view gets x from 0 to 200; the inner qMax keeps the upper
    // bound from going negative when the frame is larger.
    frame->move(qBound(0, frame->x(), qMax(0, room.width() - size.width())),
                qBound(0, frame->y(), qMax(0, room.height() - size.height())));
}

void CentreIn(QWidget* child, const QSize& over)
{
    QWidget* placed = Outer(child);
    placed->move(qMax(0, over.width() / 2 - placed->width() / 2),
                 qMax(0, over.height() / 2 - placed->height() / 2));
}

void CascadeWindows(QMdiArea* area)
{
    QList<QMdiSubWindow*> windows;
    // The history lists the last active window at the end, so the raise() calls below leave it on
    // top.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    // One whole title bar down and right per window, so that the window in
    // front leaves the title bar behind it whole.
    QStyleOptionTitleBar option;
    option.initFrom(windows.first());
    const int step = windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option,
                                                           windows.first());
    const QSize room = area->viewport()->size();
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : windows) {
        // Must come before size() is read below, which would otherwise give the maximised size.
        if (sub->isMaximized())
            sub->showNormal();
        const QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
        // Back to the top left when the rest of the area cannot hold it.
        if (at != QPoint(0, 0) && (at.x() + least.width() > room.width() ||
                                   at.y() + least.height() > room.height()))
            at = QPoint(0, 0);
        sub->resize(sub->size()
                        .boundedTo(QSize(room.width() - at.x(), room.height() - at.y()))
                        .expandedTo(least));
        sub->move(at);
        sub->raise();
        at += QPoint(step, step);
    }
}
