/*
 * Packs a number and two parameters into a QEvent of one registered type, sends it through Qt's
 * event queue and recognises it on arrival by that type.
 */
#include "platform/postedmessage.h"

#include <QCoreApplication>

PostedMessage::PostedMessage(int msg, qintptr w, qintptr l)
    : QEvent(eventType()), message(msg), wParam(w), lParam(l)
{
}

QEvent::Type PostedMessage::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The queue takes ownership of the event and deletes it after delivery; a null receiver drops the
// message.
void PostMessage(QObject* receiver, int message, qintptr wParam, qintptr lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new PostedMessage(message, wParam, lParam));
}

const PostedMessage* AsPostedMessage(const QEvent* e)
{
    if (e && e->type() == PostedMessage::eventType())
        return static_cast<const PostedMessage*>(e);
    return nullptr;
}
