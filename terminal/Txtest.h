#pragma once
// The radio test window: makes a modem transmit without pause. Start takes a
// COM port away from any terminal that holds it, opens it without background
// mode and lets the writer thread write the test text to it back to back
// until Stop (Cancel), which gives the port back. A factory-mode tool.
#include "host/mdichild.h"

#include <QByteArray>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>

class QGroupBox;
class TCommPort;
namespace Ui
{
class Ttxtestfrm;
}

// Writes its text with TCommPort::WriteDirect again and again, at least once,
// until asked to end (Terminate). The port is borrowed: the main thread
// configures it before start and closes it only after the writer ended. A
// write held back by the line (CTS low, XOFF) is given up once the end is
// asked for, so the writer always ends soon.
class Tpikakirj : public QThread
{
    Q_OBJECT
public:
    explicit Tpikakirj(TCommPort* port, QObject* parent = nullptr);
    ~Tpikakirj() override; // ends the thread and waits for it

    // Keeps a copy of text, whatever its length (empty: writes of 0 bytes).
    // Before start only.
    void SetText(const QByteArray& text);
    // Asks the thread to end (any thread); Wait then returns soon.
    void Terminate() { stop_ = true; }
    // Number of writes made so far (any thread).
    quint64 Writes() const { return writes_.load(); }

    TCommPort* const Port;

protected:
    void run() override; // Execute

private:
    QByteArray Text;
    std::atomic<bool> stop_{false};
    std::atomic<quint64> writes_{0};
};

class Ttxtestfrm : public QWidget, public MdiChild
{
    Q_OBJECT
public:
    // With the form defaults. Opens as an MDI child of the main window when
    // there is one (parentWidget() is then its sub-window); frees itself when
    // closed and clears txtestfrm when destroyed.
    explicit Ttxtestfrm(QWidget* parent = nullptr);
    ~Ttxtestfrm() override;

    bool Running = false; // a test runs
    int ClaimedMask = 0;  // port bit mask of the port taken for the running test

    // Start: claims the selected port, opens it with the chosen settings and
    // starts the writer. Nothing while a test runs. A port that does not open
    // is reported by the port and given back at once; no writer starts.
    void StartClick();
    // Stop while a test runs (the window stays), otherwise closes the window.
    void CancelClick();
    void ClaimPort();
    void ReturnPort();

    TCommPort* CommPort1; // owned
    // The running writer, or nullptr.
    Tpikakirj* Writer() const { return writer_.get(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int Selected(QGroupBox* group) const;
    void ApplySettings();
    void StopTest();
    void SetCancelHint(const QString& hint);
    void FormClose();

    Ui::Ttxtestfrm* ui;
    std::unique_ptr<Tpikakirj> writer_;
};

extern Ttxtestfrm* txtestfrm;
