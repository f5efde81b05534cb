#pragma once
// "MultiFlash Dialog": updates up to four modems at once, on a base COM port
// and the three ports above it, from one plain S-record file. Each enabled
// port position runs its own CMassFlash job in its own TMultiFlash_event; all
// jobs read the same file buffer. Before a run the dialog takes the ports from
// the terminals and stops a continuous send of the transmit window; after it,
// it shows one summary and gives the ports back. An MDI child of the main
// window, kept in CMultiFlashDlg, freed when closed.
#include "platform/message.h"
#include "flash/flashevent.h"
#include "flash/massflash.h"
#include "host/mdichild.h"

#include <QByteArray>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QFileDialog;
class QProgressBar;
namespace Ui
{
class CMultiFlashDlg;
}

class TCMultiFlashDlg : public QWidget, public MdiChild
{
    Q_OBJECT

public:
    static constexpr int kPositions = 4;

    // Builds the form and its four jobs, reads the "Multi Flash" settings and
    // disables the main window's DrawingBtn, SingleModemBtn, FlashBtn and
    // FlashmBtn.
    explicit TCMultiFlashDlg(QWidget* parent = nullptr);
    // Workers still running are cancelled and waited for (serving their
    // messages).
    ~TCMultiFlashDlg() override;

    // The unattended start: file name, base port (1 to 8), port mask (bit 0 the
    // base port up to bit 3 the third port above it) and update flag (not 0:
    // on) go into the dialog and a run starts. A missing file, a base port or
    // mask out of range, or any other refusal shows its message and ends the
    // automatic run as failed; so does a run in which a position failed (after
    // the summary). A run in which every enabled position succeeds ends
    // without a message. The end is signalled by AutomaticRunEnded.
    void StartAuto(int basePort, int portMask, int updateFlag, const QString& fileName);

    // True from the start of a run until its last WM_FLASH_DONE was handled.
    bool Running() const { return running_; }
    // Stops a run as a Yes to the interrupt question does: every job is told
    // to stop and waited for, and the run ends with its summary. quietly: the
    // summary is not shown in a box (a run stopped by a signal has nobody to
    // read it; an unattended run writes it to standard error all the same).
    void Interrupt(bool quietly);
    // Tells every job to stop at its next check, without waiting for it.
    void CancelJobs();
    // An unattended run may have nobody at the screen: text goes to standard
    // error for the calling script, and its box closes itself after
    // UnattendedBoxSeconds(), as do the boxes its jobs raise.
    static void ReportUnattended(const QString& text, MsgIcon icon);
    // 60, or fewer when $KELVAT_UNATTENDED_SECONDS holds a number 1 to 59.
    static int UnattendedBoxSeconds();
    bool AutomaticMode() const { return automatic_; }
    // The port bit mask (bit n for COM n+1) of the ticked boxes and base port.
    int PortMask() const;

    QList<QMenu*> MergedMenus() const override;
    // Idle: true. Running: the interrupt question; never lets a run be cut off.
    bool CanCloseForExit() override;

signals:
    // An automatic run has ended (or was refused); failed when a position
    // failed or nothing could be started. The main window then closes.
    void AutomaticRunEnded(bool failed);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Tiedosto1Click(); // menu "&Function" opening
    void NewPort1Click();
    void LuetiedostoClick(); // menu "&Open file"
    void Flash_tiedostoClick(); // button "Fl&ash"
    void peruutaClick(); // button "Cancel"
    void Suljeflash1Click(); // menu "&Close flash"
    void Lopeta1Click(); // menu "E&xit"

    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void FlashDone(int index);
    void DisableCancel();
    bool Dispatch(int message, qintptr wParam);
    void LoadSettings();
    void SaveSettings();
    void ClaimPorts();
    void ReturnPorts();

    bool ReadFile();
    void StartWorkers();
    QString Summary(bool* failed);
    void Refuse(const QString& text);
    void CloseDialog();

    std::unique_ptr<Ui::CMultiFlashDlg> ui;
    QFileDialog* avaa;
    QString fileName_; // avaa's file name
    std::array<QCheckBox*, kPositions> kayta_{};
    std::array<QProgressBar*, kPositions> loader_{};
    std::array<QProgressBar*, kPositions> softa_{};
    std::array<CMassFlash, kPositions> jobs_;
    std::array<bool, kPositions> done_{{true, true, true, true}};
    std::array<std::unique_ptr<TMultiFlash_event>, kPositions> threads_;
    QByteArray file_;     // the file of the last run, shared by its jobs
    int claimedMask_ = 0; // the ports taken from the terminals, until given back
    bool automatic_ = false;
    bool quiet_ = false;
    bool running_ = false;
    bool destroying_ = false;
    QuestionRecall* interruptQuestion_ = nullptr; // while the interrupt question is open
};

// The open four-port flash dialog, or nullptr.
extern TCMultiFlashDlg* CMultiFlashDlg;
