#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal or session that started the run
// has gone) as a Qt signal in the main thread, for a run that must stop its
// work in order rather than die mid-write. While an object lives the three
// signals no longer end the process, and neither does SIGPIPE (a write to a
// closed pipe fails instead); the previous handling comes back when it is
// destroyed. One object at a time.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // Emitted in the thread that made the object, once per signal caught.
    void Received(int signalNumber);

private:
    void Drain();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
