// The terminal's stored port settings, captions, RTS hold table and log file.
#include "platform/ini.h"
#include "terminal/portsettings.h"
#include "support/filesizelimit.h"
#include "terminal/terminallog.h"

#include <QTemporaryDir>
#include <QtTest>

// Covers the stored port settings, the window captions, the RTS hold table and the log file.
// Settings and log tests work on real files and compare raw bytes, and each makes its own
// temporary folder, so no file passes from one test to the next. Functions ending in _data supply
// the rows that the function of the same name fetches.
class TestTerminalSettings : public QObject
{
    Q_OBJECT
private slots:
    void writesThirteenKeysInOrder();
    void readsDefaultsAndRanges_data();
    void readsDefaultsAndRanges();
    void rewritesInPlace();
    void caption_data();
    void caption();
    void rtsHoldTable();
    void logHoldsExactBytes();
    void logWriteFailureStopsLogging();
    void logCreateFailure();
};

void TestTerminalSettings::writesThirteenKeysInOrder()
{
    // The values set below all differ from the defaults that rewritesInPlace() expects, so a field
    // dropped in writing or reading shows up. Twelve fields are set but thirteen keys are
    // expected: CR interval has no assignment here, and comes out as 1 in this test and 0 for
    // default settings.
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    IniFile ini(path);
    TerminalPortSettings s;
    s.SerialPort = 2;
    s.Baudrate = 9;
    s.Databits = 0;
    s.Parity = 2;
    s.Stopbits = 1;
    s.Handshake = 3;
    s.LocalEcho = false;
    s.Mirror = true;
    s.CrLf = false;
    s.TimeStamp = true;
    s.PacketInterval = 5;
    s.ViewType = 2;
    QVERIFY(WriteTerminalPortSettings(ini, s));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[Terminal port]\r\n"
                                     "Serial port=2\r\n"
                                     "Baudrate=9\r\n"
                                     "Databits=0\r\n"
                                     "Parity=2\r\n"
                                     "Stopbits=1\r\n"
                                     "Handshake=3\r\n"
                                     "Local Echo=0\r\n"
                                     "Mirror=1\r\n"
                                     "CR LF=0\r\n"
                                     "Time stamp=1\r\n"
                                     "CR interval=1\r\n"
                                     "Packet Interval=5\r\n"
                                     "View Type=2\r\n"));
    // Reads back through a new IniFile, so the values have to come from the file and not from the
    // object that wrote them.
    QCOMPARE(ReadTerminalPortSettings(IniFile(path)), s);
}

void TestTerminalSettings::readsDefaultsAndRanges_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TerminalPortSettings>("want");
    TerminalPortSettings fresh; // 4800 bit/s, echo and CR LF on
    QTest::newRow("missing file") << QByteArray() << fresh;
    TerminalPortSettings two = fresh;
    two.LocalEcho = false;
    QTest::newRow("Local Echo 2 reads unchecked")
        << QByteArray("[Terminal port]\r\nLocal Echo=2\r\n") << two;
    // Bad values give the default and are not clamped: Baudrate 10 is one past the highest index,
    // 9, and reads as 4.
    QTest::newRow("out of range falls back")
        << QByteArray(
               "[Terminal port]\r\nSerial port=8\r\nBaudrate=10\r\nView Type=-1\r\nHandshake=x\r\n")
        << fresh;
    TerminalPortSettings interval = fresh;
    interval.PacketInterval = 7;
    // Also shows that section and key names match in any letter case.
    QTest::newRow("CR interval has no effect")
        << QByteArray("[terminal PORT]\r\ncr interval=0\r\npacket interval=7\r\n") << interval;
}

void TestTerminalSettings::readsDefaultsAndRanges()
{
    QFETCH(QByteArray, file);
    QFETCH(TerminalPortSettings, want);
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    // An empty row creates no file at all, which makes the "missing file" case.
    if (!file.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    QCOMPARE(ReadTerminalPortSettings(IniFile(path)), want);
}

void TestTerminalSettings::rewritesInPlace()
{
    // A key already present keeps its line and gets the new value, here Baudrate from 1 to 4. The
    // missing keys follow in their usual order before [Other], so Serial port lands after
    // Baudrate, and the other sections stay as they were.
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[Start Position]\r\nLeft=3\r\n[Terminal port]\r\nBaudrate=1\r\n[Other]\r\nx=1\r\n");
    }
    IniFile ini(path);
    TerminalPortSettings s;
    QVERIFY(WriteTerminalPortSettings(ini, s));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("[Start Position]\r\nLeft=3\r\n[Terminal port]\r\nBaudrate=4\r\n"
                        "Serial port=0\r\nDatabits=1\r\nParity=0\r\nStopbits=0\r\n"
                        "Handshake=0\r\nLocal Echo=1\r\nMirror=0\r\nCR LF=1\r\n"
                        "Time stamp=0\r\nCR interval=0\r\nPacket Interval=0\r\n"
                        "View Type=0\r\n[Other]\r\nx=1\r\n"));
}

void TestTerminalSettings::caption_data()
{
    // The captions are built while the rows are made; caption() just compares the strings.
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    // Port index 1 gives COM2, rate index 5 gives 9600, and the two flags after parity give 8 data
    // bits and 1 stop bit. The handshake text appears even when it is None.
    QTest::newRow("plain") << TerminalCaption(1, 5, 0, true, false, 0, false, false, false)
                           << "COM2: 9600 None  8 1 | None";
    QTest::newRow("all options")
        << TerminalCaption(7, 9, 2, false, true, 3, true, true, true)
        << "COM8: 115200 Even  7 2 | 1KV/2KV | Echo | CR -> CR/LF | Mirror";
    QTest::newRow("hardware") << TerminalCaption(0, 0, 4, true, false, 1, true, false, false)
                              << "COM1: 300 Space  8 1 | Hardware | Echo";
    QTest::newRow("program mode") << ProgramModeCaption(2) << "COM3: Program mode default settings";
}

void TestTerminalSettings::caption()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

void TestTerminalSettings::rtsHoldTable()
{
    // Indexes 0 to 9. The hold never rises with the index, but neighbours may be equal: 6 and 7
    // both give 3.
    const QList<int> want = {220, 100, 60, 25, 12, 6, 3, 3, 1, 1};
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(RtsHoldMs(i), want[i]);
}

void TestTerminalSettings::logHoldsExactBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logifile.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Longer than the six bytes written later. Without truncation on opening, "ntents" would
        // be left at the end.
        f.write("old contents");
    }
    TerminalLog log;
    QVERIFY(log.Open(path));
    QCOMPARE(log.Bytes(), 0);
    // The length is given because the data holds a zero byte; without it the array would end after
    // four bytes.
    QVERIFY(log.Write(QByteArray("A\r\n\xE4\0z", 6)));
    QCOMPARE(log.Bytes(), 6);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("A\r\n\xE4\0z", 6)); // on disk already, not held back
    log.Close();
    QVERIFY(!log.IsOpen());
}

void TestTerminalSettings::logWriteFailureStopsLogging()
{
    QTemporaryDir dir;
    TerminalLog log;
    // The file cannot grow, as on a full disk.
    FileSizeLimit full(0);
    // Opening succeeds under the limit because an empty file needs no space. The first Write() has
    // to report the failure itself, close the log and leave an error text that can still be read.
    QVERIFY(log.Open(dir.filePath("log.txt")));
    QVERIFY(!log.Write("bytes"));
    QVERIFY(!log.IsOpen());
    QVERIFY(!log.ErrorText().isEmpty());
    // Writing to a log that has closed itself returns false again.
    QVERIFY(!log.Write("more"));
}

void TestTerminalSettings::logCreateFailure()
{
    QTemporaryDir dir;
    TerminalLog log;
    // Open() does not create the missing folders; it fails, stays closed and sets the error text.
    QVERIFY(!log.Open(dir.filePath("no/such/folder/log.txt")));
    QVERIFY(!log.IsOpen());
    QVERIFY(!log.ErrorText().isEmpty());
}

QTEST_GUILESS_MAIN(TestTerminalSettings)
#include "tst_terminalsettings.moc"
