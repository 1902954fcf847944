// The raw deflate decoder of the container reader (see TQInflateDecoder.h).
//
// Layout of the work block, in order:
//   window       32 KB of history + 32 KB decode area + slack for the
//                16-byte wide match copies that may write past a match's end
//   table space  the Huffman tables of the current block (32-bit entries)
//   lengths      the code lengths of a dynamic block (320 bytes)
//   symbols      the table builder's sorted symbol list
//   input        the compressed bytes not yet taken into the bit buffer
//
// Table entry (32 bits):
//   bits 0-7    code bits this entry consumes (0: invalid entry)
//   bits 8-11   extra bits of a length or distance; for a sub-table link,
//               the sub-table's index bits
//   bit 13      end of block
//   bit 14      link to a sub-table
//   bit 15      literal
//   bits 16-31  literal byte, length or distance base, sub-table offset
#include "core/io/TQInflateDecoder.h"

#include "core/TQLog.h"
#include "core/io/TQDeflate.h"

#include <string.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the bit reader loads little-endian words"
#endif

namespace {

const uint32_t kEntryLiteral = 0x8000;
const uint32_t kEntrySub = 0x4000;
const uint32_t kEntryEnd = 0x2000;

const int32_t kHistoryBytes = 32768;
const int32_t kDecodeBytes = 32768;
const int32_t kWindowSlack = 512;
const int32_t kWindowBytes = kHistoryBytes + kDecodeBytes + kWindowSlack;

// First-level widths of the lookup tables.
const uint32_t kLitBits = 10;
const uint32_t kDistBits = 8;
const uint32_t kFixedLitBits = 9;
const uint32_t kFixedDistBits = 5;
const uint32_t kCodeLengthBits = 7;

// Table space of one block, sized so that every code set that is not
// over-subscribed fits. A sub-table of k index bits is as wide as the
// longest code under its prefix; a complete code under the prefix then
// needs at least k + 1 codes, and canonical codes leave at most one
// incomplete prefix (the last), which needs one. For 288 literal/length
// codes (root 10, k <= 5): 47 complete five-bit sub-tables, one incomplete
// and one four-bit table: 1,024 + 1,552 entries. For 32 distance codes
// (root 8, k <= 7): three complete and one incomplete seven-bit sub-table
// and one six-bit one: 256 + 576 entries. The overflow check of the table
// builder stays as a guard.
const int32_t kTableEntries = 1024 + 1552 + 256 + 576;
const int32_t kMaxLengths = 288 + 32;

const int32_t kTableBytes = kTableEntries * 4;
const int32_t kLengthBytes = kMaxLengths;
const int32_t kSymbolBytes = kMaxLengths * 2;
const int32_t kInputBufferBytes = 4096;

// Reads of at least this much take stored blocks straight from the input
// into the caller's buffer; shorter ones go through the window.
const int32_t kDirectMinimum = kHistoryBytes;
// What a refill asks for right after a stored block that came straight
// from the input: enough for the next block header, so that a stored block
// behind it is not read into the input buffer first.
const int32_t kHeaderRefillBytes = 16;

const int32_t kTablesOffset = kWindowBytes;
const int32_t kLengthsOffset = kTablesOffset + kTableBytes;
const int32_t kSymbolsOffset = kLengthsOffset + kLengthBytes;
const int32_t kInputOffset = kSymbolsOffset + kSymbolBytes;
const int32_t kWorkTotal = kInputOffset + kInputBufferBytes;

static_assert(kTablesOffset % 4 == 0 && kSymbolsOffset % 2 == 0, "work block parts stay aligned");

// Symbol entries (value and kind, without code bits).
struct SymbolEntries {
    uint32_t lit[288];
    uint32_t dist[32];
    uint32_t codeLength[19];
};

constexpr SymbolEntries MakeSymbolEntries()
{
    SymbolEntries e{};
    const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    const uint16_t distBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    const uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (uint32_t s = 0; s < 256; ++s) e.lit[s] = (s << 16) | kEntryLiteral;
    e.lit[256] = kEntryEnd;
    for (uint32_t s = 0; s < 29; ++s) e.lit[257 + s] = (uint32_t(lengthBase[s]) << 16) | (uint32_t(lengthExtra[s]) << 8);
    for (uint32_t s = 0; s < 30; ++s) e.dist[s] = (uint32_t(distBase[s]) << 16) | (uint32_t(distExtra[s]) << 8);
    for (uint32_t s = 0; s < 19; ++s) e.codeLength[s] = (s << 16) | kEntryLiteral;
    return e;
}

constexpr SymbolEntries kSymbolEntries = MakeSymbolEntries();

struct ReverseTable {
    uint8_t bits[256];
};

constexpr ReverseTable MakeReverseTable()
{
    ReverseTable t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = 0;
        for (uint32_t b = 0; b < 8; ++b) r |= ((i >> b) & 1u) << (7 - b);
        t.bits[i] = uint8_t(r);
    }
    return t;
}

constexpr ReverseTable kReverse = MakeReverseTable();

// The low n bits of code in reverse order (n <= 16).
inline uint32_t ReverseBits(uint32_t code, uint32_t n)
{
    uint32_t r = (uint32_t(kReverse.bits[code & 0xFF]) << 8) | kReverse.bits[(code >> 8) & 0xFF];
    return r >> (16 - n);
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

inline uint32_t LowBits(uint64_t value, uint32_t n)
{
    return uint32_t(value) & ((1u << n) - 1u);
}

// Copies a match of len bytes from distance back. Writes up to 15 bytes
// past the match's end (the window keeps slack for it); overlapping copies
// repeat the bytes as deflate prescribes.
inline uint8_t* CopyMatch(uint8_t* out, uint32_t distance, uint32_t len)
{
    const uint8_t* src = out - distance;
    uint8_t* const end = out + len;
    if (distance >= 16) {
        do {
            uint8_t block[16];
            memcpy(block, src, 16);
            memcpy(out, block, 16);
            out += 16;
            src += 16;
        } while (out < end);
    } else if (distance >= 8) {
        do {
            uint64_t v = Load64(src);
            memcpy(out, &v, 8);
            out += 8;
            src += 8;
        } while (out < end);
    } else if (distance == 1) {
        uint64_t v = uint64_t(*src) * 0x0101010101010101ull;
        do {
            memcpy(out, &v, 8);
            out += 8;
        } while (out < end);
    } else {
        // Short periods: write the first eight bytes one by one; from then
        // on the source trails by the smallest multiple of the period that
        // is at least eight bytes, so eight-byte copies repeat it exactly.
        const uint32_t step = ((8 + distance - 1) / distance) * distance;
        uint8_t* const head = out + 8;
        while (out < head) *out++ = *src++;
        src = out - step;
        while (out < end) {
            uint64_t v = Load64(src);
            memcpy(out, &v, 8);
            out += 8;
            src += 8;
        }
    }
    return end;
}

struct FixedTables {
    uint32_t lit[1u << kFixedLitBits];
    uint32_t dist[1u << kFixedDistBits];
    uint32_t litBits;
    uint32_t distBits;
};

FixedTables MakeFixedTables()
{
    FixedTables t;
    uint8_t lengths[288];
    uint16_t work[288];
    int32_t used = 0;
    for (int32_t s = 0; s < 144; ++s) lengths[s] = 8;
    for (int32_t s = 144; s < 256; ++s) lengths[s] = 9;
    for (int32_t s = 256; s < 280; ++s) lengths[s] = 7;
    for (int32_t s = 280; s < 288; ++s) lengths[s] = 8;
    BuildInflateTable(lengths, 288, kSymbolEntries.lit, kFixedLitBits, t.lit, 1 << kFixedLitBits, work, &t.litBits, &used);
    for (int32_t s = 0; s < 32; ++s) lengths[s] = 5;
    BuildInflateTable(lengths, 32, kSymbolEntries.dist, kFixedDistBits, t.dist, 1 << kFixedDistBits, work, &t.distBits,
                      &used);
    return t;
}

const FixedTables& GetFixedTables()
{
    static const FixedTables tables = MakeFixedTables();
    return tables;
}

// Order in which a dynamic block lists the code-length code lengths.
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

} // namespace

// ---------------------------------------------------------------------------
// Table building

int32_t BuildInflateTable(const uint8_t* lengths, int32_t count, const uint32_t* symbolEntries,
                          uint32_t requestedBits, uint32_t* table, int32_t capacity, uint16_t* work,
                          uint32_t* rootBits, int32_t* used)
{
    uint32_t perLength[16] = {0};
    for (int32_t s = 0; s < count; ++s) {
        if (lengths[s] > 15) return 1;
        ++perLength[lengths[s]];
    }
    uint32_t maxLength = 15;
    while (maxLength > 0 && perLength[maxLength] == 0) --maxLength;
    if (maxLength == 0) {
        if (capacity < 2) return 2;
        table[0] = table[1] = 0;
        *rootBits = 1;
        *used = 2;
        return 0;
    }

    // Over-subscribed sets cannot be decoded; incomplete ones leave holes.
    int32_t left = 1;
    for (uint32_t len = 1; len <= 15; ++len) {
        left <<= 1;
        left -= int32_t(perLength[len]);
        if (left < 0) return 1;
    }

    // Symbols sorted by code length, then by value: the canonical order.
    uint32_t offsets[16];
    offsets[1] = 0;
    for (uint32_t len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + perLength[len];
    for (int32_t s = 0; s < count; ++s) {
        if (lengths[s] != 0) work[offsets[lengths[s]]++] = uint16_t(s);
    }
    const int32_t coded = int32_t(count - perLength[0]);

    // Canonical codes (most significant bit first) in the same order.
    uint16_t codes[kMaxLengths];
    if (coded > kMaxLengths) return 1;
    {
        uint32_t next[16];
        uint32_t code = 0;
        perLength[0] = 0;
        for (uint32_t len = 1; len <= 15; ++len) {
            code = (code + perLength[len - 1]) << 1;
            next[len] = code;
        }
        for (int32_t i = 0; i < coded; ++i) codes[i] = uint16_t(next[lengths[work[i]]]++);
    }

    const uint32_t root = requestedBits < maxLength ? requestedBits : maxLength;
    const int32_t rootSize = int32_t(1) << root;
    if (rootSize > capacity) return 2;
    memset(table, 0, size_t(rootSize) * 4);
    int32_t next = rootSize;

    int32_t subStart = -1;
    uint32_t subPrefix = 0xFFFFFFFFu;
    uint32_t subBits = 0;
    for (int32_t i = 0; i < coded; ++i) {
        const uint32_t symbol = work[i];
        const uint32_t len = lengths[symbol];
        const uint32_t code = codes[i];
        const uint32_t meaning = symbolEntries[symbol];
        if (len <= root) {
            const uint32_t entry = meaning != 0 ? (meaning | len) : 0;
            for (uint32_t k = ReverseBits(code, len); k < uint32_t(rootSize); k += 1u << len) table[k] = entry;
            continue;
        }
        const uint32_t prefix = code >> (len - root);
        if (prefix != subPrefix) {
            // The codes under one prefix follow each other; the last is the
            // longest and sets the sub-table's width.
            int32_t last = i;
            while (last + 1 < coded) {
                const uint32_t nextLen = lengths[work[last + 1]];
                if ((uint32_t(codes[last + 1]) >> (nextLen - root)) != prefix) break;
                ++last;
            }
            subBits = lengths[work[last]] - root;
            const int32_t subSize = int32_t(1) << subBits;
            if (next + subSize > capacity) return 2;
            memset(table + next, 0, size_t(subSize) * 4);
            table[ReverseBits(prefix, root)] = kEntrySub | (uint32_t(next) << 16) | (subBits << 8) | root;
            subStart = next;
            subPrefix = prefix;
            next += subSize;
        }
        const uint32_t low = len - root;
        const uint32_t entry = meaning != 0 ? (meaning | low) : 0;
        for (uint32_t k = ReverseBits(code & ((1u << low) - 1u), low); k < (1u << subBits); k += 1u << low) {
            table[subStart + int32_t(k)] = entry;
        }
    }
    *rootBits = root;
    *used = next;
    return 0;
}

// ---------------------------------------------------------------------------
// Decoder

TQInflateInput::~TQInflateInput() {}

const int32_t TQInflateDecoder::kWorkBytes = kWorkTotal;
const int32_t TQInflateDecoder::kInputBytes = kInputBufferBytes;

TQInflateDecoder::TQInflateDecoder()
    : window_(nullptr), tables_(nullptr), lengths_(nullptr), symbols_(nullptr), inputBuffer_(nullptr),
      input_(nullptr), name_(""), state_(kStateClosed), lastBlock_(false), inputEnded_(false), in_(nullptr),
      inEnd_(nullptr), bitBuffer_(0), bitCount_(0), padBits_(0), out_(nullptr), deliver_(nullptr), valid_(nullptr),
      storedLeft_(0), refillLimit_(kInputBufferBytes), litTable_(nullptr), distTable_(nullptr), litBits_(0),
      distBits_(0)
{
}

uint8_t* TQInflateDecoder::GetInputBuffer(uint8_t* work)
{
    return work + kInputOffset;
}

void TQInflateDecoder::Start(uint8_t* work, TQInflateInput* input, const char* name, int32_t preloaded)
{
    window_ = work;
    tables_ = reinterpret_cast<uint32_t*>(work + kTablesOffset);
    lengths_ = work + kLengthsOffset;
    symbols_ = reinterpret_cast<uint16_t*>(work + kSymbolsOffset);
    inputBuffer_ = work + kInputOffset;
    input_ = input;
    name_ = name != nullptr ? name : "";
    state_ = kStateBlockHeader;
    lastBlock_ = false;
    inputEnded_ = false;
    if (preloaded < 0) preloaded = 0;
    if (preloaded > kInputBufferBytes) preloaded = kInputBufferBytes;
    in_ = inputBuffer_;
    inEnd_ = inputBuffer_ + preloaded;
    bitBuffer_ = 0;
    bitCount_ = 0;
    padBits_ = 0;
    out_ = deliver_ = valid_ = window_ + kHistoryBytes;
    storedLeft_ = 0;
    refillLimit_ = kInputBufferBytes;
    litTable_ = distTable_ = nullptr;
    litBits_ = distBits_ = 0;
}

void TQInflateDecoder::Stop()
{
    window_ = nullptr;
    tables_ = nullptr;
    lengths_ = nullptr;
    symbols_ = nullptr;
    inputBuffer_ = nullptr;
    input_ = nullptr;
    in_ = inEnd_ = nullptr;
    out_ = deliver_ = valid_ = nullptr;
    state_ = kStateClosed;
}

int32_t TQInflateDecoder::GetState() const
{
    if (out_ != deliver_ && (state_ == kStateEnd || state_ == kStateFailed)) return kStateCodes;
    return state_;
}

int32_t TQInflateDecoder::Read(uint8_t* buffer, int32_t count, uint32_t* crc)
{
    int32_t done = 0;
    // The last bytes delivered that went straight from the input to the
    // buffer (stored blocks) and are not in the window's history yet; it
    // takes them before anything else is decoded and before Read returns.
    int32_t direct = 0;
    while (done < count) {
        const int32_t pending = int32_t(out_ - deliver_);
        if (pending > 0) {
            const int32_t n = pending < count - done ? pending : count - done;
            if (buffer != nullptr) memcpy(buffer + done, deliver_, size_t(n));
            if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, deliver_, size_t(n));
            deliver_ += n;
            done += n;
            continue;
        }
        if (state_ != kStateBlockHeader && state_ != kStateStored && state_ != kStateCodes) break;
        const bool directPossible = buffer != nullptr && count - done >= kDirectMinimum;
        if (directPossible && state_ == kStateStored) {
            const int32_t n = CopyStoredDirect(buffer + done, count - done, crc);
            done += n;
            direct += n;
            continue;
        }
        if (direct > 0 && state_ == kStateBlockHeader) {
            // A header reads only bits: a stored block behind it goes on
            // straight into the buffer, with the history still to come.
            DecodeBlockHeader();
            continue;
        }
        if (direct > 0) {
            KeepHistory(buffer + done, direct);
            direct = 0;
        }
        if (out_ >= window_ + kHistoryBytes + kDecodeBytes) SlideWindow();
        DecodeBatch(directPossible);
    }
    // Once the stream is over no match reads the history.
    if (direct > 0 && state_ != kStateEnd && state_ != kStateFailed) KeepHistory(buffer + done, direct);
    return done;
}

void TQInflateDecoder::KeepHistory(const uint8_t* end, int32_t count)
{
    if (count >= kHistoryBytes) {
        memcpy(window_, end - kHistoryBytes, kHistoryBytes);
        valid_ = window_;
        out_ = deliver_ = window_ + kHistoryBytes;
        return;
    }
    if (out_ + count > window_ + kHistoryBytes + kDecodeBytes) SlideWindow();
    memcpy(out_, end - count, size_t(count));
    out_ += count;
    deliver_ = out_;
}

void TQInflateDecoder::SlideWindow()
{
    uint8_t* const keep = out_ - kHistoryBytes;
    memmove(window_, keep, kHistoryBytes);
    const ptrdiff_t shift = keep - window_;
    valid_ = (valid_ - window_) > shift ? valid_ - shift : window_;
    out_ = deliver_ = window_ + kHistoryBytes;
}

void TQInflateDecoder::DecodeBatch(bool stopAtStored)
{
    uint8_t* const limit = window_ + kHistoryBytes + kDecodeBytes;
    while (out_ < limit) {
        switch (state_) {
        case kStateBlockHeader:
            DecodeBlockHeader();
            break;
        case kStateStored:
            if (stopAtStored) return;
            CopyStored();
            break;
        case kStateCodes:
            DecodeCodes();
            break;
        default:
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Bit reader of the slow paths

bool TQInflateDecoder::RefillInput()
{
    if (inputEnded_) return false;
    const size_t remain = size_t(inEnd_ - in_);
    if (remain != 0 && in_ != inputBuffer_) memmove(inputBuffer_, in_, remain);
    int32_t want = kInputBufferBytes - int32_t(remain);
    if (want > refillLimit_) want = refillLimit_;
    refillLimit_ = kInputBufferBytes;
    const int32_t got = input_->ReadInput(inputBuffer_ + remain, want);
    in_ = inputBuffer_;
    inEnd_ = inputBuffer_ + remain + (got > 0 ? got : 0);
    if (got <= 0) {
        inputEnded_ = true;
        return false;
    }
    return true;
}

// Fills the bit buffer to at least 57 bits; past the end of the input with
// zero bits that count in padBits_. With eight input bytes at hand it loads
// them at once, as the fast decoding loop does (the bits above the count
// are then the next input bytes, which later loads OR in again).
void TQInflateDecoder::PullBits()
{
    if (bitCount_ <= 56 && inEnd_ - in_ >= 8) {
        bitBuffer_ |= Load64(in_) << bitCount_;
        in_ += (63 - bitCount_) >> 3;
        bitCount_ |= 56;
        return;
    }
    while (bitCount_ <= 56) {
        if (in_ == inEnd_ && !RefillInput()) {
            bitBuffer_ &= (uint64_t(1) << bitCount_) - 1;
            bitCount_ += 8;
            padBits_ += 8;
            continue;
        }
        bitBuffer_ |= uint64_t(*in_++) << bitCount_;
        bitCount_ += 8;
    }
}

bool TQInflateDecoder::CheckConsumed()
{
    if (bitCount_ >= padBits_) return true;
    WriteLog("[TQInflate]データが足りない - %s\n", name_);
    Fail();
    return false;
}

bool TQInflateDecoder::TakeBits(uint32_t count, uint32_t* value)
{
    if (bitCount_ < count) PullBits();
    *value = LowBits(bitBuffer_, count);
    bitBuffer_ >>= count;
    bitCount_ -= count;
    return CheckConsumed();
}

void TQInflateDecoder::Fail()
{
    state_ = kStateFailed;
}

void TQInflateDecoder::FailUnknownCode(uint32_t code, uint32_t entry)
{
    WriteLog("[TQInflate]不明なコード(code:%d op:0x%08x) - %s\n", int(code), entry, name_);
    Fail();
}

void TQInflateDecoder::FailUnknownDistance(uint32_t distance, uint32_t entry)
{
    WriteLog("[TQInflate]不明な距離(dist:%d op:0x%08x) - %s\n", int(distance), entry, name_);
    Fail();
}

// ---------------------------------------------------------------------------
// Blocks

void TQInflateDecoder::DecodeBlockHeader()
{
    uint32_t header;
    if (!TakeBits(3, &header)) return;
    lastBlock_ = (header & 1u) != 0;
    switch (header >> 1) {
    case 0: {
        uint32_t dropped, len, nlen;
        if (!TakeBits(bitCount_ & 7u, &dropped) || !TakeBits(16, &len) || !TakeBits(16, &nlen)) return;
        if (len != (~nlen & 0xFFFFu)) {
            WriteLog("[TQInflate]ブロックサイズが異常(len:0x%04x, xlen:0x%04x) - %s\n", len, ~nlen & 0xFFFFu, name_);
            Fail();
            return;
        }
        storedLeft_ = len;
        state_ = kStateStored;
        return;
    }
    case 1: {
        const FixedTables& fixed = GetFixedTables();
        litTable_ = fixed.lit;
        litBits_ = fixed.litBits;
        distTable_ = fixed.dist;
        distBits_ = fixed.distBits;
        state_ = kStateCodes;
        return;
    }
    case 2:
        if (ReadDynamicTables()) state_ = kStateCodes;
        return;
    default:
        WriteLog("[TQInflate]不正なブロックタイプ - %s\n", name_);
        Fail();
        return;
    }
}

bool TQInflateDecoder::ReadDynamicTables()
{
    uint32_t v;
    if (!TakeBits(5, &v)) return false;
    const int32_t litCount = int32_t(v) + 257;
    if (!TakeBits(5, &v)) return false;
    const int32_t distCount = int32_t(v) + 1;
    if (!TakeBits(4, &v)) return false;
    const int32_t codeLengthCount = int32_t(v) + 4;

    uint8_t codeLengths[19] = {0};
    for (int32_t i = 0; i < codeLengthCount; ++i) {
        if (!TakeBits(3, &v)) return false;
        codeLengths[kCodeLengthOrder[i]] = uint8_t(v);
    }
    uint32_t clBits = 0;
    int32_t used = 0;
    if (BuildInflateTable(codeLengths, 19, kSymbolEntries.codeLength, kCodeLengthBits, tables_, kTableEntries, symbols_,
                          &clBits, &used) != 0) {
        WriteLog("[TQInflate]ハフマンコードが異常 - %s\n", name_);
        Fail();
        return false;
    }

    const int32_t total = litCount + distCount;
    int32_t i = 0;
    while (i < total) {
        if (bitCount_ < 15) PullBits();
        const uint32_t entry = tables_[LowBits(bitBuffer_, clBits)];
        if ((entry & 0xFFu) == 0) {
            WriteLog("[TQInflate]ハフマンコードが異常 - %s\n", name_);
            Fail();
            return false;
        }
        bitBuffer_ >>= entry & 0xFFu;
        bitCount_ -= entry & 0xFFu;
        if (!CheckConsumed()) return false;
        const uint32_t symbol = entry >> 16;
        if (symbol < 16) {
            lengths_[i++] = uint8_t(symbol);
            continue;
        }
        uint32_t repeat = 0;
        uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0) {
                WriteLog("[TQInflate]ビット長のリピート値が異常 - %s\n", name_);
                Fail();
                return false;
            }
            if (!TakeBits(2, &v)) return false;
            repeat = 3 + v;
            value = lengths_[i - 1];
        } else if (symbol == 17) {
            if (!TakeBits(3, &v)) return false;
            repeat = 3 + v;
        } else {
            if (!TakeBits(7, &v)) return false;
            repeat = 11 + v;
        }
        if (int32_t(repeat) > total - i) {
            WriteLog("[TQInflate]ビット長のリピート値が異常 - %s\n", name_);
            Fail();
            return false;
        }
        memset(lengths_ + i, value, repeat);
        i += int32_t(repeat);
    }

    int32_t litUsed = 0;
    int32_t result = BuildInflateTable(lengths_, litCount, kSymbolEntries.lit, kLitBits, tables_, kTableEntries,
                                       symbols_, &litBits_, &litUsed);
    if (result == 0) {
        int32_t distUsed = 0;
        result = BuildInflateTable(lengths_ + litCount, distCount, kSymbolEntries.dist, kDistBits, tables_ + litUsed,
                                   kTableEntries - litUsed, symbols_, &distBits_, &distUsed);
        if (result == 1) {
            WriteLog("[TQInflate]距離のハフマンテーブルが異常 - %s\n", name_);
            Fail();
            return false;
        }
    } else if (result == 1) {
        WriteLog("[TQInflate]長さのハフマンテーブルが異常 - %s\n", name_);
        Fail();
        return false;
    }
    if (result == 2) {
        WriteLog("[TQInflate]ハフマンテーブルがバッファに収まらない\n");
        Fail();
        return false;
    }
    litTable_ = tables_;
    distTable_ = tables_ + litUsed;
    return true;
}

void TQInflateDecoder::CopyStored()
{
    uint8_t* const limit = window_ + kHistoryBytes + kDecodeBytes;
    while (storedLeft_ > 0 && out_ < limit) {
        if (bitCount_ >= 8) {
            // Whole bytes still in the bit buffer come first.
            if (bitCount_ - padBits_ < 8) {
                WriteLog("[TQInflate]ファイル読み込みエラー - %s\n", name_);
                Fail();
                return;
            }
            *out_++ = uint8_t(bitBuffer_);
            bitBuffer_ >>= 8;
            bitCount_ -= 8;
            --storedLeft_;
            continue;
        }
        // The bit buffer is empty (a stored block starts on a byte
        // boundary); drop the look-ahead bits of the last wide refill, which
        // describe the bytes about to be copied directly.
        bitBuffer_ = 0;
        const size_t space = size_t(limit - out_);
        if (in_ == inEnd_ && !inputEnded_ && storedLeft_ >= 16 && space >= 16) {
            // Large stored runs go from the input straight into the window.
            const int32_t want = int32_t(storedLeft_ < space ? storedLeft_ : space);
            const int32_t got = input_->ReadInput(out_, want);
            if (got > 0) {
                out_ += got;
                storedLeft_ -= uint32_t(got);
                continue;
            }
            inputEnded_ = true;
        }
        if (in_ == inEnd_ && !RefillInput()) {
            WriteLog("[TQInflate]ファイル読み込みエラー - %s\n", name_);
            Fail();
            return;
        }
        size_t n = size_t(inEnd_ - in_);
        if (n > storedLeft_) n = storedLeft_;
        if (n > size_t(limit - out_)) n = size_t(limit - out_);
        memcpy(out_, in_, n);
        out_ += n;
        in_ += n;
        storedLeft_ -= uint32_t(n);
    }
    if (storedLeft_ == 0) state_ = lastBlock_ ? kStateEnd : kStateBlockHeader;
}

// The stored block's bytes straight into dest (up to capacity, with the
// CRC while they are in the cache): those left in the bit buffer and the
// input buffer, then the rest read from the input into dest itself. Where
// dest has room behind the block, the read takes the next block's header
// along; when that is a stored block's, it goes on here (its first bytes
// moved over the header), so a run of stored blocks costs one input read
// each and no header decoding through the bit reader. The window's history
// is the caller's (KeepHistory).
int32_t TQInflateDecoder::CopyStoredDirect(uint8_t* dest, int32_t capacity, uint32_t* crc)
{
    uint8_t* p = dest;
    uint8_t* const limit = dest + capacity;
    bool failed = false;
    uint32_t want = storedLeft_ < uint32_t(capacity) ? storedLeft_ : uint32_t(capacity);
    if (bitCount_ >= 8 && want > 0) {
        // The whole bytes left in the bit buffer (little-endian) first.
        uint32_t n = bitCount_ >> 3;
        if (n > want) n = want;
        if (bitCount_ < padBits_ + 8 * n) {
            failed = true;
        } else {
            memcpy(p, &bitBuffer_, n);
            p += n;
            bitBuffer_ = n < 8 ? bitBuffer_ >> (8 * n) : 0;
            bitCount_ -= 8 * n;
            want -= n;
        }
    }
    if (!failed && want > 0) {
        // As in CopyStored: the look-ahead bits of the last wide refill
        // describe the bytes copied below.
        bitBuffer_ = 0;
        uint32_t n = uint32_t(inEnd_ - in_);
        if (n > want) n = want;
        memcpy(p, in_, n);
        in_ += n;
        p += n;
    }
    storedLeft_ -= uint32_t(p - dest);
    if (crc != nullptr && p != dest) *crc = UpdateContainerCrc32(*crc, dest, size_t(p - dest));
    while (!failed && storedLeft_ > 0 && p < limit) {
        want = uint32_t(limit - p) < storedLeft_ ? uint32_t(limit - p) : storedLeft_;
        if (want < 16 || inputEnded_) {
            if (!RefillInput()) {
                failed = true;
                break;
            }
            const uint32_t n = uint32_t(inEnd_ - in_) < want ? uint32_t(inEnd_ - in_) : want;
            memcpy(p, in_, n);
            in_ += n;
            if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, p, n);
            p += n;
            storedLeft_ -= n;
            continue;
        }
        const bool withHeader =
            !lastBlock_ && want == storedLeft_ && limit - (p + want) >= kHeaderRefillBytes;
        const int32_t got = input_->ReadInput(p, int32_t(want) + (withHeader ? kHeaderRefillBytes : 0));
        if (got <= 0) {
            inputEnded_ = true;
            continue;
        }
        const uint32_t data = uint32_t(got) < want ? uint32_t(got) : want;
        if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, p, data);
        p += data;
        storedLeft_ -= data;
        if (uint32_t(got) <= want) continue;
        // What follows the block, at p: a stored block's header (final bit,
        // type 0, padding to the byte, LEN and its complement) with at most
        // LEN of its bytes behind it continues here; anything else goes to
        // the input buffer, for the bit reader.
        const uint32_t extra = uint32_t(got) - want;
        const uint32_t len = extra >= 5 ? uint32_t(p[1]) | (uint32_t(p[2]) << 8) : 0;
        const uint32_t nlen = extra >= 5 ? uint32_t(p[3]) | (uint32_t(p[4]) << 8) : 0;
        if (extra >= 5 && ((p[0] >> 1) & 3u) == 0 && len == (~nlen & 0xFFFFu) && len >= extra - 5) {
            lastBlock_ = (p[0] & 1u) != 0;
            const uint32_t first = extra - 5;
            memmove(p, p + 5, first);
            if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, p, first);
            p += first;
            storedLeft_ = len - first;
        } else {
            memcpy(inputBuffer_, p, extra);
            in_ = inputBuffer_;
            inEnd_ = inputBuffer_ + extra;
        }
    }
    if (failed) {
        WriteLog("[TQInflate]ファイル読み込みエラー - %s\n", name_);
        Fail();
    } else if (storedLeft_ == 0) {
        state_ = lastBlock_ ? kStateEnd : kStateBlockHeader;
        if (in_ == inEnd_) refillLimit_ = kHeaderRefillBytes;
    }
    return int32_t(p - dest);
}

// One literal, match or end of block through the careful bit reader: used
// for the last bytes of the input, where the wide refill cannot load.
bool TQInflateDecoder::DecodeSlowSymbol()
{
    PullBits();
    const uint32_t code = LowBits(bitBuffer_, litBits_);
    uint32_t e = litTable_[code];
    if (e & kEntrySub) {
        bitBuffer_ >>= e & 0xFFu;
        bitCount_ -= e & 0xFFu;
        e = litTable_[(e >> 16) + LowBits(bitBuffer_, (e >> 8) & 15u)];
    }
    if ((e & 0xFFu) == 0) {
        FailUnknownCode(code, e);
        return false;
    }
    bitBuffer_ >>= e & 0xFFu;
    bitCount_ -= e & 0xFFu;
    if (!CheckConsumed()) return false;
    if (e & kEntryLiteral) {
        *out_++ = uint8_t(e >> 16);
        return true;
    }
    if (e & kEntryEnd) {
        state_ = lastBlock_ ? kStateEnd : kStateBlockHeader;
        return true;
    }
    uint32_t extra;
    if (!TakeBits((e >> 8) & 15u, &extra)) return false;
    const uint32_t len = (e >> 16) + extra;

    PullBits();
    const uint32_t dcode = LowBits(bitBuffer_, distBits_);
    uint32_t d = distTable_[dcode];
    if (d & kEntrySub) {
        bitBuffer_ >>= d & 0xFFu;
        bitCount_ -= d & 0xFFu;
        d = distTable_[(d >> 16) + LowBits(bitBuffer_, (d >> 8) & 15u)];
    }
    if ((d & 0xFFu) == 0) {
        FailUnknownDistance(dcode, d);
        return false;
    }
    bitBuffer_ >>= d & 0xFFu;
    bitCount_ -= d & 0xFFu;
    if (!CheckConsumed()) return false;
    if (!TakeBits((d >> 8) & 15u, &extra)) return false;
    const uint32_t distance = (d >> 16) + extra;
    if (distance > uint32_t(out_ - valid_)) {
        FailUnknownDistance(distance, d);
        return false;
    }
    const uint8_t* src = out_ - distance;
    for (uint32_t k = 0; k < len; ++k) out_[k] = src[k];
    out_ += len;
    return true;
}

void TQInflateDecoder::DecodeCodes()
{
    uint8_t* const limit = window_ + kHistoryBytes + kDecodeBytes;
    while (state_ == kStateCodes && out_ < limit) {
        if (inEnd_ - in_ < 8) {
            if (RefillInput()) continue;
            if (!DecodeSlowSymbol()) return;
            continue;
        }

        // Fast loop: after each refill the bit buffer holds at least 56
        // bits, enough for a length, a distance and their extra bits
        // (15 + 5 + 15 + 13), or for three literals.
        uint64_t bb = bitBuffer_;
        uint32_t bc = bitCount_;
        const uint8_t* in = in_;
        uint8_t* out = out_;
        const uint8_t* const inFast = inEnd_ - 8;
        const uint32_t* const lit = litTable_;
        const uint32_t* const dist = distTable_;
        const uint32_t litMask = (1u << litBits_) - 1u;
        const uint32_t distMask = (1u << distBits_) - 1u;
        const uint8_t* const valid = valid_;
        uint32_t failCode = 0;
        uint32_t failEntry = 0;
        int32_t failKind = 0;  // 1 unknown code, 2 unknown distance

        while (out < limit && in <= inFast) {
            bb |= Load64(in) << bc;
            in += (63 - bc) >> 3;
            bc |= 56;

            uint32_t e = lit[uint32_t(bb) & litMask];
            if (e & kEntryLiteral) {
                bb >>= e & 0xFFu;
                bc -= e & 0xFFu;
                *out++ = uint8_t(e >> 16);
                e = lit[uint32_t(bb) & litMask];
                if (e & kEntryLiteral) {
                    bb >>= e & 0xFFu;
                    bc -= e & 0xFFu;
                    *out++ = uint8_t(e >> 16);
                    e = lit[uint32_t(bb) & litMask];
                    if (e & kEntryLiteral) {
                        bb >>= e & 0xFFu;
                        bc -= e & 0xFFu;
                        *out++ = uint8_t(e >> 16);
                    }
                }
                continue;
            }
            const uint32_t code = uint32_t(bb) & litMask;
            if (e & kEntrySub) {
                bb >>= e & 0xFFu;
                bc -= e & 0xFFu;
                e = lit[(e >> 16) + LowBits(bb, (e >> 8) & 15u)];
                if (e & kEntryLiteral) {
                    bb >>= e & 0xFFu;
                    bc -= e & 0xFFu;
                    *out++ = uint8_t(e >> 16);
                    continue;
                }
            }
            if ((e & 0xFFu) == 0) {
                failKind = 1;
                failCode = code;
                failEntry = e;
                break;
            }
            bb >>= e & 0xFFu;
            bc -= e & 0xFFu;
            if (e & kEntryEnd) {
                state_ = lastBlock_ ? kStateEnd : kStateBlockHeader;
                break;
            }
            uint32_t extra = (e >> 8) & 15u;
            const uint32_t len = (e >> 16) + LowBits(bb, extra);
            bb >>= extra;
            bc -= extra;

            const uint32_t dcode = uint32_t(bb) & distMask;
            uint32_t d = dist[dcode];
            if (d & kEntrySub) {
                bb >>= d & 0xFFu;
                bc -= d & 0xFFu;
                d = dist[(d >> 16) + LowBits(bb, (d >> 8) & 15u)];
            }
            if ((d & 0xFFu) == 0) {
                failKind = 2;
                failCode = dcode;
                failEntry = d;
                break;
            }
            bb >>= d & 0xFFu;
            bc -= d & 0xFFu;
            extra = (d >> 8) & 15u;
            const uint32_t distance = (d >> 16) + LowBits(bb, extra);
            bb >>= extra;
            bc -= extra;
            if (distance > uint32_t(out - valid)) {
                failKind = 2;
                failCode = distance;
                failEntry = d;
                break;
            }
            out = CopyMatch(out, distance, len);
        }

        bitBuffer_ = bb;
        bitCount_ = bc;
        in_ = in;
        out_ = out;
        if (failKind == 1) {
            FailUnknownCode(failCode, failEntry);
            return;
        }
        if (failKind == 2) {
            FailUnknownDistance(failCode, failEntry);
            return;
        }
    }
}
