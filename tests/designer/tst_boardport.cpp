// The drawing board's serial link without a window: the port's set-up, a
// port number onto the port, and a modem type's settings text onto it.
#include "designer/protocol/boardport.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QtTest>

// Checks the functions that prepare a TCommPort for the board, on bare ports without a board.
// SetUpBoardPort gives the fixed set-up, SetPortNumber picks the port, and SetPortSettings reads a
// text of rate, data bits, parity and stop bits. Refusals show in two ways, as the return value
// and as messages collected by a RecordingAnswerer, which has to exist before the call under test.
// Tests that open a port first map its COM number to a pseudo-terminal through ini_, which all
// tests of the object share.
class TstBoardPort : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;

private slots:
    void boardPortSetUp()
    {
        TCommPort p;
        SetUpBoardPort(p);
        QCOMPARE(p.Baudrate(), TCommPort::br__9600);
        QCOMPARE(p.RX_puskurin_koko(), 1024);
        // The notify level equals the whole receive buffer size checked above.
        QCOMPARE(p.RX_notify(), 1024);
        QCOMPARE(p.TX_puskurin_koko(), 512);
        QCOMPARE(p.DTRmode(), TCommPort::dtrENABLE);
        QCOMPARE(p.valiaika(), 20);
        QVERIFY(p.taustaajo());
    }

    void settingsText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("message");
        // The port starts at 1200, 5 bits, odd parity, two stop bits, so
        // that what a text leaves alone shows.
        const int keptBaud = TCommPort::br__1200, keptBits = TCommPort::db_5_Five,
                  keptParity = TCommPort::pbOdd, keptStop = TCommPort::sbTwo;
        QTest::newRow("9600,8,N,1") << QByteArray("9600,8,N,1") << true << int(TCommPort::br__9600)
                                    << int(TCommPort::db_8_Eight) << int(TCommPort::_pbNone)
                                    << int(TCommPort::sbOne) << QString();
        // A bad field does not make the text unusable: the call still returns true, the rate stays
        // at 1200, and the three fields after it are applied.
        QTest::newRow("600 is no rate")
            << QByteArray("600,8,N,1") << true << keptBaud << int(TCommPort::db_8_Eight)
            << int(TCommPort::_pbNone) << int(TCommPort::sbOne)
            << QStringLiteral("Check serial port baudrate !!\r\n600 is invalid value");
        QTest::newRow("19200,7,E,2") << QByteArray("19200,7,E,2") << true
                                     << int(TCommPort::br_19200) << int(TCommPort::db_7_Seven)
                                     << int(TCommPort::pbEven) << int(TCommPort::sbTwo)
                                     << QString();
        // Parity letters are case-sensitive. The small n leaves odd parity in place, while the
        // stop bits that follow are still set.
        QTest::newRow("lower-case parity")
            << QByteArray("9600,8,n,1") << true << int(TCommPort::br__9600)
            << int(TCommPort::db_8_Eight) << keptParity << int(TCommPort::sbOne)
            << QStringLiteral("Check serial port parity !!\r\nn is invalid value");
        // Accepted as text; the objection comes only when the port is opened, as
        // oneAndAHalfStopBitsRefusedByThePort shows.
        QTest::newRow("1.5 stop bits")
            << QByteArray("9600,8,N,1.5") << true << int(TCommPort::br__9600)
            << int(TCommPort::db_8_Eight) << int(TCommPort::_pbNone)
            << int(TCommPort::sbOnePointFive) << QString();
        // The fields before the bad one keep their new values: 115200, 6 bits and space parity are
        // set, and only the stop bits stay at two.
        QTest::newRow("bad stop bits")
            << QByteArray("115200,6,S,3") << true << int(TCommPort::br115200)
            << int(TCommPort::db_6_Six) << int(TCommPort::pbSpace) << keptStop
            << QStringLiteral("Check serial port stopbits !!\r\n3 is invalid value");
        // A rate that is not a number gets the same message as an unknown one, with the text
        // quoted as written.
        QTest::newRow("rate no number")
            << QByteArray("fast,8,M,1") << true << keptBaud << int(TCommPort::db_8_Eight)
            << int(TCommPort::pbMark) << int(TCommPort::sbOne)
            << QStringLiteral("Check serial port baudrate !!\r\nfast is invalid value");
        // 9 data bits leave the 5 in place without a message, so the last column is empty although
        // a field was not applied.
        QTest::newRow("data bits out of range")
            << QByteArray("256000,9,N,1") << true << int(TCommPort::br256000) << keptBits
            << int(TCommPort::_pbNone) << int(TCommPort::sbOne) << QString();
        // Only a part of the message, which is enough because the test looks for it with contains.
        const QString incomplete = QStringLiteral("incomplete");
        QTest::newRow("no comma") << QByteArray("9600") << false << keptBaud << keptBits
                                  << keptParity << keptStop << incomplete;
        // The three commas are there but nothing follows the last one. The rate stays at 1200
        // although 9600 could be read, so an incomplete text changes nothing, not even its good
        // fields.
        QTest::newRow("too short") << QByteArray("9600,8,N,") << false << keptBaud << keptBits
                                   << keptParity << keptStop << incomplete;
        QTest::newRow("empty") << QByteArray() << false << keptBaud << keptBits << keptParity
                               << keptStop << incomplete;
    }

    void settingsText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, usable);
        QFETCH(int, baud);
        QFETCH(int, bits);
        QFETCH(int, parity);
        QFETCH(int, stop);
        QFETCH(QString, message);
        TCommPort p;
        p.SetBaudrate(TCommPort::br__1200);
        p.SetDatabits(TCommPort::db_5_Five);
        p.Setpariteetti(TCommPort::pbOdd);
        p.SetStopbits(TCommPort::sbTwo);
        // Both lines and both modes start at the opposite of what a usable text leaves: lines on,
        // handshakes active. A call that did not touch them is thereby told from one that reset
        // them.
        p.SetDTRline(true);
        p.SetRTSline(true);
        p.SetRTSmode(TCommPort::rtsHANDSHAKE);
        p.SetKattely(TCommPort::fcXONXOFF);
        RecordingAnswerer answers;
        // The return value says whether the text was complete, not whether each field was
        // accepted; "600,8,N,1" gives true and a message.
        QCOMPARE(SetPortSettings(p, text), usable);
        QCOMPARE(int(p.Baudrate()), baud);
        QCOMPARE(int(p.Databits()), bits);
        QCOMPARE(int(p.pariteetti()), parity);
        QCOMPARE(int(p.Stopbits()), stop);
        if (message.isEmpty()) {
            QCOMPARE(answers.Texts(), QStringList());
        } else {
            // One message exactly, checked before the first is read by index.
            QCOMPARE(answers.Texts().size(), 1);
            QVERIFY2(answers.Texts()[0].contains(message), qPrintable(answers.Texts()[0]));
        }
        // The lines and handshake are set only when the text was usable.
        QCOMPARE(p.DTRline(), !usable);
        QCOMPARE(p.RTSline(), !usable);
        QCOMPARE(p.RTSmode(), usable ? TCommPort::rtsDISABLE : TCommPort::rtsHANDSHAKE);
        QCOMPARE(p.Kattely(), usable ? TCommPort::fcNone : TCommPort::fcXONXOFF);
        // The test gives DTRmode no starting value of its own, so there is nothing to compare it
        // with after an unusable text.
        if (usable)
            QCOMPARE(p.DTRmode(), TCommPort::dtrENABLE);
    }

    void portNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Check serial port number !!. Allowed values 1..8");
        QTest::newRow("1") << 1 << int(TCommPort::COM1) << QString();
        QTest::newRow("8") << 8 << int(TCommPort::COM8) << QString();
        // 9 and 0 lie just outside the range at either end. COM2 is what a new port holds before
        // any number is set, so finding it shows that the refused number left the port alone.
        QTest::newRow("9") << 9 << int(TCommPort::COM2) << range;
        QTest::newRow("0") << 0 << int(TCommPort::COM2) << range;
    }

    void portNumber()
    {
        QFETCH(int, number);
        QFETCH(int, port);
        QFETCH(QString, message);
        TCommPort p;
        RecordingAnswerer answers;
        // Success and silence go together: true without a message, false with exactly the range
        // message.
        QCOMPARE(SetPortNumber(p, number), message.isEmpty());
        QCOMPARE(int(p.Portin_nro()), port);
        QCOMPARE(answers.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void portNumberRefusedWhileOpen()
    {
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(ini_.MapCom(1, pty.SlavePath()));
        TCommPort p;
        SetUpBoardPort(p);
        // The number has to be set before the port is opened, since an open port refuses it.
        QVERIFY(SetPortNumber(p, 1));
        RecordingAnswerer answers;
        p.SetActive(true);
        QVERIFY(p.IsOpen());
        // 3 is within 1..8, so it is the open port alone that causes the refusal; the message
        // differs from the range one.
        QVERIFY(!SetPortNumber(p, 3));
        QCOMPARE(p.Portin_nro(), TCommPort::COM1);
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Close serial port before changing port nummber !!")});
        p.SetActive(false);
    }

    void oneAndAHalfStopBitsRefusedByThePort()
    {
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        TCommPort p;
        SetUpBoardPort(p);
        QVERIFY(SetPortNumber(p, 2));
        RecordingAnswerer answers;
        QVERIFY(SetPortSettings(p, "9600,8,N,1.5"));
        // Checked empty here so that the one message counted after SetActive can only come from
        // opening the port.
        QCOMPARE(answers.Texts(), QStringList());
        p.SetActive(true);
        QCOMPARE(answers.Texts().size(), 1);
        p.SetActive(false);
    }
};

// Runs without a GUI application, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TstBoardPort)
#include "tst_boardport.moc"
