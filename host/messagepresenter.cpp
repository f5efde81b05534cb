/*
 * Turns a MessageRequest into a QMessageBox that blocks in exec, then maps the pressed button to a
 * MsgAnswer. Each box is listed in openBoxes while it runs, as its event loop may let another box
 * open, and DismissMessageBoxes ends those listed.
 */
#include "host/messagepresenter.h"

#include "platform/message.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

namespace {
QList<QPointer<QMessageBox>> openBoxes;

MsgAnswer ShowBox(const MessageRequest& r)
{
    QMessageBox box;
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
    // defaultButton counts the shown buttons in the fixed order above: with Yes, No and Cancel, 1
    // means No. An index out of range falls back to the first.
    box.setDefaultButton(shown.value(r.defaultButton, shown.first()));
    if (r.closeAfterSeconds > 0) {
        // With the box as context the timer dies with it, so the captured reference is never used
        // after ShowBox returns.
        QTimer::singleShot(r.closeAfterSeconds * 1000, &box,
                           [&box] { box.done(box.standardButton(box.defaultButton())); });
    }
    openBoxes.append(&box);
    const int pressed = box.exec();
    openBoxes.removeAll(&box);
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
