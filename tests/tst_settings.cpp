// Installation settings, the COM port map, the code page and the one message
// function (also when called from a worker thread).
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "support/answerer.h"
#include "support/tempprogramini.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QtTest>

// Runs the settings, code page and message functions against ini files that ini_ names, and
// against scripted answers instead of real dialogs. Qt Test calls init() before each test function
// and each data row, so every case starts without either ini file. Tests that need an entry write
// it themselves and then read it back through the function under test.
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
        // The stored form is "sha256:", the salt, a colon and the hex hash of the salt joined to
        // the lower-case word, here of "s4ltopensesame". A typed word must therefore be
        // lower-cased before it is hashed.
        const QString good = QStringLiteral("sha256:") + salt + QLatin1Char(':') +
            QString::fromLatin1(QCryptographicHash::hash("s4ltopensesame", QCryptographicHash::Sha256).toHex());
        QTest::newRow("same word") << good << "opensesame" << true;
        QTest::newRow("any case") << good << "OpenSESAME" << true;
        QTest::newRow("other word") << good << "opensesam" << false;
        QTest::newRow("empty word") << good << "" << false;
        QTest::newRow("unset") << QString() << "opensesame" << false;
        // An entry that is not in the hashed form matches nothing, not even the identical text.
        QTest::newRow("plain word stored") << "opensesame" << "opensesame" << false;
        QTest::newRow("short hash") << "sha256:s4lt:abcd" << "opensesame" << false;
    }
    void accessWords()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // Only the "unset" row holds a null string; it leaves the key missing.
        if (!entry.isNull())
            QVERIFY(IniFile(InstallSettingsPath()).WriteString(QStringLiteral("Access"), QStringLiteral("FactoryWord"), entry));
        QCOMPARE(MatchesAccessWord(QStringLiteral("FactoryWord"), typed), matches);
    }

    void comPortMap()
    {
        QCOMPARE(ComDevicePath(1), QStringLiteral("/dev/ttyS0"));
        // COM ports count from 1 and ttyS devices from 0, so COM16 is ttyS15.
        QCOMPARE(ComDevicePath(16), QStringLiteral("/dev/ttyS15"));
        IniFile(ProgramIniPath()).WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ComDevicePath(3), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ComDevicePath(2), QStringLiteral("/dev/ttyS1"));
    }

    void codePageRoundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QCOMPARE(ToCp1252(FromCp1252(all)), all);
        // Byte 80 is the euro sign here; read as Latin-1 it would become a control character.
        QCOMPARE(FromCp1252("\x80\xE4"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA4"));
        QCOMPARE(ToCp1252(QString::fromUtf8("\xE2\x98\x83")), QByteArray("?"));
    }

    void messageFromWorkerThread()
    {
        RecordingAnswerer answers(MsgAnswer::No);
        answers.Push(MsgAnswer::Yes);
        MsgAnswer got = MsgAnswer::Ok;
        QThread* worker = QThread::create([&got] {
            got = MessageBox(QStringLiteral("Go on?"), QStringLiteral("Question"), MsgButtons::YesNo);
        });
        worker->start();
        // qWaitFor keeps this thread's event loop turning, so a message call handed over to it can
        // finish.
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
