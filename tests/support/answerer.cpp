#include "support/answerer.h"

RecordingAnswerer::RecordingAnswerer(MsgAnswer answer) : default_(answer)
{
    previous_ = SetMessageAnswerer([this](const MessageRequest& r) {
        seen_.append(r);
        return queued_.isEmpty() ? default_ : queued_.takeFirst();
    });
}

RecordingAnswerer::~RecordingAnswerer()
{
    SetMessageAnswerer(std::move(previous_));
}

QList<MsgIcon> RecordingAnswerer::Icons() const
{
    QList<MsgIcon> out;
    for (const MessageRequest& r : seen_)
        out << r.icon;
    return out;
}

QStringList RecordingAnswerer::Texts() const
{
    QStringList out;
    for (const MessageRequest& r : seen_)
        out << r.text;
    return out;
}
