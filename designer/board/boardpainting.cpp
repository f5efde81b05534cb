/*
 * Paints the board's background, routes, rubber band and selection frame from the positions held
 * in the modems, keeping nothing between calls. PaintRoutes fills the whole area first, so the
 * other two must come after it to stay visible.
 */
#include "designer/board/boardpainting.h"

#include "designer/board/routedrawing.h"
#include "designer/model/modemmodel.h"

#include <QPainter>

void PaintRoutes(QPainter& painter, const Modem* modems, QSize size, const QColor& background,
                 bool mobileMode)
{
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    if (!modems)
        return;
    painter.setPen(QPen(Qt::black, 1));
    for (const Modem* m = modems; m; m = m->Next) {
        if (const Modem* parent = mobileMode ? m->MobileParent : m->RouteParent)
            DrawRouteArrow(painter, QPoint(parent->GetX(), parent->GetY()),
                           QPoint(m->GetX(), m->GetY()), mobileMode ? Qt::DotLine : Qt::SolidLine,
                           1, 0);
    }
}

void PaintRubberBand(QPainter& painter, const Modem* source, QPoint end, Qt::PenStyle style)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1, style));
    painter.drawLine(QPoint(source->GetX() + 15, source->GetY() + 44), end);
    painter.restore();
}

void PaintSelectionFrame(QPainter& painter, const Modem* modem, const QColor& colour)
{
    const int x = modem->GetX();
    const int t = modem->GetY() + Modem::ImageOffset;
    // The fifth point repeats the first because a polyline does not close itself. With x = 100 the
    // sides lie at 98 and 132.
    const QPoint frame[] = {
        {x - 2, t - 2}, {x - 2, t + 52}, {x + 32, t + 52}, {x + 32, t - 2}, {x - 2, t - 2}};
    painter.save();
    painter.setPen(QPen(colour, 3));
    painter.drawPolyline(frame, 5);
    painter.restore();
}
