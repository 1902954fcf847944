// The compressed container reader TQInflate, the stream view TQInflateFile
// over it, and InflateMemory (the container format is in TQDeflate.h).
//
// TQInflate reads a container from a TQFile it takes over: it checks the
// header against the id the caller expects, checks the password of an
// enciphered container against the key check word, inflates the body on
// demand into the caller's buffers and verifies the data CRC at Close.
// Data that does not start with a container header is passed through
// unchanged from its first byte, so every reader of containers also reads
// the same data stored plainly.
//
// The header is outside input: a size that the body cannot produce (deflate
// expands at most 1032:1; a stored body holds its data byte for byte) is
// refused at Open as a damaged file.
//
// Completeness: Close answers true for an intact container and also when no
// check applied (only part of the data read, or data skipped with a null
// buffer). Callers that need the whole content verified test IsVerified()
// after Close.
#pragma once

#include "core/io/TQDeflate.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflateDecoder.h"

#include <stdint.h>

class TQCrypt;

class TQInflate {
public:
    // A closed reader for containers with the given id (kTQContainerId,
    // or kTQLayeredTextureId for layered texture images).
    explicit TQInflate(uint16_t expectedId = kTQContainerId);
    // Frees everything and destroys a source still held, without the CRC
    // check.
    virtual ~TQInflate();

    // Opens the file at path for reading (others may read it too) and
    // continues with Open; messages are named after the path. 0 when the
    // reader is busy or the file cannot be opened.
    int32_t OpenPath(const char* path, const char* password);
    // Takes over file, which must be at its start (destroyed on failure and
    // by Close). Answers 1 when a container is ready to read, -1 when the
    // data is no container and will be passed through, 0 on failure
    // (logged). password may be null; name names the reader in messages
    // (null: the file object's identity as "0x%08x").
    int32_t Open(TQFile* file, const char* password = nullptr, const char* name = nullptr);

    // Delivers up to count bytes of data to buffer + position (a null buffer
    // decodes and drops them, which disables the CRC check). Answers the
    // count delivered, fewer only at the end of the data, or -1 on a data
    // error, a read error, or when the reader is closed. The counts never
    // add up to more than GetSize(). After an error every read answers -1.
    int32_t Read(void* buffer, int32_t position, int32_t count);

    // Checks the data CRC when every byte of a container was delivered to
    // a buffer, releases the cipher and the work block, closes and destroys
    // the source. False on a CRC mismatch, after a read that failed, or when
    // nothing was open; true otherwise (also when no check applied).
    bool Close();

    // True after a Close that checked every byte of a container against its
    // CRC and found them intact; false otherwise (partial or skipped reads,
    // pass-through data, errors). Reset by Open.
    bool IsVerified() const { return verified_; }

    bool IsOpen() const { return source_ != nullptr; }
    // A container (not passed-through data) is open.
    bool IsContainer() const { return container_; }
    // The header's flags (0 while passing through).
    uint16_t GetFlags() const { return flags_; }
    // The uncompressed size: the header's for a container, the source's
    // size for passed-through data.
    int64_t GetSize() const { return size_; }
    // Bytes delivered (or skipped) since Open.
    int64_t GetTotalRead() const { return delivered_; }
    // The most data the reader can still deliver: the header's size less
    // what was delivered, and for a deflated body no more than the
    // expansion bound allows for the body bytes not yet consumed (and what
    // the decoder holds). A reader sizing a table by a count read from the
    // data checks the count against this, and still grows the table only
    // with the bytes that actually arrive.
    int64_t GetRemainingBound() const;
    // True when reads deliver the source's bytes as they lie (passed
    // through, or stored without deflate and not Blowfish-enciphered), so
    // that GetTotalRead() is also the position in the source's data.
    bool IsByteForByte() const;
    // Decoding state (TQInflateDecoder::State): 0 closed, 7 the end, 8
    // failed, 1 to 6 while data remains.
    int32_t GetState() const;
    const char* GetName() const { return name_; }

private:
    class Input : public TQInflateInput {
    public:
        explicit Input(TQInflate* owner) : owner_(owner) {}
        int32_t ReadInput(uint8_t* buffer, int32_t capacity) override;

    private:
        TQInflate* owner_;
    };

    int32_t ReadBody(uint8_t* buffer, int32_t capacity);
    int32_t ReadStored(uint8_t* buffer, int32_t count, uint32_t* crc);
    int32_t FailOpen();
    void Release();
    void SetName(char* target, const char* name, const void* file);

    uint16_t expectedId_;
    TQFile* source_;
    char name_[261];
    uint16_t flags_;
    int64_t size_;
    uint32_t expectedCrc_;
    uint32_t keyCheck_;
    int64_t bodyLeft_;
    int64_t expected_;
    int64_t delivered_;
    bool container_;
    bool failed_;
    bool ended_;
    bool verified_;
    uint32_t crc_;
    bool crcValid_;
    TQCrypt* cipher_;
    bool blockCipher_;
    uint8_t* work_;
    Input input_;
    TQInflateDecoder decoder_;
    // Stored bodies: the decoded bytes waiting in the input buffer.
    const uint8_t* storedNext_;
    const uint8_t* storedEnd_;
};

// A TQFile that reads the data of a TQInflate through the typed reads of
// TQFile. It has no buffer: IsOpen answers false and it cannot seek; every
// read goes to TQInflate::Read, and a short read clears the read status.
class TQInflateFile : public TQFile {
public:
    TQInflateFile();
    // Close(true), then the base.
    ~TQInflateFile() override;

    // Detaches the reader (destroying it when owned); true.
    bool Close(bool force) override;
    // TQInflate::Read; -1 without a reader.
    int32_t Read(void* buffer, int32_t position, int32_t count) override;
    // The position in the source's data when the reader delivers it byte
    // for byte (TQInflate::IsByteForByte); 0 otherwise.
    int64_t Tell() override;

    // Attaches an open reader; the stream's size is the reader's
    // uncompressed size. False when a reader is attached already.
    virtual bool Open(TQInflate* inflate, bool owns);

    TQInflate* GetInflate() const { return inflate_; }

private:
    TQInflate* inflate_;
    bool owns_;
};

// Inflates the container (or plain data) in size bytes at memory into a
// new fixed global memory block (GlobalAlloc GPTR, freed by the caller with
// GlobalFree). Null when nothing could be opened, the size is 0 or above
// kTQInflateMemoryLimit, the allocation fails, fewer bytes came, or a
// container's data is not verified (CRC). Plain data comes back as a copy.
// *outSize (optional) receives the uncompressed
// size, or -1 when no reader could be opened.
void* InflateMemory(const void* memory, int32_t size, int32_t* outSize);

// Largest block InflateMemory allocates (1 GB).
const int64_t kTQInflateMemoryLimit = int64_t(1) << 30;
