// Colour and flood selection into the area mask, and its edge smoothing.
#include "docwindow/pixels/AreaSelect.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void ZeroRect(AreaMask& mask, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top) return;
    for (int32_t y = top; y < bottom; ++y) {
        memset(mask.plane + static_cast<size_t>(y) * mask.width + left, 0, static_cast<size_t>(right - left));
    }
}

inline void Grow(AreaMask& mask, int32_t x, int32_t y)
{
    VMRect& b = mask.bounds;
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return;
    GrowAreaBounds(mask, x, y);
}

// The pending seeds of the flood, growing as needed. The newest is taken
// first: the flood then stays near where it just was, which keeps a large
// region's reads in the cache. The region, its marks and its bounds do not
// depend on the order.
class SeedStack {
public:
    ~SeedStack() { free(items_); }
    bool Push(int32_t x, int32_t y)
    {
        if (count_ == capacity_ && !Grow()) return false;
        items_[2 * count_] = x;
        items_[2 * count_ + 1] = y;
        ++count_;
        return true;
    }
    bool Empty() const { return count_ == 0; }
    bool Pop(int32_t& x, int32_t& y)
    {
        if (count_ == 0) return false;
        --count_;
        x = items_[2 * count_];
        y = items_[2 * count_ + 1];
        return true;
    }

private:
    bool Grow()
    {
        const size_t grown = capacity_ ? static_cast<size_t>(capacity_) * 2 : 1024;
        if (grown > static_cast<size_t>(INT32_MAX / 2)) return false;
        int32_t* items = static_cast<int32_t*>(realloc(items_, grown * 2 * sizeof(int32_t)));
        if (!items) return false;
        items_ = items;
        capacity_ = static_cast<int32_t>(grown);
        return true;
    }

    int32_t* items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

} // namespace

void GrowAreaBounds(AreaMask& mask, int32_t x, int32_t y)
{
    if (mask.width <= 0 || mask.height <= 0) return;
    if (x < 0) x = 0;
    if (x > mask.width - 1) x = mask.width - 1;
    if (y < 0) y = 0;
    if (y > mask.height - 1) y = mask.height - 1;
    VMRect& b = mask.bounds;
    if (b.right <= b.left || b.bottom <= b.top) {
        b = VMRect(x, y, x + 1, y + 1);
        mask.plane[static_cast<size_t>(y) * mask.width + x] = 0;
        return;
    }
    if (x < b.left) {
        ZeroRect(mask, x, b.top, b.left, b.bottom);
        b.left = x;
    }
    if (x >= b.right) {
        ZeroRect(mask, b.right, b.top, x + 1, b.bottom);
        b.right = x + 1;
    }
    if (y < b.top) {
        ZeroRect(mask, b.left, y, b.right, b.top);
        b.top = y;
    }
    if (y >= b.bottom) {
        ZeroRect(mask, b.left, b.bottom, b.right, y + 1);
        b.bottom = y + 1;
    }
}

void ClearAreaMask(AreaMask& mask, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right < 0 || right > mask.width) right = mask.width;
    if (bottom < 0 || bottom > mask.height) bottom = mask.height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    ZeroRect(mask, left, top, right, bottom);
}

// ---------------------------------------------------------------------------
// The colour test

SimilarColor::SimilarColor(const TQColor64& seed, int32_t tolerance) : seed_(seed), tolerance_(tolerance)
{
    r_ = static_cast<int32_t>(static_cast<uint32_t>(seed.r) * seed.a / 65280);
    g_ = static_cast<int32_t>(static_cast<uint32_t>(seed.g) * seed.a / 65280);
    b_ = static_cast<int32_t>(static_cast<uint32_t>(seed.b) * seed.a / 65280);
    raw_ = r_ < 512 && g_ < 512 && b_ < 512 && seed.a >= 512;
}

// Each channel's distance from the seed's against the tolerance, two pixels
// a vector. The raw test is that. In the premultiplied one an opaque
// pixel's channels are their premultiplied values (so the colour against
// the premultiplied seed and the alpha against full, at distance 0, decide
// it) and a transparent one's are 0 (it matches exactly when the seed is
// transparent too); only the pixels between take the exact test.
uint64_t SimilarColor::MatchBits(const TQColor64* pixels, int32_t count) const
{
    uint64_t bits = 0;
    int32_t k = 0;
#if defined(__SSE2__)
    // A negative tolerance matches the seed's own colour alone, and a seed
    // above full premultiplies to more than a channel holds: the exact test
    // below.
    if (tolerance_ >= 0 && r_ <= 65535 && g_ <= 65535 && b_ <= 65535) {
        const int16_t t = static_cast<int16_t>(tolerance_ > 65535 ? 65535 : tolerance_);
        const bool clear = !raw_ && seed_.a == 0;
        int16_t ref[4], allowed[4];
        if (raw_) {
            const uint16_t channels[4] = {seed_.r, seed_.g, seed_.b, seed_.a};
            for (int32_t c = 0; c < 4; ++c) {
                ref[c] = static_cast<int16_t>(channels[c]);
                allowed[c] = t;
            }
        } else {
            // A transparent seed: a pixel matches when its alpha is 0.
            const int32_t channels[3] = {r_, g_, b_};
            for (int32_t c = 0; c < 3; ++c) {
                ref[c] = static_cast<int16_t>(clear ? 0 : channels[c]);
                allowed[c] = clear ? static_cast<int16_t>(-1) : t;
            }
            ref[3] = static_cast<int16_t>(clear ? 0 : 65280);
            allowed[3] = 0;
        }
        const __m128i reference = _mm_set_epi16(ref[3], ref[2], ref[1], ref[0], ref[3], ref[2], ref[1], ref[0]);
        const __m128i within = _mm_set_epi16(allowed[3], allowed[2], allowed[1], allowed[0], allowed[3], allowed[2],
                                             allowed[1], allowed[0]);
        const __m128i zero = _mm_setzero_si128();
        for (; k + 2 <= count; k += 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k));
            const __m128i distance = _mm_or_si128(_mm_subs_epu16(v, reference), _mm_subs_epu16(reference, v));
            const uint32_t near =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(distance, within), zero)));
            // Both pixels decided by the distances (the raw test, a clear
            // seed, or both alphas near): set without a branch on the
            // answers, which change from pixel to pixel along edges.
            const bool decided = raw_ || clear || (near & 0xC0C0u) == 0xC0C0u;
            if (decided) {
                const uint64_t pair = static_cast<uint64_t>((near & 0xFFu) == 0xFFu) |
                                      (static_cast<uint64_t>((near >> 8) == 0xFFu) << 1);
                bits |= pair << k;
                continue;
            }
            for (int32_t j = 0; j < 2; ++j) {
                const uint32_t lanes = (near >> (8 * j)) & 0xFFu;
                const TQColor64& p = pixels[k + j];
                bool match;
                if (raw_ || clear || (lanes & 0xC0u) == 0xC0u) {
                    match = lanes == 0xFFu;  // decided by the distances
                } else {
                    match = p.a != 0 && Matches(p);  // transparent: never with an opaque seed
                }
                bits |= static_cast<uint64_t>(match) << (k + j);
            }
        }
    }
#endif
    for (; k < count; ++k) bits |= static_cast<uint64_t>(Matches(pixels[k])) << k;
    return bits;
}

// ---------------------------------------------------------------------------
// Colour and flood selection

void SelectSimilarPixels(AreaMask& mask, const TQColor64* source, const VMRect& rect, const SimilarColor& test,
                         const SelectionLimit* limit)
{
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > mask.width) r.right = mask.width;
    if (r.bottom > mask.height) r.bottom = mask.height;
    mask.bounds = r;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const int32_t w = mask.width;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = mask.plane + static_cast<size_t>(y) * w;
        const TQColor64* pixels = source + static_cast<size_t>(y) * w;
        for (int32_t x = r.left; x < r.right; ++x) {
            const bool marked = test.Matches(pixels[x]) && (!limit || limit->Allows(w, x, y));
            row[x] = marked ? 255 : 0;
        }
    }
}

namespace {

inline int32_t LowestBit(uint64_t v)
{
    return __builtin_ctzll(v);
}

inline int32_t HighestBit(uint64_t v)
{
    return 63 - __builtin_clzll(v);
}

// Bits 0..n of a word.
inline uint64_t BitsUpTo(int32_t n)
{
    return n >= 63 ? ~uint64_t(0) : (uint64_t(1) << (n + 1)) - 1;
}

// The 64 bits of a word as 64 bytes, 255 for a set bit and 0 for a clear
// one, bit k into out[k].
inline void BitsToBytes(uint64_t v, uint8_t* out)
{
#if defined(__SSE2__)
    // Each byte of sixteen bits spread over eight bytes, each byte keeping
    // its own bit, then 0 or 255.
    const __m128i which = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    for (int32_t k = 0; k < 64; k += 16) {
        __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>((v >> k) & 0xFFFF));
        bytes = _mm_unpacklo_epi8(bytes, bytes);
        bytes = _mm_unpacklo_epi16(bytes, bytes);
        bytes = _mm_unpacklo_epi32(bytes, bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_cmpeq_epi8(_mm_and_si128(bytes, which), which));
    }
#else
    for (int32_t k = 0; k < 64; ++k) out[k] = (v >> k) & 1 ? 255 : 0;
#endif
}

// One bit a pixel, zeroed, in tiles of 64 x 8 pixels: the eight words of a
// tile (64 columns of eight rows) lie together in one cache line, so that
// the flood's steps up and down mostly stay in memory it has just read.
// Pixel x of row y is bit x % 64 of the row's word x / 64; a row's words
// hold none of another row's pixels, and the bits past the width stay 0.
class TileBits {
public:
    TileBits(int32_t width, int32_t height)
        : width_(width), words_((width + 63) / 64),
          bits_(static_cast<uint64_t*>(calloc(static_cast<size_t>(words_) * ((height + 7) / 8) * 8, sizeof(uint64_t))))
    {
    }
    ~TileBits() { free(bits_); }
    TileBits(const TileBits&) = delete;
    TileBits& operator=(const TileBits&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    int32_t Words() const { return words_; }
    uint64_t& Word(int32_t y, int32_t k) const
    {
        return bits_[((static_cast<size_t>(y >> 3) * words_ + static_cast<size_t>(k)) << 3) + (y & 7)];
    }
    bool Get(int32_t x, int32_t y) const { return (Word(y, x >> 6) >> (x & 63)) & 1u; }
    void Set(int32_t x, int32_t y) { Word(y, x >> 6) |= uint64_t(1) << (x & 63); }
    void Clear(int32_t x, int32_t y) { Word(y, x >> 6) &= ~(uint64_t(1) << (x & 63)); }

    // Clears the bits from .. to (both included) of row y.
    void ClearRange(int32_t y, int32_t from, int32_t to)
    {
        for (int32_t k = from >> 6; k <= to >> 6; ++k) Word(y, k) &= ~Mask(k, from, to);
    }
    // The first pixel of the run of set bits of row y that holds x (set).
    int32_t RunStart(int32_t y, int32_t x) const
    {
        int32_t k = x >> 6;
        uint64_t zeros = ~Word(y, k) & BitsUpTo(x & 63);
        for (;;) {
            if (zeros) return (k << 6) + HighestBit(zeros) + 1;
            if (k == 0) return 0;
            zeros = ~Word(y, --k);
        }
    }
    // The last pixel of that run.
    int32_t RunEnd(int32_t y, int32_t x) const
    {
        int32_t k = x >> 6;
        uint64_t zeros = ~Word(y, k) & ~((x & 63) ? BitsUpTo((x & 63) - 1) : 0);
        for (;;) {
            if (zeros) return (k << 6) + LowestBit(zeros) - 1;
            if (k == words_ - 1) return width_ - 1;
            zeros = ~Word(y, ++k);
        }
    }
    // Calls visit (answering false to stop) with the first pixel of each
    // run of set bits of row y within from .. to; false when visit stopped.
    template <typename Visit>
    bool ForEachRunStart(int32_t y, int32_t from, int32_t to, Visit visit) const
    {
        uint64_t previous = 0;
        for (int32_t k = from >> 6; k <= to >> 6; ++k) {
            const uint64_t v = Word(y, k) & Mask(k, from, to);
            uint64_t starts = v & ~((v << 1) | (previous >> 63));
            while (starts) {
                if (!visit((k << 6) + LowestBit(starts))) return false;
                starts &= starts - 1;
            }
            previous = v;
        }
        return true;
    }
    // The bits of word k that lie within the pixels from .. to.
    static uint64_t Mask(int32_t k, int32_t from, int32_t to)
    {
        const int32_t lo = k == (from >> 6) ? (from & 63) : 0;
        const int32_t hi = k == (to >> 6) ? (to & 63) : 63;
        return BitsUpTo(hi) & ~(lo > 0 ? BitsUpTo(lo - 1) : 0);
    }

private:
    int32_t width_;
    int32_t words_;  // a row's
    uint64_t* bits_;
};

} // namespace

namespace {

// The flood as the selection describes it: each pixel it looks at is
// tested for its colour, and the mask is cleared where the bounds grow.
// Answers false when the seeds' memory runs out; stops (true, with
// pending seeds left) once it has looked at more than budget pixels.
bool FloodByPixels(AreaMask& mask, const TQColor64* source, const SimilarColor& test, const SelectionLimit* limit,
                   SeedStack& seeds, int64_t budget)
{
    const int32_t w = mask.width, h = mask.height;
    auto qualifies = [&](int32_t px, int32_t py) {
        const size_t i = static_cast<size_t>(py) * w + px;
        return mask.plane[i] == 0 && test.Matches(source[i]) && (!limit || limit->Allows(w, px, py));
    };
    int64_t looked = 0;
    int32_t sx, sy;
    while (looked <= budget && seeds.Pop(sx, sy)) {
        Grow(mask, sx, sy);
        ++looked;
        if (!qualifies(sx, sy)) continue;
        uint8_t* row = mask.plane + static_cast<size_t>(sy) * w;
        row[sx] = 255;
        int32_t left = sx, right = sx;
        while (left > 0) {
            Grow(mask, left - 1, sy);
            if (!qualifies(left - 1, sy)) break;
            row[--left] = 255;
        }
        while (right < w - 1) {
            Grow(mask, right + 1, sy);
            if (!qualifies(right + 1, sy)) break;
            row[++right] = 255;
        }
        looked += right - left + 2;
        for (int32_t ny = sy - 1; ny <= sy + 1; ny += 2) {
            if (ny < 0 || ny >= h) continue;
            Grow(mask, left, ny);
            bool previous = false;
            for (int32_t px = left; px <= right; ++px) {
                const bool q = qualifies(px, ny);
                if (q && !previous && !seeds.Push(px, ny)) return false;
                previous = q;
            }
            looked += right - left + 1;
        }
    }
    return true;
}

// The rest of a large flood over bits: the pixels that may join (one bit
// a pixel, found a row at a time when the flood first reaches the row) are
// flooded a run at a time with word operations, and the mask is written
// over the bounds at the end. It reads a bit a pixel instead of eight
// bytes and a mask byte, which keeps a large region fast wherever it
// winds. False when memory runs out (before anything changed).
bool FloodByBits(AreaMask& mask, const TQColor64* source, const SimilarColor& test, const SelectionLimit* limit,
                 SeedStack& seeds, bool& outOfSeeds)
{
    const int32_t w = mask.width, h = mask.height;
    // joinable: the pixels that may still join; similar: the similar
    // pixels of the rows found so far, so that the region is what of them
    // is no longer joinable (the flood only clears joinable bits).
    TileBits joinable(w, h), similar(w, h);
    uint8_t* rowsDone = static_cast<uint8_t*>(calloc(static_cast<size_t>(h), 1));
    if (!joinable.Valid() || !similar.Valid() || !rowsDone) {
        free(rowsDone);
        return false;
    }
    const int32_t words = joinable.Words();
    uint64_t seedValue, otherValue;
    memcpy(&seedValue, &test.Seed(), sizeof(seedValue));
    memcpy(&otherValue, source, sizeof(otherValue));
    uint64_t otherMatch = test.Matches(source[0]) ? 1 : 0;
    // The mask is valid within these bounds: what the pixel flood marked.
    const VMRect before = mask.bounds;

    // The seed's colour matches; another colour keeps the answer of the
    // last other colour tested until the colour changes.
    auto bitOf = [&](const TQColor64& pixel, int32_t px, int32_t py) -> uint64_t {
        uint64_t value;
        memcpy(&value, &pixel, sizeof(value));
        if (value != seedValue && value != otherValue) {
            otherValue = value;
            otherMatch = test.Matches(pixel) ? 1 : 0;
        }
        uint64_t bit = value == seedValue ? 1 : otherMatch;
        if (limit && bit && !limit->Allows(w, px, py)) bit = 0;
        return bit;
    };
    auto makeRow = [&](int32_t py) {
        rowsDone[py] = 1;
        const TQColor64* row = source + static_cast<size_t>(py) * w;
        for (int32_t k = 0; k < words; ++k) {
            const int32_t px = 64 * k;
            const int32_t n = w - px < 64 ? w - px : 64;
            uint64_t bits = 0;
            if (!limit) {
                // The colour test a word at a time.
                bits = test.MatchBits(row + px, n);
            } else {
                for (int32_t j = 0; j < n; ++j) bits |= bitOf(row[px + j], px + j, py) << j;
            }
            joinable.Word(py, k) = bits;
            similar.Word(py, k) = bits;
        }
        // What the pixel flood marked is no longer joinable.
        if (py >= before.top && py < before.bottom) {
            const uint8_t* plane = mask.plane + static_cast<size_t>(py) * w;
            for (int32_t x = before.left; x < before.right; ++x) {
                if (plane[x] == 255) similar.Set(x, py);
                if (plane[x] != 0) joinable.Clear(x, py);
            }
        }
    };
    // The bits of row py (within the plane) once found.
    auto computeRow = [&](int32_t py) {
        if (!rowsDone[py]) makeRow(py);
    };

    VMRect& b = mask.bounds;
    auto look = [&b](int32_t px, int32_t py) {
        if (px < b.left) b.left = px;
        if (px >= b.right) b.right = px + 1;
        if (py < b.top) b.top = py;
        if (py >= b.bottom) b.bottom = py + 1;
    };
    // What the runs looked at: each run, the pixels that stopped it and
    // the rows above and below it, whose box is that of the runs grown by
    // one pixel each way (within the plane).
    int32_t runsLeft = INT32_MAX, runsRight = -1, runsTop = INT32_MAX, runsBottom = -1;
    int32_t sx, sy;
    outOfSeeds = false;
    while (!outOfSeeds && seeds.Pop(sx, sy)) {
        computeRow(sy);
        if (!joinable.Get(sx, sy)) {
            look(sx, sy);
            continue;
        }
        const int32_t left = joinable.RunStart(sy, sx);
        const int32_t right = joinable.RunEnd(sy, sx);
        joinable.ClearRange(sy, left, right);
        if (left < runsLeft) runsLeft = left;
        if (right > runsRight) runsRight = right;
        if (sy < runsTop) runsTop = sy;
        if (sy > runsBottom) runsBottom = sy;
        for (int32_t ny = sy - 1; ny <= sy + 1 && !outOfSeeds; ny += 2) {
            if (ny < 0 || ny >= h) continue;
            computeRow(ny);
            outOfSeeds = !joinable.ForEachRunStart(ny, left, right, [&](int32_t x) { return seeds.Push(x, ny); });
        }
    }
    if (runsRight >= 0) {
        look(runsLeft > 0 ? runsLeft - 1 : runsLeft, runsTop > 0 ? runsTop - 1 : runsTop);
        look(runsRight < w - 1 ? runsRight + 1 : runsRight, runsBottom < h - 1 ? runsBottom + 1 : runsBottom);
    }
    // The region into the mask over its bounds (what could have joined but
    // was not reached is not part of it).
    // A row the bits never reached keeps what the pixel flood left, and
    // what the bounds grew by beside it is clear.
    for (int32_t py = b.top; py < b.bottom; ++py) {
        uint8_t* row = mask.plane + static_cast<size_t>(py) * w;
        if (!rowsDone[py]) {
            memset(row + b.left, 0, static_cast<size_t>(before.left - b.left));
            memset(row + before.right, 0, static_cast<size_t>(b.right - before.right));
            continue;
        }
        for (int32_t k = b.left >> 6; k <= (b.right - 1) >> 6; ++k) {
            const uint64_t v = similar.Word(py, k) & ~joinable.Word(py, k);
            const int32_t px = 64 * k;
            if (px >= b.left && px + 64 <= b.right) {
                if (v == 0 || v == ~uint64_t(0)) {
                    memset(row + px, v ? 255 : 0, 64);
                } else {
                    BitsToBytes(v, row + px);
                }
                continue;
            }
            const int32_t from = px > b.left ? px : b.left, to = px + 64 < b.right ? px + 64 : b.right;
            for (int32_t x = from; x < to; ++x) row[x] = (v >> (x & 63)) & 1 ? 255 : 0;
        }
    }
    free(rowsDone);
    return true;
}

} // namespace

bool FloodSimilarPixels(AreaMask& mask, const TQColor64* source, int32_t x, int32_t y, const SimilarColor& test,
                        const SelectionLimit* limit)
{
    const int32_t w = mask.width, h = mask.height;
    if (x < 0 || y < 0 || x >= w || y >= h) return true;
    mask.bounds = VMRect(x, y, x + 1, y + 1);
    mask.plane[static_cast<size_t>(y) * w + x] = 0;
    SeedStack seeds;
    if (!seeds.Push(x, y)) return false;
    // A small flood stays with the pixels; one that has looked at more
    // than 64 rows' worth of pixels goes on over bits (or, without the
    // memory for them, with the pixels).
    const int64_t budget = static_cast<int64_t>(w) * 64;
    if (!FloodByPixels(mask, source, test, limit, seeds, budget)) return false;
    if (seeds.Empty()) return true;
    bool outOfSeeds = false;
    if (FloodByBits(mask, source, test, limit, seeds, outOfSeeds)) return !outOfSeeds;
    return FloodByPixels(mask, source, test, limit, seeds, INT64_MAX);
}

// ---------------------------------------------------------------------------
// Smoothing

void SmoothAreaMask(AreaMask& mask, const VMRect& rect)
{
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > mask.width) r.right = mask.width;
    if (r.bottom > mask.height) r.bottom = mask.height;
    const int32_t w = mask.width;
    // The four orientations (a, b): (down, right), (right, up), (up, left),
    // (left, down).
    static const int32_t kOrientations[4][4] = {{0, 1, 1, 0}, {1, 0, 0, -1}, {0, -1, -1, 0}, {-1, 0, 0, 1}};
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            uint8_t& pixel = mask.plane[static_cast<size_t>(y) * w + x];
            if (pixel == 255) continue;
            auto full = [&](int32_t dx, int32_t dy) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < r.left || nx >= r.right || ny < r.top || ny >= r.bottom) return false;
                return mask.plane[static_cast<size_t>(ny) * w + nx] == 255;
            };
            int32_t best = 0;
            for (const int32_t* o : kOrientations) {
                const int32_t ax = o[0], ay = o[1], bx = o[2], by = o[3];
                const bool p = full(-bx, -by), q = full(-ax, -ay);
                int32_t score = 0;
                if (p && q) {
                    const bool sharp = (full(ax - bx, ay - by) && !full(2 * ax, 2 * ay)) ||
                                       (full(bx - ax, by - ay) && !full(2 * bx, 2 * by));
                    score = sharp ? 75 : 50;
                } else if (p) {
                    if (full(-ax - bx, -ay - by) && full(-2 * ax, -2 * ay)) score = full(ax, ay) ? 50 : 25;
                } else if (q) {
                    if (full(-ax - bx, -ay - by) && full(-2 * bx, -2 * by)) score = full(bx, by) ? 50 : 25;
                }
                if (score > best) best = score;
            }
            if (best > 0) pixel = static_cast<uint8_t>(best * 255 / 100);
        }
    }
}
