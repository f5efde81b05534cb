#pragma once
// The terminal's text view as its display engine drives it: the end of the
// text shown after a refresh, the first lines cut without the view losing its
// place, and no painting of what did not change. Received text comes in
// batches of many lines ten times a second, so a plain text view's own
// habits (repainting the whole view when lines are added, repainting its
// scroll bar at every step of the range, laying out every line it scrolls
// past) would be most of the terminal's work.
#include <QObject>

class QPlainTextEdit;
class QScrollBar;

class TerminalTextView : public QObject
{
public:
    // Gives view a document of its own (empty, the old one's settings) and
    // a scroll bar that repaints only when its picture changes. Call before
    // anything takes view->document().
    explicit TerminalTextView(QPlainTextEdit* view);

    // After a refresh: the insertion point goes after the text unless the
    // user holds a selection; the view then follows it to the end, or also
    // when scrollToEnd.
    void Refreshed(bool scrollToEnd);
    // Shows the last line at the foot of the view.
    void ScrollToEnd();
    // Around a cut of the first lines of the text: the view keeps showing
    // the lines it showed, renumbered, not repainted. lines: how many of the
    // view's lines went (the QTextBlock::lineCount of the blocks cut);
    // wholeLines is false when the cut went into a line, and then, or when
    // what was shown went, the view is repainted.
    void BeginCut();
    void EndCut(int lines, bool wholeLines);

private:
    class AppendLayout;
    class QuietScrollBar;

    QScrollBar* Bar() const;
    bool PaintsIncrementally() const;
    void Appended();
    // Repaints the view from where text was appended down to its foot.
    void RepaintAppended();

    QPlainTextEdit* view_;
    AppendLayout* layout_;
    bool repaintPending_ = false;
    int cutValue_ = 0;
    bool heldBefore_ = false;
};
