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

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using Fault = ModemSimConfig::Fault;

namespace {
const QByteArray kMagic = "KELVATIMG1";
const QByteArray kInit = "Kv3i";
const uint8_t kKey[16] = {0x4B, 0x31, 0x4B, 0x31, 0x4B, 0x32, 0x4B, 0x32,
                          0x4B, 0x33, 0x4B, 0x33, 0x4B, 0x33, 0x4B, 0x33};

QByteArray ReadFile(const QString& path)
{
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
    QRandomGenerator rng(1466);
    QByteArray out(CMassFlash::kLoaderLength, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(i < 256 ? i : int(rng.bounded(256)));
    out[1] = char(fast ? 0x03 : 0x0B);
    return out;
}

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
    kPortMissing = 256,
    kUnattended = 512,  // nobody watching: the job's boxes close themselves
};

struct FlashCase {
    ModemSimConfig sim;
    int setup = kPlain;
    QByteArray file;    // plain S-record text; encrypted when kEncrypted
    QByteArray kff;     // an encrypted image given as it is (overrides file)
};
}  // namespace
Q_DECLARE_METATYPE(FlashCase)

class TestMassFlash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resultCodes_data();
    void resultCodes();
    void reasonsReachTheUser_data();
    void reasonsReachTheUser();
    void endToEnd_data();
    void endToEnd();
    void updateModeQuestion();
    void cancelDuringLoader();
    void longGapMessage();
    void refusedPortSaysWhy_data();
    void refusedPortSaysWhy();
    void unattendedBoxesCloseThemselves();
    void simulatorProgram();
    void resultTexts();

private:
    struct Outcome {
        int result = -1;
        ModemSim::Report report;
        QByteArray image;
        QList<Posted> loaderPos, filePos, dialog;
        int loaderProgress = 0;
        bool reopened = false;   // the port could be opened after the job
        bool keyZeroed = false;  // the job's key was all zeros afterwards
        QByteArray fileData;     // the job's FileData afterwards
        QString message;         // the job's ResultMessage()
    };
    // One job of a run, on its own port with its own simulator.
    struct Slot {
        QByteArray name;
        FlashCase c;
        int port = 0;
        CMassFlash job;
        std::unique_ptr<ModemSim> sim;
        Recorder loaderBar, fileBar, dialog;
        CDirectSerial holder;
        std::thread worker;
        std::atomic<bool> done{false};
        Outcome out;
    };
    struct Row {
        QByteArray name;
        FlashCase c;
        int result;
    };
    static QList<Row> Rows();
    static QList<Row> EndToEndRows();
    static FlashCase CancelCase();
    static FlashCase LongGapCase();
    void WriteSettings(int setup);
    void WritePorts(const std::vector<std::unique_ptr<Slot>>& active);
    // Runs every row, up to 16 at once on COM1 to COM16, each on a simulated
    // modem of its own, with the usual installation settings; questions get
    // `answer` and are recorded in messages_.
    QMap<QByteArray, Outcome> RunPool(const QList<Row>& rows, MsgAnswer answer,
                                      int settings = kPlain);
    Outcome Run(const FlashCase& c, MsgAnswer answer = MsgAnswer::No);
    // The outcomes of the result-code rows, the end-to-end rows ("e2e:" and
    // their tag), "cancel" and "gap", all run together the first time.
    const QMap<QByteArray, Outcome>& Table();
    void Prepare(Slot& s);
    void Collect(Slot& s);

    QTemporaryDir dir_;
    QList<MessageRequest> messages_;       // of the last run
    QMap<QByteArray, Outcome> table_;
    QList<MessageRequest> tableMessages_;  // every message of the table's runs
};

void TestMassFlash::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteFile(dir_.filePath("fast.bin"), Loader(true)));
    QVERIFY(WriteFile(dir_.filePath("slow.bin"), Loader(false)));
    QVERIFY(WriteFile(dir_.filePath("short.bin"), Loader(false).left(1465)));
    qputenv("KELVAT_INSTALL", dir_.filePath("install.ini").toLocal8Bit());
    qputenv("KELVAT_INI", dir_.filePath("kelvat3.ini").toLocal8Bit());
    QVERIFY(!DataFile("s1.srec").isEmpty());
}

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

void TestMassFlash::Prepare(Slot& s)
{
    CMassFlash& job = s.job;
    job.LoaderBar = &s.loaderBar;
    job.FileBar = &s.fileBar;
    job.DialogWindow = &s.dialog;
    job.PortNumber = s.port;
    job.UpdateMode = s.c.setup & kUpdate;
    job.FastLoader = (s.c.setup & kFast) != 0;
    job.Encrypted = s.c.setup & kEncrypted;
    job.FileData = !s.c.kff.isEmpty() ? s.c.kff
                   : job.Encrypted    ? MakeKff(s.c.file, kMagic, kKey, kInit)
                                      : s.c.file;
    std::memcpy(job.Key, kKey, 16);
    job.FileLength = int(job.FileData.size());
    job.BoxSeconds = (s.c.setup & kUnattended) ? 60 : 0;
    if (s.c.setup & kPortBusy)
        s.holder.Open(s.port, 9600, 0, 8, NOPARITY, ONESTOPBIT, false);
}

void TestMassFlash::Collect(Slot& s)
{
    s.holder.Close();
    CDirectSerial probe;
    s.out.reopened = probe.Open(s.port, 9600, 0, 8, NOPARITY, ONESTOPBIT, false);
    probe.Close();
    s.sim->Stop();
    s.out.report = s.sim->Snapshot();
    s.out.image = s.sim->Image();
    s.out.loaderPos = s.loaderBar.seen;
    s.out.filePos = s.fileBar.seen;
    s.out.dialog = s.dialog.seen;
    s.out.loaderProgress = s.job.LoaderProgress;
    s.out.keyZeroed = std::all_of(std::begin(s.job.Key), std::end(s.job.Key),
                                  [](uint8_t b) { return b == 0; });
    s.out.fileData = s.job.FileData;
    s.out.message = s.job.ResultMessage();
}

void TestMassFlash::WritePorts(const std::vector<std::unique_ptr<Slot>>& active)
{
    QByteArray ports = "[Ports]\r\n";
    for (const auto& s : active) {
        if (!s)
            continue;
        const QString device = (s->c.setup & kPortMissing) ? dir_.filePath("no-such-tty")
                                                           : s->sim->SlavePath();
        ports += "COM" + QByteArray::number(s->port) + "=" + device.toLocal8Bit() + "\r\n";
    }
    // Jobs that are running read this file when they open: replace it whole.
    const QString path = dir_.filePath("kelvat3.ini");
    WriteFile(path + ".new", ports);
    QVERIFY(std::rename(QFile::encodeName(path + ".new").constData(),
                        QFile::encodeName(path).constData()) == 0);
}

QMap<QByteArray, TestMassFlash::Outcome> TestMassFlash::RunPool(const QList<Row>& rows,
                                                               MsgAnswer answer, int settings)
{
    WriteSettings(settings);
    RecordingAnswerer answerer(answer);
    QMap<QByteArray, Outcome> out;
    std::vector<std::unique_ptr<Slot>> active(16);
    int next = 0;
    QElapsedTimer clock;
    clock.start();
    for (bool busy = true; busy && clock.elapsed() < 500000;) {
        busy = next < rows.size();
        for (int p = 0; p < 16; ++p) {
            if (!active[p] && next < rows.size()) {
                auto s = std::make_unique<Slot>();
                s->name = rows[next].name;
                s->c = rows[next++].c;
                s->port = p + 1;
                s->sim = std::make_unique<ModemSim>(s->c.sim);
                active[p] = std::move(s);
                WritePorts(active);
                Slot* slot = active[p].get();
                Prepare(*slot);
                slot->sim->Start();
                slot->worker = std::thread([slot] {
                    slot->out.result = slot->job.Flash();
                    slot->done = true;
                });
            }
            Slot* slot = active[p].get();
            if (!slot)
                continue;
            busy = true;
            if ((slot->c.setup & kCancelInLoader) && slot->job.LoaderProgress >= 300)
                slot->job.Cancel = true;
            if (slot->done) {
                slot->worker.join();
                QCoreApplication::processEvents();  // the job's last posted messages
                Collect(*slot);
                out[slot->name] = slot->out;
                active[p].reset();
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    for (auto& s : active) {
        if (s) {  // hung: let the failure show rather than hang the test
            s->job.Cancel = true;
            s->sim->Stop();
            s->worker.join();
        }
    }
    messages_ = answerer.Requests();
    return out;
}

TestMassFlash::Outcome TestMassFlash::Run(const FlashCase& c, MsgAnswer answer)
{
    return RunPool({{"one", c, 0}}, answer).value("one");
}

const QMap<QByteArray, TestMassFlash::Outcome>& TestMassFlash::Table()
{
    if (!table_.isEmpty())
        return table_;
    // Rows with installation settings of their own run alone (they never
    // open a port, so they are quick); all others run together.
    const int special = kNoLoader | kBadLoader | kNoMagic;
    QList<Row> together;
    for (const Row& r : Rows()) {
        if (r.c.setup & special) {
            table_[r.name] = RunPool({r}, MsgAnswer::No, r.c.setup).value(r.name);
            tableMessages_ += messages_;
        } else {
            together.append(r);
        }
    }
    for (Row r : EndToEndRows()) {
        r.name = "e2e:" + r.name;
        together.append(r);
    }
    together.append({"cancel", CancelCase(), 52});
    together.append({"gap", LongGapCase(), 0});
    const QMap<QByteArray, Outcome> pooled = RunPool(together, MsgAnswer::No);
    for (auto it = pooled.cbegin(); it != pooled.cend(); ++it)
        table_[it.key()] = it.value();
    tableMessages_ += messages_;
    return table_;
}

QList<TestMassFlash::Row> TestMassFlash::Rows()
{
    QList<Row> rows;
    const QByteArray s1 = DataFile("s1.srec");
    auto row = [&](const char* name, int result, int setup, ModemSimConfig sim = ModemSimConfig(),
                   QByteArray file = QByteArray()) {
        FlashCase c;
        c.sim = sim;
        c.setup = setup;
        c.file = file.isEmpty() ? s1 : file;
        rows.append({name, c, result});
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
    row("0: ACK only to the 40th ENQ", 0, kFast, fault(Fault::AckOnNthEnq, 40));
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
    row("53: device gone in the records", 53, kUpdate, goneInRecords);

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
        rows.append({name, c, result});
    };
    kffRow("41: image CRC wrong", 41, badCrc);
    kffRow("42: wrong key", 42, MakeKff(text, kMagic, otherKey, kInit));
    kffRow("42: wrong init text", 42, MakeKff(text, kMagic, kKey, "Kv3j"));
    kffRow("43: image shorter than 12 bytes", 43, MakeKff("", kMagic, kKey, kInit).left(11));
    // the CRC is right, but the S9 record's checksum would be the CRC bytes
    kffRow("43: text cut short before the CRC", 43,
           MakeKff(text.left(text.size() - 4), kMagic, kKey, kInit));
    return rows;
}

// A job refused before any port opens says why, in the words the dialogs
// show under the result line.
void TestMassFlash::reasonsReachTheUser_data()
{
    QTest::addColumn<QByteArray>("slowLoader"); // the [Flash] line, empty for none
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");
    const QByteArray s1 = DataFile("s1.srec");
    const QByteArray slow = "SlowLoader=" + dir_.filePath("slow.bin").toLocal8Bit();
    QTest::newRow("no loader set") << QByteArray() << s1 << 44 << "No SlowLoader file is set in section [Flash]";
    QTest::newRow("loader file missing")
        << "SlowLoader=" + dir_.filePath("gone.bin").toLocal8Bit() << s1 << 44
        << "The loader file " + dir_.filePath("gone.bin") + " does not exist.";
    QTest::newRow("loader too short") << "SlowLoader=" + dir_.filePath("short.bin").toLocal8Bit() << s1 << 45
                                      << "has 1465 bytes, not 1466.";
    QTest::newRow("record checksum") << slow << QByteArray(s1).replace("S1230120", "S1230121") << 48
                                     << "has a wrong checksum.";
    QTest::newRow("count FF") << slow << s1.left(s1.indexOf("S1")) + "S1FF0000" + QByteArray(506, '0') + "\r\n"
                              << 43 << "Record 2 has the byte count FF";
}

void TestMassFlash::reasonsReachTheUser()
{
    QFETCH(QByteArray, slowLoader);
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    QFETCH(QString, reason);
    QVERIFY(WriteFile(dir_.filePath("install.ini"), "[Flash]\r\n" + slowLoader + "\r\n"));
    CMassFlash job;
    job.FileData = file;
    job.FileLength = int(file.size());
    job.PortNumber = 1;
    QCOMPARE(job.Flash(), result);
    QVERIFY2(job.Problem().contains(reason), qPrintable(job.Problem()));
    QCOMPARE(job.ResultMessage(), CMassFlash::ResultText(result) + QLatin1Char('\n') + job.Problem());
}

void TestMassFlash::resultCodes_data()
{
    QTest::addColumn<FlashCase>("c");
    QTest::addColumn<int>("result");
    for (const Row& r : Rows())
        QTest::newRow(r.name.constData()) << r.c << r.result;
}

void TestMassFlash::resultCodes()
{
    QFETCH(FlashCase, c);
    QFETCH(int, result);
    const Outcome o = Table().value(QTest::currentDataTag());
    QCOMPARE(o.result, result);
    QVERIFY(o.keyZeroed);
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
    // the only boxes of all the rows are the question of the update row that
    // got no FLASH OK and the note on the long gap: a vanished device shows none
    QCOMPARE(tableMessages_.size(), 2);
    for (const MessageRequest& m : tableMessages_)
        QVERIFY(m.caption == QStringLiteral("FLASH ERROR !!") || m.text.startsWith("debug version"));
    if (result == 51)
        QCOMPARE(o.report.syncBytes, 0);
    // the port is closed on every way out
    if (!(c.setup & (kPortMissing | kPortBusy)) && !o.report.gone)
        QVERIFY(o.reopened);
}

QList<TestMassFlash::Row> TestMassFlash::EndToEndRows()
{
    const struct {
        const char* tag;
        const char* file;
        int setup;
    } rows[] = {
        {"S1, plain, slow", "s1.srec", kPlain},
        {"S2, encrypted, fast, update", "s2.srec", kEncrypted | kFast | kUpdate},
        {"S3, plain, fast, update", "s3.srec", kFast | kUpdate},
        {"S3, encrypted, slow", "s3.srec", kEncrypted},
    };
    QList<Row> out;
    for (const auto& r : rows) {
        FlashCase c;
        c.setup = r.setup;
        c.file = DataFile(r.file);
        out.append({r.tag, c, 0});
    }
    return out;
}

void TestMassFlash::endToEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("setup");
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
    QVERIFY(Table().contains("e2e:" + QByteArray(QTest::currentDataTag())));
    const Outcome o = Table().value("e2e:" + QByteArray(QTest::currentDataTag()));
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
    QVERIFY(o.filePos.back().wParam < o.fileData.size());
    QCOMPARE(o.dialog.size(), 1);
    QCOMPARE(o.dialog[0].message, int(WM_FLASH_DISABLECANCEL));
    QVERIFY(o.keyZeroed);
    // the job's file stays as given (an encrypted one is not decrypted in place)
    QCOMPARE(o.fileData, (setup & kEncrypted) ? MakeKff(c.file, kMagic, kKey, kInit) : c.file);
}

void TestMassFlash::updateModeQuestion()
{
    FlashCase c;
    c.setup = kUpdate;
    c.file = DataFile("s1.srec");
    c.sim.fault = Fault::NoFlashOk;
    const Outcome o = Run(c, MsgAnswer::Yes);
    QCOMPARE(o.result, 0);
    QVERIFY(o.report.flashRequest);
    QCOMPARE(messages_.size(), 1);
    const MessageRequest& q = messages_[0];
    QCOMPARE(q.caption, QStringLiteral("FLASH ERROR !!"));
    QCOMPARE(q.text, QStringLiteral("But if leds are in order\r\nRTS CTS    TD         RD          CD\r\n"
                                    "RED NONE GREEN ORANGE RED\r\nYou may try to continue\r\n\r\n"
                                    "Continue anyway ?"));
    QCOMPARE(q.buttons, MsgButtons::YesNo);
    QCOMPARE(q.icon, MsgIcon::Warning);
    QCOMPARE(q.defaultButton, 1); // No: Enter must not go on
    QCOMPARE(q.closeAfterSeconds, 0); // somebody is there to answer
    QVERIFY(o.report.endByte);
}

FlashCase TestMassFlash::CancelCase()
{
    FlashCase c;
    c.setup = kCancelInLoader;
    c.file = DataFile("s1.srec");
    // Paced, the loader takes seconds: the cancel always comes in the middle,
    // however loaded the machine is.
    c.sim.pace = true;
    return c;
}

FlashCase TestMassFlash::LongGapCase()
{
    const QByteArray s1 = DataFile("s1.srec");
    const int cut = int(s1.indexOf("\nS1", 500)) + 1;
    FlashCase c;
    c.file = s1.left(cut) + QByteArray(600, ' ') + s1.mid(cut);
    return c;
}

void TestMassFlash::cancelDuringLoader()
{
    const Outcome o = Table().value("cancel");
    QCOMPARE(o.result, 52);
    QVERIFY(o.loaderProgress >= 300 && o.loaderProgress < 1466);
    // the job ended right after the byte it was sending
    QCOMPARE(int(o.report.loader.size()), o.loaderProgress);
    QVERIFY(o.dialog.isEmpty());
    QVERIFY(o.reopened);
}

void TestMassFlash::longGapMessage()
{
    // run with the others: its note is the one box there that is no question
    const Outcome o = Table().value("gap");
    QCOMPARE(o.result, 0);
    int notes = 0;
    for (const MessageRequest& m : tableMessages_)
        notes += m.caption != QStringLiteral("FLASH ERROR !!");
    QCOMPARE(notes, 1);
    QVERIFY(std::any_of(tableMessages_.cbegin(), tableMessages_.cend(), [](const MessageRequest& m) {
        return m.text == QStringLiteral("debug version error: Not a valid S-file, couldn't find 'S'");
    }));
}

// The result line of a port that could not be opened is followed by the
// open's own reason.
void TestMassFlash::refusedPortSaysWhy_data()
{
    QTest::addColumn<QString>("reason"); // a pattern of the second line
    // The holder is the test's own flash port on the job's COM number.
    QTest::newRow("40: port held by another")
        << "^/dev/\\S+: in use by this program \\(flash COM\\d+\\)$";
    QTest::newRow("40: no such device")
        << "^" + QRegularExpression::escape(dir_.filePath("no-such-tty")) +
               ": No such file or directory$";
}

void TestMassFlash::refusedPortSaysWhy()
{
    QFETCH(QString, reason);
    const Outcome o = Table().value(QTest::currentDataTag());
    QCOMPARE(o.result, 40);
    const QStringList lines = o.message.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("ERROR: Couldn't open com port!"));
    QVERIFY2(QRegularExpression(reason).match(lines[1]).hasMatch(), qPrintable(lines[1]));
}

// With nobody watching, the note on a long gap and the question to a modem
// that did not agree both close themselves; the question's default is No.
void TestMassFlash::unattendedBoxesCloseThemselves()
{
    const QList<Fault> faults = {Fault::NoFlashOk, Fault::FlashNo};
    for (Fault fault : faults) {
        FlashCase c = LongGapCase();
        c.setup = kUpdate | kUnattended;
        c.sim.fault = fault;
        const Outcome o = Run(c, MsgAnswer::No);
        QCOMPARE(o.result, 51);
        QCOMPARE(messages_.size(), 2);
        QVERIFY(messages_[0].text.startsWith(QStringLiteral("debug version error")));
        QCOMPARE(messages_[1].caption, QStringLiteral("FLASH ERROR !!"));
        QCOMPARE(messages_[1].defaultButton, 1);
        for (const MessageRequest& m : messages_)
            QCOMPARE(m.closeAfterSeconds, 60);
    }
}

void TestMassFlash::simulatorProgram()
{
    // the simulator as a program of its own, as tests of the whole program use it
    const QString srecCat = QStandardPaths::findExecutable("srec_cat");
    if (srecCat.isEmpty())
        QSKIP("srec_cat (Debian package srecord) is not installed");
    const QString link = dir_.filePath("com-link");
    const QString image = dir_.filePath("program-image.bin");
    QProcess sim;
    sim.start(qEnvironmentVariable("KELVAT_TEST_BIN") + "/flashmodemsim",
              {"--link", link, "--image", image});
    QVERIFY(sim.waitForReadyRead(30000));
    QVERIFY(sim.readLine().startsWith("PTY /dev/"));
    WriteSettings(kPlain);
    WriteFile(dir_.filePath("kelvat3.ini"), "[Ports]\r\nCOM1=" + link.toLocal8Bit() + "\r\n");
    CMassFlash job;
    job.PortNumber = 1;
    job.UpdateMode = true;
    job.FileData = DataFile("s1.srec");
    job.FileLength = int(job.FileData.size());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        job.Flash();
        done = true;
    });
    QVERIFY(SpinUntil([&] { return done.load(); }, 120000));
    worker.join();
    QCOMPARE(job.ResultCode, 0);
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(sim.readAll().contains("RESULT records=119 end=1 endbyte=1 bad=0 loader=1466"));
    const QString expected = dir_.filePath("program-expected.bin");
    QCOMPARE(QProcess::execute(srecCat, {qEnvironmentVariable("KELVAT_TEST_DATA") + "/flash/s1.srec",
                                         "-o", expected, "-binary"}),
             0);
    QVERIFY(ReadFile(image) == ReadFile(expected));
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
    QCOMPARE(CMassFlash::ResultText(13), QStringLiteral("ERROR: Unknown error occured!"));
    QString out;
    CMassFlash::ResultText(42, out);
    QCOMPARE(out, QStringLiteral("ERROR: Wrong key or file isn't correct!"));
}

QTEST_GUILESS_MAIN(TestMassFlash)
#include "tst_massflash.moc"
