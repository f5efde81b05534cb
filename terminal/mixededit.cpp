/*
 * Edits plain text that goes in and out as Windows-1252 bytes, and paints its mixed-text escapes
 * blue. SetBytes and Bytes convert between CR LF outside and the document's own line breaks
 * inside. The colour is laid over the view as extra selections and does not follow the typing by
 * itself: the editor signals a typed character or a paste, and its owner then calls MarkEscapes.
 */
#include "terminal/mixededit.h"

#include "platform/codepage.h"
#include "terminal/mixedtext.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MixedTextEdit::MixedTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

QByteArray MixedTextEdit::Bytes() const
{
    // The raw text keeps no-break spaces, which toPlainText would turn into blanks; in return it
    // shows paragraph and line separators, which are replaced here.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Must come last, when every kind of break is a single LF, so that each one becomes exactly
    // one CR LF.
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return ToCp1252(text);
}

void MixedTextEdit::SetBytes(const QByteArray& bytes)
{
    QString text = FromCp1252(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(text);
}

void MixedTextEdit::MarkEscapes(bool mixed)
{
    const int caret = textCursor().selectionStart();
    QList<ExtraSelection> marks;
    if (mixed) {
        QTextCharFormat blue;
        blue.setForeground(QColor(0, 0, 255));
        const QString text = document()->toRawText();
        for (int start : MixedEscapeStarts(text)) {
            // Escapes side by side make one mark: of selections that touch,
            // the view paints every second one unmarked.
            if (!marks.isEmpty() && marks.last().cursor.selectionEnd() == start) {
                // For "\41\42" the starts are 0 and 3: the first mark ends at 3, so it is
                // stretched to 6.
                marks.last().cursor.setPosition(start + 3, QTextCursor::KeepAnchor);
                continue;
            }
            ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(start);
            mark.cursor.setPosition(start + 3, QTextCursor::KeepAnchor);
            mark.format = blue;
            marks.append(mark);
        }
    }
    // Replaces the whole earlier set, so an empty list clears the blue.
    setExtraSelections(marks);
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret);
    setTextCursor(cursor);
}

QList<QPair<int, int>> MixedTextEdit::BlueRanges() const
{
    QList<QPair<int, int>> ranges;
    for (const ExtraSelection& mark : extraSelections()) {
        const int start = mark.cursor.selectionStart();
        ranges.append({start, mark.cursor.selectionEnd() - start});
    }
    return ranges;
}

void MixedTextEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        emit EscapePressed();
        return;
    }
    // The base class edits the text first, so a slot of CharacterTyped already sees the new
    // character.
    QTextEdit::keyPressEvent(e);
    const QString text = e->text();
    // Delete is tested by key because its text may be 0x7F, which would pass the range test below.
    if (text.isEmpty() || e->key() == Qt::Key_Delete ||
        (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return;
    const QChar c = text.at(0);
    if (c.unicode() >= 0x20 || c == QLatin1Char('\b') || c == QLatin1Char('\r') ||
        c == QLatin1Char('\t'))
        emit CharacterTyped();
}

bool MixedTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Must agree with the test in insertFromMimeData, which does the actual insertion.
    return source->hasText();
}

void MixedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    // Only the text is taken: the marks show escapes, not pasted formatting.
    textCursor().insertText(source->text(), QTextCharFormat());
    ensureCursorVisible();
    emit Pasted();
}
