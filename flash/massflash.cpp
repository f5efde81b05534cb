#include "flash/massflash.h"

#include "platform/settings.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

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

int CMassFlash::LoadLoader()
{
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
    if (!file.open(QIODevice::ReadOnly)) {
        loader_problem_ = QStringLiteral("The loader file %1 cannot be read.").arg(path);
        return FLASH_LOADER_NOT_VALID;
    }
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

int CMassFlash::Flash()
{
    ResultCode = LoadLoader();
    std::memset(Key, 0, sizeof Key);
    return ResultCode;
}
