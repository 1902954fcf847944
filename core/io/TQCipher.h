// Ciphers of the class library: the interface TQCrypt and its two kinds.
//
// TQBlowfish is the Blowfish block cipher in ECB mode, with a choice of byte
// order for the two 32-bit halves of a block and an optional 56-byte limit
// on the key text. TQRandomCrypt XORs data with a 256-byte keystream built
// from a 32-bit seed (the CRC-32 of the key text).
//
// These ciphers exist so that the compressed container and the VM string
// can read and write the enciphered bytes of existing files. Neither use is
// a protection of the data: ECB mode leaks repeated blocks, the keystream
// repeats every 256 bytes, and the container stores check words of the
// plain data beside the enciphered body.
//
// A cipher object holds mutable state (the work words, the position
// counter) and is used by one thread at a time.
#pragma once

#include <stdint.h>

// The cipher interface. Every operation of the base does nothing; Encrypt
// and Decrypt work in place on buffer + position .. + length.
class TQCrypt {
public:
    virtual ~TQCrypt();
    // Keys the cipher from a zero-terminated text.
    virtual void SetKey(const char* text);
    // Keys the cipher from a 32-bit seed (keystream cipher only).
    virtual void SetSeed(uint32_t seed);
    // Wipes the key state.
    virtual void ClearKey();
    virtual void Encrypt(void* buffer, int32_t position, int32_t length);
    virtual void Decrypt(void* buffer, int32_t position, int32_t length);
};

// Blowfish in ECB mode. Encrypt and Decrypt handle each whole 8-byte block;
// a final part shorter than 8 bytes stays unchanged (callers pad first).
class TQBlowfish : public TQCrypt {
public:
    // bigEndian: each 32-bit half of a block is read and written big-endian
    // (the byte order of the published test vectors); otherwise
    // little-endian. limitKey: only the first 56 bytes of a key text count.
    // The cipher starts unkeyed, its tables zero.
    TQBlowfish(bool bigEndian, bool limitKey);
    // Wipes the P-array and the S-boxes.
    ~TQBlowfish() override;

    // The Blowfish key schedule over the text's bytes. Each key byte enters
    // its word sign-extended (see the .cpp); for ASCII text this is the
    // published schedule. A null text counts as the empty text.
    void SetKey(const char* text) override;
    void ClearKey() override;
    void Encrypt(void* buffer, int32_t position, int32_t length) override;
    void Decrypt(void* buffer, int32_t position, int32_t length) override;

    // The 16-round encryption and decryption of the block held in
    // workLeft / workRight, for callers that load the halves themselves.
    void EncryptBlock();
    void DecryptBlock();

private:
    uint32_t Round(uint32_t x) const;
    void LoadBlock(const uint8_t* bytes);
    void StoreBlock(uint8_t* bytes) const;

    uint8_t bigEndian_;
    uint8_t limitKey_;
    uint32_t p_[18];
    uint32_t s_[4][256];

public:
    // The block being processed: the left and right 32-bit halves.
    uint32_t workLeft;
    uint32_t workRight;
};

// The XOR keystream cipher. Each byte is XOR-ed with keystream byte
// (counter mod 256) and the counter advances by one, across calls, so data
// processed in pieces gives the same bytes as in one piece. Decrypt is the
// same operation as Encrypt.
class TQRandomCrypt : public TQCrypt {
public:
    // Unkeyed: counter 0, keystream zero.
    TQRandomCrypt();
    // Wipes the keystream.
    ~TQRandomCrypt() override;

    // SetSeed(CRC-32 of the text's bytes up to the terminating zero); a null
    // text counts as the empty text.
    void SetKey(const char* text) override;
    // Builds the keystream from the seed and sets the counter to 0.
    void SetSeed(uint32_t seed) override;
    void ClearKey() override;
    void Encrypt(void* buffer, int32_t position, int32_t length) override;
    void Decrypt(void* buffer, int32_t position, int32_t length) override;

    // The next byte uses keystream byte n mod 256.
    void SetPosition(uint32_t n);

private:
    uint32_t position_;
    uint8_t keystream_[256];
};
