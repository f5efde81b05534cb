// The transmit window's packets: counter, mixed text, CRC, CR LF, files.
#include "terminal/transmitpacket.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Tests the packet building and file reading as plain functions, with no window or port. The
// caller keeps the counter and passes it in by reference, so the tests can set it to a chosen
// value and see what is left in it.
class TstTransmitPacket : public QObject
{
    Q_OBJECT
private slots:
    void textPacket_data();
    void textPacket();
    void counterSequence();
    void counterUntickedKeepsValue();
    void readFile();
    void readFileRefusesFifoAndFolder();
};

void TstTransmitPacket::textPacket_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<bool>("crc");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QByteArray>("packet");
    // Shows the order of the parts: counter, text, CRC, then CR LF.
    QTest::newRow("all options ABC")
        << QByteArray("ABC") << true << true << true << true << QByteArray("00000ABC\x41\x5E\r\n");
    QTest::newRow("counter crc empty text: 7 bytes")
        << QByteArray() << true << false << true << false << QByteArray("00000\xA9\x24");
    QTest::newRow("counter crc crlf empty text: 9 bytes")
        << QByteArray() << true << false << true << true << QByteArray("00000\xA9\x24\r\n");
    // CR LF is ticked, but with no text, counter or CRC there is nothing to end, so the packet
    // stays empty.
    QTest::newRow("empty stays empty")
        << QByteArray() << false << false << false << true << QByteArray();
    // The escapes are hex and become AB before the CRC is taken, so the CRC is that of two bytes
    // and not of the six typed.
    QTest::newRow("crc over decoded bytes")
        << QByteArray("\\41\\42") << false << true << true << false << QByteArray("AB\xCE\x10");
    QTest::newRow("unticked mixed sends backslashes")
        << QByteArray("\\41") << false << false << false << false << QByteArray("\\41");
    // The length is given because a QByteArray made from a plain C string would end at the zero
    // byte.
    QTest::newRow("zero byte from escape")
        << QByteArray("\\00") << false << true << false << true << QByteArray("\0\r\n", 3);
    QTest::newRow("line breaks as typed")
        << QByteArray("a\r\nb") << false << false << false << false << QByteArray("a\r\nb");
}

void TstTransmitPacket::textPacket()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, counter);
    QFETCH(bool, mixed);
    QFETCH(bool, crc);
    QFETCH(bool, crlf);
    QFETCH(QByteArray, packet);
    TransmitOptions options;
    options.counter = counter;
    options.mixed = mixed;
    options.crc = crc;
    options.crlf = crlf;
    // The counter is raised before it is written, so -1 makes the first packet 00000.
    int32_t value = -1;
    QCOMPARE(BuildTextPacket(value, text, options), packet);
}

void TstTransmitPacket::counterSequence()
{
    TransmitOptions options;
    options.counter = true;
    int32_t value = -1;
    QCOMPARE(BuildTextPacket(value, "x", options), QByteArray("00000x"));
    QCOMPARE(BuildTextPacket(value, "x", options), QByteArray("00001x"));
    // 99998 goes to 99999 and then back to 00000, which keeps the counter at five digits. The
    // variable holds the number last sent, hence 0 at the end.
    value = 99998;
    QCOMPARE(BuildTextPacket(value, "", options), QByteArray("99999"));
    QCOMPARE(BuildTextPacket(value, "", options), QByteArray("00000"));
    QCOMPARE(value, 0);
}

void TstTransmitPacket::counterUntickedKeepsValue()
{
    TransmitOptions options;
    // With the counter unticked, 41 is left alone, so ticking it later goes on with 00042.
    int32_t value = 41;
    QCOMPARE(BuildTextPacket(value, "t", options), QByteArray("t"));
    QCOMPARE(value, 41);
    options.counter = true;
    QCOMPARE(BuildTextPacket(value, "t", options), QByteArray("00042t"));
}

void TstTransmitPacket::readFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The explicit length keeps the bytes after the embedded zero. The zero, CR LF and 0xFF would
    // each show a read that treats the file as text.
    const QByteArray content("a\0b\r\n\xFF", 6);
    const QString full = dir.filePath("data.bin");
    QFile f(full);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QByteArray bytes;
    QCOMPARE(ReadSendFile(full, bytes), SendFileError::None);
    QCOMPARE(bytes, content);

    const QString empty = dir.filePath("empty.bin");
    QFile e(empty);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    // Old content must be replaced even when the file has nothing to give, or an empty file would
    // send what was read before.
    bytes = "stale";
    QCOMPARE(ReadSendFile(empty, bytes), SendFileError::None);
    QCOMPARE(bytes, QByteArray());

    QString reason;
    // The reason is an optional argument, left out in the other calls. Only its presence is
    // checked, not its wording.
    QCOMPARE(ReadSendFile(dir.filePath("gone.bin"), bytes, &reason), SendFileError::OpenFailed);
    QVERIFY(!reason.isEmpty());
}

void TstTransmitPacket::readFileRefusesFifoAndFolder()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes;
    // Opening a FIFO without a writer would block; it must be refused first.
    QCOMPARE(ReadSendFile(fifo, bytes), SendFileError::NotRegular);
    QCOMPARE(ReadSendFile(dir.path(), bytes), SendFileError::NotRegular);
    // A device that never ends: reading it to the end would not return, so it too must be refused
    // by its type.
    QCOMPARE(ReadSendFile("/dev/zero", bytes), SendFileError::NotRegular);
}

// No widget is used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstTransmitPacket)
#include "tst_transmitpacket.moc"
