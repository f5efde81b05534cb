#include "terminal/terminaldisplay.h"

#include "platform/codepage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace
{
QColor ColourOf(int code)
{
    switch (code) {
    case ColourBlue:
        return QColor(0, 0, 255);
    case ColourMaroon:
        return QColor(128, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

// The document keeps one line break where the 8-bit text has CR LF.
QString DocumentText(const QByteArray& text)
{
    QByteArray t = text;
    t.replace("\r\n", "\n");
    return FromCp1252(t);
}
} // namespace

TerminalDisplay::TerminalDisplay(QTextDocument* document, DisplayView& view, QObject* parent)
    : QObject(parent), document_(document), view_(view), refresh_(new QTimer(this))
{
    refresh_->setSingleShot(true);
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &TerminalDisplay::Refresh);
    // Also the user's edits and typed echo change the text, and with it the
    // line the next text joins.
    connect(document_, &QTextDocument::contentsChanged, this, [this] {
        lineWidth_ = -1;
        Trim();
    });
}

void TerminalDisplay::SetFont(const QFont& font)
{
    font_ = font;
    charWidth_ = -1;
    lineWidth_ = -1;
}

void TerminalDisplay::SetViewSize(int width, int height, int scrollBarExtent)
{
    available_ = width - 2 * scrollBarExtent;
    const int h = QFontMetrics(font_).boundingRect(QStringLiteral("Wg")).height();
    visibleLines_ = h > 0 ? height / h - 1 : 0;
}

void TerminalDisplay::ShowBlock(const QByteArray& bytes, int view, bool active)
{
    const bool cr = HasCR(bytes);
    int count = 0;
    // The runs of a block reach the log in one write (Mixed view cuts a
    // block into many), in the same order and at the same tick.
    givenBlock_ = true;
    for (const DisplayRun& run : FormatBlock(bytes, view))
        count += AppendText(run.text, run.colour);
    givenBlock_ = false;
    if (!block_.isEmpty()) {
        view_.Given(block_);
        block_.clear();
    }
    if ((!active && LineCount() > visibleLines_ && cr) || count != 0)
        scrollPending_ = true;
}

int TerminalDisplay::AppendText(const QByteArray& text, int colour)
{
    const int count = WrapCountFor(TextWidth(text));
    const QByteArray shown = lineEnds_.Next(text, colour != ColourMaroon);
    // The width of the line the next text joins, without measuring it again.
    const qsizetype lastBreak = shown.lastIndexOf('\n');
    if (lastBreak >= 0)
        lineWidth_ = TextWidth(shown.mid(lastBreak + 1));
    else if (lineWidth_ >= 0)
        lineWidth_ += TextWidth(shown);
    pending_.append({shown, colour});
    pendingBreaks_ += int(shown.count('\n'));
    // The view is not held off meanwhile: the document changes only at the
    // refresh, and switching painting back on would repaint all of the view.
    if (!refresh_->isActive())
        refresh_->start();
    if (givenBlock_)
        block_ += shown;
    else
        view_.Given(shown);
    return count;
}

int TerminalDisplay::WrapCount(const QByteArray& text) const
{
    return WrapCountFor(TextWidth(text));
}

int TerminalDisplay::WrapCountFor(qint64 textWidth) const
{
    if (lineWidth_ < 0) {
        lineWidth_ = TextWidth(document_->lastBlock().text());
        for (const DisplayRun& run : pending_) {
            const qsizetype lastBreak = run.text.lastIndexOf('\n');
            if (lastBreak >= 0)
                lineWidth_ = TextWidth(run.text.mid(lastBreak + 1));
            else
                lineWidth_ += TextWidth(run.text);
        }
    }
    if (available_ <= 0)
        return 0;
    qint64 width = lineWidth_ + textWidth;
    int count = 0;
    while (width > available_) {
        width -= available_;
        ++count;
    }
    return count;
}

qint64 TerminalDisplay::TextWidth(const QByteArray& text) const
{
    // One byte is one character of the code page, so a fixed-pitch width
    // needs no conversion.
    if (FixedCharWidth() > 0)
        return qint64(charWidth_) * text.size();
    return TextWidth(FromCp1252(text));
}

qint64 TerminalDisplay::TextWidth(const QString& text) const
{
    // In a fixed-pitch font every character is as wide as any other, so long
    // texts need not be shaped to be measured.
    if (FixedCharWidth() > 0)
        return qint64(charWidth_) * text.size();
    return QFontMetrics(font_).horizontalAdvance(text);
}

int TerminalDisplay::FixedCharWidth() const
{
    if (charWidth_ < 0)
        charWidth_ = QFontInfo(font_).fixedPitch()
                         ? QFontMetrics(font_).horizontalAdvance(QLatin1Char('M'))
                         : 0;
    return charWidth_;
}

int TerminalDisplay::LineCount() const
{
    return document_->blockCount() + pendingBreaks_;
}

void TerminalDisplay::Flush()
{
    if (pending_.isEmpty())
        return;
    const qint64 width = lineWidth_;
    trimmed_ = false;
    // Placed on the last line, which is laid out already: a move from the
    // first line would lay that one out.
    QTextCursor c(document_->lastBlock());
    // Inside an edit block the cursor does not lay out the last line to
    // find its x position on every move; the view lays it out once at the end.
    c.beginEditBlock();
    c.movePosition(QTextCursor::EndOfBlock);
    for (const DisplayRun& run : pending_) {
        QTextCharFormat format;
        format.setForeground(ColourOf(run.colour));
        c.insertText(DocumentText(run.text), format);
    }
    pending_.clear();
    pendingBreaks_ = 0;
    c.endEditBlock();
    // The document's last line is now the one that was measured (a cut
    // measures again).
    if (!trimmed_)
        lineWidth_ = width;
}

void TerminalDisplay::Refresh()
{
    Flush();
    view_.Refreshed(scrollPending_);
    scrollPending_ = false;
}

void TerminalDisplay::Clear()
{
    pending_.clear();
    pendingBreaks_ = 0;
    document_->clear();
    lineEnds_.Reset();
    lineWidth_ = -1;
}

void TerminalDisplay::Trim()
{
    if (trimming_ || document_->characterCount() <= kTrimAbove)
        return;
    trimming_ = true;
    trimmed_ = true;
    const int total = document_->characterCount();
    int cut = 0;
    int lines = 0;
    QTextBlock block = document_->begin();
    while (block.isValid() && total - cut > kTrimTo) {
        cut += block.length();
        lines += block.lineCount();
        block = block.next();
    }
    // One line longer than the whole limit is cut inside, from its front.
    const bool wholeLines = block.isValid() && cut < total;
    if (!wholeLines)
        cut = total - kTrimTo;
    view_.BeginCut();
    QTextCursor c(document_);
    c.beginEditBlock(); // no layout of the cut lines just to place the cursor
    c.setPosition(0);
    c.setPosition(qMin(cut, total - 1), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    lineWidth_ = -1;
    view_.EndCut(lines, wholeLines);
    trimming_ = false;
}
