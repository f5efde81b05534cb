#include "host/messagepresenter.h"

#include "platform/message.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
QList<QPointer<QMessageBox>> openBoxes;

// The window the box is raised from: the modal dialog in front, else the
// active window. Its box is its child, so that the window system keeps the
// box above it and gives the keyboard back to it when the box closes.
QWidget* RaisedFrom()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// True while one of the program's windows is kept above the others: a box
// raised then must not open beneath it.
bool StayOnTopShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

MsgAnswer ShowBox(const MessageRequest& r)
{
    // On the heap: the window it belongs to may close, and free it, before
    // the box is answered.
    const QPointer<QWidget> from = RaisedFrom();
    QPointer<QMessageBox> owned = new QMessageBox(from);
    QMessageBox& box = *owned;
    if (StayOnTopShown())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    switch (r.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    static const QMessageBox::StandardButton order[] = {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No,
                                                         QMessageBox::Cancel};
    QList<QMessageBox::StandardButton> shown;
    for (QMessageBox::StandardButton b : order) {
        if (box.standardButtons() & b)
            shown.append(b);
    }
    box.setDefaultButton(shown.value(r.defaultButton, shown.first()));
    if (r.closeAfterSeconds > 0) {
        // Precise: a coarse timer may close the box before the time it promised.
        QTimer::singleShot(r.closeAfterSeconds * 1000, Qt::PreciseTimer, &box,
                           [&box] { box.done(box.standardButton(box.defaultButton())); });
    }
    if (r.recall)
        r.recall->SetCloser([owned] {
            if (owned)
                owned->done(-1);
        });
    openBoxes.append(owned);
    const int pressed = box.exec();
    openBoxes.removeAll(owned);
    if (r.recall)
        r.recall->SetCloser(nullptr);
    delete owned;
    // The keyboard goes back where it was: not every window system hands
    // the activation back to the box's window by itself.
    if (from && from->isVisible() && !from->isActiveWindow())
        from->activateWindow();
    switch (pressed) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    return ClosedBoxAnswer(r.buttons);
}
}  // namespace

bool OwnBoxActivation::Returning(const QWidget* window, const QEvent* e)
{
    if (e->type() == QEvent::Hide)
        boxUp_ = false;
    if (e->type() != QEvent::ActivationChange)
        return false;
    if (!window->isActiveWindow()) {
        // The window that took the activation is known by now.
        const QWidget* now = QApplication::activeWindow();
        boxUp_ = qobject_cast<const QMessageBox*>(now) && now->parentWidget() &&
                 now->parentWidget()->window() == window;
        return false;
    }
    const bool returning = boxUp_;
    boxUp_ = false;
    return returning;
}

void InstallMessagePresenter()
{
    SetMessageAnswerer(ShowBox);
}

void DismissMessageBoxes()
{
    // done only ends each exec; ShowBox unlists its box after that, so the list stays unchanged
    // here. -1 matches no button and leads to ClosedBoxAnswer.
    for (const QPointer<QMessageBox>& box : openBoxes) {
        if (box)
            box->done(-1);
    }
}
