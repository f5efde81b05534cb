#pragma once
// Test side only: encrypted flash images (kff) and SAFER blocks made with
// libtomcrypt, an implementation independent of the program's cipher.
#include <QByteArray>

#include <cstdint>

// magic + text + CRC-16/KERMIT high byte, encrypted with SAFER SK-128 (10
// rounds) in CFB-64 from init, then the CRC's low byte in clear.
QByteArray MakeKff(const QByteArray& text, const QByteArray& magic, const uint8_t key[16],
                   const QByteArray& init);
// One SAFER SK-128 block encryption with libtomcrypt; false when it refuses.
bool TomSaferSk128(const uint8_t key[16], int rounds, const uint8_t in[8], uint8_t out[8]);
// CFB-64 encryption of data with init (padded with zeros to 8 bytes).
QByteArray TomCfbEncrypt(const QByteArray& data, const uint8_t key[16], int rounds,
                         const QByteArray& init);
