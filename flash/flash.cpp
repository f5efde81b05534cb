// The generated form names its widget parameter like the global below, so it
// comes first.
#include "ui_flash.h"

#include "flash/flash.h"

#include "flash/flashfolder.h"
#include "flash/interruptquestion.h"
#include "flash/progressposts.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "host/filedialog.h"
#include "host/mdiwindow.h"
#include "host/scrollingform.h"
#include "host/windowhost.h"
#include "serial/hexdigit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>

#include <QFileInfo>

#include <cstring>

TCSingleFlashDlg* CSingleFlashDlg = nullptr;

namespace
{
const QString kSection = QStringLiteral("Single Flash");
} // namespace

TCSingleFlashDlg::TCSingleFlashDlg(QWidget* parent)
    : QWidget(parent), ui(new Ui::CSingleFlashDlg), avaa(new QFileDialog(this))
{
    // In a main window too small for it the form scrolls.
    QWidget* form = ScrollingFormHost(this);
    ui->setupUi(form);
    SizeToForm(this, form);
    ui->Tiedosto1->menuAction()->setStatusTip(ui->Tiedosto1->statusTip());
    avaa->setObjectName(QStringLiteral("avaa"));
    avaa->setWindowTitle(QStringLiteral("Open file to flash"));
    avaa->setNameFilters(
        {QStringLiteral("Orvek Flash Files (*.kff)"), QStringLiteral("All Files (*)")});
    avaa->setFileMode(QFileDialog::ExistingFile);
    avaa->setAcceptMode(QFileDialog::AcceptOpen);
    avaa->setOption(QFileDialog::DontUseNativeDialog);
    AcceptProgressPosts(ui->init_bar);
    AcceptProgressPosts(ui->prog_bar);
    ui->portti_id->setCurrentIndex(0);
    connect(ui->Luetiedosto, &QPushButton::clicked, this, [this] { LuetiedostoClick(); });
    connect(ui->Flash_tiedosto, &QPushButton::clicked, this, [this] { Flash_tiedostoClick(); });
    connect(ui->peruuta, &QPushButton::clicked, this, [this] { peruutaClick(); });
    connect(ui->SuljeFlash1, &QAction::triggered, this, [this] { SuljeFlash1Click(); });
    connect(ui->Lopeta1, &QAction::triggered, this, [this] { Lopeta1Click(); });
    FormCreate();
}

TCSingleFlashDlg::~TCSingleFlashDlg()
{
    // Set before the wait, which serves messages: event() then swallows the worker's posts instead
    // of running FlashDone on a window being destroyed.
    destroying_ = true;
    if (thread_) {
        // Asked for before the wait, so that the worker can stop early rather than program the
        // whole file.
        job_.Cancel = true;
        thread_.reset(); // waits for the worker, serving its messages
    }
    QCoreApplication::removePostedEvents(this);
    std::memset(job_.Key, 0, sizeof job_.Key);
    // Given up before file_ is overwritten, because the two share one buffer after StartWorker.
    // While shared, fill() would detach and blank a new copy, leaving the old bytes as they were.
    job_.FileData = QByteArray();
    file_.fill('\0');
    if (CSingleFlashDlg == this)
        CSingleFlashDlg = nullptr;
}

// Turns eight hex digits into four bytes and returns the digits used, 8 or 0. "1A2B3C4D" gives
// 0x1A, 0x2B, 0x3C, 0x4D, the first as 1 * 16 + 10. Out is written only once all the digits have
// proved valid.
int TCSingleFlashDlg::ParseKeyPart(const QString& text, uint8_t out[4])
{
    if (text.size() != 8)
        return 0;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        const int high = HexDigitValue(text.at(2 * i).unicode());
        const int low = HexDigitValue(text.at(2 * i + 1).unicode());
        if (high < 0 || low < 0)
            return 0;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    std::memcpy(out, bytes, 4);
    std::memset(bytes, 0, sizeof bytes);
    return 8;
}

bool TCSingleFlashDlg::Running() const
{
    // The pointer is the running flag: it is set from StartWorker until FlashDone, so a worker
    // that has finished still counts until its message is handled.
    return thread_ != nullptr;
}

QList<QMenu*> TCSingleFlashDlg::MergedMenus() const
{
    return {ui->Tiedosto1};
}

bool TCSingleFlashDlg::CanCloseForExit()
{
    return FormCloseQuery();
}

void TCSingleFlashDlg::FormCreate()
{
    LoadSettings();
    SetToolButtons(false);
}

// False goes out at creation and true at closing, so the two calls must stay paired.
void TCSingleFlashDlg::SetToolButtons(bool enabled)
{
    if (Host())
        Host()->SwitchToolButtons(enabled ? WindowHost::ToolEvent::SingleFlashClosed
                                          : WindowHost::ToolEvent::SingleFlashCreated);
}

void TCSingleFlashDlg::LoadSettings()
{
    const IniFile ini(ProgramIniPath());
    const int port = ini.ReadInteger(kSection, QStringLiteral("Serial port"), 0);
    // A value outside the list would leave no port selected.
    ui->portti_id->setCurrentIndex(port >= 0 && port < ui->portti_id->count() ? port : 0);
    avaa->setDirectory(FlashFolderFromSetting(
        ini.ReadPath(kSection, QStringLiteral("Directory"), QStringLiteral("ERROR"))));
}

void TCSingleFlashDlg::SaveSettings()
{
    IniFile ini(ProgramIniPath());
    ini.WriteInteger(kSection, QStringLiteral("Serial port"), ui->portti_id->currentIndex());
    ini.WritePath(kSection, QStringLiteral("Directory"), QFileInfo(fileName_).absolutePath());
}

void TCSingleFlashDlg::LuetiedostoClick()
{
    // A cancelled dialog leaves the earlier file, caption and button state as they were.
    if (ExecKeptFileDialog(*avaa) != QDialog::Accepted || avaa->selectedFiles().isEmpty())
        return;
    fileName_ = avaa->selectedFiles().first();
    ui->Flash_tiedosto->setEnabled(true);
    setWindowTitle(fileName_);
}

int TCSingleFlashDlg::ReadKey(uint8_t key[16]) const
{
    // The third field fills both halves of the second eight bytes: the images
    // made so far were encrypted with that layout. The fourth is not read.
    const struct {
        const QLineEdit* field;
        int number;
    } parts[] = {{ui->key_id1, 1}, {ui->key_id2, 2}, {ui->key_id3, 3}, {ui->key_id3, 3}};
    for (int i = 0; i < 4; ++i) {
        if (ParseKeyPart(parts[i].field->text(), key + 4 * i) != 8)
            return parts[i].number;
    }
    return 0;
}

bool TCSingleFlashDlg::ReadFile()
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Cannot open file %1: %2").arg(fileName_, file.errorString()));
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowError(QStringLiteral("Cannot read file %1: %2").arg(fileName_, file.errorString()));
        return false;
    }
    file_.fill('\0');
    file_ = bytes;
    return true;
}

void TCSingleFlashDlg::Flash_tiedostoClick()
{
    if (thread_)
        return;
    if (!QFileInfo(fileName_).isFile()) {
        ShowWarning(QStringLiteral("File ") + fileName_ + QStringLiteral(" does not exists !!!"));
        return;
    }
    SaveSettings();
    job_.UpdateMode = ui->paivita->isChecked();
    uint8_t key[16] = {};
    const int badField = ReadKey(key);
    if (!badField)
        std::memcpy(job_.Key, key, sizeof key);
    std::memset(key, 0, sizeof key);
    if (badField) {
        static const char* const kOrdinals[] = {"first", "second", "third"};
        // The field's text is not repeated: a key is not shown in a box.
        MessageBox(QStringLiteral("The format of key is NOT valid! Check It!\nThe %1 key field "
                                  "must be exactly 8 hexadecimal digits (0-9, A-F, a-f).")
                       .arg(QLatin1String(kOrdinals[badField - 1])),
                   QString(), MsgButtons::Ok, MsgIcon::Warning);
        // The field the box names is where the user goes on typing.
        QLineEdit* const fields[] = {ui->key_id1, ui->key_id2, ui->key_id3};
        fields[badField - 1]->setFocus(Qt::OtherFocusReason);
        fields[badField - 1]->selectAll();
        return;
    }
    if (!ReadFile()) {
        std::memset(job_.Key, 0, sizeof job_.Key);
        return;
    }
    StartWorker();
}

void TCSingleFlashDlg::StartWorker()
{
    ui->Luetiedosto->setEnabled(false);
    ui->Flash_tiedosto->setEnabled(false);
    job_.FileData = file_;
    job_.FileLength = file_.size();
    // The list counts from 0 and the ports from 1: index 3 is port 4.
    job_.PortNumber = ui->portti_id->currentIndex() + 1;
    job_.Encrypted = true;
    job_.FastLoader = false;
    // A cancelled run leaves this true, and the next worker would see it at once.
    job_.Cancel = false;
    job_.DialogWindow = this;
    ui->init_bar->setMaximum(job_.LoaderSize());
    // An empty file would make the maximum 0, which a progress bar starting at 0 shows as a busy
    // indicator.
    ui->prog_bar->setMaximum(qMax(1, job_.FileLength));
    job_.LoaderBar = ui->init_bar;
    job_.FileBar = ui->prog_bar;
    // The worker gets a pointer to job_, so its fields are filled in before the start and the job
    // must outlive the thread.
    thread_ = std::make_unique<TFlash_event>(this, &job_);
    thread_->start(QThread::HighestPriority);
}

bool TCSingleFlashDlg::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e))
        return destroying_ || Dispatch(m->message);
    return QWidget::event(e);
}

bool TCSingleFlashDlg::Dispatch(int message)
{
    if (message == WM_FLASH_DONE)
        FlashDone();
    else if (message == WM_FLASH_DISABLECANCEL)
        DisableCancel();
    else
        return false;
    return true;
}

void TCSingleFlashDlg::FlashDone()
{
    if (!thread_)
        return;
    thread_->wait(); // it has posted this and is returning
    thread_.reset();
    // The interrupt question asks about a run that is over now.
    if (interruptQuestion_)
        interruptQuestion_->Recall();
    std::memset(job_.Key, 0, sizeof job_.Key);
    ui->Luetiedosto->setEnabled(true);
    ui->Flash_tiedosto->setEnabled(true);
    ui->peruuta->setEnabled(true);
    const int code = job_.ResultCode;
    MessageBox(job_.ResultMessage(), QString(), MsgButtons::Ok,
               code == FLASH_OK            ? MsgIcon::None
               : code == FLASH_INTERRUPTED ? MsgIcon::Warning
                                           : MsgIcon::Error);
    ui->init_bar->setValue(0);
    ui->prog_bar->setValue(0);
}

void TCSingleFlashDlg::DisableCancel()
{
    ui->peruuta->setEnabled(false);
}

bool TCSingleFlashDlg::FormCloseQuery()
{
    if (!thread_)
        return true;
    const MsgAnswer answer = AskInterruptFlashing(interruptQuestion_);
    // Judged by the state at the answer, not at the asking: a run that ended
    // while the question was open leaves nothing to interrupt, and the close
    // asked for goes on; one still going is interrupted in whatever step it
    // has reached, past the erase too.
    if (!thread_)
        return true;
    if (answer == MsgAnswer::Yes) {
        job_.Cancel = true;
        WaitForWorker(thread_.get());
        // Its done message may still be queued: report the result now.
        QCoreApplication::sendPostedEvents(this, PostedMessage::eventType());
    }
    return false;
}

void TCSingleFlashDlg::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window, and with it the job the worker reads from.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TCSingleFlashDlg::FormClose()
{
    SetToolButtons(true);
    FreeOnClose(this);
}

void TCSingleFlashDlg::CloseDialog()
{
    // The peruuta button and the SuljeFlash1 menu item both come through here.
    CloseMdiWindow(this);
}

void TCSingleFlashDlg::peruutaClick()
{
    CloseDialog();
}

void TCSingleFlashDlg::SuljeFlash1Click()
{
    CloseDialog();
}

void TCSingleFlashDlg::Lopeta1Click()
{
    // Asks the host to close the main window rather than this one alone; without a host nothing
    // happens.
    if (Host())
        Host()->CloseMainWindowSoon();
}
