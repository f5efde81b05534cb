#pragma once
// What the drawing board's canvas shows under and around the modem figures:
// the background with the routes of the present mode, the rubber band of a
// connection being drawn and the frame of the active modem. Board
// coordinates, as the figures'.
#include <QColor>
#include <QPoint>
#include <QSize>
#include <Qt>

class Modem;
class QPainter;

// Fills size with background, then draws one arrow to every modem of the
// list from its parent of the mode: the mobile parent, dotted, in mobile-route
// mode, the route parent, solid, otherwise. The pen is left black, 1 wide.
void PaintRoutes(QPainter& painter, const Modem* modems, QSize size, const QColor& background,
                 bool mobileMode);

// A line from the centre of source's image to end. The painter's state is
// the same afterwards.
void PaintRubberBand(QPainter& painter, const Modem* source, QPoint end, Qt::PenStyle style);

// A frame 3 pixels wide 2 pixels outside modem's image. The painter's state
// is the same afterwards.
void PaintSelectionFrame(QPainter& painter, const Modem* modem, const QColor& colour);
