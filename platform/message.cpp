#include "platform/message.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QtDebug>

namespace {
QMutex answererLock;
MessageAnswerer answerer;

MsgAnswer AnswerInMainThread(const MessageRequest& r)
{
    MessageAnswerer current;
    {
        QMutexLocker lock(&answererLock);
        current = answerer;
    }
    if (current)
        return current(r);
    qWarning().noquote() << r.caption << ":" << r.text;
    return ClosedBoxAnswer(r.buttons);
}
}  // namespace

MsgAnswer ClosedBoxAnswer(MsgButtons buttons)
{
    if (buttons == MsgButtons::YesNo)
        return MsgAnswer::No;
    if (buttons == MsgButtons::YesNoCancel || buttons == MsgButtons::OkCancel)
        return MsgAnswer::Cancel;
    return MsgAnswer::Ok;
}

namespace {
MsgAnswer Ask(const MessageRequest& r)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return app ? AnswerInMainThread(r) : MsgAnswer::Ok;
    MsgAnswer answer = MsgAnswer::Ok;
    QMetaObject::invokeMethod(
        app, [&answer, &r] { answer = AnswerInMainThread(r); }, Qt::BlockingQueuedConnection);
    return answer;
}
}  // namespace

MsgAnswer MessageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
                     int defaultButton)
{
    return Ask({text, caption.isEmpty() ? QStringLiteral("Kelvat 3") : caption, buttons, icon,
                defaultButton, 0});
}

void ShowMessageFor(const QString& text, int seconds, MsgIcon icon)
{
    Ask({text, QStringLiteral("Kelvat 3"), MsgButtons::Ok, icon, 0, seconds});
}

void ShowMessage(const QString& text)
{
    MessageBox(text);
}

void ShowError(const QString& text)
{
    MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::Error);
}

void ShowWarning(const QString& text)
{
    MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::Warning);
}

MessageAnswerer SetMessageAnswerer(MessageAnswerer a)
{
    QMutexLocker lock(&answererLock);
    std::swap(answerer, a);
    return a;
}
