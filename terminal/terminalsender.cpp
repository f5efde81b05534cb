#include "terminal/terminalsender.h"

bool TerminalSender::KeyTyped(char key, bool mirrored)
{
    if (key == '\r' && link_.CrLf())
        typed_.append("\r\n");
    else
        typed_.append(key);
    FlushTyped();
    if (!mirrored && link_.Mirror() && link_.Active())
        link_.MirrorKey(key); // as typed: each target applies its own options
    return link_.LocalEcho();
}

void TerminalSender::FlushTyped()
{
    if (typedBusy_ || releasePending_)
        return; // the characters wait for the write under way
    if (!link_.PortOpen()) {
        typed_.clear(); // a closed port would never report the write
        return;
    }
    if (typed_.isEmpty())
        return;
    if (link_.RtsToggle())
        link_.SetRtsRaised(true);
    link_.QueueWrite(typed_);
    typed_.clear();
    typedBusy_ = true;
}

void TerminalSender::TypedSent()
{
    typedBusy_ = false;
    if (!typed_.isEmpty())
        FlushTyped();
}

void TerminalSender::SendBlock(const QByteArray& block, bool mirrored)
{
    moreToSend_ = false;
    const bool wasEmpty = queue_.isEmpty();
    queue_.append(block);
    if (wasEmpty) {
        if (releasePending_)
            pieceDeferred_ = true;
        else
            SendPiece();
    }
    if (!mirrored && link_.Mirror() && link_.OwnsTransmit())
        link_.MirrorBlock(block);
    AfterPiece();
}

void TerminalSender::SendPiece()
{
    if (!link_.PortOpen()) {
        ClearSendQueue();
        return;
    }
    const int size = int(qMin<qsizetype>(queue_.size(), qMax(1, link_.TxBufferSize())));
    const QByteArray piece = queue_.left(size);
    if (link_.LocalEcho() && !piece.isEmpty())
        link_.Echo(piece);
    if (link_.RtsToggle())
        link_.SetRtsRaised(true);
    link_.QueueWrite(piece);
    queue_.remove(0, size);
}

void TerminalSender::AfterPiece()
{
    if (queue_.isEmpty())
        queue_ = QByteArray(); // releases the storage
    else
        moreToSend_ = true;
}

void TerminalSender::SendNextChunk()
{
    moreToSend_ = false;
    if (queue_.isEmpty())
        return;
    SendPiece();
    AfterPiece();
}

void TerminalSender::ClearSendQueue()
{
    queue_ = QByteArray();
    moreToSend_ = false;
    pieceDeferred_ = false;
}

void TerminalSender::WriteReported()
{
    const bool sendNext = moreToSend_ && !queue_.isEmpty() && link_.TxCount() != 0;
    if (!link_.RtsToggle() && !releasePending_) {
        FinishReport(typedBusy_, sendNext, queue_.isEmpty());
        return;
    }
    // A second report during the release (bytes that were already queued)
    // restarts the release and keeps what the first one had to do.
    pendingTypedBusy_ = pendingTypedBusy_ || typedBusy_;
    pendingSendNext_ = pendingSendNext_ || sendNext;
    pendingRanEmpty_ = queue_.isEmpty();
    releasePending_ = true;
    link_.BeginRtsRelease();
}

void TerminalSender::RtsReleased()
{
    if (!releasePending_)
        return;
    link_.SetRtsRaised(false);
    releasePending_ = false;
    const bool typedBusy = pendingTypedBusy_;
    const bool sendNext = pendingSendNext_;
    const bool ranEmpty = pendingRanEmpty_;
    pendingTypedBusy_ = pendingSendNext_ = pendingRanEmpty_ = false;
    FinishReport(typedBusy, sendNext, ranEmpty);
    // A block that arrived during the release starts now, as it would have
    // had the release blocked the caller.
    if (pieceDeferred_) {
        pieceDeferred_ = false;
        if (!queue_.isEmpty()) {
            SendPiece();
            AfterPiece();
        }
    }
    if (!typedBusy_ && !typed_.isEmpty())
        FlushTyped();
}

void TerminalSender::FinishReport(bool typedBusy, bool sendNext, bool ranEmpty)
{
    if (typedBusy)
        link_.PostTypedSent();
    if (sendNext)
        link_.PostSendNext();
    if (ranEmpty)
        link_.QueueRanEmpty();
}

void TerminalSender::PortClosed()
{
    // The rest of a block cut off by the hand-over is not sent afterwards.
    ClearSendQueue();
    typedBusy_ = false;
    moreToSend_ = false;
    releasePending_ = pendingTypedBusy_ = pendingSendNext_ = pendingRanEmpty_ = false;
    pieceDeferred_ = false;
}

void TerminalSender::DropAll()
{
    ClearSendQueue();
    typed_ = QByteArray();
}
