#include "flash/massflash.h"

#include "flash/crypt.h"
#include "flash/directserial.h"
#include "flash/srecord.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "serial/crc16.h"

#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>

#include <chrono>
#include <cstring>
#include <thread>

namespace {
struct ResultEntry {
    int code;
    const char* text;
};

const ResultEntry kResultTexts[] = {
    {FLASH_OK, "Programming completed succesfully!"},
    {FLASH_NO_SYNC, "ERROR: Couldn't find Orvek Modem!"},
    {FLASH_NO_55_REPLY, "ERROR: Modem didn't reply to 0x55!"},
    {FLASH_NO_SIZE_REPLY, "ERROR: Modem didn't reply to size sending!"},
    {FLASH_NO_LOADER_ECHO, "ERROR: Modem didn't reply to sent loader byte!"},
    {FLASH_WRONG_LOADER_ECHO, "ERROR: Modem didn't reply right to send loader byte!"},
    {FLASH_NO_ERASE_STATUS, "ERROR: Modem didn't send erase status byte!"},
    {FLASH_ERASE_FAILED, "ERROR: Modem couldn't erase properly!"},
    {FLASH_NO_ENQ_REPLY, "ERROR: Loader didn't reply to ENQ!"},
    {FLASH_NO_LOADER_CRC, "ERROR: Loader didn't send CRC!"},
    {FLASH_WRONG_LOADER_CRC, "ERROR: Loader has wrong CRC!"},
    {FLASH_NAK_LIMIT, "ERROR: Hitachi couldn't burn (NAK), tried 50 times!"},
    {FLASH_CAN, "ERROR: Hitachi couldn't program (CAN)!"},
    {FLASH_PORT_OPEN_FAILED, "ERROR: Couldn't open com port!"},
    {FLASH_WRONG_IMAGE_CRC, "ERROR: Wrong CRC after decrypting! Check file!"},
    {FLASH_WRONG_KEY, "ERROR: Wrong key or file isn't correct!"},
    {FLASH_NOT_VALID_FILE, "ERROR: Not a valid file!"},
    {FLASH_LOADER_NOT_INSTALLED,
     "ERROR: No flash loader installed! Set FastLoader and SlowLoader in section [Flash] "
     "of the installation settings."},
    {FLASH_LOADER_NOT_VALID,
     "ERROR: The installed flash loader file is not valid (it must be 1466 bytes, byte 1 "
     "0x03 for the fast and 0x0B for the slow loader)!"},
    {FLASH_IMAGE_SETTINGS_MISSING,
     "ERROR: Encrypted images need ImageMagic (10 characters) and InitText (4 characters) "
     "in section [Flash] of the installation settings!"},
    {FLASH_NO_END_RECORD, "ERROR: Not a valid file! The file has no S9 end record."},
    {FLASH_RECORD_CHECKSUM, "ERROR: Not a valid file! A record has a wrong checksum."},
    {FLASH_NO_PACKET_ACK, "ERROR: No ack after sending user program packet"},
    {FLASH_NO_QXFLASH_REPLY, "ERROR: Modem didn't reply to QXFLASH modem right!"},
    {FLASH_INTERRUPTED, "User interrupted flashing!"},
    {FLASH_PORT_LOST, "ERROR: The com port was lost during flashing!"},
    {FLASH_PORT_NOT_ENABLED, "Port not enabled!"},
};
}  // namespace

CMassFlash::CMassFlash()
{
    LoadLoader();
}

CMassFlash::~CMassFlash()
{
    std::memset(Key, 0, sizeof Key);
}

QString CMassFlash::ResultText(int code)
{
    for (const ResultEntry& e : kResultTexts) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QStringLiteral("ERROR: Unknown error occured!");
}

QString CMassFlash::ResultMessage() const
{
    const QString text = ResultText(ResultCode);
    return problem_.isEmpty() ? text : text + QLatin1Char('\n') + problem_;
}

int CMassFlash::LoadLoader()
{
    // Cleared before any test, so that a failing return below leaves an all-zero image and not the
    // loader of an earlier call.
    std::memset(LoaderImage, 0, sizeof LoaderImage);
    LoaderLength = kLoaderLength;
    loader_problem_.clear();
    const QString key = FastLoader ? QStringLiteral("FastLoader") : QStringLiteral("SlowLoader");
    const QString path = InstallSetting(QStringLiteral("Flash"), key).trimmed();
    if (path.isEmpty()) {
        loader_problem_ = QStringLiteral("No %1 file is set in section [Flash] of %2.")
                              .arg(key, InstallSettingsPath());
        return FLASH_LOADER_NOT_INSTALLED;
    }
    QFile file(path);
    if (!file.exists()) {
        loader_problem_ = QStringLiteral("The loader file %1 does not exist.").arg(path);
        return FLASH_LOADER_NOT_INSTALLED;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        loader_problem_ = QStringLiteral("The loader file %1 cannot be read.").arg(path);
        return FLASH_LOADER_NOT_VALID;
    }
    // One byte more than wanted is asked for, so a file that is too long gives 1467 bytes and
    // fails the size test instead of passing as its first 1466.
    const QByteArray bytes = file.read(kLoaderLength + 1);
    const uint8_t speedByte = FastLoader ? 0x03 : 0x0B;
    if (bytes.size() != kLoaderLength) {
        loader_problem_ = QStringLiteral("The loader file %1 has %2 bytes, not %3.")
                              .arg(path).arg(QFileInfo(path).size()).arg(kLoaderLength);
        return FLASH_LOADER_NOT_VALID;
    }
    if (uint8_t(bytes[1]) != speedByte) {
        loader_problem_ = QStringLiteral("The loader file %1 is not a %2 loader (byte 1 is not 0x%3).")
                              .arg(path, FastLoader ? QStringLiteral("fast") : QStringLiteral("slow"))
                              .arg(speedByte, 2, 16, QLatin1Char('0'));
        return FLASH_LOADER_NOT_VALID;
    }
    std::memcpy(LoaderImage, bytes.constData(), size_t(kLoaderLength));
    return FLASH_OK;
}

namespace {
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kEndByte = 0xFE;
constexpr int kMagicLength = 10;
constexpr int kInitLength = 4;
constexpr int kBufferSize = 1024;
constexpr int kRetryLimit = 51;  // answers missed in a row before the 52nd send fails

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One run of a job: the checked image, the port and the receive buffer.
class FlashRun
{
public:
    explicit FlashRun(CMassFlash& job) : job_(job) {}
    ~FlashRun();

    int CheckImage();
    int Program();
    // Why the run failed where its code alone does not tell; "" otherwise.
    QString Problem() const { return problem_; }

private:
    int CheckEncrypted();
    int CheckRecords(int begin, int end);
    int Protocol();
    int RequestFlashMode();
    int Synchronise();
    int SendLoader();
    int StartLoader();
    int SendRecords();
    int SendPacket(const QByteArray& packet);
    int ReadCrc();

    bool Cancelled() const { return job_.Cancel.load(); }
    int Read(int largest, int tries) { return port_.ReadWait(rx_, largest, tries); }
    bool Send(uint8_t byte) { return port_.Write(&byte, 1) == 1; }
    void Drain(int ms);

    CMassFlash& job_;
    QByteArray image_;  // the plain image this run sends (a private copy when decrypted)
    FlashRecords records_;
    QString problem_;
    CDirectSerial port_;
    uint8_t rx_[kBufferSize] = {};
};

FlashRun::~FlashRun()
{
    // The decrypted image and its packets are wiped, not just freed.
    if (job_.Encrypted) {
        image_.fill('\0');
        for (FlashRecords::Record& r : records_.records)
            r.packet.fill('\0');
    }
}

// Throws input away until a read gives nothing. The pause of ms between reads lets bytes still on
// their way be caught too.
void FlashRun::Drain(int ms)
{
    while (port_.Read(rx_, kBufferSize - 1) > 0)
        Sleep(ms);
}

int FlashRun::CheckImage()
{
    // FileLength is set apart from FileData and bounds the copy and the indexes that follow, so it
    // is checked against the real buffer before either path uses it.
    if (job_.FileLength < 0 || job_.FileLength > job_.FileData.size())
        return FLASH_NOT_VALID_FILE;
    if (job_.Encrypted)
        return CheckEncrypted();
    image_ = job_.FileData;  // shared, only read
    if (job_.FileLength < 2 || !image_.startsWith("S0"))
        return FLASH_NOT_VALID_FILE;
    return CheckRecords(0, job_.FileLength);
}

int FlashRun::CheckEncrypted()
{
    const QByteArray magic = ToCp1252(InstallSetting(QStringLiteral("Flash"), QStringLiteral("ImageMagic")));
    const QByteArray init = ToCp1252(InstallSetting(QStringLiteral("Flash"), QStringLiteral("InitText")));
    if (magic.size() != kMagicLength || init.size() != kInitLength)
        return FLASH_IMAGE_SETTINGS_MISSING;
    const int length = job_.FileLength;
    if (length < kMagicLength + 2)  // magic and CRC at the least
        return FLASH_NOT_VALID_FILE;
    image_ = QByteArray(job_.FileData.constData(), length);  // decrypted here, never in FileData
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image_.data());
    {
        CCrypt cipher;
        uint8_t schedule[CCrypt::ScheduleSize(10)];
        cipher.ExpandKey(schedule, job_.Key, 10, true);
        cipher.DecryptCfb(bytes, length - 1, schedule,
                          reinterpret_cast<const uint8_t*>(init.constData()), kInitLength);
        std::memset(schedule, 0, sizeof schedule);
    }
    // The magic text is tested before the CRC so that a wrong key, which garbles the start, is
    // told apart from damage further on.
    if (!image_.startsWith(magic))
        return FLASH_WRONG_KEY;
    // The CRC lies high byte first behind the records and covers the magic too. With length 100 it
    // is taken over bytes 0 to 97 and compared with bytes 98 and 99, and the records are parsed
    // from byte 10 up to, not including, 98.
    const uint16_t stored = uint16_t(bytes[length - 2] << 8 | bytes[length - 1]);
    if (Crc16(0, bytes, size_t(length - 2)) != stored)
        return FLASH_WRONG_IMAGE_CRC;
    return CheckRecords(kMagicLength, length - 2);
}

int FlashRun::CheckRecords(int begin, int end)
{
    records_ = ParseFlashRecords(image_, begin, end);
    if (records_.result) {
        problem_ = records_.problem;
        return records_.result;
    }
    // A stopped run raises no more boxes.
    if (records_.longGap && !Cancelled())
        ShowError(QStringLiteral("debug version error: Not a valid S-file, couldn't find 'S'"));
    return FLASH_OK;
}

int FlashRun::Program()
{
    // A run stopped while its image was checked leaves the port alone.
    if (Cancelled())
        return FLASH_INTERRUPTED;
    if (!port_.Open(job_.PortNumber, 9600, 0, 8, NOPARITY, ONESTOPBIT, false)) {
        problem_ = port_.OpenError();  // held by whom, no such device, no right
        return FLASH_PORT_OPEN_FAILED;
    }
    int result = Protocol();
    // A device that went away explains whatever step failed after it.
    if (result != FLASH_OK && result != FLASH_INTERRUPTED && port_.Lost())
        result = FLASH_PORT_LOST;
    port_.Close();
    return result;
}

int FlashRun::Protocol()
{
    Sleep(1600);
    if (Cancelled())
        return FLASH_INTERRUPTED;
    Drain(5);
    if (job_.UpdateMode) {
        const int r = RequestFlashMode();
        if (r != FLASH_OK)
            return r;
    }
    Drain(10);
    int r = Synchronise();
    if (r == FLASH_OK)
        r = SendLoader();
    if (r == FLASH_OK)
        r = StartLoader();
    if (r == FLASH_OK)
        r = SendRecords();
    // Sent only when SendRecords() has succeeded; no answer is awaited.
    if (r == FLASH_OK && job_.UpdateMode)
        Send(kEndByte);
    return r;
}

int FlashRun::RequestFlashMode()
{
    static const char kRequest[] = "QXFLASH";
    port_.Write(reinterpret_cast<const uint8_t*>(kRequest), 7);
    std::memset(rx_, 0, sizeof rx_);
    Sleep(100);
    int gathered = Read(kBufferSize - 1, 300);
    int last = gathered;
    for (int more = 0; last > 0 && more < 15; ++more) {
        Sleep(50);
        last = port_.ReadWait(rx_ + gathered, kBufferSize - 1 - gathered, 200);
        gathered += last;
    }
    if (port_.Lost())
        return FLASH_PORT_LOST;
    if (std::memcmp(rx_, "FLASH OK", 8) != 0) {
        if (Cancelled())
            return FLASH_INTERRUPTED;
        const QString text = QStringLiteral(
            "But if leds are in order\r\nRTS CTS    TD         RD          CD\r\n"
            "RED NONE GREEN ORANGE RED\r\nYou may try to continue\r\n\r\nContinue anyway ?");
        // No by default: Enter must not flash a modem that did not agree.
        const MsgAnswer answer = MessageBox(text, QStringLiteral("FLASH ERROR !!"),
                                            MsgButtons::YesNo, MsgIcon::Warning, 1);
        if (Cancelled())
            return FLASH_INTERRUPTED; // the box was closed by the stop
        if (answer != MsgAnswer::Yes)
            return FLASH_NO_QXFLASH_REPLY;
    }
    Sleep(50);
    return FLASH_OK;
}

int FlashRun::Synchronise()
{
    bool answered = false;
    for (int sends = 0; sends < 31 && !answered && !port_.Lost(); ++sends) {
        Send(0x00);
        answered = Read(1, 20) > 0;
    }
    if (!answered)
        return FLASH_NO_SYNC;
    if (Cancelled())
        return FLASH_INTERRUPTED;
    Sleep(100);
    Send(0x55);
    Sleep(100);
    Drain(10);  // the boot code's answer to 0x55 is not examined
    // The length goes out high byte first, and the modem must echo each byte: 1466 is 0x05BA, so
    // 0x05 is sent and awaited, then 0xBA.
    const uint8_t high = uint8_t(job_.LoaderLength >> 8);
    const uint8_t low = uint8_t(job_.LoaderLength & 0xFF);
    Send(high);
    if (Read(kBufferSize - 1, 50) <= 0 || rx_[0] != high)
        return FLASH_NO_SIZE_REPLY;
    Send(low);
    if (Read(1, 50) <= 0 || rx_[0] != low)
        return FLASH_NO_SIZE_REPLY;
    return Cancelled() ? FLASH_INTERRUPTED : FLASH_OK;
}

int FlashRun::SendLoader()
{
    for (int i = 0; i < job_.LoaderLength; ++i) {
        // Old input is cleared before each byte, so the single byte read next is the echo of this
        // one and not a late leftover; without it one stray byte would shift the later
        // comparisons.
        Drain(10);
        if (!Send(job_.LoaderImage[i]) || Read(1, 50) != 1)
            return FLASH_NO_LOADER_ECHO;
        if (rx_[0] != job_.LoaderImage[i])
            return FLASH_WRONG_LOADER_ECHO;
        job_.LoaderProgress = i + 1;
        PostMessage(job_.LoaderBar, PBM_SETPOS, i + 1, 0);
        if (Cancelled())
            return FLASH_INTERRUPTED;
    }
    // Erasing gets far more tries than an echo (50000 against 50). Of the up to 5 bytes read only
    // the first is judged: 0xFF means failure, and other values pass.
    if (Read(5, 50000) <= 0)
        return FLASH_NO_ERASE_STATUS;
    if (rx_[0] == 0xFF)
        return FLASH_ERASE_FAILED;
    return FLASH_OK;
}

int FlashRun::StartLoader()
{
    PostMessage(job_.DialogWindow, WM_FLASH_DISABLECANCEL, 0, 0);
    Sleep(20);
    // The loader talks at its own speed, so the port leaves 9600 before the first ENQ. FastLoader
    // picks both the loader file and this speed, and must not change during a run.
    port_.SetBaudRate(job_.FastLoader ? 115200 : 38400);
    bool acked = false;
    for (int sends = 0; sends < 50 && !acked && !port_.Lost(); ++sends) {
        Send(kEnq);
        acked = Read(1, 2) > 0 && rx_[0] == kAck;
    }
    if (!acked)
        return FLASH_NO_ENQ_REPLY;
    // No Drain here: the loader's CRC follows its ACK and may already be waiting in the port,
    // where draining would lose it.
    Sleep(100);
    const int r = ReadCrc();
    if (r != FLASH_OK)
        return r;
    if (Cancelled())
        return FLASH_INTERRUPTED;
    // This CRC starts from 0xFFFF, while the image CRC starts from 0. The loader sends its own
    // high byte first, so bytes 0x12 and 0x34 are compared as 0x1234.
    const uint16_t crc = Crc16(0xFFFF, job_.LoaderImage, size_t(job_.LoaderLength));
    return (rx_[0] << 8 | rx_[1]) == crc ? FLASH_OK : FLASH_WRONG_LOADER_CRC;
}

int FlashRun::ReadCrc()
{
    // Both bytes within the 100 tries, also when they come in two pieces.
    QElapsedTimer clock;
    clock.start();
    int got = 0;
    while (got < 2 && !port_.Lost()) {
        // The time left shrinks with each piece: a first byte after 30 ms leaves 70 for the
        // second. Once it is used up, the read still runs with 0 tries to collect what is already
        // there, and the loop ends when that gives nothing.
        const int left = 100 - int(clock.elapsed());
        const int n = port_.ReadWait(rx_ + got, 2 - got, left > 0 ? left : 0);
        got += n;
        if (n == 0 && left <= 0)
            break;
    }
    return got == 2 ? FLASH_OK : FLASH_NO_LOADER_CRC;
}

int FlashRun::SendRecords()
{
    for (const FlashRecords::Record& record : records_.records) {
        job_.FileProgress = record.position;
        PostMessage(job_.FileBar, PBM_SETPOS, record.position, 0);
        // Cancel is honoured between packets only; inside SendPacket() the resends of a packet run
        // to their end.
        if (Cancelled())
            return FLASH_INTERRUPTED;
        const int r = SendPacket(record.packet);
        if (r != FLASH_OK)
            return r;
    }
    return FLASH_OK;
}

// Sends one packet until it is acknowledged. ACK and CAN end the loop at once; silence, NAK or
// another byte counts as a miss and sends the whole packet again.
int FlashRun::SendPacket(const QByteArray& packet)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(packet.constData());
    for (int missed = 0;; ++missed) {
        Drain(10);
        port_.Write(bytes, int(packet.size()));
        int n = Read(1, 500);
        // An 'e' or 'B' may come before the real answer, with an 'E' after it, and is skipped:
        // 'e', 'E', 0x06 and 'B', 0x06 both end as ACK. If a follow-up read gives nothing, the
        // answer becomes -1, a miss.
        if (n > 0 && (rx_[0] == 'e' || rx_[0] == 'B')) {
            n = Read(1, 500);
            if (n > 0 && rx_[0] == 'E')
                n = Read(1, 500);
        }
        const int answer = n > 0 ? rx_[0] : -1;
        if (answer == kAck)
            return FLASH_OK;
        if (answer == kCan)
            return FLASH_CAN;
        if (missed >= kRetryLimit)
            return answer == kNak ? FLASH_NAK_LIMIT : FLASH_NO_PACKET_ACK;
        if (port_.Lost())
            return FLASH_PORT_LOST;
    }
}
}  // namespace

int CMassFlash::Flash()
{
    // The port tells the boxes of four jobs apart on standard error.
    const SelfClosingBoxes boxes(BoxSeconds, QStringLiteral("COM%1").arg(PortNumber));
    int result = LoadLoader();
    problem_ = loader_problem_;
    LoaderProgress = 0;
    FileProgress = 0;
    if (result == FLASH_OK) {
        FlashRun run(*this);
        result = run.CheckImage();
        if (result == FLASH_OK)
            result = run.Program();
        if (result != FLASH_OK)
            problem_ = run.Problem();
    }
    std::memset(Key, 0, sizeof Key);
    ResultCode = result;
    return result;
}
