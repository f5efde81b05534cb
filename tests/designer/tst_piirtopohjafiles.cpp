// The drawing board's file commands offscreen: Open, Save, Save as and the
// save step of "Save changes ??", Load and Save of a modem's values, a
// type's starting values, and the recent-file lists in the File menu.
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "designer/files/projectfile.h"
#include "designer/files/recentfiles.h"
#include "platform/ini.h"
#include "support/answerer.h"
#include "support/modemvalues.h"
#include "support/fifoguard.h"
#include "support/recordingpainter.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"
#include "ui_kuva.h"

#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <memory>

namespace
{
QByteArray Fixture(const QString& name)
{
    return ReadAll(TestDataPath(QStringLiteral("files/") + name));
}

// Answers the board's next file dialog: accepts path, or cancels when empty.
void AnswerDialog(Tpiirtopohja* board, const char* name, const QString& path)
{
    QTimer::singleShot(0, board, [board, name, path] {
        auto* d = board->findChild<QFileDialog*>(QString::fromLatin1(name));
        QVERIFY(d);
        QVERIFY(d->isVisible());
        if (path.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
}
} // namespace

class TstPiirtopohjaFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir kmf_;
    std::unique_ptr<TempProgramIni> ini_;
    std::unique_ptr<RecordingAnswerer> answers_;
    QPointer<Tpiirtopohja> board_;

    Tpiirtopohja* Open(bool single)
    {
        board_ = new Tpiirtopohja(single);
        board_->resize(800, 600);
        board_->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return board_;
    }
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = ini_->FilePath(name);
        WriteFile(path, bytes);
        return path;
    }
    // Opens a copy of the fixture through File > Open.
    QString OpenProject(const QString& fixture)
    {
        const QString path = Put(fixture, Fixture(fixture));
        AnswerDialog(board_, "OpenDialog1", path);
        board_->Form()->Avaa1->trigger();
        return path;
    }

private slots:
    void initTestCase()
    {
        const QString data = qEnvironmentVariable("KELVAT_TEST_DATA");
        QVERIFY(QFile::copy(data + "/kmf/rm100.kmf", kmf_.filePath("rm100.kmf")));
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
    }

    void init()
    {
        ini_ = std::make_unique<TempProgramIni>();
        answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes);
    }

    void cleanup()
    {
        if (board_) {
            board_->Modified = false;
            delete board_;
        }
        answers_.reset();
        ini_.reset();
        QFile::remove(kmf_.filePath("rm100.ksf"));
    }

    // Open shows the file's network and names it everywhere; Save writes
    // the same bytes back.
    void openThenSaveGivesTheSameBytes()
    {
        Tpiirtopohja* b = Open(false);
        const QString path = OpenProject("numbering.kpf");
        QCOMPARE(answers_->Texts(), QStringList());
        QCOMPARE(b->Count(), 3);
        QCOMPARE(b->windowTitle(), "Project: plant | file: " + path);
        QVERIFY(b->Named && !b->Modified && b->RoutesStale);
        QCOMPARE(b->ActiveModem, b->Master);
        QCOMPARE(b->ModemCounter, 300);
        QCOMPARE(b->FigureOf(b->Modems)->GetName(), QByteArray("Alpha"));
        QCOMPARE(b->FileList().Slot(0), path);
        QVERIFY(ReadAll(ini_->Path()).contains("[File List]\r\nLatest=" + QFile::encodeName(path)));
        QVERIFY(WriteFile(path, "overwritten"));
        b->Modified = true;
        b->Form()->Tallenna1->trigger();
        QCOMPARE(ReadAll(path), Fixture("numbering.kpf"));
        QVERIFY(!b->Modified);
    }

    // A file that does not read is reported after the question and costs
    // nothing: the old network, its name, caption and list stay.
    void damagedFileLeavesTheBoard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString corrupted = QStringLiteral(
            "Input file has been corrupted. Nothing was loaded; the board is unchanged.");
        const QByteArray numbering = Fixture("numbering.kpf");
        QTest::newRow("cut inside a record") << numbering.left(numbering.size() - 5) << corrupted;
        QTest::newRow("header length 200") << Fixture("longheader.kpf") << corrupted;
        QTest::newRow("network ID length 128") << Fixture("negativenetid.kpf") << corrupted;
        // Header and block of empty.kpf, then the last record of numbering.kpf.
        const QByteArray record = numbering.mid(Fixture("numbering.kpf.bounds").split('\n')[2].toInt());
        QTest::newRow("32768 modems") << Fixture("empty.kpf") + record.repeated(32768)
                                      << QStringLiteral("A project holds at most 32767 modems");
    }
    void damagedFileLeavesTheBoard()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Tpiirtopohja* b = Open(false);
        const QString good = OpenProject("numbering.kpf");
        b->Modified = true;
        const QString bad = Put("bad.kpf", bytes);
        // No keeps the save dialog away.
        answers_->Push(MsgAnswer::No);
        answers_->Clear();
        AnswerDialog(b, "OpenDialog1", bad);
        b->Form()->Avaa1->trigger();
        QCOMPARE(answers_->Texts(), (QStringList{"Save changes ??", message}));
        QCOMPARE(answers_->Icons(), (QList<MsgIcon>{MsgIcon::Warning, MsgIcon::Warning}));
        QCOMPARE(b->Count(), 3);
        QVERIFY(b->Modified);
        QCOMPARE(b->ProjectFileName, QFile::encodeName(good));
        QCOMPARE(b->FileList().Slot(0), good);
        QVERIFY(b->windowTitle().endsWith(good));
    }

    // Opening a project, from the menu or the recent list, turns mobile-route
    // mode off, not only its check mark: the mobile is hidden again and the
    // board draws its normal route, solid.
    void openingEndsMobileRoutes_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("File > Open") << true;
        QTest::newRow("recent item") << false;
    }
    void openingEndsMobileRoutes()
    {
        QFETCH(bool, fromMenu);
        Tpiirtopohja* b = Open(false);
        const QString second = OpenProject("numbering.kpf");
        OpenProject("empty.kpf");
        QCOMPARE(b->FileListItems().size(), 1);
        b->Form()->MobileRoutes1->trigger();
        QVERIFY(b->MobileRoutesMode());
        if (fromMenu) {
            AnswerDialog(b, "OpenDialog1", second);
            b->Form()->Avaa1->trigger();
        } else {
            b->FileListItems()[0]->trigger();
        }
        QCOMPARE(b->Count(), 3);
        QVERIFY(!b->MobileRoutesMode());
        QVERIFY(!b->Form()->MobileRoutes1->isChecked());
        const Modem* mobile = b->Modems->Next->Next;
        QVERIFY(mobile->IsMobile);
        QVERIFY(b->FigureOf(mobile)->isHidden());
        RecordingDevice device;
        {
            QPainter p(&device);
            b->PaintNetwork(p);
        }
        const auto routes = device.Shapes(RecordedShape::Path);
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes[0].pen.style(), Qt::SolidLine);
    }

    // A named pipe chosen in File > Open or Modem > Load is not opened (the
    // open would wait for a writer): the reason is shown, nothing changes.
    void namedPipeIsRefused_data()
    {
        QTest::addColumn<bool>("modemData");
        QTest::newRow("File > Open project") << false;
        QTest::newRow("Modem > Load") << true;
    }
    void namedPipeIsRefused()
    {
        QFETCH(bool, modemData);
        Tpiirtopohja* b = Open(false);
        const QString good = OpenProject("numbering.kpf");
        const QByteArray before = ParameterValues(*b->Modems);
        b->ActiveModem = b->Modems;
        const QString path = ini_->FilePath(modemData ? QStringLiteral("pipe.ksf")
                                                      : QStringLiteral("pipe.kpf"));
        FifoGuard pipe(path);
        QVERIFY(pipe.Made());
        answers_->Push(MsgAnswer::No);
        answers_->Clear();
        AnswerDialog(b, "OpenDialog1", path);
        (modemData ? b->Form()->Lataa1 : b->Form()->Avaa1)->trigger();
        QCOMPARE(answers_->Texts(),
                 QStringList{"Cannot open file \"" + path + "\": Not a regular file"});
        QCOMPARE(pipe.Opened(), 0);
        QCOMPARE(b->Count(), 3);
        QCOMPARE(ParameterValues(*b->Modems), before);
        QCOMPARE(b->FileList().Slot(0), good);
    }

    // Save as refuses a file without any write bit, for root too, and keeps
    // it as it was; a file with one is replaced and keeps its mode.
    void saveAsRespectsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("0444 read-only") << 0444 << false;
        QTest::newRow("0640") << 0640 << true;
    }
    void saveAsRespectsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, saved);
        Tpiirtopohja* b = Open(false);
        OpenProject("numbering.kpf");
        const QString target = Put(QStringLiteral("target.kpf"), "old");
        const QByteArray name = QFile::encodeName(target);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        answers_->Clear();
        QTimer::singleShot(0, b, [b] {
            // The dialog's own question about replacing the file is not ours.
            if (auto* d = b->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")))
                d->setOption(QFileDialog::DontConfirmOverwrite);
        });
        AnswerDialog(b, "SaveDialog1", target);
        QCOMPARE(b->Tallennanimell1Click(), saved);
        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        ::chmod(name.constData(), 0600);
        if (saved) {
            QCOMPARE(answers_->Texts(), QStringList());
            QCOMPARE(ReadAll(target), Fixture("numbering.kpf"));
        } else {
            QCOMPARE(answers_->Texts(), QStringList{"The file \"" + target + "\" is read-only"});
            QCOMPARE(ReadAll(target), QByteArray("old"));
            QVERIFY(b->ProjectFileName != name);
        }
    }

    void saveChangesQuestion_data()
    {
        QTest::addColumn<bool>("chooseFile");
        QTest::newRow("file chosen: saved, then emptied") << true;
        QTest::newRow("dialog cancelled: board kept") << false;
    }
    void saveChangesQuestion()
    {
        QFETCH(bool, chooseFile);
        Tpiirtopohja* b = Open(false);
        OpenProject("numbering.kpf");
        b->Modified = true;
        const QString target = ini_->FilePath(QStringLiteral("saved.kpf"));
        AnswerDialog(b, "SaveDialog1", chooseFile ? target : QString());
        answers_->Clear();
        b->NewClick();
        QCOMPARE(answers_->Texts(), QStringList{"Save changes ??"});
        QCOMPARE(answers_->Requests()[0].buttons, MsgButtons::YesNoCancel);
        if (chooseFile) {
            QCOMPARE(ReadAll(target), Fixture("numbering.kpf"));
            QCOMPARE(b->Count(), 0);
        } else {
            QVERIFY(!QFile::exists(target));
            QCOMPARE(b->Count(), 3);
            QVERIFY(b->Modified);
        }
    }

    // A save that fails says why; the board stays modified under its old
    // name and the list is not touched.
    void failedSaveChangesNothing()
    {
        Tpiirtopohja* b = Open(false);
        const QString path = OpenProject("numbering.kpf");
        b->Modified = true;
        answers_->Clear();
        AnswerDialog(b, "SaveDialog1", ini_->FilePath(QStringLiteral("none/x.kpf")));
        QVERIFY(!b->Tallennanimell1Click());
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(answers_->Texts()[0].contains(QStringLiteral("none/x.kpf")));
        QVERIFY(b->Modified);
        QCOMPARE(b->ProjectFileName, QFile::encodeName(path));
        QCOMPARE(b->FileList().Slot(0), path);
    }

    // A project that was never named saves through Save as; the project
    // name over the limit is refused with nothing written.
    void unnamedSaveAsksForAFile()
    {
        Tpiirtopohja* b = Open(false);
        b->Project.Name = "plant";
        b->ProjectFileName = "plant.kpf";
        const QString target = ini_->FilePath(QStringLiteral("plant.kpf"));
        QTimer::singleShot(0, b, [b] {
            auto* d = b->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
            QVERIFY(d && d->windowTitle() == QStringLiteral("Save project as"));
            QCOMPARE(d->defaultSuffix(), QStringLiteral("kpf"));
            d->reject();
        });
        b->Form()->Tallenna1->trigger();
        QVERIFY(!b->Named);
        b->Project.Name = QByteArray(80, 'n');
        AnswerDialog(b, "SaveDialog1", target);
        answers_->Clear();
        b->Form()->Tallenna1->trigger();
        QVERIFY(!QFile::exists(target));
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(!b->Named);
    }

    void singleModemFile()
    {
        Tpiirtopohja* b = Open(true);
        const QString path = Put("one.kof", Fixture("single.kof"));
        AnswerDialog(b, "OpenDialog1", path);
        b->Form()->Avaa1->trigger();
        QCOMPARE(b->Count(), 1);
        QCOMPARE(b->windowTitle(), "Setup single modem : " + path);
        const QSize middle = b->Scroller()->viewport()->size() / 2;
        QCOMPARE(QPoint(b->Modems->GetX() + 15, b->Modems->GetY() + 25),
                 QPoint(middle.width(), middle.height()));
        QVERIFY(ReadAll(ini_->Path()).contains("[One Modem File List]"));
        QVERIFY(WriteFile(path, ""));
        b->Form()->Tallenna1->trigger();
        QCOMPARE(ReadAll(path), Fixture("single.kof"));
    }

    // Values saved from one modem load into another of the same type; a
    // file of another type, a damaged and an empty file change nothing.
    void modemData()
    {
        Tpiirtopohja* b = Open(false);
        OpenProject("numbering.kpf");
        Modem* alpha = b->Modems;
        Modem* beta = alpha->Next;
        const QByteArray betaBefore = ParameterValues(*beta);
        const QString ksf = ini_->FilePath(QStringLiteral("alpha.ksf"));
        b->ActiveModem = alpha;
        AnswerDialog(b, "SaveDialog1", ksf);
        b->Form()->Tallenna2->trigger();
        QCOMPARE(b->ModemFileName, QFile::encodeName(ksf));
        QVERIFY(ReadAll(ksf).startsWith(QByteArray("S\x05" "0RM100B\x02" "512")));

        const QByteArray damaged = ReadAll(ksf).chopped(2);
        const struct {
            const char* name;
            QByteArray bytes;
            const char* message;
        } refused[] = {
            {"other.ksf", Fixture("other.ksf"), "This modem doesn't match with requested file"},
            {"cut.ksf", damaged,
             "Input file has been corrupted. Nothing was loaded; the modem's values are unchanged."},
            {"empty.ksf", QByteArray(), "is empty"},
        };
        b->ActiveModem = beta;
        for (const auto& r : refused) {
            answers_->Clear();
            AnswerDialog(b, "OpenDialog1", Put(QString::fromLatin1(r.name), r.bytes));
            b->Form()->Lataa1->trigger();
            QCOMPARE(answers_->Texts().size(), 1);
            QVERIFY2(answers_->Texts()[0].contains(QString::fromLatin1(r.message)), r.name);
            QCOMPARE(answers_->Icons(), QList<MsgIcon>{MsgIcon::Warning});
            QCOMPARE(ParameterValues(*beta), betaBefore);
        }
        b->Modified = false;
        AnswerDialog(b, "OpenDialog1", ksf);
        b->Form()->Lataa1->trigger();
        QCOMPARE(ParameterValues(*beta), ParameterValues(*alpha));
        QCOMPARE(beta->Name, QByteArray("Beta"));
        QCOMPARE(beta->ModemAddress, uint16_t(200));
        QVERIFY(b->Modified);
        for (const ParameterNode& n : beta->Parameters())
            QCOMPARE(n.Flag, uint8_t(1));
    }

    void modemDataNeedsAModem()
    {
        Tpiirtopohja* b = Open(false);
        b->Form()->Lataa1->trigger();
        b->Form()->Tallenna2->trigger();
        Modem* m = b->MakeModem(10, 10);
        b->Append(m);
        b->ActiveModem = m;
        b->Form()->Tallenna2->trigger();
        QCOMPARE(answers_->Texts(), (QStringList{"Select modem first", "Select modem first",
                                                 "Setup modems properties first"}));
        QVERIFY(!b->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
    }

    // Names of files and folders are the system's: a new project named
    // "P\xf6rssi" (8-bit text) proposes "P\u00f6rssi.kpf" in the caption,
    // the save and the open dialog, and that file is written.
    void newProjectNameProposesItsFile()
    {
        Tpiirtopohja* b = Open(false);
        const QString file = QString::fromUtf8("P\xc3\xb6rssi.kpf");
        b->Project.Name = "P\xf6rssi";
        b->SetProjectName(b->Project.Name);
        QCOMPARE(b->windowTitle(), QString::fromUtf8("Project: P\xc3\xb6rssi | file: ") + file);
        const QString target = ini_->FilePath(file);
        QStringList proposed;
        const auto answer = [&](const char* name, const QString& choice) {
            QTimer::singleShot(0, b, [&, b, name, choice] {
                auto* d = b->findChild<QFileDialog*>(QString::fromLatin1(name));
                QVERIFY(d);
                proposed << QFileInfo(d->selectedFiles().value(0)).fileName();
                if (choice.isEmpty()) {
                    d->reject();
                    return;
                }
                d->selectFile(choice);
                QMetaObject::invokeMethod(d, "accept");
            });
        };
        answer("SaveDialog1", target);
        b->Form()->Tallenna1->trigger();
        QVERIFY(QDir(QFileInfo(target).path()).entryList().contains(file));
        QCOMPARE(b->windowTitle(), QString::fromUtf8("Project: P\xc3\xb6rssi | file: ") + target);
        QCOMPARE(b->FileList().Slot(0), target);
        answer("OpenDialog1", QString());
        b->Form()->Avaa1->trigger();
        QCOMPARE(proposed, QStringList({file, file}));
    }

    // A single-modem file in a folder "Ty\u00f6" is named as it is in the
    // caption and the recent list, and the ini keeps the system's bytes.
    void singleFileInNonAsciiFolder()
    {
        Tpiirtopohja* b = Open(true);
        QVERIFY(QDir().mkpath(ini_->FilePath(QString::fromUtf8("Ty\xc3\xb6"))));
        const QString path = Put(QString::fromUtf8("Ty\xc3\xb6/one.kof"), Fixture("single.kof"));
        AnswerDialog(b, "OpenDialog1", path);
        b->Form()->Avaa1->trigger();
        QCOMPARE(b->Count(), 1);
        QCOMPARE(b->windowTitle(), "Setup single modem : " + path);
        QCOMPARE(b->FileList().Slot(0), path);
        QVERIFY(ReadAll(ini_->Path()).contains("Latest=" + path.toUtf8() + "\r\n"));
    }

    // A project of 1,000 modems of two alternating types without their
    // definition files shows one box per type, at every opening.
    void missingTypesReportedOncePerOpening()
    {
        ModemNetwork net;
        for (int i = 0; i < 1000; ++i) {
            auto* m = new Modem;
            m->TypeFile = i % 2 ? "SIM500" : "SIM400";
            m->ModemAddress = uint16_t(i + 1);
            net.Append(m);
        }
        QByteArray bytes;
        QVERIFY(ProjectFile::Encode(net, false, "Kelvat 3", bytes, nullptr));
        const QString path = Put(QStringLiteral("thousand.kpf"), bytes);
        Tpiirtopohja* b = Open(false);
        const QStringList once = {"Cannot open file \"" + kmf_.filePath("SIM400.kmf") + '"',
                                  "Cannot open file \"" + kmf_.filePath("SIM500.kmf") + '"'};
        for (int opening = 0; opening < 2; ++opening) {
            answers_->Clear();
            AnswerDialog(b, "OpenDialog1", path);
            b->Form()->Avaa1->trigger();
            QCOMPARE(answers_->Texts(), once);
            QCOMPARE(b->Count(), 1000);
        }
    }

    // A type's modem data file beside its definition file gives every new
    // modem of the type its values.
    void newModemTakesTypeDefaults()
    {
        QVERIFY(WriteFile(kmf_.filePath("rm100.ksf"), Fixture("lower.ksf")));
        Tpiirtopohja* b = Open(false);
        b->Form()->UusiModeemi1->actions().value(0)->trigger();
        QVERIFY(b->CurrentModem);
        QCOMPARE(ParameterValues(*b->CurrentModem), QByteArray("B5=1;"));
    }

    // File > Open of the project on the board with unsaved edits, Yes, and
    // the same file chosen to save in: the board shows the edits just saved,
    // and the next Save writes them again.
    void openTheSavedFileShowsTheEdits()
    {
        Tpiirtopohja* b = Open(false);
        const QString path = OpenProject("numbering.kpf");
        b->Modems->Name = "Edited";
        b->FigureOf(b->Modems)->SetName("Edited");
        b->Modified = true;
        answers_->Push(MsgAnswer::Yes);
        answers_->Clear();
        QTimer::singleShot(0, b, [b, path] {
            auto* open = b->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
            QVERIFY(open);
            open->selectFile(path);
            // The question and the save dialog come once the open dialog is gone.
            QTimer::singleShot(0, b, [b, path] {
                auto* save = b->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
                QVERIFY(save && save->isVisible());
                save->setOption(QFileDialog::DontConfirmOverwrite);
                save->selectFile(path);
                QMetaObject::invokeMethod(save, "accept");
            });
            QMetaObject::invokeMethod(open, "accept");
        });
        b->Form()->Avaa1->trigger();
        QCOMPARE(answers_->Texts(), QStringList{"Save changes ??"});
        QCOMPARE(b->Count(), 3);
        QCOMPARE(b->FigureOf(b->Modems)->GetName(), QByteArray("Edited"));
        QVERIFY(!b->Modified);
        const QByteArray saved = ReadAll(path);
        QVERIFY(saved.contains("Edited"));
        QVERIFY(WriteFile(path, "overwritten"));
        b->Form()->Tallenna1->trigger();
        QCOMPARE(ReadAll(path), saved);
    }

    // Slots 1..5 are File menu items carrying their path; a missing file is
    // reported and the list kept; the first show opens the latest file.
    void recentItems()
    {
        const QString latest = Put("latest.kpf", Fixture("numbering.kpf"));
        const QString gone = ini_->FilePath(QStringLiteral("R&D.kpf"));
        {
            IniFile ini(ini_->Path());
            QVERIFY(ini.WriteString(QByteArray("File List"), QByteArray("Latest"), QFile::encodeName(latest)));
            QVERIFY(ini.WriteString(QByteArray("File List"), QByteArray("File1"), QFile::encodeName(gone)));
        }
        Tpiirtopohja* b = Open(false);
        QTRY_COMPARE(b->Count(), 3);
        QCOMPARE(b->ProjectFileName, QFile::encodeName(latest));
        QCOMPARE(b->FileListItems().size(), 1);
        QAction* item = b->FileListItems()[0];
        QVERIFY(b->Form()->Tiedosto1->actions().contains(item));
        QCOMPARE(item->text(), QString(gone).replace("&", "&&"));
        QCOMPARE(item->statusTip(), "File 1 " + gone);
        const QByteArray before = ReadAll(ini_->Path());
        item->trigger();
        QCOMPARE(answers_->Texts(), QStringList{"Project file " + gone + " has been removed from disk"});
        QCOMPARE(answers_->Icons(), QList<MsgIcon>{MsgIcon::Warning});
        QCOMPARE(ReadAll(ini_->Path()), before);
        QVERIFY(WriteFile(gone, Fixture("empty.kpf")));
        item->trigger();
        QCOMPARE(b->Count(), 0);
        QCOMPARE(b->FileList().Slot(0), gone);
        QCOMPARE(b->FileList().Slot(1), latest);
        QCOMPARE(b->FileListItems().size(), 1);
        QCOMPARE(b->FileListItems()[0]->statusTip(), "File 1 " + latest);
    }
};

QTEST_MAIN(TstPiirtopohjaFiles)
#include "tst_piirtopohjafiles.moc"
