// The mixed-text decoder, the escape scan the editors colour by, and the
// CRC-16 the transmit window appends.
#include "serial/crc16.h"
#include "terminal/mixedtext.h"

#include <QtTest>

// Checks DecodeMixedText, MixedEscapeStarts and the CRC functions as plain input and output,
// mostly from data tables. The decoder turns a backslash and two hex digits into one byte and
// keeps everything else as typed; the scan gives the positions of such escapes in the undecoded
// text. The last case joins the two halves, as a CRC is appended to bytes that were decoded first.
class TstMixedText : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void escapeStarts_data();
    void escapeStarts();
    void crcCheckValues();
};

void TstMixedText::decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("two escapes") << QByteArray("\\41\\42") << QByteArray("AB");
    QTest::newRow("lower case") << QByteArray("\\4a") << QByteArray("\x4A");
    QTest::newRow("upper case") << QByteArray("\\4A") << QByteArray("\x4A");
    QTest::newRow("mixed case") << QByteArray("\\aF") << QByteArray("\xAF");
    // The length is given because a QByteArray made from a plain literal ends at the first zero
    // byte.
    QTest::newRow("zero byte") << QByteArray("x\\00y") << QByteArray("x\0y", 3);
    QTest::newRow("only zero") << QByteArray("\\00") << QByteArray("\0", 1);
    QTest::newRow("ff") << QByteArray("\\ff") << QByteArray("\xFF");
    // The first backslash is followed by another one, not by a hex digit, so it stays; the second
    // then starts \41, which gives A.
    QTest::newRow("double backslash") << QByteArray("\\\\41") << QByteArray("\\A");
    QTest::newRow("produced backslash not rescanned")
        << QByteArray("\\5C41") << QByteArray("\x5C\x34\x31");
    QTest::newRow("G is no digit") << QByteArray("\\4G") << QByteArray("\\4G");
    QTest::newRow("space") << QByteArray("\\ 41") << QByteArray("\\ 41");
    QTest::newRow("minus") << QByteArray("\\-1") << QByteArray("\\-1");
    QTest::newRow("ends in backslash") << QByteArray("ab\\") << QByteArray("ab\\");
    QTest::newRow("ends in one digit") << QByteArray("ab\\4") << QByteArray("ab\\4");
    QTest::newRow("whole text one escape") << QByteArray("\\41") << QByteArray("A");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one char") << QByteArray("\\") << QByteArray("\\");
    QTest::newRow("two chars") << QByteArray("\\4") << QByteArray("\\4");
    // After a failed escape the search goes on at the very next character, so the 4 is kept and
    // \41 is still found.
    QTest::newRow("failed backslash then escape") << QByteArray("\\4\\41") << QByteArray("\\4A");
    QTest::newRow("line break kept") << QByteArray("a\r\n\\0D") << QByteArray("a\r\n\r");
    QTest::newRow("zero in input kept") << QByteArray("\0\\41\0", 5) << QByteArray("\0A\0", 3);
    QTest::newRow("high bytes literal") << QByteArray("\xE4\\E4") << QByteArray("\xE4\xE4");
}

void TstMixedText::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(DecodeMixedText(text), bytes);
}

void TstMixedText::escapeStarts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("two") << QString("\\41\\42") << QList<int>{0, 3};
    QTest::newRow("double backslash") << QString("\\\\41") << QList<int>{1};
    // The editor shows text unreplaced: the 41 after \5C is plain.
    QTest::newRow("5C41") << QString("\\5C41") << QList<int>{0};
    QTest::newRow("incomplete") << QString("\\4") << QList<int>{};
    QTest::newRow("across line") << QString("\\4\n1") << QList<int>{};
    // The last character is an Arabic-Indic one: a digit to Unicode, but not a hex digit.
    QTest::newRow("non-latin digit") << QString::fromUtf8("\\4\xd9\xa1") << QList<int>{};
}

void TstMixedText::escapeStarts()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, starts);
    QCOMPARE(MixedEscapeStarts(text), starts);
}

void TstMixedText::crcCheckValues()
{
    QCOMPARE(Crc16(0xFFFF, QByteArray("123456789")), uint16_t(0x6F91));
    QCOMPARE(Crc16(0x0000, QByteArray("123456789")), uint16_t(0x2189));
    // The CRC of a mixed packet covers the decoded bytes, not the typed text.
    const QByteArray decoded = DecodeMixedText("\\41\\42");
    // Starting from 0xFFFF, the CRC of the bytes 41 42 is 0xCE10, and it is appended high byte
    // first.
    QCOMPARE(AppendCrc16(decoded), QByteArray("AB\xCE\x10"));
}

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TstMixedText)
#include "tst_mixedtext.moc"
