// The drawing board's serial link offscreen: the port number from and to the
// program ini file with its radio menu, the board's port, and the status
// popup as the board shows it.
#include "designer/board/piirtopohja.h"
#include "designer/board/status.h"
#include "platform/ini.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "ui_kuva.h"

#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

// Drives a whole drawing board offscreen, with the program ini, the port menu and a
// pseudo-terminal standing in for the outside world. Each test gets a fresh temporary ini from
// init; a test that needs settings writes them before Open, because the board has its port number
// as soon as it is constructed. From there a number moves in two separate steps: the menu changes
// PortNumber and the ini, and SetPortNumber carries it onto CommPort1. The status test instead
// goes through the global info pointer, which it sets and clears itself.
class TstBoardLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramIni> ini_;
    // Becomes null when the board is deleted, so a test may delete its board midway and cleanup
    // can still delete whatever is left.
    QPointer<Tpiirtopohja> board_;

    Tpiirtopohja* Open()
    {
        board_ = new Tpiirtopohja(true);
        return board_;
    }
    QList<QAction*> Items() const { return board_->Form()->Porttinumero1->actions(); }
    int Checked() const
    {
        // Gives the 1-based position of the first checked item, so it compares directly with a
        // port number; 0 means that no item is checked.
        for (int i = 0; i < Items().size(); ++i)
            if (Items()[i]->isChecked())
                return i + 1;
        return 0;
    }
    void WriteIni(const QByteArray& text) const
    {
        QFile f(ini_->Path());
        // QVERIFY returns from the function on failure, so this helper has to be void. The file is
        // flushed and closed when f goes out of scope, before the caller opens the board.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void init() { ini_ = std::make_unique<TempProgramIni>(); }
    void cleanup()
    {
        // The board goes first, while the ini it was opened on still exists.
        delete board_;
        ini_.reset();
    }

    void portNumberFromIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("checked");
        QTest::newRow("no file") << QByteArray() << 1 << 1;
        QTest::newRow("COM3") << QByteArray("[Properties]\r\nPort number=3\r\n") << 3 << 3;
        // 12 is read as it stands and only the menu fails to show it: PortNumber is 12, yet none
        // of the eight items is checked, so Checked gives 0.
        QTest::newRow("outside the menu") << QByteArray("[Properties]\r\nPort number=12\r\n")
                                          << 12 << 0;
    }

    void portNumberFromIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, number);
        QFETCH(int, checked);
        if (!ini.isEmpty())
            WriteIni(ini);
        Tpiirtopohja* b = Open();
        QCOMPARE(b->PortNumber, number);
        QCOMPARE(Checked(), checked);
        // The size is checked before the last item is reached by index 7.
        QCOMPARE(Items().size(), 8);
        QCOMPARE(Items()[7]->text(), QStringLiteral("COM8"));
        QCOMPARE(Items()[7]->statusTip(), QStringLiteral("Port COM 8"));
        // The port is set up as the board's form has it, and closed.
        QVERIFY(b->CommPort1 && !b->CommPort1->IsOpen());
        QCOMPARE(b->CommPort1->RX_puskurin_koko(), 1024);
        QCOMPARE(b->CommPort1->DTRmode(), TCommPort::dtrENABLE);
    }

    void outOfRangeNumberRefusedAtTransfer()
    {
        WriteIni("[Properties]\r\nPort number=12\r\n");
        Tpiirtopohja* b = Open();
        RecordingAnswerer answers;
        const TCommPort::TPortnro before = b->CommPort1->Portin_nro();
        QVERIFY(!b->SetPortNumber(b->PortNumber));
        QCOMPARE(b->CommPort1->Portin_nro(), before);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Check serial port number !!. Allowed values 1..8")});
    }

    void choosingAPortWhileOpen()
    {
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(ini_->MapCom(1, pty.SlavePath()));
        Tpiirtopohja* b = Open();
        RecordingAnswerer answers;
        // No port number was written, so PortNumber is the default 1, the port mapped to the pty
        // above.
        QVERIFY(b->SetPortNumber(b->PortNumber));
        b->CommPort1->SetActive(true);
        QVERIFY(b->CommPort1->IsOpen());

        // Index 2 is COM3. Triggering it updates the check mark, PortNumber and the ini together.
        Items()[2]->trigger();
        QCOMPARE(Checked(), 3);
        QCOMPARE(b->PortNumber, 3);
        QCOMPARE(IniFile(ini_->Path()).ReadInteger("Properties", "Port number", 0), 3);
        // The open port keeps its device until the next transfer opens it.
        QCOMPARE(b->CommPort1->Portin_nro(), TCommPort::COM1);
        // The same call fails while the port is open and succeeds once it is closed; the single
        // recorded message belongs to the first try.
        QVERIFY(!b->SetPortNumber(b->PortNumber));
        b->CommPort1->SetActive(false);
        QVERIFY(b->SetPortNumber(b->PortNumber));
        QCOMPARE(b->CommPort1->Portin_nro(), TCommPort::COM3);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Close serial port before changing port nummber !!")});

        // A board made later starts on the chosen port.
        delete board_;
        QCOMPARE(Open()->PortNumber, 3);
        QCOMPARE(Checked(), 3);
    }

    void statusLinesGoToThePopup()
    {
        Tpiirtopohja* b = Open();
        b->ShowStatus("no popup yet", 0); // before the program made it: nothing
        Tinfo popup;
        info = &popup;
        b->ShowStatus("Opening port", 0);
        // The text sent with 2 appears twice, as a line of the popup and inside its window title.
        b->ShowStatus("A7", 2);
        b->ShowStatus("Transfer ready", 1);
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.infot->toPlainText(), QStringLiteral("Opening port\nA7\nTransfer ready"));
        QCOMPARE(popup.windowTitle(), QStringLiteral("Transfering values to A7. Status info..."));
        QVERIFY(popup.PiilotaTmr->isActive());
        // popup ends with this function, before cleanup deletes the board, so the global must not
        // keep pointing at it.
        info = nullptr;
    }
};

QTEST_MAIN(TstBoardLink)
#include "tst_boardlink.moc"
