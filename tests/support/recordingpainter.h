#pragma once
// A paint device that records what a QPainter draws on it, as point lists
// with the pen of each call, so tests check drawing without looking at
// pixels.
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPoint>

struct RecordedShape {
    enum Kind { Path, Polyline, Polygon, Line, Fill } kind;
    QList<QPoint> points; // a path gives its elements' points in order
    QPen pen;
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    QList<RecordedShape> shapes;

private:
    QPen pen_;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size = QSize(2000, 2000)) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QList<RecordedShape>& Shapes() const { return engine_.shapes; }
    // Only the shapes of one kind, in drawing order.
    QList<RecordedShape> Shapes(RecordedShape::Kind kind) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    mutable RecordingEngine engine_;
};
