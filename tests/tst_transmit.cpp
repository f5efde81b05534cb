// The transmit window's packets: counter, mixed text, CRC, CR LF, files.
#include "support/answerer.h"
#include "terminal/mixededit.h"
#include "terminal/transmit.h"
#include "terminal/transmitpacket.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Looks up a child by object name and widget type together. A miss ends the whole run through
// qFatal, so callers use the result without a null check.
template <typename W> W* Child(QObject* window, const char* name)
{
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

}  // namespace

class TstTransmit : public QObject
{
    Q_OBJECT
private slots:
    void textPacket_data();
    void textPacket();
    void counterSequence();
    void counterUntickedKeepsValue();
    void readFile();
    void readFileRefusesFifoAndFolder();

    void delayDefaultFollowsLocale_data();
    void delayDefaultFollowsLocale();
    void delayEditing();
    void delaySpin();
    void fileSourceWithoutFile();
    void cancelInTwoSteps();
    void fileChoiceRefusedWhileRepeating();
    void typingMarksEscapes();
};

void TstTransmit::textPacket_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<bool>("crc");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QByteArray>("packet");
    QTest::newRow("all options ABC")
        << QByteArray("ABC") << true << true << true << true
        << QByteArray("00000ABC\x41\x5E\r\n");
    QTest::newRow("counter crc empty text: 7 bytes")
        << QByteArray() << true << false << true << false << QByteArray("00000\xA9\x24");
    QTest::newRow("counter crc crlf empty text: 9 bytes")
        << QByteArray() << true << false << true << true << QByteArray("00000\xA9\x24\r\n");
    QTest::newRow("empty stays empty") << QByteArray() << false << false << false << true
                                       << QByteArray();
    QTest::newRow("crc over decoded bytes")
        << QByteArray("\\41\\42") << false << true << true << false
        << QByteArray("AB\xCE\x10");
    QTest::newRow("unticked mixed sends backslashes")
        << QByteArray("\\41") << false << false << false << false << QByteArray("\\41");
    QTest::newRow("zero byte from escape")
        << QByteArray("\\00") << false << true << false << true << QByteArray("\0\r\n", 3);
    QTest::newRow("line breaks as typed") << QByteArray("a\r\nb") << false << false << false
                                          << false << QByteArray("a\r\nb");
}

void TstTransmit::textPacket()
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
    int32_t value = -1;
    QCOMPARE(BuildTextPacket(value, text, options), packet);
}

void TstTransmit::counterSequence()
{
    TransmitOptions options;
    options.counter = true;
    int32_t value = -1;
    QCOMPARE(BuildTextPacket(value, "x", options), QByteArray("00000x"));
    QCOMPARE(BuildTextPacket(value, "x", options), QByteArray("00001x"));
    value = 99998;
    QCOMPARE(BuildTextPacket(value, "", options), QByteArray("99999"));
    QCOMPARE(BuildTextPacket(value, "", options), QByteArray("00000"));
    QCOMPARE(value, 0);
}

void TstTransmit::counterUntickedKeepsValue()
{
    TransmitOptions options;
    int32_t value = 41;
    QCOMPARE(BuildTextPacket(value, "t", options), QByteArray("t"));
    QCOMPARE(value, 41);
    options.counter = true;
    QCOMPARE(BuildTextPacket(value, "t", options), QByteArray("00042t"));
}

void TstTransmit::readFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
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
    bytes = "stale";
    QCOMPARE(ReadSendFile(empty, bytes), SendFileError::None);
    QCOMPARE(bytes, QByteArray());

    QString reason;
    QCOMPARE(ReadSendFile(dir.filePath("gone.bin"), bytes, &reason), SendFileError::OpenFailed);
    QVERIFY(!reason.isEmpty());
}

void TstTransmit::readFileRefusesFifoAndFolder()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes;
    // Opening a FIFO without a writer would block; it must be refused first.
    QCOMPARE(ReadSendFile(fifo, bytes), SendFileError::NotRegular);
    QCOMPARE(ReadSendFile(dir.path(), bytes), SendFileError::NotRegular);
    QCOMPARE(ReadSendFile("/dev/zero", bytes), SendFileError::NotRegular);
}

void TstTransmit::delayDefaultFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "0.2";
    QTest::newRow("comma") << QLocale(QLocale::Finnish, QLocale::Finland) << "0,2";
}

void TstTransmit::delayDefaultFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // The locale has to be in place before the window is built, because the default text is read
    // right after construction.
    QLocale::setDefault(locale);
    TLahetys window;
    QCOMPARE(Child<QLineEdit>(&window, "aika_vali")->text(), text);
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::delayEditing()
{
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    TLahetys window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit* delay = Child<QLineEdit>(&window, "aika_vali");
    delay->setFocus();
    delay->clear();
    // A point becomes the locale's comma; letters are dropped.
    QTest::keyClicks(delay, "1x.5a");
    // Of the keys 1 x . 5 a, the x and the a are dropped and the point turns into a comma.
    QCOMPARE(delay->text(), QString("1,5"));
    QTest::keyClick(delay, Qt::Key_Return);
    // The edit holds seconds and the timer milliseconds: 1,5 becomes 1500.
    QCOMPARE(window.ajastin().interval(), 1500);
    delay->clear();
    // Below the lower limit: 0,1 can be typed, but Enter raises it to 0,2 and the timer gets 200.
    QTest::keyClicks(delay, "0.1");
    QTest::keyClick(delay, Qt::Key_Return);
    QCOMPARE(delay->text(), QString("0,2"));
    QCOMPARE(window.ajastin().interval(), 200);
    // Leaving the edit after a change applies it as Enter does.
    delay->setText("zz");
    // setText clears the modified flag, so it is set by hand to make the text look typed by a
    // user.
    delay->setModified(true);
    // Moving the focus away makes the edit finish; text that is no number ends as 0,2.
    Child<QCheckBox>(&window, "laskuri")->setFocus();
    QCOMPARE(delay->text(), QString("0,2"));
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::delaySpin()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLahetys window;
    QLineEdit* delay = Child<QLineEdit>(&window, "aika_vali");
    QToolButton* down = Child<QToolButton>(&window, "CSpinButton1Down");
    QToolButton* up = Child<QToolButton>(&window, "CSpinButton1Up");
    // The delay already stands at its lower limit, so a step down leaves it there.
    down->click();
    QCOMPARE(delay->text(), QString("0.2"));
    // Nine steps of 0.1 from 0.2 give 1.1, which also crosses the whole second.
    for (int i = 0; i < 9; ++i)
        up->click();
    QCOMPARE(delay->text(), QString("1.1"));
    // Steps by button count as a user's change, just as typing does.
    QVERIFY(delay->isModified());
    down->click();
    // One decimal is kept even for a whole number: 1.0, not 1.
    QCOMPARE(delay->text(), QString("1.0"));
    QLocale::setDefault(QLocale::c());
}

void TstTransmit::fileSourceWithoutFile()
{
    // Takes the place of the message boxes and records their texts. It must exist before the
    // click, or a box would wait for a user.
    RecordingAnswerer answers;
    TLahetys window;
    Child<QRadioButton>(&window, "lahdeFile")->setChecked(true);
    // Continuous sending is ticked to show that the missing file stops it from starting at all,
    // and leaves Send enabled.
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    QCOMPARE(answers.Texts(), QStringList{"No file selected"});
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
}

void TstTransmit::cancelInTwoSteps()
{
    TLahetys window;
    window.show();
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    // No terminal has been lent to this window, yet continuous mode starts and disables Send.
    Child<QPushButton>(&window, "Laheta")->click();
    QVERIFY(window.Repeating);
    QVERIFY(!window.LahetaEnabled());
    QPushButton* cancel = Child<QPushButton>(&window, "Peruuta");
    // The first click only ends continuous sending and turns the button's hints to Exit; the
    // second one hides the window.
    cancel->click();
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
    QVERIFY(window.isVisible());
    QCOMPARE(cancel->toolTip(), QString("Exit"));
    QCOMPARE(cancel->statusTip(), QString("Exit tranmit window."));
    cancel->click();
    QVERIFY(!window.isVisible());
}

void TstTransmit::fileChoiceRefusedWhileRepeating()
{
    RecordingAnswerer answers;
    TLahetys window;
    window.show();
    Child<QCheckBox>(&window, "toisto")->setChecked(true);
    Child<QPushButton>(&window, "Laheta")->click();
    // Both ways to pick a file are tried, and each refusal gives its own message, hence two equal
    // texts below.
    Child<QPushButton>(&window, "Button1")->click();
    Child<QPushButton>(&window, "Panel1")->click();
    QCOMPARE(answers.Texts(), (QStringList{"Not allowed to change file while continous sending",
                                           "Not allowed to change file while continous sending"}));
    // Hiding the window stops continuous sending.
    window.hide();
    QVERIFY(!window.Repeating);
    QVERIFY(window.LahetaEnabled());
}

void TstTransmit::typingMarksEscapes()
{
    TLahetys window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MixedTextEdit* text = Child<MixedTextEdit>(&window, "teksti");
    text->setFocus();
    QTest::keyClicks(text, "a\\41");
    QCoreApplication::processEvents();
    QVERIFY(text->BlueRanges().isEmpty());  // mixed text not ticked
    Child<QCheckBox>(&window, "mixed_text")->click();
    using Ranges = QList<QPair<int, int>>;
    QCOMPARE(text->BlueRanges(), (Ranges{{1, 3}}));  // at once, no message
    QTest::keyClick(text, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QVERIFY(text->BlueRanges().isEmpty());
    QTest::keyClicks(text, "2");
    QCoreApplication::processEvents();
    QCOMPARE(text->BlueRanges(), (Ranges{{1, 3}}));
    Child<QCheckBox>(&window, "mixed_text")->click();
    QVERIFY(text->BlueRanges().isEmpty());
}

QTEST_MAIN(TstTransmit)
#include "tst_transmit.moc"
