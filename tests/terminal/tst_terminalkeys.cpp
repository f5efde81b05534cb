// The byte a key press makes in a terminal.
#include "terminal/typedkey.h"

#include <QtTest>

// Checks which single byte a key press sends, if it sends one. Each row gives TypedByte a key
// code, the modifiers and the event's text; the return value says whether to send, and the byte
// comes back through the pointer.
class TestTerminalKeys : public QObject
{
    Q_OBJECT
private slots:
    void bytes_data();
    void bytes();
};

void TestTerminalKeys::bytes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<int>("byte");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("a") << int(Qt::Key_A) << 0 << "a" << true << int('a');
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << true << 1;
    // With no text the byte has to come from the key code and Ctrl: A is 1, and Z, the 26th
    // letter, is 0x1A.
    QTest::newRow("Ctrl+A without text") << int(Qt::Key_A) << ctrl << "" << true << 1;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "" << true << 0x1A;
    // Refused although the text holds a control character.
    QTest::newRow("Ctrl+X is the menu's") << int(Qt::Key_X) << ctrl << "\x18" << false << 0;
    QTest::newRow("Ctrl+C is the menu's") << int(Qt::Key_C) << ctrl << "\x03" << false << 0;
    QTest::newRow("Ctrl+V is the menu's") << int(Qt::Key_V) << ctrl << "\x16" << false << 0;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "\r" << true << 13;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << "\r" << true << 13;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << true << 8;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "\x1b" << true << 27;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "\t" << true << 9;
    QTest::newRow("a-umlaut") << int(Qt::Key_Adiaeresis) << 0 << QString::fromUtf8("\xc3\xa4")
                              << true << 0xE4;
    // U+20AC is 0x80 in cp1252 but has no Latin-1 code, so a Latin-1 conversion would fail here.
    QTest::newRow("euro") << int(Qt::Key_unknown) << 0 << QString::fromUtf8("\xe2\x82\xac") << true
                          << 0x80;
    // Windows reports AltGr as Ctrl plus Alt, so Ctrl must not turn these keys into control codes.
    QTest::newRow("AltGr @") << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier) << "@"
                             << true << int('@');
    QTest::newRow("AltGr [") << int(Qt::Key_BracketLeft)
                             << int(Qt::ControlModifier | Qt::AltModifier) << "[" << true
                             << int('[');
    QTest::newRow("no cp1252 code")
        << int(Qt::Key_unknown) << 0 << QString::fromUtf8("\xe2\x98\x83") << false << 0;
    QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << "" << false << 0;
    QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << "" << false << 0;
}

void TestTerminalKeys::bytes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, sends);
    QFETCH(int, byte);
    char got = 0;
    QCOMPARE(TypedByte(key, Qt::KeyboardModifiers(modifiers), text, &got), sends);
    // char may be signed, and 0xE4 would then compare as -28 without the cast.
    if (sends)
        QCOMPARE(int(static_cast<unsigned char>(got)), byte);
}

QTEST_GUILESS_MAIN(TestTerminalKeys)
#include "tst_terminalkeys.moc"
