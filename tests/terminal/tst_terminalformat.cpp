// Display formatting of received and echoed blocks.
#include "terminal/displayformat.h"

#include <QLocale>
#include <QtTest>

// Checks how raw bytes turn into coloured display runs, and how line ends join up when the runs of
// several blocks follow one another. The table rows pass one block to FormatBlock and compare text
// and colour run by run. The batch test sends the run texts in order through a single
// LineEndTracker, whose state carries over from call to call. The declaration on this line lets a
// list of runs serve as a column type in the test tables.
Q_DECLARE_METATYPE(QList<DisplayRun>)

namespace
{
// Takes a list of integers so that a row can hold zero bytes; a QByteArray made from a string
// literal would end at the first NUL. char(v) keeps the bit pattern, so 0xE4 is stored as byte E4.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
} // namespace

class TestTerminalFormat : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void lineEndsAcrossBatches_data();
    void lineEndsAcrossBatches();
    void stampHasDateTimeAndNoZone();
    void fiveCharactersPerByteAtMost();
};

void TestTerminalFormat::formats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("view");
    QTest::addColumn<QList<DisplayRun>>("runs");

    QTest::newRow("ascii CR LF one break")
        << QByteArray("AB\r\nC") << int(ViewAscii) << QList<DisplayRun>{{"AB\r\nC", ColourBlack}};
    // Each CR makes its own CR LF, whereas the LF in the row above belongs to the CR before it and
    // adds no second break.
    QTest::newRow("ascii CR CR two breaks")
        << QByteArray("A\r\rB") << int(ViewAscii) << QList<DisplayRun>{{"A\r\n\r\nB", ColourBlack}};
    QTest::newRow("ascii lone LF kept")
        << QByteArray("A\nB") << int(ViewAscii) << QList<DisplayRun>{{"A\nB", ColourBlack}};
    QTest::newRow("ascii NUL ESC blanks, BS kept")
        << Bytes({'a', 0, 0x1B, 8, 'b'}) << int(ViewAscii)
        << QList<DisplayRun>{{QByteArray("a  \bb"), ColourBlack}};
    QTest::newRow("ascii high byte unchanged")
        << Bytes({0xE4, 0x7F}) << int(ViewAscii)
        << QList<DisplayRun>{{Bytes({0xE4, 0x7F}), ColourBlack}};
    // The break goes in front of the escape, so \0D opens the new line instead of ending the old
    // one.
    QTest::newRow("hex CR begins a line") << QByteArray("A\rB") << int(ViewHex)
                                          << QList<DisplayRun>{{"\\41\r\n\\0D\\42", ColourBlue}};
    QTest::newRow("hex zero byte is data")
        << Bytes({0, 0xFF}) << int(ViewHex) << QList<DisplayRun>{{"\\00\\FF", ColourBlue}};
    QTest::newRow("mixed runs") << Bytes({'A', 1, 'B'}) << int(ViewMixed)
                                << QList<DisplayRun>{{"A", ColourBlack},
                                                     {"\\01", ColourBlue},
                                                     {"B", ColourBlack}};
    // These two values are the border between text and escapes in mixed view.
    QTest::newRow("mixed 7F text 80 escaped")
        << Bytes({0x7F, 0x80}) << int(ViewMixed)
        << QList<DisplayRun>{{Bytes({0x7F}), ColourBlack}, {"\\80", ColourBlue}};
    QTest::newRow("mixed LF escaped on the line")
        << QByteArray("a\nb") << int(ViewMixed)
        << QList<DisplayRun>{{"a", ColourBlack}, {"\\0A", ColourBlue}, {"b", ColourBlack}};
    // The CR makes the break; the LF after it adds just its escape, so both share one blue run.
    QTest::newRow("mixed CR breaks the line")
        << QByteArray("x\r\ny") << int(ViewMixed)
        << QList<DisplayRun>{{"x", ColourBlack}, {"\r\n\\0D\\0A", ColourBlue}, {"y", ColourBlack}};
    QTest::newRow("empty block") << QByteArray() << int(ViewHex) << QList<DisplayRun>{};
}

void TestTerminalFormat::formats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, view);
    QFETCH(QList<DisplayRun>, runs);
    const QList<DisplayRun> got = FormatBlock(bytes, view);
    // Compared first because a failing QCOMPARE leaves the function, which keeps got[i] below
    // within range.
    QCOMPARE(got.size(), runs.size());
    for (int i = 0; i < runs.size(); ++i) {
        QCOMPARE(got[i].text, runs[i].text);
        QCOMPARE(got[i].colour, runs[i].colour);
    }
    QCOMPARE(HasCR(bytes), bytes.contains('\r'));
}

void TestTerminalFormat::lineEndsAcrossBatches_data()
{
    QTest::addColumn<QByteArrayList>("batches");
    QTest::addColumn<QByteArray>("shown");
    // The first batch formats to "AB\r\n". The LF opening the second batch belongs to that same
    // break, so the tracker drops it.
    QTest::newRow("CR then LF: one break")
        << QByteArrayList{"AB\r", "\nC"} << QByteArray("AB\r\nC");
    QTest::newRow("LF-only device keeps breaks")
        << QByteArrayList{"AB\n", "\nC"} << QByteArray("AB\n\nC");
    QTest::newRow("LF at the very start kept") << QByteArrayList{"\nA"} << QByteArray("\nA");
    // The "B" parts the LF from the earlier CR, so the LF counts as a break of its own.
    QTest::newRow("text between: LF kept")
        << QByteArrayList{"A\r", "B", "\nC"} << QByteArray("A\r\nB\nC");
}

void TestTerminalFormat::lineEndsAcrossBatches()
{
    QFETCH(QByteArrayList, batches);
    QFETCH(QByteArray, shown);
    LineEndTracker tracker;
    QByteArray out;
    for (const QByteArray& b : batches)
        for (const DisplayRun& r : FormatBlock(b, ViewAscii))
            out += tracker.Next(r.text);
    QCOMPARE(out, shown);
}

void TestTerminalFormat::stampHasDateTimeAndNoZone()
{
    // The day-first date expected below depends on the default locale, so it is fixed here and put
    // back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QByteArray stamp = StampText(when);
    QVERIFY(stamp.startsWith('('));
    QVERIFY(stamp.endsWith(')'));
    QVERIFY2(stamp.contains("14:05:07"), stamp.constData());
    QVERIFY2(stamp.contains("09/03/2024"), stamp.constData());
    QVERIFY2(!stamp.contains("UTC") && !stamp.contains("GMT") && !stamp.contains("  "),
             stamp.constData());
    // A stamp is not data: it never changes where a following LF goes.
    LineEndTracker tracker;
    tracker.Next("A\r\n");
    // With false the tracker keeps what it knew from "A\r\n", so the LF of "\nB" is still dropped.
    tracker.Next(stamp, false);
    QCOMPARE(tracker.Next("\nB"), QByteArray("B"));
    QLocale::setDefault(QLocale::system());
}

void TestTerminalFormat::fiveCharactersPerByteAtMost()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // A CR in hex view is the dearest byte: two characters for the break and three for \0D. The
    // block has 2048 + 4096 = 6144 bytes, so the limit is 30720 characters.
    all = all.repeated(8) + QByteArray(4096, '\r');
    for (int view : {int(ViewAscii), int(ViewHex), int(ViewMixed)}) {
        qsizetype n = 0;
        for (const DisplayRun& r : FormatBlock(all, view))
            n += r.text.size();
        QVERIFY(n <= all.size() * 5);
    }
}

QTEST_GUILESS_MAIN(TestTerminalFormat)
#include "tst_terminalformat.moc"
