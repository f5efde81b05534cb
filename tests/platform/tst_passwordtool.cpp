// The installed password command, run as a user runs it, with the words on
// its standard input: what it writes is what the program accepts, and what
// it refuses leaves the file as it was.
#include "platform/ini.h"
#include "platform/settings.h"
#include "support/environmentguard.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstPasswordTool : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

    QString File() const { return dir_.filePath("etc/install.ini"); }

    // Runs the command with args, the given lines on its standard input.
    int Run(const QStringList& args, const QByteArray& input, QByteArray* err = nullptr)
    {
        QProcess p;
        p.start(qEnvironmentVariable("KELVAT_PROGRAM_BIN") + "/kelvat3-password", args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return -1;
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The program's comparison for key.
    static bool Matches(const QString& key, const QString& typed)
    {
        return key.startsWith("Level") ? MatchesLevelPassword(key, typed) : MatchesAccessWord(key, typed);
    }

private slots:
    void init()
    {
        QFile::remove(File());
        qputenv("KELVAT_INSTALL", QFile::encodeName(File()));
    }

    // The line is taken by the program's own comparison: the access words
    // without regard to case, the level passwords exactly; a second run
    // replaces the line in place and leaves the rest of the file.
    void writesWhatTheProgramAccepts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("refused");
        QTest::newRow("factory word") << "FactoryWord" << "Workshop" << "WORKSHOP" << "Worksho";
        QTest::newRow("remote word") << "RemoteWord" << "Unattending" << "unattending" << "Unattendin";
        QTest::newRow("level 5") << "Level5Password" << "PaSs5" << "PaSs5" << "pass5";
        QTest::newRow("level 9, 8 characters, Latin-1") << "Level9Password" << QString::fromUtf8("Säkerhet")
                                                        << QString::fromUtf8("Säkerhet") << "Sakerhet";
    }
    void writesWhatTheProgramAccepts()
    {
        QFETCH(QString, key);
        QFETCH(QString, word);
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        QVERIFY(QDir().mkpath(dir_.filePath("etc")));
        QVERIFY(WriteFile(File(), "[Flash]\r\nInitText=ABCD\r\n[Access]\r\nOther=1\r\n"));
        const QByteArray typed = word.toUtf8();
        QCOMPARE(Run({key}, typed + "\n" + typed + "\n"), 0);
        QVERIFY(Matches(key, accepted));
        QVERIFY(!Matches(key, refused));
        const QByteArray first = ReadAll(File());
        QVERIFY(!first.contains(typed));
        QCOMPARE(Run({key, File()}, typed + "\r\n" + typed + "\r\n"), 0);
        const QByteArray second = ReadAll(File());
        QVERIFY(second != first); // a fresh salt
        QVERIFY(second.startsWith("[Flash]\r\nInitText=ABCD\r\n[Access]\r\nOther=1\r\n" + key.toLatin1() +
                                  "=sha256:"));
        QCOMPARE(second.count('\n'), 5);
        QVERIFY(Matches(key, accepted));
    }

    // A new file (and its folder) is made, readable by all.
    void makesTheFile()
    {
        const QString path = dir_.filePath("new/kelvat3/install.ini");
        QCOMPARE(Run({"FactoryWord", path}, "Workshop\nWorkshop\n"), 0);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
                 QFile::ReadOther);
        QVERIFY(ReadAll(path).startsWith("[Access]\r\nFactoryWord=sha256:"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("empty word") << QStringList{"FactoryWord"} << QByteArray("\n\n")
                                    << QByteArray("an empty word is refused");
        QTest::newRow("no input") << QStringList{"FactoryWord"} << QByteArray() << QByteArray("no word given");
        QTest::newRow("words differ") << QStringList{"RemoteWord"} << QByteArray("Unattending\nunattending\n")
                                      << QByteArray("the two words differ");
        QTest::newRow("level password too long") << QStringList{"Level5Password"}
                                                 << QByteArray("123456789\n123456789\n")
                                                 << QByteArray("at most 8 characters");
        QTest::newRow("outside Windows-1252") << QStringList{"FactoryWord"}
                                              << QByteArray("\xE2\x98\x83x\n\xE2\x98\x83x\n")
                                              << QByteArray("outside Windows-1252");
        QTest::newRow("unknown key") << QStringList{"Level7Password"} << QByteArray("a\na\n")
                                     << QByteArray("usage:");
        QTest::newRow("no key") << QStringList{} << QByteArray() << QByteArray("usage:");
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, says);
        QVERIFY(QDir().mkpath(dir_.filePath("etc")));
        const QByteArray before = "[Access]\r\nFactoryWord=sha256:ab:cd\r\n";
        QVERIFY(WriteFile(File(), before));
        QByteArray err;
        QVERIFY(Run(args, input, &err) > 0);
        QVERIFY2(err.contains(says), err.constData());
        QCOMPARE(ReadAll(File()), before);
    }
};

QTEST_GUILESS_MAIN(TstPasswordTool)
#include "tst_passwordtool.moc"
