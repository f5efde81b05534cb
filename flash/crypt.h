#pragma once
// The flash image cipher: SAFER SK-128 (the strengthened key schedule with a
// 128-bit key) in 64-bit cipher-feedback mode. The program only decrypts, and
// CFB runs the block cipher forwards in both directions, so there are no
// inverse rounds.
#include <cstddef>
#include <cstdint>

class CCrypt
{
public:
    static constexpr int kMaxRounds = 13;
    // Bytes a key schedule needs for `rounds` rounds (rounds above 13 count as 13).
    static constexpr size_t ScheduleSize(int rounds)
    {
        return 1 + 8 * (2 * size_t(rounds > kMaxRounds ? kMaxRounds : rounds) + 1);
    }

    // Builds the exponent and logarithm tables; the object is then ready.
    CCrypt();
    virtual ~CCrypt() = default;

    // Writes the key schedule of the 16-byte key (bytes 0-7 the first half,
    // 8-15 the second, which is the first round key) into schedule, which must
    // hold ScheduleSize(rounds) bytes. Rounds above 13 are taken as 13; the
    // count is the schedule's first byte.
    void ExpandKey(uint8_t* schedule, const uint8_t key[16], int rounds, bool strengthened) const;
    // Encrypts one 8-byte block in place with the rounds the schedule holds.
    void EncryptBlock(uint8_t block[8], const uint8_t* schedule) const;
    // CFB-64 decryption of length bytes in place. The register starts as the
    // init bytes (at most 8) followed by zeros, anew at every call.
    void DecryptCfb(uint8_t* data, int length, const uint8_t* schedule, const uint8_t* init,
                    int initCount) const;

    uint8_t Log(uint8_t x) const { return log_[x]; }
    uint8_t Exp(uint8_t x) const { return exp_[x]; }

private:
    uint8_t log_[256];
    uint8_t exp_[256];
};
