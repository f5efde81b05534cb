#pragma once
// The one message and question function of the program. The core only asks;
// whoever installed the answerer shows the box (the program's presenter) or
// answers it (a test's recorder).
#include <QString>
#include <functional>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Lets whoever asked a question take it back while it is still open, because
// what it asks about has ended meanwhile: Recall() closes the box, answered
// as a box closed by its frame, and a box asked after it is answered so at
// once. Main thread only.
class QuestionRecall
{
public:
    void Recall();
    bool Recalled() const { return recalled_; }
    // For whoever shows the box: closer runs at Recall() while it is set.
    void SetCloser(std::function<void()> closer) { closer_ = std::move(closer); }

private:
    bool recalled_ = false;
    std::function<void()> closer_;
};

struct MessageRequest {
    QString text;
    QString caption;
    MsgButtons buttons;
    MsgIcon icon;
    int defaultButton = 0; // the button Enter presses: 0 the first, 1 the second, 2 the third
    int closeAfterSeconds = 0; // > 0: the box answers its default button by itself after this long
    QuestionRecall* recall = nullptr; // set: the asker may close the box (QuestionRecall)
};

// Shows text and returns the answer. May be called from any thread: off the
// main thread the call waits until the main thread has shown the box and the
// user (or the test answerer) has answered. An empty caption means "Kelvat 3".
// With no answerer installed the text goes to the warning log and the answer
// is the one of a box closed by its frame. defaultButton counts the buttons
// from the left (Yes, No, Cancel; Ok, Cancel); a question whose safe answer
// is not the first names it, so that Enter does not run the risky one.
MsgAnswer MessageBox(const QString& text, const QString& caption = QString(),
                     MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                     int defaultButton = 0);

// MessageBox for a question that recall may take back while it is open.
MsgAnswer RecallableMessageBox(QuestionRecall& recall, const QString& text, const QString& caption,
                               MsgButtons buttons, MsgIcon icon, int defaultButton = 0);

// The platform's simple message dialog: text, OK button, the application title.
void ShowMessage(const QString& text);
// The same for a failure, with the error icon.
void ShowError(const QString& text);
// The same for a refusal or a damaged input that the program goes on
// without, with the warning icon.
void ShowWarning(const QString& text);

// An OK box for a run that nobody may be watching: it closes itself after
// seconds, so that the run always ends.
void ShowMessageFor(const QString& text, int seconds, MsgIcon icon = MsgIcon::None);

// A box that closes itself may have been read by nobody, so its caption (when
// not the application title) and text also go to standard error, as
// WriteStandardError() writes them, before it is shown; once it is answered,
// one line follows that names the box (its caption, else its first line) and
// says what was answered and when: "FLASH ERROR !! — answered No after 60 s".
void WriteStandardError(const QString& text);

// While one lives, every box asked from its thread belongs to a run nobody may
// be watching: a box that names no time of its own closes itself after seconds
// with its default answer. label (a port: "COM5"), when given, goes in front
// of what such a box writes to standard error, so that the boxes of several
// jobs can be told apart. 0 seconds changes nothing. Scopes nest; each puts
// back the time and label it found.
class SelfClosingBoxes
{
public:
    explicit SelfClosingBoxes(int seconds, const QString& label = QString());
    ~SelfClosingBoxes();
    SelfClosingBoxes(const SelfClosingBoxes&) = delete;
    SelfClosingBoxes& operator=(const SelfClosingBoxes&) = delete;

private:
    int previous_;
    QString previousLabel_;
};

// A run nobody watches has been stopped or has ended: from now on every box,
// of any thread, is answered at once as if closed by its frame, without being
// shown; its text and its answer line, ended by ": " and why, go to standard
// error. A box already open is not closed by this (the presenter's
// DismissMessageBoxes() does that) but its answer line names why. An empty
// why shows boxes again. Any thread.
void AnswerBoxesAtOnce(const QString& why);

// The answer of a box closed by its frame: its last button's.
MsgAnswer ClosedBoxAnswer(MsgButtons buttons);

// The hook: every request goes to answerer, called in the main thread. The
// program installs its box presenter at start; a test installs its recorder
// and puts back the answerer this returns. An empty function removes it.
using MessageAnswerer = std::function<MsgAnswer(const MessageRequest&)>;
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer);
