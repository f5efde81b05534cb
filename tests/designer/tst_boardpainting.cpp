// The board's canvas painting without a board: which routes each mode draws,
// the background under them, the rubber band and the selection frame, and
// the painter handed back as it came.
#include "designer/board/boardpainting.h"
#include "designer/board/routedrawing.h"
#include "support/recordingpainter.h"
#include "support/testnetwork.h"

#include <QPainter>
#include <QtTest>

// Paints into a RecordingDevice and compares the recorded shapes, by kind, order, points and pen,
// with what the painting functions should give. PaintRoutes is run on a small network and on no
// network at all, while the rubber band and selection frame need just one modem at a known place.
// Shapes are read only after the painter has ended. Expected coordinates are either taken from
// RouteGeometry or written out for a modem at (100, 100).
class TstBoardPainting : public QObject
{
    Q_OBJECT

    static void Place(Modem* m, int x, int y)
    {
        m->SetX(x);
        m->SetY(y);
    }

private slots:
    void routesOfTheMode_data()
    {
        QTest::addColumn<bool>("mobileMode");
        QTest::addColumn<Qt::PenStyle>("style");
        QTest::newRow("normal: route parents, solid") << false << Qt::SolidLine;
        QTest::newRow("mobile: mobile parents, dotted") << true << Qt::DotLine;
    }
    void routesOfTheMode()
    {
        QFETCH(bool, mobileMode);
        QFETCH(Qt::PenStyle, style);
        ModemNetwork net;
        Modem* master = AddModem(net, "T", "master");
        Modem* fixed = AddModem(net, "T", "fixed");
        Modem* mobile = AddModem(net, "T", "mobile");
        Place(master, 200, 100);
        Place(fixed, 100, 120);
        Place(mobile, 210, 400);
        // Each child has only one kind of parent, so each mode has exactly one route to draw. A
        // second path would mean that the other mode's route was drawn too.
        fixed->RouteParent = master;
        mobile->MobileParent = master;
        mobile->IsMobile = true;
        const Modem* child = mobileMode ? mobile : fixed;

        RecordingDevice device;
        {
            // The inner scope ends the painter before the device's shapes are read.
            QPainter p(&device);
            PaintRoutes(p, net.Modems, QSize(640, 480), Qt::white, mobileMode);
        }
        const auto fills = device.Shapes(RecordedShape::Fill);
        QVERIFY(!fills.isEmpty());
        // A fill is recorded as two points, here the origin and the full size. Being the first
        // shape of all, it lies under the route.
        QCOMPARE(fills[0].points, QList<QPoint>({{0, 0}, {640, 480}}));
        QCOMPARE(device.Shapes().first().kind, RecordedShape::Fill);
        const auto paths = device.Shapes(RecordedShape::Path);
        QCOMPARE(paths.size(), 1);
        QCOMPARE(paths[0].pen.style(), style);
        // The arrow runs from parent to child, so the master's position comes first: (200, 100) to
        // (100, 120) in normal mode, and to (210, 400) in mobile mode.
        const RouteArrow arrow =
            RouteGeometry(QPoint(200, 100), QPoint(child->GetX(), child->GetY()));
        QCOMPARE(paths[0].points.first(), arrow.Start);
        QCOMPARE(paths[0].points.last(), arrow.End);
    }

    void emptyBoardIsBackgroundOnly()
    {
        RecordingDevice device;
        {
            QPainter p(&device);
            // A null modem list is allowed and still gets its background.
            PaintRoutes(p, nullptr, QSize(100, 50), Qt::white, false);
        }
        QCOMPARE(device.Shapes().size(), 1);
        QCOMPARE(device.Shapes()[0].kind, RecordedShape::Fill);
    }

    void bandAndFrameLeaveThePainterAsItWas()
    {
        Modem m;
        Place(&m, 100, 100);
        RecordingDevice device;
        QPainter p(&device);
        // Differs in colour and width from the pens expected below, so a pen left behind by either
        // function would show.
        const QPen before(Qt::green, 2);
        p.setPen(before);
        PaintRubberBand(p, &m, QPoint(400, 300), Qt::DotLine);
        QCOMPARE(p.pen(), before);
        PaintSelectionFrame(p, &m, Qt::blue);
        QCOMPARE(p.pen(), before);
        p.end();

        const auto lines = device.Shapes(RecordedShape::Line);
        QCOMPARE(lines.size(), 1);
        // With the modem at (100, 100) the band starts 15 right and 44 down from its position, and
        // ends at the given point unchanged.
        QCOMPARE(lines[0].points, QList<QPoint>({{115, 144}, {400, 300}}));
        QCOMPARE(lines[0].pen.style(), Qt::DotLine);
        QCOMPARE(lines[0].pen.width(), 1);
        const auto frames = device.Shapes(RecordedShape::Polyline);
        QCOMPARE(frames.size(), 1);
        // The frame spans x - 2 to x + 32 and y + 17 to y + 71. Its first corner is repeated at
        // the end, since a polyline does not close itself.
        QCOMPARE(frames[0].points,
                 QList<QPoint>({{98, 117}, {98, 171}, {132, 171}, {132, 117}, {98, 117}}));
        QCOMPARE(frames[0].pen.color(), QColor(Qt::blue));
        QCOMPARE(frames[0].pen.width(), 3);
    }
};

QTEST_MAIN(TstBoardPainting)
#include "tst_boardpainting.moc"
