#pragma once
// "Flash Update": updates the firmware of one modem on one COM port from an
// encrypted flash image (kff). The dialog fills its one CMassFlash job, runs it
// in a TFlash_event worker and shows the job's result text at the end. It is an
// MDI child of the main window, kept in CSingleFlashDlg, and frees itself when
// closed.
#include "flash/flashevent.h"
#include "flash/massflash.h"
#include "host/mdichild.h"

#include <QByteArray>
#include <QWidget>

#include <cstdint>
#include <memory>

class QFileDialog;
class QuestionRecall;
namespace Ui
{
class CSingleFlashDlg;
}

class TCSingleFlashDlg : public QWidget, public MdiChild
{
    Q_OBJECT

public:
    // Builds the form and its job (COM1 selected, no file, no worker), reads
    // the "Single Flash" settings and disables the main window's OpenBtn,
    // DrawingBtn, SingleModemBtn, FlashBtn and FlashmBtn.
    explicit TCSingleFlashDlg(QWidget* parent = nullptr);
    // A worker still running is cancelled and waited for (serving its
    // messages); the file buffer is zeroed and freed.
    ~TCSingleFlashDlg() override;

    // Returns 8 when text is exactly 8 hexadecimal digits (either case) and
    // then stores the four bytes of its pairs, first pair first, in out;
    // otherwise returns 0 and leaves out unchanged.
    static int ParseKeyPart(const QString& text, uint8_t out[4]);

    // True from the start of a run until its WM_FLASH_DONE has been handled.
    bool Running() const;

    QList<QMenu*> MergedMenus() const override;
    // Idle: true. Running: the interrupt question; never lets a run be cut off.
    bool CanCloseForExit() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void LuetiedostoClick(); // menu "&Open file"
    void Flash_tiedostoClick(); // button "Fl&ash"
    void peruutaClick(); // button "Cancel"
    void SuljeFlash1Click(); // menu "&Close flash"
    void Lopeta1Click(); // menu "E&xit"

    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void FlashDone();
    void DisableCancel();
    bool Dispatch(int message);
    void LoadSettings();
    void SaveSettings();

    // Parses the key fields into key; returns 0, or the number (1 to 3) of
    // the first field that is not 8 hexadecimal digits.
    int ReadKey(uint8_t key[16]) const;
    bool ReadFile();
    void StartWorker();
    void SetToolButtons(bool enabled);
    void CloseDialog();

    std::unique_ptr<Ui::CSingleFlashDlg> ui;
    QFileDialog* avaa;
    QString fileName_; // avaa's file name: the image chosen last
    CMassFlash job_;
    QByteArray file_; // the image as read at the start of the last run
    std::unique_ptr<TFlash_event> thread_;
    bool destroying_ = false;
    QuestionRecall* interruptQuestion_ = nullptr; // while the interrupt question is open
};

// The open single-port flash dialog, or nullptr.
extern TCSingleFlashDlg* CSingleFlashDlg;
