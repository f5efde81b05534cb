#pragma once
// Posted window messages: a number and two parameters, posted from any thread
// and handled in order by the receiver's thread (the main thread for windows).
#include <QEvent>
#include <QObject>

enum : int {
    WM_FLASH_DONE = 1224,
    WM_FLASH_DISABLECANCEL = 1225,
    WM_COMMPORT_TICK = 1236,
    WM_COMMPORT_EVENT = 1237,
    WM_KUVA_OPENLATEST = 1244,
    WM_KUVA_CREATEFORMS = 1245,
    WM_POHJA_REMOTESTART = 1429,
    WM_TERMINAALI_SENDNEXT = 33168,
    WM_TERMINAALI_TYPEDSENT = 33169,
    WM_LAHETYS_RECOLOUR = 33173,
    WM_SCRIPT_RECOLOUR = 33177,
};

class PostedMessage : public QEvent
{
public:
    PostedMessage(int msg, qintptr w, qintptr l);
    static QEvent::Type eventType();

    const int message;
    const qintptr wParam;
    const qintptr lParam;
};

// Posts a message to receiver; safe from any thread. The receiver handles it in
// its event() override by testing for PostedMessage::eventType().
void PostMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0);

// The message inside e, or nullptr when e is not a posted message.
const PostedMessage* AsPostedMessage(const QEvent* e);
