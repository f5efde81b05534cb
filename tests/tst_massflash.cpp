// The flash engine end to end against the simulated modem and loader on a
// pseudo-terminal: every result code, the rebuilt image against srec_cat,
// progress messages, the update-mode question and the image checks.
#include "flash/directserial.h"
#include "flash/massflash.h"
#include "kffmaker.h"
#include "modemsim.h"
#include "platform/postedmessage.h"
#include "support/answerer.h"
#include "support/pty.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using Fault = ModemSimConfig::Fault;

namespace {
const QByteArray kMagic = "KELVATIMG1";
const QByteArray kInit = "Kv3i";
const uint8_t kKey[16] = {0x4B, 0x31, 0x4B, 0x31, 0x4B, 0x32, 0x4B, 0x32,
                          0x4B, 0x33, 0x4B, 0x33, 0x4B, 0x33, 0x4B, 0x33};
constexpr int kPort = 5;

QByteArray ReadFile(const QString& path)
{
    // A file that cannot be opened and an empty one both give an empty array. That is why
    // initTestCase checks once that the test data is really there.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray DataFile(const QString& name)
{
    return ReadFile(qEnvironmentVariable("KELVAT_TEST_DATA") + "/flash/" + name);
}

// A synthetic loader: every byte value occurs, XON, XOFF, CR and 0xFF among them.
QByteArray Loader(bool fast)
{
    // The fixed seed makes each call return the same bytes. endToEnd relies on this when it calls
    // Loader again to compare with what the simulated modem received.
    QRandomGenerator rng(1466);
    QByteArray out(CMassFlash::kLoaderLength, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(i < 256 ? i : int(rng.bounded(256)));
    // Byte 1 is what tells a fast loader from a slow one, so it is set last, over the counted
    // value 1 from the loop.
    out[1] = char(fast ? 0x03 : 0x0B);
    return out;
}

// Plain copies of the values, because Qt deletes a posted event once it has been delivered.
struct Posted {
    int message;
    qintptr wParam;
    qintptr lParam;
};

// Records the posted messages a flash job sends to one of its windows.
class Recorder : public QObject
{
public:
    QList<Posted> seen;
    // Runs on the thread the recorder was made in, the test's own, when that thread processes
    // events. The worker therefore never touches seen, and the list needs no lock.
    bool event(QEvent* e) override
    {
        if (const PostedMessage* m = AsPostedMessage(e)) {
            seen.append({m->message, m->wParam, m->lParam});
            return true;
        }
        return QObject::event(e);
    }
};

// What a job may start with besides the simulator's faults.
enum Setup {
    kPlain = 0,
    kUpdate = 1,
    kFast = 2,
    kEncrypted = 4,
    kNoLoader = 8,
    kBadLoader = 16,
    kNoMagic = 32,
    kPortBusy = 64,
    kCancelInLoader = 128,
    kAnswerYes = 256,
    kPortMissing = 512,
};

struct FlashCase {
    ModemSimConfig sim;
    int setup = kPlain;
    QByteArray file;    // plain S-record text; encrypted when kEncrypted
    QByteArray kff;     // an encrypted image given as it is (overrides file)
};
}  // namespace
// Lets a whole FlashCase be a column of test data and be fetched again with QFETCH. The macro has
// to stand outside the namespace.
Q_DECLARE_METATYPE(FlashCase)

class TestMassFlash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resultCodes_data();
    void resultCodes();
    void endToEnd_data();
    void endToEnd();
    void updateModeQuestion();
    void cancelDuringLoader();
    void longGapMessage();
    void resultTexts();

private:
    struct Outcome {
        int result = -1;
        ModemSim::Report report;
        QByteArray image;
        QList<Posted> loaderPos, filePos, dialog;
        QList<MessageRequest> messages;
        int loaderProgress = 0;
        bool reopened = false;  // the port could be opened after the job
    };
    void WriteSettings(int setup);
    Outcome Run(CMassFlash& job, const FlashCase& c);

    QTemporaryDir dir_;
};

void TestMassFlash::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteFile(dir_.filePath("fast.bin"), Loader(true)));
    QVERIFY(WriteFile(dir_.filePath("slow.bin"), Loader(false)));
    // One byte less than the 1466 a loader must have.
    QVERIFY(WriteFile(dir_.filePath("short.bin"), Loader(false).left(1465)));
    // The two variables lead the flash code to settings files in the temporary folder, which the
    // tests rewrite as they need them. They are set before the first job runs.
    qputenv("KELVAT_INSTALL", dir_.filePath("install.ini").toLocal8Bit());
    qputenv("KELVAT_INI", dir_.filePath("kelvat3.ini").toLocal8Bit());
    QVERIFY(!DataFile("s1.srec").isEmpty());
}

// Replaces the whole file, so nothing from an earlier run stays in force. Each of the special bits
// leaves out or spoils one entry: without kNoLoader both loader lines are there, and without
// kNoMagic the magic is.
void TestMassFlash::WriteSettings(int setup)
{
    QByteArray ini = "[Flash]\r\n";
    if (!(setup & kNoLoader)) {
        ini += "FastLoader=" + dir_.filePath("fast.bin").toLocal8Bit() + "\r\n";
        // a fast image where the slow one belongs: byte 1 gives it away
        const char* slow = (setup & kBadLoader) ? "fast.bin" : "slow.bin";
        ini += "SlowLoader=" + dir_.filePath(slow).toLocal8Bit() + "\r\n";
    }
    if (!(setup & kNoMagic))
        ini += "ImageMagic=" + kMagic + "\r\n";
    ini += "InitText=" + kInit + "\r\n";
    QVERIFY(WriteFile(dir_.filePath("install.ini"), ini));
}

TestMassFlash::Outcome TestMassFlash::Run(CMassFlash& job, const FlashCase& c)
{
    Outcome out;
    ModemSim sim(c.sim);
    if (!sim.IsOpen())
        return out;
    WriteSettings(c.setup);
    const QString device = (c.setup & kPortMissing) ? dir_.filePath("no-such-tty") : sim.SlavePath();
    WriteFile(dir_.filePath("kelvat3.ini"), "[Ports]\r\nCOM5=" + device.toLocal8Bit() + "\r\n");
    RecordingAnswerer answerer((c.setup & kAnswerYes) ? MsgAnswer::Yes : MsgAnswer::No);
    Recorder loaderBar, fileBar, dialog;
    job.LoaderBar = &loaderBar;
    job.FileBar = &fileBar;
    job.DialogWindow = &dialog;
    job.PortNumber = kPort;
    job.UpdateMode = c.setup & kUpdate;
    job.FastLoader = (c.setup & kFast) != 0;
    job.Encrypted = c.setup & kEncrypted;
    if (job.FileData.isEmpty()) {
        job.FileData = !c.kff.isEmpty() ? c.kff
                       : job.Encrypted  ? MakeKff(c.file, kMagic, kKey, kInit)
                                        : c.file;
        std::memcpy(job.Key, kKey, 16);
    }
    job.FileLength = int(job.FileData.size());
    CDirectSerial holder;
    if (c.setup & kPortBusy)
        holder.Open(kPort, 9600, 0, 8, NOPARITY, ONESTOPBIT, false);
    sim.Start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        out.result = job.Flash();
        done = true;
    });
    const bool ended = SpinUntil([&] {
        if ((c.setup & kCancelInLoader) && job.LoaderProgress >= 300)
            job.Cancel = true;
        return done.load();
    }, 180000);
    worker.join();
    QCoreApplication::processEvents();
    holder.Close();
    CDirectSerial probe;
    out.reopened = probe.Open(kPort, 9600, 0, 8, NOPARITY, ONESTOPBIT, false);
    probe.Close();
    sim.Stop();
    if (!ended)
        out.result = -2;
    out.report = sim.Snapshot();
    out.image = sim.Image();
    out.loaderPos = loaderBar.seen;
    out.filePos = fileBar.seen;
    out.dialog = dialog.seen;
    out.messages = answerer.Requests();
    out.loaderProgress = job.LoaderProgress;
    return out;
}

void TestMassFlash::resultCodes_data()
{
    QTest::addColumn<FlashCase>("c");
    QTest::addColumn<int>("result");
    const QByteArray s1 = DataFile("s1.srec");
    auto row = [&](const char* name, int result, int setup, ModemSimConfig sim = ModemSimConfig(),
                   QByteArray file = QByteArray()) {
        FlashCase c;
        c.sim = sim;
        c.setup = setup;
        c.file = file.isEmpty() ? s1 : file;
        QTest::newRow(name) << c << result;
    };
    auto fault = [](Fault f, int count = 0, int atByte = 0) {
        ModemSimConfig s;
        s.fault = f;
        s.count = count;
        s.atByte = atByte;
        return s;
    };
    auto answers = [](QList<QByteArray> list, int atRecord = 3, int delayMs = 0) {
        ModemSimConfig s;
        s.answers = list;
        s.atRecord = atRecord;
        s.answerDelayMs = delayMs;
        return s;
    };
    const QByteArray nak(1, '\x15');
    QList<QByteArray> mixed = QList<QByteArray>(47, nak);
    mixed << "" << "" << "" << "" << nak;  // 52 sends without an ACK, the last a NAK
    QList<QByteArray> mixedSilent = QList<QByteArray>(48, nak);
    mixedSilent << "" << nak << "x" << "";  // the last silent

    row("0: plain image", 0, kPlain);
    row("0: update mode, fast loader", 0, kUpdate | kFast);
    row("0: encrypted image", 0, kEncrypted);
    row("0: only the 31st sync byte answered", 0, kPlain, fault(Fault::SyncOnNth, 31));
    row("0: ACK on the 50th ENQ", 0, kFast, fault(Fault::AckOnNthEnq, 50));
    row("0: loader CRC in two pieces", 0, kPlain, fault(Fault::CrcSplit));
    row("0: 51 NAKs, then ACK", 0, kPlain, answers(QList<QByteArray>(51, nak)));
    row("0: status characters, then NAK and ACK", 0, kPlain, answers({"e", "eE", "B\x15", "eE\x06"}));
    row("0: late answers", 0, kFast, answers({"", nak}, 5, 300));
    row("0: FLASH OK with more text", 0, kUpdate, fault(Fault::FlashOkExtra));
    row("1: no sync", 1, kPlain, fault(Fault::NoSync));
    row("3: wrong size echo", 3, kPlain, fault(Fault::WrongSizeEcho));
    row("4: loader echo stops", 4, kPlain, fault(Fault::NoLoaderEcho, 0, 700));
    row("5: wrong loader echo", 5, kPlain, fault(Fault::WrongLoaderEcho, 0, 1465));
    row("6: no erase status", 6, kPlain, fault(Fault::NoEraseStatus));
    row("7: erase failed", 7, kPlain, fault(Fault::EraseFailed));
    row("8: no ACK to ENQ", 8, kPlain, fault(Fault::NoEnqAck));
    row("9: one CRC byte", 9, kPlain, fault(Fault::CrcOneByte));
    row("10: wrong loader CRC", 10, kFast, fault(Fault::WrongCrc));
    row("11: 52 NAKs", 11, kPlain, answers(QList<QByteArray>(52, nak)));
    row("11: NAKs and silences, the last a NAK", 11, kPlain, answers(mixed));
    row("12: CAN", 12, kPlain, answers({nak, "\x18"}, 0));
    row("40: port held by another", 40, kPlain | kPortBusy);
    row("40: no such device", 40, kPlain | kPortMissing);
    row("43: plain file without S0", 43, kPlain, {}, s1.mid(s1.indexOf("S1")));
    row("43: record type A", 43, kPlain, {}, s1.left(200) + "SA0300FC\r\n" + s1.mid(200));
    row("44: no loader installed", 44, kPlain | kNoLoader);
    row("45: slow loader is not a slow one", 45, kPlain | kBadLoader);
    row("46: no image magic installed", 46, kEncrypted | kNoMagic);
    row("47: no S9 record", 47, kPlain, {}, s1.left(s1.lastIndexOf("S9")));
    row("48: record checksum wrong", 48, kPlain, {},
        QByteArray(s1).replace("S1230120", "S1230121"));
    row("48: encrypted, record checksum wrong", 48, kEncrypted, {},
        QByteArray(s1).replace("S1230120", "S1230121"));
    row("50: 52 sends without an answer", 50, kPlain, answers(mixedSilent));
    row("51: no FLASH OK, answered No", 51, kUpdate, fault(Fault::NoFlashOk));
    row("53: device gone in the loader", 53, kPlain, fault(Fault::GoneAtLoaderByte, 0, 900));
    ModemSimConfig goneInRecords = fault(Fault::GoneAtRecord);
    goneInRecords.atRecord = 10;
    row("53: device gone in the records", 53, kUpdate | kAnswerYes, goneInRecords);

    const QByteArray text = DataFile("s2.srec");
    QByteArray badCrc = MakeKff(text, kMagic, kKey, kInit);
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 0x01);
    uint8_t otherKey[16];
    std::memcpy(otherKey, kKey, 16);
    otherKey[15] ^= 0x80;
    auto kffRow = [&](const char* name, int result, const QByteArray& kff) {
        FlashCase c;
        c.setup = kEncrypted;
        c.kff = kff;
        QTest::newRow(name) << c << result;
    };
    kffRow("41: image CRC wrong", 41, badCrc);
    kffRow("42: wrong key", 42, MakeKff(text, kMagic, otherKey, kInit));
    kffRow("42: wrong init text", 42, MakeKff(text, kMagic, kKey, "Kv3j"));
    kffRow("43: image shorter than 12 bytes", 43, MakeKff("", kMagic, kKey, kInit).left(11));
    // the CRC is right, but the S9 record's checksum would be the CRC bytes
    kffRow("43: text cut short before the CRC", 43,
           MakeKff(text.left(text.size() - 4), kMagic, kKey, kInit));
}

void TestMassFlash::resultCodes()
{
    QFETCH(FlashCase, c);
    QFETCH(int, result);
    CMassFlash job;
    const Outcome o = Run(job, c);
    QCOMPARE(o.result, result);
    QCOMPARE(job.ResultCode, result);
    for (uint8_t b : job.Key)
        QCOMPARE(b, uint8_t(0));
    if ((result >= 41 && result <= 48) || (c.setup & kNoLoader))
        QCOMPARE(o.report.received, 0);  // the modem was never addressed
    if (result == 0) {
        QCOMPARE(o.report.badPackets, 0);
        QVERIFY(o.report.endRecord);
        QCOMPARE(o.report.endByte, bool(c.setup & kUpdate));
        QVERIFY(o.report.afterEnd.isEmpty());
    }
    if (result == 4 || result == 5)
        QCOMPARE(o.loaderProgress, c.sim.atByte);
    if (result == 1)
        QCOMPARE(o.report.syncBytes, 31);
    if (result == 8)
        QCOMPARE(o.report.enqCount, 50);
    if (result == 11 || result == 50)
        QCOMPARE(o.report.packets, c.sim.atRecord + 52);
    if (result == 53)
        QVERIFY(o.messages.isEmpty());  // one clear result, no boxes
    if (result == 51) {
        QCOMPARE(o.messages.size(), 1);
        QCOMPARE(o.report.syncBytes, 0);
    }
    // the port is closed on every way out
    if (!(c.setup & (kPortMissing | kPortBusy)) && !o.report.gone)
        QVERIFY(o.reopened);
}

void TestMassFlash::endToEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("setup");
    // The cast gives the value the type of the column; QtTest compares the two types when the row
    // is added.
    QTest::newRow("S1, plain, slow") << "s1.srec" << int(kPlain);
    QTest::newRow("S2, encrypted, fast, update") << "s2.srec" << int(kEncrypted | kFast | kUpdate);
    QTest::newRow("S3, plain, fast, update") << "s3.srec" << int(kFast | kUpdate);
    QTest::newRow("S3, encrypted, slow") << "s3.srec" << int(kEncrypted);
}

void TestMassFlash::endToEnd()
{
    QFETCH(QString, name);
    QFETCH(int, setup);
    const QString srecCat = QStandardPaths::findExecutable("srec_cat");
    if (srecCat.isEmpty())
        QSKIP("srec_cat (Debian package srecord) is not installed");
    const QString bin = dir_.filePath("expected.bin");
    QCOMPARE(QProcess::execute(srecCat, {qEnvironmentVariable("KELVAT_TEST_DATA") + "/flash/" + name,
                                         "-o", bin, "-binary"}),
             0);
    FlashCase c;
    c.setup = setup;
    c.file = DataFile(name);
    CMassFlash job;
    const Outcome o = Run(job, c);
    const QByteArray given = job.FileData;
    QCOMPARE(o.result, 0);
    QVERIFY(o.image == ReadFile(bin));
    QCOMPARE(o.report.header, QByteArray("KELVAT FLASH TEST"));
    const bool fast = setup & kFast;
    QCOMPARE(o.report.announcedLength, 1466);
    QVERIFY(o.report.loader == Loader(fast));
    QCOMPARE(o.report.loaderBaud, fast ? 115200 : 38400);
    QCOMPARE(o.report.pcBaudAtEnq, fast ? 115200 : 38400);
    QCOMPARE(o.report.endByte, bool(setup & kUpdate));
    QCOMPARE(o.report.flashRequest, bool(setup & kUpdate));
    QVERIFY(o.report.afterEnd.isEmpty());
    QCOMPARE(o.report.recordTypes.front(), '0');
    QCOMPARE(o.report.recordTypes.back(), '9');
    // one loader-bar position per echoed byte, in order
    QCOMPARE(o.loaderPos.size(), 1466);
    for (int i = 0; i < o.loaderPos.size(); ++i) {
        QCOMPARE(o.loaderPos[i].message, int(PBM_SETPOS));
        QCOMPARE(o.loaderPos[i].wParam, qintptr(i + 1));
    }
    // one file-bar position per record, rising, within the file
    QCOMPARE(o.filePos.size(), o.report.recordTypes.size());
    for (int i = 1; i < o.filePos.size(); ++i)
        QVERIFY(o.filePos[i].wParam > o.filePos[i - 1].wParam);
    QVERIFY(o.filePos.back().wParam < job.FileLength);
    QCOMPARE(o.dialog.size(), 1);
    QCOMPARE(o.dialog[0].message, int(WM_FLASH_DISABLECANCEL));
    QVERIFY(o.messages.isEmpty());
    // the job's file stays as given (an encrypted one is not decrypted in place)
    QCOMPARE(given, (setup & kEncrypted) ? MakeKff(c.file, kMagic, kKey, kInit) : c.file);
}

void TestMassFlash::updateModeQuestion()
{
    FlashCase c;
    c.setup = kUpdate | kAnswerYes;
    c.file = DataFile("s1.srec");
    c.sim.fault = Fault::NoFlashOk;
    CMassFlash job;
    const Outcome o = Run(job, c);
    QCOMPARE(o.result, 0);
    QVERIFY(o.report.flashRequest);
    QCOMPARE(o.messages.size(), 1);
    const MessageRequest& q = o.messages[0];
    QCOMPARE(q.caption, QStringLiteral("FLASH ERROR !!"));
    QCOMPARE(q.text, QStringLiteral("But if leds are in order\r\nRTS CTS    TD         RD          CD\r\n"
                                    "RED NONE GREEN ORANGE RED\r\nYou may try to continue\r\n\r\n"
                                    "Continue anyway ?"));
    QCOMPARE(q.buttons, MsgButtons::YesNo);
    QCOMPARE(q.icon, MsgIcon::Warning);
    QVERIFY(o.report.endByte);
}

void TestMassFlash::cancelDuringLoader()
{
    FlashCase c;
    c.setup = kCancelInLoader;
    c.file = DataFile("s1.srec");
    CMassFlash job;
    const Outcome o = Run(job, c);
    QCOMPARE(o.result, 52);
    QVERIFY(o.loaderProgress >= 300 && o.loaderProgress < 1466);
    // the job ended right after the byte it was sending
    QCOMPARE(int(o.report.loader.size()), o.loaderProgress);
    QVERIFY(o.dialog.isEmpty());
    QVERIFY(o.reopened);
}

void TestMassFlash::longGapMessage()
{
    const QByteArray s1 = DataFile("s1.srec");
    const int cut = int(s1.indexOf("\nS1", 500)) + 1;
    FlashCase c;
    c.file = s1.left(cut) + QByteArray(600, ' ') + s1.mid(cut);
    CMassFlash job;
    const Outcome o = Run(job, c);
    QCOMPARE(o.result, 0);
    QCOMPARE(o.messages.size(), 1);
    QCOMPARE(o.messages[0].text, QStringLiteral("debug version error: Not a valid S-file, couldn't find 'S'"));
}

void TestMassFlash::resultTexts()
{
    QCOMPARE(CMassFlash::ResultText(0), QStringLiteral("Programming completed succesfully!"));
    QCOMPARE(CMassFlash::ResultText(1), QStringLiteral("ERROR: Couldn't find Orvek Modem!"));
    QCOMPARE(CMassFlash::ResultText(2), QStringLiteral("ERROR: Modem didn't reply to 0x55!"));
    QCOMPARE(CMassFlash::ResultText(11),
             QStringLiteral("ERROR: Hitachi couldn't burn (NAK), tried 50 times!"));
    QCOMPARE(CMassFlash::ResultText(50), QStringLiteral("ERROR: No ack after sending user program packet"));
    QCOMPARE(CMassFlash::ResultText(52), QStringLiteral("User interrupted flashing!"));
    QCOMPARE(CMassFlash::ResultText(0xffff), QStringLiteral("Port not enabled!"));
    // 13 has no text of its own and so gets the general one.
    QCOMPARE(CMassFlash::ResultText(13), QStringLiteral("ERROR: Unknown error occured!"));
    QString out;
    CMassFlash::ResultText(42, out);
    QCOMPARE(out, QStringLiteral("ERROR: Wrong key or file isn't correct!"));
}

// An application object without a GUI is enough: the recorders are plain QObjects and the
// questions are answered by the answerer.
QTEST_GUILESS_MAIN(TestMassFlash)
#include "tst_massflash.moc"
