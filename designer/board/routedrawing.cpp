#include "designer/board/routedrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cstdlib>

RouteArrow RouteGeometry(QPoint parent, QPoint child)
{
    const int px = parent.x(), py = parent.y(), cx = child.x(), cy = child.y();
    const int dx = std::abs(px - cx), dy = std::abs(py - cy);
    RouteArrow a;
    if (dx > dy) {
        const bool right = px > cx; // the parent lies to the right
        a.Start = right ? QPoint(px, py + 54) : QPoint(px + 30, py + 54);
        a.End = right ? QPoint(cx + 30, cy + 34) : QPoint(cx, cy + 34);
        const int m = (a.Start.x() + a.End.x()) / 2;
        a.Control1 = QPoint(m, a.Start.y());
        a.Control2 = QPoint(m, a.End.y());
        const int back = right ? 6 : -6; // the child's head opens towards the parent
        a.ChildHead[0] = a.End + QPoint(back, -6);
        a.ChildHead[1] = a.End + QPoint(back, 6);
        a.ParentHead[0] = a.Start + QPoint(0, 6);
        a.ParentHead[1] = a.Start + QPoint(-back, 0);
        a.ParentHead[2] = a.Start + QPoint(0, -6);
    } else {
        const bool below = py > cy; // the parent lies below
        a.Start = below ? QPoint(px + 23, py) : QPoint(px + 23, py + 69);
        a.End = below ? QPoint(cx + 7, cy + 69) : QPoint(cx + 7, cy);
        const int m = (a.Start.y() + a.End.y()) / 2;
        a.Control1 = QPoint(a.Start.x(), m);
        a.Control2 = QPoint(a.End.x(), m);
        const int back = below ? 6 : -6;
        a.ChildHead[0] = a.End + QPoint(6, back);
        a.ChildHead[1] = a.End + QPoint(-6, back);
        a.ParentHead[0] = a.Start + QPoint(6, 0);
        a.ParentHead[1] = a.Start + QPoint(0, -back);
        a.ParentHead[2] = a.Start + QPoint(-6, 0);
    }
    return a;
}

RouteArrow ScaleRoute(const RouteArrow& arrow, double scale, int topMargin)
{
    const auto s = [scale, topMargin](QPoint p) {
        return QPoint(int(p.x() * scale), int(p.y() * scale) + topMargin);
    };
    RouteArrow a;
    a.Start = s(arrow.Start);
    a.Control1 = s(arrow.Control1);
    a.Control2 = s(arrow.Control2);
    a.End = s(arrow.End);
    for (int i = 0; i < 2; ++i)
        a.ChildHead[i] = s(arrow.ChildHead[i]);
    for (int i = 0; i < 3; ++i)
        a.ParentHead[i] = s(arrow.ParentHead[i]);
    return a;
}

void DrawRouteArrow(QPainter& painter, QPoint parent, QPoint child, Qt::PenStyle style,
                    double scale, int topMargin)
{
    const RouteArrow a = ScaleRoute(RouteGeometry(parent, child), scale, topMargin);
    painter.save();
    QPen pen = painter.pen();
    pen.setWidth(1);
    pen.setStyle(style);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath curve(a.Start);
    curve.cubicTo(a.Control1, a.Control2, a.End);
    painter.drawPath(curve);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const QPoint childHead[] = {a.End, a.ChildHead[0], a.ChildHead[1], a.End};
    painter.drawPolyline(childHead, 4);
    const QPoint parentHead[] = {a.Start, a.ParentHead[0], a.ParentHead[1], a.ParentHead[2],
                                 a.Start};
    painter.drawPolyline(parentHead, 5);
    painter.restore();
}
