// Warp of a source rectangle onto a quadrilateral (free transform and
// rotation): every target pixel in the quadrilateral's box is mapped back
// through the bilinear patch of the four corners and sampled, with
// supersampling, nearest or bilinear reads and three ways of treating
// positions outside the sampling clip. This file sets the warp up, walks
// the target in tiles and holds the two-lane loops; the loops themselves
// are TQPixelWarpLoops_p.h (see TQPixelWarp_p.h for the sums).
#include <math.h>
#include <string.h>

#include <atomic>
#include <new>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"
#include "raster/pixels/TQPixelWarp_p.h"

#define TQ_WARP_LANES 2
#include "raster/pixels/TQPixelWarpLoops_p.h"

using namespace tqpixels;

namespace {

struct Vec {
    double x, y;
};

inline Vec Sub(Vec a, Vec b)
{
    return Vec{a.x - b.x, a.y - b.y};
}

// Unit vector; one shorter than 1e-6 gives the zero vector.
inline Vec Unit(Vec v)
{
    const double length = sqrt(v.x * v.x + v.y * v.y);
    if (length < 1e-6)
        return Vec{0.0, 0.0};
    return Vec{v.x / length, v.y / length};
}

// Which corner is the origin O, H (h = 1), I (i = 1) and the far corner F
// for each corner order.
const int kCornerOrders[3][4] = {{0, 1, 3, 2}, {0, 1, 2, 3}, {3, 0, 1, 2}};

// The columns [first, last) of target row y whose samples can lie inside
// the patch: a bilinear patch lies within the hull of its four corners, so
// the parts of the segments between the corners inside the band of the
// row's sample heights bound it; a pixel's samples reach `reach` to either side
// and a margin of one pixel covers the tolerance of the inside tests.
// Pixels outside had no sample inside and drew nothing, so skipping them
// changes no pixel.
void PatchRowSpan(const WarpPatch& patch, double y, double reach, int32_t boxLeft, int32_t boxRight, int32_t& first,
                  int32_t& last)
{
    const Vec c[4] = {Vec{patch.originX, patch.originY},
                      Vec{patch.originX + patch.aX, patch.originY + patch.aY},
                      Vec{patch.originX + patch.aX + patch.bX + patch.dX, patch.originY + patch.aY + patch.bY + patch.dY},
                      Vec{patch.originX + patch.bX, patch.originY + patch.bY}};
    const double low = y - reach - 1.0, high = y + reach + 1.0;
    double minX = 0.0, maxX = 0.0;
    bool any = false;
    for (int e = 0; e < 6; e++) {
        // Every segment between two corners (the edges and the diagonals:
        // the hull's edges are among them, whatever the corners' order),
        // cut to the band low..high.
        static const int kEnds[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
        const Vec p = c[kEnds[e][0]], q = c[kEnds[e][1]];
        double t0 = 0.0, t1 = 1.0;
        const double dy = q.y - p.y;
        if (dy == 0.0) {
            if (p.y < low || p.y > high)
                continue;
        } else {
            double ta = (low - p.y) / dy, tb = (high - p.y) / dy;
            if (ta > tb) {
                const double swap = ta;
                ta = tb;
                tb = swap;
            }
            t0 = fmax(t0, ta);
            t1 = fmin(t1, tb);
            if (!(t0 <= t1))
                continue;
        }
        const double xa = p.x + (q.x - p.x) * t0, xb = p.x + (q.x - p.x) * t1;
        const double lo = fmin(xa, xb), hi = fmax(xa, xb);
        minX = any ? fmin(minX, lo) : lo;
        maxX = any ? fmax(maxX, hi) : hi;
        any = true;
    }
    if (!any || !(minX == minX) || !(maxX == maxX)) {
        // No segment meets the band (or the corners are not numbers): keep
        // the whole row unless the band lies clear of every corner.
        first = boxLeft;
        last = boxRight;
        if (any)
            return;
        bool above = true, below = true;
        for (int k = 0; k < 4; k++) {
            above = above && c[k].y < low;
            below = below && c[k].y > high;
        }
        if (above || below)
            last = first;
        return;
    }
    const double from = floor(minX - reach - 1.0), to = floor(maxX + reach + 1.0) + 1.0;
    first = from > boxLeft ? (from < boxRight ? (int32_t)from : boxRight) : boxLeft;
    last = to < boxRight ? (to > boxLeft ? (int32_t)to : boxLeft) : boxRight;
    if (last < first)
        last = first;
}


const WarpLoops kLoops2 = {DrawTile};

// The loops in use; 0 until the first warp decides.
std::atomic<int32_t> g_lanes(0);

const WarpLoops* LoopsOfWidth(int32_t lanes)
{
    if (lanes == 2) return &kLoops2;
    if (lanes == 4) return GetAvx2WarpLoops();
    return nullptr;
}

const WarpLoops* CurrentLoops()
{
    int32_t lanes = g_lanes.load(std::memory_order_relaxed);
    if (lanes == 0) {
        lanes = GetAvx2WarpLoops() ? 4 : 2;
        g_lanes.store(lanes, std::memory_order_relaxed);
    }
    return LoopsOfWidth(lanes);
}

// The premultiplied pixels a tile's cache holds (256 KB).
const int32_t kCachePixels = 8192;

// h, i and the source position as affine functions of the sample position
// when the patch is a parallelogram (its cross term within 1e-7 of a pixel,
// which moves no sample by more than that) and so are the texture
// coordinates; false otherwise.
bool SetAffine(WarpSetup& s)
{
    const WarpPatch& p = s.patch;
    if (!(fabs(p.dX) <= 1e-7 && fabs(p.dY) <= 1e-7 && fabs(s.sdHI) <= 1e-12 && fabs(s.tdHI) <= 1e-12))
        return false;
    const double cross = p.crossBA;
    if (!(fabs(cross) >= 1e-6)) return false;
    // h = ((sx - ox) b.y - (sy - oy) b.x) / cross, i = ((sy - oy) a.x - (sx - ox) a.y) / cross.
    s.h.cx = p.bY / cross;
    s.h.cy = -p.bX / cross;
    s.h.c0 = (p.originY * p.bX - p.originX * p.bY) / cross;
    s.i.cx = -p.aY / cross;
    s.i.cy = p.aX / cross;
    s.i.c0 = (p.originX * p.aY - p.originY * p.aX) / cross;
    // The source position x = (s_O + s_dH h + s_dI i) map width + map left
    // (likewise y) in read units: 256 x - 127.5 bilinear, x nearest.
    const double scale = s.bilinear ? 256.0 : 1.0, shift = s.bilinear ? -127.5 : 0.0;
    s.x.cx = scale * (s.mapWidth * (s.sdH * s.h.cx + s.sdI * s.i.cx));
    s.x.cy = scale * (s.mapWidth * (s.sdH * s.h.cy + s.sdI * s.i.cy));
    s.x.c0 = scale * (s.mapWidth * (s.sO + s.sdH * s.h.c0 + s.sdI * s.i.c0) + s.mapLeft) + shift;
    s.y.cx = scale * (s.mapHeight * (s.tdH * s.h.cx + s.tdI * s.i.cx));
    s.y.cy = scale * (s.mapHeight * (s.tdH * s.h.cy + s.tdI * s.i.cy));
    s.y.c0 = scale * (s.mapHeight * (s.tO + s.tdH * s.h.c0 + s.tdI * s.i.c0) + s.mapTop) + shift;
    const double all[12] = {s.h.c0, s.h.cx, s.h.cy, s.i.c0, s.i.cx, s.i.cy,
                            s.x.c0, s.x.cx, s.x.cy, s.y.c0, s.y.cx, s.y.cy};
    for (double v : all)
        if (!(fabs(v) < 1e300)) return false;
    return true;
}

// Pixels per sample list and sample rows per list: every row of a chunk's
// samples when they fit (a row's entries padded to a multiple of 4), else
// one pixel and as many rows as fit.
void SetListShape(WarpSetup& s)
{
    const int32_t steps = s.steps;
    auto rowEntries = [steps](int32_t pixels) { return (pixels * steps + 3) & ~3; };
    s.chunkPixels = 0;
    s.listRows = steps;
    while (s.chunkPixels < 64 && steps * rowEntries(s.chunkPixels + 1) <= kWarpListEntries) ++s.chunkPixels;
    if (s.chunkPixels == 0) {
        s.chunkPixels = 1;
        s.listRows = kWarpListEntries / rowEntries(1);
    }
}

// Whether the affine read positions stay within +-2^29 for every sample
// of the box (a pixel beyond it on each side): they are then used without
// clamping.
bool Bounded(const WarpSetup& s, double left, double top, double right, double bottom)
{
    const double xs[2] = {left - 1.0, right + 1.0}, ys[2] = {top - 1.0, bottom + 1.0};
    for (int c = 0; c < 4; c++) {
        const double sx = xs[c & 1], sy = ys[c >> 1];
        const double x = (s.x.c0 + s.x.cy * sy) + s.x.cx * sx, y = (s.y.c0 + s.y.cy * sy) + s.y.cx * sx;
        if (!(fabs(x) < 536870912.0 - 1.0) || !(fabs(y) < 536870912.0 - 1.0)) return false;
    }
    return true;
}

} // namespace

bool SetWarpLanes(int32_t lanes)
{
    if (lanes == 0) {
        g_lanes.store(GetAvx2WarpLoops() ? 4 : 2, std::memory_order_relaxed);
        return true;
    }
    if (!LoopsOfWidth(lanes)) return false;
    g_lanes.store(lanes, std::memory_order_relaxed);
    return true;
}

int32_t GetWarpLanes()
{
    CurrentLoops();
    return g_lanes.load(std::memory_order_relaxed);
}

void WarpPixelsToQuad(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                      int32_t sourceWidth, int32_t sourceHeight, const double corners[8], const double texCoords[8],
                      int32_t cornerOrder, uint8_t supersampling, bool bilinear, const VMRect* samplingClip,
                      int32_t outsideMode, bool edgeFade, const VMRect* mapping)
{
    if (!source || sourceWidth <= 0 || sourceHeight <= 0 || !target || !corners || !texCoords)
        return;
    double minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
    for (int k = 1; k < 4; k++) {
        minX = fmin(minX, corners[2 * k]);
        maxX = fmax(maxX, corners[2 * k]);
        minY = fmin(minY, corners[2 * k + 1]);
        maxY = fmax(maxY, corners[2 * k + 1]);
    }
    const double boxLeft = fmax(floor(minX), 0.0), boxRight = fmin(floor(maxX) + 1, (double)targetWidth);
    const double boxTop = fmax(floor(minY), 0.0), boxBottom = fmin(floor(maxY) + 1, (double)targetHeight);
    if (!(boxLeft <= boxRight) || !(boxTop <= boxBottom))
        return;

    const VMRect clip = samplingClip ? *samplingClip : VMRect(0, 0, sourceWidth, sourceHeight);
    const VMRect map = mapping ? *mapping : VMRect(0, 0, sourceWidth, sourceHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top || map.right <= map.left || map.bottom <= map.top)
        return;
    if (cornerOrder < 0 || cornerOrder > 2)
        return;

    const int* order = kCornerOrders[cornerOrder];
    const Vec O = {corners[2 * order[0]], corners[2 * order[0] + 1]};
    const Vec H = {corners[2 * order[1]], corners[2 * order[1] + 1]};
    const Vec I = {corners[2 * order[2]], corners[2 * order[2] + 1]};
    const Vec F = {corners[2 * order[3]], corners[2 * order[3] + 1]};
    const double sO = texCoords[2 * order[0]], tO = texCoords[2 * order[0] + 1];
    const double sH = texCoords[2 * order[1]], tH = texCoords[2 * order[1] + 1];
    const double sI = texCoords[2 * order[2]], tI = texCoords[2 * order[2] + 1];
    const double sF = texCoords[2 * order[3]], tF = texCoords[2 * order[3] + 1];

    WarpSetup s;
    memset(&s, 0, sizeof s);
    // The quad widened by half a pixel on every side.
    const Vec uH = Unit(Sub(H, O)), uI = Unit(Sub(I, O)), uF = Unit(Sub(F, H));
    WarpPatch& patch = s.patch;
    patch.originX = O.x - 0.5 * (uH.x + uI.x);
    patch.originY = O.y - 0.5 * (uH.y + uI.y);
    patch.aX = (H.x - O.x) + uH.x;
    patch.aY = (H.y - O.y) + uH.y;
    patch.bX = (I.x - O.x) + uI.x;
    patch.bY = (I.y - O.y) + uI.y;
    patch.dX = (F.x - H.x) + uF.x - patch.bX;
    patch.dY = (F.y - H.y) + uF.y - patch.bY;
    patch.quadA = 2 * (patch.dY * patch.aX - patch.dX * patch.aY);
    patch.crossBA = patch.bY * patch.aX - patch.bX * patch.aY;

    // Texture position s = sO + (sH - sO) h + (sI - sO) i + (sO - sH + sF - sI) h i, likewise t.
    s.sO = sO;
    s.sdH = sH - sO;
    s.sdI = sI - sO;
    s.sdHI = sO - sH + sF - sI;
    s.tO = tO;
    s.tdH = tH - tO;
    s.tdI = tI - tO;
    s.tdHI = tO - tH + tF - tI;
    s.mapWidth = (double)map.right - map.left;
    s.mapHeight = (double)map.bottom - map.top;
    s.mapLeft = map.left;
    s.mapTop = map.top;

    s.target = target;
    s.targetWidth = targetWidth;
    s.source = source;
    s.sourceWidth = sourceWidth;
    s.clipLeft = clip.left;
    s.clipTop = clip.top;
    s.clipRight = clip.right;
    s.clipBottom = clip.bottom;
    s.outsideMode = outsideMode;
    s.fade = edgeFade && (outsideMode == 1 || outsideMode == 2);
    s.bilinear = bilinear;
    s.n = supersampling;
    s.steps = 2 * s.n + 1;
    double offsets[511];
    for (int32_t k = 0; k < s.steps; k++)
        offsets[k] = (double)(k - s.n) / s.steps;
    s.offsets = offsets;
    s.unit = bilinear ? 65536 : 1;
    s.whole = (double)s.steps * s.steps * s.unit;
    SetListShape(s);
    s.affine = SetAffine(s);
    s.bounded = s.affine && Bounded(s, boxLeft, boxTop, boxRight, boxBottom);

    const int32_t x0 = (int32_t)boxLeft, x1 = (int32_t)boxRight;
    const int32_t y0 = (int32_t)boxTop, y1 = (int32_t)boxBottom;
    const double reach = (double)s.n / s.steps;
    const WarpLoops& loops = *CurrentLoops();
    // A cache of premultiplied source pixels for the tiles of a large warp
    // that reads each source pixel several times; without the memory for
    // it the tiles read the source.
    WarpCache cache = {nullptr, 0};
    double* cacheBlock = nullptr;
    const bool copies = s.affine && s.n == 0 && !bilinear;
    if (s.affine && !copies && (int64_t)(x1 - x0) * (y1 - y0) >= 4096) {
        // Two doubles more, to start at a 16-byte boundary (an 8-byte one
        // is all some heaps promise).
        cacheBlock = new (std::nothrow) double[(size_t)kCachePixels * 4 + 2];
        if (cacheBlock) {
            cache.pixels = reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(cacheBlock) + 15) & ~uintptr_t(15));
            cache.capacity = kCachePixels;
        }
    }
    // Every target pixel is computed on its own, so the order they are
    // drawn in changes no pixel: bands of rows are walked in tiles of
    // columns, which keeps the source pixels a turned or sheared shape
    // reads within a small part of the source (a whole row of a turned
    // target would read a new source row, and a new memory page, almost
    // at every pixel).
    const int32_t kBand = 32, kTile = 64;
    for (int32_t band = y0; band < y1; band += kBand) {
        const int32_t bandEnd = band + kBand < y1 ? band + kBand : y1;
        int32_t firsts[kBand], lasts[kBand];
        int32_t from = x1, to = x0;
        for (int32_t y = band; y < bandEnd; y++) {
            int32_t& first = firsts[y - band];
            int32_t& last = lasts[y - band];
            PatchRowSpan(patch, y, reach, x0, x1, first, last);
            if (first < last) {
                from = first < from ? first : from;
                to = last > to ? last : to;
            }
        }
        for (int32_t tile = from; tile < to; tile += kTile) {
            const WarpTile t = {band, bandEnd, tile, tile + kTile < to ? tile + kTile : to, firsts, lasts};
            loops.drawTile(s, t, cache);
        }
    }
    delete[] cacheBlock;
}
