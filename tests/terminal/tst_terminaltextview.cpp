// The terminal's text view as the display engine drives it: after appends,
// scrolls and cuts the pixels on the screen are those of the view painted
// from scratch, the view is at its end and its last line shows; a held
// selection keeps the view where it is.
#include "terminal/terminaldisplay.h"
#include "terminal/terminaltextview.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// Passes the engine's calls on to the view, as the terminal window does.
class Forwarder : public DisplayView
{
public:
    explicit Forwarder(TerminalTextView& view) : view_(view) {}
    int refreshes = 0;
    int cuts = 0;

    void BeginCut() override { view_.BeginCut(); }
    void EndCut(int lines, bool wholeLines) override
    {
        ++cuts;
        view_.EndCut(lines, wholeLines);
    }
    void Refreshed(bool scrollToEnd) override
    {
        ++refreshes;
        view_.Refreshed(scrollToEnd);
    }
    void Given(const QByteArray&) override {}

private:
    TerminalTextView& view_;
};

// A window holding a text view set up as the terminal's, at size.
struct Fixture {
    QWidget window;
    QPlainTextEdit* edit;
    TerminalTextView* view;
    std::unique_ptr<Forwarder> forward;
    std::unique_ptr<TerminalDisplay> display;

    explicit Fixture(QSize size)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QPlainTextEdit;
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setUndoRedoEnabled(false);
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::PreferNoShaping);
        edit->setFont(font);
        layout->addWidget(edit);
        view = new TerminalTextView(edit);
        forward = std::make_unique<Forwarder>(*view);
        display = std::make_unique<TerminalDisplay>(edit->document(), *forward);
        display->SetFont(font);
        window.resize(size);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        display->SetViewSize(edit->width(), edit->height(), 16);
    }

    // Appends the texts and waits for the refresh that shows them.
    bool Refresh(const QByteArrayList& texts, int colour = ColourBlue)
    {
        const int before = forward->refreshes;
        for (const QByteArray& t : texts)
            display->AppendText(t, colour);
        if (!QTest::qWaitFor([&] { return forward->refreshes > before; }, 3000))
            return false;
        Settle();
        return true;
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // What the screen shows of widget w.
    QImage OnScreen(QWidget* w) const
    {
        const QPoint at = w->mapTo(&window, QPoint(0, 0));
        const QImage shown =
            QGuiApplication::primaryScreen()
                ->grabWindow(window.winId(), at.x(), at.y(), w->width(), w->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        return shown.size() == w->size() ? shown : QImage(); // no grab matches nothing
    }

    // w painted from scratch in its present state.
    static QImage Fresh(QWidget* w)
    {
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    bool LastLineShown() const
    {
        QTextCursor end(edit->document());
        end.movePosition(QTextCursor::End);
        const QRect r = edit->cursorRect(end);
        return r.top() >= 0 && r.bottom() <= edit->viewport()->height();
    }
};

// Lines as HEX view shows random bytes: escapes, a line break every so often.
QByteArrayList HexLines(int lines, int escapes, int seed)
{
    QByteArrayList out;
    for (int i = 0; i < lines; ++i) {
        QByteArray line = "\r\n";
        for (int k = 0; k < escapes; ++k)
            line += '\\' +
                    QByteArray::number((seed * 31 + i * 7 + k) % 256 + 256, 16).right(2).toUpper();
        out << line;
        ++seed;
    }
    return out;
}
} // namespace

class TestTerminalTextView : public QObject
{
    Q_OBJECT

private slots:
    void screenShowsTheText_data();
    void screenShowsTheText();
    void heldSelectionKeepsThePlace();
    void typedEchoIsShown();
};

void TestTerminalTextView::screenShowsTheText_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("linesPerRefresh");
    QTest::addColumn<int>("escapesPerLine");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("a few short lines a refresh") << QSize(550, 306) << 3 << 8 << 12;
    QTest::newRow("more than a page a refresh") << QSize(550, 306) << 40 << 10 << 6;
    QTest::newRow("wrapped lines through cuts") << QSize(550, 306) << 10 << 256 << 30;
    QTest::newRow("maximised, through cuts") << QSize(1600, 1000) << 10 << 256 << 30;
    QTest::newRow("one line growing") << QSize(550, 306) << 0 << 0 << 10;
}

void TestTerminalTextView::screenShowsTheText()
{
    QFETCH(QSize, size);
    QFETCH(int, linesPerRefresh);
    QFETCH(int, escapesPerLine);
    QFETCH(int, refreshes);
    Fixture f(size);
    QScrollBar* bar = f.edit->verticalScrollBar();
    for (int r = 0; r < refreshes; ++r) {
        const QByteArrayList texts = linesPerRefresh > 0
                                         ? HexLines(linesPerRefresh, escapesPerLine, r * 100)
                                         : QByteArrayList{QByteArray(30, char('a' + r))};
        QVERIFY(f.Refresh(texts));
        const QString at = QStringLiteral("refresh %1").arg(r);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY2(f.LastLineShown(), qPrintable(at));
        QVERIFY2(f.OnScreen(f.edit->viewport()) == Fixture::Fresh(f.edit->viewport()),
                 qPrintable(at + ": the text"));
        QVERIFY2(f.OnScreen(bar) == Fixture::Fresh(bar), qPrintable(at + ": the scroll bar"));
    }
    if (escapesPerLine == 256)
        QVERIFY(f.forward->cuts >= 2);
}

void TestTerminalTextView::heldSelectionKeepsThePlace()
{
    Fixture f(QSize(550, 306));
    // Some 38,000 characters, the selection past the first cut's reach.
    for (int r = 0; r < 5; ++r)
        QVERIFY(f.Refresh(HexLines(10, 256, r)));
    QScrollBar* bar = f.edit->verticalScrollBar();
    bar->setValue(bar->maximum() * 9 / 10);
    Fixture::Settle();
    QTextCursor c = f.edit->cursorForPosition(QPoint(5, 5));
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    f.edit->setTextCursor(c);
    const QString shownFirst = f.edit->cursorForPosition(QPoint(5, 5)).block().text();
    // While the selection lasts, the same line stays at the top, through
    // cuts above it too; once the cut takes the selected text, the view
    // follows the end again. The picture is the true one throughout.
    int cutsWhileHeld = 0;
    for (int r = 0; r < 25; ++r) {
        const int cutsBefore = f.forward->cuts;
        QVERIFY(f.Refresh(HexLines(10, 256, 50 + r)));
        const QString at = QStringLiteral("refresh %1").arg(r);
        if (f.edit->textCursor().hasSelection()) {
            cutsWhileHeld += f.forward->cuts - cutsBefore;
            QCOMPARE(f.edit->cursorForPosition(QPoint(5, 5)).block().text(), shownFirst);
            QVERIFY(bar->value() < bar->maximum());
        }
        QVERIFY2(f.OnScreen(f.edit->viewport()) == Fixture::Fresh(f.edit->viewport()),
                 qPrintable(at + ": the text"));
        QVERIFY2(f.OnScreen(bar) == Fixture::Fresh(bar), qPrintable(at + ": the scroll bar"));
    }
    QVERIFY(cutsWhileHeld > 0);
    QVERIFY(!f.edit->textCursor().hasSelection());
    QCOMPARE(bar->value(), bar->maximum());
}

void TestTerminalTextView::typedEchoIsShown()
{
    // Echo goes into the document at the end without a refresh.
    Fixture f(QSize(550, 306));
    QVERIFY(f.Refresh(HexLines(30, 20, 1)));
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("\n"), QString(80, 'x')}) {
        QTextCursor c = f.edit->textCursor();
        c.movePosition(QTextCursor::End);
        if (typed == QStringLiteral("\n"))
            c.insertBlock();
        else
            c.insertText(typed);
        f.edit->setTextCursor(c);
        Fixture::Settle();
        QVERIFY2(f.OnScreen(f.edit->viewport()) == Fixture::Fresh(f.edit->viewport()),
                 qPrintable(typed));
    }
}

QTEST_MAIN(TestTerminalTextView)
#include "tst_terminaltextview.moc"
