/*
 * Builds encrypted images and single cipher blocks through libtomcrypt. MakeKff puts the checksum
 * around the text and leaves the encryption to TomCfbEncrypt, while TomSaferSk128 stands apart and
 * does one raw block.
 */
#include "kffmaker.h"

#include "serial/crc16.h"

#include <tomcrypt.h>

bool TomSaferSk128(const uint8_t key[16], int rounds, const uint8_t in[8], uint8_t out[8])
{
    symmetric_key k;
    if (safer_sk128_setup(key, 16, rounds, &k) != CRYPT_OK)
        return false;
    return safer_ecb_encrypt(in, out, &k) == CRYPT_OK;
}

QByteArray TomCfbEncrypt(const QByteArray& data, const uint8_t key[16], int rounds,
                         const QByteArray& init)
{
    // cfb_start takes an index into the library's cipher table, so the cipher must be registered
    // before the first use.
    if (find_cipher("safer-sk128") < 0)
        register_cipher(&safer_sk128_desc);
    unsigned char iv[8] = {};
    for (int i = 0; i < init.size() && i < 8; ++i)
        iv[i] = uint8_t(init[i]);
    symmetric_CFB cfb;
    if (cfb_start(find_cipher("safer-sk128"), iv, key, 16, rounds, &cfb) != CRYPT_OK)
        return QByteArray();
    QByteArray out(data.size(), '\0');
    cfb_encrypt(reinterpret_cast<const unsigned char*>(data.constData()),
                reinterpret_cast<unsigned char*>(out.data()), (unsigned long)data.size(), &cfb);
    cfb_done(&cfb);
    return out;
}

QByteArray MakeKff(const QByteArray& text, const QByteArray& magic, const uint8_t key[16],
                   const QByteArray& init)
{
    const QByteArray plain = magic + text;
    // The CRC starts at 0 and covers the clear text, magic included. For 0x1234, 0x12 is encrypted
    // with the text and 0x34 follows unencrypted.
    const uint16_t crc = Crc16(0, plain);
    QByteArray out = TomCfbEncrypt(plain + char(crc >> 8), key, 10, init);
    out.append(char(crc & 0xFF));
    return out;
}
