// The generated form names its widget parameter like the global below, so it
// comes first.
#include "ui_mulflash.h"

#include "flash/mulflash.h"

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

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>

#include <QFileInfo>
#include <QThread>

// The destructor clears this pointer only if it still names the dialog being destroyed.
TCMultiFlashDlg* CMultiFlashDlg = nullptr;

namespace
{
const QString kSection = QStringLiteral("Multi Flash");

// Keys count from 1 while positions count from 0, so position 0 is stored as "Enable 1".
QString EnableKey(int position)
{
    return QStringLiteral("Enable %1").arg(position + 1);
}

// A position whose box was not ticked ends with FLASH_PORT_NOT_ENABLED. That is no failure, so a
// run with one ticked box can still succeed.
bool Failed(int code)
{
    return code != FLASH_OK && code != FLASH_PORT_NOT_ENABLED;
}
} // namespace

TCMultiFlashDlg::TCMultiFlashDlg(QWidget* parent)
    : QWidget(parent), ui(new Ui::CMultiFlashDlg), avaa(new QFileDialog(this))
{
    // In a main window too small for it the form scrolls.
    QWidget* form = ScrollingFormHost(this);
    ui->setupUi(form);
    SizeToForm(this, form);
    ui->Tiedosto1->menuAction()->setStatusTip(ui->Tiedosto1->statusTip());
    kayta_ = {ui->kayta1, ui->kayta2, ui->kayta3, ui->kayta4};
    loader_ = {ui->loader1, ui->loader2, ui->loader3, ui->loader4};
    softa_ = {ui->softa1, ui->softa2, ui->softa3, ui->softa4};
    for (int i = 0; i < kPositions; ++i) {
        AcceptProgressPosts(loader_[i]);
        AcceptProgressPosts(softa_[i]);
    }
    avaa->setObjectName(QStringLiteral("avaa"));
    avaa->setWindowTitle(QStringLiteral("Open file to flash"));
    avaa->setNameFilters(
        {QStringLiteral("Hitachi Flash Files (*.a\?\?)"), QStringLiteral("All Files (*)")});
    avaa->setFileMode(QFileDialog::ExistingFile);
    avaa->setAcceptMode(QFileDialog::AcceptOpen);
    avaa->setOption(QFileDialog::DontUseNativeDialog);
    connect(ui->Tiedosto1, &QMenu::aboutToShow, this, [this] { Tiedosto1Click(); });
    connect(ui->NewPort1, &QAction::triggered, this, [this] { NewPort1Click(); });
    connect(ui->Suljeflash1, &QAction::triggered, this, [this] { Suljeflash1Click(); });
    connect(ui->Lopeta1, &QAction::triggered, this, [this] { Lopeta1Click(); });
    connect(ui->Luetiedosto, &QPushButton::clicked, this, [this] { LuetiedostoClick(); });
    connect(ui->Flash_tiedosto, &QPushButton::clicked, this, [this] { Flash_tiedostoClick(); });
    connect(ui->peruuta, &QPushButton::clicked, this, [this] { peruutaClick(); });
    FormCreate();
}

TCMultiFlashDlg::~TCMultiFlashDlg()
{
    // Set before the waits below, which serve messages: event() then swallows a worker's posts,
    // and no summary box opens from a dialog being destroyed.
    destroying_ = true;
    // Every job gets its flag before the first wait, so the workers wind down side by side and not
    // one after another.
    for (CMassFlash& job : jobs_)
        job.Cancel = true;
    for (auto& thread : threads_)
        thread.reset(); // waits for the worker, serving its messages
    // The workers have ended by now, so nothing new can be queued behind this call.
    QCoreApplication::removePostedEvents(this);
    if (CMultiFlashDlg == this)
        CMultiFlashDlg = nullptr;
}

int TCMultiFlashDlg::PortMask() const
{
    int bits = 0;
    for (int i = 0; i < kPositions; ++i)
        if (kayta_[i]->isChecked())
            bits |= 1 << i;
    // Bit 0 of the result is COM1. With the first and third boxes ticked, bits is 5; with the base
    // at index 2 (COM3) the result is 5 << 2 = 20, which is COM3 and COM5.
    return bits << ui->portti_id->currentIndex();
}

QList<QMenu*> TCMultiFlashDlg::MergedMenus() const
{
    return {ui->Tiedosto1};
}

bool TCMultiFlashDlg::CanCloseForExit()
{
    return FormCloseQuery();
}

void TCMultiFlashDlg::FormCreate()
{
    LoadSettings();
    if (Host())
        Host()->SwitchToolButtons(WindowHost::ToolEvent::MultiFlashCreated);
}

void TCMultiFlashDlg::LoadSettings()
{
    const IniFile ini(ProgramIniPath());
    const int port = ini.ReadInteger(kSection, QStringLiteral("Serial port"), 0);
    // A value outside the list would leave no base port selected.
    ui->portti_id->setCurrentIndex(port >= 0 && port < ui->portti_id->count() ? port : 0);
    const QString folder = FlashFolderFromSetting(
        ini.ReadPath(kSection, QStringLiteral("Directory"), QStringLiteral("ERROR")));
    const QString name =
        ini.ReadPath(kSection, QStringLiteral("Filename"), QStringLiteral("ERROR"));
    avaa->setDirectory(folder);
    fileName_ = name == QLatin1String("ERROR") ? QString() : folder + QLatin1Char('/') + name;
    if (!fileName_.isEmpty()) {
        // Whether the file still exists is seen when a run starts.
        setWindowTitle(fileName_);
        ui->Flash_tiedosto->setEnabled(true);
    }
    for (int i = 0; i < kPositions; ++i)
        kayta_[i]->setChecked(ini.ReadString(kSection, EnableKey(i), QStringLiteral("0")) ==
                              QLatin1String("1"));
}

void TCMultiFlashDlg::SaveSettings()
{
    IniFile ini(ProgramIniPath());
    const QFileInfo file(fileName_);
    ini.WriteInteger(kSection, QStringLiteral("Serial port"), ui->portti_id->currentIndex());
    ini.WritePath(kSection, QStringLiteral("Directory"), file.absolutePath());
    ini.WritePath(kSection, QStringLiteral("Filename"), file.fileName());
    for (int i = 0; i < kPositions; ++i)
        ini.WriteString(kSection, EnableKey(i),
                        kayta_[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCMultiFlashDlg::Tiedosto1Click()
{
    // Decided at each opening of the menu, so a changed factory mode shows the next time. Without
    // a host the entry is hidden.
    ui->NewPort1->setVisible(Host() && Host()->IsFactoryMode());
}

void TCMultiFlashDlg::NewPort1Click()
{
    if (Host())
        Host()->OpenNewTerminal();
}

void TCMultiFlashDlg::LuetiedostoClick()
{
    // A cancelled dialog, or one accepted with nothing selected, keeps the earlier file and title.
    if (ExecKeptFileDialog(*avaa) != QDialog::Accepted || avaa->selectedFiles().isEmpty())
        return;
    fileName_ = avaa->selectedFiles().first();
    ui->Flash_tiedosto->setEnabled(true);
    setWindowTitle(fileName_);
}

int TCMultiFlashDlg::UnattendedBoxSeconds()
{
    // A test need not wait a minute for every box; nothing can make it longer.
    bool number = false;
    const int shorter = qEnvironmentVariableIntValue("KELVAT_UNATTENDED_SECONDS", &number);
    return number && shorter >= 1 && shorter < 60 ? shorter : 60;
}

void TCMultiFlashDlg::ReportUnattended(const QString& text, MsgIcon icon)
{
    ShowMessageFor(text, UnattendedBoxSeconds(), icon); // and to standard error
}

void TCMultiFlashDlg::Refuse(const QString& text)
{
    if (!automatic_) {
        ShowWarning(text);
        return;
    }
    ReportUnattended(text, MsgIcon::Warning);
    emit AutomaticRunEnded(true);
}

void TCMultiFlashDlg::Flash_tiedostoClick()
{
    // StartAuto calls this directly, past the disabled button. A second start would overwrite jobs
    // that the workers are still using.
    if (running_)
        return;
    if (PortMask() == 0) {
        Refuse(QStringLiteral("One of the ports must be enabled !!!"));
        return;
    }
    if (!QFileInfo(fileName_).isFile()) {
        Refuse(QStringLiteral("File ") + fileName_ + QStringLiteral(" does not exists !!!"));
        return;
    }
    // Saved once the ports and the file name have passed their checks, so a refused choice does
    // not replace the stored one. A file that then fails to read has already been stored.
    SaveSettings();
    // Read before any port is taken, so a file that cannot be read leaves the
    // terminals as they are.
    if (!ReadFile())
        return;
    ClaimPorts();
    QThread::msleep(50);
    StartWorkers();
}

bool TCMultiFlashDlg::ReadFile()
{
    QFile file(fileName_);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // readAll() gives back what it got even when reading breaks off, so the error state is tested
    // as well as the opening. An empty file passes.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        Refuse(QStringLiteral("Cannot read file %1: %2").arg(fileName_, file.errorString()));
        return false;
    }
    // Replaced only after a full read; a failed one leaves the previous buffer in place.
    file_ = bytes;
    return true;
}

void TCMultiFlashDlg::StartWorkers()
{
    running_ = true;
    ui->Luetiedosto->setEnabled(false);
    ui->Flash_tiedosto->setEnabled(false);
    const int base = ui->portti_id->currentIndex();
    for (int i = 0; i < kPositions; ++i) {
        CMassFlash& job = jobs_[i];
        job.FileData = file_;
        job.FileLength = file_.size();
        job.PortNumber = base + i + 1;
        job.Encrypted = false;
        job.Cancel = false;
        job.UpdateMode = ui->Update->isChecked();
        job.FastLoader = ui->SpeedSelection->isChecked();
        job.DialogWindow = this;
        job.BoxSeconds = automatic_ ? UnattendedBoxSeconds() : 0;
        done_[i] = true;
        loader_[i]->setMaximum(job.LoaderSize());
        softa_[i]->setMaximum(qMax(1, job.FileLength));
        job.LoaderBar = loader_[i];
        job.FileBar = softa_[i];
    }
    for (int i = 0; i < kPositions; ++i) {
        if (!kayta_[i]->isChecked()) {
            jobs_[i].ResultCode = FLASH_PORT_NOT_ENABLED;
            continue;
        }
        threads_[i] = std::make_unique<TMultiFlash_event>(this, &jobs_[i], i);
        done_[i] = false;
        threads_[i]->start(QThread::HighestPriority);
    }
}

bool TCMultiFlashDlg::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e))
        return destroying_ || Dispatch(m->message, m->wParam);
    return QWidget::event(e);
}

bool TCMultiFlashDlg::Dispatch(int message, qintptr wParam)
{
    if (message == WM_FLASH_DONE)
        FlashDone(static_cast<int>(wParam));
    else if (message == WM_FLASH_DISABLECANCEL)
        DisableCancel();
    else
        return false;
    return true;
}

// Must run only after every started worker has reported, since it also releases the threads.
// "Port1" is the first position, not COM1: with COM3 as base it stands for COM3.
QString TCMultiFlashDlg::Summary(bool* failed)
{
    QString text;
    *failed = false;
    for (int i = 0; i < kPositions; ++i) {
        const int code = jobs_[i].ResultCode;
        text += QStringLiteral("Port%1: %2\n").arg(i + 1).arg(jobs_[i].ResultMessage());
        *failed = *failed || Failed(code);
        threads_[i].reset(); // it has posted its done message and is returning
    }
    return text;
}

void TCMultiFlashDlg::FlashDone(int index)
{
    if (index < 0 || index >= kPositions || !running_)
        return;
    done_[index] = true;
    for (bool d : done_)
        if (!d)
            return;
    running_ = false;
    // The interrupt question asks about a run that is over now.
    if (interruptQuestion_)
        interruptQuestion_->Recall();
    bool failed = false;
    const QString summary = Summary(&failed);
    const MsgIcon icon = failed ? MsgIcon::Warning : MsgIcon::None;
    const bool shown = !quiet_ && (!automatic_ || failed);
    quiet_ = false;
    if (!shown) {
        if (automatic_)
            WriteStandardError(summary); // the calling script's only report
    } else if (automatic_) {
        ReportUnattended(summary, icon);
    } else {
        MessageBox(summary, QString(), MsgButtons::Ok, icon);
    }
    if (automatic_)
        emit AutomaticRunEnded(failed);
    for (int i = 0; i < kPositions; ++i) {
        loader_[i]->setValue(0);
        softa_[i]->setValue(0);
    }
    ui->Luetiedosto->setEnabled(true);
    ui->Flash_tiedosto->setEnabled(true);
    ui->peruuta->setEnabled(true);
    QThread::msleep(500);
    ReturnPorts();
}

// One worker's message disables the button for the whole run. FormCloseQuery does not look at it,
// so other ways of closing still ask their question.
void TCMultiFlashDlg::DisableCancel()
{
    ui->peruuta->setEnabled(false);
}

void TCMultiFlashDlg::ClaimPorts()
{
    if (Host())
        Host()->StopContinuousSend(); // before the transmit window's port goes
    claimedMask_ = PortMask();
    if (Host())
        Host()->ReleasePorts(claimedMask_);
}

void TCMultiFlashDlg::ReturnPorts()
{
    // Exactly the ports taken, even if the boxes were changed during the run.
    const int mask = claimedMask_;
    // Cleared before the ports go back, so a repeated call restores nothing twice.
    claimedMask_ = 0;
    if (mask && Host())
        Host()->RestorePorts(mask);
}

void TCMultiFlashDlg::StartAuto(int basePort, int portMask, int updateFlag, const QString& fileName)
{
    fileName_ = fileName;
    // Set before the checks, so that their refusals take the unattended way and signal the end.
    automatic_ = true;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        Refuse(QStringLiteral("File does not exists !! ") + fileName);
        return;
    }
    if (basePort < 1 || basePort > ui->portti_id->count()) {
        Refuse(QStringLiteral("The base port must be COM1 to COM8, not %1 !!!").arg(basePort));
        return;
    }
    if (portMask < 1 || portMask > 15) {
        Refuse(QStringLiteral("The port mask must be 1 to 15, not %1 !!!").arg(portMask));
        return;
    }
    // The arguments go into the widgets because the normal start reads them there; it also saves
    // them as the new settings.
    ui->Update->setChecked(updateFlag != 0);
    ui->portti_id->setCurrentIndex(basePort - 1);
    // portMask counts from the base port, unlike the result of PortMask(). Mask 5 with base port 2
    // ticks positions 0 and 2, for COM2 and COM4, and PortMask() then gives 10.
    for (int i = 0; i < kPositions; ++i)
        kayta_[i]->setChecked(portMask & (1 << i));
    setWindowTitle(fileName_);
    ui->Flash_tiedosto->setEnabled(true);
    Flash_tiedostoClick();
}

bool TCMultiFlashDlg::FormCloseQuery()
{
    if (!running_)
        return true;
    const MsgAnswer answer = AskInterruptFlashing(interruptQuestion_);
    // Judged by the state at the answer: a run that ended while the question
    // was open leaves nothing to interrupt, and the close asked for goes on.
    if (!running_)
        return true;
    if (answer == MsgAnswer::Yes)
        Interrupt(false);
    return false;
}

void TCMultiFlashDlg::Interrupt(bool quietly)
{
    if (!running_)
        return;
    quiet_ = quietly;
    CancelJobs();
    for (auto& thread : threads_)
        if (thread)
            WaitForWorker(thread.get());
    // Done messages may still be queued: report the run now.
    QCoreApplication::sendPostedEvents(this, PostedMessage::eventType());
}

void TCMultiFlashDlg::CancelJobs()
{
    for (CMassFlash& job : jobs_)
        job.Cancel = true;
}

void TCMultiFlashDlg::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TCMultiFlashDlg::FormClose()
{
    if (Host())
        Host()->SwitchToolButtons(WindowHost::ToolEvent::MultiFlashClosed);
    FreeOnClose(this);
}

void TCMultiFlashDlg::CloseDialog()
{
    CloseMdiWindow(this);
}

void TCMultiFlashDlg::peruutaClick()
{
    CloseDialog();
}

void TCMultiFlashDlg::Suljeflash1Click()
{
    CloseDialog();
}

void TCMultiFlashDlg::Lopeta1Click()
{
    if (Host())
        Host()->CloseMainWindowSoon();
}
