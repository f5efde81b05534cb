#include "designer/files/boardfiles.h"

#include "designer/files/modemrecord.h"
#include "designer/files/projectfile.h"
#include "designer/model/kmffile.h"
#include "designer/model/modemmodel.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/wholefile.h"

#include <QFile>

namespace
{
const QString kSingleCaption = QStringLiteral("Setup single modem : ");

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
        ShowWarning(QStringLiteral("This modem doesn't match with requested file"));
        return false;
    case ModemRecord::Result::Damaged:
        ShowWarning(ProjectFile::ModemDataCorruptionMessage());
        return false;
    }
    return false;
}
} // namespace

BoardFiles::BoardFiles(ModemNetwork& model, BoardFilesView& view, const QStringList& typeFolders)
    : model_(model), view_(view), typeFolders_(typeFolders)
{
}

BoardFiles::~BoardFiles() = default;

// ------------------------------------------------------------ file dialogs

QString BoardFiles::RunFileDialog(bool save, const QString& filter, const QString& suffix,
                                  const QByteArray& proposed, const QString& title)
{
    const QString chosen = view_.RunFileDialog(save, filter, suffix, PathOf(proposed), title);
    if (chosen.isEmpty())
        return QString();
    const QString problem = save ? WriteProblem(chosen) : QString();
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return QString();
    }
    return chosen;
}

QString BoardFiles::RunModeFileDialog(bool save, const QString& title)
{
    if (model_.SingleMode)
        return RunFileDialog(save, QStringLiteral("Single modem files (*.kof)"),
                             QStringLiteral("kof"), SingleFileName, title);
    return RunFileDialog(save, QStringLiteral("Project files (*.kpf)"), QStringLiteral("kpf"),
                         ProjectFileName, title);
}

QString BoardFiles::ModeFileName() const
{
    return PathOf(model_.SingleMode ? SingleFileName : ProjectFileName);
}

void BoardFiles::SetModeFileName(const QString& fileName)
{
    (model_.SingleMode ? SingleFileName : ProjectFileName) = NameOf(fileName);
}

QString BoardFiles::Caption() const
{
    if (model_.SingleMode)
        return kSingleCaption + ModeFileName();
    return QStringLiteral("Project: ") + FromCp1252(model_.Project.Name) +
           QStringLiteral(" | file: ") + ModeFileName();
}

void BoardFiles::ForgetSingleFile()
{
    SingleFileName = "default.kof";
    view_.SetCaption(Caption());
}

void BoardFiles::ProposeProjectFile(const QByteArray& projectName)
{
    ProjectFileName = NameOf(FromCp1252(projectName) + QStringLiteral(".kpf"));
    Named = false;
}

// ------------------------------------------------------- New and the question

bool BoardFiles::AskToSave(bool* saved)
{
    if (saved)
        *saved = false;
    if (!model_.Modified)
        return true;
    const MsgAnswer a = MessageBox(QStringLiteral("Save changes ??"), QStringLiteral("Warning"),
                                   MsgButtons::YesNoCancel, MsgIcon::Warning);
    if (a == MsgAnswer::Cancel)
        return false;
    if (a != MsgAnswer::Yes)
        return true;
    if (!SaveBeforeDiscard())
        return false;
    if (saved)
        *saved = true;
    return true;
}

bool BoardFiles::QuerySaveChanges()
{
    if (!AskToSave())
        return false;
    model_.ClearModems();
    view_.DrawNetwork();
    model_.Modified = false;
    emit model_.Events().NetworkChanged();
    return true;
}

void BoardFiles::StartNew()
{
    if (!QuerySaveChanges())
        return;
    if (!model_.SingleMode)
        view_.ShowNewProject();
    model_.RoutesStale = model_.RoutesComputed = Named = false;
    model_.ModemCounter = 0;
    ProjectFileName = "noname.kpf";
    SingleFileName = "default.kof";
    if (model_.SingleMode)
        view_.SetCaption(Caption());
}

bool BoardFiles::SaveBeforeDiscard()
{
    const QString chosen = RunModeFileDialog(true, model_.SingleMode
                                                       ? QStringLiteral("Open one modem setup")
                                                       : QStringLiteral("Save project as"));
    if (chosen.isEmpty() || !SaveToFile(chosen))
        return false;
    SetModeFileName(chosen);
    return true;
}

// ------------------------------------------------- project and single files

bool BoardFiles::SaveToFile(const QString& fileName)
{
    QByteArray bytes;
    QString why;
    if (!ProjectFile::Encode(model_, model_.SingleMode, ToCp1252(ProgramHeader()), bytes, &why) ||
        !ProjectFile::WriteFile(fileName, bytes, &why)) {
        ShowError(why);
        return false;
    }
    model_.Modified = false;
    return true;
}

bool BoardFiles::ParseFile(const QString& fileName, ModemNetwork& parsed)
{
    QString why;
    switch (ProjectFile::ReadFile(fileName, model_.SingleMode, parsed, &why)) {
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

void BoardFiles::AdoptFile(ModemNetwork& parsed, const QString& fileName, bool resetCounter)
{
    view_.DropFigures();
    model_.ClearModems();
    model_.Modems = parsed.Modems;
    model_.Master = parsed.Master;
    model_.ActiveModem = parsed.ActiveModem;
    parsed.Modems = parsed.Master = parsed.ActiveModem = nullptr;
    if (!model_.SingleMode) {
        model_.Project = parsed.Project;
        // The mode itself goes off, not only its check mark: drawing,
        // printing and transfers read the mode.
        model_.MobileRoutes = false;
    }
    model_.ModemCounter = qMax(resetCounter ? 1 : model_.ModemCounter, parsed.ModemCounter);
    if (model_.SingleMode) {
        const QPoint middle = view_.ViewCentre();
        for (Modem* m = model_.Modems; m; m = m->Next)
            m->MoveTo(middle.x(), middle.y());
    }
    SetModeFileName(fileName);
    Named = true;
    model_.Modified = model_.RoutesComputed = false;
    model_.RoutesStale = true;
    view_.SetCaption(Caption());
    view_.ModemsReplaced();
}

bool BoardFiles::LoadFromFile(const QString& fileName, bool resetCounter)
{
    ModemNetwork parsed;
    if (!ParseFile(fileName, parsed))
        return false;
    AdoptFile(parsed, fileName, resetCounter);
    return true;
}

void BoardFiles::OpenChosen(const QString& fileName)
{
    // Asked before the file is read: Yes may write the very file chosen,
    // which is then read as it was just saved.
    bool saved = false;
    if (!AskToSave(&saved))
        return;
    ModemNetwork parsed;
    if (!ParseFile(fileName, parsed)) {
        // The board keeps its network, under the name it was saved as.
        if (saved) {
            Named = true;
            view_.SetCaption(Caption());
        }
        return;
    }
    AdoptFile(parsed, fileName, true);
    UpdateFileList();
}

void BoardFiles::OpenFile()
{
    const QString chosen =
        RunModeFileDialog(false, model_.SingleMode ? QStringLiteral("Open one modem setup")
                                                   : QStringLiteral("Open project"));
    if (!chosen.isEmpty())
        OpenChosen(chosen);
}

bool BoardFiles::SaveAs()
{
    if (!SaveBeforeDiscard())
        return false;
    view_.SetCaption(Caption());
    UpdateFileList();
    Named = true;
    return true;
}

void BoardFiles::Save()
{
    if (model_.SingleMode ? SingleFileName == "default.kof" : !Named)
        SaveAs();
    else
        SaveToFile(ModeFileName());
}

// ------------------------------------------------------- modem data files

void BoardFiles::LoadModemValues()
{
    Modem* m = model_.ActiveModem;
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
    model_.Modified = true;
    emit model_.Events().NetworkChanged();
}

void BoardFiles::SaveModemValues()
{
    const Modem* m = model_.ActiveModem;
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

void BoardFiles::ReadTypeDefaults(Modem* modem)
{
    if (!IsSafeTypeName(modem->TypeFile))
        return;
    QByteArray name = modem->DefinitionFileName();
    name.chop(4);
    const QString path = FindDefinitionFile(typeFolders_, name + ".ksf");
    Modem scratch;
    if (!path.isEmpty() && ReadModemData(path, modem->TypeFile, scratch))
        modem->CopyParametersFrom(scratch);
}

// ------------------------------------------------------- recent-file lists

void BoardFiles::ReadFileList()
{
    recent_ = std::make_unique<RecentFiles>(model_.SingleMode ? QByteArray("One Modem File List")
                                                              : QByteArray("File List"));
    recent_->Read(IniFile(ProgramIniPath()));
}

void BoardFiles::UpdateFileList()
{
    if (recent_->Update(ModeFileName())) {
        IniFile ini(ProgramIniPath());
        recent_->Write(ini);
    }
    view_.FileListChanged();
}

void BoardFiles::OpenRecent(const QString& path)
{
    if (!IsRegularFile(path)) {
        ShowWarning((model_.SingleMode ? QStringLiteral("Single modem file ")
                                       : QStringLiteral("Project file ")) +
                    path + QStringLiteral(" has been removed from disk"));
        return;
    }
    OpenChosen(path);
}

void BoardFiles::OpenLatest()
{
    if (!firstShow_)
        return;
    firstShow_ = false;
    const QString latest = recent_ ? recent_->Slot(0) : QString();
    if (latest.isEmpty() || !IsRegularFile(latest) || !LoadFromFile(latest))
        StartNew();
}
