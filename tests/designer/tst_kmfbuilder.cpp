// The definition-file builder against inputs and expected files that
// tests/data/builder/make_fixtures.py writes byte by byte, and damaged
// inputs, which must be refused with the old file left as it was.
#include "designer/files/kmfbuilder.h"
#include "designer/model/kmffile.h"
#include "platform/ini.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
QString Data(const char* name)
{
    return TestDataPath(QStringLiteral("builder/") + QString::fromLatin1(name));
}

// A valid export around the parameter lines given.
QByteArray Export(const QByteArray& params, const QByteArray& first = "RM300\t")
{
    return first + "\r\nKelvat ini\t1\t\r\nName\tRM300\t\r\n>>>>>>>>\r\nheading\r\n" + params +
           ">>>>>>>>\r\n";
}
} // namespace

class TstKmfBuilder : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheFixture_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("written");
        QTest::newRow("all kinds, lower-case letters, a missing mask")
            << Data("rm300.txt") << Data("rm300.kmf") << "RM300.kmf";
        QTest::newRow("Number already in the version block")
            << Data("number.txt") << Data("Mx2.kmf") << "Mx2.kmf";
        QTest::newRow("blanks at the ends of version keys")
            << Data("blanks.txt") << Data("Bl.kmf") << "Bl.kmf";
    }
    void buildsTheFixture()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QString out, why;
        QVERIFY2(KmfBuilder::Make(input, dir.path(), &out, &why), qPrintable(why));
        QCOMPARE(out, dir.filePath(written));
        QCOMPARE(ReadAll(out), ReadAll(expected));
        // The board's own test accepts it, and a second run gives the same.
        QVERIFY(CheckKmfChecksum(out, written.toLatin1()).Passes());
        QVERIFY(KmfBuilder::Make(input, dir.path(), &out, &why));
        QCOMPARE(ReadAll(out), ReadAll(expected));
    }

    // A type rebuilt under its name in another letter case replaces the old
    // file, so the type is never listed twice; other files stay.
    void rebuildInAnotherCaseReplacesTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("rm300.kmf"), "[Version]\r\nKelvat ini=1\r\n"));
        QVERIFY(WriteFile(dir.filePath("Rm300.KMF"), "[Version]\r\nKelvat ini=1\r\n"));
        QVERIFY(WriteFile(dir.filePath("rm300.ksf"), "data"));
        QString out, why;
        QVERIFY2(KmfBuilder::Make(Data("rm300.txt"), dir.path(), &out, &why), qPrintable(why));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"RM300.kmf", "rm300.ksf"}));
        QCOMPARE(ListModemTypes(dir.path()), QList<QByteArray>({"RM300"}));
        QCOMPARE(ReadAll(out), ReadAll(Data("rm300.kmf")));
    }

    void parameterWalkOfTheBuiltFile()
    {
        QByteArray base, kmf;
        QVERIFY(KmfBuilder::Build(ReadAll(Data("rm300.txt")), base, kmf, nullptr));
        QCOMPARE(base, QByteArray("RM300"));
        const QList<KmfParameter> p = ReadKmfParameters(IniFile::FromBytes(kmf));
        QCOMPARE(p.size(), 7);
        QCOMPARE(p[2].Key, QByteArray("R11"));
        QCOMPARE(p[2].Items, (QList<QByteArray>{"Single", "Dual"}));
        QCOMPARE(p[3].Items, QList<QByteArray>{"1200"});
        QCOMPARE(p[4].Key, QByteArray("M01"));
        QCOMPARE(p[4].Visibility, 0);
        QCOMPARE(p[6].Hint, QByteArray("Name of station"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("reason");
        const QByteArray item = "B\t5\tPower\tHelp\r\n\t\t3\r\n";
        QTest::newRow("LF alone") << QByteArray(Export(item)).replace("Name\tRM300\t\r\n", "Name\tRM300\t\n") << "CR LF";
        QTest::newRow("CR alone") << Export("B\t5\tPower\tHelp\r\t\t3\r\n") << "CR LF";
        QTest::newRow("NUL in a line") << Export(QByteArray("B\t5\tPo\0wer\tHelp\r\n", 17)) << "CR LF";
        QTest::newRow("line of 80") << Export("B\t5\t" + QByteArray(74, 'x') + "\tH\r\n") << "longer than 79";
        QTest::newRow("line of 79 is fine, empty line is not")
            << Export("B\t5\t" + QByteArray(73, 'x') + "\tH\r\n\r\n") << "Line 7 of the input: the line is empty";
        QTest::newRow("item with two tabs") << Export("B\t5\tPower\r\n") << "three tabs";
        QTest::newRow("tab line with one tab") << Export(item + "\t3\r\n") << "two tabs";
        QTest::newRow("no second marker") << Export(item).chopped(10) << "second";
        QTest::newRow("nothing after first line") << QByteArray("RM300\t\r\n") << "second";
        QTest::newRow("empty input") << QByteArray() << "second";
        QTest::newRow("no tab after the name") << Export(item, "RM300") << "followed by a tab";
        QTest::newRow("name with a path") << Export(item, "../RM300\t") << "not a plain file name";
        QTest::newRow("name with a dot") << Export(item, "RM300.x\t") << "not a plain file name";
        // The file's name line would be taken for the "Number" line.
        QTest::newRow("name beginning number=")
            << Export(item, "number=1\t") << "Line 1 of the input: the type's name \"number=1\" may not hold \"=\"";
        QTest::newRow("name holding =") << Export(item, "RM=300\t") << "may not hold \"=\"";
        QTest::newRow("version key with =")
            << QByteArray(Export(item)).replace("Name\tRM300", "Na=me\tRM300") << "cannot be a key";
        QTest::newRow("kind letter that makes a comment") << Export(";\t5\tPower\tHelp\r\n") << "cannot be a key";
    }
    void refused()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("RM300.kmf"));
        QVERIFY(WriteFile(old, "old definition file"));
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(WriteFile(in, input));
        QString why;
        QVERIFY(!KmfBuilder::Make(in, dir.path(), nullptr, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(ReadAll(old), QByteArray("old definition file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void unreadableInput()
    {
        QTemporaryDir dir;
        QString why;
        QVERIFY(!KmfBuilder::Make(dir.filePath(QStringLiteral("none.txt")), dir.path(), nullptr, &why));
        QVERIFY(why.contains(QStringLiteral("none.txt")));
        const QString pipePath = dir.filePath(QStringLiteral("pipe.txt"));
        FifoGuard pipe(pipePath);
        QVERIFY(pipe.Made());
        QVERIFY(!KmfBuilder::Make(pipePath, dir.path(), nullptr, &why));
        QCOMPARE(why, "Cannot open file \"" + pipePath + "\": Not a regular file");
        QCOMPARE(pipe.Opened(), 0);
    }
};

QTEST_GUILESS_MAIN(TstKmfBuilder)
#include "tst_kmfbuilder.moc"
