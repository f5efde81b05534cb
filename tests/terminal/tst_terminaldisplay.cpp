// The terminal's display engine over a bare text document: pending text and
// the refresh, the wrap count, the scroll rule, trimming and visible lines.
#include "terminal/terminaldisplay.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace
{
const int kScrollBar = 16;

// Records what the engine asks of its view.
class FakeView : public DisplayView
{
public:
    QStringList calls; // "cut", "cut <lines>" / "cut inside", "refreshed", "refreshed+scroll"
    QByteArray given;

    void BeginCut() override { calls << "cut"; }
    void EndCut(int lines, bool wholeLines) override
    {
        calls << (wholeLines ? QStringLiteral("cut %1").arg(lines) : QStringLiteral("cut inside"));
    }
    void Refreshed(bool scrollToEnd) override
    {
        calls << (scrollToEnd ? "refreshed+scroll" : "refreshed");
    }
    void Given(const QByteArray& text) override { given += text; }
};

QFont FixedFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Whole pixels a line of n characters takes (fixed-pitch fonts need not be a
// whole number of pixels wide a character).
int LineWidth(int n)
{
    return qCeil(n * QFontMetricsF(FixedFont()).horizontalAdvance(QLatin1Char('M')));
}

int LineHeight()
{
    return QFontMetrics(FixedFont()).boundingRect(QStringLiteral("Wg")).height();
}

// An engine whose lines hold `columns` characters and whose view shows
// `lines` + 1 lines' height.
struct Fixture {
    QTextDocument document;
    FakeView view;
    TerminalDisplay display{&document, view};

    Fixture(int columns = 10, int lines = 5)
    {
        display.SetFont(FixedFont());
        display.SetViewSize(LineWidth(columns) + 2 * kScrollBar, (lines + 1) * LineHeight(),
                            kScrollBar);
    }
    bool WaitRefresh()
    {
        return QTest::qWaitFor(
            [&] { return !view.calls.filter(QStringLiteral("refreshed")).isEmpty(); }, 2000);
    }
};

// The document's text as colour-code:text runs, "|" between runs.
QString Runs(const QTextDocument& d)
{
    QStringList parts;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QColor c = it.fragment().charFormat().foreground().color();
            const int code = c == QColor(0, 0, 255) ? 1 : c == QColor(128, 0, 0) ? 2 : 0;
            parts << QStringLiteral("%1:%2").arg(code).arg(it.fragment().text());
        }
    return parts.join(QLatin1Char('|'));
}
} // namespace

class TestTerminalDisplay : public QObject
{
    Q_OBJECT
private slots:
    void wrapCount_data();
    void wrapCount();
    void wrapCountAfterTheUserEdited();
    void textWaitsForTheRefresh();
    void scrollRule_data();
    void scrollRule();
    void trims_data();
    void trims();
    void visibleLinesFromTheViewHeight();
};

void TestTerminalDisplay::wrapCount_data()
{
    QTest::addColumn<QByteArrayList>("before"); // appended first
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("fits exactly") << QByteArrayList{} << QByteArray(10, 'a') << 0;
    QTest::newRow("one over") << QByteArrayList{} << QByteArray(11, 'a') << 1;
    QTest::newRow("two and a half lines") << QByteArrayList{} << QByteArray(25, 'a') << 2;
    QTest::newRow("joins the current line") << QByteArrayList{"12345"} << QByteArray("123456") << 1;
    QTest::newRow("after a line break")
        << QByteArrayList{"1234567\r\n", "123"} << QByteArray("1234567") << 0;
    QTest::newRow("a batch counts as one line")
        << QByteArrayList{} << QByteArray("123456\r\n123456\r\n") << 1; // each line fits
}

void TestTerminalDisplay::wrapCount()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    for (bool flushed : {false, true}) {
        Fixture f;
        for (const QByteArray& b : before)
            f.display.AppendText(b, ColourBlack);
        if (flushed)
            f.display.Flush();
        QCOMPARE(f.display.WrapCount(text), count);
        QCOMPARE(f.display.AppendText(text, ColourBlack), count); // counted before adding
    }
}

void TestTerminalDisplay::wrapCountAfterTheUserEdited()
{
    Fixture f;
    f.display.AppendText("12345", ColourBlack);
    f.display.Flush();
    QCOMPARE(f.display.WrapCount("123"), 0);
    QTextCursor c(&f.document); // typed into the view, as echo or editing does
    c.movePosition(QTextCursor::End);
    c.insertText("abc");
    QCOMPARE(f.display.WrapCount("12"), 0);
    QCOMPARE(f.display.WrapCount("123"), 1);
}

void TestTerminalDisplay::textWaitsForTheRefresh()
{
    Fixture f(40);
    f.display.AppendText("A", ColourBlack);
    f.display.ShowBlock(QByteArray("\x01\r\n", 3), ViewMixed, true);
    QVERIFY(f.display.HasPending());
    QVERIFY(f.document.isEmpty());
    QVERIFY(f.view.calls.isEmpty()); // nothing for the view yet
    QCOMPARE(f.view.given, QByteArray("A\\01\r\n\\0D\\0A"));
    QVERIFY(f.WaitRefresh());
    QCOMPARE(f.view.calls, QStringList{"refreshed"});
    QVERIFY(!f.display.HasPending());
    QCOMPARE(Runs(f.document), QString("0:A|1:\\01|1:\\0D\\0A"));
    QCOMPARE(f.document.blockCount(), 2);

    // Clear drops what waits as well; a leading LF is kept afterwards.
    f.display.AppendText("x\r\n", ColourBlack);
    f.display.Clear();
    f.display.AppendText("\nB", ColourBlack);
    f.display.Flush();
    QCOMPARE(f.document.toPlainText(), QString("\nB"));
}

void TestTerminalDisplay::scrollRule_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("scrolls");
    // The view shows 5 lines; a line holds 10 characters.
    QTest::newRow("background, long text, CR") << false << 6 << QByteArray("x\r") << true;
    QTest::newRow("background, short text, CR") << false << 2 << QByteArray("x\r") << false;
    QTest::newRow("background, long text, no CR") << false << 6 << QByteArray("x") << false;
    QTest::newRow("active, long text, CR") << true << 6 << QByteArray("x\r") << false;
    QTest::newRow("active, wrapping") << true << 0 << QByteArray(12, 'x') << true;
    QTest::newRow("background, wrapping") << false << 0 << QByteArray(12, 'x') << true;
}

void TestTerminalDisplay::scrollRule()
{
    QFETCH(bool, active);
    QFETCH(int, linesBefore);
    QFETCH(QByteArray, block);
    QFETCH(bool, scrolls);
    Fixture f;
    for (int i = 0; i < linesBefore; ++i)
        f.display.AppendText("l\r\n", ColourBlack); // still pending: counted all the same
    f.display.ShowBlock(block, ViewAscii, active);
    QVERIFY(f.WaitRefresh());
    QCOMPARE(f.view.calls.contains("refreshed+scroll"), scrolls);
}

void TestTerminalDisplay::trims_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("lines of 100") << QByteArray("\r\n");
    QTest::newRow("no line breaks at all") << QByteArray();
}

void TestTerminalDisplay::trims()
{
    QFETCH(QByteArray, lineEnd);
    Fixture f(200);
    QString whole; // everything given, as the document holds it
    int cuts = 0;
    for (int i = 0; whole.size() < 140000; ++i) {
        QByteArray piece = QByteArray::number(100000 + i);
        piece += QByteArray(98 - piece.size(), 'x') + lineEnd;
        f.display.AppendText(piece, ColourBlack);
        whole += QString::fromLatin1(piece).replace("\r\n", "\n");
        const int before = f.document.characterCount();
        f.display.Flush();
        const int chars = f.document.characterCount();
        QVERIFY(chars <= TerminalDisplay::kTrimAbove + 1);
        if (chars < before) {
            ++cuts;
            QVERIFY2(chars <= TerminalDisplay::kTrimTo, qPrintable(QString::number(chars)));
        }
    }
    QVERIFY(cuts > 0);
    // Cut from the top only, and by whole lines where there are lines.
    const QString text = f.document.toPlainText();
    QVERIFY(whole.endsWith(text));
    if (!lineEnd.isEmpty())
        QVERIFY2(QRegularExpression("^1\\d{5}x+\n").match(text).hasMatch(),
                 qPrintable(text.left(20)));
}

void TestTerminalDisplay::visibleLinesFromTheViewHeight()
{
    Fixture f(10, 7);
    QCOMPARE(f.display.VisibleLines(), 7);
    f.display.SetViewSize(300, 3 * LineHeight() - 1, kScrollBar);
    QCOMPARE(f.display.VisibleLines(), 1);
}

QTEST_MAIN(TestTerminalDisplay)
#include "tst_terminaldisplay.moc"
