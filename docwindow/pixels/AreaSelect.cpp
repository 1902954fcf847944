// Colour and flood selection into the area mask, and its edge smoothing.
#include "docwindow/pixels/AreaSelect.h"

#include <stdlib.h>
#include <string.h>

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

// The pending seeds of the flood, first in first out, growing as needed.
class SeedQueue {
public:
    ~SeedQueue() { free(items_); }
    bool Push(int32_t x, int32_t y)
    {
        if (count_ == capacity_ && !Grow()) return false;
        int32_t* slot = items_ + 2 * ((head_ + count_) % capacity_);
        slot[0] = x;
        slot[1] = y;
        ++count_;
        return true;
    }
    bool Pop(int32_t& x, int32_t& y)
    {
        if (count_ == 0) return false;
        x = items_[2 * head_];
        y = items_[2 * head_ + 1];
        head_ = (head_ + 1) % capacity_;
        --count_;
        return true;
    }

private:
    bool Grow()
    {
        const size_t grown = capacity_ ? static_cast<size_t>(capacity_) * 2 : 1024;
        if (grown > static_cast<size_t>(INT32_MAX / 2)) return false;
        int32_t* items = static_cast<int32_t*>(malloc(grown * 2 * sizeof(int32_t)));
        if (!items) return false;
        for (int32_t i = 0; i < count_; ++i) {
            const int32_t* from = items_ + 2 * ((head_ + i) % capacity_);
            items[2 * i] = from[0];
            items[2 * i + 1] = from[1];
        }
        free(items_);
        items_ = items;
        capacity_ = static_cast<int32_t>(grown);
        head_ = 0;
        return true;
    }

    int32_t* items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t head_ = 0;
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

bool SimilarColor::Matches(const TQColor64& p) const
{
    if (raw_) {
        return abs(p.r - seed_.r) <= tolerance_ && abs(p.g - seed_.g) <= tolerance_ &&
               abs(p.b - seed_.b) <= tolerance_ && abs(p.a - seed_.a) <= tolerance_;
    }
    if ((p.a == 0) != (seed_.a == 0)) return false;
    const uint32_t a = p.a;
    const int32_t r = static_cast<int32_t>(p.r * a / 65280), g = static_cast<int32_t>(p.g * a / 65280),
                  b = static_cast<int32_t>(p.b * a / 65280);
    return abs(r - r_) <= tolerance_ && abs(g - g_) <= tolerance_ && abs(b - b_) <= tolerance_;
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

bool FloodSimilarPixels(AreaMask& mask, const TQColor64* source, int32_t x, int32_t y, const SimilarColor& test,
                        const SelectionLimit* limit)
{
    const int32_t w = mask.width, h = mask.height;
    if (x < 0 || y < 0 || x >= w || y >= h) return true;
    mask.bounds = VMRect(x, y, x + 1, y + 1);
    mask.plane[static_cast<size_t>(y) * w + x] = 0;
    auto qualifies = [&](int32_t px, int32_t py) {
        const size_t i = static_cast<size_t>(py) * w + px;
        return mask.plane[i] == 0 && test.Matches(source[i]) && (!limit || limit->Allows(w, px, py));
    };

    SeedQueue queue;
    if (!queue.Push(x, y)) return false;
    int32_t sx, sy;
    while (queue.Pop(sx, sy)) {
        Grow(mask, sx, sy);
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
        for (int32_t ny = sy - 1; ny <= sy + 1; ny += 2) {
            if (ny < 0 || ny >= h) continue;
            Grow(mask, left, ny);
            bool previous = false;
            for (int32_t px = left; px <= right; ++px) {
                const bool q = qualifies(px, ny);
                if (q && !previous && !queue.Push(px, ny)) return false;
                previous = q;
            }
        }
    }
    return true;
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
