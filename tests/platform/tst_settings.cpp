// Installation settings, the COM port map, the code page and the one message
// function (also when called from a worker thread).
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "support/answerer.h"
#include "support/environmentguard.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Each test sets up its own ini entries and environment, calls the platform functions and compares
// the results with literal values. The ini files and environment variables are state shared by the
// whole process, so init() runs before every test function and every data row to clear what the
// last one left. Tests that change HOME or the KELVAT_INI path first declare an EnvironmentGuard
// naming those variables. The message test alone uses a second thread and needs the main event
// loop running.
class TstSettings : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;

private slots:
    void init()
    {
        qputenv("KELVAT_INSTALL", ini_.FilePath("install.ini").toLocal8Bit());
        ini_.Remove();
        QFile::remove(ini_.FilePath("install.ini"));
    }

    void accessWords_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        const QString salt = QStringLiteral("s4lt");
        // A stored entry is "sha256:", the salt, a colon and the hex SHA-256 of the salt directly
        // followed by the word in lower case. "OpenSESAME" must match this same hash, so the typed
        // word has to be lowered before hashing.
        const QString good = QStringLiteral("sha256:") + salt + QLatin1Char(':') +
            QString::fromLatin1(QCryptographicHash::hash("s4ltopensesame", QCryptographicHash::Sha256).toHex());
        QTest::newRow("same word") << good << "opensesame" << true;
        QTest::newRow("any case") << good << "OpenSESAME" << true;
        QTest::newRow("other word") << good << "opensesam" << false;
        QTest::newRow("empty word") << good << "" << false;
        QTest::newRow("unset") << QString() << "opensesame" << false;
        QTest::newRow("plain word stored") << "opensesame" << "opensesame" << false;
        // Four hex digits stand where a SHA-256 has 64, so a truncated hash must match nothing.
        QTest::newRow("short hash") << "sha256:s4lt:abcd" << "opensesame" << false;
    }
    void accessWords()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // A null entry writes nothing. As init() has removed install.ini, the "unset" row then
        // tests a key that does not exist.
        if (!entry.isNull())
            QVERIFY(IniFile(InstallSettingsPath()).WriteString(QStringLiteral("Access"), QStringLiteral("FactoryWord"), entry));
        QCOMPARE(MatchesAccessWord(QStringLiteral("FactoryWord"), typed), matches);
    }

    void programIniPath_data()
    {
        QTest::addColumn<QString>("configHome"); // relative to the temporary home
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << QString() << "/.config/kelvat3/tst_settings.ini";
        QTest::newRow("XDG_CONFIG_HOME") << "/cfg" << "/cfg/kelvat3/tst_settings.ini";
        QTest::newRow("relative XDG_CONFIG_HOME ignored")
            << "cfg" << "/.config/kelvat3/tst_settings.ini";
    }
    void programIniPath()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const EnvironmentGuard env({"KELVAT_INI", "HOME", "XDG_CONFIG_HOME"});
        qunsetenv("KELVAT_INI");
        qputenv("HOME", QFile::encodeName(home.path()));
        // An empty configHome unsets the variable instead of setting it to an empty string. A
        // value starting with a slash is put under the temporary home, while "cfg" is passed on as
        // it is, to stay relative.
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.startsWith('/')
                                                             ? home.path() + configHome
                                                             : configHome));
        QCOMPARE(ProgramIniPath(), home.path() + expected);
        // The temporary home starts empty and the test makes no folder in it, so ProgramIniPath()
        // itself must have created this one.
        QVERIFY(QFileInfo(ProgramIniPath()).absoluteDir().exists());
        // KELVAT_INI wins over both other variables, and its value comes back unchanged.
        qputenv("KELVAT_INI", "/elsewhere/named.ini");
        QCOMPARE(ProgramIniPath(), QStringLiteral("/elsewhere/named.ini"));
    }

    // A file dialog starts in the folder last used for its kind of file while
    // that folder stands, else in the home folder. The ini keeps the folder
    // as the system names it, in any script.
    void lastFileFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("projects");
        QTest::newRow("in Windows-1252") << QString::fromUtf8("Ty\xc3\xb6");
        QTest::newRow("outside Windows-1252")
            << QString::fromUtf8("\xd0\xbf\xd1\x80\xd0\xbe\xd0\xb5\xd0\xba\xd1\x82");
    }
    void lastFileFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir home;
        const EnvironmentGuard env({"HOME"});
        qputenv("HOME", QFile::encodeName(home.path()));
        QCOMPARE(LastFileFolder(QStringLiteral("Project")), home.path());
        QVERIFY(QDir().mkpath(home.filePath(folder)));
        // Only the folder exists, a.kpf is never created: the file name is just cut off the path.
        KeepFileFolder(QStringLiteral("Project"), home.filePath(folder + "/a.kpf"));
        QCOMPARE(LastFileFolder(QStringLiteral("Project")), home.filePath(folder));
        QCOMPARE(LastFileFolder(QStringLiteral("Modem data")), home.path());
        // Compares raw bytes, since reading back through the same code would hide a wrong
        // encoding. Project must be the first key under its section, with CRLF line ends.
        QVERIFY(ReadAll(ProgramIniPath())
                    .contains("[Folders]\r\nProject=" + QFile::encodeName(home.filePath(folder)) +
                              "\r\n"));
        // The ini entry is still there, but its folder is gone, so the home folder is returned
        // again.
        QVERIFY(QDir(home.filePath(folder)).removeRecursively());
        QCOMPARE(LastFileFolder(QStringLiteral("Project")), home.path());
    }

    void comPortMap()
    {
        // Without an entry COMn is ttyS(n-1), so COM16 gives ttyS15. Mapping COM3 below must leave
        // COM2 on this rule.
        QCOMPARE(ComDevicePath(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(ComDevicePath(16), QStringLiteral("/dev/ttyS15"));
        IniFile(ProgramIniPath()).WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ComDevicePath(3), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ComDevicePath(2), QStringLiteral("/dev/ttyS1"));
        const QString byId = QString::fromUtf8("/dev/serial/by-id/usb-Ty\xc3\xb6-if00");
        // Written as UTF-8 bytes, so ComDevicePath() must decode them as UTF-8: read as
        // Windows-1252, the two bytes of the "ö" would become two characters.
        QVERIFY(IniFile(ProgramIniPath())
                    .WriteString(QByteArray("Ports"), QByteArray("COM4"), byId.toUtf8()));
        QCOMPARE(ComDevicePath(4), byId);
    }

    void codePageRoundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // All 256 bytes must survive, including the few to which Windows-1252 assigns no
        // character.
        QCOMPARE(ToCp1252(FromCp1252(all)), all);
        QCOMPARE(FromCp1252("\x80\xE4"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA4"));
        QCOMPARE(ToCp1252(QString::fromUtf8("\xE2\x98\x83")), QByteArray("?"));
    }

    void messageFromWorkerThread()
    {
        RecordingAnswerer answers(MsgAnswer::No);
        answers.Push(MsgAnswer::Yes);
        // Starts as Ok, which is neither answer given to the recorder, so a Yes at the end can
        // only come from the worker's call.
        MsgAnswer got = MsgAnswer::Ok;
        QThread* worker = QThread::create([&got] {
            got = MessageBox(QStringLiteral("Go on?"), QStringLiteral("Question"), MsgButtons::YesNo);
        });
        worker->start();
        // qWaitFor keeps handling events, so work passed to the main thread can run;
        // QThread::wait() would block it. The thread must have finished before it is deleted and
        // before got is read.
        QVERIFY(QTest::qWaitFor([worker] { return worker->isFinished(); }, 10000));
        delete worker;
        QCOMPARE(got, MsgAnswer::Yes);
        ShowMessage(QStringLiteral("plain"));
        QCOMPARE(answers.Texts(), (QStringList{"Go on?", "plain"}));
        QCOMPARE(answers.Requests().at(1).caption, QStringLiteral("Kelvat 3"));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
