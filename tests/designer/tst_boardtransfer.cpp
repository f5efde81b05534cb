// The board's Transmit values and Receive values: the menu items run the
// transfer on the board's port against the simulated modem, the status
// popup shows its lines, and the commands are off while it runs.
#include "configmodemsim.h"
#include "designer/dialogs/arvotaulu.h"
#include "designer/protocol/configtransfer.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/board/status.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "ui_kuva.h"
#include "ui_prj_omi.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

namespace
{
const QList<SimParameter> kNodes = {{'B', '0', "5"}, {'R', '1', "1"},   {'B', '5', "3"},
                                    {'W', '0', "300"}, {'S', '0', "abc"}, {'M', '0', "1"},
                                    {'B', '9', "7"}};
} // namespace

class TstBoardTransfer : public QObject
{
    Q_OBJECT

    TempProgramIni ini_;

    QTemporaryDir kmf_;

    // A modem of the rm100 type, whose definition file the properties
    // dialog reads when the transfer shows it.
    static Modem* AddModem(Tpiirtopohja& board)
    {
        Modem* m = board.MakeModem(40, 40);
        m->Name = "Field 1";
        m->TypeFile = "rm100";
        m->TypeName = "RM100";
        m->Version = 3;
        m->Settings = "9600,8,N,1"; // a pseudo-terminal takes no parity
        for (const SimParameter& p : kNodes)
            m->SetParameter(p.Kind, p.Class, p.Value, 1, true);
        board.Append(m);
        board.ActiveModem = m;
        return m;
    }

    // A simulated modem of the rm100 type holding the first six values of
    // kNodes.
    static ConfigModemSimConfig Rm100Config()
    {
        ConfigModemSimConfig config;
        config.typeText = "RM100/test";
        config.parameters = kNodes.mid(0, 6);
        return config;
    }

    // Maps COM1, the board's port, to sim and starts it; false if the
    // program ini file could not be written.
    bool StartOnCom1(ConfigModemSim& sim)
    {
        if (!ini_.MapCom(1, sim.SlavePath()))
            return false;
        sim.Start();
        return true;
    }

private slots:
    void initTestCase()
    {
        info = new Tinfo;
        QVERIFY(QFile::copy(qEnvironmentVariable("KELVAT_TEST_DATA") + "/kmf/rm100.kmf",
                            kmf_.filePath("rm100.kmf")));
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
    }
    void cleanupTestCase() { delete info; }

    void transmitAndReceiveFromTheMenus()
    {
        ConfigModemSimConfig config = Rm100Config();
        config.parameters[0].Value = "9";
        ConfigModemSim sim(config);
        QVERIFY(StartOnCom1(sim));
        RecordingAnswerer answers;
        auto* board = new Tpiirtopohja(true);
        Modem* m = AddModem(*board);

        board->Form()->Laheta1->trigger();
        QVERIFY(board->TransferActive);
        QVERIFY(board->CommPort1->LowLatency()); // stop and wait on the board's port too
        emit board->Form()->Modeemi1->aboutToShow();
        QVERIFY(!board->Form()->Laheta1->isEnabled());
        QVERIFY(!board->Form()->Vastaanota1->isEnabled());
        QVERIFY(SpinUntil([&] { return !board->TransferActive; }, 10000));
        QCOMPARE(sim.CommandTrail(), QString("1 2 6 0"));
        QCOMPARE(info->windowTitle(), QString("Transfering values to Field 1. Status info..."));
        QCOMPARE(info->infot->toPlainText().split('\n'),
                 QStringList({"Opening port", "Turn modem to remotestate", "Field 1",
                              "Modem turned to remote state response", "Parameters send to modem",
                              "Parameter request response", "Save parameters to modem",
                              "Parameter saved to eeprom response", "Turn modem to normalstate",
                              "Modem to normal state response", "Serial port closed"}));
        emit board->Form()->Modeemi1->aboutToShow();
        QVERIFY(board->Form()->Laheta1->isEnabled());

        board->Form()->Vastaanota1->trigger();
        QVERIFY(SpinUntil([&] { return !board->TransferActive; }, 10000));
        sim.Stop();
        QCOMPARE(sim.CommandTrail(), QString("1 2 6 0 1 3 0"));
        QCOMPARE(m->Parameters()[0].Value, QByteArray("5")); // the modem took the board's values
        QVERIFY(board->Modified);
        QCOMPARE(answers.Texts(), QStringList());
        delete board;
    }

    // Routes computed, then the address format switched in the project
    // properties: the next transfer computes them again, so the modem gets the
    // terminal address read in the new format, and an address the new format
    // cannot read stops the transfer before anything is sent.
    void addressFormatSwitchMakesRoutesStale_data()
    {
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<QByteArray>("terminal");
        QTest::addColumn<bool>("hexBefore");
        QTest::addColumn<QString>("trail");
        QTest::addColumn<QByteArray>("entry"); // the master's route entry as the modem got it
        QTest::addColumn<QStringList>("messages");
        const QByteArray one("J0\0\x01\0", 5);
        QTest::newRow("virtual, hexadecimal to decimal")
            << true << QByteArray("12") << true << "1 2 11 6 14 12 0"
            << QByteArray("A0\0\0\0\x0c\0", 7) + one << QStringList();
        QTest::newRow("virtual, decimal to hexadecimal")
            << true << QByteArray("12") << false << "1 2 11 6 14 12 0"
            << QByteArray("A0\0\0\0\x12\0", 7) + one << QStringList();
        QTest::newRow("source, hexadecimal to decimal, no longer a number")
            << false << QByteArray("1F") << true << "" << QByteArray()
            << QStringList{"Invalid address in modem shown as active modem"};
    }
    void addressFormatSwitchMakesRoutesStale()
    {
        QFETCH(bool, isVirtual);
        QFETCH(QByteArray, terminal);
        QFETCH(bool, hexBefore);
        QFETCH(QString, trail);
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, messages);
        ConfigModemSim sim(Rm100Config());
        QVERIFY(StartOnCom1(sim));
        RecordingAnswerer answers;
        auto* board = new Tpiirtopohja(false);
        board->show();
        QTRY_VERIFY(prj_ominaisuus && prj_ominaisuus->isVisible());
        Modem* master = AddModem(*board);
        master->TerminalAddress = "100";
        board->MakeMaster(master);
        Modem* a = AddModem(*board);
        a->TerminalAddress = terminal;
        a->ModemAddress = 7;
        a->RouteParent = master;
        board->Project.RoutingType = isVirtual ? 1 : 0;
        board->Project.AddressFormat = hexBefore ? 1 : 0;
        prj_ominaisuus->ShowRecord();
        board->RoutesStale = true;

        board->ActiveModem = master;
        board->Form()->NytReitti2->trigger(); // Show route computes the routes
        QVERIFY(!board->RoutesStale);
        answers.Clear();
        Ui::Tprj_ominaisuus* f = prj_ominaisuus->Form();
        QTest::mouseClick(hexBefore ? f->hexaddress_0 : f->hexaddress_1, Qt::LeftButton);
        f->OKBtn->click();
        QCOMPARE(board->Project.HexAddresses(), !hexBefore);

        board->ActiveModem = master;
        board->Form()->Laheta1->trigger();
        QVERIFY(SpinUntil([&] { return !board->TransferActive; }, 10000));
        sim.Stop();
        QCOMPARE(answers.Texts(), messages);
        QCOMPARE(sim.CommandTrail(), trail);
        QCOMPARE(sim.Snapshot().virtualRoutes.value(0).toHex(' '), entry.toHex(' '));
        board->Modified = false;
        delete board;
    }

    // Receive values with the property table open: the table shows the
    // values the modem sent as soon as they are in, without OK in the
    // properties window.
    void receivedValuesReachTheTable()
    {
        ConfigModemSimConfig config = Rm100Config();
        config.parameters[0].Value = "9";
        ConfigModemSim sim(config);
        QVERIFY(StartOnCom1(sim));
        RecordingAnswerer answers;
        auto* board = new Tpiirtopohja(true);
        AddModem(*board);
        QPointer<Tarvotaulu> table = new Tarvotaulu(board, &board->Types, board);
        QTableWidget* grid = table->Grid(0);
        QVERIFY(grid);
        int row = 0;
        while (row < grid->rowCount() && grid->item(row, 0)->text() != "Power level:")
            ++row;
        QVERIFY(row < grid->rowCount());
        QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("5"));
        board->Form()->Vastaanota1->trigger();
        QVERIFY(SpinUntil([&] { return !board->TransferActive; }, 10000));
        sim.Stop();
        QCOMPARE(sim.CommandTrail(), QString("1 3 0"));
        QCOMPARE(table->Grid(0)->item(row, 1)->text(), QStringLiteral("9"));
        QCOMPARE(answers.Texts(), QStringList());
        delete table.data();
        board->Modified = false;
        delete board;
    }

    // Closing the board mid-transfer closes its port; nothing runs on.
    void closingTheBoardEndsTheTransfer()
    {
        ConfigModemSimConfig config;
        config.fault = ConfigModemSimConfig::Fault::Silent;
        ConfigModemSim sim(config);
        QVERIFY(StartOnCom1(sim));
        RecordingAnswerer answers;
        auto* board = new Tpiirtopohja(true);
        AddModem(*board);
        board->Transfer().SetAnswerTimeout(300);
        board->Form()->Laheta1->trigger();
        QVERIFY(board->TransferActive);
        QVERIFY(SpinUntil([&] { return sim.CommandTrail() == "1"; }, 5000));
        delete board;
        SpinEvents(600); // past the answer time: no message comes
        sim.Stop();
        QCOMPARE(sim.CommandTrail(), QString("1"));
        QCOMPARE(answers.Texts(), QStringList());
    }
};

QTEST_MAIN(TstBoardTransfer)
#include "tst_boardtransfer.moc"
