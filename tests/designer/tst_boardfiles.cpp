// The board's file commands without a window: the commands over a plain
// network, a view that answers the file dialogs and records what it is asked
// to show, and files in a test folder.
#include "designer/files/boardfiles.h"
#include "designer/model/modemmodel.h"
#include "support/answerer.h"
#include "support/modemvalues.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
QByteArray Fixture(const QString& name)
{
    return ReadAll(TestDataPath(QStringLiteral("files/") + name));
}

// What one file dialog was asked to show.
struct Dialog {
    bool Save = false;
    QString Filter;
    QString Suffix;
    QString Proposed;
    QString Title;
};

class AnsweringView : public BoardFilesView
{
public:
    // The files the next dialogs choose, in order; none left: cancelled.
    QStringList choices;
    QList<Dialog> requests;
    QStringList calls;
    QString caption;

    // Notes the request first, then uses up one choice. A test that leads to two dialogs must
    // queue both files in the order the dialogs open; an empty string stands for a cancelled
    // dialog.
    QString RunFileDialog(bool save, const QString& filter, const QString& suffix,
                          const QString& proposed, const QString& title) override
    {
        requests << Dialog{save, filter, suffix, proposed, title};
        return choices.isEmpty() ? QString() : choices.takeFirst();
    }
    void DropFigures() override { calls << "drop"; }
    void ModemsReplaced() override { calls << "replaced"; }
    QPoint ViewCentre() const override { return QPoint(200, 150); }
    // Keeps just the latest caption and adds nothing to calls, so the exact lists of calls say
    // nothing about captions.
    void SetCaption(const QString& text) override { caption = text; }
    void FileListChanged() override { calls << "list"; }
    void DrawNetwork() override { calls << "draw"; }
    void ShowNewProject() override { calls << "new project"; }
};

struct Board {
    Board(bool single, const QStringList& folders) : files(net, view, folders)
    {
        // The mode must be set before the list is read, since projects and single modems have
        // separate lists in the ini file.
        net.SingleMode = single;
        files.ReadFileList();
    }
    // Members are built in the order they are declared. net and view must stay above files, which
    // is given references to both in the constructor.
    ModemNetwork net;
    AnsweringView view;
    BoardFiles files;
};
} // namespace

class TstBoardFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir types_;
    // Made anew for each test and each data row, so a file list written by one can't reach the
    // next. The folder types_ above lasts for the whole class instead.
    std::unique_ptr<TempProgramIni> ini_;
    std::unique_ptr<RecordingAnswerer> answers_;

    // Writes a file beside the test's ini file and returns its full path. An existing file of that
    // name is replaced.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = ini_->FilePath(name);
        WriteFile(path, bytes);
        return path;
    }
    // The constructor reads the file list at once, so a test that needs entries in it must write
    // the ini file before calling this.
    std::unique_ptr<Board> Make(bool single = false)
    {
        return std::make_unique<Board>(single, QStringList{types_.path()});
    }

private slots:
    void init()
    {
        ini_ = std::make_unique<TempProgramIni>();
        // Yes is the answer when nothing else is queued; one given with Push goes first.
        answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes);
    }
    void cleanup()
    {
        // Qt Test runs this even when a check has failed and left the test early, so the answerer
        // and the ini file don't stay behind for the next one.
        answers_.reset();
        ini_.reset();
    }

    // Open asks for a project, shows the file's network under its name and
    // makes it the latest file; Save writes the same bytes back; Save as
    // proposes the file in use.
    void openSaveAndSaveAs()
    {
        auto b = Make();
        const QString path = Put("numbering.kpf", Fixture("numbering.kpf"));
        // Switched on to show that opening a project switches it off again.
        b->net.MobileRoutes = true;
        b->view.choices << path;
        b->files.OpenFile();
        QCOMPARE(b->view.requests.size(), 1);
        // A reference into the list of requests: it is good only until the next dialog is added.
        const Dialog& open = b->view.requests[0];
        QVERIFY(!open.Save);
        QCOMPARE(open.Filter, QStringLiteral("Project files (*.kpf)"));
        QCOMPARE(open.Suffix, QStringLiteral("kpf"));
        QCOMPARE(open.Proposed, QStringLiteral("noname.kpf"));
        QCOMPARE(open.Title, QStringLiteral("Open project"));
        QCOMPARE(answers_->Texts(), QStringList());
        QCOMPARE(b->net.Count(), 3);
        // Three modems but a counter of 300: the counter follows from the file, not from the
        // number of modems, so new addresses go on after 300.
        QCOMPARE(b->net.ModemCounter, 300);
        QCOMPARE(b->net.ActiveModem, b->net.Master);
        QVERIFY(b->files.Named && !b->net.Modified && b->net.RoutesStale);
        QVERIFY(!b->net.MobileRoutes);
        // The figures are dropped before the modems are replaced, so that no figure is left for a
        // modem that is gone.
        QCOMPARE(b->view.calls, (QStringList{"drop", "replaced", "list"}));
        QCOMPARE(b->view.caption, "Project: plant | file: " + path);
        QCOMPARE(b->files.FileList().Slot(0), path);
        // The list is already in the ini file after the open; it doesn't wait for the program to
        // end.
        QVERIFY(ReadAll(ini_->Path()).contains("[File List]\r\nLatest=" + QFile::encodeName(path)));

        // Spoils the file on disk, so the comparison after Save can succeed only if Save really
        // wrote it.
        QVERIFY(WriteFile(path, "overwritten"));
        b->net.Modified = true;
        b->files.Save();
        // Still the one request from the open: a named file is saved without a dialog.
        QCOMPARE(b->view.requests.size(), 1);
        QCOMPARE(ReadAll(path), Fixture("numbering.kpf"));
        QVERIFY(!b->net.Modified);

        const QString copy = ini_->FilePath(QStringLiteral("copy.kpf"));
        b->view.choices << copy;
        QVERIFY(b->files.SaveAs());
        const Dialog& save = b->view.requests.last();
        QVERIFY(save.Save);
        QCOMPARE(save.Proposed, path);
        QCOMPARE(save.Title, QStringLiteral("Save project as"));
        QCOMPARE(ReadAll(copy), Fixture("numbering.kpf"));
        QCOMPARE(b->files.ProjectFileName, QFile::encodeName(copy));
        QCOMPARE(b->view.caption, "Project: plant | file: " + copy);
        // The copy has pushed the first file down from slot 0 to slot 1.
        QCOMPARE(b->files.FileList().Slot(1), path);
    }

    // "Save changes ??" with each answer, and the save dialog behind Yes.
    void questionBeforeDiscard_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("result");
        // The answer in this row is never asked for; an unchanged board may be discarded at once.
        QTest::newRow("no changes: no question") << false << int(MsgAnswer::Yes) << false << true;
        QTest::newRow("Cancel") << true << int(MsgAnswer::Cancel) << false << false;
        QTest::newRow("No") << true << int(MsgAnswer::No) << false << true;
        QTest::newRow("Yes, saved") << true << int(MsgAnswer::Yes) << true << true;
        // Cancelling the dialog counts as not saved, so the result is false and the board is kept.
        QTest::newRow("Yes, dialog cancelled") << true << int(MsgAnswer::Yes) << false << false;
    }
    void questionBeforeDiscard()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, result);
        auto b = Make();
        QVERIFY(b->files.LoadFromFile(Put("numbering.kpf", Fixture("numbering.kpf"))));
        b->net.Modified = modified;
        const QString target = ini_->FilePath(QStringLiteral("saved.kpf"));
        // With no choice queued, the dialog behind Yes is cancelled.
        if (chooseFile)
            b->view.choices << target;
        answers_->Push(MsgAnswer(answer));
        QCOMPARE(b->files.QuerySaveChanges(), result);
        QCOMPARE(answers_->Texts(), modified ? QStringList{"Save changes ??"} : QStringList());
        if (modified)
            QCOMPARE(answers_->Requests()[0].buttons, MsgButtons::YesNoCancel);
        // QuerySaveChanges does more than ask: when it returns true, it has already emptied the
        // network and cleared Modified. On false, all three modems and the flag remain.
        QCOMPARE(b->net.Count(), result ? 0 : 3);
        QCOMPARE(b->net.Modified, !result);
        // Where nothing was saved, the target doesn't exist, and ReadAll gives an empty array for
        // it.
        QCOMPARE(ReadAll(target), chooseFile ? Fixture("numbering.kpf") : QByteArray());
        const bool asked = answer == int(MsgAnswer::Yes) && modified;
        QCOMPARE(b->view.requests.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(b->view.requests[0].Title, QStringLiteral("Save project as"));
    }

    // A file that does not read and a recent file that is gone are reported
    // and change nothing; after Yes to the question only the save stands.
    void refusedFilesChangeNothing()
    {
        auto b = Make();
        const QString good = Put("numbering.kpf", Fixture("numbering.kpf"));
        QVERIFY(b->files.LoadFromFile(good));
        b->net.Modified = true;
        b->view.calls.clear();
        const QByteArray bytes = Fixture("numbering.kpf");
        // Five bytes short, so the file can't be read to its end.
        const QString bad = Put("bad.kpf", bytes.left(bytes.size() - 5));
        const QString corrupted =
            "Input file has been corrupted. Nothing was loaded; the board is unchanged.";
        b->view.choices << bad;
        answers_->Push(MsgAnswer::No);
        b->files.OpenFile();
        QCOMPARE(answers_->Texts(), (QStringList{"Save changes ??", corrupted}));
        // No call at all: the figures may be dropped only once the new file has been read in full.
        // After a No, QuerySaveChanges alone would have left an empty board.
        QCOMPARE(b->view.calls, QStringList());
        QCOMPARE(b->net.Count(), 3);
        QVERIFY(b->net.Modified);
        QCOMPARE(b->files.ProjectFileName, QFile::encodeName(good));

        answers_->Clear();
        const QString saved = ini_->FilePath(QStringLiteral("saved.kpf"));
        // The order shows the sequence: the dialog for opening comes first, then the question,
        // then the dialog for saving.
        b->view.choices << bad << saved;
        b->files.OpenFile();
        QCOMPARE(answers_->Texts(), (QStringList{"Save changes ??", corrupted}));
        QCOMPARE(ReadAll(saved), bytes);
        QCOMPARE(b->net.Count(), 3);
        QVERIFY(!b->net.Modified && b->files.Named);
        // The file in use is the one just saved, not the one that failed to open.
        QCOMPARE(b->files.ProjectFileName, QFile::encodeName(saved));
        QCOMPARE(b->view.caption, "Project: plant | file: " + saved);
        QCOMPARE(b->view.calls, QStringList());

        answers_->Clear();
        // Only the path is made; no such file is written.
        const QString gone = ini_->FilePath(QStringLiteral("gone.kpf"));
        b->files.OpenRecent(gone);
        QCOMPARE(answers_->Texts(), QStringList{"Project file " + gone + " has been removed from disk"});
        QCOMPARE(b->net.Count(), 3);
    }

    // Yes to "Save changes ??" on opening the file the board holds: the
    // file is read after the save, so the board shows the edits just saved
    // and the next Save keeps them. The same from the recent list, and for
    // single-modem files.
    void openAfterSavingTheSameFile_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("recent");
        QTest::newRow("project, File > Open") << false << false;
        QTest::newRow("project, recent item") << false << true;
        QTest::newRow("single modem, File > Open") << true << false;
        QTest::newRow("single modem, recent item") << true << true;
    }
    void openAfterSavingTheSameFile()
    {
        QFETCH(bool, single);
        QFETCH(bool, recent);
        auto b = Make(single);
        const QString path = single ? Put("one.kof", Fixture("single.kof"))
                                    : Put("numbering.kpf", Fixture("numbering.kpf"));
        QVERIFY(b->files.LoadFromFile(path));
        const int count = b->net.Count();
        // An edit: the first value of the first modem.
        Modem* first = b->net.Modems;
        // Must be a copy: ClearParameters on the next line removes the node it was taken from.
        const ParameterNode node = first->Parameters().front();
        first->ClearParameters(false);
        first->SetParameter(node.Kind, node.Class, "77", 1, true);
        const QByteArray edited = ParameterValues(*first);
        QVERIFY(edited.contains("=77;"));
        // The values were set directly on the modem, so the flag that leads to the question has to
        // be set by hand.
        b->net.Modified = true;
        // File > Open uses up two choices of the same path, one to open and one to save. A recent
        // item needs only the second.
        if (!recent)
            b->view.choices << path;
        b->view.choices << path; // the save dialog behind Yes
        answers_->Push(MsgAnswer::Yes);
        recent ? b->files.OpenRecent(path) : b->files.OpenFile();
        QCOMPARE(answers_->Texts(), QStringList{"Save changes ??"});
        const QByteArray written = ReadAll(path);
        QCOMPARE(b->net.Count(), count);
        // Goes through net.Modems again, because the open has replaced the modems and first may no
        // longer be used. Had the file been read before the save, the old value would show here in
        // place of 77.
        QCOMPARE(ParameterValues(*b->net.Modems), edited);
        QVERIFY(!b->net.Modified);
        b->files.Save();
        // Saving again must give the same bytes; a board with the old values would undo the edit
        // on disk here.
        QCOMPARE(ReadAll(path), written);
    }

    // The user is told that the chosen file is read-only, and nothing is taken over: the file
    // keeps its content, the board stays changed and unnamed, and the default name remains in use.
    void readOnlyTargetIsRefused()
    {
        auto b = Make();
        const QString locked = Put("locked.kpf", "kept");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
        b->net.Modified = true;
        b->view.choices << locked;
        QVERIFY(!b->files.SaveAs());
        QCOMPARE(answers_->Texts(), QStringList{"The file \"" + locked + "\" is read-only"});
        QCOMPARE(ReadAll(locked), QByteArray("kept"));
        QVERIFY(b->net.Modified && !b->files.Named);
        QCOMPARE(b->files.ProjectFileName, QByteArray("noname.kpf"));
    }

    // A single-modem file's modem stands in the middle of the view; the
    // default name makes Save ask for a file.
    void singleModemFile()
    {
        auto b = Make(true);
        const QString path = Put("one.kof", Fixture("single.kof"));
        b->view.choices << path;
        b->files.OpenFile();
        QCOMPARE(b->view.requests[0].Filter, QStringLiteral("Single modem files (*.kof)"));
        QCOMPARE(b->view.requests[0].Proposed, QStringLiteral("default.kof"));
        QCOMPARE(b->view.requests[0].Title, QStringLiteral("Open one modem setup"));
        QCOMPARE(b->net.Count(), 1);
        // The figure's middle lies 15 right of its corner and 25 below, so the corner stands at
        // (185, 125) for a centre of (200, 150).
        QCOMPARE(QPoint(b->net.Modems->GetX() + 15, b->net.Modems->GetY() + 25), QPoint(200, 150));
        QCOMPARE(b->view.caption, "Setup single modem : " + path);
        QVERIFY(ReadAll(ini_->Path()).contains("[One Modem File List]"));
        // Emptied so that the comparison proves that Save wrote the file.
        QVERIFY(WriteFile(path, ""));
        b->files.Save();
        QCOMPARE(ReadAll(path), Fixture("single.kof"));

        b->files.StartNew();
        QCOMPARE(b->view.caption, QStringLiteral("Setup single modem : default.kof"));
        QVERIFY(!b->view.calls.contains("new project"));
        // After StartNew the board has only its default name, so Save opens a dialog. No choice is
        // left, so the dialog is cancelled, and the request itself is what counts.
        b->files.Save();
        QCOMPARE(b->view.requests.size(), 2);
        QVERIFY(b->view.requests[1].Save);
        QCOMPARE(b->view.requests[1].Suffix, QStringLiteral("kof"));
    }

    // The first show opens the latest file, or starts a new project when it
    // is gone; only once.
    void latestOrNew()
    {
        const QString latest = Put("latest.kpf", Fixture("numbering.kpf"));
        // Written before Make, because the board reads the list when it is built.
        QVERIFY(WriteFile(ini_->Path(), "[File List]\r\nLatest=" + QFile::encodeName(latest) + "\r\n"));
        auto b = Make();
        b->files.OpenLatest();
        QCOMPARE(b->net.Count(), 3);
        QCOMPARE(b->files.ProjectFileName, QFile::encodeName(latest));
        QVERIFY(b->files.Named);

        QVERIFY(QFile::remove(latest));
        // A second board on the same ini file, which still names the file just removed.
        auto n = Make();
        // A value other than 0, to show that a new project starts the counter again.
        n->net.ModemCounter = 9;
        n->files.OpenLatest();
        QCOMPARE(n->view.calls, (QStringList{"draw", "new project"}));
        QVERIFY(!n->files.Named);
        QCOMPARE(n->net.ModemCounter, 0);
        QCOMPARE(n->files.ProjectFileName, QByteArray("noname.kpf"));
        // From here on, any call would mean that the second OpenLatest had done something.
        n->view.calls.clear();
        n->files.OpenLatest();
        QCOMPARE(n->view.calls, QStringList());
        // A latest file that is gone is passed over in silence, unlike one picked from the recent
        // list, which is reported.
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // Load and Save of the active modem's values: refused without a modem or
    // values, the dialogs propose the file last used, and a file of another
    // type changes nothing.
    void modemValues()
    {
        auto b = Make();
        b->files.LoadModemValues();
        b->files.SaveModemValues();
        QVERIFY(b->files.LoadFromFile(Put("numbering.kpf", Fixture("numbering.kpf"))));
        Modem* alpha = b->net.Modems;
        Modem* beta = alpha->Next;
        // A modem without any values: Save has nothing to write for it and refuses.
        auto* bare = new Modem;
        b->net.Append(bare);
        b->net.ActiveModem = bare;
        b->files.SaveModemValues();
        QCOMPARE(answers_->Texts(), (QStringList{"Select modem first", "Select modem first",
                                                 "Setup modems properties first"}));
        // All three refusals come before a dialog is opened.
        QCOMPARE(b->view.requests.size(), 0);

        const QString ksf = ini_->FilePath(QStringLiteral("alpha.ksf"));
        b->net.ActiveModem = alpha;
        b->view.choices << ksf;
        b->files.SaveModemValues();
        QCOMPARE(b->view.requests[0].Proposed, QStringLiteral("default.ksf"));
        QCOMPARE(b->view.requests[0].Title, QStringLiteral("Save modem data as"));
        QCOMPARE(b->files.ModemFileName, QFile::encodeName(ksf));

        answers_->Clear();
        b->net.ActiveModem = beta;
        const QByteArray betaBefore = ParameterValues(*beta);
        // One choice for each of the two loads below: first the file of another type, then the one
        // saved from Alpha.
        b->view.choices << Put("other.ksf", Fixture("other.ksf")) << ksf;
        b->files.LoadModemValues();
        QCOMPARE(answers_->Texts(), QStringList{"This modem doesn't match with requested file"});
        QCOMPARE(ParameterValues(*beta), betaBefore);
        // The dialog proposes the file that the save used, as ModemFileName still holds it.
        QCOMPARE(b->view.requests[1].Proposed, ksf);
        QCOMPARE(b->view.requests[1].Title, QStringLiteral("Open modem data"));
        b->net.Modified = false;
        b->files.LoadModemValues();
        // Beta has taken over Alpha's values but, as the next check shows, not its name.
        QCOMPARE(ParameterValues(*beta), ParameterValues(*alpha));
        QCOMPARE(beta->Name, QByteArray("Beta"));
        QVERIFY(b->net.Modified);
    }

    // A type's modem data file in the type folder gives a new modem its
    // values; a type name that could leave the folder reads nothing.
    void typeDefaults()
    {
        // The file is looked up as the modem's TypeFile with .ksf added, in the folder given to
        // the board.
        QVERIFY(WriteFile(QDir(types_.path()).filePath("rm100.ksf"), Fixture("lower.ksf")));
        auto b = Make();
        Modem m;
        m.TypeFile = "rm100";
        b->files.ReadTypeDefaults(&m);
        QCOMPARE(ParameterValues(m), QByteArray("B5=1;"));
        Modem other;
        other.TypeFile = "../rm100";
        b->files.ReadTypeDefaults(&other);
        QCOMPARE(ParameterValues(other), QByteArray());
        Modem unknown;
        // A type without a data file is no error: the modem stays without values and no message
        // appears.
        unknown.TypeFile = "rm200";
        b->files.ReadTypeDefaults(&unknown);
        QCOMPARE(ParameterValues(unknown), QByteArray());
        QCOMPARE(answers_->Texts(), QStringList());
        // A damaged one gives the new modem nothing and says so.
        QVERIFY(WriteFile(QDir(types_.path()).filePath("rm100.ksf"), Fixture("lower.ksf").chopped(2)));
        // A fresh modem, so the empty result shows that nothing from the damaged file was kept,
        // not even the part before the cut.
        Modem cut;
        cut.TypeFile = "rm100";
        b->files.ReadTypeDefaults(&cut);
        QCOMPARE(ParameterValues(cut), QByteArray());
        QCOMPARE(answers_->Texts(),
                 QStringList{"Input file has been corrupted. Nothing was loaded; the modem's values are unchanged."});
        QCOMPARE(answers_->Icons(), QList<MsgIcon>{MsgIcon::Warning});
        // The folder is shared by all tests of this class, so the damaged file must not stay in
        // it.
        QFile::remove(QDir(types_.path()).filePath("rm100.ksf"));
    }
};

QTEST_GUILESS_MAIN(TstBoardFiles)
#include "tst_boardfiles.moc"
