// The flash engine's direct serial port on a pseudo-terminal: open rules,
// reads that never wait, counted tries, binary cleanness, close and loss.
#include "flash/directserial.h"
#include "platform/fakeserial.h"
#include "platform/termbits2.h"
#include "support/pty.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <termios.h>
#include <thread>

namespace {
constexpr int kPort = 7;

bool OpenDefault(CDirectSerial& port)
{
    return port.Open(kPort, 9600, 0, 8, NOPARITY, ONESTOPBIT, false);
}

QByteArray Bytes(const uint8_t* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}
}  // namespace

class TestDirectSerial : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { SetSerialDeviceFactory(SerialDeviceFactory()); }  // the real devices again
    void openRules();
    void readsNeverWait();
    void readWaitCountsTries();
    void readWaitReturnsOnArrival();
    void binaryClean();
    void setBaudRateKeepsTheRest();
    void closeLetsOutputLeave();
    void lostDevice();
    void linesAndSettings_data();
    void linesAndSettings();
    void refusalsFailTheOpen_data();
    void refusalsFailTheOpen();

private:
    QTemporaryDir dir_;
    std::unique_ptr<PtyPair> pty_;
};

void TestDirectSerial::init()
{
    pty_ = std::make_unique<PtyPair>();
    QVERIFY(pty_->IsOpen());
    QFile ini(dir_.filePath("kelvat3.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Ports]\r\nCOM7=" + pty_->SlavePath().toLocal8Bit() + "\r\n");
    ini.close();
    qputenv("KELVAT_INI", ini.fileName().toLocal8Bit());
}

void TestDirectSerial::openRules()
{
    CDirectSerial port;
    QVERIFY(!port.Open(0, 9600, 0, 8, 0, 0, false));
    QVERIFY(!port.Open(17, 9600, 0, 8, 0, 0, false));
    QVERIFY(!port.IsOpen());
    QVERIFY(OpenDefault(port));
    QVERIFY(!OpenDefault(port));  // already open: refused, the port stays as it was
    QVERIFY(port.IsOpen());
    CDirectSerial other;
    QVERIFY(!OpenDefault(other));  // held by the first object
    const uint8_t hello[] = {'h', 'i'};
    QCOMPARE(port.Write(hello, 2), 2);
    QCOMPARE(pty_->Read(2, 5000), QByteArray("hi"));
    QVERIFY(port.Close());
    QVERIFY(port.Close());  // closed: nothing to do
    uint8_t buf[4];
    QCOMPARE(port.Write(hello, 2), 0);
    QCOMPARE(port.Read(buf, 4), 0);
    QVERIFY(OpenDefault(other));  // free again
}

void TestDirectSerial::readsNeverWait()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    uint8_t buf[16];
    QCOMPARE(port.Read(buf, 16), 0);
    QVERIFY(pty_->Write("12345"));
    QVERIFY(SpinUntil([&] { return port.ReadWait(buf, 1, 0) == 1; }, 5000));
    QCOMPARE(buf[0], uint8_t('1'));
    QCOMPARE(port.Read(buf, 16), 4);  // the rest was left queued
    QCOMPARE(Bytes(buf, 4), QByteArray("2345"));
}

void TestDirectSerial::readWaitCountsTries()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    uint8_t buf[4];
    long before = port.ReadCount();
    QCOMPARE(port.ReadWait(buf, 4, 0), 0);
    QCOMPARE(port.ReadCount() - before, 1L);  // no tries: exactly one read
    before = port.ReadCount();
    QElapsedTimer t;
    t.start();
    QCOMPARE(port.ReadWait(buf, 4, 20), 0);
    // at most 21 reads, and the whole 20 tries were waited out
    QVERIFY(port.ReadCount() - before <= 21);
    QVERIFY(t.elapsed() >= 19);
}

void TestDirectSerial::readWaitReturnsOnArrival()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty_->Write("A");
    });
    uint8_t buf[4] = {};
    const int n = port.ReadWait(buf, 4, 20000);
    late.join();
    QCOMPARE(n, 1);
    QCOMPARE(buf[0], uint8_t('A'));
}

void TestDirectSerial::binaryClean()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QCOMPARE(port.Write(reinterpret_cast<const uint8_t*>(all.constData()), 256), 256);
    QCOMPARE(pty_->Read(256, 5000), all);
    QVERIFY(pty_->Write(all));
    QByteArray got;
    uint8_t buf[300];
    QVERIFY(SpinUntil([&] {
        got += Bytes(buf, port.ReadWait(buf, 300, 10));
        return got.size() >= 256;
    }, 5000));
    QCOMPARE(got, all);
}

void TestDirectSerial::setBaudRateKeepsTheRest()
{
    CDirectSerial port;
    // a pseudo-terminal keeps 8 data bits without parity whatever it is told,
    // so stop bits and XON/XOFF stand for the other settings
    QVERIFY(port.Open(kPort, 9600, 2, 8, NOPARITY, TWOSTOPBITS, false));
    QVERIFY(port.SetBaudRate(38400));
    TermiosImage t;
    QVERIFY(ReadTermios2(pty_->MasterFd(), &t));
    QCOMPARE(t.speed, 38400u);
    QVERIFY(t.cflag & CSTOPB);
    QVERIFY(t.iflag & IXON);
    QVERIFY(t.iflag & IXOFF);
}

void TestDirectSerial::closeLetsOutputLeave()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    const uint8_t end = 0xFE;
    QCOMPARE(port.Write(&end, 1), 1);
    QVERIFY(port.Close());
    QCOMPARE(pty_->Read(1, 5000), QByteArray(1, char(0xFE)));
}

void TestDirectSerial::lostDevice()
{
    CDirectSerial port;
    QVERIFY(OpenDefault(port));
    pty_->CloseMaster();
    uint8_t buf[4];
    QCOMPARE(port.ReadWait(buf, 4, 60000), 0);  // ends at once, not after a minute
    QVERIFY(port.Lost());
    QCOMPARE(port.Write(buf, 1), 0);
    QVERIFY(port.Close());
}

void TestDirectSerial::linesAndSettings_data()
{
    QTest::addColumn<int>("flow");
    QTest::addColumn<bool>("readTimeout");
    QTest::newRow("no handshake") << 0 << false;
    QTest::newRow("RTS/CTS, read time-out") << 1 << true;
    QTest::newRow("XON/XOFF") << 2 << false;
}

void TestDirectSerial::linesAndSettings()
{
    QFETCH(int, flow);
    QFETCH(bool, readTimeout);
    std::shared_ptr<FakeSerialBank> bank = FakeSerialBank::Install();
    FakeSerialPort& fake = bank->Port(3);
    CDirectSerial port;
    QVERIFY(port.Open(3, 9600, flow, 8, NOPARITY, ONESTOPBIT, readTimeout));
    const Dcb dcb = fake.State();
    QCOMPARE(dcb.BaudRate, 9600u);
    QCOMPARE(dcb.ByteSize, uint8_t(8));
    QCOMPARE(dcb.Parity, uint8_t(NOPARITY));
    QCOMPARE(dcb.StopBits, uint8_t(ONESTOPBIT));
    QCOMPARE(dcb.fDtrControl, uint8_t(DTR_CONTROL_ENABLE));
    QCOMPARE(dcb.fRtsControl, uint8_t(flow == 1 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE));
    QCOMPARE(dcb.fOutxCtsFlow, flow == 1);
    QCOMPARE(dcb.fOutX, flow == 2);
    QCOMPARE(dcb.fInX, flow == 2);
    QVERIFY(!dcb.fOutxDsrFlow && !dcb.fDsrSensitivity && !dcb.fParity);
    QCOMPARE(dcb.XonLim, uint16_t(100));
    QCOMPARE(dcb.XoffLim, uint16_t(100));
    QCOMPARE(fake.Mask(), uint32_t(EV_RXCHAR));
    QCOMPARE(fake.InQueue(), 20480);
    QCOMPARE(fake.OutQueue(), 2048);
    const CommTimeouts t = fake.Timeouts();
    QCOMPARE(t.ReadIntervalTimeout, MAXDWORD);
    QCOMPARE(t.ReadTotalTimeoutMultiplier, readTimeout ? MAXDWORD : 0u);
    QCOMPARE(t.ReadTotalTimeoutConstant, readTimeout ? 100u : 0u);
    QVERIFY(fake.Dtr());
    QVERIFY(fake.LowLatency()); // stop-and-wait: no adapter latency per answer
    // a new speed keeps every other setting
    QVERIFY(port.SetBaudRate(115200));
    Dcb expected = dcb;
    expected.BaudRate = 115200;
    QVERIFY(fake.State() == expected);
    QVERIFY(port.Close());
    QVERIFY(!fake.Dtr());
    QVERIFY(!fake.IsOpen());
    QVERIFY(!fake.LowLatency());
}

void TestDirectSerial::refusalsFailTheOpen_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("line settings refused") << 0;
    QTest::newRow("queue sizes refused") << 1;
    QTest::newRow("event mask refused") << 2;
    QTest::newRow("settings unreadable") << 3;
}

void TestDirectSerial::refusalsFailTheOpen()
{
    QFETCH(int, what);
    std::shared_ptr<FakeSerialBank> bank = FakeSerialBank::Install();
    FakeSerialPort& fake = bank->Port(3);
    if (what == 0)
        fake.refuse = [](const Dcb&) { return true; };
    fake.failSetup = what == 1;
    fake.failCommMask = what == 2;
    fake.failGetState = what == 3;
    CDirectSerial port;
    QVERIFY(!port.Open(3, 9600, 0, 8, NOPARITY, ONESTOPBIT, false));
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.OpenError().isEmpty());
    QVERIFY(!fake.IsOpen());  // nothing left open
}

QTEST_GUILESS_MAIN(TestDirectSerial)
#include "tst_directserial.moc"
