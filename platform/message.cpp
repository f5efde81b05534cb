#include "platform/message.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QtDebug>

#include <cstdio>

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
    if (r.recall && r.recall->Recalled())
        return ClosedBoxAnswer(r.buttons);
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
const QString kApplicationTitle = QStringLiteral("Kelvat 3");
thread_local int selfClosingSeconds = 0;

MsgAnswer Ask(MessageRequest r)
{
    if (r.closeAfterSeconds <= 0)
        r.closeAfterSeconds = selfClosingSeconds;
    if (r.closeAfterSeconds > 0) {
        WriteStandardError(r.caption == kApplicationTitle ? r.text
                                                          : r.caption + QLatin1Char('\n') + r.text);
    }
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
    return Ask({text, caption.isEmpty() ? kApplicationTitle : caption, buttons, icon,
                defaultButton, 0});
}

MsgAnswer RecallableMessageBox(QuestionRecall& recall, const QString& text, const QString& caption,
                               MsgButtons buttons, MsgIcon icon, int defaultButton)
{
    MessageRequest r{text, caption.isEmpty() ? kApplicationTitle : caption, buttons, icon,
                     defaultButton, 0};
    r.recall = &recall;
    return Ask(r);
}

void QuestionRecall::Recall()
{
    recalled_ = true;
    if (closer_)
        closer_();
}

void ShowMessageFor(const QString& text, int seconds, MsgIcon icon)
{
    Ask({text, kApplicationTitle, MsgButtons::Ok, icon, 0, seconds});
}

void WriteStandardError(const QString& text)
{
    QString lines = text.trimmed();
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One write, so that the lines of two threads never interleave.
    const QByteArray bytes = lines.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

SelfClosingBoxes::SelfClosingBoxes(int seconds) : previous_(selfClosingSeconds)
{
    if (seconds > 0)
        selfClosingSeconds = seconds;
}

SelfClosingBoxes::~SelfClosingBoxes()
{
    selfClosingSeconds = previous_;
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
