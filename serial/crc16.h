#pragma once
// CRC-16 with the reflected polynomial 0x8408, four bits at a time, no final
// XOR. Initial value 0xFFFF gives CRC-16/MCRF4XX (check 0x6F91), 0 gives
// CRC-16/KERMIT (check 0x2189). Senders append it high byte first.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

uint16_t Crc16(uint16_t initial, const uint8_t* bytes, size_t length);
uint16_t Crc16(uint16_t initial, const QByteArray& bytes);
// bytes followed by their CRC (initial 0xFFFF), high byte first.
QByteArray AppendCrc16(const QByteArray& bytes, uint16_t initial = 0xFFFF);
