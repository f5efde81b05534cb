// The four-port flash dialog offscreen: settings, the checks before a run,
// the port bit mask, the summary of a run and the unattended start.
#include "flash/directserial.h"
#include "flash/mulflash.h"
#include "modemsim.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/boxwatch.h"
#include "support/flashfixture.h"
#include "support/testfiles.h"
#include "support/pty.h"
#include "support/recordinghost.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
// Drives the four-port flash dialog through its named child widgets and checks what it shows,
// saves and sends. Without a loader, started jobs fail early, which is enough for the message and
// settings tests. The programming tests first call StartSims, which installs a loader and puts
// four simulated modems behind port numbers in the settings file. A manual run then has a fixed
// order: build the dialog, choose a file, tick boxes, set up the object that answers message
// boxes, click Flash, and spin the event loop until Running() turns false. A run goes on after the
// click returns, so results are read only after that wait.
void Write(const QString& path, const QByteArray& bytes)
{
    // A failed QVERIFY returns only from this helper. The test is marked as failed, but the caller
    // goes on to its next line.
    QVERIFY(WriteFile(path, bytes));
}

using Fault = ModemSimConfig::Fault;

// A minimal S-record image: header, one data record with the bytes AA BB at address 0, and the end
// record. Each record ends in a checksum, so edited data needs a new one: 05+00+00+AA+BB is 16A,
// and the complement of its low byte 6A is 95. With line ends the text is 46 characters long.
const QByteArray kSrec = "S00600004844521B\r\nS1050000AABB95\r\nS9030000FC\r\n";
} // namespace

class TstMulFlash : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Path of the settings file in the temporary folder. Setting the path does not create the
    // file; it appears when a test, StartSims or a started run writes it.
    QString ini_;

    // Looks a child up by both type and object name, so a widget of another class under the same
    // name does not match.
    template <typename T> static T* Get(QWidget* w, const QString& name)
    {
        T* child = w->findChild<T*>(name);
        // Ends the whole test program instead of returning null, so callers can use the result
        // without a check.
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
    // n is the position from 1 to 4, not a COM number; the port it stands for is the base port
    // plus n - 1.
    static QCheckBox* Box(QWidget* w, int n)
    {
        return Get<QCheckBox>(w, QStringLiteral("kayta%1").arg(n));
    }

    // The name is fixed, so a second call within one test overwrites the first image. Tests that
    // compare the saved Filename rely on this name.
    QString File(const QByteArray& bytes = kSrec)
    {
        const QString path = dir_->filePath(QStringLiteral("modem.a20"));
        Write(path, bytes);
        return path;
    }

    // The click runs the file dialog and comes back only when that has closed. The step that picks
    // the file is therefore queued first and runs from the file dialog's own event loop; queued
    // after the click, it would come too late.
    void ChooseFile(QWidget* dialog, const QString& path)
    {
        QTimer::singleShot(0, dialog, [dialog, path] {
            auto* box = dialog->findChild<QFileDialog*>(QStringLiteral("avaa"));
            QVERIFY(box);
            box->selectFile(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(box, "accept");
        });
        Get<QPushButton>(dialog, QStringLiteral("Luetiedosto"))->click();
    }

    // Four simulated modems on the base port and the three above it.
    struct Bench {
        // Tests declare the bench before the dialog or main window. Locals are destroyed in
        // reverse order, so the modems outlive whatever still has their ports open.
        std::array<std::unique_ptr<ModemSim>, 4> sims;
    };

    // Four modems as slow as real ones, so that a run lasts for the test's steps.
    static std::array<ModemSimConfig, 4> Paced()
    {
        std::array<ModemSimConfig, 4> configs;
        for (ModemSimConfig& c : configs)
            c.pace = true;
        return configs;
    }

    // basePort is a COM number counted from 1, while the dialog's port list is indexed from 0:
    // base 8 here goes with index 7 there and covers COM8 to COM11. Call it after init(), which
    // sets the folder and the settings path.
    void StartSims(Bench& bench, int basePort, const std::array<ModemSimConfig, 4>& configs)
    {
        qputenv("KELVAT_INSTALL", flashfixture::InstallFlash(dir_->path()).toLocal8Bit());
        for (int i = 0; i < 4; ++i) {
            bench.sims[i] = std::make_unique<ModemSim>(configs[i]);
            QVERIFY(bench.sims[i]->IsOpen());
            // The modem has a path to map only once it is open, so the mapping follows the
            // IsOpen() check. It has to be in the settings file before a run looks the port up.
            QVERIFY(flashfixture::MapPort(ini_, basePort + i, bench.sims[i]->SlavePath()));
            bench.sims[i]->Start();
        }
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // settings saved by another. Assigning the new folder deletes the previous one with its files.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // No loader is installed: every job ends before its port is touched.
        ini_ = flashfixture::UseTestFolder(dir_->path());
    }

    // The state with no settings file: fast loader chosen, update off, no position ticked, and
    // Flash disabled because no file is known yet.
    void formStartState()
    {
        TCMultiFlashDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("MultiFlash Dialog"));
        // Eight entries are the possible base ports, COM1 to COM8. The ports used can lie above
        // that, since position 4 on base COM8 is COM11.
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->count(), 8);
        QVERIFY(!Get<QCheckBox>(&dlg, "Update")->isChecked());
        QVERIFY(Get<QCheckBox>(&dlg, "SpeedSelection")->isChecked());
        QVERIFY(!Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!Box(&dlg, n)->isChecked());
        QVERIFY(!dlg.AutomaticMode());
        QVERIFY(dlg.CanCloseForExit());
    }

    // Bit 0 of the mask stands for COM1. Base index 2 with boxes 5 (first and third) gives 5 << 2
    // = 20, which is bits 2 and 4, so COM3 and COM5. Base index 7 with all boxes gives bits 7 to
    // 10, COM8 to COM11.
    void portMask_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("mask");
        QTest::newRow("COM1, all") << 0 << 15 << 0xF;
        QTest::newRow("COM8, all") << 7 << 15 << (0xF << 7);
        QTest::newRow("COM3, first and third") << 2 << 5 << (5 << 2);
        QTest::newRow("none") << 4 << 0 << 0;
    }

    void portMask()
    {
        QFETCH(int, base);
        QFETCH(int, boxes);
        QFETCH(int, mask);
        TCMultiFlashDlg dlg;
        Get<QComboBox>(&dlg, "portti_id")->setCurrentIndex(base);
        // Box n takes bit n - 1: the value 5 ticks boxes 1 and 3.
        for (int n = 1; n <= 4; ++n)
            Box(&dlg, n)->setChecked(boxes & (1 << (n - 1)));
        QCOMPARE(dlg.PortMask(), mask);
    }

    void loadSettings()
    {
        const QString file = File();
        // Written before the dialog is built, because the constructor is what reads the settings.
        Write(ini_, "[Multi Flash]\r\nSerial port=3\r\nDirectory=" + dir_->path().toLocal8Bit() +
                        "\r\nFilename=modem.a20\r\nEnable 1=1\r\nEnable 2=0\r\nEnable "
                        "3=yes\r\nEnable 4=1\r\n");
        TCMultiFlashDlg dlg;
        // The saved number is the list index, not the COM number: 3 selects the fourth entry,
        // COM4.
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->currentIndex(), 3);
        QCOMPARE(dlg.windowTitle(), file);
        QVERIFY(Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        QVERIFY(Box(&dlg, 1)->isChecked());
        QVERIFY(!Box(&dlg, 2)->isChecked());
        QVERIFY(!Box(&dlg, 3)->isChecked()); // only "1" ticks a box
        QVERIFY(Box(&dlg, 4)->isChecked());
    }

    // The saved folder and file names are read as the system names them,
    // in any script.
    void savedNamesInAnyScript()
    {
        // Both names go beyond ASCII, and neither the folder nor the file is created. The title is
        // put together from the settings alone.
        const QString folder = dir_->path() + QString::fromUtf8("/\xd0\xbf\xd1\x80\xd0\xbe");
        const QString name = QString::fromUtf8("Ty\xc3\xb6.a20");
        Write(ini_, "[Multi Flash]\r\nDirectory=" + folder.toUtf8() +
                        "\r\nFilename=" + name.toUtf8() + "\r\n");
        TCMultiFlashDlg dlg;
        QCOMPARE(dlg.windowTitle(), folder + '/' + name);
    }

    // A saved name whose file has gone still enables Flash; the click tells.
    void savedFileGoneReportedAtClick()
    {
        const QString file = File();
        // Position 2 is enabled so that the missing file is the only thing left to refuse.
        Write(ini_, "[Multi Flash]\r\nDirectory=" + dir_->path().toLocal8Bit() +
                        "\r\nFilename=modem.a20\r\nEnable 2=1\r\n");
        QFile::remove(file);
        const QByteArray before = ReadAll(ini_);
        TCMultiFlashDlg dlg;
        QVERIFY(Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("File ") + file +
                                              QStringLiteral(" does not exists !!!")});
        // The refusal comes before the settings are saved, so the file keeps its exact bytes.
        QCOMPARE(ReadAll(ini_), before);
        QVERIFY(!dlg.Running());
    }

    void noPortEnabledWritesNothing()
    {
        const QString file = File();
        TCMultiFlashDlg dlg;
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("One of the ports must be enabled !!!")});
        QCOMPARE(answers.Icons(), QList<MsgIcon>{MsgIcon::Warning});
        // Neither choosing a file nor a refused click saves anything; settings are written once
        // the checks before a run have passed.
        QVERIFY(!QFile::exists(ini_));
        QVERIFY(!dlg.Running());
    }

    // Every position has its line, in order; a position not enabled says so.
    void summaryHasFourLines()
    {
        const QString file = File();
        TCMultiFlashDlg dlg;
        ChooseFile(&dlg, file);
        Box(&dlg, 2)->setChecked(true);
        Box(&dlg, 4)->setChecked(true);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
        // The speed box decides which loader key the message names, so the expected text follows
        // the box instead of assuming its default.
        const bool fast = Get<QCheckBox>(&dlg, "SpeedSelection")->isChecked();
        // A failed position can take two lines: the result text, then the reason with the missing
        // key and the settings file it belongs in.
        const QString failed = CMassFlash::ResultText(FLASH_LOADER_NOT_INSTALLED) +
                               QStringLiteral("\nNo %1 file is set in section [Flash] of %2.")
                                   .arg(fast ? QStringLiteral("FastLoader") : QStringLiteral("SlowLoader"),
                                        InstallSettingsPath());
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port1: Port not enabled!\nPort2: ") + failed +
                             QStringLiteral("\nPort3: Port not enabled!\nPort4: ") + failed +
                             QStringLiteral("\n")});
        QCOMPARE(answers.Requests().first().icon, MsgIcon::Warning); // a port failed
        QVERIFY(Get<QPushButton>(&dlg, "Luetiedosto")->isEnabled());
        QVERIFY(Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        QVERIFY(Get<QPushButton>(&dlg, "peruuta")->isEnabled());
        for (int n = 1; n <= 4; ++n) {
            // The bars are scaled for all four positions, the ones not enabled included. The
            // second bar counts the characters of the image file, 46 here, not the two data bytes
            // it carries.
            QCOMPARE(Get<QProgressBar>(&dlg, QStringLiteral("loader%1").arg(n))->maximum(),
                     CMassFlash::kLoaderLength);
            QCOMPARE(Get<QProgressBar>(&dlg, QStringLiteral("softa%1").arg(n))->maximum(),
                     int(kSrec.size()));
        }
        const IniFile ini(ini_);
        QCOMPARE(
            ini.ReadString(QStringLiteral("Multi Flash"), QStringLiteral("Filename"), QString()),
            QStringLiteral("modem.a20"));
        QCOMPARE(
            ini.ReadString(QStringLiteral("Multi Flash"), QStringLiteral("Directory"), QString()),
            dir_->path());
        // Comparing raw bytes also fixes the key order, the CRLF line ends and the absence of
        // other keys. Serial port=0 is the untouched list index, meaning COM1.
        QCOMPARE(ReadAll(ini_),
                 QByteArray("[Multi Flash]\r\nSerial port=0\r\nDirectory=") +
                     dir_->path().toLocal8Bit() +
                     "\r\nFilename=modem.a20\r\nEnable 1=0\r\nEnable 2=1\r\nEnable 3=0\r\n"
                     "Enable 4=1\r\n");
    }

    // 0 and 9 lie just outside the base range 1 to 8, and 0 and 16 just outside the mask range 1
    // to 15. The other arguments of each row are valid, so only the one under test can cause the
    // refusal.
    void autoRefusals_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("text");
        QTest::newRow("file missing") << 3 << 15 << false << "File does not exists !! %1";
        QTest::newRow("base 0") << 0 << 15 << true
                                << "The base port must be COM1 to COM8, not 0 !!!";
        QTest::newRow("base 9") << 9 << 15 << true
                                << "The base port must be COM1 to COM8, not 9 !!!";
        QTest::newRow("mask 0") << 1 << 0 << true << "The port mask must be 1 to 15, not 0 !!!";
        QTest::newRow("mask 16") << 1 << 16 << true << "The port mask must be 1 to 15, not 16 !!!";
    }

    // Every refusal of an unattended start shows its message and ends the run
    // as failed.
    void autoRefusals()
    {
        QFETCH(int, base);
        QFETCH(int, mask);
        QFETCH(bool, fileThere);
        QFETCH(QString, text);
        const QString file = fileThere ? File() : dir_->filePath(QStringLiteral("gone.a20"));
        TCMultiFlashDlg dlg;
        // Attached before the start because a refusal emits the signal inside StartAuto(); the
        // count is checked without spinning the event loop.
        QSignalSpy ended(&dlg, &TCMultiFlashDlg::AutomaticRunEnded);
        RecordingAnswerer answers;
        dlg.StartAuto(base, mask, 1, file);
        // Only the text with a placeholder goes through arg(), which prints a warning when there
        // is nothing to replace.
        QCOMPARE(answers.Texts(),
                 QStringList{text.contains(QLatin1String("%1")) ? text.arg(file) : text});
        QCOMPARE(answers.Requests().first().icon, MsgIcon::Warning);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(!dlg.Running());
    }

    void autoFailedRunShowsSummary()
    {
        const QString file = File();
        TCMultiFlashDlg dlg;
        QSignalSpy ended(&dlg, &TCMultiFlashDlg::AutomaticRunEnded);
        RecordingAnswerer answers;
        // The base is a COM number here, so 3 becomes list index 2. Mask 5 is 1 + 4, which ticks
        // positions 1 and 3, and the 0 leaves Update unticked.
        dlg.StartAuto(3, 5, 0, file);
        QVERIFY(dlg.AutomaticMode());
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->currentIndex(), 2);
        QVERIFY(Box(&dlg, 1)->isChecked());
        QVERIFY(!Box(&dlg, 2)->isChecked());
        QVERIFY(Box(&dlg, 3)->isChecked());
        QVERIFY(!Box(&dlg, 4)->isChecked());
        QVERIFY(!Get<QCheckBox>(&dlg, "Update")->isChecked());
        QVERIFY(SpinUntil([&] { return ended.count() > 0; }, 30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts().first().startsWith(QStringLiteral("Port1: ERROR")));
    }

    void autoUpdateFlag()
    {
        const QString file = File();
        TCMultiFlashDlg dlg;
        RecordingAnswerer answers;
        // The 7 shows that the update argument need not be exactly 1 to tick the box.
        dlg.StartAuto(1, 1, 7, file);
        QVERIFY(Get<QCheckBox>(&dlg, "Update")->isChecked());
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
    }

    // Four ports at once from base COM8 (COM8 to COM11), the second modem
    // never answering: the others are programmed all the same, and the
    // summary names the one that failed.
    void fourPortsOneFailing()
    {
        Bench bench;
        std::array<ModemSimConfig, 4> configs;
        // Index 1 is position 2, which is COM9 on this base.
        configs[1].fault = Fault::NoSync;
        StartSims(bench, 8, configs);
        const QByteArray data = flashfixture::Bytes(4000, 11);
        const QString file = File(flashfixture::Srec(data));
        TCMultiFlashDlg dlg;
        Get<QComboBox>(&dlg, "portti_id")->setCurrentIndex(7);
        for (int n = 1; n <= 4; ++n)
            Box(&dlg, n)->setChecked(true);
        Get<QCheckBox>(&dlg, "Update")->setChecked(true);
        QCOMPARE(dlg.PortMask(), 0xF << 7);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        // The click only starts the jobs and returns while they work, so the disabled file button
        // can be seen here.
        QVERIFY(dlg.Running());
        QVERIFY(!Get<QPushButton>(&dlg, "Luetiedosto")->isEnabled());
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 240000));
        const QString ok = QStringLiteral("Programming completed succesfully!");
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port1: ") + ok + QStringLiteral("\nPort2: ") +
                             CMassFlash::ResultText(FLASH_NO_SYNC) + QStringLiteral("\nPort3: ") +
                             ok + QStringLiteral("\nPort4: ") + ok + QStringLiteral("\n")});
        for (int i : {0, 2, 3}) {
            QCOMPARE(bench.sims[i]->Image(), data);
            const ModemSim::Report report = bench.sims[i]->Snapshot();
            QVERIFY(report.flashRequest);
            QVERIFY(report.endByte);
            // The speed box was left ticked, and its loader is sent at 115200; onlyTickedPositions
            // covers the 38400 of the slow one.
            QCOMPARE(report.loaderBaud, 115200);
        }
        // A modem that never synchronises must not be sent any part of the loader.
        QVERIFY(bench.sims[1]->Snapshot().loader.isEmpty());
        // The bars go back to 0 after the run, for failed and successful positions alike.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(Get<QProgressBar>(&dlg, QStringLiteral("loader%1").arg(n))->value(), 0);
    }

    // A port held by someone else is refused and the other flashed; the
    // summary says under the refusal why the port could not be opened.
    void heldPortSaysWhy()
    {
        Bench bench;
        StartSims(bench, 1, {});
        CDirectSerial holder;
        // Opened before the run and kept open to the end of the test, so the job for position 2
        // finds COM2 taken.
        QVERIFY(holder.Open(2, 9600, 0, 8, NOPARITY, ONESTOPBIT, false));
        const QByteArray data = flashfixture::Bytes(300, 6);
        const QString file = File(flashfixture::Srec(data));
        TCMultiFlashDlg dlg;
        Box(&dlg, 1)->setChecked(true);
        Box(&dlg, 2)->setChecked(true);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 240000));
        QCOMPARE(answers.Texts().size(), 1);
        const QStringList lines = answers.Texts().first().split(QLatin1Char('\n'));
        // Four position lines, one reason line under Port2, and the empty string that split()
        // yields after the final newline make six.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Port1: Programming completed succesfully!"));
        QCOMPARE(lines[1], QStringLiteral("Port2: ERROR: Couldn't open com port!"));
        // The holder is this test's own flash port.
        QCOMPARE(lines[2], bench.sims[1]->SlavePath() +
                               QStringLiteral(": in use by this program (flash COM2)"));
        QCOMPARE(lines[3], QStringLiteral("Port3: Port not enabled!"));
        QCOMPARE(answers.Requests().first().icon, MsgIcon::Warning);
        QCOMPARE(bench.sims[0]->Image(), data);
        // Not one byte may reach the modem behind the refused port.
        QCOMPARE(bench.sims[1]->Snapshot().received, 0);
    }

    // Only ticked positions are programmed; the speed box picks the slow loader.
    void onlyTickedPositions()
    {
        Bench bench;
        StartSims(bench, 3, {});
        const QByteArray data = flashfixture::Bytes(700, 5);
        const QString file = File(flashfixture::Srec(data));
        TCMultiFlashDlg dlg;
        Get<QComboBox>(&dlg, "portti_id")->setCurrentIndex(2);
        Box(&dlg, 1)->setChecked(true);
        Box(&dlg, 3)->setChecked(true);
        Get<QCheckBox>(&dlg, "SpeedSelection")->setChecked(false);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 240000));
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts().first().contains(QStringLiteral("Port2: Port not enabled!\n")));
        // The icon depends on the outcome: none when every enabled position succeeded, a warning
        // once one failed. Positions not enabled do not count as failures.
        QCOMPARE(answers.Requests().first().icon, MsgIcon::None); // nothing failed
        for (int i : {0, 2}) {
            QCOMPARE(bench.sims[i]->Image(), data);
            QCOMPARE(bench.sims[i]->Snapshot().loaderBaud, 38400);
            QVERIFY(!bench.sims[i]->Snapshot().flashRequest);
        }
        // These modems are mapped and running, so silence on their lines shows that the unticked
        // positions were left alone.
        for (int i : {1, 3})
            QCOMPARE(bench.sims[i]->Snapshot().syncBytes, 0);
    }

    // Closing during a run asks; Yes stops every worker, and the summary
    // reports each interrupted position.
    void interruptStopsEveryPosition()
    {
        Bench bench;
        StartSims(bench, 1, Paced());
        const QString file = File(flashfixture::Srec(flashfixture::Bytes(300, 9)));
        TCMultiFlashDlg dlg;
        dlg.show();
        Box(&dlg, 1)->setChecked(true);
        Box(&dlg, 2)->setChecked(true);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        // The answers are used in order: No for the first close, Yes for the second.
        answers.Push(MsgAnswer::No);
        answers.Push(MsgAnswer::Yes);
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        // Waits until the loader transfer of position 2 is under way. The slowed modems keep the
        // run from ending before both close attempts are made.
        QVERIFY(SpinUntil([&] { return Get<QProgressBar>(&dlg, "loader2")->value() > 20; }, 60000));
        QVERIFY(!dlg.close());
        QVERIFY(dlg.Running());
        // Yes stops the jobs before close() returns, yet this close is still refused so that the
        // dialog stays up. Only the next close, with no run left, goes through.
        QVERIFY(!dlg.close());
        QVERIFY(!dlg.Running());
        QVERIFY(dlg.isVisible());
        const QString question = flashfixture::kInterruptQuestion;
        const QString stopped = QStringLiteral("User interrupted flashing!");
        QCOMPARE(
            answers.Texts(),
            (QStringList{
                question, question,
                QStringLiteral("Port1: ") + stopped + QStringLiteral("\nPort2: ") + stopped +
                    QStringLiteral("\nPort3: Port not enabled!\nPort4: Port not enabled!\n")}));
        QVERIFY(dlg.close());
    }

    void runEndsWhileAskingToInterrupt_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("main window closed") << true;
        QTest::newRow("dialog closed from its menu") << false;
    }

    // The user who asked to close during a run leaves the interrupt question
    // open and the run ends: the question goes, the summary comes alone, and
    // the close asked for is carried out.
    void runEndsWhileAskingToInterrupt()
    {
        QFETCH(bool, mainWindow);
        Bench bench;
        StartSims(bench, 1, Paced());
        const QString file = File(flashfixture::Srec(flashfixture::Bytes(100, 21)));
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        main.OpenMultiFlash();
        // The dialog is deleted when it closes, and a QPointer then turns null instead of
        // dangling.
        QPointer<TCMultiFlashDlg> dlg = CMultiFlashDlg;
        Box(dlg, 1)->setChecked(true);
        Box(dlg, 2)->setChecked(true);
        ChooseFile(dlg, file);
        QSignalSpy ended(&main, &TPohjafrm::Ended);
        const QString question = flashfixture::kInterruptQuestion;
        BoxWatcher boxes;
        // Set before the click, since the question has to stay unanswered from the moment it
        // appears until the run ends.
        boxes.LeaveOpen(question, 120000);
        Get<QPushButton>(dlg, QStringLiteral("Flash_tiedosto"))->click();
        QVERIFY(SpinUntil([&] { return Get<QProgressBar>(dlg, "loader2")->value() > 20; }, 60000));
        if (mainWindow)
            QVERIFY(main.close()); // returns once the question has gone
        else
            Get<QAction>(dlg, QStringLiteral("Suljeflash1"))->trigger();
        const QString ok = QStringLiteral("Programming completed succesfully!");
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("Port1: ") + ok + QStringLiteral("\nPort2: ") + ok +
                             QStringLiteral("\nPort3: Port not enabled!\nPort4: Port not enabled!\n")});
        // Nothing may lie under the summary: the question has to be gone before the summary is
        // shown.
        QCOMPARE(boxes.Seen().first().beneath, QStringList());
        QCOMPARE(ShownBoxTexts(), QStringList());
        if (mainWindow) {
            QCOMPARE(ended.count(), 1);
            QVERIFY(!main.isVisible());
        } else {
            QVERIFY(flashfixture::Deleted(dlg));
            QVERIFY(main.isVisible());
        }
        QCOMPARE(bench.sims[0]->Image(), flashfixture::Bytes(100, 21));
        // The global would otherwise point at a local window about to be destroyed.
        Pohjafrm = nullptr;
    }

    // The four-port dialog leaves the new-terminal button alone.
    void toolButtonsAndGlobal()
    {
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.FlashmBtn->setVisible(true); // as in factory mode; hidden actions read disabled
        main.show();
        main.OpenMultiFlash();
        QPointer<TCMultiFlashDlg> dlg = CMultiFlashDlg;
        QVERIFY(dlg);
        QVERIFY(main.OpenBtn->isEnabled());
        for (QAction* b : {main.DrawingBtn, main.SingleModemBtn, main.FlashBtn, main.FlashmBtn})
            QVERIFY(!b->isEnabled());
        // A second request while the dialog is open must not add another window.
        main.OpenMultiFlash();
        QCOMPARE(main.MdiChildren().size(), 1);
        Get<QAction>(dlg, "Suljeflash1")->trigger();
        QVERIFY(flashfixture::Deleted(dlg));
        QVERIFY(!CMultiFlashDlg);
        for (QAction* b : {main.DrawingBtn, main.SingleModemBtn, main.FlashBtn, main.FlashmBtn})
            QVERIFY(b->isEnabled());
        Pohjafrm = nullptr;
    }

    void openTerminalOnlyInFactoryMode_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("factory") << true;
        QTest::newRow("plain") << false;
    }

    void openTerminalOnlyInFactoryMode()
    {
        QFETCH(bool, factory);
        RecordingHost host;
        host.factoryMode = factory;
        TCMultiFlashDlg dlg;
        QMenu* function = Get<QMenu>(&dlg, "Tiedosto1");
        // The menu item's visibility is set when the menu is about to show, so the signal is
        // emitted by hand instead of popping the menu up.
        emit function->aboutToShow();
        QCOMPARE(Get<QAction>(&dlg, "NewPort1")->isVisible(), factory);
    }

    // A terminal holding a port of the run gives it up for the run (the
    // port is opened without sharing, so the job could not open it else) and
    // gets back exactly the ports taken, although a box was unticked meanwhile.
    void portsTakenAndGivenBack()
    {
        Bench bench;
        StartSims(bench, 3, {});
        const QByteArray data = flashfixture::Bytes(600, 13);
        const QString file = File(flashfixture::Srec(data));
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        auto* terminal = new Tterminaali;
        terminal->CommPort1->SetPortin_nro(TCommPort::COM3);
        terminal->CommPort1->SetActive(true);
        QVERIFY(terminal->CommPort1->IsOpen());
        // The MDI area takes ownership of the terminal, so the test does not delete it.
        main.MdiArea()->addSubWindow(terminal);
        main.OpenMultiFlash();
        QPointer<TCMultiFlashDlg> dlg = CMultiFlashDlg;
        Get<QComboBox>(dlg, "portti_id")->setCurrentIndex(2);
        Box(dlg, 1)->setChecked(true);
        ChooseFile(dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(dlg, "Flash_tiedosto")->click();
        // The port has to be free by the time the click returns, not at some later point of the
        // run.
        QVERIFY(!terminal->CommPort1->IsOpen());
        // From here the boxes name COM4 instead of COM3. Working out the ports to give back from
        // the boxes at the end would leave the terminal's COM3 closed.
        Box(dlg, 1)->setChecked(false);
        Box(dlg, 2)->setChecked(true);
        QVERIFY(SpinUntil([&] { return !dlg->Running(); }, 240000));
        QVERIFY2(answers.Texts().value(0).startsWith(QStringLiteral("Port1: Programming completed succesfully!")),
                 qPrintable(answers.Texts().value(0)));
        QCOMPARE(bench.sims[0]->Image(), data);
        QVERIFY(terminal->CommPort1->IsOpen());
        Pohjafrm = nullptr;
    }

    // What the dialog asks of the main window around a run: the transmit
    // window's continuous send stops before the ports are taken, and exactly
    // the ports taken come back.
    void hostAskedAroundRun()
    {
        const QString file = File();
        RecordingHost host;
        TCMultiFlashDlg dlg;
        Box(&dlg, 1)->setChecked(true);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
        const int stop = host.calls.indexOf(QStringLiteral("StopContinuousSend"));
        // The 1 is the port mask: position 1 on the default base COM1.
        const int release = host.calls.indexOf(QStringLiteral("ReleasePorts 1"));
        QVERIFY2(stop >= 0 && release > stop, qPrintable(host.calls.join(" / ")));
        // After the release exactly one more call about ports may follow, with the same mask. A
        // second release or restore would lengthen the list and fail.
        QCOMPARE(host.calls.mid(release + 1).filter(QStringLiteral("Ports")),
                 QStringList{QStringLiteral("RestorePorts 1")});
    }

    // Continuous sending of the transmit window stops before the ports are
    // taken; the window stays shown.
    void continuousSendingStops()
    {
        const QString file = File();
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")}); // passes the stop on
        TLahetys transmit;
        Lahetys = &transmit;
        transmit.show();
        Get<QCheckBox>(&transmit, "toisto")->setChecked(true);
        Get<QPushButton>(&transmit, "Laheta")->click();
        QVERIFY(transmit.Repeating);
        TCMultiFlashDlg dlg;
        Box(&dlg, 1)->setChecked(true);
        ChooseFile(&dlg, file);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        // Checked straight after the click, without spinning the loop: sending has to stop within
        // the click itself.
        QVERIFY(!transmit.Repeating);
        QVERIFY(transmit.LahetaEnabled());
        QVERIFY(transmit.isVisible());
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
        Lahetys = nullptr;
    }
};

// QTEST_MAIN supplies the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstMulFlash)
#include "tst_mulflash.moc"
