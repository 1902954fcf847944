// TQInflateDecoder: the raw deflate decoder (RFC 1951) of the compressed
// container reader (TQInflate.h).
//
// The decoder works in one caller-given work block (kWorkBytes, zero-filled)
// and allocates nothing. It pulls compressed bytes from a TQInflateInput on
// demand and decodes ahead into its window, up to 32 KB at a time, from
// which Read hands the bytes out; so a caller reading four bytes at a time
// costs a copy per read, not a decoder run. A read of 32 KB or more takes
// stored blocks from the input straight into its buffer (each byte copied
// once) and only the last 32 KB of them into the window's history.
//
// Decoding is table driven: literal/length codes go through a 10-bit
// first-level table, distance codes through an 8-bit one (9 and 5 bits for
// the fixed codes), longer codes through sub-tables; the bit buffer holds 64
// bits and is refilled eight bytes at a time while the input allows.
//
// The window keeps the last 32 KB of output; a distance that reaches back
// before the first byte of the stream is a data error.
//
// Failures write one line to the debug log ("[TQInflate]...", %s being the
// name given to Start) and leave the decoder failed; the bytes decoded
// before the fault can still be read.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the decoder takes its compressed bytes from.
class TQInflateInput {
public:
    virtual ~TQInflateInput();
    // Copies up to capacity bytes (capacity >= 16) to buffer; answers the
    // count, 0 at the end of the input, -1 on a read error.
    virtual int32_t ReadInput(uint8_t* buffer, int32_t capacity) = 0;
};

class TQInflateDecoder {
public:
    // Decoding states. The decoder rests only in 1, 2, 4, 7 and 8: a
    // length/distance pair (5) and its copy (6) always complete in one run.
    enum State {
        kStateClosed = 0,
        kStateBlockHeader = 1,  // expecting a block header
        kStateStored = 2,       // copying a stored block
        kStateCodes = 4,        // decoding literals and lengths
        kStateDistance = 5,
        kStateMatch = 6,
        kStateEnd = 7,          // the final block is done
        kStateFailed = 8,       // a data error; see the debug log
    };

    // Size of the work block, and of its input buffer (the part of the
    // block given out by GetInputBuffer).
    static const int32_t kWorkBytes;
    static const int32_t kInputBytes;

    TQInflateDecoder();

    // Starts a new stream in work (kWorkBytes, zero-filled by the caller).
    // input and name (used in log lines) must outlive the decoding.
    // preloaded bytes already wait at the start of GetInputBuffer().
    void Start(uint8_t* work, TQInflateInput* input, const char* name, int32_t preloaded);
    // Forgets the work block.
    void Stop();

    // The input buffer inside the work block (kInputBytes), for bytes the
    // caller reads ahead of Start.
    static uint8_t* GetInputBuffer(uint8_t* work);

    // Delivers up to count decoded bytes to buffer (null: drops them).
    // Answers the count delivered; fewer than count only when the stream
    // ended (GetState() == kStateEnd) or failed (kStateFailed). With crc,
    // the CRC-32 register *crc is continued over the bytes delivered (while
    // they are still in the cache).
    int32_t Read(uint8_t* buffer, int32_t count, uint32_t* crc = nullptr);

    // kStateEnd / kStateFailed only once every byte decoded before the end
    // or the fault has been read; otherwise the decoder's own state.
    int32_t GetState() const;

private:
    void DecodeBatch(bool stopAtStored);
    void DecodeBlockHeader();
    bool ReadDynamicTables();
    void CopyStored();
    int32_t CopyStoredDirect(uint8_t* dest, int32_t capacity, uint32_t* crc);
    // Makes the count bytes before end (just delivered) the newest history.
    void KeepHistory(const uint8_t* end, int32_t count);
    void DecodeCodes();
    bool DecodeSlowSymbol();
    void SlideWindow();

    // Bit reader of the slow paths.
    bool RefillInput();
    void PullBits();
    bool TakeBits(uint32_t count, uint32_t* value);
    bool CheckConsumed();

    void Fail();
    void FailUnknownCode(uint32_t code, uint32_t entry);
    void FailUnknownDistance(uint32_t distance, uint32_t entry);

    // Work block parts.
    uint8_t* window_;          // history and decode area
    uint32_t* tables_;         // Huffman table space of the current block
    uint8_t* lengths_;         // code lengths being read
    uint16_t* symbols_;        // table builder's sorted symbols
    uint8_t* inputBuffer_;

    TQInflateInput* input_;
    const char* name_;
    int32_t state_;
    bool lastBlock_;
    bool inputEnded_;

    // Input bytes not yet taken into the bit buffer.
    const uint8_t* in_;
    const uint8_t* inEnd_;
    // Bit buffer: count valid bits, the lowest first; the top padBits_ of
    // them are zero bits standing in for input past the end (consuming one
    // of those is the error "data short").
    uint64_t bitBuffer_;
    uint32_t bitCount_;
    uint32_t padBits_;

    // Output: out_ is the next byte to decode into, deliver_ the next byte
    // to hand out; valid_ is the first byte of real history (before it the
    // window holds no stream data).
    uint8_t* out_;
    uint8_t* deliver_;
    uint8_t* valid_;

    uint32_t storedLeft_;
    // Bytes the next input refill asks for at most (small right after a
    // stored block read straight into the caller's buffer).
    int32_t refillLimit_;

    const uint32_t* litTable_;
    const uint32_t* distTable_;
    uint32_t litBits_;
    uint32_t distBits_;
};

// Builds a lookup table for canonical Huffman code lengths (exposed for the
// decoder's tests). symbolEntries[s] is the entry value of symbol s (0:
// symbol without meaning, its code decodes as invalid). Answers 0 on
// success (*rootBits and *used set), 1 for an over-subscribed set, 2 when
// the table does not fit capacity entries. Incomplete sets are accepted:
// unfilled entries stay invalid (0). A set whose lengths are all zero gives
// a table of two invalid entries.
int32_t BuildInflateTable(const uint8_t* lengths, int32_t count, const uint32_t* symbolEntries,
                          uint32_t requestedBits, uint32_t* table, int32_t capacity, uint16_t* work,
                          uint32_t* rootBits, int32_t* used);
