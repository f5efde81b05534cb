// The property table window offscreen on a drawing board with the definition
// files of tests/data/props: tabs and grids by type, Select all and Copy on
// the clipboard, the export file byte for byte, double-click, the rebuild
// after OK, and printing to PDF read back with pdftotext -layout.
#include "designer/dialogs/arvotaulu.h"
#include "designer/board/boardprint.h"
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/files/modemrecord.h"
#include "designer/board/piirtopohja.h"
#include "host/printchoice.h"
#include "shell/pohja.h"
#include "designer/model/modemtypes.h"
#include "support/answerer.h"
#include "support/recordingboardview.h"
#include "support/testnetwork.h"
#include "support/environmentguard.h"
#include "support/pty.h"
#include "support/testfiles.h"
#include "ui_arvotaulu.h"
#include "ui_kuva.h"
#include "ui_omi.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
// Runs a program and returns its standard output as text. A program that does not start, takes
// longer than 30 seconds or exits with a code other than 0 gives an empty string, so a caller's
// check on the text fails instead of hanging.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Each test begins with a new answerer from init() and builds its own board through Open() or
// MainWindowWithBoard(), or a bare model in overTheModel(). cleanup() then removes the table, the
// board and the answerer in that order. The folder dir_ is shared by all tests, so a file written
// by one is still there for the next.
class TstArvotaulu : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<RecordingAnswerer> answers_;
    // Set by Open() or MainWindowWithBoard(). It is a guarded pointer because the board can go
    // before cleanup() runs, for instance with its main window, and it then reads as null instead
    // of being deleted twice.
    QPointer<Tpiirtopohja> board_;

    Tpiirtopohja* Open()
    {
        board_ = new Tpiirtopohja(false);
        board_->resize(800, 600);
        board_->show();
        if (!QTest::qWaitForWindowExposed(board_))
            qWarning("board not exposed");
        // The properties window is not there as soon as the board is exposed, so the event loop
        // runs in steps of 10 ms, about one second at most, until the global pointer is set.
        // okRebuildsTable and doubleClickOpensModem use that window without a further check.
        for (int i = 0; i < 100 && !ominaisuus; ++i)
            QTest::qWait(10);
        // Messages recorded while the board opened are dropped, so the counts in the tests cover
        // just what the tests themselves cause.
        answers_->Clear();
        return board_;
    }

    // Puts a modem on the board and numbers it after the append. On an empty board the addresses
    // run 1, 2, 3, so Network() gives A1 address 1, B1 address 2 and A2 address 3;
    // copyAndSelectAll expects that 2 in its text.
    Modem* Add(const QByteArray& type, const QByteArray& name)
    {
        Modem* m = board_->MakeModem(100, 100);
        m->TypeFile = type;
        m->Name = name;
        board_->Append(m);
        m->ModemAddress = board_->NextAddress();
        return m;
    }

    // A1 (px), B1 (tri), A2 (px), with values in the tri modem.
    void Network()
    {
        // The two px modems stand on either side of the tri modem, so the grids have to collect
        // modems by type and not by their neighbours in the list. In the tri grid parameter B5
        // appears as "Power:" and W0 as "Timeout:".
        Add("px", "A1");
        Modem* b = Add("tri", "B1");
        b->TerminalAddress = "7";
        b->SetParameter('B', '5', "42", 1, true);
        b->SetParameter('W', '0', "1000", 0, true);
        Add("px", "A2");
    }

    // A main window with its settings in dir, shown, with a project board
    // opened by its command (board_); null when it did not show.
    std::unique_ptr<TPohjafrm> MainWindowWithBoard(const QTemporaryDir& dir)
    {
        // Both variables are set before the main window is constructed, so that its settings come
        // from the caller's folder. The caller declares that folder before the window, and it
        // therefore outlives it.
        qputenv("KELVAT_INI", dir.filePath("prog.ini").toLocal8Bit());
        qputenv("KELVAT_INSTALL", dir.filePath("none.ini").toLocal8Bit());
        auto main = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        Pohjafrm = main.get();
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return nullptr;
        main->OpenDrawingBoard(false);
        // OpenDrawingBoard leaves the new board in the global pointer. It is copied to board_ so
        // that the helpers and cleanup() work on it as they do after Open().
        board_ = piirtopohja.data();
        QCoreApplication::processEvents();
        return main;
    }

    // Goes through the board's own command, which creates the table or brings back the open one,
    // and returns the global pointer that the command leaves set.
    Tarvotaulu* Table()
    {
        board_->Arvotaulu1Click();
        return arvotaulu;
    }

    // What the table's export says of each tab: its "Modem type" line, its
    // names and its "Power:" row, joined by "|"; empty when nothing is written.
    QString Shown(Tarvotaulu* t)
    {
        // The old file has to go first. With no tabs SaveAsText returns true and writes nothing,
        // so a file left from an earlier call would be read as the present state.
        const QString path = dir_.filePath("shown.txt");
        QFile::remove(path);
        if (!t->SaveAsText(path))
            return QStringLiteral("not written");
        QStringList lines;
        // The tabs between the columns stay in the kept lines. The network of Network() gives
        // "Modem type px|Name:\tA1\tA2|Power:\t0\t0|Modem type tri|Name:\tB1|Power:\t42".
        for (const QString& line : QString::fromLatin1(ReadAll(path)).split("\r\n"))
            if (line.startsWith("Modem type ") || line.startsWith("Name:") ||
                line.startsWith("Power:"))
                lines << line;
        return lines.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"px", "tri"})
            QVERIFY(QFile::copy(TestDataPath(QStringLiteral("props/%1.kmf").arg(name)),
                                dir_.filePath(QStringLiteral("%1.kmf").arg(name))));
        // Has to be set before the first board opens, so that the modem types are looked up in the
        // folder that holds just px and tri. overTheModel passes the same folder directly.
        qputenv("KELVAT_KMF_DIR", dir_.path().toLocal8Bit());
    }

    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes); }

    void cleanup()
    {
        // The table goes before the board it shows, and the answerer goes last, so it is still in
        // place while the two windows are destroyed. Deleting a null pointer does nothing, which
        // covers tests whose table has already closed.
        delete arvotaulu.data();
        if (board_) {
            board_->Modified = false;
            delete board_;
        }
        answers_.reset();
    }

    void tabsAndGrids()
    {
        Open();
        Network();
        Tarvotaulu* t = Table();
        QVERIFY(t && t->isVisible());
        QCOMPARE(t->windowTitle(), QStringLiteral("Parameter info of all modems."));
        QTabBar* tabs = t->Form()->valilehdet;
        QVERIFY(tabs->isVisible());
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("px"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("tri"));
        QTableWidget* px = t->Grid(0);
        QCOMPARE(px->columnCount(), 3);
        // The first three rows are the name, the terminal address and the modem address; the
        // type's own properties start at row 3. Column 0 holds the labels, so the modems start at
        // column 1.
        QCOMPARE(px->rowCount(), 3 + 6); // no factory rows at level 0
        QCOMPARE(px->item(0, 1)->text(), QStringLiteral("A1"));
        QCOMPARE(px->item(0, 2)->text(), QStringLiteral("A2"));
        QCOMPARE(px->item(5, 0)->text(), QStringLiteral("Channel:"));
        QCOMPARE(px->item(5, 1)->text(), QStringLiteral("Single"));
        // The label column and the name row share one background: label cell (1, 0) matches name
        // cell (0, 2), while value cell (1, 1) differs from the corner.
        QVERIFY(px->item(0, 0)->background() != px->item(1, 1)->background());
        QCOMPARE(px->item(1, 0)->background(), px->item(0, 2)->background());
        QCOMPARE(t->Grid(1)->columnCount(), 2);
        QCOMPARE(t->Grid(1)->item(3, 1)->text(), QStringLiteral("42"));
        // No text wider than its column.
        for (int k = 0; k < 2; ++k)
            for (int r = 0; r < t->Grid(k)->rowCount(); ++r)
                for (int c = 0; c < t->Grid(k)->columnCount(); ++c)
                    QVERIFY(t->Grid(k)->columnWidth(c) >
                            t->Grid(k)->fontMetrics().horizontalAdvance(t->Grid(k)->item(r, c)->text()));
        // The tab bar and the stack of grids are separate widgets. Choosing a tab must bring up
        // the grid with the same index.
        tabs->setCurrentIndex(1);
        QCOMPARE(t->Form()->taulut->currentWidget(), t->Grid(1));

        // One table at a time: the command brings back the open one.
        QCOMPARE(Table(), t);
        QCOMPARE(answers_->Texts(), QStringList());
    }

    void emptyBoardAndRebuild()
    {
        Open();
        Tarvotaulu* t = Table();
        QCOMPARE(t->TabCount(), 0);
        QVERIFY(!t->Form()->valilehdet->isVisible());
        // Copy and Select all must cope with having no current grid.
        t->Copy1Click();
        t->Selectall1Click();
        // Having nothing to export counts as success and not as a failure, but no file is created.
        QVERIFY(t->SaveAsText(dir_.filePath("nothing.txt")));
        QVERIFY(!QFile::exists(dir_.filePath("nothing.txt")));

        Network();
        // Network() writes the addresses and B1's values after the modems are appended, so the
        // rebuild is asked for here, once the modems are complete.
        t->RebuildTables();
        QCOMPARE(t->TabCount(), 2);
        QVERIFY(t->Form()->valilehdet->isVisible());
        board_->ClearModems();
        t->RebuildTables();
        QCOMPARE(t->TabCount(), 0);
        QCOMPARE(t->Form()->taulut->count(), 0);
        QCOMPARE(t->Form()->valilehdet->count(), 0);
        QVERIFY(!t->Form()->valilehdet->isVisible());
    }

    void copyAndSelectAll()
    {
        Open();
        Network();
        Tarvotaulu* t = Table();
        t->Form()->valilehdet->setCurrentIndex(1);
        QTableWidget* tri = t->Grid(1);
        // Cell (3, 1) is B1's power. Without a selection Copy takes the current cell; the
        // clipboard text is its value and CR LF, then an empty line.
        tri->setCurrentCell(3, 1);
        t->Copy1Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("42\r\n\r\n"));

        // The whole grid goes out with a tab between columns and CR LF after each row, label
        // column included, and one empty line at the end. Just the current tab is copied, so no px
        // modem appears.
        t->Selectall1Click();
        t->Form()->Copy1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Name:\tB1\r\n"
                                "Terminal address:\t7\r\n"
                                "Modem address:\t2\r\n"
                                "Power:\t42\r\n"
                                "Timeout:\t1000\r\n"
                                "\r\n"));
    }

    // "Save as text file": the dialog opens at home, then where the last
    // export went; a typed name without an extension gets ".txt".
    void exportThroughTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "grid" << "grid.txt";
        QTest::newRow("its own extension") << "grid.tab" << "grid.tab";
        QTest::newRow(".txt typed") << "grid.txt" << "grid.txt";
    }
    void exportThroughTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The folder is local to the function, so each data row starts with an empty one and no
        // remembered export folder. That is why the first dialog of each row is expected to open
        // at home.
        QTemporaryDir home;
        const EnvironmentGuard env({"HOME", "KELVAT_INI"});
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("KELVAT_INI", QFile::encodeName(home.filePath("prog.ini")));
        QVERIFY(QDir().mkpath(home.filePath("out")));
        Open();
        Network();
        Tarvotaulu* t = Table();
        QStringList startedIn;
        // Queues the user's answer and must be called before the command, because the command does
        // not return until the dialog has closed; the timer fires inside the dialog's own event
        // loop. The folder is captured by value, since the argument is gone by then.
        const auto answer = [&](const QString& folder) {
            QTimer::singleShot(0, t, [&, folder] {
                auto* d = t->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
                QVERIFY(d && d->isVisible());
                startedIn.append(d->directory().absolutePath());
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(QDir(folder).filePath(typed));
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(d, "accept");
            });
        };
        answer(home.filePath("out"));
        t->Form()->Saveastextfile1->trigger();
        QVERIFY(QFileInfo::exists(home.filePath("out/" + written)));
        // Removing the first export makes the second check prove a second write, and leaves no
        // existing file for the dialog to ask about.
        QVERIFY(QFile::remove(home.filePath("out/" + written)));
        answer(home.filePath("out"));
        t->Form()->Saveastextfile1->trigger();
        QVERIFY(QFileInfo::exists(home.filePath("out/" + written)));
        // The folder holds the expected name and nothing else, so "grid.txt" has not become
        // "grid.txt.txt" and no bare "grid" lies beside it.
        QCOMPARE(QDir(home.filePath("out")).entryList(QDir::Files), QStringList({written}));
        QCOMPARE(startedIn, QStringList({QDir(home.path()).absolutePath(),
                                         QDir(home.filePath("out")).absolutePath()}));
        QVERIFY(ReadAll(home.filePath("out/" + written)).startsWith("Modem type px\r\n"));
    }

    void exportFile()
    {
        Tpiirtopohja* b = Open();
        // The level is raised before the table is built. At 9 the grid gains the "FACTORY
        // SETTINGS" heading and the "Trim:" row, which are absent at level 0.
        b->SecurityLevel = 9;
        // A tab inside a name would read as a column break in the export, so the file has to show
        // it as a space: "T 1".
        Add("tri", "T\t1");
        Tarvotaulu* t = Table();
        const QString path = dir_.filePath("grid.txt");
        QVERIFY(t->SaveAsText(path));
        QCOMPARE(ReadAll(path), QByteArray("Modem type tri\r\n"
                                           "Name:\tT 1\r\n"
                                           "Terminal address:\t\r\n"
                                           "Modem address:\t1\r\n"
                                           "Power:\t0\r\n"
                                           "Timeout:\t0\r\n"
                                           "FACTORY SETTINGS\t******\r\n"
                                           "Trim:\t0\r\n"
                                           "\r\n\r\n"));
        // A folder that does not exist makes the export fail, which returns false and gives one
        // message naming the file.
        QVERIFY(!t->SaveAsText(dir_.filePath("no/folder/grid.txt")));
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(answers_->Texts()[0].contains(QLatin1String("grid.txt")));
    }

    // The column's modem address finds the first modem of the list with it.
    void doubleClickOpensModem()
    {
        Open();
        Network();
        const QList<Modem*> modems = board_->ModemList();
        // A2 takes A1's address, 1, before the table is built, so that its column shows an address
        // two modems share.
        modems[2]->ModemAddress = modems[0]->ModemAddress;
        Tarvotaulu* t = Table();
        // Column 0 holds labels and stands for no modem, so a double-click there opens nothing.
        t->GridDblClick(4, 0);
        QVERIFY(!ominaisuus->isVisible());
        t->GridDblClick(4, 2); // A2's column, whose address is A1's
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, modems[0]);
    }

    // OK in the properties dialog shows the new values in the open table.
    void okRebuildsTable()
    {
        Open();
        Network();
        Tarvotaulu* t = Table();
        Modem* b1 = board_->ModemList()[1];
        ominaisuus->ShowModem(b1);
        // Control 0 of a tri modem is the editor of its first property, the power, which the table
        // shows in row 3.
        qobject_cast<QSpinBox*>(ominaisuus->Control(0))->setValue(17);
        ominaisuus->Form()->ok->click();
        QCOMPARE(t->Grid(1)->item(3, 1)->text(), QStringLiteral("17"));
    }

    // The table follows the network: after a delete, a new project, a copy
    // or values loaded from a modem data file, its grids and its export hold
    // the modems as they now are, and an emptied board prints nothing.
    void tableFollowsTheNetwork_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        const QString px = QStringLiteral("Modem type px|Name:\tA1\tA2|Power:\t0\t0");
        // Without B1 the tri type has no modem left, so its whole tab goes and just the px part
        // remains.
        QTest::newRow("Delete modem") << "delete" << px;
        QTest::newRow("File > New project") << "new" << QString();
        QTest::newRow("Copy") << "copy"
                              << px + "|Modem type tri|Name:\tB1\tNoname|Power:\t42\t42";
        QTest::newRow("Modem > Load") << "load" << px + "|Modem type tri|Name:\tB1|Power:\t43";
    }
    void tableFollowsTheNetwork()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        Tpiirtopohja* b = Open();
        Network();
        Tarvotaulu* t = Table();
        // The starting state is checked first, so that a match after the command can be put down
        // to the command.
        QCOMPARE(Shown(t), QStringLiteral("Modem type px|Name:\tA1\tA2|Power:\t0\t0|"
                                          "Modem type tri|Name:\tB1|Power:\t42"));
        Modem* b1 = b->ModemList()[1];
        if (command == "delete") {
            b->CurrentModem = b1;
            b->Poista1Click();
        } else if (command == "new") {
            // With the board unmodified the command has nothing to ask about, and the test expects
            // no question for it.
            b->Modified = false;
            b->Form()->Uusi1->trigger();
            prj_ominaisuus->hide();
        } else if (command == "copy") {
            b->CurrentModem = b1;
            b->Copy1Click();
        } else {
            // This modem never joins the board. It serves to write a data file whose power is 43
            // where B1 has 42, so the loaded value can be told from the old one.
            Modem values;
            values.TypeFile = "tri";
            values.SetParameter('B', '5', "43", 1, true);
            values.SetParameter('W', '0', "1000", 1, true);
            QByteArray bytes;
            ModemRecord::Save(bytes, values, true);
            const QString path = dir_.filePath("b1.ksf");
            QVERIFY(WriteFile(path, bytes));
            // Loading acts on ActiveModem, while the delete and copy branches set CurrentModem.
            b->ActiveModem = b1;
            QTimer::singleShot(0, b, [b, path] {
                auto* d = b->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
                QVERIFY(d);
                d->selectFile(path);
                QMetaObject::invokeMethod(d, "accept");
            });
            b->LataaModeemi1Click();
        }
        QCOMPARE(Shown(t), shown);
        // There is one tab for each "Modem type" in the expected text: one after the delete, two
        // after a copy or a load, none for a new project.
        QCOMPARE(t->TabCount(), shown.count("Modem type"));
        if (shown.isEmpty()) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir_.filePath("follow.pdf"));
            QCOMPARE(t->PrintTables(printer), PrintResult::NothingToPrint);
        }
        QCOMPARE(answers_->Texts(), command == "delete"
                                        ? QStringList{"Do you want to delete this modem ?"}
                                        : QStringList());
    }

    // In the main window: the board goes to its normal state while the table
    // is open, the table's menus take the main window's menu bar, and closing
    // the table maximises the board again.
    void inTheMainWindow()
    {
        QTemporaryDir dir;
        auto main = MainWindowWithBoard(dir);
        QVERIFY(main && board_);
        answers_->Clear();
        Network();
        auto* boardWindow = qobject_cast<QMdiSubWindow*>(board_->parentWidget());
        QVERIFY(boardWindow && boardWindow->isMaximized());
        board_->Form()->Arvotaulu1->trigger();
        // Closing the table destroys it, so a guarded pointer is needed to see that happen further
        // down.
        QPointer<Tarvotaulu> t = arvotaulu.data();
        QVERIFY(t);
        auto* tableWindow = qobject_cast<QMdiSubWindow*>(t->parentWidget());
        QVERIFY(tableWindow && tableWindow->isVisible());
        QVERIFY(!boardWindow->isMaximized());
        QCOMPARE(main->MdiArea()->subWindowList().size(), 2);
        // The menus change as events are handled, so this is polled and not checked once.
        QTRY_VERIFY(main->ShownMenus().contains(t->Form()->Edit1));
        QCOMPARE(t->TabCount(), 2);
        QVERIFY(t->width() >= 600 && t->height() >= 400);

        // The print command asks for the printer first; a job that cannot
        // start is reported, one that can prints.
        QString output = dir.filePath("no/folder/x.pdf");
        // The chooser holds output by reference, so one chooser serves both jobs: the first path
        // lies in a missing folder, the second can be written.
        SetPrinterChooser([&output](QPrinter* p) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(output);
            return true;
        });
        t->Form()->PrintProTable1->trigger();
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(answers_->Texts()[0].contains(QLatin1String("could not be started")));
        output = dir.filePath("table.pdf");
        t->Form()->PrintProTable1->trigger();
        // Still the one message of the failed job; a job that prints adds none.
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(QFileInfo(output).size() > 0);
        // The chooser refers to a local variable, so it is taken out again before the test ends.
        SetPrinterChooser({});
        t->Form()->Closeprotable1->trigger();
        QTRY_VERIFY(t.isNull());
        QVERIFY(boardWindow->isMaximized());
        board_->Modified = false;
        main.reset();
        QCOMPARE(Pohjafrm, nullptr);
    }

    // The board maximised again after the table closed: its drawing area
    // covers its window again, white to the far corner, and a figure that
    // stands there is whole.
    void boardCoversItsWindowAfterTheTable()
    {
        QTemporaryDir dir;
        auto main = MainWindowWithBoard(dir);
        QVERIFY(main && board_);
        // The layout must settle before the view is measured, because this size is the reference
        // for everything after the table has closed.
        SpinEvents(50);
        QWidget* view = board_->Scroller()->viewport();
        const QSize room = view->size();
        Network();
        // The modem stands 90 pixels from the right edge and 110 from the bottom. A drawing area
        // left at the smaller size of the board's normal state would cut its figure off.
        Modem* far = board_->MakeModem(room.width() - 90, room.height() - 110);
        far->TypeFile = "px";
        far->Name = "Far";
        board_->Append(far);
        board_->DrawNetwork();
        board_->Arvotaulu1Click();
        QVERIFY(arvotaulu);
        SpinEvents(50);
        arvotaulu->Closeprotable1Click();
        QTRY_VERIFY(arvotaulu.isNull());
        SpinEvents(50);
        QCOMPARE(view->size(), room);
        QWidget* canvas = board_->Canvas();
        // The canvas is a child of the viewport, so its geometry and the viewport's rectangle use
        // the same coordinates, and containing it means no strip is left uncovered.
        QVERIFY2(canvas->geometry().contains(view->rect()),
                 qPrintable(QStringLiteral("canvas %1x%2, view %3x%4")
                                .arg(canvas->width())
                                .arg(canvas->height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY(canvas->rect().contains(board_->FigureOf(far)->geometry()));
        const QImage shot = view->grab().toImage();
        QCOMPARE(shot.pixelColor(room.width() - 2, room.height() - 2),
                 board_->palette().color(QPalette::Base));
        board_->Modified = false;
        main.reset();
    }

    // A file read while the table is open: the table shows the file's modems.
    void fileReadRebuildsTable()
    {
        Open();
        Add("tri", "Solo");
        const QString path = dir_.filePath("solo.kpf");
        QVERIFY(board_->SaveToFile(path));
        // The board is emptied and filled with other modems, so Solo can come back just by way of
        // the file. No rebuild is called after the load; the table has to do it by itself.
        board_->ClearModems();
        Network();
        Tarvotaulu* t = Table();
        QCOMPARE(t->TabCount(), 2);
        QVERIFY(board_->LoadFromFile(path));
        QCOMPARE(t->TabCount(), 1);
        QCOMPARE(t->Grid(0)->item(0, 1)->text(), QStringLiteral("Solo"));
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // Without a board: the tables are the network's, the labels measured in
    // the view's font, a double-click opens the modem through the view, the
    // tables follow the network's events, and closing maximises the board.
    void overTheModel()
    {
        ModemNetwork network;
        ModemTypes types({dir_.path()});
        RecordingBoardView view;
        // At 40 pixels the labels need clearly more room than in an ordinary widget font, so a
        // column measured in the wrong font would be too narrow.
        view.font.setPixelSize(40);
        Modem* a1 = AddModem(network, "px", "A1");
        QPointer<Tarvotaulu> t = new Tarvotaulu(&network, &types, &view);
        QCOMPARE(t->TabCount(), 1);
        QVERIFY(t->Grid(0)->columnWidth(0) >=
                QFontMetrics(view.font).horizontalAdvance(QStringLiteral("Terminal address:i")));
        t->GridDblClick(4, 1);
        QCOMPARE(view.calls, QStringList({"OpenProperties A1"}));

        // Assigning the name alone tells the table nothing; it is the event sent next that makes
        // it read the modem again.
        a1->Name = "Renamed";
        emit network.Events().ModemEdited(a1);
        QCOMPARE(t->Grid(0)->item(0, 1)->text(), QStringLiteral("Renamed"));
        AddModem(network, "tri", "B1");
        emit network.Events().FileRead();
        QCOMPARE(t->TabCount(), 2);
        t->close();
        QCOMPARE(view.calls.last(), QStringLiteral("Maximize"));
        QTRY_VERIFY(t.isNull());
    }

    void closesWithBoard()
    {
        Open();
        // The guarded pointer and the global one must both become null once the board has closed.
        QPointer<Tarvotaulu> t = Table();
        board_->close();
        QTRY_VERIFY(t.isNull());
        QVERIFY(arvotaulu.isNull());
    }

    // Thirty modems of one type do not fit a page's width: every page repeats
    // the label column and the name row, and the counter runs on into the
    // next type.
    void printsToPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        Open();
        for (int i = 1; i <= 30; ++i)
            Add("px", "Modem" + QByteArray::number(i));
        Add("tri", "Last");
        board_->Project.Name = "Harbour";
        Tarvotaulu* t = Table();
        const QString pdf = dir_.filePath("table.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QCOMPARE(t->PrintTables(printer), PrintResult::Printed);
        // The test sets no orientation, so landscape must come from PrintTables itself.
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

        const QString info = Tool("pdfinfo", {pdf});
        const QString text = Tool("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(!text.isEmpty());
        // pdftotext ends each page with a form feed, so the split leaves an empty piece after the
        // last page, which is removed before counting.
        QStringList pages = text.split(QLatin1Char('\f'));
        if (pages.last().trimmed().isEmpty())
            pages.removeLast();
        QVERIFY2(pages.size() >= 3, qPrintable(text));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(pages.size()))));
        QVERIFY(info.contains(QLatin1String("Grid of modem properties")));
        const int last = int(pages.size());
        for (int i = 0; i < last; ++i) {
            const QString page = pages[i];
            // The first page of a type begins with "Project:" and its continuation pages leave
            // that word out. With four pages the headers end in px page 1, px page 2, px page 3
            // and tri page 4, the first and last having the word.
            const QString header =
                i == 0 ? QStringLiteral("Project: Harbour Modem type px page 1")
                       : i < last - 1 ? QStringLiteral("Harbour Modem type px page %1").arg(i + 1)
                                      : QStringLiteral("Project: Harbour Modem type tri page %1")
                                            .arg(i + 1);
            QVERIFY2(page.trimmed().startsWith(header), qPrintable(page));
            QVERIFY(page.contains(QLatin1String("Terminal address:")));
            QVERIFY(page.contains(QLatin1String("Name:")));
        }
        // The space after the name keeps Modem10 to Modem19 from passing for Modem1.
        QVERIFY(pages[0].contains(QLatin1String("Modem1 ")));
        QVERIFY(!pages[0].contains(QLatin1String("Modem30")));
        QVERIFY(pages[last - 2].contains(QLatin1String("Modem30")));
        QVERIFY(pages[last - 1].contains(QLatin1String("Last")));
        QVERIFY(pages[last - 1].contains(QLatin1String("Timeout:")));
    }

    void printNothingOrRefused()
    {
        Open();
        Tarvotaulu* t = Table();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("empty.pdf"));
        // An empty table is recognised before a job starts, so no PDF is left behind. This differs
        // from NotStarted below, where there is a table but the output path cannot be opened.
        QCOMPARE(t->PrintTables(printer), PrintResult::NothingToPrint);
        QVERIFY(!QFile::exists(dir_.filePath("empty.pdf")));

        Add("tri", "One");
        t->RebuildTables();
        printer.setOutputFileName(dir_.filePath("no/folder/x.pdf"));
        QCOMPARE(t->PrintTables(printer), PrintResult::NotStarted);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TstArvotaulu)
#include "tst_arvotaulu.moc"
