/*
 * QPainter reports a changed pen through updateState and then calls a draw method, which appends
 * shapes holding a copy of the last pen. The device owns the engine and reads its list back.
 * Nothing empties that list, so the shapes of successive painters pile up in drawing order.
 */
#include "support/recordingpainter.h"

#include <QPainterPath>

namespace
{
// Rounds to the nearest pixel, so (10.6, 3.2) is kept as (11, 3).
QPoint Rounded(QPointF p)
{
    return p.toPoint();
}
} // namespace

void RecordingEngine::updateState(const QPaintEngineState& changed)
{
    if (changed.state() & QPaintEngine::DirtyPen)
        pen_ = changed.pen();
}

void RecordingEngine::drawPath(const QPainterPath& path)
{
    RecordedShape s{RecordedShape::Path, {}, pen_};
    // A curve adds its two control points as well as its end point.
    for (int i = 0; i < path.elementCount(); ++i)
        s.points.append(Rounded(QPointF(path.elementAt(i).x, path.elementAt(i).y)));
    shapes.append(s);
}

void RecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    RecordedShape s{
        mode == PolylineMode ? RecordedShape::Polyline : RecordedShape::Polygon, {}, pen_};
    for (int i = 0; i < count; ++i)
        s.points.append(Rounded(points[i]));
    shapes.append(s);
}

void RecordingEngine::drawLines(const QLineF* lines, int count)
{
    for (int i = 0; i < count; ++i)
        shapes.append(
            {RecordedShape::Line, {Rounded(lines[i].p1()), Rounded(lines[i].p2())}, pen_});
}

void RecordingEngine::drawRects(const QRectF* rects, int count)
{
    // Two corners stand for a rectangle: x 10, y 20, 30 wide and 5 high gives (10, 20) and (40,
    // 25).
    for (int i = 0; i < count; ++i)
        shapes.append({RecordedShape::Fill,
                       {Rounded(rects[i].topLeft()), Rounded(rects[i].bottomRight())},
                       pen_});
}

QList<RecordedShape> RecordingDevice::Shapes(RecordedShape::Kind kind) const
{
    QList<RecordedShape> out;
    for (const RecordedShape& s : engine_.shapes)
        if (s.kind == kind)
            out.append(s);
    return out;
}

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // A rough millimetre size, close to 96 dots per inch: 2000 pixels give 500.
        return size_.width() / 4;
    case PdmHeightMM:
        return size_.height() / 4;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}
