// Route arrows as a recording painter sees them: the curve and both heads in
// the four cases, and the scaling and margin that printing uses.
#include "designer/board/routedrawing.h"
#include "support/recordingpainter.h"

#include <QPainter>
#include <QtTest>

using Points = QList<QPoint>;
Q_DECLARE_METATYPE(Points)

class TstDrawRoute : public QObject
{
    Q_OBJECT

    // curve, child head, parent head as recorded
    static void Draw(QPoint parent, QPoint child, double scale, int margin, Points& curve,
                     Points& childHead, Points& parentHead, Qt::PenStyle style = Qt::SolidLine)
    {
        RecordingDevice device;
        {
            QPainter p(&device);
            DrawRouteArrow(p, parent, child, style, scale, margin);
        }
        const auto paths = device.Shapes(RecordedShape::Path);
        const auto lines = device.Shapes(RecordedShape::Polyline);
        QCOMPARE(paths.size(), 1);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(paths[0].pen.style(), style);
        QCOMPARE(lines[0].pen.style(), Qt::SolidLine);
        QCOMPARE(lines[1].pen.style(), Qt::SolidLine);
        QCOMPARE(paths[0].pen.width(), 1);
        curve = paths[0].points;
        childHead = lines[0].points;
        parentHead = lines[1].points;
    }

private slots:
    void cases_data()
    {
        QTest::addColumn<QPoint>("parent");
        QTest::addColumn<QPoint>("child");
        QTest::addColumn<Points>("curve");
        QTest::addColumn<Points>("childHead");
        QTest::addColumn<Points>("parentHead");
        QTest::newRow("parent to the right")
            << QPoint(200, 100) << QPoint(100, 120)
            << Points{{200, 154}, {165, 154}, {165, 154}, {130, 154}}
            << Points{{130, 154}, {136, 148}, {136, 160}, {130, 154}}
            << Points{{200, 154}, {200, 160}, {194, 154}, {200, 148}, {200, 154}};
        QTest::newRow("parent to the left")
            << QPoint(100, 100) << QPoint(300, 150)
            << Points{{130, 154}, {215, 154}, {215, 184}, {300, 184}}
            << Points{{300, 184}, {294, 178}, {294, 190}, {300, 184}}
            << Points{{130, 154}, {130, 160}, {136, 154}, {130, 148}, {130, 154}};
        QTest::newRow("parent below")
            << QPoint(100, 300) << QPoint(120, 100)
            << Points{{123, 300}, {123, 234}, {127, 234}, {127, 169}}
            << Points{{127, 169}, {133, 175}, {121, 175}, {127, 169}}
            << Points{{123, 300}, {129, 300}, {123, 294}, {117, 300}, {123, 300}};
        QTest::newRow("parent above")
            << QPoint(100, 100) << QPoint(100, 300)
            << Points{{123, 169}, {123, 234}, {107, 234}, {107, 300}}
            << Points{{107, 300}, {113, 294}, {101, 294}, {107, 300}}
            << Points{{123, 169}, {129, 169}, {123, 175}, {117, 169}, {123, 169}};
        // Level and at the same place: up from the image bottom to the label top.
        QTest::newRow("same position")
            << QPoint(50, 60) << QPoint(50, 60) << Points{{73, 129}, {73, 94}, {57, 94}, {57, 60}}
            << Points{{57, 60}, {63, 54}, {51, 54}, {57, 60}}
            << Points{{73, 129}, {79, 129}, {73, 135}, {67, 129}, {73, 129}};
        // Equal distances count as vertical.
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(40, 40)
                                  << Points{{23, 69}, {23, 54}, {47, 54}, {47, 40}}
                                  << Points{{47, 40}, {53, 34}, {41, 34}, {47, 40}}
                                  << Points{{23, 69}, {29, 69}, {23, 75}, {17, 69}, {23, 69}};
    }
    void cases()
    {
        QFETCH(QPoint, parent);
        QFETCH(QPoint, child);
        QFETCH(Points, curve);
        QFETCH(Points, childHead);
        QFETCH(Points, parentHead);
        Points c, ch, ph;
        Draw(parent, child, 1, 0, c, ch, ph);
        QCOMPARE(c, curve);
        QCOMPARE(ch, childHead);
        QCOMPARE(ph, parentHead);
    }

    void scaled_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("margin");
        QTest::newRow("scale 2, margin 200") << 2.0 << 200;
        QTest::newRow("scale 0.5, margin 200") << 0.5 << 200;
        QTest::newRow("scale 1.5, no margin") << 1.5 << 0;
    }
    // Every point is scaled by itself and truncated, then moved down.
    void scaled()
    {
        QFETCH(double, scale);
        QFETCH(int, margin);
        Points c1, ch1, ph1, c, ch, ph;
        Draw(QPoint(211, 97), QPoint(101, 121), 1, 0, c1, ch1, ph1);
        Draw(QPoint(211, 97), QPoint(101, 121), scale, margin, c, ch, ph, Qt::DotLine);
        const auto s = [&](const Points& in) {
            Points out;
            for (QPoint p : in)
                out.append(QPoint(int(p.x() * scale), int(p.y() * scale) + margin));
            return out;
        };
        QCOMPARE(c, s(c1));
        QCOMPARE(ch, s(ch1));
        QCOMPARE(ph, s(ph1));
    }

    void scalingOfOnePoint()
    {
        RouteArrow a;
        a.Start = QPoint(10, 20);
        QCOMPARE(ScaleRoute(a, 2, 200).Start, QPoint(20, 240));
        QCOMPARE(ScaleRoute(a, 0.5, 200).Start, QPoint(5, 210));
        a.Start = QPoint(7, 3);
        QCOMPARE(ScaleRoute(a, 0.5, 0).Start, QPoint(3, 1)); // truncated
    }

    void painterStateKept()
    {
        RecordingDevice device;
        QPainter p(&device);
        p.setPen(QPen(Qt::red, 4, Qt::DashLine));
        DrawRouteArrow(p, QPoint(0, 0), QPoint(100, 0), Qt::DotLine, 1, 0);
        QCOMPARE(p.pen().width(), 4);
        QCOMPARE(p.pen().style(), Qt::DashLine);
        p.end();
        // The route takes the painter's colour.
        QCOMPARE(device.Shapes(RecordedShape::Path)[0].pen.color(), QColor(Qt::red));
    }
};

QTEST_MAIN(TstDrawRoute)
#include "tst_drawroute.moc"
