// The board's printouts, printed to PDF offscreen and read back with poppler:
// the graph's scale, bitmaps, mobiles, title and route joints, and the
// property printouts' rows, columns and page order.
#include "designer/board/boardprint.h"
#include "designer/board/kuvio.h"
#include "support/pdftools.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
QFont BoardFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    return font;
}

// Modems own their parameters; the fake rows list them as the dialog would.
QList<PrintRow> FakeRows(const Modem& m)
{
    QList<PrintRow> rows{{"Name:", m.Name}, {"Terminal address:", m.TerminalAddress},
                         {"Modem address:", m.AddressText()}};
    int k = 0;
    for (const ParameterNode& node : m.Parameters())
        rows.append({m.Name + "R" + QByteArray::number(++k) + ":", node.Value});
    return rows;
}

// The printed page's size in printer pixels and where it lies on the paper.
struct Page {
    QSize size;
    QPoint offset;
};
Page PageOf(QPrinter& printer, bool landscape)
{
    printer.setResolution(BoardPrint::Resolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return {QSize(printer.width(), printer.height()),
            printer.pageLayout().paintRectPixels(BoardPrint::Resolution).topLeft()};
}

// The darkest grey within one pixel of p.
int Darkest(const QImage& image, QPoint p)
{
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(p.x() + dx, p.y() + dy))
                darkest = std::min(darkest, qGray(image.pixel(p.x() + dx, p.y() + dy)));
    return darkest;
}
} // namespace

class TstBoardPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    ModemNetwork net_;
    int files_ = 0;

    Modem* Add(const char* name, int x, int y, bool mobile = false, int parameters = 0)
    {
        auto* m = new Modem;
        m->Name = name;
        m->SetX(x);
        m->SetY(y);
        m->IsMobile = mobile;
        m->ModemAddress = net_.NextAddress();
        m->TerminalAddress = "T" + QByteArray::number(m->ModemAddress);
        for (int k = 1; k <= parameters; ++k)
            m->SetParameter('S', '0', "v" + QByteArray::number(k), 1, true);
        net_.Append(m);
        return m;
    }

    std::unique_ptr<QPrinter> Pdf(QString& file)
    {
        file = dir_.filePath(QStringLiteral("print%1.pdf").arg(++files_));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    }

    // Prints the graph of net_ and gives the PDF's file name; a sample name
    // keeps the printout (KeepSample).
    QString Graph(const QByteArray& project, bool mobileRoutes, const QString& sample = {})
    {
        QString file;
        auto printer = Pdf(file);
        BoardPrint print(net_, BoardFont(), project);
        print.MobileRoutes = mobileRoutes;
        [&] { QCOMPARE(print.PrintGraph(*printer), PrintResult::Printed); }();
        if (!sample.isEmpty())
            KeepSample(file, sample);
        return file;
    }

    // KELVAT_PRINT_SAMPLES names a folder that keeps the printouts, from which
    // the printing document's picture is made.
    static void KeepSample(const QString& file, const QString& name)
    {
        const QString keep = qEnvironmentVariable("KELVAT_PRINT_SAMPLES");
        if (keep.isEmpty())
            return;
        const QString target = keep + "/" + name + ".pdf";
        QFile::remove(target);
        QFile::copy(file, target);
    }

private slots:
    void init()
    {
        net_.ClearModems();
        net_.ModemCounter = 0;
    }

    void scaleRule_data()
    {
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("set");
        QTest::newRow("both large") << 4.2 << 3.6 << 3.5 << 4;
        QTest::newRow("3.5 does not fit") << 4.2 << 3.2 << 3.0 << 3;
        QTest::newRow("exactly 3.5") << 3.5 << 9.0 << 3.5 << 4;
        QTest::newRow("the smaller one") << 2.9 << 3.1 << 2.9 << 3;
        QTest::newRow("at 3") << 3.0 << 5.0 << 3.0 << 3;
        QTest::newRow("at 2.5") << 2.5 << 2.7 << 2.5 << 2;
        QTest::newRow("above 2") << 2.01 << 2.7 << 2.01 << 2;
        QTest::newRow("at 2") << 2.0 << 2.7 << 2.0 << 1;
        QTest::newRow("at 1.5") << 1.5 << 2.7 << 1.5 << 0;
        QTest::newRow("small") << 0.8 << 0.9 << 0.8 << 0;
    }
    void scaleRule()
    {
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(double, scale);
        QFETCH(int, set);
        QCOMPARE(BoardPrint::GraphScale(sx, sy), scale);
        QCOMPARE(BoardPrint::BitmapSet(scale), set);
    }

    void bitmapNamesAndLabelSize()
    {
        QCOMPARE(BoardPrint::BitmapName("MODEEMI", 0), QByteArray("MODEEMI"));
        QCOMPARE(BoardPrint::BitmapName("MASTER", 4), QByteArray("MASTER4"));
        // At scale 1.2 the bound is 22.8 pixels.
        QCOMPARE(BoardPrint::LabelPointSize(1.2, 22, 30), 12);
        QCOMPARE(BoardPrint::LabelPointSize(1.2, 23, 22), 10);
        QCOMPARE(BoardPrint::LabelPointSize(1.2, 23, 23), 8);
        // Every bitmap the graph can ask for exists, in its size.
        InitDesignerResources();
        const char* figures[] = {"MODEEMI", "MASTER", "MOBILE"};
        for (int set = 0; set <= 4; ++set)
            for (const char* figure : figures) {
                const QImage image(":/designer/" + BoardPrint::BitmapName(figure, set));
                QCOMPARE(image.size(), QSize(30, 50) * (1 + set * 0.5));
            }
    }

    void mobilesOnlyInMobileMode()
    {
        // First in the list and far off: outside mobile-routes mode it
        // neither prints nor widens the extent.
        Modem* walker = Add("Walker", 3000, 10, true);
        Modem* master = Add("Master", 100, 40);
        Modem* rep = Add("Rep1", 300, 40);
        net_.Master = master;
        rep->RouteParent = master;
        walker->MobileParent = rep;
        BoardPrint print(net_, BoardFont(), "Demo");
        QCOMPARE(print.PrintedModems(), (QList<const Modem*>{master, rep}));
        print.MobileRoutes = true;
        QCOMPARE(print.PrintedModems(), (QList<const Modem*>{walker, master, rep}));

        // The small network prints at 3.5 with the largest bitmaps; the
        // mobile is opaque, the others have a see-through mask.
        QString normal = Graph("Demo net", false);
        QMap<QString, QString> info = PdfInfo(normal);
        QCOMPARE(info.value("Title"), QString("Network of modems"));
        QCOMPARE(info.value("Pages"), QString("1"));
        const QStringList size = info.value("Page size").split(' ');
        QVERIFY2(size.value(0).toDouble() > size.value(2).toDouble(), "landscape");
        QString text = PdfText(normal);
        QVERIFY(text.contains("Project Demo net"));
        QVERIFY(text.contains("Master") && text.contains("Rep1"));
        QVERIFY(!text.contains("Walker"));
        QList<PdfImage> images = PdfImages(normal);
        QCOMPARE(images.size(), 4); // two bitmaps with their masks
        for (const PdfImage& image : images)
            QCOMPARE(QSize(image.Width, image.Height), QSize(90, 150));

        const QString mobile = Graph("Demo net", true);
        QVERIFY(PdfText(mobile).contains("Walker"));
        images = PdfImages(mobile);
        QCOMPARE(images.size(), 5);
        int masks = 0;
        for (const PdfImage& image : images) {
            masks += image.Mask;
            QCOMPARE(QSize(image.Width, image.Height), QSize(30, 50)); // scale about 1
        }
        QCOMPARE(masks, 2);
    }

    // A board of the usual size: a master, three repeaters and their modems
    // print at a scale between 2 and 2.5 with the bitmaps ending in 2, every
    // printed modem with its bitmap and its name. (docs/printing.md shows it.)
    void boardOfTheUsualSize()
    {
        QString file;
        auto probe = Pdf(file);
        const Page page = PageOf(*probe, true);
        const int bottom = int((page.size.height() - 255) / 2.3) - 99; // sy = 2.3
        Modem* master = Add("Master", 500, 60);
        net_.Master = master;
        const QList<QPoint> repeaters{{150, bottom / 2}, {500, bottom / 2}, {850, bottom / 2}};
        const QList<QPoint> leaves{{50, bottom}, {300, bottom}, {950, bottom}};
        QStringList names{"Master"};
        for (int i = 0; i < 3; ++i) {
            Modem* r = Add(("Rep" + QByteArray::number(i + 1)).constData(), repeaters[i].x(),
                           repeaters[i].y());
            r->RouteParent = master;
            Modem* leaf = Add(("Site" + QByteArray::number(i + 1)).constData(), leaves[i].x(),
                              leaves[i].y());
            leaf->RouteParent = r;
            names << QString::fromLatin1(r->Name) << QString::fromLatin1(leaf->Name);
        }
        Add("Walker", 700, bottom / 2, true)->MobileParent = master;
        const QString graph = Graph("Pipeline north", false, "graph");
        const QString text = PdfText(graph);
        for (const QString& name : names)
            QVERIFY2(text.contains(name), qPrintable(name));
        QVERIFY(!text.contains("Walker"));
        const QList<PdfImage> images = PdfImages(graph);
        QCOMPARE(images.size(), 14); // seven bitmaps, each with its mask
        for (const PdfImage& image : images)
            QCOMPARE(QSize(image.Width, image.Height), QSize(60, 100));
    }

    void scaleThreeWhenThreeAndAHalfDoesNotFit()
    {
        QString file;
        auto probe = Pdf(file);
        const Page page = PageOf(*probe, true);
        // sy = 3.2 and sx far larger: the scale is 3, the bitmaps end in 3.
        const int y = int((page.size.height() - 255) / 3.2) - 99;
        net_.Master = Add("M", 0, y);
        for (const PdfImage& image : PdfImages(Graph("Demo", false)))
            QCOMPARE(QSize(image.Width, image.Height), QSize(75, 125));
    }

    // At a scale below 1 figures and routes still meet: both lie 200 pixels
    // below their scaled positions.
    void routesJoinFiguresAtSmallScale()
    {
        Modem* master = Add("Master", 100, 100);
        Modem* far = Add("Far", 700, 3000);
        net_.Master = master;
        far->RouteParent = master;
        QString file;
        auto probe = Pdf(file);
        const Page page = PageOf(*probe, true);
        const double scale = double(page.size.height() - 255) / (3000 + 99);
        QVERIFY(scale < 1);
        const QImage paper = RenderPage(Graph("Demo", false), 1, BoardPrint::Resolution);
        QVERIFY(!paper.isNull());
        const auto at = [&](int x, int y) {
            return page.offset + QPoint(int(x * scale), int(y * scale) + 200);
        };
        // The arrow leaves the master's image bottom and enters the far
        // modem's label top; the master's image has its black edge at x + 2.
        QVERIFY(Darkest(paper, at(123, 169)) < 128);
        QVERIFY(Darkest(paper, at(707, 3000)) < 128);
        QVERIFY(Darkest(paper, page.offset + QPoint(int(100 * scale) + 2,
                                                    int(119 * scale + 200) + 30)) < 128);
        // Blank paper between the two, away from the curve.
        QVERIFY(Darkest(paper, at(400, 600)) > 200);
    }

    void longTitleShrinksAndIsElided()
    {
        net_.Master = Add("Master", 50, 50);
        const QByteArray name(400, 'N');
        const QString file = Graph(name, false);
        const QString text = PdfText(file);
        QVERIFY(text.contains("Project NNNN"));
        QVERIFY(text.contains(QChar(0x2026))); // the ellipsis
        QVERIFY(!text.contains(QString(400, 'N')));
        // Nothing printed beyond the page's right edge.
        QProcess boxes;
        boxes.start("pdftotext", {"-bbox", file, "-"});
        QVERIFY(boxes.waitForFinished());
        const QString words = QString::fromUtf8(boxes.readAllStandardOutput());
        const double pageWidth = PdfInfo(file).value("Page size").split(' ').value(0).toDouble();
        const QRegularExpression xMax("xMax=\"([0-9.]+)\"");
        int seen = 0;
        for (auto it = xMax.globalMatch(words); it.hasNext(); ++seen)
            QVERIFY(it.next().captured(1).toDouble() <= pageWidth);
        QVERIFY(seen > 0);
    }

    void emptySetsPrintNothing()
    {
        QString file;
        auto printer = Pdf(file);
        BoardPrint print(net_, BoardFont(), "Demo");
        print.Rows = FakeRows;
        QCOMPARE(print.PrintAllProperties(*printer), PrintResult::NothingToPrint);
        QCOMPARE(print.PrintGraph(*printer), PrintResult::NothingToPrint);
        Add("Walker", 10, 10, true); // a lone mobile outside mobile-routes mode
        QCOMPARE(print.PrintGraph(*printer), PrintResult::NothingToPrint);
        QVERIFY(!QFile::exists(file));
    }

    void jobThatCannotStart()
    {
        Modem* m = Add("Master", 50, 50);
        QString file;
        auto printer = Pdf(file);
        printer->setOutputFileName(dir_.filePath("no/such/folder/out.pdf"));
        BoardPrint print(net_, BoardFont(), "Demo");
        print.Rows = FakeRows;
        QCOMPARE(print.PrintGraph(*printer), PrintResult::NotStarted);
        QCOMPARE(print.PrintModemProperties(*printer, *m), PrintResult::NotStarted);
        QCOMPARE(print.PrintAllProperties(*printer), PrintResult::NotStarted);
    }

    void oneModemsProperties()
    {
        Add("First", 0, 0, false, 2);
        Modem* m = Add("Second", 0, 0, false, 3);
        QString file;
        auto printer = Pdf(file);
        BoardPrint print(net_, BoardFont(), "Demo");
        print.Rows = FakeRows;
        QCOMPARE(print.PrintModemProperties(*printer, *m), PrintResult::Printed);
        const QMap<QString, QString> info = PdfInfo(file);
        QCOMPARE(info.value("Title"), QString("Properties of modem"));
        QCOMPARE(info.value("Pages"), QString("1"));
        const QStringList size = info.value("Page size").split(' ');
        QVERIFY2(size.value(0).toDouble() < size.value(2).toDouble(), "portrait");
        QStringList lines;
        for (const QString& line : PdfText(file).split('\n'))
            if (!line.trimmed().isEmpty())
                lines.append(line.simplified());
        QCOMPARE(lines.mid(0, 6),
                 (QStringList{"Name: Second", "Terminal address: T2", "Modem address: 2",
                              "SecondR1: v1", "SecondR2: v2", "SecondR3: v3"}));
        QCOMPARE(lines.size(), 6); // no title, nothing of the other modem
        // Nor a frame: the paper is blank where the columns' edges would be.
        const Page page = PageOf(*printer, false);
        const QImage paper = RenderPage(file, 1, BoardPrint::Resolution);
        const int middle = page.size.height() / 2;
        QVERIFY(Darkest(paper, page.offset + QPoint(150, middle)) > 200);
        QVERIFY(Darkest(paper, page.offset + QPoint(page.size.width() / 2 + 47, middle)) > 200);
    }

    // A long list fills the left column, goes on in the right column of the
    // same page, then on new pages; read column by column, page by page, the
    // rows come in the board's list order with the project title on page 1 only.
    void allPropertiesInColumnsAndPages()
    {
        QList<QByteArray> expected;
        for (int i = 1; i <= 5; ++i) {
            const Modem* m = Add(("M" + QByteArray::number(i)).constData(), 0, 0, i == 3, 40);
            for (const PrintRow& row : FakeRows(*m))
                if (row.Label.startsWith(m->Name + "R"))
                    expected.append(row.Label + row.Value);
        }
        QString file;
        auto printer = Pdf(file);
        BoardPrint print(net_, BoardFont(), "Demo project");
        print.Rows = FakeRows;
        QCOMPARE(print.PrintAllProperties(*printer), PrintResult::Printed);
        KeepSample(file, "properties");
        const QMap<QString, QString> info = PdfInfo(file);
        QCOMPARE(info.value("Title"), QString("List of modem properties"));
        const int pages = info.value("Pages").toInt();
        QVERIFY2(pages >= 2, qPrintable(info.value("Pages")));

        const QRegularExpression row("(M\\d+R\\d+:) (v\\d+)");
        QList<QByteArray> read;
        for (int p = 1; p <= pages; ++p) {
            const QString text = PdfText(file, p, p);
            QCOMPARE(text.contains("Project Demo project"), p == 1);
            QList<QByteArray> left, right;
            // The left column's rows start the line, the right column's
            // stand further in.
            for (const QString& line : text.split('\n'))
                for (auto it = row.globalMatch(line); it.hasNext();) {
                    const auto match = it.next();
                    (match.capturedStart() < 4 ? left : right)
                        .append((match.captured(1) + match.captured(2)).toLatin1());
                }
            QVERIFY2(!left.isEmpty(), qPrintable(QString("page %1").arg(p)));
            if (p < pages)
                QVERIFY2(!right.isEmpty(), qPrintable(QString("page %1").arg(p)));
            read += left + right;
        }
        QCOMPARE(read, expected);

        // Page 1 has the outer frame; every page has both column frames:
        // left edge at half an inch, the split 47 pixels right of the middle.
        const Page page = PageOf(*printer, false);
        const int middle = page.size.height() / 2;
        const int edges[] = {150, page.size.width() / 2 + 47, page.size.width() - 57};
        for (int p = 1; p <= pages; ++p) {
            const QImage paper = RenderPage(file, p, BoardPrint::Resolution);
            for (int x : edges)
                QVERIFY2(Darkest(paper, page.offset + QPoint(x, middle)) < 128,
                         qPrintable(QString("page %1 x %2").arg(p).arg(x)));
        }
        const QImage first = RenderPage(file, 1, BoardPrint::Resolution);
        QVERIFY(Darkest(first, page.offset + QPoint(page.size.width() / 4, 55)) < 128);
    }
};

QTEST_MAIN(TstBoardPrint)
#include "tst_boardprint.moc"
