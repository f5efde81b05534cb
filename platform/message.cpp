#include "platform/message.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

namespace {
QMutex answererLock;
MessageAnswerer answerer;

MsgAnswer ShowInMainThread(const MessageRequest& r)
{
    MessageAnswerer current;
    {
        QMutexLocker lock(&answererLock);
        current = answerer;
    }
    if (current)
        return current(r);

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
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    // A box closed by its frame answers as its last button would.
    if (r.buttons == MsgButtons::YesNo)
        return MsgAnswer::No;
    if (r.buttons == MsgButtons::YesNoCancel || r.buttons == MsgButtons::OkCancel)
        return MsgAnswer::Cancel;
    return MsgAnswer::Ok;
}
}  // namespace

MsgAnswer MessageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    const MessageRequest r{text, caption.isEmpty() ? QStringLiteral("Kelvat 3") : caption, buttons, icon};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return app ? ShowInMainThread(r) : MsgAnswer::Ok;
    MsgAnswer answer = MsgAnswer::Ok;
    QMetaObject::invokeMethod(
        app, [&answer, &r] { answer = ShowInMainThread(r); }, Qt::BlockingQueuedConnection);
    return answer;
}

void ShowMessage(const QString& text)
{
    MessageBox(text);
}

void SetMessageAnswerer(MessageAnswerer a)
{
    QMutexLocker lock(&answererLock);
    answerer = std::move(a);
}
