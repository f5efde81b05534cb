// The property table's contents without its window: tables by type in list
// order, the export and copy texts byte for byte, saving through a temporary
// file, and the tiling of a table over printed pages.
#include "designer/model/modemmodel.h"
#include "designer/files/propertytable.h"
#include "support/testfiles.h"
#include "support/testnetwork.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Rows without a definition file: the name, the address and one value.
QList<PropertyRow> Rows(const Modem& m)
{
    // Serves as the row source for BuildPropertyTables. The Power value joins type and address,
    // for example A-3, so each cell tells which modem it came from and a swapped column can't go
    // unnoticed.
    return {{'S', "Name:", m.Name},
            {'S', "Modem address:", QByteArray::number(m.ModemAddress)},
            {'B', "Power:", m.TypeFile + "-" + QByteArray::number(m.ModemAddress)}};
}

using Bands = QList<QList<int>>; // first row, last row, first column, last column

// Turns the bands into plain lists of numbers, which QCOMPARE can compare with the literals in the
// data rows.
Bands AsLists(const QList<PrintBand>& bands)
{
    Bands out;
    for (const PrintBand& b : bands)
        out.append({b.FirstRow, b.LastRow, b.FirstColumn, b.LastColumn});
    return out;
}
} // namespace

class TstPropertyTable : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // A1, B1, A2: tables A and B in that order, A with the columns A1, A2.
    void tablesInListOrder()
    {
        ModemNetwork n;
        AddModem(n, "A", "A1");
        AddModem(n, "B", "B1");
        AddModem(n, "A", "A2");
        const QList<PropertyTable> t = BuildPropertyTables(n, Rows);
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].Caption, QByteArray("A"));
        QCOMPARE(t[0].DefinitionFile, QByteArray("A.kmf"));
        QCOMPARE(t[1].Caption, QByteArray("B"));
        // Column 0 holds the labels and each modem of the type adds a column. A2 is the third
        // modem in the network, so its address is 3 although it is the second of its table.
        QCOMPARE(t[0].Cells, QList<QList<QByteArray>>({{"Name:", "A1", "A2"},
                                                       {"Modem address:", "1", "3"},
                                                       {"Power:", "A-1", "A-3"}}));
        QCOMPARE(t[1].RowCount(), 3);
        QCOMPARE(t[1].ColumnCount(), 2);
        QCOMPARE(t[1].Cell(0, 1), QByteArray("B1"));
        // A cell outside the table reads as empty, so callers needn't check the indexes first.
        QCOMPARE(t[1].Cell(9, 9), QByteArray());

        ModemNetwork empty;
        QVERIFY(BuildPropertyTables(empty, Rows).isEmpty());
    }

    // Later columns with fewer rows stay empty below; more rows are cut.
    void rowsOfDifferentLength()
    {
        ModemNetwork n;
        AddModem(n, "A", "long");
        AddModem(n, "A", "short");
        AddModem(n, "A", "longer");
        const auto rows = [](const Modem& m) {
            QList<PropertyRow> r = Rows(m);
            if (m.Name == "short")
                r.removeLast();
            if (m.Name == "longer")
                r.append({'S', "Extra:", "x"});
            return r;
        };
        // value(0) gives an empty table if none was built, so the checks below fail with a message
        // where an index would stop the program.
        const PropertyTable t = BuildPropertyTables(n, rows).value(0);
        QCOMPARE(t.RowCount(), 3);
        // The first modem decides the number of rows. "short" has no third row and leaves its cell
        // empty, and the fourth row of "longer" is dropped.
        QCOMPARE(t.Cells[2], QList<QByteArray>({"Power:", "A-1", "", "A-3"}));
    }

    void exportBytes()
    {
        ModemNetwork n;
        AddModem(n, "A", "A1");
        // Tab, carriage return and line feed would break the columns and lines of the export. Each
        // becomes one blank, which is why the expected name ends with two.
        AddModem(n, "B", "B\t1\r\n");
        AddModem(n, "A", "A2");
        const QByteArray expected = "Modem type A\r\n"
                                    "Name:\tA1\tA2\r\n"
                                    "Modem address:\t1\t3\r\n"
                                    "Power:\tA-1\tA-3\r\n"
                                    "\r\n\r\n"
                                    "Modem type B\r\n"
                                    "Name:\tB 1  \r\n"
                                    "Modem address:\t2\r\n"
                                    "Power:\tB-2\r\n"
                                    "\r\n\r\n";
        const QList<PropertyTable> tables = BuildPropertyTables(n, Rows);
        QCOMPARE(PropertyTablesText(tables), expected);

        const QString path = dir_.filePath("grid.txt");
        QVERIFY(WriteFile(path, "an older, longer file that the save replaces whole"));
        QString error;
        QVERIFY(SavePropertyTables(path, tables, &error));
        QCOMPARE(ReadAll(path), expected);
        // The temporary file must be gone after the save. The folder is shared by the whole class
        // and Qt Test runs the slots in the order of declaration, so a test that leaves a file in
        // dir_ has to come after this one.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList({"grid.txt"}));

        // Without tables no file is made.
        QVERIFY(SavePropertyTables(dir_.filePath("none.txt"), {}, &error));
        QVERIFY(!QFile::exists(dir_.filePath("none.txt")));
    }

    // A file that cannot be written says why and leaves the old one whole.
    void saveFailureKeepsOldFile()
    {
        ModemNetwork n;
        AddModem(n, "A", "A1");
        const QList<PropertyTable> tables = BuildPropertyTables(n, Rows);
        QString error;
        QVERIFY(!SavePropertyTables(dir_.filePath("no/such/folder/x.txt"), tables, &error));
        QVERIFY(!error.isEmpty());

        // A folder of its own, so that taking away the write permission can't disturb the tests
        // that use dir_.
        QTemporaryDir locked;
        const QString path = locked.filePath("old.txt");
        QVERIFY(WriteFile(path, "old"));
        // The old file itself stays writable, but no new file can be made beside it, so the save
        // fails before the old content is touched.
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner);
        error.clear();
        const bool saved = SavePropertyTables(path, tables, &error);
        // The permissions come back before the first check, because a failing QVERIFY leaves the
        // function at once and the folder could then not be cleared away.
        QFile::setPermissions(locked.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Root may write whatever the permission bits say, so for root the save succeeds and there
        // is no failure to test.
        if (saved)
            QSKIP("the folder stays writable (running as root)");
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("old"));
    }

    // The export keeps an existing file's mode and, also for root, leaves a
    // file without write bits alone.
    void saveKeepsTheFileMode()
    {
        ModemNetwork n;
        AddModem(n, "A", "A1");
        const QList<PropertyTable> tables = BuildPropertyTables(n, Rows);
        const QString path = dir_.filePath("mode.txt");
        QVERIFY(WriteFile(path, "old"));
        const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, shared));
        QString error;
        QVERIFY(SavePropertyTables(path, tables, &error));
        // The mask leaves out the 0x0700 bits, in which Qt reports the rights of the current user.
        // They would be set besides the owner's and spoil the comparison. What remains is 0x6040:
        // read and write for the owner, read for the group.
        QCOMPARE(QFile::permissions(path) & 0x7077, shared);

        QVERIFY(WriteFile(path, "read-only"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Putting a new file in place of the old one needs write access to the folder only, so the
        // save has to look at the file's own permissions to refuse this.
        QVERIFY(!SavePropertyTables(path, tables, &error));
        QVERIFY2(error.contains("read-only"), qPrintable(error));
        QCOMPARE(ReadAll(path), QByteArray("read-only"));
        // Some platforms don't delete a file without write permission, so it is given back for the
        // removal of the temporary folder.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void copyText_data()
    {
        QTest::addColumn<QList<int>>("range"); // top, left, bottom, right
        QTest::addColumn<QByteArray>("text");
        // Both ends of the range belong to it, so equal corners mean one cell. Each row ends with
        // a line break and the whole text with one more.
        QTest::newRow("one cell") << QList<int>{1, 2, 1, 2} << QByteArray("2\r\n\r\n");
        QTest::newRow("all") << QList<int>{0, 0, 2, 2}
                             << QByteArray("Name:\tA1\tA 2\r\nModem address:\t1\t2\r\n"
                                           "Power:\tA-1\tA-2\r\n\r\n");
        QTest::newRow("a column") << QList<int>{0, 0, 2, 0}
                                  << QByteArray("Name:\r\nModem address:\r\nPower:\r\n\r\n");
    }

    void copyText()
    {
        QFETCH(QList<int>, range);
        QFETCH(QByteArray, text);
        ModemNetwork n;
        AddModem(n, "A", "A1");
        // The line feed in the name becomes a blank, as in the export. Otherwise the pasted name
        // would start a new row.
        AddModem(n, "A", "A\n2");
        const PropertyTable t = BuildPropertyTables(n, Rows).value(0);
        QCOMPARE(CellRangeText(t, range[0], range[1], range[2], range[3]), text);
    }

    void printBands_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<Bands>("bands");
        // Room: widths (w0 + band) * 2 < 1000 - 110; heights (h0 + band) * 2
        // < 700 - 110 - 40.
        QTest::newRow("fits one page")
            << QList<int>{100, 50, 50} << QList<int>{20, 20, 20} << Bands{{1, 2, 1, 2}};
        // Half of 890 leaves 445 for a page. The label column takes 100 of it on each page, and
        // two columns of 150 bring that to 400, while a third would make 550. Five columns
        // therefore split into 2, 2 and 1.
        QTest::newRow("columns over three pages")
            << QList<int>{100, 150, 150, 150, 150, 150}
            << QList<int>{20, 20} << Bands{{1, 1, 1, 2}, {1, 1, 3, 4}, {1, 1, 5, 5}};
        // 245 + 100 + 100 is 445, and doubled that is exactly 890. The sum has to stay below the
        // room, so the second column moves to the next page.
        QTest::newRow("exactly at the limit starts a new band")
            << QList<int>{245, 100, 100} << QList<int>{20, 20} << Bands{{1, 1, 1, 1}, {1, 1, 2, 2}};
        // For the rows the room is 550 / 2 = 275: the name row and two rows take 225, and a third
        // would make 325. All the column bands of the first rows come before the next rows.
        QTest::newRow("rows then columns")
            << QList<int>{100, 150, 150, 150} << QList<int>{25, 100, 100, 100, 100}
            << Bands{{1, 2, 1, 2}, {1, 2, 3, 3}, {3, 4, 1, 2}, {3, 4, 3, 3}};
        // Wider or taller than a page on its own: one per band, and it ends.
        QTest::newRow("column too wide")
            << QList<int>{100, 900, 900} << QList<int>{20, 20}
            << Bands{{1, 1, 1, 1}, {1, 1, 2, 2}};
        // The label column alone is beyond the room, but a band still takes one column. Otherwise
        // the tiling would never move on.
        QTest::newRow("label column too wide")
            << QList<int>{2000, 10} << QList<int>{20, 20} << Bands{{1, 1, 1, 1}};
        // Row 0 and column 0 are repeated on the pages and never counted in a band. With nothing
        // else to print, one band remains whose last index 0 lies before its first index 1, so
        // loops over it do nothing.
        QTest::newRow("only the name row and label column")
            << QList<int>{100} << QList<int>{20} << Bands{{1, 0, 1, 0}};
    }

    void printBands()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, heights);
        QFETCH(Bands, bands);
        QCOMPARE(AsLists(PrintBands(widths, heights, 2.0, 2.0, 1000, 700, 40)), bands);
    }
};

QTEST_GUILESS_MAIN(TstPropertyTable)
#include "tst_propertytable.moc"
