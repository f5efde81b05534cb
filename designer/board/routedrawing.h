#pragma once
// The geometry and drawing of one route arrow between two modems, shared by
// the board (scale 1) and printing (the printer's scale and top margin).
// Positions are name-label corners; the image is 30 by 50, 19 pixels lower.
#include <QPoint>
#include <Qt>

class QPainter;

struct RouteArrow {
    QPoint Start; // at the parent, on the side facing the child
    QPoint Control1;
    QPoint Control2;
    QPoint End;           // at the child
    QPoint ChildHead[2];  // the child's arrow: End, these two, End
    QPoint ParentHead[3]; // the parent's arrow: Start, these three, Start
};

// The unscaled arrow from a parent at parent to a child at child: the curve
// leaves and enters at the facing sides (left/right when the horizontal
// distance is the larger, otherwise top/bottom).
RouteArrow RouteGeometry(QPoint parent, QPoint child);

// Every point scaled (x * scale and y * scale, each truncated toward zero),
// then topMargin added to each y.
RouteArrow ScaleRoute(const RouteArrow& arrow, double scale, int topMargin);

// Draws the arrow: the Bezier curve with the given pen style, then both heads
// solid, all one pixel wide in the painter's pen colour. The painter's state
// is the same afterwards.
void DrawRouteArrow(QPainter& painter, QPoint parent, QPoint child, Qt::PenStyle style,
                    double scale, int topMargin);
