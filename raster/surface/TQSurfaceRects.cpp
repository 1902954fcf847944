// Rectangle areas and rectangle outlines of the surfaces.
#include "raster/surface/TQSurfaceDraw.h"

#include "raster/surface/TQSurfaceDraw_p.h"

using namespace tqsurface;

namespace {

template <class Plot>
void PlotRow(const Plot& plot, int64_t y, int64_t fromX, int64_t toX)
{
    // Both ends are inclusive, and a range whose end lies before its start plots nothing. The
    // frame code relies on this when it trims corners.
    for (int64_t x = fromX; x <= toX; ++x) plot(x, y);
}

template <class Plot>
void PlotColumn(const Plot& plot, int64_t x, int64_t fromY, int64_t toY)
{
    for (int64_t y = fromY; y <= toY; ++y) plot(x, y);
}

} // namespace

void SurfaceApplyRect(const TQSurfacePixels& s, int32_t x, int32_t y, int32_t width, int32_t height,
                      const TQPixelEffect& effect)
{
    if (s.IsEmpty()) return;
    // The sums are done in 64 bits, so a large x plus a large width cannot overflow before it is
    // clipped.
    int64_t left = x, top = y, w = width, h = height;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (left + w > s.width) w = s.width - left;
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (top + h > s.height) h = s.height - top;
    if (w <= 0 || h <= 0) return;
    WithPlotter(s, effect, [&](const auto& plot) {
        for (int64_t row = top; row < top + h; ++row) PlotRow(plot, row, left, left + w - 1);
    });
}

// The sides are indexed 0 left, 1 top, 2 right, 3 bottom. Each side leaves out one of its end
// corners to its neighbour: top keeps the top-left corner, right the top-right, bottom the
// bottom-right and left the bottom-left. A 3 x 3 outline is thus four runs of two pixels, eight in
// all.
void SurfaceApplyFrameRect(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TQPixelEffect sides[4])
{
    if (s.IsEmpty()) return;
    int64_t left = x1 < x2 ? x1 : x2;
    int64_t top = y1 < y2 ? y1 : y2;
    int64_t w = static_cast<int64_t>(x2) - x1;
    int64_t h = static_cast<int64_t>(y2) - y1;
    // Both corners belong to the outline, hence the added one: x values 2 and 5, in either order,
    // give left 2 and width 4.
    w = (w < 0 ? -w : w) + 1;
    h = (h < 0 ? -h : h) + 1;
    // A side cut off by the surface edge must not reappear along that edge, so it is remembered
    // and not drawn. Its neighbours then run right up to the edge, as no corner is left for it.
    // For x from -2 to 5, left becomes 0, the width drops from 8 to 6, and the bottom row starts
    // at column 0 instead of 1.
    bool leftGone = false, topGone = false, rightGone = false, bottomGone = false;
    if (left < 0) {
        w += left;
        left = 0;
        leftGone = true;
    }
    if (top < 0) {
        h += top;
        top = 0;
        topGone = true;
    }
    if (left + w > s.width) {
        w = s.width - left;
        rightGone = true;
    }
    if (top + h > s.height) {
        h = s.height - top;
        bottomGone = true;
    }
    if (w < 1 || h < 1) return;
    const int64_t right = left + w - 1;
    const int64_t bottom = top + h - 1;
    if (!topGone) {
        WithPlotter(s, sides[1],
                    [&](const auto& plot) { PlotRow(plot, top, left, rightGone ? right : right - 1); });
    }
    if (!leftGone) {
        WithPlotter(s, sides[0],
                    [&](const auto& plot) { PlotColumn(plot, left, topGone ? top : top + 1, bottom); });
    }
    if (!rightGone) {
        WithPlotter(s, sides[2],
                    [&](const auto& plot) { PlotColumn(plot, right, top, bottomGone ? bottom : bottom - 1); });
    }
    if (!bottomGone) {
        WithPlotter(s, sides[3],
                    [&](const auto& plot) { PlotRow(plot, bottom, leftGone ? left : left + 1, right); });
    }
}
