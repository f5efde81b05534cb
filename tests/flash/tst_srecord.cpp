// S-record parsing into flash loader packets: the packet layout, every
// refusal, and the data against Debian's srec_cat on the S1/S2/S3 fixtures.
#include "flash/srecord.h"
#include "serial/crc16.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One record line with its correct checksum, hex upper case, CR LF.
QByteArray Rec(char type, const QByteArray& hexBody)
{
    const QByteArray body = QByteArray::fromHex(hexBody);
    unsigned sum = unsigned(body.size() + 1);
    for (char c : body)
        sum += uint8_t(c);
    QByteArray count(1, char(body.size() + 1));
    QByteArray line = "S" + QByteArray(1, type) + count.toHex().toUpper() + hexBody.toUpper();
    return line + QByteArray(1, char(~sum & 0xFF)).toHex().toUpper() + "\r\n";
}

const QByteArray kS0 = Rec('0', "000048454C4C4F");
const QByteArray kS9 = Rec('9', "0000");

QByteArray Fixture(const QString& name)
{
    QFile f(qEnvironmentVariable("KELVAT_TEST_DATA") + "/flash/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestSRecord : public QObject
{
    Q_OBJECT
private slots:
    void packetLayout();
    void refusals_data();
    void refusals();
    void longGapIsReported();
    void textAfterS9IsNotRead();
    void rangeIsHonoured();
    void dataMatchSrecCat_data();
    void dataMatchSrecCat();
};

void TestSRecord::packetLayout()
{
    const QByteArray s1 = Rec('1', "0100DEADBEEF00");
    const QByteArray text = kS0 + s1 + kS9;
    const FlashRecords r = ParseFlashRecords(text, 0, int(text.size()));
    QCOMPARE(r.result, 0);
    QCOMPARE(r.records.size(), 3);
    QCOMPARE(r.records[1].type, '1');
    // 'S', type, count + 1, address and data, CRC-16 (0xFFFF) high byte first
    const QByteArray body = QByteArray("S1") + char(0x09) + QByteArray::fromHex("0100DEADBEEF00");
    QCOMPARE(r.records[1].packet, AppendCrc16(body, 0xFFFF));
    QCOMPARE(r.records[1].packet.size(), 3 + 7 + 2);
    // the position is just after the last data pair of the record
    QCOMPARE(r.records[0].position, int(kS0.size()) - 4);
    QCOMPARE(r.records[1].position, int(kS0.size() + s1.size()) - 4);
    QCOMPARE(r.records[2].type, '9');
    QVERIFY(!r.longGap);
}

void TestSRecord::refusals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    const QByteArray good = Rec('1', "0000112233");
    QByteArray badSum = good;
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    QByteArray lowerCase = good;
    lowerCase.replace("11", "1a");
    QTest::newRow("good") << kS0 + good + kS9 << 0;
    QTest::newRow("type A") << kS0 + "SA0300FC\r\n" + kS9 << 43;
    QTest::newRow("lower-case data digit") << kS0 + lowerCase + kS9 << 43;
    QTest::newRow("lower-case count digit") << kS0 + "S10a" + good.mid(4) + kS9 << 43;
    QTest::newRow("count 0") << kS0 + "S100FF\r\n" + kS9 << 43;
    QTest::newRow("count FF") << kS0 + "S1FF0000" + QByteArray(506, '0') + "\r\n" + kS9 << 43;
    QTest::newRow("count without room for the address") << kS0 + Rec('1', "00") + kS9 << 43;
    QTest::newRow("cut short in the data") << kS0 + good.left(10) << 43;
    QTest::newRow("cut short before the checksum") << kS0 + good.left(good.size() - 4) << 43;
    QTest::newRow("wrong checksum") << kS0 + badSum + kS9 << 48;
    QTest::newRow("no S9") << kS0 + good << 47;
    QTest::newRow("S7 is not the end") << kS0 + good + Rec('7', "00000000") << 47;
    // the search also skips the checksum pair and the line end: 4 characters
    QTest::newRow("1025 characters to the next record")
        << kS0 + QByteArray(1021, '\n') + kS9 << 47;
    QTest::newRow("1024 characters to the next record") << kS0 + QByteArray(1020, '\n') + kS9 << 0;
    QTest::newRow("empty") << QByteArray() << 47;
}

void TestSRecord::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    const FlashRecords r = ParseFlashRecords(text, 0, int(text.size()));
    QCOMPARE(r.result, result);
    QCOMPARE(r.problem.isEmpty(), result == 0);
}

void TestSRecord::longGapIsReported()
{
    const QByteArray text = kS0 + QByteArray(509, ' ') + kS9;  // 513 with checksum, CR LF
    const FlashRecords r = ParseFlashRecords(text, 0, int(text.size()));
    QCOMPARE(r.result, 0);
    QVERIFY(r.longGap);
    const QByteArray near = kS0 + QByteArray(508, ' ') + kS9;
    QVERIFY(!ParseFlashRecords(near, 0, int(near.size())).longGap);
}

void TestSRecord::textAfterS9IsNotRead()
{
    const QByteArray text = kS0 + kS9 + "S1zz garbage";
    const FlashRecords r = ParseFlashRecords(text, 0, int(text.size()));
    QCOMPARE(r.result, 0);
    QCOMPARE(r.records.size(), 2);
}

void TestSRecord::rangeIsHonoured()
{
    // a record that runs into bytes past `end` is cut short, as the CRC
    // bytes of an encrypted image are not S-record text
    const QByteArray text = "MAGICMAGIC" + kS0 + kS9 + "\x12\x34";
    const int end = int(text.size()) - 2;
    QCOMPARE(ParseFlashRecords(text, 10, end).result, 0);
    QCOMPARE(ParseFlashRecords(text, 10, end - 3).result, 43);
    QCOMPARE(ParseFlashRecords(text, 10, end).records[0].position, 10 + int(kS0.size()) - 4);
}

void TestSRecord::dataMatchSrecCat_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("S1") << "s1.srec";
    QTest::newRow("S2") << "s2.srec";
    QTest::newRow("S3") << "s3.srec";
}

void TestSRecord::dataMatchSrecCat()
{
    QFETCH(QString, name);
    const QString srecCat = QStandardPaths::findExecutable("srec_cat");
    if (srecCat.isEmpty())
        QSKIP("srec_cat (Debian package srecord) is not installed");
    const QByteArray text = Fixture(name);
    QVERIFY(!text.isEmpty());
    QTemporaryDir dir;
    const QString bin = dir.filePath("image.bin");
    const QString src = qEnvironmentVariable("KELVAT_TEST_DATA") + "/flash/" + name;
    QCOMPARE(QProcess::execute(srecCat, {src, "-o", bin, "-binary"}), 0);
    QFile f(bin);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected = f.readAll();

    const FlashRecords r = ParseFlashRecords(text, 0, int(text.size()));
    QCOMPARE(r.result, 0);
    QByteArray image;
    for (const FlashRecords::Record& rec : r.records) {
        const int alen = SRecordAddressLength(rec.type);
        if (rec.type < '1' || rec.type > '3')
            continue;
        uint32_t address = 0;
        for (int i = 0; i < alen; ++i)
            address = address << 8 | uint8_t(rec.packet[3 + i]);
        const QByteArray data = rec.packet.mid(3 + alen, rec.packet.size() - 5 - alen);
        if (image.size() < qsizetype(address) + data.size())
            image.resize(qsizetype(address) + data.size(), '\0');
        image.replace(qsizetype(address), data.size(), data);
    }
    QCOMPARE(image.size(), expected.size());
    QVERIFY(image == expected);
}

QTEST_GUILESS_MAIN(TestSRecord)
#include "tst_srecord.moc"
