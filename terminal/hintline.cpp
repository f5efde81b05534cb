#include "terminal/hintline.h"

#include <QApplication>
#include <QEvent>
#include <QStatusTipEvent>

HintLine::HintLine(QWidget* parent) : QLabel(parent), probe_(std::make_unique<QLabel>())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    if (parent) {
        // Status tips travel up to the window and stop there.
        watched_ = parent->window();
        watched_->installEventFilter(this);
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == window())
            Refresh();
    });
}

HintLine::~HintLine() = default;

QSize HintLine::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    probe_->setFont(font());
    probe_->setFrameStyle(frameStyle());
    probe_->setTextFormat(textFormat());
    probe_->setMargin(margin());
    probe_->setIndent(indent());
    probe_->setContentsMargins(contentsMargins());
    for (const QWidget* w : window()->findChildren<QWidget*>()) {
        if (w == this || w->statusTip().isEmpty())
            continue;
        probe_->setText(w->statusTip());
        hint = hint.expandedTo(probe_->sizeHint());
    }
    return hint;
}

QSize HintLine::minimumSizeHint() const
{
    return sizeHint();
}

bool HintLine::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == watched_) {
        if (e->type() == QEvent::StatusTip) {
            // An empty tip: the mouse left the control that had one.
            hovered_ = static_cast<QStatusTipEvent*>(e)->tip();
            Refresh();
        } else if (e->type() == QEvent::Hide) {
            hovered_.clear(); // the mouse is elsewhere when it shows again
        }
    }
    return QLabel::eventFilter(watched, e);
}

QString HintLine::FocusHint() const
{
    // A radio button has none of its own: its group's is the hint.
    for (const QWidget* w = window()->focusWidget(); w && w != window(); w = w->parentWidget())
        if (!w->statusTip().isEmpty())
            return w->statusTip();
    return QString();
}

void HintLine::Refresh()
{
    setText(hovered_.isEmpty() ? FocusHint() : hovered_);
}
