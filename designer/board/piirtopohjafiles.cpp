// The drawing board's files: Open, Save and Save as of projects and single
// modems, Load and Save of one modem's values, a type's starting values, and
// the recent-file lists. The formats are ProjectFile and ModemRecord; here
// they meet the dialogs, the captions and the menus.
#include "designer/model/kmffile.h"
#include "designer/board/kuvio.h"
#include "designer/files/modemrecord.h"
#include "designer/board/piirtopohja.h"
#include "designer/files/projectfile.h"
#include "designer/files/recentfiles.h"
#include "host/filedialog.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/wholefile.h"
#include "ui_kuva.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>

namespace
{
const char* const kRecentProperty = "recentFile";

QString PathOf(const QByteArray& name)
{
    return QFile::decodeName(name);
}

QByteArray NameOf(const QString& path)
{
    return QFile::encodeName(path);
}

QString ProgramHeader()
{
    return QStringLiteral("Kelvat %1").arg(QStringLiteral(KELVAT_VERSION));
}

void Corrupted()
{
    ShowWarning(ProjectFile::CorruptionMessage());
}

void NoMatch()
{
    ShowWarning(QStringLiteral("This modem doesn't match with requested file"));
}
} // namespace

// ------------------------------------------------------------ file dialogs

QString Tpiirtopohja::RunFileDialog(bool save, const QString& filter, const QString& suffix,
                                    const QByteArray& proposed, const QString& title)
{
    FileDialogRequest request;
    request.kind = suffix == QLatin1String("kpf")   ? QStringLiteral("Project")
                   : suffix == QLatin1String("kof") ? QStringLiteral("Single modem")
                                                    : QStringLiteral("Modem data");
    request.save = save;
    request.title = title;
    request.filter = filter;
    request.suffix = suffix;
    request.proposed = PathOf(proposed);
    request.objectName = save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    const QString chosen = ::RunFileDialog(this, request);
    if (chosen.isEmpty())
        return QString();
    const QString problem = save ? WriteProblem(chosen) : QString();
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return QString();
    }
    return chosen;
}

QString Tpiirtopohja::RunModeFileDialog(bool save, const QString& title)
{
    if (SingleMode)
        return RunFileDialog(save, QStringLiteral("Single modem files (*.kof)"),
                             QStringLiteral("kof"), SingleFileName, title);
    return RunFileDialog(save, QStringLiteral("Project files (*.kpf)"), QStringLiteral("kpf"),
                         ProjectFileName, title);
}

QString Tpiirtopohja::ModeFileName() const
{
    return PathOf(SingleMode ? SingleFileName : ProjectFileName);
}

void Tpiirtopohja::SetModeFileName(const QString& fileName)
{
    (SingleMode ? SingleFileName : ProjectFileName) = NameOf(fileName);
}

void Tpiirtopohja::SetFileCaption()
{
    if (SingleMode)
        SetSingleCaption();
    else
        setWindowTitle(QStringLiteral("Project: ") + FromCp1252(Project.Name) +
                       QStringLiteral(" | file: ") + ModeFileName());
}

// ------------------------------------------------- project and single files

bool Tpiirtopohja::SaveToFile(const QString& fileName)
{
    QByteArray bytes;
    QString why;
    if (!ProjectFile::Encode(*this, SingleMode, ToCp1252(ProgramHeader()), bytes, &why) ||
        !ProjectFile::WriteFile(fileName, bytes, &why)) {
        ShowError(why);
        return false;
    }
    Modified = false;
    return true;
}

bool Tpiirtopohja::ParseFile(const QString& fileName, ModemNetwork& parsed)
{
    QString why;
    switch (ProjectFile::ReadFile(fileName, SingleMode, parsed, &why)) {
    case ProjectFile::Status::Ok:
        return true;
    case ProjectFile::Status::Damaged:
        Corrupted();
        return false;
    case ProjectFile::Status::TooManyModems:
        ShowWarning(ProjectFile::TooManyModemsMessage());
        return false;
    case ProjectFile::Status::Unreadable:
        ShowError(why);
        return false;
    }
    return false;
}

void Tpiirtopohja::AdoptFile(ModemNetwork& parsed, const QString& fileName, bool resetCounter)
{
    // With the canvas hidden, figures come and go without the window system
    // looking for the widget under the mouse each time. Files are opened from
    // menu commands only, never inside a figure's own handler, so the old
    // figures go at once: a thousand deferred deletions would each search the
    // whole queue of posted events.
    const bool shown = ui->canvas->isVisible();
    ui->canvas->hide();
    for (TKuvio* figure : std::as_const(figures_))
        delete figure;
    figures_.clear();
    ClearModems();
    Modems = parsed.Modems;
    Master = parsed.Master;
    ActiveModem = parsed.ActiveModem;
    parsed.Modems = parsed.Master = parsed.ActiveModem = nullptr;
    if (!SingleMode) {
        Project = parsed.Project;
        // The mode itself goes off, not only its check mark: drawing,
        // printing and transfers read the mode.
        SetMobileRoutes(false);
        ui->MobileRoutes1->setEnabled(!Project.IsVirtualRouting());
    }
    ModemCounter = qMax(resetCounter ? 1 : ModemCounter, parsed.ModemCounter);
    const QSize middle = ui->scroller->viewport()->size() / 2;
    for (Modem* m = Modems; m; m = m->Next) {
        if (SingleMode)
            m->MoveTo(middle.width(), middle.height());
        auto* figure = new TKuvio(m, ui->canvas);
        figures_.insert(m, figure);
        AttachFigure(figure);
        if (m->IsMobile)
            figure->ShowAsMobile();
        if (m == Master)
            figure->ShowAsMaster();
        ReadModemTypeInfo(m);
    }
    if (shown)
        ui->canvas->show();
    SetModeFileName(fileName);
    SetFileCaption();
    Named = true;
    Modified = RoutesComputed = false;
    RoutesStale = true;
    DrawNetwork();
    emit Events().FileRead();
}

bool Tpiirtopohja::LoadFromFile(const QString& fileName, bool resetCounter)
{
    ModemNetwork parsed;
    if (!ParseFile(fileName, parsed))
        return false;
    AdoptFile(parsed, fileName, resetCounter);
    return true;
}

void Tpiirtopohja::Avaa1Click()
{
    const QString chosen = RunModeFileDialog(
        false, SingleMode ? QStringLiteral("Open one modem setup") : QStringLiteral("Open project"));
    if (chosen.isEmpty())
        return;
    // Read before the question, so a file that does not read costs nothing.
    ModemNetwork parsed;
    if (!ParseFile(chosen, parsed) || !QuerySaveChanges())
        return;
    AdoptFile(parsed, chosen, true);
    UpdateFileList();
}

bool Tpiirtopohja::Tallennanimell1Click()
{
    const QString chosen = RunModeFileDialog(true, SingleMode
                                                       ? QStringLiteral("Open one modem setup")
                                                       : QStringLiteral("Save project as"));
    if (chosen.isEmpty() || !SaveToFile(chosen))
        return false;
    SetModeFileName(chosen);
    SetFileCaption();
    UpdateFileList();
    Named = true;
    return true;
}

void Tpiirtopohja::Tallenna1Click()
{
    if (SingleMode ? SingleFileName == "default.kof" : !Named)
        Tallennanimell1Click();
    else
        SaveToFile(ModeFileName());
}

bool Tpiirtopohja::SaveBeforeDiscard()
{
    const QString chosen = RunModeFileDialog(
        true, SingleMode ? QStringLiteral("Open one modem setup") : QStringLiteral("Save project as"));
    if (chosen.isEmpty() || !SaveToFile(chosen))
        return false;
    SetModeFileName(chosen);
    return true;
}

// ------------------------------------------------------- modem data files

namespace
{
// Reads the parameters-only record of the file into a scratch modem of
// type; reports what stands in the way and gives false.
bool ReadModemData(const QString& path, const QByteArray& type, Modem& scratch)
{
    QByteArray data;
    QString why;
    if (!ProjectFile::ReadAll(path, data, &why)) {
        ShowError(why);
        return false;
    }
    scratch.TypeFile = type;
    ByteReader in(data);
    switch (ModemRecord::Load(in, scratch, true)) {
    case ModemRecord::Result::Read:
        return true;
    case ModemRecord::Result::End:
        ShowWarning(QStringLiteral("The modem file \"%1\" is empty").arg(path));
        return false;
    case ModemRecord::Result::OtherType:
        NoMatch();
        return false;
    case ModemRecord::Result::Damaged:
        Corrupted();
        return false;
    }
    return false;
}
} // namespace

void Tpiirtopohja::LataaModeemi1Click()
{
    Modem* m = ActiveModem;
    if (!m) {
        ShowWarning(QStringLiteral("Select modem first"));
        return;
    }
    const QString chosen = RunFileDialog(false, QStringLiteral("Modem files (*.ksf)"),
                                         QStringLiteral("ksf"), ModemFileName,
                                         QStringLiteral("Open modem data"));
    if (chosen.isEmpty())
        return;
    Modem scratch;
    if (!ReadModemData(chosen, m->TypeFile, scratch))
        return;
    m->CopyParametersFrom(scratch);
    ModemFileName = NameOf(chosen);
    Modified = true;
}

void Tpiirtopohja::TallennaModeemi1Click()
{
    const Modem* m = ActiveModem;
    if (!m) {
        ShowWarning(QStringLiteral("Select modem first"));
        return;
    }
    if (m->Parameters().empty()) {
        ShowWarning(QStringLiteral("Setup modems properties first"));
        return;
    }
    const QString chosen = RunFileDialog(true, QStringLiteral("Modem files (*.ksf)"),
                                         QStringLiteral("ksf"), ModemFileName,
                                         QStringLiteral("Save modem data as"));
    if (chosen.isEmpty())
        return;
    QString why = ModemRecord::TextProblem(*m, true);
    QByteArray bytes;
    if (why.isEmpty())
        ModemRecord::Save(bytes, *m, true);
    if (!why.isEmpty() || !ProjectFile::WriteFile(chosen, bytes, &why)) {
        ShowError(why);
        return;
    }
    ModemFileName = NameOf(chosen);
}

void Tpiirtopohja::ReadTypeDefaults(Modem* modem)
{
    if (!IsSafeTypeName(modem->TypeFile))
        return;
    QByteArray name = modem->DefinitionFileName();
    name.chop(4);
    const QString path = FindDefinitionFile(Types.Folders(), name + ".ksf");
    Modem scratch;
    if (!path.isEmpty() && ReadModemData(path, modem->TypeFile, scratch))
        modem->CopyParametersFrom(scratch);
}

// ------------------------------------------------------- recent-file lists

void Tpiirtopohja::ReadFileList()
{
    recent_ = std::make_unique<RecentFiles>(SingleMode ? QByteArray("One Modem File List")
                                                       : QByteArray("File List"));
    recent_->Read(IniFile(ProgramIniPath()));
}

void Tpiirtopohja::UpdateFileList()
{
    if (recent_->Update(ModeFileName())) {
        IniFile ini(ProgramIniPath());
        recent_->Write(ini);
    }
    RemoveFileListItems();
    AddFileListItems();
}

void Tpiirtopohja::AddFileListItems()
{
    for (int n = 1; n < RecentFiles::Slots; ++n) {
        const QString path = recent_->Slot(n);
        if (path.isEmpty())
            continue;
        QString caption = path;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = ui->Tiedosto1->addAction(caption);
        a->setProperty(kRecentProperty, path);
        const QString hint = QStringLiteral("File %1 %2").arg(n).arg(path);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, a] { FileListItemClick(a); });
        recentItems_.append(a);
    }
}

void Tpiirtopohja::RemoveFileListItems()
{
    for (QAction* a : std::as_const(recentItems_)) {
        ui->Tiedosto1->removeAction(a);
        a->deleteLater();
    }
    recentItems_.clear();
}

void Tpiirtopohja::FileListItemClick(QAction* item)
{
    const QString path = item->property(kRecentProperty).toString();
    if (!IsRegularFile(path)) {
        ShowWarning((SingleMode ? QStringLiteral("Single modem file ") : QStringLiteral("Project file ")) +
                    path + QStringLiteral(" has been removed from disk"));
        return;
    }
    ModemNetwork parsed;
    if (!ParseFile(path, parsed) || !QuerySaveChanges())
        return;
    AdoptFile(parsed, path, true);
    UpdateFileList();
}

void Tpiirtopohja::OpenLatest()
{
    if (!firstShow_)
        return;
    firstShow_ = false;
    const QString latest = recent_ ? recent_->Slot(0) : QString();
    if (latest.isEmpty() || !IsRegularFile(latest) || !LoadFromFile(latest))
        NewClick();
}
