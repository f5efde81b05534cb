#pragma once
// The terminal's display engine. Texts given to the display wait as pending
// runs and go into the text document together at the next refresh (ticks come
// every 20 ms; the view is laid out and drawn at most every 100 ms); the
// document is cut back by whole lines from the top when it grows too long; the
// wrap count says how many extra screen lines a text makes the current line
// wrap into. Plain logic over a QTextDocument and a font, no widgets: the
// window hands in its view's size and does the scrolling and painting.
#include "terminal/displayformat.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QObject>

class QTextDocument;
class QTimer;

// What the engine needs of the view that shows its document.
class DisplayView
{
public:
    virtual ~DisplayView() = default;
    // Around a cut of the text's first lines, redrawing held off meanwhile:
    // lines is the sum of QTextBlock::lineCount of the blocks cut, wholeLines
    // false when one line longer than the limit was cut inside.
    virtual void BeginCut() = 0;
    virtual void EndCut(int lines, bool wholeLines) = 0;
    // The pending text has just gone into the document: the view puts its
    // insertion point after it and shows it; scrollToEnd: reception asked for
    // the end of the text to be shown as well.
    virtual void Refreshed(bool scrollToEnd) = 0;
    // Every text the display is given, as it will show it (the log's bytes);
    // the runs of one block come together.
    virtual void Given(const QByteArray& text) = 0;
};

class TerminalDisplay : public QObject
{
    Q_OBJECT

public:
    static const int kTrimAbove = 65536; // characters that start a cut
    static const int kTrimTo = 49152;    // characters left at most after it
    static const int kRefreshMs = 100;

    // Shows its text in document (not owned); clears nothing.
    TerminalDisplay(QTextDocument* document, DisplayView& view, QObject* parent = nullptr);

    // The view's font; widths are measured in it.
    void SetFont(const QFont& font);
    // The text view's size as laid out: a line may be width less twice the
    // scroll-bar extent wide; VisibleLines is the height divided by the
    // height of "Wg" in the font, less 1.
    void SetViewSize(int width, int height, int scrollBarExtent);
    int VisibleLines() const { return visibleLines_; }

    // A block formatted by view (TerminalView) and appended run by run. When
    // the terminal is not active, the text then holds more lines than are
    // visible and the block has a CR, or when a run wrapped, the refresh
    // shows the end of the text.
    void ShowBlock(const QByteArray& bytes, int view, bool active);
    // Appends 8-bit text (line breaks CR LF) in a colour code (TerminalColour);
    // a leading LF right after a CR's line break is dropped. Returns the extra
    // screen lines the current line wraps into with it, counted before the
    // text is added.
    int AppendText(const QByteArray& text, int colour);
    // Extra screen lines that text makes the current line wrap into.
    int WrapCount(const QByteArray& text) const;

    // Hands the pending text to the document now (a refresh does it anyway).
    void Flush();
    bool HasPending() const { return !pending_.isEmpty(); }
    // Empties the document and drops the pending text.
    void Clear();

private:
    void Refresh();
    void Trim();
    // Lines the text holds once the pending text is in.
    int LineCount() const;
    int WrapCountFor(qint64 textWidth) const;
    qint64 TextWidth(const QByteArray& text) const;
    qint64 TextWidth(const QString& text) const;
    int FixedCharWidth() const;

    QTextDocument* document_;
    DisplayView& view_;
    QTimer* refresh_;
    QFont font_;
    QList<DisplayRun> pending_;
    int pendingBreaks_ = 0;
    LineEndTracker lineEnds_;
    int available_ = 0;
    int visibleLines_ = 0;
    bool scrollPending_ = false;
    bool givenBlock_ = false; // ShowBlock gathers its runs' texts in block_
    QByteArray block_;
    bool trimming_ = false;
    bool trimmed_ = false; // a cut happened since Flush began
    // The width of the line the next text joins (-1: measure it).
    mutable qint64 lineWidth_ = -1;
    mutable int charWidth_ = -1; // of a fixed-pitch font; 0 when not fixed
};
