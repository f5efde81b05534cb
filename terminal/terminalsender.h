#pragma once
// The two roads by which a terminal sends: typed characters gathered and handed
// to the port whole, one write at a time, and blocks queued and handed over in
// pieces of at most the transmit-buffer size, one piece per reported write.
// Plain logic over SendLink, so it runs without a window or a port.
#include <QByteArray>

// What the sender needs of its terminal, its port and the windows around it.
class SendLink
{
public:
    virtual ~SendLink() = default;

    // Options of the terminal, read at the moment they matter.
    virtual bool LocalEcho() const = 0;
    virtual bool CrLf() const = 0;
    virtual bool Mirror() const = 0;
    virtual bool RtsToggle() const = 0;
    virtual bool Active() const = 0;       // active window of the active application
    virtual bool OwnsTransmit() const = 0; // owner of the transmit window

    virtual bool PortOpen() const = 0;
    virtual int TxBufferSize() const = 0; // TX_puskurin_koko
    virtual int TxCount() const = 0;      // bytes of the write just reported
    virtual void QueueWrite(const QByteArray& bytes) = 0;
    // RTS under handshake control (true) or dropped (false), "1KV/2KV" only.
    virtual void SetRtsRaised(bool raised) = 0;
    // Once the port's output has drained and then the RTS hold time has
    // passed, calls TerminalSender::RtsReleased (later, from the event loop).
    // A second call before that restarts the wait.
    virtual void BeginRtsRelease() = 0;

    virtual void Echo(const QByteArray& piece) = 0;        // shown like received bytes
    virtual void MirrorKey(char key) = 0;                  // to the other terminals
    virtual void MirrorBlock(const QByteArray& block) = 0; // each gets a copy
    virtual void PostTypedSent() = 0;                      // later: TypedSent()
    virtual void PostSendNext() = 0;                       // later: SendNextChunk()
    // The queue is empty after a reported write: a visible transmit window may
    // schedule its next repeat.
    virtual void QueueRanEmpty() = 0;
};

class TerminalSender
{
public:
    explicit TerminalSender(SendLink& link) : link_(link) {}

    // A typed character: gathered as CR LF for a CR when CrLf is on, flushed,
    // and mirrored as typed when Mirror and Active are on and the key was not
    // itself mirrored here. Returns whether the display should show the key
    // (local echo).
    bool KeyTyped(char key, bool mirrored = false);
    // Hands the typed buffer to the port unless a typed write is under way;
    // drops it when the port is closed.
    void FlushTyped();
    // The posted report of a typed write: sends what was typed meanwhile.
    void TypedSent();

    // Queues a block (a zero-length one too) and starts sending it when the
    // queue was idle; mirrors the whole block when Mirror and OwnsTransmit are
    // on. mirrored: the block came from another terminal and is never passed on.
    void SendBlock(const QByteArray& block, bool mirrored = false);
    // The posted continuation: hands over the next piece.
    void SendNextChunk();
    // Drops the unsent rest of the queue; a piece already handed over still goes.
    void ClearSendQueue();
    // The port reported a write done (its TxCount still counts that write).
    void WriteReported();
    // The RTS release begun by WriteReported has finished.
    void RtsReleased();
    // The port was closed (by the terminal, another window or a lost device):
    // writes under way then were lost without a report, so sending starts
    // afresh once it is open again (the unsent rest of a block is dropped;
    // typed characters are sent from then on).
    void PortClosed();
    // Drops the queue and the typed buffer unsent (the terminal closes).
    void DropAll();

    const QByteArray& SendQueue() const { return queue_; }
    const QByteArray& TypedBuffer() const { return typed_; }
    bool MoreToSend() const { return moreToSend_; }
    bool TypedBusy() const { return typedBusy_; }
    bool RtsReleasePending() const { return releasePending_; }

private:
    void SendPiece();
    void AfterPiece(); // releases the queue's storage or marks more to send
    void FinishReport(bool typedBusy, bool sendNext, bool ranEmpty);

    SendLink& link_;
    QByteArray queue_;
    QByteArray typed_;
    bool moreToSend_ = false;
    bool typedBusy_ = false;
    // "1KV/2KV": between a reported write and the drop of RTS no new write may
    // start, or RTS would fall in the middle of it.
    bool releasePending_ = false;
    bool pendingTypedBusy_ = false;
    bool pendingSendNext_ = false;
    bool pendingRanEmpty_ = false;
    bool pieceDeferred_ = false;
};
