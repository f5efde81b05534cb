#include "platform/message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QtDebug>

#include <cstdio>

namespace {
QMutex answererLock;
MessageAnswerer answerer;
QString atOnceWhy; // guarded by answererLock

struct Outcome {
    MsgAnswer answer = MsgAnswer::Ok;
    QString why; // set when the box was answered because a stop or an end came
};

// Main thread: whether boxes are answered at once and whether a box was
// closed for that reason are both decided here, in the order the main
// thread sets the reason and closes the open boxes.
Outcome AnswerInMainThread(const MessageRequest& r)
{
    MessageAnswerer current;
    Outcome outcome;
    {
        QMutexLocker lock(&answererLock);
        current = answerer;
        outcome.why = atOnceWhy;
    }
    if (!outcome.why.isEmpty() || (r.recall && r.recall->Recalled())) {
        outcome.answer = ClosedBoxAnswer(r.buttons);
        return outcome;
    }
    if (current) {
        outcome.answer = current(r);
    } else {
        qWarning().noquote() << r.caption << ":" << r.text;
        outcome.answer = ClosedBoxAnswer(r.buttons);
    }
    QMutexLocker lock(&answererLock);
    outcome.why = atOnceWhy;
    return outcome;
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
thread_local QString selfClosingLabel;

QString Labelled(const QString& label, const QString& text)
{
    return label.isEmpty() ? text : label + QStringLiteral(": ") + text;
}

QString AnswerName(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok: return QStringLiteral("OK");
    case MsgAnswer::Cancel: return QStringLiteral("Cancel");
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
    }
    return QString();
}

// The box by its caption, or by its first line when the caption is only the
// program's title.
QString BoxName(const MessageRequest& r)
{
    if (r.caption != kApplicationTitle)
        return r.caption;
    const QString first = r.text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    constexpr int kLongest = 70;
    return first.size() > kLongest ? first.left(kLongest - 3) + QStringLiteral("...") : first;
}

// A box that closed itself says so by its wait, whatever the clock says
// about the other boxes it waited behind.
QString AnswerLine(const MessageRequest& r, const Outcome& outcome, qint64 ms)
{
    const qint64 wait = qint64(r.closeAfterSeconds) * 1000;
    const qint64 seconds = r.closeAfterSeconds > 0 && ms >= wait ? r.closeAfterSeconds : ms / 1000;
    QString line = BoxName(r) + QStringLiteral(" \u2014 answered %1 after %2 s")
                                    .arg(AnswerName(outcome.answer))
                                    .arg(seconds);
    if (!outcome.why.isEmpty())
        line += QStringLiteral(": ") + outcome.why;
    return line;
}

MsgAnswer Ask(MessageRequest r)
{
    if (r.closeAfterSeconds <= 0)
        r.closeAfterSeconds = selfClosingSeconds;
    const QString label = selfClosingLabel;
    const QString written =
        Labelled(label, r.caption == kApplicationTitle ? r.text
                                                       : r.caption + QLatin1Char('\n') + r.text);
    if (r.closeAfterSeconds > 0)
        WriteStandardError(written);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return MsgAnswer::Ok;
    QElapsedTimer clock;
    clock.start();
    Outcome outcome;
    if (QThread::currentThread() == app->thread()) {
        outcome = AnswerInMainThread(r);
    } else {
        QMetaObject::invokeMethod(
            app, [&outcome, &r] { outcome = AnswerInMainThread(r); }, Qt::BlockingQueuedConnection);
    }
    // A box nobody was shown leaves its trace on standard error all the same.
    if (r.closeAfterSeconds <= 0 && !outcome.why.isEmpty())
        WriteStandardError(written);
    if (r.closeAfterSeconds > 0 || !outcome.why.isEmpty())
        WriteStandardError(Labelled(label, AnswerLine(r, outcome, clock.elapsed())));
    return outcome.answer;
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

SelfClosingBoxes::SelfClosingBoxes(int seconds, const QString& label)
    : previous_(selfClosingSeconds), previousLabel_(selfClosingLabel)
{
    if (seconds > 0) {
        selfClosingSeconds = seconds;
        selfClosingLabel = label;
    }
}

SelfClosingBoxes::~SelfClosingBoxes()
{
    selfClosingSeconds = previous_;
    selfClosingLabel = previousLabel_;
}

void AnswerBoxesAtOnce(const QString& why)
{
    QMutexLocker lock(&answererLock);
    atOnceWhy = why;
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
    // After the swap a holds the former answerer, which goes back to the caller.
    std::swap(answerer, a);
    return a;
}
