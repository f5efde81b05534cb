#include "terminal/terminaltextview.h"

#include <QFontInfo>
#include <QPaintEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

// Qt's plain-text layout repaints the whole view when a change adds more than
// one line or changes the height of the line it was in. Text appended at the
// end changes only what lies below the place it went in, so the layout notes
// that place and the view repaints from there down, after it has scrolled
// (the scroll moves the rest of the picture).
class TerminalTextView::AppendLayout : public QPlainTextDocumentLayout
{
public:
    AppendLayout(QTextDocument* document, std::function<void()> appended)
        : QPlainTextDocumentLayout(document), appended_(std::move(appended)),
          blocks_(document->blockCount())
    {
    }

    void documentChanged(int from, int removed, int added) override
    {
        QTextDocument* doc = document();
        const int blocks = blocks_;
        blocks_ = doc->blockCount();
        if (removed != 0 || added <= 0 || from + added < doc->characterCount() - 1) {
            // Text cut or changed above the noted place moves it.
            if (changedFrom_ > from)
                changedFrom_ =
                    from + removed <= changedFrom_ ? changedFrom_ + added - removed : from;
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
            return;
        }
        const QSizeF before = documentSize();
        const bool held = signalsBlocked();
        blockSignals(true);
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        blockSignals(held);
        if (blocks_ != blocks || documentSize() != before)
            emit documentSizeChanged(documentSize());
        if (changedFrom_ < 0 || from < changedFrom_)
            changedFrom_ = from;
        appended_();
    }

    // Where appended text went in since the last call; -1 when none.
    int TakeChange()
    {
        const int from = changedFrom_;
        changedFrom_ = -1;
        return from;
    }

private:
    std::function<void()> appended_;
    int blocks_; // as the last change left them
    int changedFrom_ = -1;
};

// A scroll bar repaints at every change of its range or value, and a refresh
// changes both several times; a terminal's range grows at every refresh
// while the slider, at its end and as short as it gets, looks the same. This
// one repaints once the changes are done, when what it draws has changed.
class TerminalTextView::QuietScrollBar : public QScrollBar
{
public:
    QuietScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        if (checkPending_)
            return;
        checkPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkPending_ = false;
                const Picture now = Drawn();
                if (!(now != painted_))
                    return;
                // The groove looks alike all along: only where the slider
                // was and is now changes, unless an end was reached or left.
                if (now.atMinimum == painted_.atMinimum && now.atMaximum == painted_.atMaximum &&
                    painted_.slider.isValid() && now.slider.isValid())
                    update(now.slider.united(painted_.slider).adjusted(-2, -2, 2, 2));
                else
                    update();
            },
            Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent* event) override
    {
        painted_ = Drawn();
        QScrollBar::paintEvent(event);
    }

private:
    struct Picture {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator!=(const Picture& o) const
        {
            return slider != o.slider || atMinimum != o.atMinimum || atMaximum != o.atMaximum;
        }
    };

    Picture Drawn() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        Picture p;
        p.slider = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                           QStyle::SC_ScrollBarSlider, this);
        p.atMinimum = option.sliderValue <= option.minimum;
        p.atMaximum = option.sliderValue >= option.maximum;
        return p;
    }

    Picture painted_;
    bool checkPending_ = false;
};

TerminalTextView::TerminalTextView(QPlainTextEdit* view) : QObject(view), view_(view)
{
    QTextDocument* old = view->document();
    // The view's own: it may still be asked for it while it goes.
    auto* document = new QTextDocument(view);
    QPointer<TerminalTextView> self(this);
    layout_ = new AppendLayout(document, [self] {
        if (self)
            self->Appended();
    });
    document->setDocumentLayout(layout_);
    document->setDefaultFont(old->defaultFont());
    document->setUndoRedoEnabled(old->isUndoRedoEnabled());
    document->setDocumentMargin(old->documentMargin());
    view->setDocument(document);
    auto* bar = new QuietScrollBar;
    view->setVerticalScrollBar(bar);
    // The plain-text view pages by screen lines when the bar's groove is
    // clicked; the connection went with the bar it replaced.
    connect(bar, SIGNAL(actionTriggered(int)), view,
            SLOT(_q_verticalScrollbarActionTriggered(int)));
}

QScrollBar* TerminalTextView::Bar() const
{
    return view_->verticalScrollBar();
}

void TerminalTextView::Refreshed(bool scrollToEnd)
{
    QTextCursor c = view_->textCursor();
    const bool follow = !c.hasSelection();
    // Scrolled first, so that placing the insertion point measures only
    // lines that are shown.
    if (follow || scrollToEnd)
        ScrollToEnd();
    const int end = view_->document()->characterCount() - 1;
    if (follow && c.position() != end) {
        // Set, not moved: moving lays out the line it leaves.
        c.setPosition(end);
        view_->setTextCursor(c);
    }
    RepaintAppended();
}

void TerminalTextView::Appended()
{
    // Text that reaches the document without a refresh (typed echo, a flush
    // before printing) is repainted once the event loop runs again.
    if (repaintPending_)
        return;
    repaintPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { RepaintAppended(); }, Qt::QueuedConnection);
}

void TerminalTextView::RepaintAppended()
{
    repaintPending_ = false;
    const int from = layout_->TakeChange();
    if (from < 0)
        return;
    QWidget* port = view_->viewport();
    if (!PaintsIncrementally()) {
        port->update();
        return;
    }
    QTextCursor at(view_->document());
    at.setPosition(qMin(from, view_->document()->characterCount() - 1));
    const int top = qMax(0, view_->cursorRect(at).top());
    if (top < port->height())
        port->update(0, top, port->width(), port->height() - top);
}

void TerminalTextView::ScrollToEnd()
{
    // Qt's bottom already shows the last line at the foot of the view, which
    // is where bottom, page up, line down leaves it in a rich edit.
    QScrollBar* bar = Bar();
    const int end = bar->maximum();
    if (bar->value() == end)
        return;
    QWidget* port = view_->viewport();
    if (end - bar->value() < bar->pageStep() || !port->updatesEnabled()) {
        bar->setValue(end);
        return;
    }
    // All that is shown moves out of the view: the view need not find out
    // how far (laying out every line it passes) nor move its old picture.
    port->setUpdatesEnabled(false);
    bar->setValue(end);
    port->setUpdatesEnabled(true);
    layout_->TakeChange(); // repainted with the rest
}

void TerminalTextView::BeginCut()
{
    cutValue_ = Bar()->value();
    // The view numbers its top line from the start of the text, so the cut
    // puts its numbers out of step with its picture until EndCut; nothing is
    // painted meanwhile. The flag is set directly: switching updates on
    // again would repaint all of the view.
    QWidget* port = view_->viewport();
    heldBefore_ = port->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
}

void TerminalTextView::EndCut(int lines, bool wholeLines)
{
    QWidget* port = view_->viewport();
    // The line shown at the top is the same, lines fewer from the start.
    const int value = cutValue_ - lines;
    const bool keepsPlace = wholeLines && value >= 0;
    if (keepsPlace)
        Bar()->setValue(value);
    port->setAttribute(Qt::WA_UpdatesDisabled, heldBefore_);
    // What was shown went, or a line was cut into, or the font's pictures
    // do not survive being moved.
    if (!keepsPlace || !PaintsIncrementally())
        port->update();
}

bool TerminalTextView::PaintsIncrementally() const
{
    // Only with a fixed-pitch font do the lines that a scroll or a cut moved
    // match what painting them anew gives; with a font that does not say it
    // is one (Noto Sans Mono, for one) they were seen to differ, so the view
    // is then repainted whole, as a plain text view does.
    return QFontInfo(view_->document()->defaultFont()).fixedPitch();
}
