#pragma once
// The one message and question function of the program. The program shows a
// modal box; tests install an answerer that records the request and answers.
#include <QString>
#include <functional>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;
    MsgButtons buttons;
    MsgIcon icon;
};

// Shows text and returns the answer. May be called from any thread: off the
// main thread the call waits until the main thread has shown the box and the
// user (or the test answerer) has answered. An empty caption means "Kelvat 3".
MsgAnswer MessageBox(const QString& text, const QString& caption = QString(),
                     MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// The platform's simple message dialog: text, OK button, the application title.
void ShowMessage(const QString& text);

// Tests: every request goes to answerer (called in the main thread) instead of a
// box. An empty function restores the real boxes.
using MessageAnswerer = std::function<MsgAnswer(const MessageRequest&)>;
void SetMessageAnswerer(MessageAnswerer answerer);
