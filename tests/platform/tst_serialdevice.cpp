// The serial device layer: the control-block-to-termios translation as a
// table, and the termios backend against real pseudo-terminals.
#include "platform/serialdevice.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QElapsedTimer>
#include <QtTest>

#include <termios.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(Dcb)

namespace
{

Dcb Line(uint32_t rate, int bits, int parity, int stop)
{
    Dcb d;
    d.BaudRate = rate;
    d.ByteSize = uint8_t(bits);
    d.Parity = uint8_t(parity);
    d.StopBits = uint8_t(stop);
    d.fParity = true;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_DISABLE;
    return d;
}

Dcb WithFlow(Dcb d, uint8_t dtr, uint8_t rts, bool cts, bool xonxoff)
{
    d.fDtrControl = dtr;
    d.fRtsControl = rts;
    d.fOutxCtsFlow = cts;
    d.fOutX = xonxoff;
    d.fInX = xonxoff;
    return d;
}

// Reads from the device until want bytes came or the time ran out.
QByteArray ReadAll(SerialDevice& d, int want, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < want && t.elapsed() < timeoutMs) {
        const ReadResult r = d.StartRead(want);
        if (r.status == IoStatus::Failed)
            break;
        got += r.bytes;
        if (r.bytes.isEmpty())
            QThread::msleep(2);
    }
    return got;
}

} // namespace

class TstSerialDevice : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;

    // A termios device opened as COM1 on pty; null when that failed.
    std::unique_ptr<SerialDevice> OpenCom1(const PtyPair& pty)
    {
        if (!ini_.MapCom(1, pty.SlavePath()))
            return nullptr;
        std::unique_ptr<SerialDevice> d = CreateSerialDevice();
        return d->Open(1, nullptr) ? std::move(d) : nullptr;
    }

private slots:
    void init() { ini_.Remove(); }

    void translation_data()
    {
        QTest::addColumn<Dcb>("dcb");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint32_t>("cflagBits"); // of CSIZE|PARENB|PARODD|CMSPAR|CSTOPB|CRTSCTS
        QTest::addColumn<uint32_t>("iflagBits"); // of IXON|IXOFF|INPCK|PARMRK
        QTest::addColumn<bool>("rs485");

        const uint32_t chk = INPCK | PARMRK;
        for (uint32_t rate : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u,
                              115200u, 128000u, 256000u})
            QTest::addRow("%u bit/s", rate)
                << Line(rate, 8, NOPARITY, ONESTOPBIT) << true << uint32_t(CS8) << chk << false;
        QTest::newRow("rate 0") << Line(0, 8, 0, 0) << false << 0u << 0u << false;
        QTest::newRow("rate 12345") << Line(12345, 8, 0, 0) << false << 0u << 0u << false;

        QTest::newRow("4 data bits") << Line(9600, 4, 0, 0) << false << 0u << 0u << false;
        QTest::newRow("5 data bits")
            << Line(9600, 5, 0, 0) << true << uint32_t(CS5) << chk << false;
        QTest::newRow("6 data bits")
            << Line(9600, 6, 0, 0) << true << uint32_t(CS6) << chk << false;
        QTest::newRow("7 data bits")
            << Line(9600, 7, 0, 0) << true << uint32_t(CS7) << chk << false;
        QTest::newRow("9 data bits") << Line(9600, 9, 0, 0) << false << 0u << 0u << false;

        QTest::newRow("odd") << Line(9600, 7, ODDPARITY, 0) << true
                             << uint32_t(CS7 | PARENB | PARODD) << chk << false;
        QTest::newRow("even") << Line(9600, 7, EVENPARITY, 0) << true << uint32_t(CS7 | PARENB)
                              << chk << false;
        QTest::newRow("mark") << Line(9600, 8, MARKPARITY, 0) << true
                              << uint32_t(CS8 | PARENB | CMSPAR | PARODD) << chk << false;
        QTest::newRow("space") << Line(9600, 8, SPACEPARITY, 0) << true
                               << uint32_t(CS8 | PARENB | CMSPAR) << chk << false;
        QTest::newRow("parity 5") << Line(9600, 8, 5, 0) << false << 0u << 0u << false;
        Dcb unchecked = Line(9600, 8, EVENPARITY, 0);
        unchecked.fParity = false;
        QTest::newRow("parity unchecked")
            << unchecked << true << uint32_t(CS8 | PARENB) << 0u << false;

        QTest::newRow("2 stop bits")
            << Line(9600, 8, 0, TWOSTOPBITS) << true << uint32_t(CS8 | CSTOPB) << chk << false;
        QTest::newRow("1.5 stop bits")
            << Line(9600, 8, 0, ONE5STOPBITS) << false << 0u << 0u << false;
        QTest::newRow("1.5 stop bits, 5 data")
            << Line(9600, 5, 0, ONE5STOPBITS) << false << 0u << 0u << false;
        QTest::newRow("stop code 3") << Line(9600, 8, 0, 3) << false << 0u << 0u << false;

        const Dcb base = Line(9600, 8, 0, 0);
        QTest::newRow("no handshake")
            << WithFlow(base, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false, false) << true
            << uint32_t(CS8) << chk << false;
        QTest::newRow("rts enable")
            << WithFlow(base, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false, false) << true
            << uint32_t(CS8) << chk << false;
        QTest::newRow("rts handshake")
            << WithFlow(base, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE, true, false) << true
            << uint32_t(CS8 | CRTSCTS) << chk << false;
        QTest::newRow("cts only") << WithFlow(base, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, true,
                                              false)
                                  << true << uint32_t(CS8 | CRTSCTS) << chk << false;
        QTest::newRow("rts toggle")
            << WithFlow(base, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE, false, false) << true
            << uint32_t(CS8) << chk << true;
        QTest::newRow("xon/xoff") << WithFlow(base, DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, false,
                                              true)
                                  << true << uint32_t(CS8) << uint32_t(chk | IXON | IXOFF) << false;
        QTest::newRow("dtr handshake")
            << WithFlow(base, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_DISABLE, false, false) << false
            << 0u << 0u << false;
        Dcb dsr = base;
        dsr.fOutxDsrFlow = true;
        QTest::newRow("dsr flow") << dsr << false << 0u << 0u << false;
    }
    void translation()
    {
        QFETCH(Dcb, dcb);
        QFETCH(bool, ok);
        QFETCH(uint32_t, cflagBits);
        QFETCH(uint32_t, iflagBits);
        QFETCH(bool, rs485);
        // A base as a login terminal leaves it: canonical, echoing, CR mapped.
        TermiosImage base;
        base.iflag = ICRNL | IXON | BRKINT | ISTRIP;
        base.oflag = OPOST | ONLCR;
        base.lflag = ICANON | ECHO | ISIG | IEXTEN;
        base.cflag = CS7 | PARENB | HUPCL;
        TermiosImage t;
        QString why;
        QCOMPARE(DcbToTermios(dcb, base, &t, &why), ok);
        if (!ok) {
            QVERIFY(!why.isEmpty());
            return;
        }
        const uint32_t cmask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
        QCOMPARE(t.cflag & cmask, cflagBits);
        QCOMPARE(t.iflag & uint32_t(IXON | IXOFF | INPCK | PARMRK), iflagBits);
        QCOMPARE(t.rs485, rs485);
        QCOMPARE(t.speed, dcb.BaudRate);
        // Always raw, local and receiving; HUPCL of the base kept.
        QCOMPARE(t.cflag & uint32_t(CLOCAL | CREAD | HUPCL), uint32_t(CLOCAL | CREAD | HUPCL));
        QCOMPARE(t.iflag & uint32_t(ICRNL | ISTRIP | BRKINT | IGNPAR), 0u);
        QCOMPARE(t.oflag & uint32_t(OPOST), 0u);
        QCOMPARE(t.lflag & uint32_t(ICANON | ECHO | ISIG | IEXTEN), 0u);
        QCOMPARE(int(t.vmin), 1);
        QCOMPARE(int(t.vtime), 0);
        QCOMPARE(int(t.vstart), int(uint8_t(dcb.XonChar)));
        QCOMPARE(int(t.vstop), int(uint8_t(dcb.XoffChar)));
        // And back: the line settings survive the round trip.
        const Dcb back = TermiosToDcb(t, dcb);
        QCOMPARE(back.BaudRate, dcb.BaudRate);
        QCOMPARE(int(back.ByteSize), int(dcb.ByteSize));
        QCOMPARE(int(back.Parity), int(dcb.Parity));
        QCOMPARE(int(back.StopBits), int(dcb.StopBits));
        QCOMPARE(back.fOutX, dcb.fOutX);
    }

    void readBackTolerance()
    {
        TermiosImage asked;
        asked.cflag = CS8 | CLOCAL | CREAD;
        asked.speed = 256000;
        TermiosImage got = asked;
        QVERIFY(TermiosTook(asked, got));
        got.speed = 250000; // 2.3 % off: a different rate
        QVERIFY(!TermiosTook(asked, got));
        got.speed = 255000;
        QVERIFY(TermiosTook(asked, got));
        got = asked;
        got.cflag = CS7 | CLOCAL | CREAD; // the driver kept its own data bits
        QVERIFY(!TermiosTook(asked, got));
    }

    void exclusiveInProcess()
    {
        PtyPair pty;
        QVERIFY(ini_.MapCom(3, pty.SlavePath()));
        auto a = CreateSerialDevice();
        auto b = CreateSerialDevice();
        QString why;
        QVERIFY2(a->Open(3, &why), qPrintable(why));
        QVERIFY(!a->Open(3, &why)); // already open
        QVERIFY(!b->Open(3, &why));
        QVERIFY2(why.contains(pty.SlavePath()), qPrintable(why));
        a->Close();
        QVERIFY(!a->IsOpen());
        QVERIFY2(b->Open(3, &why), qPrintable(why));
        QVERIFY(!CreateSerialDevice()->Open(0, &why));
        QVERIFY(!CreateSerialDevice()->Open(17, &why));
    }

    void ratesOnPty_data()
    {
        QTest::addColumn<uint32_t>("rate");
        for (uint32_t r : {300u, 9600u, 115200u, 128000u, 256000u})
            QTest::addRow("%u", r) << r;
    }
    void ratesOnPty()
    {
        QFETCH(uint32_t, rate);
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        Dcb dcb;
        QVERIFY(d->GetCommState(&dcb));
        dcb.BaudRate = rate;
        dcb.StopBits = TWOSTOPBITS;
        QVERIFY(d->SetCommState(dcb));
        Dcb now;
        QVERIFY(d->GetCommState(&now));
        QCOMPARE(now.BaudRate, rate);
        QCOMPARE(int(now.StopBits), int(TWOSTOPBITS));
    }

    void refusalKeepsOldSettings()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        Dcb dcb;
        QVERIFY(d->GetCommState(&dcb));
        dcb.BaudRate = 19200;
        QVERIFY(d->SetCommState(dcb));
        Dcb wrong = dcb;
        wrong.BaudRate = 57600;
        wrong.ByteSize = 7; // a pty keeps 8 data bits
        QVERIFY(!d->SetCommState(wrong));
        Dcb now;
        QVERIFY(d->GetCommState(&now));
        QCOMPARE(now.BaudRate, 19200u);
        QCOMPARE(int(now.ByteSize), 8);
        wrong.ByteSize = 4;
        QVERIFY(!d->SetCommState(wrong));
    }

    void bytesPassUnchanged()
    {
        // Parity checking is on; no byte may turn into a NUL or be doubled.
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        Dcb dcb;
        QVERIFY(d->GetCommState(&dcb));
        dcb.fParity = true;
        QVERIFY(d->SetCommState(dcb));
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        all += QByteArray("\xff\xff\xff\x00\xff", 5);
        QVERIFY(pty.Write(all));
        QCOMPARE(ReadAll(*d, int(all.size()), 20000), all);
        d->StartWrite(all);
        QCOMPARE(pty.Read(int(all.size()), 20000), all);
    }

    void readWaitsOnlyWhenAsked()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        CommTimeouts t;
        t.ReadIntervalTimeout = MAXDWORD;
        QVERIFY(d->SetCommTimeouts(t));
        ReadResult r = d->StartRead(10);
        QCOMPARE(int(r.status), int(IoStatus::Done));
        QVERIFY(r.bytes.isEmpty());
        // The flash loader's form: wait for the first byte up to the constant.
        t.ReadTotalTimeoutMultiplier = MAXDWORD;
        t.ReadTotalTimeoutConstant = 5000;
        QVERIFY(d->SetCommTimeouts(t));
        std::thread late([&] {
            QThread::msleep(50);
            if (::write(pty.MasterFd(), "z", 1) != 1)
                qWarning("write to the master failed");
        });
        r = d->StartRead(10);
        late.join();
        QCOMPARE(r.bytes, QByteArray("z"));
        QCOMPARE(d->InputQueueCount(), 0);
    }

    void writeGoesPendingAndCompletes()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        const QByteArray big(400000, 'q');
        WriteResult w = d->StartWrite(big);
        QCOMPARE(int(w.status), int(IoStatus::Pending));
        QVERIFY(w.written < big.size());
        QVERIFY(d->OutputQueueCount() > 0);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (w.status == IoStatus::Pending && t.elapsed() < 30000) {
            got += pty.Read(0, 5);
            w = d->PollWrite();
        }
        QCOMPARE(int(w.status), int(IoStatus::Done));
        QCOMPARE(w.written, qint64(big.size()));
        got += pty.Read(int(big.size() - got.size()), 20000);
        QCOMPARE(got.size(), big.size());
    }

    void hangUpIsAHardError()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        QCOMPARE(int(d->StartRead(10).status), int(IoStatus::Done));
        pty.CloseMaster();
        QCOMPARE(int(d->StartRead(10).status), int(IoStatus::Failed));
        QCOMPARE(int(d->StartWrite("x").status), int(IoStatus::Failed));
        d->Close(); // does not hang on the dead device
        QVERIFY(!d->IsOpen());
    }

    void purgeEmptiesInput()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        QVERIFY(pty.Write("old bytes"));
        QVERIFY(SpinUntil([&] { return d->InputQueueCount() == 9; }, 20000));
        QVERIFY(d->PurgeComm(PURGE_RXCLEAR | PURGE_TXCLEAR));
        QCOMPARE(d->InputQueueCount(), 0);
        QVERIFY(pty.Write("new"));
        QCOMPARE(ReadAll(*d, 3, 20000), QByteArray("new"));
    }

    void ptyHasNoModemLines()
    {
        PtyPair pty;
        auto d = OpenCom1(pty);
        QVERIFY(d);
        QVERIFY(!d->EscapeCommFunction(SETDTR));
        // Settings still apply: the lines are not part of the read-back.
        Dcb dcb;
        QVERIFY(d->GetCommState(&dcb));
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        QVERIFY(d->SetCommState(dcb));
    }
};

QTEST_MAIN(TstSerialDevice)
#include "tst_serialdevice.moc"
