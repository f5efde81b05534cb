/*
 * Decrypts data in place by XORing it with the output of a block cipher. The constructor fills the
 * two tables that both key expansion and the rounds look up. ExpandKey must then produce a
 * schedule, which DecryptCfb passes to EncryptBlock for each block of up to eight bytes. The
 * object itself does not change after construction.
 */
#include "flash/crypt.h"

#include <algorithm>
#include <cstring>

namespace {
uint8_t Rotl(uint8_t x, int n)
{
    return uint8_t((x << n) | (x >> (8 - n)));
}

// The 2-point pseudo-Hadamard transform: (x, y) -> (2x + y, x + y).
void Pht(uint8_t& x, uint8_t& y)
{
    // y has to be updated first, as x then adds the new y: (3, 5) becomes y = 8 and x = 11, which
    // is 2 * 3 + 5.
    y = uint8_t(y + x);
    x = uint8_t(x + y);
}
}  // namespace

CCrypt::CCrypt()
{
    // The powers of 45 modulo 257 run through 1 to 256 once each, so the tables are exact
    // inverses: exp_[1] is 45 and log_[45] is 1.
    unsigned a = 1;
    for (int i = 0; i < 256; ++i) {
        exp_[i] = uint8_t(a);  // 45^128 mod 257 = 256 is stored as 0
        log_[uint8_t(a)] = uint8_t(i);
        a = a * 45 % 257;
    }
}

void CCrypt::ExpandKey(uint8_t* schedule, const uint8_t key[16], int rounds,
                       bool strengthened) const
{
    rounds = std::min(std::max(rounds, 0), kMaxRounds);
    uint8_t* out = schedule;
    *out++ = uint8_t(rounds);
    uint8_t ka[9] = {};
    uint8_t kb[9] = {};
    for (int j = 0; j < 8; ++j) {
        ka[j] = key[j];
        kb[j] = key[8 + j];
        // The ninth byte is the XOR of the other eight.
        ka[8] ^= ka[j];
        kb[8] ^= kb[j];
        *out++ = kb[j];
    }
    for (uint8_t& b : ka)
        b = Rotl(b, 5);
    for (int i = 1; i <= rounds; ++i) {
        for (int j = 0; j < 9; ++j) {
            ka[j] = Rotl(ka[j], 6);
            kb[j] = Rotl(kb[j], 6);
        }
        for (int j = 0; j < 8; ++j) {
            // The strengthened form starts two places further each round and leaves out one of the
            // nine bytes: round 1 takes 1 to 8, round 2 takes 3 to 8, then 0 and 1.
            const uint8_t a = strengthened ? ka[(j + 2 * i - 1) % 9] : ka[j];
            *out++ = uint8_t(a + exp_[exp_[(18 * i + j + 1) & 0xFF]]);
        }
        for (int j = 0; j < 8; ++j) {
            const uint8_t b = strengthened ? kb[(j + 2 * i) % 9] : kb[j];
            *out++ = uint8_t(b + exp_[exp_[(18 * i + j + 10) & 0xFF]]);
        }
    }
}

void CCrypt::EncryptBlock(uint8_t block[8], const uint8_t* schedule) const
{
    uint8_t a = block[0], b = block[1], c = block[2], d = block[3];
    uint8_t e = block[4], f = block[5], g = block[6], h = block[7];
    const int rounds = std::min<int>(schedule[0], kMaxRounds);
    const uint8_t* k = schedule + 1;
    // Each round uses 16 key bytes, which leaves k at the last eight for the final mixing below.
    for (int r = 0; r < rounds; ++r, k += 16) {
        a ^= k[0]; b += k[1]; c += k[2]; d ^= k[3];
        e ^= k[4]; f += k[5]; g += k[6]; h ^= k[7];
        a = uint8_t(exp_[a] + k[8]);  b = uint8_t(log_[b] ^ k[9]);
        c = uint8_t(log_[c] ^ k[10]); d = uint8_t(exp_[d] + k[11]);
        e = uint8_t(exp_[e] + k[12]); f = uint8_t(log_[f] ^ k[13]);
        g = uint8_t(log_[g] ^ k[14]); h = uint8_t(exp_[h] + k[15]);
        Pht(a, b); Pht(c, d); Pht(e, f); Pht(g, h);
        Pht(a, c); Pht(e, g); Pht(b, d); Pht(f, h);
        Pht(a, e); Pht(b, f); Pht(c, g); Pht(d, h);
        // SAFER's fixed shuffle between the rounds
        uint8_t t = b; b = e; e = c; c = t;
        t = d; d = f; f = g; g = t;
    }
    block[0] = a ^ k[0];            block[1] = uint8_t(b + k[1]);
    block[2] = uint8_t(c + k[2]);   block[3] = d ^ k[3];
    block[4] = e ^ k[4];            block[5] = uint8_t(f + k[5]);
    block[6] = uint8_t(g + k[6]);   block[7] = h ^ k[7];
}

void CCrypt::DecryptCfb(uint8_t* data, int length, const uint8_t* schedule, const uint8_t* init,
                        int initCount) const
{
    uint8_t reg[8] = {};
    std::memcpy(reg, init, size_t(std::min(std::max(initCount, 0), 8)));
    for (int done = 0; done < length;) {
        const int n = std::min(8, length - done);
        EncryptBlock(reg, schedule);
        uint8_t cipher[8];
        // The XOR below overwrites the ciphertext, which is needed as the next register, so it is
        // copied first.
        std::memcpy(cipher, data + done, size_t(n));
        for (int i = 0; i < n; ++i)
            data[done + i] ^= reg[i];
        // Only the last block can be short: 20 bytes go as 8, 8 and 4, and the partly renewed
        // register is not used again.
        std::memcpy(reg, cipher, size_t(n));
        done += n;
    }
}
