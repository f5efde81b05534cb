#pragma once
// One firmware update of one modem on one serial port. A flash dialog fills
// a job, starts a worker thread that runs Flash(), and reads ResultCode when
// the worker has posted WM_FLASH_DONE. The job never touches a widget:
// progress goes out as posted PBM_SETPOS messages, the erase report as a
// posted WM_FLASH_DISABLECANCEL, and messages and the one question through
// MessageBox (shown by the main thread while the worker waits).
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

// Posted to LoaderBar and FileBar: wParam is the new position, lParam 0.
enum : int { PBM_SETPOS = 0x0402 };

// Result codes of Flash(); ResultText() gives their texts.
enum FlashResult : int {
    FLASH_OK = 0,
    FLASH_NO_SYNC = 1,
    FLASH_NO_55_REPLY = 2,
    FLASH_NO_SIZE_REPLY = 3,
    FLASH_NO_LOADER_ECHO = 4,
    FLASH_WRONG_LOADER_ECHO = 5,
    FLASH_NO_ERASE_STATUS = 6,
    FLASH_ERASE_FAILED = 7,
    FLASH_NO_ENQ_REPLY = 8,
    FLASH_NO_LOADER_CRC = 9,
    FLASH_WRONG_LOADER_CRC = 10,
    FLASH_NAK_LIMIT = 11,
    FLASH_CAN = 12,
    FLASH_PORT_OPEN_FAILED = 40,
    FLASH_WRONG_IMAGE_CRC = 41,
    FLASH_WRONG_KEY = 42,
    FLASH_NOT_VALID_FILE = 43,
    FLASH_LOADER_NOT_INSTALLED = 44,
    FLASH_LOADER_NOT_VALID = 45,
    FLASH_IMAGE_SETTINGS_MISSING = 46,
    FLASH_NO_END_RECORD = 47,
    FLASH_RECORD_CHECKSUM = 48,
    FLASH_NO_PACKET_ACK = 50,
    FLASH_NO_QXFLASH_REPLY = 51,
    FLASH_INTERRUPTED = 52,
    FLASH_PORT_LOST = 53,
    FLASH_PORT_NOT_ENABLED = 0xffff,
};

class CMassFlash
{
public:
    static constexpr int kLoaderLength = 1466;

    // A new job: progress 0, plain image, port 1, not cancelled, slow loader.
    CMassFlash();
    virtual ~CMassFlash();
    CMassFlash(const CMassFlash&) = delete;
    CMassFlash& operator=(const CMassFlash&) = delete;

    // Reads the fast or the slow loader image (after FastLoader) from the
    // installation settings into LoaderImage. Returns FLASH_OK, or
    // FLASH_LOADER_NOT_INSTALLED / FLASH_LOADER_NOT_VALID with LoaderProblem()
    // saying which file and why; LoaderImage is then all zeros.
    int LoadLoader();
    // The loader's length (1466), also before a loader was read: the dialogs
    // use it as the maximum of the loader bar.
    int LoaderSize() const { return LoaderLength; }
    // Why the last LoadLoader() failed ("" after a success).
    QString LoaderProblem() const { return loader_problem_; }
    // Why the last Flash() failed where the result code alone does not tell
    // (which loader file, which S-record and its fault, why the port could
    // not be opened); "" otherwise.
    QString Problem() const { return problem_; }
    // ResultText(ResultCode), followed on a line of its own by Problem().
    QString ResultMessage() const;

    // The whole job; run by one worker thread. Checks the whole image before
    // any port is opened, then programs the modem on PortNumber. Returns the
    // result code (also stored in ResultCode); never throws. Zeroes Key and
    // every decrypted byte before it returns; FileData itself is only read.
    int Flash();

    // The text of a result code ("ERROR: Unknown error occured!" for others).
    static QString ResultText(int code);
    static void ResultText(int code, QString& text) { text = ResultText(code); }

    // Filled by LoadLoader().
    uint8_t LoaderImage[2048];
    int LoaderLength = kLoaderLength;

    // Filled by the dialog before the worker starts.
    bool UpdateMode = false;        // QXFLASH request first, end byte 0xFE last
    int FileLength = 0;             // bytes of FileData that are the file
    uint8_t Key[16] = {};           // key of an encrypted image; zeroed by Flash()
    bool Encrypted = false;         // FileData is an encrypted (kff) image
    int FastLoader = false;         // fast loader and 115200 bit/s, else 38400
    int PortNumber = 1;             // COM1 to COM16
    QByteArray FileData;            // the whole file; shared read-only, never written
    QObject* LoaderBar = nullptr;   // gets PBM_SETPOS, 1..LoaderLength; must outlive the run
    QObject* FileBar = nullptr;     // gets PBM_SETPOS, positions up to FileLength
    QObject* DialogWindow = nullptr;  // gets WM_FLASH_DISABLECANCEL once the flash is erased
    // > 0: nobody may be watching (an unattended run): every box the job
    // raises closes itself after this many seconds with its default answer.
    int BoxSeconds = 0;

    // Written by the dialog while the job runs: true asks the job to stop at
    // its next check (result 52).
    std::atomic<bool> Cancel{false};

    // Written by the worker; read by the dialog after WM_FLASH_DONE.
    std::atomic<int> FileProgress{0};
    std::atomic<int> LoaderProgress{0};
    int ResultCode = 0;

private:
    QString loader_problem_;
    QString problem_;
};
