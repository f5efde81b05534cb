/*
 * Checks Crc16 against a table of starting values and inputs, then the byte order of the checksum
 * AppendCrc16 puts at the end.
 */
#include "serial/crc16.h"

#include <QtTest>

class TstCrc16 : public QObject
{
    Q_OBJECT
private slots:
    void checkValues_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        QTest::newRow("MCRF4XX check") << 0xFFFF << QByteArray("123456789") << 0x6F91;
        QTest::newRow("KERMIT check") << 0x0000 << QByteArray("123456789") << 0x2189;
        QTest::newRow("empty keeps initial") << 0xFFFF << QByteArray() << 0xFFFF;
        // Count and fill give one real zero byte; a plain "\0" literal would make an empty array.
        QTest::newRow("zero byte is data") << 0xFFFF << QByteArray(1, '\0') << 0x0F87;
    }
    void checkValues()
    {
        QFETCH(int, initial);
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        QCOMPARE(int(Crc16(uint16_t(initial), bytes)), crc);
    }
    void appendedHighByteFirst()
    {
        const QByteArray framed = AppendCrc16("123456789");
        // Same 0x6F91 as the 0xFFFF row, so a starting value of 0x0000 would fail here.
        QCOMPARE(framed.right(2), QByteArray("\x6F\x91", 2));
    }
};

QTEST_GUILESS_MAIN(TstCrc16)
#include "tst_crc16.moc"
