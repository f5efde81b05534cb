#pragma once
// Answers the program's message boxes in tests and records what they said.
#include "platform/message.h"

#include <QList>
#include <QStringList>

class RecordingAnswerer
{
public:
    // Installs itself; every question gets `answer` unless Push() queued others.
    explicit RecordingAnswerer(MsgAnswer answer = MsgAnswer::Ok);
    ~RecordingAnswerer();  // puts back the answerer it replaced

    void Push(MsgAnswer next) { queued_.append(next); }  // answers in order, then the default
    QStringList Texts() const;
    QList<MsgIcon> Icons() const;  // the icon of each box, in order
    const QList<MessageRequest>& Requests() const { return seen_; }
    void Clear() { seen_.clear(); }

private:
    MessageAnswerer previous_;
    MsgAnswer default_;
    QList<MsgAnswer> queued_;
    QList<MessageRequest> seen_;
};
