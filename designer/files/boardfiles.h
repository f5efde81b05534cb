#pragma once
// The drawing board's file commands without the window: New and the
// question about unsaved changes, Open, Save and Save as of projects and
// single modems, Load and Save of one modem's values, a type's starting
// values, and the recent-file list with the latest file of the first show.
// The formats are ProjectFile and ModemRecord; questions and reports go
// through the message function; the view runs the file dialogs and shows
// captions, figures and the File menu's recent items. Main thread only.
//
// File names are kept as the file system's bytes and shown as the file
// system names them; only the texts inside the files are 8-bit text. A file is read whole into
// a separate network first; one that cannot be read changes nothing.
#include "designer/files/recentfiles.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

class Modem;
class ModemNetwork;

// What the file commands need of the window besides the model.
class BoardFilesView
{
public:
    virtual ~BoardFilesView() = default;
    // Runs the board's open or save dialog with filter and default suffix,
    // proposing proposed (with its folder when absolute); the chosen file
    // with its folder, empty when cancelled.
    virtual QString RunFileDialog(bool save, const QString& filter, const QString& suffix,
                                  const QString& proposed, const QString& title) = 0;
    // Every figure goes at once: the model drops its modems next, and a
    // file's take their place.
    virtual void DropFigures() = 0;
    // The model holds a file's network now: figures, menus and dialogs
    // show it, and the board is drawn.
    virtual void ModemsReplaced() = 0;
    // Where a single-modem file's modem stands: the middle of the view.
    virtual QPoint ViewCentre() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // The recent list changed: the File menu shows it anew.
    virtual void FileListChanged() = 0;
    virtual void DrawNetwork() = 0;
    // New in project mode: the project properties of a new project.
    virtual void ShowNewProject() = 0;
};

class BoardFiles
{
public:
    // typeFolders: where the definition files are, and with them the
    // types' starting values. Keeps model and view for its life.
    BoardFiles(ModemNetwork& model, BoardFilesView& view, const QStringList& typeFolders);
    ~BoardFiles();

    // With unsaved changes asks "Save changes ??"; false on Cancel (and when
    // Yes could not save), the board unchanged. Otherwise empties the board
    // and gives true.
    bool QuerySaveChanges();
    // New project or single setup: nothing after Cancel in the question.
    void StartNew();
    // Writes the network (project mode) or its modem (single-modem mode) and
    // clears Modified; false, with the reason shown, when nothing was written.
    bool SaveToFile(const QString& fileName);
    // Reads the file and, when it reads whole, replaces the board's modems
    // by its own; resetCounter starts the address counter at 1 first.
    bool LoadFromFile(const QString& fileName, bool resetCounter = false);
    // Open: the file chosen, "Save changes ??", then the file read and,
    // when it reads whole, taken; one that does not read changes nothing
    // more than the save behind Yes.
    void OpenFile();
    // Save under the present name, or Save as while there is none.
    void Save();
    // False when cancelled or the file could not be written.
    bool SaveAs();
    // The active modem's values from a modem data file, or into one.
    void LoadModemValues();
    void SaveModemValues();
    // The type's modem data file in the definition folder gives a new modem
    // its starting values.
    void ReadTypeDefaults(Modem* modem);

    // The mode's recent list from the program ini; called once.
    void ReadFileList();
    // The mode's file name becomes the latest file; the ini and the menu follow.
    void UpdateFileList();
    // A recent item: the file of path, as Open takes a chosen file.
    void OpenRecent(const QString& path);
    // The first show only: the latest file, or New when there is none.
    void OpenLatest();
    const RecentFiles& FileList() const { return *recent_; }

    // The caption of the mode: the single file, or the project and its file.
    QString Caption() const;
    // A single-modem board lost its modem: its file name starts afresh.
    void ForgetSingleFile();
    // A new project's name (8-bit text) proposes its file: the name with
    // ".kpf", spelt as the file system spells names. Not chosen by the user
    // yet, so the next Save asks.
    void ProposeProjectFile(const QByteArray& projectName);

    QByteArray ProjectFileName = "noname.kpf";
    QByteArray SingleFileName = "default.kof";
    QByteArray ModemFileName = "default.ksf";
    bool Named = false;

private:
    QString RunFileDialog(bool save, const QString& filter, const QString& suffix,
                          const QByteArray& proposed, const QString& title);
    QString RunModeFileDialog(bool save, const QString& title);
    bool SaveBeforeDiscard();
    // "Save changes ??" while there are changes, and the save behind Yes;
    // false on Cancel and when Yes wrote nothing. saved: a file was written.
    bool AskToSave(bool* saved = nullptr);
    bool ParseFile(const QString& fileName, ModemNetwork& parsed);
    void AdoptFile(ModemNetwork& parsed, const QString& fileName, bool resetCounter);
    void OpenChosen(const QString& fileName);
    QString ModeFileName() const;
    void SetModeFileName(const QString& fileName);

    ModemNetwork& model_;
    BoardFilesView& view_;
    QStringList typeFolders_;
    std::unique_ptr<RecentFiles> recent_;
    bool firstShow_ = true;
};
