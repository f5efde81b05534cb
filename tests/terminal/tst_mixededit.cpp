// The mixed-text editor as it is painted: which characters come out blue.
#include "terminal/mixededit.h"

#include <QFontDatabase>
#include <QImage>
#include <QtTest>

namespace
{
struct Ink {
    int blue = 0;  // pixels of blue text
    int black = 0; // pixels of black or grey text
};

// The ink of character index as the editor's viewport is painted.
Ink InkOf(MixedTextEdit& editor, const QImage& image, int index)
{
    QTextCursor c(editor.document());
    c.setPosition(index);
    const QRect from = editor.cursorRect(c);
    c.setPosition(index + 1);
    const QRect to = editor.cursorRect(c);
    Ink ink;
    // The caret is one pixel wide at the left of its cell; stay clear of it,
    // and of the right edge, where a font whose characters are not a whole
    // number of pixels wide lets the next character's edge in.
    for (int x = from.left() + 2; x < to.left() - 1; ++x)
        for (int y = from.top(); y <= from.bottom(); ++y) {
            const QColor p = image.pixelColor(x, y);
            const int rg = qMax(p.red(), p.green());
            if (p.blue() - rg > 60)
                ++ink.blue;
            else if (qMax(rg, p.blue()) < 200)
                ++ink.black;
        }
    return ink;
}
} // namespace

class TestMixedEdit : public QObject
{
    Q_OBJECT
private slots:
    void paintedColours_data();
    void paintedColours();
};

void TestMixedEdit::paintedColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blue"); // per character: b blue, . black, space neither
    QTest::newRow("three escapes side by side") << "\\41\\42\\43" << "bbbbbbbbb";
    QTest::newRow("escapes between text") << "a\\41b\\0Dc" << ".bbb.bbb.";
    QTest::newRow("doubled backslash") << "\\\\41" << ".bbb";
    QTest::newRow("no escape") << "\\4G\\" << "....";
}

void TestMixedEdit::paintedColours()
{
    QFETCH(QString, text);
    QFETCH(QString, blue);
    MixedTextEdit editor;
    editor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor.resize(400, 120);
    editor.setPlainText(text);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.MarkEscapes(true);
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end); // the caret out of the way
    const QImage image = editor.viewport()->grab().toImage();
    QString painted;
    for (int i = 0; i < text.size(); ++i) {
        const Ink ink = InkOf(editor, image, i);
        painted += ink.blue > 0 && ink.black == 0   ? QLatin1Char('b')
                   : ink.black > 0 && ink.blue == 0 ? QLatin1Char('.')
                                                    : QLatin1Char('?');
    }
    QCOMPARE(painted, blue);
}

QTEST_MAIN(TestMixedEdit)
#include "tst_mixededit.moc"
