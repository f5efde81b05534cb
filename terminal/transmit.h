#pragma once
// The transmit window: one for the whole run, created at start and lent to one
// terminal at a time, its owner. It sends a text packet (counter, mixed text,
// CRC, CR LF) or a whole file through the owner's SendBlock, once or again and
// again with a delay from the end of one packet to the start of the next.
#include "terminal/transmitpacket.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>

class Tterminaali;
namespace Ui
{
class TLahetys;
}

class TLahetys : public QMainWindow
{
    Q_OBJECT
public:
    explicit TLahetys(QWidget* parent = nullptr);
    ~TLahetys() override;

    // The terminal that lent the window; not owned, cleared when it goes. Set
    // by the terminal's "&Transmit" command before it shows the window.
    QPointer<Tterminaali> Owner;
    bool FileChosen = false; // a file has been chosen in the file dialog
    bool Repeating = false;  // continuous sending runs (Send is disabled)
    int32_t Counter = -1;    // the last counter packet's number

    // Builds one packet and hands it to the owner's SendBlock. sender is the
    // Send button for a click (which restarts the counter) and nullptr for a
    // repeat. Reports a missing or unreadable file and then sends nothing.
    void LahetaClick(QObject* sender); // button "&Send"
    // Called by a terminal whose send queue ran empty after a reported write.
    // Arms the repeat timer only when caller is the owner and continuous
    // sending runs with "C&ontinuous" ticked; the interval is the delay text in
    // whole milliseconds, at least 190.
    void ScheduleRepeat(Tterminaali* caller);
    // Cancel: the first stops continuous sending, otherwise the window hides.
    // Either way the owner's unsent queue is dropped. sender nullptr when
    // called by another window.
    void PeruutaClick(QObject* sender); // button "Cancel"
    // False while continuous sending runs; other windows read it so.
    bool LahetaEnabled() const;

    // The chosen file's full name ("" when none); SetChosenFile is what the
    // file dialog does with the file the user picked.
    QString ChosenFile() const { return chosenFile_; }
    void SetChosenFile(const QString& path);

    // Marks the escapes of the text in blue when "&Mixed text" is ticked.
    void Recolour();

    // The repeat timer, for whoever must know whether a repeat is pending.
    const QTimer& ajastin() const { return ajastin_; }

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormHide();
    void ajastinTimer(); // the repeat timer of continuous sending
    void mixed_textClick();
    void ChooseFileClick();
    bool BuildPacket(QByteArray& packet);
    void SetCancelHint(const QString& hint);
    bool DelayKey(QKeyEvent* key);
    void ApplyDelay();
    void StepDelay(int tenths);
    QString DefaultDelayText() const;
    void EditorMenu(const QPoint& at);
    void SendToOwner(const QByteArray& packet);
    void ClearOwnerQueue();

    Ui::TLahetys* ui;
    QTimer ajastin_;
    QString chosenFile_;
};

extern TLahetys* Lahetys;
