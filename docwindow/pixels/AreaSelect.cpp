// Colour and flood selection into the area mask, and its edge smoothing.
#include "docwindow/pixels/AreaSelect.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The flood's joins across rows are also compiled for the population count
// instruction, chosen at run time, where the build may not assume it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define TQ_FLOOD_POPCNT 1
#else
#define TQ_FLOOD_POPCNT 0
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
        // Four pixels a step: their sixteen channel answers packed into
        // bytes, four bits a pixel.
        for (; k + 4 <= count; k += 4) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k + 2));
            const __m128i d0 = _mm_or_si128(_mm_subs_epu16(v0, reference), _mm_subs_epu16(reference, v0));
            const __m128i d1 = _mm_or_si128(_mm_subs_epu16(v1, reference), _mm_subs_epu16(reference, v1));
            const __m128i n0 = _mm_cmpeq_epi16(_mm_subs_epu16(d0, within), zero);
            const __m128i n1 = _mm_cmpeq_epi16(_mm_subs_epu16(d1, within), zero);
            const uint32_t near = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(n0, n1)));
            if (raw_ || clear || (near & 0x8888u) == 0x8888u) {
                // All four decided by the distances: a pixel matches with
                // its four bits set.
                const uint32_t all = near & (near >> 1) & (near >> 2) & (near >> 3);
                const uint64_t quad = (all & 1u) | ((all >> 3) & 2u) | ((all >> 6) & 4u) | ((all >> 9) & 8u);
                bits |= quad << k;
                continue;
            }
            for (int32_t j = 0; j < 4; ++j) {
                const uint32_t lanes = (near >> (4 * j)) & 0xFu;
                const TQColor64& p = pixels[k + j];
                const bool match = (lanes & 8u) ? lanes == 0xFu : p.a != 0 && Matches(p);
                bits |= static_cast<uint64_t>(match) << (k + j);
            }
        }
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

// The set bits of a word (without the instruction where the build may not
// assume it, a library call would be slower than these steps).
inline uint32_t CountBits(uint64_t v)
{
#if defined(__POPCNT__)
    return static_cast<uint32_t>(__builtin_popcountll(v));
#else
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<uint32_t>((v * 0x0101010101010101ull) >> 56);
#endif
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

} // namespace

namespace {

// The flood as the selection describes it: each pixel it looks at is
// tested for its colour, and the mask is cleared where the bounds grow.
// Answers false when the seeds' memory runs out; stops (true, with
// pending seeds left) once it has looked at budget pixels or more.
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
    while (looked < budget && seeds.Pop(sx, sy)) {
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

// The region of a large flood found by labelling runs: each row's similar,
// allowed pixels become bits (the colour test a word at a time), the runs
// of set bits get numbers in scan order, and runs that touch across rows
// are joined in a union-find forest, so that every pixel is tested once
// and every run and every contact between rows costs a few word steps,
// however the region winds. The rows labelled start as those the pixel
// flood reached and grow, doubling, above or below while the seed's runs
// touch the first or last row labelled, so a region that ends costs the
// rows it spans (and as many again at most), not the whole canvas.
class RunFlood {
public:
    RunFlood(AreaMask& mask, const TQColor64* source, const SimilarColor& test, const SelectionLimit* limit)
        : mask_(mask), source_(source), test_(test), limit_(limit), w_(mask.width), h_(mask.height),
          words_((mask.width + 63) / 64)
    {
        const size_t rows = static_cast<size_t>(h_);
        bits_ = static_cast<uint64_t*>(malloc(static_cast<size_t>(words_) * rows * sizeof(uint64_t)));
        base_ = static_cast<uint32_t*>(malloc(rows * sizeof(uint32_t)));
        runs_ = static_cast<uint32_t*>(malloc(rows * sizeof(uint32_t)));
    }
    ~RunFlood()
    {
        free(bits_);
        free(base_);
        free(runs_);
        free(parent_);
    }
    RunFlood(const RunFlood&) = delete;
    RunFlood& operator=(const RunFlood&) = delete;

    // The region around the seed (x, y), which the pixel flood has found
    // similar and allowed, into the mask over the region's bounds grown by
    // a pixel. False when memory runs out (before the mask changed).
    bool Flood(int32_t x, int32_t y)
    {
        if (!bits_ || !base_ || !runs_) return false;
        // The rows the pixel flood reached, then more while the seed's
        // region reaches the first or the last of them.
        int32_t top = mask_.bounds.top, bottom = mask_.bounds.bottom;
        if (!Label(top)) return false;
        for (int32_t row = top + 1; row < bottom; ++row) {
            if (!Label(row)) return false;
            Connect(row, row - 1);
        }
        if (!((Row(y)[x >> 6] >> (x & 63)) & 1)) {
            // The seed itself does not join (the pixel flood took no step).
            mask_.plane[static_cast<size_t>(y) * w_ + x] = 0;
            return true;
        }
        const uint32_t seed = RunAt(x, y);
        for (;;) {
            const uint32_t root = Find(seed);
            const bool up = top > 0 && Touches(top, root);
            const bool down = bottom < h_ && Touches(bottom - 1, root);
            if (!up && !down) break;
            const int32_t more = bottom - top > 64 ? bottom - top : 64;
            if (up) {
                const int32_t to = top - more > 0 ? top - more : 0;
                for (int32_t row = top - 1; row >= to; --row) {
                    if (!Label(row)) return false;
                    Connect(row, row + 1);
                }
                top = to;
            }
            if (down) {
                const int32_t to = bottom + more < h_ ? bottom + more : h_;
                for (int32_t row = bottom; row < to; ++row) {
                    if (!Label(row)) return false;
                    Connect(row, row - 1);
                }
                bottom = to;
            }
        }
        Write(Find(seed), top, bottom);
        return true;
    }

private:
    uint64_t* Row(int32_t y) const { return bits_ + static_cast<size_t>(y) * words_; }

    // The first pixels of the runs of a word, given the word before it.
    static uint64_t Starts(uint64_t v, uint64_t before) { return v & ~((v << 1) | (before >> 63)); }

    // The similar, allowed pixels of row y into its bits, and numbers for
    // its runs. False when the runs' memory runs out.
    bool Label(int32_t y)
    {
        uint64_t* bits = Row(y);
        const TQColor64* pixels = source_ + static_cast<size_t>(y) * w_;
        uint64_t before = 0;
        uint32_t runs = 0;
        for (int32_t k = 0; k < words_; ++k) {
            const int32_t px = 64 * k;
            const int32_t n = w_ - px < 64 ? w_ - px : 64;
            uint64_t v = test_.MatchBits(pixels + px, n);
            if (limit_ && v) v &= Allowed(y, px, n);
            bits[k] = v;
            runs += CountBits(Starts(v, before));
            before = v;
        }
        if (runs > UINT32_MAX / 2 - count_) return false;
        if (count_ + runs > capacity_ && !Reserve(static_cast<uint64_t>(count_) + runs)) return false;
        base_[y] = count_;
        runs_[y] = runs;
        for (uint32_t i = 0; i < runs; ++i) parent_[count_ + i] = count_ + i;
        count_ += runs;
        return true;
    }

    // Room for need runs: at first for as many as the canvas can hold (the
    // pages not reached cost nothing), else doubling.
    bool Reserve(uint64_t need)
    {
        const uint64_t most = static_cast<uint64_t>(h_) * ((w_ + 1) / 2);
        if (capacity_ == 0 && most <= UINT32_MAX / 2 && most <= SIZE_MAX / sizeof(uint32_t)) {
            parent_ = static_cast<uint32_t*>(malloc(static_cast<size_t>(most) * sizeof(uint32_t)));
            capacity_ = parent_ ? static_cast<uint32_t>(most) : 0;
            if (capacity_ >= need) return true;
        }
        uint64_t grown = capacity_ ? static_cast<uint64_t>(capacity_) * 2 : 65536;
        while (grown < need) grown *= 2;
        if (grown > UINT32_MAX / 2) grown = UINT32_MAX / 2;
        if (grown < need || grown > SIZE_MAX / sizeof(uint32_t)) return false;
        uint32_t* parent = static_cast<uint32_t*>(realloc(parent_, static_cast<size_t>(grown) * sizeof(uint32_t)));
        if (!parent) return false;
        parent_ = parent;
        capacity_ = static_cast<uint32_t>(grown);
        return true;
    }

    // The pixels px .. px + n - 1 of row y the limit allows, as bits.
    uint64_t Allowed(int32_t y, int32_t px, int32_t n) const
    {
        const VMRect& b = limit_->bounds;  // inclusive
        if (y < b.top || y > b.bottom) return 0;
        const int32_t from = b.left > px ? b.left - px : 0;
        const int32_t to = b.right - px < n - 1 ? b.right - px : n - 1;
        const uint8_t* plane = limit_->plane + static_cast<size_t>(y) * w_ + px;
        uint64_t bits = 0;
        for (int32_t j = from; j <= to; ++j) bits |= static_cast<uint64_t>(plane[j] != 0) << j;
        return bits;
    }

    // The number of the run of row y that holds the set pixel x.
    uint32_t RunAt(int32_t x, int32_t y) const
    {
        const uint64_t* bits = Row(y);
        uint32_t before = 0;
        const int32_t k = x >> 6;
        for (int32_t j = 0; j < k; ++j) before += CountBits(Starts(bits[j], j ? bits[j - 1] : 0));
        const uint64_t starts = Starts(bits[k], k ? bits[k - 1] : 0) & BitsUpTo(x & 63);
        return base_[y] + before + CountBits(starts) - 1;
    }

    uint32_t Find(uint32_t run)
    {
        while (parent_[run] != run) {
            parent_[run] = parent_[parent_[run]];
            run = parent_[run];
        }
        return run;
    }

    // Joins each run of row y, labelled just now, with the runs of row ny
    // (labelled before) it touches: one join for each stretch of pixels
    // set in both rows. The count of bits is an instruction where the
    // processor has it (most of the work here is counting the runs before
    // each contact).
    void Connect(int32_t y, int32_t ny)
    {
#if TQ_FLOOD_POPCNT
        static const bool popcnt = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("popcnt") != 0;
        }();
        if (popcnt) {
            ConnectCounting(y, ny);
            return;
        }
#endif
        ConnectRows<false>(y, ny);
    }
#if TQ_FLOOD_POPCNT
    __attribute__((target("popcnt"))) void ConnectCounting(int32_t y, int32_t ny) { ConnectRows<true>(y, ny); }
#endif

    template <bool kInstruction>
    static inline __attribute__((always_inline)) uint32_t Count(uint64_t v)
    {
        return kInstruction ? static_cast<uint32_t>(__builtin_popcountll(v)) : CountBits(v);
    }

    template <bool kInstruction>
    inline __attribute__((always_inline)) void ConnectRows(int32_t y, int32_t ny)
    {
        const uint64_t* a = Row(y);
        const uint64_t* b = Row(ny);
        // The numbers of the next runs to start in either row.
        uint32_t nextA = base_[y], nextB = base_[ny];
        uint64_t beforeA = 0, beforeB = 0, beforeBoth = 0;
        // The run of row y joined last and its root then.
        uint32_t last = UINT32_MAX, lastRoot = 0;
        for (int32_t k = 0; k < words_; ++k) {
            const uint64_t va = a[k], vb = b[k], both = va & vb;
            const uint64_t startsA = Starts(va, beforeA), startsB = Starts(vb, beforeB);
            uint64_t contacts = Starts(both, beforeBoth);
            while (contacts) {
                // The bits up to the contact, it included.
                const uint64_t upTo = contacts ^ (contacts - 1);
                const uint32_t run = nextA + Count<kInstruction>(startsA & upTo) - 1;
                const uint32_t rb = Find(nextB + Count<kInstruction>(startsB & upTo) - 1);
                if (run != last) {
                    // A run's first contact (they come in order): it is
                    // still a tree of its own, and newer than every run of
                    // the row labelled before it.
                    parent_[run] = rb;
                    last = run;
                    lastRoot = rb;
                } else {
                    // The older root stays the root.
                    const uint32_t ra = Find(lastRoot);
                    if (ra < rb) parent_[rb] = ra;
                    if (rb < ra) parent_[ra] = rb;
                    lastRoot = ra < rb ? ra : rb;
                }
                contacts &= contacts - 1;
            }
            nextA += Count<kInstruction>(startsA);
            nextB += Count<kInstruction>(startsB);
            beforeA = va;
            beforeB = vb;
            beforeBoth = both;
        }
    }

    // Whether a run of row y is in the tree of root.
    bool Touches(int32_t y, uint32_t root)
    {
        for (uint32_t i = 0; i < runs_[y]; ++i)
            if (Find(base_[y] + i) == root) return true;
        return false;
    }

    // The runs in the tree of root as the region: the bits of each row
    // labelled become the region's, and the mask is written over the
    // region's bounds grown by a pixel (within the canvas).
    void Write(uint32_t root, int32_t top, int32_t bottom)
    {
        int32_t left = INT32_MAX, right = -1, first = INT32_MAX, last = -1;
        for (int32_t y = top; y < bottom; ++y) {
            uint64_t* bits = Row(y);
            if (runs_[y] == 0) continue;
            uint32_t run = base_[y];
            uint64_t before = 0, carry = 0, any = 0;
            for (int32_t k = 0; k < words_; ++k) {
                const uint64_t v = bits[k];
                uint64_t starts = Starts(v, before), chosen = 0;
                while (starts) {
                    chosen |= static_cast<uint64_t>(Find(run) == root) << LowestBit(starts);
                    ++run;
                    starts &= starts - 1;
                }
                before = v;
                // Adding the first pixel of a run to the row's bits clears
                // the run (the carry runs through it): what the sum cleared
                // is the chosen runs.
                const uint64_t sum = v + chosen;
                const uint64_t total = sum + carry;
                carry = (sum < v) | (total < sum);
                const uint64_t region = v & ~total;
                bits[k] = region;
                if (region) {
                    const int32_t lo = 64 * k + LowestBit(region), hi = 64 * k + HighestBit(region);
                    if (lo < left) left = lo;
                    if (hi > right) right = hi;
                }
                any |= region;
            }
            if (any) {
                if (y < first) first = y;
                last = y;
            }
        }
        VMRect& b = mask_.bounds;
        b = VMRect(left > 0 ? left - 1 : 0, first > 0 ? first - 1 : 0, right + 2 < w_ ? right + 2 : w_,
                   last + 2 < h_ ? last + 2 : h_);
        for (int32_t y = b.top; y < b.bottom; ++y) {
            uint8_t* row = mask_.plane + static_cast<size_t>(y) * w_;
            const uint64_t* bits = Row(y);
            for (int32_t k = b.left >> 6; k <= (b.right - 1) >> 6; ++k) {
                const uint64_t v = bits[k];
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
    }

    AreaMask& mask_;
    const TQColor64* source_;
    const SimilarColor& test_;
    const SelectionLimit* limit_;
    int32_t w_;
    int32_t h_;
    int32_t words_;      // a row's
    uint64_t* bits_;     // the rows labelled: their pixels, then the region's
    uint32_t* base_;     // a labelled row's first run
    uint32_t* runs_;     // and how many it has
    uint32_t* parent_ = nullptr;  // each run's parent in the forest
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

} // namespace

bool FloodSimilarPixels(AreaMask& mask, const TQColor64* source, int32_t x, int32_t y, const SimilarColor& test,
                        const SelectionLimit* limit, int64_t pixelBudget)
{
    const int32_t w = mask.width, h = mask.height;
    if (x < 0 || y < 0 || x >= w || y >= h) return true;
    mask.bounds = VMRect(x, y, x + 1, y + 1);
    mask.plane[static_cast<size_t>(y) * w + x] = 0;
    SeedStack seeds;
    if (!seeds.Push(x, y)) return false;
    // A small flood stays with the pixels; one that has looked at more
    // than 64 rows' worth of pixels is found again by labelling runs (or,
    // without the memory for that, goes on with the pixels).
    const int64_t budget = pixelBudget < 0 ? static_cast<int64_t>(w) * 64 : pixelBudget;
    if (!FloodByPixels(mask, source, test, limit, seeds, budget)) return false;
    if (seeds.Empty()) return true;
    RunFlood runs(mask, source, test, limit);
    if (runs.Flood(x, y)) return true;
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
