/*
 * Folds each byte into a running CRC, low nibble first, through a sixteen-entry table; the pointer
 * overload does the work for the other two functions.
 */
#include "serial/crc16.h"

namespace {
const uint16_t kNibbleTable[16] = {
    0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
    0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F,
};
}

uint16_t Crc16(uint16_t initial, const uint8_t* bytes, size_t length)
{
    uint16_t crc = initial;
    // A length of 0 returns initial unchanged, so a result can be passed in again to go on over a
    // further block.
    for (size_t i = 0; i < length; ++i) {
        crc = (crc >> 4) ^ kNibbleTable[(crc ^ bytes[i]) & 0x0F];
        crc = (crc >> 4) ^ kNibbleTable[(crc ^ (bytes[i] >> 4)) & 0x0F];
    }
    return crc;
}

uint16_t Crc16(uint16_t initial, const QByteArray& bytes)
{
    return Crc16(initial, reinterpret_cast<const uint8_t*>(bytes.constData()),
                 static_cast<size_t>(bytes.size()));
}

QByteArray AppendCrc16(const QByteArray& bytes, uint16_t initial)
{
    const uint16_t crc = Crc16(initial, bytes);
    QByteArray out = bytes;
    out.append(char(crc >> 8));
    out.append(char(crc & 0xFF));
    return out;
}
