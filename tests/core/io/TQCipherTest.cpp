// Ciphers: Blowfish against published vectors in both byte orders, its key
// schedule (sign-extended key bytes, 56-byte limit), and the keystream
// cipher's counter and keying.
#include "core/io/TQCipher.h"

#include <gtest/gtest.h>

#include <string.h>

#include <new>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes FromHex(const char* hex)
{
    Bytes out;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
        out.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    }
    return out;
}

Bytes FromText(const char* text)
{
    return Bytes(text, text + strlen(text));
}

// Reverses the bytes of each 32-bit half of every 8-byte block: turns a
// big-endian block into the little-endian block holding the same words.
Bytes ReverseHalves(Bytes bytes)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

Bytes EncryptWith(const char* key, Bytes data, bool bigEndian = true, bool limitKey = true)
{
    TQBlowfish cipher(bigEndian, limitKey);
    cipher.SetKey(key);
    cipher.Encrypt(data.data(), 0, int32_t(data.size()));
    return data;
}

// ---------------------------------------------------------------------------
// TQBlowfish

struct BlowfishVector {
    const char* key;
    Bytes plain;
    const char* cipherHex;
};

// Published Blowfish vectors with keys that are plain text. The empty key
// makes every key byte zero, which is the all-zero key of the published set.
std::vector<BlowfishVector> PublishedVectors()
{
    return {
        {"", FromHex("0000000000000000"), "4EF997456198DD78"},
        {"abcdefghijklmnopqrstuvwxyz", FromText("BLOWFISH"), "324ED0FEF413A203"},
        {"Who is John Galt?", FromHex("FEDCBA9876543210"), "CC91732B8022F684"},
    };
}

TEST(TQBlowfishTest, BigEndianHalvesMatchThePublishedVectorsBothWays)
{
    for (const BlowfishVector& v : PublishedVectors()) {
        SCOPED_TRACE(v.key);
        TQBlowfish cipher(true, true);
        cipher.SetKey(v.key);
        Bytes data = v.plain;
        cipher.Encrypt(data.data(), 0, 8);
        EXPECT_EQ(FromHex(v.cipherHex), data);
        cipher.Decrypt(data.data(), 0, 8);
        EXPECT_EQ(v.plain, data);
    }
}

TEST(TQBlowfishTest, LittleEndianHalvesTakeTheSameWordsFromReversedBytes)
{
    for (const BlowfishVector& v : PublishedVectors()) {
        SCOPED_TRACE(v.key);
        TQBlowfish cipher(false, true);
        cipher.SetKey(v.key);
        Bytes data = ReverseHalves(v.plain);
        cipher.Encrypt(data.data(), 0, 8);
        EXPECT_EQ(ReverseHalves(FromHex(v.cipherHex)), data);
        cipher.Decrypt(data.data(), 0, 8);
        EXPECT_EQ(ReverseHalves(v.plain), data);
    }
    // "BLOWFISH" read little-endian is a different block, so the result
    // differs from the big-endian one.
    EXPECT_NE(FromHex("324ED0FEF413A203"), EncryptWith("abcdefghijklmnopqrstuvwxyz", FromText("BLOWFISH"), false));
}

TEST(TQBlowfishTest, EncryptBlockWorksOnTheWorkWords)
{
    TQBlowfish cipher(false, true);
    cipher.SetKey("abcdefghijklmnopqrstuvwxyz");
    cipher.workLeft = 0x424C4F57u; // "BLOW"
    cipher.workRight = 0x46495348u; // "FISH"
    cipher.EncryptBlock();
    EXPECT_EQ(0x324ED0FEu, cipher.workLeft);
    EXPECT_EQ(0xF413A203u, cipher.workRight);
    cipher.DecryptBlock();
    EXPECT_EQ(0x424C4F57u, cipher.workLeft);
    EXPECT_EQ(0x46495348u, cipher.workRight);
}

// Key bytes of 0x80 and above enter their word sign-extended: in the key
// "a" E9 "cd" the byte E9 also sets the bits of the "a" above it, so the
// first word is FFE96364, as for the key FF E9 "cd". The expected block is
// the standard Blowfish result for that 4-byte key.
TEST(TQBlowfishTest, HighKeyBytesAreSignExtendedIntoTheKeyWords)
{
    Bytes plain = FromText("BLOWFISH");
    Bytes signExtended = EncryptWith("a\xE9" "cd", plain);
    EXPECT_EQ(FromHex("EFD5F71BBE6E5787"), signExtended);
    EXPECT_EQ(signExtended, EncryptWith("\xFF\xE9" "cd", plain));
    // The unextended schedule (standard Blowfish with key 61 E9 63 64).
    EXPECT_NE(FromHex("B1E4ECE5FF0B6EA3"), signExtended);

    // A high byte in the first place of a word has nothing above it: the
    // standard result for the key E9 "bcd".
    EXPECT_EQ(FromHex("17D2911688F7109E"), EncryptWith("\xE9" "bcd", plain));
}

TEST(TQBlowfishTest, KeyLimitCutsTheKeyTextAt56Bytes)
{
    std::string first56;
    for (int i = 0; i < 56; ++i) first56 += char('A' + i % 26);
    std::string longKey = first56 + "wxyz";
    Bytes plain = FromText("BLOWFISH");

    EXPECT_EQ(EncryptWith(first56.c_str(), plain, true, true), EncryptWith(longKey.c_str(), plain, true, true));
    EXPECT_NE(EncryptWith(first56.c_str(), plain, true, false), EncryptWith(longKey.c_str(), plain, true, false));
    // Up to 56 bytes the flag changes nothing.
    EXPECT_EQ(EncryptWith(first56.c_str(), plain, true, true), EncryptWith(first56.c_str(), plain, true, false));
}

TEST(TQBlowfishTest, OnlyWholeBlocksFromThePositionAreProcessed)
{
    Bytes original = FromText("0123456789ABCDEFGHIJ"); // 20 bytes
    TQBlowfish cipher(true, true);
    cipher.SetKey("abcdefghijklmnopqrstuvwxyz");

    // From position 2, 12 bytes: one block at 2..9 changes, 10..13 stays.
    Bytes data = original;
    cipher.Encrypt(data.data(), 2, 12);
    Bytes block(original.begin() + 2, original.begin() + 10);
    cipher.Encrypt(block.data(), 0, 8);
    EXPECT_EQ(Bytes(original.begin(), original.begin() + 2), Bytes(data.begin(), data.begin() + 2));
    EXPECT_EQ(block, Bytes(data.begin() + 2, data.begin() + 10));
    EXPECT_EQ(Bytes(original.begin() + 10, original.end()), Bytes(data.begin() + 10, data.end()));
    cipher.Decrypt(data.data(), 2, 12);
    EXPECT_EQ(original, data);

    // Less than one block, or nothing, leaves the bytes as they are.
    for (int32_t length : {0, 7, -8}) {
        data = original;
        cipher.Encrypt(data.data(), 0, length);
        cipher.Decrypt(data.data(), 0, length);
        EXPECT_EQ(original, data) << length;
    }
}

TEST(TQBlowfishTest, BlocksAreEncipheredIndependently)
{
    TQBlowfish cipher(false, true);
    cipher.SetKey("password");
    Bytes data = FromText("SAMEBLOKSAMEBLOKother!!!");
    cipher.Encrypt(data.data(), 0, int32_t(data.size()));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Bytes(data.begin() + 8, data.begin() + 16));
    cipher.Decrypt(data.data(), 0, int32_t(data.size()));
    EXPECT_EQ(FromText("SAMEBLOKSAMEBLOKother!!!"), data);
}

TEST(TQBlowfishTest, ClearKeyZeroesTheTables)
{
    // With P-array and S-boxes all zero every round adds nothing, and the
    // block comes out with its halves exchanged.
    TQBlowfish cipher(true, true);
    cipher.SetKey("abcdefghijklmnopqrstuvwxyz");
    cipher.ClearKey();
    Bytes data = FromText("BLOWFISH");
    cipher.Encrypt(data.data(), 0, 8);
    EXPECT_EQ(FromText("FISHBLOW"), data);
}

// Destroys a keyed cipher in storage of our own and checks that nothing of
// its key state is left behind the virtual table pointer.
template <typename Cipher, typename Make>
void ExpectWipedAfterDestruction(Make make)
{
    alignas(Cipher) unsigned char storage[sizeof(Cipher)];
    memset(storage, 0, sizeof(storage));
    Cipher* cipher = make(storage);
    cipher->SetKey("abcdefghijklmnopqrstuvwxyz");
    cipher->~Cipher();
    size_t nonZero = 0;
    for (size_t i = sizeof(void*); i < sizeof(storage); ++i) nonZero += storage[i] != 0;
    EXPECT_EQ(0u, nonZero);
}

TEST(TQCipherTest, DestructorsWipeTheKeyState)
{
    ExpectWipedAfterDestruction<TQBlowfish>([](void* p) { return new (p) TQBlowfish(false, false); });
    ExpectWipedAfterDestruction<TQRandomCrypt>([](void* p) { return new (p) TQRandomCrypt(); });
}

TEST(TQCipherTest, BaseInterfaceDoesNothingAndKindsOverrideIt)
{
    Bytes original = FromText("BLOWFISH");
    Bytes data = original;
    TQCrypt base;
    base.SetKey("abc");
    base.SetSeed(1);
    base.Encrypt(data.data(), 0, 8);
    EXPECT_EQ(original, data);

    TQBlowfish blowfish(true, true);
    TQRandomCrypt keystream;
    for (TQCrypt* cipher : {static_cast<TQCrypt*>(&blowfish), static_cast<TQCrypt*>(&keystream)}) {
        cipher->SetKey("abcdefghijklmnopqrstuvwxyz");
        data = original;
        cipher->Encrypt(data.data(), 0, 8);
        EXPECT_NE(original, data);
    }
    EXPECT_EQ(FromHex("324ED0FEF413A203"), EncryptWith("abcdefghijklmnopqrstuvwxyz", original));
}

// ---------------------------------------------------------------------------
// TQRandomCrypt

Bytes Pattern(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 7 + 3);
    return out;
}

TEST(TQRandomCryptTest, CounterRunsOnAcrossCalls)
{
    Bytes original = Pattern(300);
    TQRandomCrypt whole;
    whole.SetKey("password");
    Bytes once = original;
    whole.Encrypt(once.data(), 0, 300);
    EXPECT_NE(original, once);

    TQRandomCrypt pieces;
    pieces.SetKey("password");
    Bytes inPieces = original;
    for (int32_t at = 0; at < 300; at += 100) pieces.Encrypt(inPieces.data(), at, 100);
    EXPECT_EQ(once, inPieces);

    whole.SetPosition(0);
    whole.Decrypt(once.data(), 0, 300);
    EXPECT_EQ(original, once);
}

TEST(TQRandomCryptTest, KeystreamRepeatsEvery256BytesAndSetPositionSelectsByte)
{
    TQRandomCrypt cipher;
    cipher.SetSeed(0x12345678u);
    Bytes stream(512, 0);
    cipher.Encrypt(stream.data(), 0, 512);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 256), Bytes(stream.begin() + 256, stream.end()));

    for (uint32_t position : {5u, 261u, 0xFFFFFF05u}) {
        uint8_t byte = 0;
        cipher.SetPosition(position);
        cipher.Encrypt(&byte, 0, 1);
        EXPECT_EQ(stream[5], byte) << position;
    }

    // SetSeed restarts the counter.
    cipher.SetSeed(0x12345678u);
    uint8_t first = 0;
    cipher.Encrypt(&first, 0, 1);
    EXPECT_EQ(stream[0], first);
}

// The keystream is part of the stored format: the key text's CRC-32 (for
// "123456789" the standard check value CBF43926) seeds the generator, and
// these are its first bytes for that seed.
TEST(TQRandomCryptTest, KeyTextSeedsTheGeneratorWithItsCrc32)
{
    const Bytes expected = {0x10, 0xCA, 0x24, 0x03, 0xD7, 0xA8, 0x6F, 0xDC};
    TQRandomCrypt byKey;
    byKey.SetKey("123456789");
    Bytes data(8, 0);
    byKey.Encrypt(data.data(), 0, 8);
    EXPECT_EQ(expected, data);

    TQRandomCrypt bySeed;
    bySeed.SetSeed(0xCBF43926u);
    data.assign(8, 0);
    bySeed.Encrypt(data.data(), 0, 8);
    EXPECT_EQ(expected, data);
}

TEST(TQRandomCryptTest, ClearKeyLeavesAZeroKeystream)
{
    Bytes original = Pattern(16);
    TQRandomCrypt cipher;
    cipher.SetKey("password");
    cipher.ClearKey();
    Bytes data = original;
    cipher.Encrypt(data.data(), 0, 16);
    EXPECT_EQ(original, data);
}

} // namespace
