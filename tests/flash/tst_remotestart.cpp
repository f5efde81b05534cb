// The unattended four-port run from the command line: the remote-start word
// and its four arguments open the four-port dialog, flash the simulated
// modems and end the program with an exit status that tells whether every
// position succeeded. Once in-process (messages answered by the test) and
// once as the real program.
#include "flash/directserial.h"
#include "flash/mulflash.h"
#include "modemsim.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/flashfixture.h"
#include "support/testfiles.h"
#include "support/pty.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <csignal>

using Fault = ModemSimConfig::Fault;
Q_DECLARE_METATYPE(ModemSimConfig::Fault)

namespace
{
const char kRemoteWord[] = "Unattending"; // 11 letters

QByteArray HashEntry(const QByteArray& salt, const QByteArray& word)
{
    return "sha256:" + salt + ':' +
           QCryptographicHash::hash(salt + word.toLower(), QCryptographicHash::Sha256).toHex();
}
} // namespace

class TstRemoteStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString ini_;
    QString file_;
    QByteArray data_;
    std::array<std::unique_ptr<ModemSim>, 4> sims_;

    // Simulated modems on COM3 to COM6; fault applies to the one at index bad.
    void StartSims(int bad = -1, Fault fault = Fault::None)
    {
        std::array<Fault, 4> faults;
        faults.fill(Fault::None);
        if (bad >= 0)
            faults[bad] = fault;
        StartSims(faults);
    }

    void StartSims(const std::array<Fault, 4>& faults)
    {
        std::array<ModemSimConfig, 4> configs;
        for (int i = 0; i < 4; ++i)
            configs[i].fault = faults[i];
        StartSims(configs);
    }

    void StartSims(const std::array<ModemSimConfig, 4>& configs)
    {
        for (int i = 0; i < 4; ++i) {
            sims_[i] = std::make_unique<ModemSim>(configs[i]);
            QVERIFY(sims_[i]->IsOpen());
            QVERIFY(flashfixture::MapPort(ini_, 3 + i, sims_[i]->SlavePath()));
            sims_[i]->Start();
        }
    }

    // A main window started with args after the program name; waits until it
    // has ended and returns its exit code (-1 when it did not end).
    int RunInProcess(const QStringList& args, bool* factoryMode = nullptr)
    {
        auto w = std::make_unique<TPohjafrm>(QStringList{"kelvat3"} + args);
        Pohjafrm = w.get();
        w->show();
        QSignalSpy ended(w.get(), &TPohjafrm::Ended);
        const bool done = SpinUntil([&] { return ended.count() > 0; }, 240000);
        if (factoryMode)
            *factoryMode = w->FactoryMode;
        const int code = done ? w->ExitCode() : -1;
        w.reset();
        Pohjafrm = nullptr;
        return code;
    }

    // The environment of the program as a calling script starts it: no
    // display but the offscreen platform. boxSeconds: how long the program's
    // boxes wait (0: the full minute).
    QProcessEnvironment ProgramEnvironment(int boxSeconds = 0) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (boxSeconds > 0)
            env.insert(QStringLiteral("KELVAT_UNATTENDED_SECONDS"), QString::number(boxSeconds));
        return env;
    }

    // Starts the program itself with no standard input, by default as the
    // remote start of COM3 to COM6 with the update option.
    void StartProgram(QProcess& process, int boxSeconds = 0, QStringList args = {},
                      QProcessEnvironment env = {})
    {
        const QString program =
            qEnvironmentVariable("KELVAT_TEST_BIN") + QStringLiteral("/../kelvat3");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        if (args.isEmpty())
            args = QStringList{kRemoteWord, "3", "?", "1", file_};
        process.setProcessEnvironment(env.isEmpty() ? ProgramEnvironment(boxSeconds) : env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, args);
        QVERIFY(process.waitForStarted(30000));
    }

    // Gathers the program's standard error into err until it holds text.
    static bool WaitForError(QProcess& process, QString& err, const QString& text, int count = 1)
    {
        return SpinUntil(
            [&] {
                err += QString::fromLocal8Bit(process.readAllStandardError());
                return err.count(text) >= count;
            },
            120000);
    }

    // Four simulated modems that hold every byte for its wire time.
    void StartPacedSims()
    {
        std::array<ModemSimConfig, 4> configs;
        for (ModemSimConfig& paced : configs)
            paced.pace = true; // the loader alone takes seconds at 9,600 bit/s
        StartSims(configs);
    }

    // Writes the image with a long gap before its first data record, so
    // that each port raises a note before it opens.
    bool WriteImageWithGap()
    {
        const QByteArray srec = flashfixture::Srec(data_);
        const int cut = int(srec.indexOf("\r\nS1")) + 2;
        return WriteFile(file_, srec.left(cut) + QByteArray(600, ' ') + srec.mid(cut));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        ini_ = dir_->filePath(QStringLiteral("kelvat3.ini"));
        qputenv("KELVAT_INI", ini_.toLocal8Bit());
        const QString install = flashfixture::InstallFlash(
            dir_->path(), "[Access]\r\nRemoteWord=" + HashEntry("5eed", kRemoteWord) + "\r\n");
        qputenv("KELVAT_INSTALL", install.toLocal8Bit());
        data_ = flashfixture::Bytes(2500, 21);
        file_ = dir_->filePath(QStringLiteral("modem.a20"));
        QVERIFY(WriteFile(file_, flashfixture::Srec(data_)));
    }

    void cleanup()
    {
        for (auto& sim : sims_)
            sim.reset();
    }

    // "3", "?", "1": COM3 to COM6 with the update option; no message at all.
    void allFourSucceed()
    {
        StartSims();
        RecordingAnswerer answers;
        bool factory = true;
        QCOMPARE(RunInProcess({kRemoteWord, "3", "?", "1", file_}, &factory), 0);
        QCOMPARE(answers.Texts(), QStringList());
        QVERIFY(!factory);
        QVERIFY(!CMultiFlashDlg); // gone with the main window
        for (const auto& sim : sims_) {
            QCOMPARE(sim->Image(), data_);
            QVERIFY(sim->Snapshot().flashRequest);
        }
    }

    // "3", "5", "0": COM3 and COM5 without the update option.
    void maskPicksPorts()
    {
        StartSims();
        RecordingAnswerer answers;
        QCOMPARE(RunInProcess({QString::fromLatin1(kRemoteWord).toUpper(), "3", "5", "0", file_}),
                 0);
        QCOMPARE(answers.Texts(), QStringList());
        for (int i : {0, 2}) {
            QCOMPARE(sims_[i]->Image(), data_);
            QVERIFY(!sims_[i]->Snapshot().flashRequest);
        }
        for (int i : {1, 3})
            QCOMPARE(sims_[i]->Snapshot().syncBytes, 0);
    }

    // One failing position: the whole summary first, then a failed exit.
    void oneFailingShowsSummary()
    {
        StartSims(2, Fault::EraseFailed);
        RecordingAnswerer answers;
        QCOMPARE(RunInProcess({kRemoteWord, "3", "?", "1", file_}), 1);
        QCOMPARE(answers.Texts().size(), 1);
        const QString ok = QStringLiteral("Programming completed succesfully!");
        QCOMPARE(answers.Texts().first(),
                 QStringLiteral("Port1: ") + ok + QStringLiteral("\nPort2: ") + ok +
                     QStringLiteral("\nPort3: ") + CMassFlash::ResultText(FLASH_ERASE_FAILED) +
                     QStringLiteral("\nPort4: ") + ok + QStringLiteral("\n"));
        for (int i : {0, 1, 3})
            QCOMPARE(sims_[i]->Image(), data_);
    }

    void refusalsFail_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("word alone") << QStringList{kRemoteWord} << "File does not exists !! ";
        QTest::newRow("no such file") << QStringList{kRemoteWord, "3", "?", "1", "nothing.a20"}
                                      << "File does not exists !! nothing.a20";
        QTest::newRow("base port 9") << QStringList{kRemoteWord, "9", "?", "1", "x"} << "base port";
        QTest::newRow("mask 0") << QStringList{kRemoteWord, "3", "0", "1", "x"} << "port mask";
    }

    void refusalsFail()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        RecordingAnswerer answers;
        QCOMPARE(RunInProcess(args), 1);
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY2(answers.Texts().first().contains(says), qPrintable(answers.Texts().first()));
        QCOMPARE(answers.Requests().first().closeAfterSeconds, 60); // nobody may be there to close it
    }

    // A failing run ends by itself: the summary goes to standard error and
    // its box closes after a minute, so the script gets its status.
    void programFailingRunEndsAlone()
    {
        StartSims(2, Fault::EraseFailed);
        QProcess process;
        StartProgram(process);
        QVERIFY2(process.waitForFinished(240000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Port3: ") + CMassFlash::ResultText(FLASH_ERASE_FAILED)),
                 qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("Port1: Programming completed succesfully!")));
    }

    // With update on, a silent modem and one that answers "FLASH NO" each
    // raise "FLASH ERROR !!", and a long gap in the image raises its note on
    // every port. Each box closes itself with its default answer (No) and
    // goes to standard error under its port's name, followed by what it was
    // answered, so the program ends with its summary, which also says why
    // the port held by another program was refused.
    void programJobBoxesCloseThemselves()
    {
        StartSims({Fault::NoFlashOk, Fault::FlashNo, Fault::None, Fault::None});
        CDirectSerial holder; // COM5
        QVERIFY(holder.Open(5, 9600, 0, 8, NOPARITY, ONESTOPBIT, false));
        QVERIFY(WriteImageWithGap());
        QProcess process;
        StartProgram(process, 2);
        QVERIFY2(process.waitForFinished(180000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        const QString note =
            QStringLiteral("debug version error: Not a valid S-file, couldn't find 'S'\n");
        QCOMPARE(err.count(note), 4);
        QCOMPARE(err.count(QStringLiteral("FLASH ERROR !!\nBut if leds are in order\n")), 2);
        // Each box names its port, and once closed, what it was answered.
        const QString answered = QStringLiteral(" \u2014 answered %1 after 2 s\n");
        for (int com = 3; com <= 6; ++com) {
            const QString port = QStringLiteral("COM%1: ").arg(com);
            QVERIFY2(err.contains(port + note), qPrintable(err));
            QVERIFY2(err.contains(port + note.chopped(1) + answered.arg("OK")), qPrintable(err));
        }
        for (int com : {3, 4}) {
            const QString box = QStringLiteral("COM%1: FLASH ERROR !!").arg(com);
            QVERIFY2(err.contains(box + QStringLiteral("\nBut if leds are in order\n")),
                     qPrintable(err));
            QVERIFY2(err.contains(box + answered.arg("No")), qPrintable(err));
        }
        const QString refused = CMassFlash::ResultText(FLASH_NO_QXFLASH_REPLY);
        // The holder is this test's process.
        const QRegularExpression summary(
            QStringLiteral("Port1: ") + QRegularExpression::escape(refused) +
            QStringLiteral("\nPort2: ") + QRegularExpression::escape(refused) +
            QStringLiteral("\nPort3: ERROR: Couldn't open com port!\n") +
            QRegularExpression::escape(sims_[2]->SlavePath()) +
            QStringLiteral(": in use by tst_remotestart \\(PID %1\\)\n"
                           "Port4: Programming completed succesfully!\n")
                .arg(QCoreApplication::applicationPid()));
        QVERIFY2(summary.match(err).hasMatch(), qPrintable(err));
        QCOMPARE(sims_[3]->Image(), data_);
        QCOMPARE(sims_[0]->Snapshot().syncBytes, 0);
    }

    void programStopsOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        // The terminal or ssh session that started the run has closed.
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // A stopping signal in the middle of a run stops the jobs as the
    // interrupt does: the program ends by itself with the failed status, says
    // so, and leaves no lock file behind.
    void programStopsOnSignal()
    {
        QFETCH(int, signal);
        StartPacedSims();
        const QString locks = dir_->filePath(QStringLiteral("locks"));
        QVERIFY(QDir().mkpath(locks));
        QProcessEnvironment env = ProgramEnvironment();
        env.insert(QStringLiteral("KELVAT_LOCK_DIR"), locks);
        QProcess process;
        StartProgram(process, 0, {}, env);
        QVERIFY(SpinUntil([&] { return sims_[0]->Snapshot().syncBytes > 0; }, 60000));
        QVERIFY(!QDir(locks).isEmpty()); // the ports are held
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY2(process.waitForFinished(60000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        for (int n = 1; n <= 4; ++n)
            QVERIFY2(err.contains(QStringLiteral("Port%1: User interrupted flashing!").arg(n)),
                     qPrintable(err));
        QVERIFY2(QDir(locks).isEmpty(), qPrintable(QDir(locks).entryList().join(' ')));
    }

    // A signal while the jobs' boxes are up, or just before one comes,
    // closes what is open at once; no job raises a box or opens its port
    // after it. COM5 is held by the test: a job that opened it after the
    // signal would report it refused instead of interrupted.
    void programSignalBeforeJobBoxes_data()
    {
        // gap: the image has a long gap, so each port raises a note before
        // it opens; fault: of all four modems; waitFor: what has come on
        // standard error when the signal goes ("": the flash-mode request).
        QTest::addColumn<bool>("gap");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("waitFor");
        QTest::newRow("during the debug notes") << true << Fault::None << "debug version error";
        QTest::newRow("before FLASH ERROR") << false << Fault::NoFlashOk << "";
    }

    void programSignalBeforeJobBoxes()
    {
        QFETCH(bool, gap);
        QFETCH(Fault, fault);
        QFETCH(QString, waitFor);
        StartSims({fault, fault, fault, fault});
        CDirectSerial holder; // COM5
        if (gap) {
            QVERIFY(holder.Open(5, 9600, 0, 8, NOPARITY, ONESTOPBIT, false));
            QVERIFY(WriteImageWithGap());
        }
        QProcess process;
        StartProgram(process, 59);
        QString err;
        if (!waitFor.isEmpty()) {
            QVERIFY2(WaitForError(process, err, waitFor, 4), qPrintable(err));
        } else {
            // The job now waits some 400 ms for an answer before it asks.
            QVERIFY(SpinUntil([&] { return sims_[0]->Snapshot().flashRequest; }, 60000));
        }
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY2(process.waitForFinished(120000), "the program did not end");
        err += QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        for (int n = 1; n <= 4; ++n)
            QVERIFY2(err.contains(QStringLiteral("Port%1: User interrupted flashing!").arg(n)),
                     qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("after 59 s")), qPrintable(err));
        for (const auto& sim : sims_)
            QCOMPARE(sim->Snapshot().syncBytes, 0);
    }

    // SIGTERM while the box of a refused remote start is up: the box goes
    // and the program ends with the failed status, not by the signal.
    void programSignalDuringArgumentBox()
    {
        QProcess process;
        StartProgram(process, 59, {kRemoteWord, "9", "?", "1", file_});
        QString err;
        QVERIFY2(WaitForError(process, err, QStringLiteral("base port")), qPrintable(err));
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY2(process.waitForFinished(120000), "the program did not end");
        err += QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral(" \u2014 answered OK after 0 s: the run was stopped")),
                 qPrintable(err));
    }

    void programStartupBoxDoesNotHold_data()
    {
        QTest::addColumn<QByteArray>("scripts");
        QTest::newRow("empty scripts file") << QByteArray();
        QTest::newRow("FF FF FF FF") << QByteArray(4, char(0xFF));
    }

    // A damaged scripts file raises its box while the windows are made, and
    // the run goes on inside it; the box goes to standard error, and the end
    // of the run ends the program without waiting for it.
    void programStartupBoxDoesNotHold()
    {
        QFETCH(QByteArray, scripts);
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("scripts.txt")), scripts));
        StartSims();
        QProcess process;
        StartProgram(process, 59);
        QVERIFY2(process.waitForFinished(240000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("The scripts file \"%1\" is damaged.")
                                  .arg(dir_->filePath(QStringLiteral("scripts.txt")))),
                 qPrintable(err));
        QVERIFY2(err.contains(QRegularExpression(
                     QStringLiteral("\nThe scripts file [^\n]* \u2014 answered OK after \\d+ s: "
                                    "the run has ended\n"))),
                 qPrintable(err));
        for (const auto& sim : sims_)
            QCOMPARE(sim->Image(), data_);
    }

    void programWithoutDisplay_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("remote start runs offscreen") << true;
        QTest::newRow("ordinary start says why not") << false;
    }

    // Started from cron or a plain ssh session: no display at all.
    void programWithoutDisplay()
    {
        QFETCH(bool, remote);
        StartSims();
        QProcessEnvironment env = ProgramEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess process;
        StartProgram(process, 0, remote ? QStringList() : QStringList{file_}, env);
        QVERIFY2(process.waitForFinished(240000), "the program did not end");
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        if (remote) {
            QCOMPARE(process.exitCode(), 0);
            for (const auto& sim : sims_)
                QCOMPARE(sim->Image(), data_);
        } else {
            QCOMPARE(process.exitCode(), 1);
            QCOMPARE(err, QStringLiteral("Kelvat 3 needs a display: neither DISPLAY nor "
                                         "WAYLAND_DISPLAY is set.\n"));
            QCOMPARE(sims_[0]->Snapshot().received, 0);
        }
    }

    // The program itself, as a calling script starts it: all four succeed,
    // nothing is shown, and the exit status is 0.
    void programExitStatus()
    {
        StartSims();
        QProcess process;
        StartProgram(process);
        QVERIFY2(process.waitForFinished(240000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        for (const auto& sim : sims_)
            QCOMPARE(sim->Image(), data_);
    }
};

QTEST_MAIN(TstRemoteStart)
#include "tst_remotestart.moc"
