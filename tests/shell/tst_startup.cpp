// Start-up of the main window: placement from and to "Start Position", the
// factory-mode word, the remote-start word and its arguments.
#include "platform/ini.h"
#include "shell/pohja.h"
#include "shell/remotestart.h"
#include "support/answerer.h"
#include "support/environmentguard.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace
{

const char kFactoryWord[] = "Workshop";   // 8 letters
const char kRemoteWord[] = "Unattending"; // 11 letters

QByteArray HashEntry(const QByteArray& salt, const QByteArray& word)
{
    return "sha256:" + salt + ':' +
           QCryptographicHash::hash(salt + word.toLower(), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;

    // A main window made from a command line of args after the program name.
    std::unique_ptr<TPohjafrm> Start(const QStringList& args = {})
    {
        auto w = std::make_unique<TPohjafrm>(QStringList{"kelvat3"} + args);
        Pohjafrm = w.get();
        w->show();
        return w;
    }

private slots:
    void init()
    {
        qputenv("KELVAT_INSTALL", ini_.FilePath("install.ini").toLocal8Bit());
        ini_.Remove();
        QVERIFY(WriteFile(ini_.FilePath("install.ini"),
                          "[Access]\r\nFactoryWord=" + HashEntry("a1b2", kFactoryWord) +
                              "\r\nRemoteWord=" + HashEntry("c3d4", kRemoteWord) + "\r\n"));
    }

    void firstStartIsMaximisedAndPlain()
    {
        auto w = Start();
        QVERIFY(w->isMaximized());
        QCOMPARE(w->windowTitle(), QString("Kelvat 3.1.8"));
        QVERIFY(!w->FactoryMode);
        QVERIFY(!w->FlashmBtn->isVisible());
        QSignalSpy ended(w.get(), &TPohjafrm::Ended);
        SpinUntil([] { return false; }, 50);
        QCOMPARE(ended.count(), 0); // no remote start
    }

    void closedMaximisedWritesOnlyTheState()
    {
        {
            auto w = Start();
            QVERIFY(w->close());
        }
        QCOMPARE(ReadAll(ini_.Path()), QByteArray("[Start Position]\r\nWindowState=2\r\n"));
    }

    void placementSavedAndRestored()
    {
        {
            auto w = Start();
            w->setWindowState(Qt::WindowNoState);
            w->move(10, 20);
            w->resize(640, 480);
            QTRY_COMPARE(w->pos(), QPoint(10, 20));
            QVERIFY(w->close());
        }
        QCOMPARE(ReadAll(ini_.Path()), QByteArray("[Start Position]\r\nLeft=10\r\nTop=20\r\n"
                                                  "Width=640\r\nHeight=480\r\nWindowState=0\r\n"));
        auto w = Start();
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->pos(), QPoint(10, 20));
        QCOMPARE(w->size(), QSize(640, 480));
    }

    // Without KELVAT_INI, a fresh home and a writable program folder (this
    // test's build folder): the ini goes only to the configuration folder.
    // One that already stands beside the program is read there and kept.
    void iniInTheConfigurationFolder_data()
    {
        QTest::addColumn<bool>("carriedOver");
        QTest::newRow("fresh home") << false;
        QTest::newRow("ini beside the program") << true;
    }
    void iniInTheConfigurationFolder()
    {
        QFETCH(bool, carriedOver);
        QTemporaryDir home;
        const EnvironmentGuard env({"KELVAT_INI", "HOME", "XDG_CONFIG_HOME"});
        qunsetenv("KELVAT_INI");
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString beside = QCoreApplication::applicationDirPath() + "/tst_startup.ini";
        const QString config = home.path() + "/.config/kelvat3/tst_startup.ini";
        QVERIFY(!QFileInfo::exists(beside));
        const auto removeBeside = qScopeGuard([&beside] { QFile::remove(beside); });
        if (carriedOver)
            QVERIFY(WriteFile(beside, "[Start Position]\r\nWindowState=0\r\nLeft=5\r\n"
                                      "Top=6\r\nWidth=300\r\nHeight=310\r\n"));
        {
            auto w = Start();
            QCOMPARE(w->isMaximized(), !carriedOver);
            if (carriedOver)
                QCOMPARE(w->pos(), QPoint(5, 6));
            QVERIFY(w->close());
        }
        if (carriedOver) {
            QCOMPARE(ReadAll(beside), QByteArray("[Start Position]\r\nWindowState=0\r\nLeft=5\r\n"
                                                 "Top=6\r\nWidth=300\r\nHeight=310\r\n"));
            QVERIFY(!QFileInfo::exists(config));
        } else {
            QVERIFY(!QFileInfo::exists(beside));
            QCOMPARE(ReadAll(config), QByteArray("[Start Position]\r\nWindowState=2\r\n"));
        }
    }

    void rewritesKeysInPlace()
    {
        QVERIFY(WriteFile(ini_.Path(),
                          "[Other]\r\nx=1\r\n[Start Position]\r\nWindowState=0\r\nLeft=5\r\n"
                          "Top=6\r\nWidth=300\r\nHeight=310\r\n[Tail]\r\ny=2\r\n"));
        {
            auto w = Start();
            QCOMPARE(w->pos(), QPoint(5, 6));
            QCOMPARE(w->size(), QSize(300, 310));
            w->move(7, 8);
            QTRY_COMPARE(w->pos(), QPoint(7, 8));
            QVERIFY(w->close());
        }
        QCOMPARE(ReadAll(ini_.Path()),
                 QByteArray("[Other]\r\nx=1\r\n[Start Position]\r\nWindowState=0\r\n"
                            "Left=7\r\nTop=8\r\nWidth=300\r\nHeight=310\r\n"
                            "[Tail]\r\ny=2\r\n"));
    }

    // Closing writes the placement in one go, and not at all when it did not
    // change: each write waits for the disk, which kept the program alive
    // after its window had gone. The file is then the very same one.
    void unchangedPlacementLeavesTheFile()
    {
        const QByteArray placed = "[Start Position]\r\nLeft=5\r\nTop=6\r\nWidth=300\r\n"
                                  "Height=310\r\nWindowState=0\r\n";
        QVERIFY(WriteFile(ini_.Path(), placed));
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(ini_.Path()).constData(), &before), 0);
        {
            auto w = Start();
            QCOMPARE(w->pos(), QPoint(5, 6));
            QVERIFY(w->close());
        }
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(ini_.Path()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(ReadAll(ini_.Path()), placed);
    }

    void minimisedReopensMinimised()
    {
        QVERIFY(WriteFile(ini_.Path(), "[Start Position]\r\nWindowState=1\r\nLeft=30\r\nTop=40\r\n"
                                       "Width=400\r\nHeight=300\r\n"));
        {
            auto w = Start();
            QVERIFY(w->isMinimized());
            QVERIFY(w->close());
        }
        const IniFile ini(ini_.Path());
        QCOMPARE(ini.ReadInteger("Start Position", "WindowState", -1), 1);
        QCOMPARE(ini.ReadInteger("Start Position", "Left", -1), 30);
        QCOMPARE(ini.ReadInteger("Start Position", "Top", -1), 40);
        QCOMPARE(ini.ReadInteger("Start Position", "Width", -1), 400);
        QCOMPARE(ini.ReadInteger("Start Position", "Height", -1), 300);
        auto w = Start();
        QVERIFY(w->isMinimized());
    }

    void damagedValuesGiveDefaults()
    {
        QVERIFY(
            WriteFile(ini_.Path(), "[Start Position]\r\nWindowState=0\r\nLeft=abc\r\nTop=\r\n"));
        auto w = Start();
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->pos(), QPoint(0, 0));
        QCOMPARE(w->size(), QSize(200, 200));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("factory");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("factory word") << QStringList{"Workshop"} << true;
        QTest::newRow("upper case") << QStringList{"WORKSHOP"} << true;
        QTest::newRow("mixed case") << QStringList{"wOrKsHoP", "more"} << true;
        QTest::newRow("longer") << QStringList{"Workshops"} << false;
        QTest::newRow("shorter") << QStringList{"Worksho"} << false;
        QTest::newRow("empty") << QStringList{""} << false;
        QTest::newRow("other") << QStringList{"hello"} << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, factory);
        auto w = Start(args);
        QCOMPARE(w->FactoryMode, factory);
        QCOMPARE(w->FlashmBtn->isVisible(), factory);
        QCOMPARE(w->FlashmBtn->isEnabled(), factory); // a hidden action reads disabled
        QSignalSpy ended(w.get(), &TPohjafrm::Ended);
        SpinUntil([] { return false; }, 50);
        QCOMPARE(ended.count(), 0);
    }

    void noInstallationMatchesNothing()
    {
        QFile::remove(ini_.FilePath("install.ini"));
        auto w = Start({kFactoryWord});
        QVERIFY(!w->FactoryMode);
    }

    void parseRemoteStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::newRow("COM3 to COM6, update")
            << QStringList{"3", "?", "1", "f.s19"} << 3 << 15 << true << "f.s19" << true;
        QTest::newRow("COM3 and COM5")
            << QStringList{"3", "5", "0", "f.s19"} << 3 << 5 << false << "f.s19" << true;
        QTest::newRow("first character counts")
            << QStringList{"8x", "1y", "2", "f", "extra"} << 8 << 1 << true << "f" << true;
        QTest::newRow("base 0") << QStringList{"0", "1", "1", "f"} << 0 << 1 << true << "f"
                                << false;
        QTest::newRow("base 9") << QStringList{"9", "1", "1", "f"} << 9 << 1 << true << "f"
                                << false;
        QTest::newRow("base letter")
            << QStringList{"A", "1", "1", "f"} << 17 << 1 << true << "f" << false;
        QTest::newRow("base empty")
            << QStringList{"", "1", "1", "f"} << -1 << 1 << true << "f" << false;
        QTest::newRow("mask 0") << QStringList{"1", "0", "1", "f"} << 1 << 0 << true << "f"
                                << false;
        QTest::newRow("mask 16") << QStringList{"1", "@", "1", "f"} << 1 << 16 << true << "f"
                                 << false;
        QTest::newRow("mask below 0")
            << QStringList{"1", "/", "1", "f"} << 1 << -1 << true << "f" << false;
    }
    void parseRemoteStart()
    {
        QFETCH(QStringList, args);
        const RemoteStartArgs parsed = ParseRemoteStart(args);
        QTEST(parsed.basePort, "base");
        QTEST(parsed.portMask, "mask");
        QTEST(parsed.update, "update");
        QTEST(parsed.fileName, "file");
        QTEST(parsed.error.isEmpty(), "valid");
    }

    void tooFewArgumentsMeanNoFile()
    {
        for (const QStringList& args : {QStringList{}, QStringList{"3", "?", "1"}}) {
            const RemoteStartArgs parsed = ParseRemoteStart(args);
            QVERIFY(parsed.fileName.isEmpty());
            QVERIFY(parsed.error.isEmpty());
        }
    }

    void remoteStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("valid") << QStringList{"Unattending", "3", "?", "1", "f.s19"}
                               << "File does not exists !! f.s19";
        QTest::newRow("any case") << QStringList{"UNATTENDING", "3", "5", "0", "f.s19"}
                                  << "File does not exists !! f.s19";
        QTest::newRow("alone") << QStringList{"Unattending"} << "File does not exists !! ";
        QTest::newRow("three") << QStringList{"Unattending", "3", "?", "1"}
                               << "File does not exists !! ";
        QTest::newRow("bad base") << QStringList{"Unattending", "9", "?", "1", "f"} << "base port";
        QTest::newRow("bad mask") << QStringList{"Unattending", "3", "0", "1", "f"} << "port mask";
    }
    void remoteStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        RecordingAnswerer answers;
        auto w = Start(args);
        QVERIFY(!w->FactoryMode);
        QSignalSpy ended(w.get(), &TPohjafrm::Ended);
        // Posted, so nothing happens before the message loop turns.
        QCOMPARE(answers.Texts().size(), 0);
        QVERIFY(SpinUntil([&] { return ended.count() == 1; }, 10000));
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY2(answers.Texts().first().contains(says), qPrintable(answers.Texts().first()));
        QVERIFY(!answers.Texts().first().contains(kRemoteWord, Qt::CaseInsensitive));
        QCOMPARE(w->ExitCode(), 1);
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
