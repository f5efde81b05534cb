// The drawing board's print commands from its menus and from the main
// window's Print button: the print dialog first, then the printout (to PDF
// here), nothing on an empty choice, and a job that cannot start reported.
#include "designer/board/piirtopohja.h"
#include "host/printchoice.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pdftools.h"
#include "support/testfiles.h"
#include "ui_kuva.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Runs the real menu actions against a main window and board built afresh for each test. A chooser
// function stands in for the print dialog in most tests and turns the printer to a PDF file in
// dir_, and the tests then read that file's title and text back.
class TstBoardPrintCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TPohjafrm> main_;
    QPointer<Tpiirtopohja> board_;
    std::unique_ptr<RecordingAnswerer> answers_;
    int asked_ = 0;
    // Path given to the latest ChooseFile call. The chooser reads it when a job runs, so a second
    // ChooseFile moves all later jobs to the new file.
    QString output_;

    // The print dialog answers yes and prints to output_.
    void ChooseFile(const QString& name, bool accept = true)
    {
        output_ = dir_.filePath(name);
        // The lambda outlives this call, so it copies accept and reaches output_ and asked_
        // through this. It sets the file even when it answers no, so a missing file then shows
        // that the refusal was obeyed.
        SetPrinterChooser([this, accept](QPrinter* printer) {
            ++asked_;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output_);
            return accept;
        });
    }

    Modem* Add(const char* name, int x, int y)
    {
        Modem* m = board_->MakeModem(x, y);
        m->Name = name;
        board_->Append(m);
        return m;
    }

private slots:
    void initTestCase()
    {
        // Set once here because Qt Test runs initTestCase before the first init, which builds the
        // first main window.
        qputenv("KELVAT_INI", dir_.filePath("prog.ini").toLocal8Bit());
        qputenv("KELVAT_INSTALL", dir_.filePath("none.ini").toLocal8Bit());
        qputenv("KELVAT_KMF_DIR", TestDataPath("props").toLocal8Bit());
    }

    void init()
    {
        answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::No);
        main_ = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        // The global only borrows the window; main_ owns it.
        Pohjafrm = main_.get();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        main_->OpenDrawingBoard(false);
        QVERIFY(piirtopohja);
        // board_ is a QPointer, so it turns null by itself when the board is destroyed.
        board_ = piirtopohja.data();
        QCoreApplication::processEvents();
        // One test object serves all the tests, so the count would otherwise carry over from the
        // previous one.
        asked_ = 0;
    }

    void cleanup()
    {
        // The installed lambda holds this or a finished test's locals, so it must not outlast the
        // test.
        SetPrinterChooser({});
        main_.reset();
        answers_.reset();
    }

    void graphFromMenuAndPrintButton()
    {
        Modem* master = Add("Master", 100, 60);
        Modem* rep = Add("Rep1", 300, 60);
        board_->Master = master;
        rep->RouteParent = master;
        board_->Project.Name = "Pipeline north";
        ChooseFile("menu.pdf");
        board_->Form()->Drawing1->trigger();
        QCOMPARE(asked_, 1);
        QCOMPARE(board_->PrintTopMargin, 200);
        QCOMPARE(PdfInfo(output_).value("Title"), QString("Network of modems"));
        const QString text = PdfText(output_);
        QVERIFY(text.contains("Rep1") && text.contains("Project Pipeline north"));

        ChooseFile("button.pdf");
        // output_ is now button.pdf, so the title read below cannot come from the menu's printout.
        // The count of 2 shows that the button asked through the same chooser.
        main_->PrintBtn->trigger();
        QCOMPARE(asked_, 2);
        QCOMPARE(PdfInfo(output_).value("Title"), QString("Network of modems"));
        QVERIFY(answers_->Texts().isEmpty());
    }

    void cancelledDialogPrintsNothing()
    {
        // The board needs a modem here, or the graph command would stop before asking and the
        // count of 2 would not be reached.
        Add("Master", 100, 60);
        ChooseFile("cancelled.pdf", false);
        board_->Form()->Drawing1->trigger();
        board_->Form()->Properties1->trigger();
        QCOMPARE(asked_, 2);
        QVERIFY(!QFile::exists(output_));
    }

    // Nothing to print asks nothing: an empty board, no active modem.
    void emptyChoicesAskNothing()
    {
        // This chooser would accept, so a count of 0 means that each command stopped before the
        // dialog rather than being refused in it.
        ChooseFile("empty.pdf");
        board_->Form()->Drawing1->trigger();
        board_->Form()->Properties1->trigger();
        board_->Form()->Tulostaominaisuudet1->trigger();
        QCOMPARE(asked_, 0);
        QVERIFY(!QFile::exists(output_));
    }

    // The rows come from each modem's definition file, as the properties
    // dialog lists them: the factory parameter only at level 9.
    void activeModemsProperties()
    {
        Modem* first = Add("First", 10, 10);
        first->TypeFile = "tri";
        first->ModemAddress = 300;
        // Three calls with the same kind and class add three parameters and do not overwrite each
        // other. The printout pairs them in order with the definition's rows: 7 with Power, 9 with
        // Timeout, 3 with Trim.
        for (const char* value : {"7", "9", "3"})
            first->SetParameter('B', '5', value, 1, true);
        Modem* second = Add("Second", 100, 10);
        second->ModemAddress = 200;
        board_->ActiveModem = second;
        ChooseFile("modem.pdf");
        board_->Form()->Tulostaominaisuudet1->trigger();
        QCOMPARE(PdfInfo(output_).value("Title"), QString("Properties of modem"));
        // simplified() turns line breaks and runs of spaces into single spaces, so the expected
        // strings do not depend on the page layout.
        QString text = PdfText(output_).simplified();
        QVERIFY2(text.contains("Name: Second Terminal address:") &&
                     text.contains("Modem address: 200"),
                 qPrintable(text));
        QVERIFY(!text.contains("First"));

        board_->Project.Name = "Pipeline north";
        ChooseFile("all.pdf");
        board_->Form()->Properties1->trigger();
        QCOMPARE(PdfInfo(output_).value("Title"), QString("List of modem properties"));
        text = PdfText(output_).simplified();
        QVERIFY(text.startsWith("Project Pipeline north"));
        // Second's name follows directly after First's Timeout, which leaves no room for a factory
        // row at the starting security level.
        QVERIFY2(text.contains("Modem address: 300 Power: 7 Timeout: 9 Name: Second"),
                 qPrintable(text));
        QVERIFY(!text.contains("Trim"));
        board_->SecurityLevel = 9;
        // The chooser still names all.pdf, so this job replaces the earlier list before it is read
        // again.
        board_->Form()->Properties1->trigger();
        text = PdfText(output_).simplified();
        QVERIFY2(text.contains("Timeout: 9 FACTORY SETTINGS ****** Trim: 3 Name: Second"),
                 qPrintable(text));
    }

    void jobThatCannotStartIsReported()
    {
        Add("Master", 100, 60);
        // Nothing creates these folders, so the printer cannot open its output file. Exactly one
        // error message must come of it.
        ChooseFile("no/such/folder/graph.pdf");
        board_->Form()->Drawing1->trigger();
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(answers_->Texts().first().contains("could not be started"));
        QCOMPARE(answers_->Requests().first().icon, MsgIcon::Error);
    }

    // Printer setup is the setup alone, in the real dialog: its own title,
    // OK in place of "Print", and no "Options >>" with a page range, copies
    // or page order, which each job's own dialog asks for. It prints
    // nothing; the next job's print dialog starts from what it chose.
    void printerSetupSetsUpTheNextJob()
    {
        Add("Master", 100, 60);
        const QString chosen = dir_.filePath("chosen.pdf");
        QString title, okText;
        QStringList shown;
        // The menu action below blocks in the dialog's own event loop, so a timer has to do the
        // user's part from inside it. It fires every 10 ms until the print dialog is the active
        // modal widget.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped before any click, so that events run by the clicks cannot enter this handler
            // again.
            answer.stop();
            title = d->windowTitle();
            QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            okText = ok->text();
            for (QAbstractButton* b : d->findChildren<QPushButton*>())
                if (b->isVisibleTo(d) && b->text().contains("Options"))
                    b->click();
            // What the user can reach: the buttons and labels shown.
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(d) && !b->text().isEmpty())
                    shown << b->text();
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisibleTo(d) && !l->text().isEmpty())
                    shown << l->text();
            auto* printers = d->findChild<QComboBox*>("printers");
            printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
            d->findChild<QLineEdit*>("filename")->setText(chosen);
            ok->click();
        });
        answer.start(10);
        // Returns only after the handler has clicked OK; title, okText and shown are filled by
        // then.
        board_->Form()->Tulostinasetukset1->trigger();
        QCOMPARE(title, QStringLiteral("Printer setup"));
        QCOMPARE(okText, QStringLiteral("OK"));
        for (const char* job : {"&Options >>", "Print all", "Pages from", "Current Page",
                                "Selection", "Copies:", "Collate", "Reverse"})
            QVERIFY2(!shown.contains(QString::fromLatin1(job)), qPrintable(shown.join(" / ")));
        // A caption that must be there proves that the list was really collected; an empty list
        // would pass all the checks above.
        QVERIFY2(shown.contains(QStringLiteral("P&roperties")), qPrintable(shown.join(" / ")));
        QVERIFY(!QFile::exists(chosen));
        QCOMPARE(main_->Printer()->outputFileName(), chosen);
        QString offered;
        // This chooser only notes the file name and sets none, so the graph can reach chosen only
        // through what the setup left on the printer.
        SetPrinterChooser([&](QPrinter* printer) {
            offered = printer->outputFileName();
            return true;
        });
        board_->Form()->Drawing1->trigger();
        QCOMPARE(offered, chosen);
        QCOMPARE(PdfInfo(chosen).value("Title"), QString("Network of modems"));
    }
};

QTEST_MAIN(TstBoardPrintCommands)
#include "tst_boardprintcommands.moc"
