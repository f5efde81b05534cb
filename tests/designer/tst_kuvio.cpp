// The modem figure on a plain parent widget: its two controls, their places,
// the bitmaps with their transparent colour, and the model behind them.
#include "designer/board/kuvio.h"
#include "designer/model/modemmodel.h"

#include <QBitmap>
#include <QImage>
#include <QtTest>

class TstKuvio : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        QWidget board;
        Modem m;
        m.SetX(40);
        m.SetY(60);
        auto* f = new TKuvio(&m, &board);
        QCOMPARE(f->parentWidget(), &board);
        QCOMPARE(f->NameLabel()->parentWidget(), &board);
        QCOMPARE(f->NameLabel()->text(), QStringLiteral("Noname"));
        QCOMPARE(f->NameLabel()->height(), 16);
        QVERIFY(f->NameLabel()->font().bold());
        QCOMPARE(f->NameLabel()->pos(), QPoint(40, 60));
        QCOMPARE(f->geometry(), QRect(40, 79, 30, 50));
        QVERIFY(!f->isHidden() && !f->NameLabel()->isHidden());
        QPointer<QLabel> label = f->NameLabel();
        delete f;
        QVERIFY(label.isNull());
    }

    void position()
    {
        QWidget board;
        Modem m;
        TKuvio f(&m, &board);
        f.MoveTo(100, 100);
        QCOMPARE(f.NameLabel()->pos(), QPoint(85, 75));
        QCOMPARE(f.pos(), QPoint(85, 94));
        QCOMPARE(QPoint(m.GetX(), m.GetY()), QPoint(85, 75));
        f.SetX(3);
        f.SetY(4);
        QCOMPARE(f.pos(), QPoint(3, 23));
        QCOMPARE(f.GetX(), 3);
        QCOMPARE(f.GetY(), 4);
    }

    void nameAndShown()
    {
        QWidget board;
        Modem m;
        TKuvio f(&m, &board);
        f.SetName("Tukiasema \xE4");
        QCOMPARE(m.Name, QByteArray("Tukiasema \xE4"));
        QCOMPARE(f.NameLabel()->text(), QString::fromUtf8("Tukiasema ä"));
        f.SetShown(false);
        QVERIFY(f.isHidden() && f.NameLabel()->isHidden());
        f.SetShown(true);
        QVERIFY(!f.isHidden() && !f.NameLabel()->isHidden());
    }

    void bitmapsAndMobileMark()
    {
        QWidget board;
        Modem m;
        TKuvio f(&m, &board);
        const auto key = [&f] { return f.pixmap().toImage(); };
        QCOMPARE(key(), TKuvio::FigureBitmap("MODEEMI").toImage());
        f.ShowAsMobile();
        QVERIFY(m.IsMobile);
        QCOMPARE(key(), TKuvio::FigureBitmap("MOBILE").toImage());
        f.ShowAsMaster();
        QVERIFY(m.IsMobile); // the master bitmap leaves the mark
        QCOMPARE(key(), TKuvio::FigureBitmap("PMASTER").toImage());
        f.ShowAsModem();
        QVERIFY(!m.IsMobile);
    }

    void bitmapsAreOursAndTransparent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("modem") << QByteArray("MODEEMI");
        QTest::newRow("master") << QByteArray("PMASTER");
        QTest::newRow("mobile") << QByteArray("MOBILE");
    }
    void bitmapsAreOursAndTransparent()
    {
        QFETCH(QByteArray, name);
        const QPixmap p = TKuvio::FigureBitmap(name.constData());
        QCOMPARE(p.size(), QSize(30, 50));
        const QImage mask = p.mask().toImage();
        QVERIFY(!mask.isNull());
        // Pixel (1, 1) has the transparent colour; the body does not.
        const QImage image = p.toImage();
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        QVERIFY(qAlpha(image.pixel(15, 30)) != 0);
    }
};

QTEST_MAIN(TstKuvio)
#include "tst_kuvio.moc"
