// The flash image cipher against the published vector and against
// libtomcrypt, an independent SAFER implementation.
#include "flash/crypt.h"
#include "kffmaker.h"

#include <QRandomGenerator>
#include <QtTest>

#include <tomcrypt.h>

#include <vector>

namespace {
// Copies the bytes into a type that QCOMPARE can compare whole and print when they differ.
QByteArray Bytes(const uint8_t* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// The buffer is filled with 0xCC first, so a byte that ExpandKey() fails to write does not pass
// for a zero that belongs there.
std::vector<uint8_t> Schedule(const CCrypt& c, const uint8_t key[16], int rounds, bool strong)
{
    std::vector<uint8_t> s(CCrypt::ScheduleSize(rounds), 0xCC);
    c.ExpandKey(s.data(), key, rounds, strong);
    return s;
}
}  // namespace

class TestCrypt : public QObject
{
    Q_OBJECT
private slots:
    void tables();
    void knownAnswer();
    void blocksMatchLibtomcrypt_data();
    void blocksMatchLibtomcrypt();
    void roundsAreCapped();
    void cfbDecryptsLibtomcryptCiphertext_data();
    void cfbDecryptsLibtomcryptCiphertext();
    void cfbRestartsFromInitText();
};

// Exp is the powers of 45 modulo 257. 45 to the 128th gives 256, which does not fit a byte and is
// held as 0; hence Exp(128) is 0 and Log(0) is 128. The loop shows that Log undoes Exp for all 256
// values, so no two of them share a result.
void TestCrypt::tables()
{
    const CCrypt c;
    QCOMPARE(c.Exp(128), uint8_t(0));
    QCOMPARE(c.Log(0), uint8_t(128));
    QCOMPARE(c.Exp(0), uint8_t(1));
    QCOMPARE(c.Log(1), uint8_t(0));
    QCOMPARE(c.Exp(1), uint8_t(45));
    for (int i = 0; i < 256; ++i)
        QCOMPARE(c.Log(c.Exp(uint8_t(i))), uint8_t(i));
}

void TestCrypt::knownAnswer()
{
    const CCrypt c;
    // Only eight bytes are given; the language sets the other eight to zero.
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> s = Schedule(c, key, 10, true);
    // One byte for the number of rounds, then 2 * 10 + 1 subkeys of 8 bytes: 1 + 8 * 21 = 169.
    QCOMPARE(s.size(), size_t(169));
    QCOMPARE(s[0], uint8_t(10));
    c.EncryptBlock(block, s.data());
    QCOMPARE(Bytes(block, 8), QByteArray::fromHex("FF7811E4B3A72E71"));
}

void TestCrypt::blocksMatchLibtomcrypt_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("strengthened");
    for (int r : {6, 8, 10, 12, 13}) {
        QTest::addRow("SK-128, %d rounds", r) << r << true;
        QTest::addRow("K-128, %d rounds", r) << r << false;
    }
}

void TestCrypt::blocksMatchLibtomcrypt()
{
    QFETCH(int, rounds);
    QFETCH(bool, strengthened);
    const CCrypt c;
    // A seed of its own for each row, 13 for six rounds strengthened and 12 for six rounds plain,
    // so a failure comes back with the same data on the next run.
    QRandomGenerator rng(uint32_t(rounds * 2 + strengthened));
    for (int n = 0; n < 200; ++n) {
        uint8_t key[16], in[8], ours[8], theirs[8];
        for (uint8_t& b : key)
            b = uint8_t(rng.bounded(256));
        for (uint8_t& b : in)
            b = uint8_t(rng.bounded(256));
        symmetric_key k;
        const int setup = strengthened ? safer_sk128_setup(key, 16, rounds, &k)
                                       : safer_k128_setup(key, 16, rounds, &k);
        QCOMPARE(setup, int(CRYPT_OK));
        QCOMPARE(safer_ecb_encrypt(in, theirs, &k), int(CRYPT_OK));
        // EncryptBlock() works in place, so it gets a copy and the input stays as libtomcrypt saw
        // it.
        std::memcpy(ours, in, 8);
        const std::vector<uint8_t> s = Schedule(c, key, rounds, strengthened);
        c.EncryptBlock(ours, s.data());
        QCOMPARE(Bytes(ours, 8), Bytes(theirs, 8));
    }
}

void TestCrypt::roundsAreCapped()
{
    const CCrypt c;
    const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    QCOMPARE(CCrypt::ScheduleSize(14), size_t(217));
    // 14 rounds are cut to 13, which gives 1 + 8 * 27 = 217 bytes for both.
    QCOMPARE(CCrypt::ScheduleSize(13), size_t(217));
    // Larger than the schedule, so that a write past its end would land in the vector and show as
    // a changed 0xAA.
    std::vector<uint8_t> s14(300, 0xAA);
    c.ExpandKey(s14.data(), key, 14, true);
    QCOMPARE(s14[0], uint8_t(13));
    QCOMPARE(s14[217], uint8_t(0xAA));  // nothing written past 1 + 8 * 27 bytes
    const std::vector<uint8_t> s13 = Schedule(c, key, 13, true);
    QCOMPARE(Bytes(s14.data(), 217), Bytes(s13.data(), 217));
}

// Lengths around the 8-byte block: nothing, less than a block, whole blocks, and a tail after many
// blocks, as 4099 = 512 * 8 + 3.
void TestCrypt::cfbDecryptsLibtomcryptCiphertext_data()
{
    QTest::addColumn<int>("length");
    for (int n : {0, 1, 5, 7, 8, 9, 13, 16, 1000, 4099})
        QTest::addRow("%d bytes", n) << n;
}

void TestCrypt::cfbDecryptsLibtomcryptCiphertext()
{
    QFETCH(int, length);
    QRandomGenerator rng(uint32_t(length + 7));
    QByteArray plain(length, '\0');
    for (char& ch : plain)
        ch = char(rng.bounded(256));
    const uint8_t key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                             0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const QByteArray init = "Kv3x";
    const QByteArray cipher = TomCfbEncrypt(plain, key, 10, init);
    QCOMPARE(cipher.size(), plain.size());
    const CCrypt c;
    const std::vector<uint8_t> s = Schedule(c, key, 10, true);
    QByteArray data = cipher;
    c.DecryptCfb(reinterpret_cast<uint8_t*>(data.data()), length, s.data(),
                 reinterpret_cast<const uint8_t*>(init.constData()), 4);
    QCOMPARE(data, plain);
    // A short ciphertext can equal its plaintext by chance, one byte once in 256 times, and an
    // empty one does so in any case; from 8 bytes on this is no longer a concern.
    if (length >= 8)
        QVERIFY(cipher != plain);
}

void TestCrypt::cfbRestartsFromInitText()
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    const QByteArray init = "ABCD";
    // 27 bytes: two whole blocks and a tail of 11.
    const QByteArray plain = "sixteen byte txt and a tail";
    const QByteArray cipher = TomCfbEncrypt(plain, key, 10, init);
    const CCrypt c;
    const std::vector<uint8_t> s = Schedule(c, key, 10, true);
    const uint8_t* iv = reinterpret_cast<const uint8_t*>(init.constData());
    QByteArray whole = cipher;
    c.DecryptCfb(reinterpret_cast<uint8_t*>(whole.data()), int(whole.size()), s.data(), iv, 4);
    QByteArray parts = cipher;
    c.DecryptCfb(reinterpret_cast<uint8_t*>(parts.data()), 16, s.data(), iv, 4);
    // The second call starts from the init text again and not from the last cipher block before
    // it, so its first block comes out wrong. Data encrypted in one go must therefore be decrypted
    // in one call.
    c.DecryptCfb(reinterpret_cast<uint8_t*>(parts.data()) + 16, int(parts.size()) - 16, s.data(),
                 iv, 4);
    QCOMPARE(whole, plain);
    QCOMPARE(parts.left(16), plain.left(16));
    QVERIFY(parts.mid(16) != plain.mid(16));
}

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
