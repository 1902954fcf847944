// The path renderer (PathRender.h).
#include "docwindow/pixels/PathRender.h"

#include <math.h>
#include <string.h>

#include "core/containers/TQArray.h"
#include "docwindow/geometry/CanvasArea.h"
#include "docwindow/pixels/PolygonScan.h"
#include "docwindow/pixels/RegionFill.h"
#include "document/BrushPressObject.h"
#include "document/BrushTip.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"
#include "paths/PathBrushObject.h"
#include "paths/PathCP.h"
#include "paths/PathObject.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// The taper table: exponent by shape, threshold and scale by extent.
const double kTaperExponent[4] = {1.0, 0.25, 0.5, 0.75};
// Indexed by extent: the taper covers the first quarter, the first half or the whole of the
// segment, measured from its end.
const double kTaperThreshold[3] = {0.25, 0.5, 1.0};
// The reciprocal of the threshold, so the scaled distance reaches 1 just where the taper stops and
// the factor has no jump there.
const double kTaperScale[3] = {4.0, 2.0, 1.0};
const int32_t kExtentWhole = 2;

// One side's taper factor at s (the distance from that side's end, 0..1).
double TaperFactor(uint8_t shape, uint8_t extent, double s)
{
    // Shape 0 means no taper, and shapes beyond the exponent table are treated alike, which keeps
    // the index in range.
    if (shape == 0 || shape > 3) return 1.0;
    // Larger extents count as the whole segment, so the three-entry tables are not read past their
    // end.
    const int32_t x = extent > kExtentWhole ? kExtentWhole : extent;
    const double e = kTaperExponent[shape];
    if (x == kExtentWhole) return pow(s, e);
    // With shape 2 and extent 0, s = 0.0625 gives pow(0.0625 x 4, 0.5) = 0.5; from s = 0.25 on the
    // factor is 1.
    if (s < kTaperThreshold[x]) return pow(s * kTaperScale[x], e);
    return 1.0;
}

// Builds a stroke input point from a path vertex. The exact position stays in x and y, the
// whole-pixel one is truncated toward zero, and the window position simply repeats it.
TabletStatus StrokePoint(const TQVector2& v, float pressure)
{
    TabletStatus e;
    e.x = v.x;
    e.y = v.y;
    e.position = VMPoint(VMTruncateToInt32(v.x), VMTruncateToInt32(v.y));
    e.pressure = pressure;
    e.windowPosition = e.position;
    return e;
}

// The stroke host while a path is stroked: the document's host keeps
// compositing and guarding memory, pressure and colour follow the segment.
class SegmentHost : public StrokeHost {
public:
    // Keeps a reference to the segment, not a copy: StrokePathObject moves the segment on while it
    // draws, and the queries below then answer for the current one.
    SegmentHost(StrokeHost* inner, const PathStrokeSegment& segment) : inner_(inner), segment_(segment) {}
    int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
    {
        // Without an inner host the stroke area is composited directly.
        return inner_ ? inner_->CompositeLayers(state, rect) : CompositeStrokeArea(state, rect);
    }
    int32_t EnsureMemory(StrokeState& state, int32_t layerIndex) override
    {
        return inner_ ? inner_->EnsureMemory(state, layerIndex) : 0;
    }
    double GetPathPressureAt(double t) override { return segment_.PressureAt(t); }
    // The colour passed in is ignored in favour of the segment's own. The top byte is masked off,
    // as in the colours StrokePathObject passes along.
    uint32_t GetPathColorAt(double t, uint32_t) override { return segment_.ColorAt(t) & 0x00FFFFFFu; }

private:
    // Not owned; it is the host the stroke state had before and may be null.
    StrokeHost* inner_;
    const PathStrokeSegment& segment_;
};

// What StrokePathObject changes in the stroke state, put back when it ends.
struct SavedStrokeState {
    // Copies the fields before they are overwritten, so it has to be constructed ahead of the
    // first change. The work area, random seed, positions and carry are not among them and keep
    // what the stroke leaves behind.
    explicit SavedStrokeState(StrokeState& s)
        : state(s), tool(s.tool), eraseMode(s.eraseMode), sizePressure(s.sizePressure),
          densityPressure(s.densityPressure), useMergedImage(s.useMergedImage), host(s.host), filter(s.filter)
    {
    }
    // Runs on every way out of the scope, which also takes the pointer to the local SegmentHost
    // out of the state again.
    ~SavedStrokeState()
    {
        state.tool = tool;
        state.eraseMode = eraseMode;
        state.sizePressure = sizePressure;
        state.densityPressure = densityPressure;
        state.useMergedImage = useMergedImage;
        state.host = host;
        state.filter = filter;
    }

    StrokeState& state;
    int32_t tool;
    bool eraseMode;
    bool sizePressure;
    bool densityPressure;
    bool useMergedImage;
    StrokeHost* host;
    DabFilter* filter;
};

// Appends the Bresenham points from the chain's last point (left out) to
// c; false when the chain would pass its limit or cannot grow.
bool AppendLine(TQArray<VMPoint>& chain, const VMPoint& c)
{
    const int32_t n = chain.GetCount();
    if (n == 0) return chain.Add(c) >= 0;
    int32_t x = chain[n - 1].x, y = chain[n - 1].y;
    const int32_t dx = c.x > x ? c.x - x : x - c.x;
    const int32_t dy = c.y > y ? c.y - y : y - c.y;
    const int32_t sx = c.x > x ? 1 : -1, sy = c.y > y ? 1 : -1;
    // The longer axis gives the number of points to be added: from (0, 0) to (5, 2) there are 5.
    const int64_t steps = dx > dy ? dx : dy;
    // Summed in 64 bits so that a very long line cannot wrap around and pass the test.
    if (static_cast<int64_t>(n) + steps > kPathFillOutlineLimit) return false;
    // The trial growth makes a shortage of memory show before the first new point; the count then
    // goes back, so that Add continues right after the old points.
    if (!chain.SetSize(n + static_cast<int32_t>(steps))) return false;
    chain.SetSize(n);
    // From (0, 0) to (3, 1) the error starts at 2 and the loop adds (1, 0), (2, 1) and (3, 1). An
    // x step and a y step may fall in the same round, so diagonal neighbours come out as one move.
    int32_t error = dx - dy;
    while (x != c.x || y != c.y) {
        const int32_t e2 = 2 * error;
        if (e2 > -dy) {
            error -= dy;
            x += sx;
        }
        if (e2 < dx) {
            error += dx;
            y += sy;
        }
        chain.Add(VMPoint(x, y));
    }
    return true;
}

// The pixel of a canvas point at three times the resolution (single
// precision, rounded down).
VMPoint OutlinePixel(const TQVector2& v)
{
    // Rounding down keeps the grid even across zero: 1.5 becomes 4, and -0.1 becomes -1 where
    // truncation would give 0.
    return VMPoint(static_cast<int32_t>(floorf(3.0f * v.x)), static_cast<int32_t>(floorf(3.0f * v.y)));
}

bool SamePoint(const VMPoint& a, const VMPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// The outline of the path at three times the resolution: all segments
// (all), and for a shape gradient the visible ones (visible). False when
// memory ran out.
bool BuildFillOutline(const PathObject& path, bool shape, TQArray<VMPoint>& all, TQArray<VMPoint>& visible)
{
    // The last two vertices taken, kept across segments so that duplicates and corners at a joint
    // are treated as inside a segment. A gap between two segments is closed by a straight line.
    VMPoint last, secondLast;
    for (int32_t i = 0; i < path.points.GetCount(); ++i) {
        const PathCPData& data = path.points[i];
        const int32_t n = data.polyline.GetCount();
        if (n == 0) continue;
        // Hidden segments still bound the fill in all, but are left out of visible, the points the
        // gradient's distances refer to.
        const bool toVisible = shape && !data.cp.hidden;
        for (int32_t k = 0; k < n; ++k) {
            const VMPoint c = OutlinePixel(data.polyline[k]);
            if (all.GetCount() == 0) {
                if (all.Add(c) < 0) return false;
                if (toVisible && visible.Add(c) < 0) return false;
                // Setting both to the first point keeps the corner test below from removing it at
                // the next step.
                last = secondLast = c;
                continue;
            }
            if (SamePoint(c, last)) continue;
            // An L-shaped step: the corner pixel goes.
            const int32_t ax = c.x - secondLast.x, ay = c.y - secondLast.y;
            // Example: after (0, 0) and (1, 0) comes (1, 1). The corner (1, 0) is removed and
            // AppendLine joins (0, 0) to (1, 1) diagonally.
            if ((ax == 1 || ax == -1) && (ay == 1 || ay == -1) && (c.x == last.x || c.y == last.y)) {
                all.RemoveAt(all.GetCount() - 1, 1);
                if (toVisible && visible.GetCount() > 0) visible.RemoveAt(visible.GetCount() - 1, 1);
            }
            // Counted after the corner was removed, so the loop below copies exactly the pixels
            // AppendLine adds.
            const int32_t before = all.GetCount();
            if (!AppendLine(all, c)) return false;
            if (toVisible) {
                for (int32_t p = before; p < all.GetCount(); ++p) {
                    if (visible.Add(all[p]) < 0) return false;
                }
            }
            secondLast = last;
            last = c;
        }
    }
    return true;
}

// The second colour of a fill: the back colour made opaque when it is
// switched on (its top byte not 0), else the fill colour again.
uint32_t SecondFillColor(const PathObject& path)
{
    return (path.backColor >> 24) != 0 ? (path.backColor | 0xFF000000u) : path.fillColor;
}

// The shape gradient's colours from the distance field over the area.
void DrawShapeGradient(const PathObject& path, uint8_t* gradient, int32_t width, const VMRect& area,
                       bool distances)
{
    uint32_t inner = path.fillColor, outer = SecondFillColor(path);
    int32_t innerOpacity = path.startOpacity, outerOpacity = path.endOpacity;
    // Colour and opacity change places together, so each opacity stays with its own colour.
    if (path.reverse) {
        const uint32_t c = inner;
        inner = outer;
        outer = c;
        const int32_t o = innerOpacity;
        innerOpacity = outerOpacity;
        outerOpacity = o;
    }
    // Byte channels are scaled by 256, so 255 becomes 65280. Alpha also takes the opacity in
    // percent: 255 at 50 gives 32640.
    const double innerChannels[4] = {
        static_cast<double>(((inner >> 16) & 0xFFu) << 8), static_cast<double>(((inner >> 8) & 0xFFu) << 8),
        static_cast<double>((inner & 0xFFu) << 8),
        static_cast<double>(static_cast<int64_t>(innerOpacity) * (inner >> 24) * 256 / 100)};
    const double outerChannels[4] = {
        static_cast<double>(((outer >> 16) & 0xFFu) << 8), static_cast<double>(((outer >> 8) & 0xFFu) << 8),
        static_cast<double>((outer & 0xFFu) << 8),
        static_cast<double>(static_cast<int64_t>(outerOpacity) * (outer >> 24) * 256 / 100)};
    auto channel = [](double v) -> uint16_t {
        if (v < 0.0) return 0;
        if (v > 65280.0) return 65280;
        return static_cast<uint16_t>(v);
    };
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            // Each 8 byte cell comes in holding two 32-bit offsets from the scan and goes out
            // holding a pixel. The conversion is in place, so it can run once per scan; a second
            // run would read colours as offsets.
            uint8_t* cell = gradient + (static_cast<size_t>(y) * width + x) * 8;
            int32_t offset[2];
            memcpy(offset, cell, sizeof(offset));
            // The outer colour is the default, used where the cell has no distance or no distances
            // were scanned at all.
            const double* from = outerChannels;
            double v = 1.0;
            // INT32_MIN in the first offset marks a cell without a distance.
            if (distances && offset[0] != INT32_MIN) {
                const double dx = offset[0], dy = offset[1];
                // v is the share of the outer colour and shrinks with distance. For offsets (3,
                // 4), the distance is 5; with shapeOffset 2 and shapeScale 0.1, v is 1 - 3 x 0.1 =
                // 0.7.
                v = 1.0 - (sqrt(dx * dx + dy * dy) - path.shapeOffset) * path.shapeScale;
                if (v < 1e-6) from = innerChannels;
            }
            TQColor64 pixel;
            // Beyond either end the pure colour is taken, so v outside 0..1, as at distances below
            // shapeOffset with a positive scale, does not extrapolate past the two colours.
            if (from == innerChannels || v > 0.999999) {
                pixel.r = channel(from[0]);
                pixel.g = channel(from[1]);
                pixel.b = channel(from[2]);
                pixel.a = channel(from[3]);
            } else {
                pixel.r = channel(innerChannels[0] + (outerChannels[0] - innerChannels[0]) * v);
                pixel.g = channel(innerChannels[1] + (outerChannels[1] - innerChannels[1]) * v);
                pixel.b = channel(innerChannels[2] + (outerChannels[2] - innerChannels[2]) * v);
                pixel.a = channel(innerChannels[3] + (outerChannels[3] - innerChannels[3]) * v);
            }
            memcpy(cell, &pixel, sizeof(pixel));
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Pressure and colour

float GetPathSegmentPressure(const PathCP& start, const PathCP& end, double t)
{
    // A point without a pressure curve counts as full pressure, which leaves the tapers alone to
    // shape the segment.
    const double a = start.pressure ? start.pressure->GetValueAt(t) : 1.0;
    double b = TaperFactor(start.nextShape, start.nextExtent, t);
    // The end point's taper is measured backwards from the end. With shape 2 and extent 2 on both
    // sides, t = 0.25 gives 0.5 x 0.866 = 0.433.
    b *= TaperFactor(end.prevShape, end.prevExtent, 1.0 - t);
    return static_cast<float>(b * a);
}

// Blends the four bytes one by one, the top one included.
uint32_t GetPathSegmentColor(uint32_t start, uint32_t end, double t)
{
    uint32_t result = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t a = static_cast<int32_t>((start >> (8 * k)) & 0xFFu);
        const int32_t b = static_cast<int32_t>((end >> (8 * k)) & 0xFFu);
        // Adding 0.5 before the cast rounds to the nearest value: 100 to 200 at t = 0.25 is 125.5
        // and becomes 125. The clamps below matter when t lies outside 0..1.
        int32_t v = static_cast<int32_t>((b - a) * t + a + 0.5);
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        result |= static_cast<uint32_t>(v) << (8 * k);
    }
    return result;
}

float PathStrokeSegment::PressureAt(double t) const
{
    // Outside a segment, when either end is unset, the pressure is neutral.
    return start && end ? GetPathSegmentPressure(*start, *end, t) : 1.0f;
}

uint32_t PathStrokeSegment::ColorAt(double t) const
{
    return start && end ? GetPathSegmentColor(start->color, end->color, t) : 0u;
}

PathRenderHost::~PathRenderHost() {}

// ---------------------------------------------------------------------------
// The work area

void GrowClearedWorkArea(StrokeState& state, const VMRect& rect)
{
    // A rectangle wholly off the canvas, or a missing buffer, leaves the work area as it was.
    const VMRect add = canvasarea::Clip(rect, state.width, state.height);
    if (canvasarea::IsEmpty(add) || !state.workBuffer) return;
    VMRect& area = state.workArea;
    TQColor64* buffer = state.workBuffer;
    const int32_t w = state.width, h = state.height;
    // With no earlier area there are no pixels to keep, so the whole rectangle is cleared.
    if (canvasarea::IsEmpty(area)) {
        area = add;
        FillPixelRect(buffer, w, h, 0, add.left, add.top, add.right, add.bottom);
        return;
    }
    // The strips the area grows by: left and right over the old rows, then
    // top and bottom over the widened width.
    if (add.left < area.left) {
        // Only the new strips are cleared, because the old area may hold stroke pixels. Growing
        // 10..20 both ways to 5..25 clears x 5..10 and 20..25 over rows 10..20, then rows 5..10
        // and 20..25 over x 5..25. The edges move in this order so that the corners are covered,
        // each by a single strip.
        FillPixelRect(buffer, w, h, 0, add.left, area.top, area.left, area.bottom);
        area.left = add.left;
    }
    if (add.right > area.right) {
        FillPixelRect(buffer, w, h, 0, area.right, area.top, add.right, area.bottom);
        area.right = add.right;
    }
    if (add.top < area.top) {
        FillPixelRect(buffer, w, h, 0, area.left, add.top, area.right, area.top);
        area.top = add.top;
    }
    if (add.bottom > area.bottom) {
        FillPixelRect(buffer, w, h, 0, area.left, area.bottom, area.right, add.bottom);
        area.bottom = add.bottom;
    }
}

// ---------------------------------------------------------------------------
// The stroke

int32_t StrokePathObject(PathRenderJob& job, PathObject& path)
{
    if (!job.stroke) return 0;
    StrokeState& state = *job.stroke;
    // Emptied before any return, since FillPathObject takes a non-empty work area as the sign that
    // a stroke was drawn. The stroke therefore has to run before the fill.
    state.workArea = VMRect();
    // Filled inside only, or a shape gradient: no stroke at all.
    if (path.IsFilled() && (path.fillArea == 0 || (path.fillKind == kPathFillGradient && path.gradientType == 4)))
        return 0;
    if (!state.workBuffer || !job.host) return 0;

    PathStrokeSegment ownSegment;
    // When the job supplies a segment it is updated in place, so its holder can follow the stroke;
    // otherwise a local one serves.
    PathStrokeSegment& segment = job.segment ? *job.segment : ownSegment;
    // The order matters: the state is saved first, the segment host then wraps the saved host, and
    // only after that are the state's fields replaced.
    SavedStrokeState saved(state);
    SegmentHost host(saved.host, segment);
    state.host = &host;
    state.filter = nullptr;
    state.tool = kPathStrokeTool;
    state.eraseMode = false;
    state.useMergedImage = false;

    int32_t maximumDensity = 0;
    int32_t steps = 0;
    // A run is a chain of drawn segments that share their dab spacing; an interruption makes the
    // next drawn segment start afresh.
    bool runOpen = false;
    PathBrushObject* lastBrush = nullptr;
    BrushTip* tip = nullptr;
    TabletStatus lastPoint;
    const int32_t count = path.points.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        PathCPData& data = path.points[i];
        const int32_t n = data.polyline.GetCount();
        if (n == 0) continue;
        // The last point's segment ends at point 0, which closes the path.
        const int32_t j = i + 1 < count ? i + 1 : 0;
        // A run starts at the first vertex of its first segment.
        if (!runOpen) {
            const TabletStatus first = StrokePoint(data.polyline[0], 0.0f);
            state.beforePrevious = state.previous;
            state.previous = first;
            state.positionX = first.x;
            state.positionY = first.y;
            // No distance is left over from an earlier run, so the dab spacing begins anew at this
            // vertex.
            state.carry = 0.0;
            runOpen = true;
        }
        // The segment's brush, or the one used last.
        PathBrushObject* brush = data.cp.brush;
        // The tip is fetched when the brush changes, not for each segment, and the former tip
        // drops its coverage first. This comes before the hidden test, so a hidden segment's brush
        // is taken up too and counts toward the maximum density.
        if (brush && brush != lastBrush) {
            if (tip) tip->ForgetCoverage();
            tip = job.host->GetTipForBrush(brush);
            lastBrush = brush;
            state.sizePressure = brush->sizePressure;
            state.densityPressure = brush->densityPressure;
            state.eraseMode = false;
            const int32_t density = brush->GetMaxDensity();
            if (density > maximumDensity) maximumDensity = density;
        }
        // Without a usable tip, or when hidden, the segment is skipped and the run ends; the next
        // drawn segment then begins at its own first vertex instead of being joined across the
        // gap.
        if (!lastBrush || !tip || data.cp.hidden) {
            runOpen = false;
            continue;
        }

        // Both ends must be set before the pressure and colour queries below, which otherwise
        // return their neutral values.
        segment.start = &data.cp;
        segment.end = &path.points[j].cp;
        // Seeding from the point makes the segment's random sequence independent of how many
        // numbers earlier segments used.
        state.random = static_cast<uint32_t>(data.cp.seed);
        const float startPressure = segment.PressureAt(0.0);
        // The point carried over has the pressure of the segment before, or 0 at the start of a
        // run; both remembered points take this segment's starting pressure so that its first step
        // does not blend from a foreign value.
        state.previous.pressure = startPressure;
        state.beforePrevious.pressure = startPressure;

        const double length = data.length;
        double along = 0.0;
        for (int32_t v = 1; v < n; ++v) {
            const TQVector2& a = data.polyline[v - 1];
            const TQVector2& b = data.polyline[v];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float d = sqrtf(dx * dx + dy * dy);
            // Steps shorter than 0.0001 are still drawn but do not advance the position along the
            // segment.
            if (!(d < 0.0001f)) along += d;
            // The fraction of the segment's length covered so far: 20 of 50 gives 0.4. A segment
            // of practically no length stays at 0 instead of dividing by zero.
            const double t = length < 1e-6 ? 0.0 : along / length;
            TabletStatus point = StrokePoint(b, segment.PressureAt(t));
            const uint32_t colour = segment.ColorAt(t) & 0x00FFFFFFu;
            DrawStrokeSegment(state, point, *tip, colour, false, true, false, nullptr, nullptr, data.cp.straight);
            lastPoint = point;
            ++steps;
        }
    }
    // A path of one step in all gets a dab at its end as well.
    if (steps == 1 && tip) {
        DrawStrokeSegment(state, lastPoint, *tip, segment.ColorAt(1.0) & 0x00FFFFFFu, false, true, true, nullptr,
                          nullptr, false);
    }
    if (tip) tip->ForgetCoverage();
    // The segment points into path.points; clearing it keeps a segment owned by the job from
    // holding those pointers after the stroke.
    segment = PathStrokeSegment();
    // The highest density among the brushes used, which FillPathObject needs to judge how solid a
    // stroke pixel is.
    return maximumDensity;
}

// ---------------------------------------------------------------------------
// The fill

int32_t FillPathObject(PathRenderJob& job, PathObject& path, int32_t maximumStrokeDensity)
{
    job.areaBounds = VMRect();
    // The results are -1 for a path without a fill, 0 when the fill is done or there is nothing to
    // do, and 2 when the outline, the scan or the region fill fails.
    if (!path.IsFilled()) return -1;
    if (!job.stroke || !job.stroke->workBuffer || !job.areaMask || !job.gradient) return 0;
    StrokeState& state = *job.stroke;
    const int32_t width = state.width, height = state.height;
    const bool shape = path.fillKind == kPathFillGradient && path.gradientType == 4;

    // 1. The tile brush's tip.
    BrushTip* fillTip = nullptr;
    // Other kinds of fill leave the brush and tip null, and step 8 then uses full density without
    // a texture.
    PathBrushObject* fillBrush = path.fillKind == kPathFillTile ? path.GetFillBrush() : nullptr;
    if (fillBrush && job.host) fillTip = job.host->GetTipForBrush(fillBrush);

    // 2, 3. The outline at three times the resolution, scanned.
    TQArray<VMPoint> all, visible;
    if (!BuildFillOutline(path, shape, all, visible)) return 2;
    if (all.GetCount() >= 3) {
        // A closed chain ends where it began: the repeated point goes.
        if (SamePoint(all[all.GetCount() - 1], all[0])) all.RemoveAt(all.GetCount() - 1, 1);
        if (visible.GetCount() >= 2 && SamePoint(visible[visible.GetCount() - 1], visible[0]))
            visible.RemoveAt(visible.GetCount() - 1, 1);
    }
    // Taken before step 5 widens the work area, because afterwards the stroke's own extent could
    // not be told apart from the fill's.
    const VMRect strokeArea = canvasarea::Clip(state.workArea, width, height);
    const bool stroked = !canvasarea::IsEmpty(strokeArea);
    VMRect fillRect;
    bool distances = false;
    if (all.GetCount() >= 3) {
        ChainCoverageJob scan;
        scan.area = job.areaMask;
        scan.width = width;
        scan.height = height;
        scan.count = all.GetCount();
        scan.chain = all.GetData();
        // Distances need at least one visible outline point to refer to; with every segment
        // hidden, the gradient shows its outer colour throughout.
        if (shape && visible.GetCount() > 0) {
            // The gradient buffer doubles as the offset buffer, two 32-bit values in the 8 bytes
            // of each pixel, until DrawShapeGradient turns them into colours.
            scan.offsets = reinterpret_cast<int32_t*>(job.gradient);
            scan.referenceCount = visible.GetCount();
            scan.references = visible.GetData();
        }
        VMRect clip;
        if (stroked) {
            // The scan works with inclusive edges while the areas here exclude right and bottom,
            // hence the -1 going in and the +1 on the result: columns 3..7 come back as 3..8.
            clip = VMRect(strokeArea.left, strokeArea.top, strokeArea.right - 1, strokeArea.bottom - 1);
            scan.clip = &clip;
        }
        VMRect out;
        if (ScanConvertChainCoverage(scan, out) != 0) return 2;
        if (out.left <= out.right && out.top <= out.bottom) {
            fillRect = VMRect(out.left, out.top, out.right + 1, out.bottom + 1);
            distances = scan.offsets != nullptr;
        }
    }
    // 4. Nothing scanned: the stroke's area, with an empty mask.
    if (canvasarea::IsEmpty(fillRect)) {
        if (!stroked) return 0;
        fillRect = strokeArea;
        // The mask may still hold an earlier fill, and step 6 and the region fill read it, so the
        // rectangle is zeroed row by row.
        for (int32_t y = fillRect.top; y < fillRect.bottom; ++y)
            memset(job.areaMask + static_cast<size_t>(y) * width + fillRect.left, 0,
                   static_cast<size_t>(fillRect.right - fillRect.left));
    }
    // 5. The work area takes in the fill.
    fillRect = canvasarea::Clip(fillRect, width, height);
    job.areaBounds = fillRect;
    GrowClearedWorkArea(state, fillRect);
    // Copied after the growth, so it spans the stroke and the fill together.
    const VMRect area = state.workArea;

    // 6. The fill area: the stroke cuts into the fill or reaches under it,
    // or only shapes it.
    if (stroked) {
        const int32_t fillArea = path.fillArea;
        const int32_t d = maximumStrokeDensity;
        // Modes 1 and 4 take the stroke out of the mask, 3 and 5 add it; 4 and 5 also discard the
        // stroke's pixels afterwards.
        const bool cuts = fillArea == 1 || fillArea == 4;
        const bool reaches = fillArea == 3 || fillArea == 5;
        // The density is a divisor below, so zero has to be kept out.
        if ((cuts || reaches) && d > 0) {
            for (int32_t y = area.top; y < area.bottom; ++y) {
                const TQColor64* row = state.workBuffer + static_cast<size_t>(y) * width;
                uint8_t* mask = job.areaMask + static_cast<size_t>(y) * width;
                for (int32_t x = area.left; x < area.right; ++x) {
                    const int32_t a = row[x].a;
                    if (a == 0) continue;
                    // Measured against the greatest brush density, not full alpha, so a stroke of
                    // a half-dense brush still counts as solid where it is at its strongest.
                    const double s = static_cast<double>(a < d ? a : d) / d;
                    double m = mask[x] / 255.0;
                    // With d = 32640 and a = 16320, s is 0.5: cutting lowers a mask of 255 to 127,
                    // while reaching raises a mask of 0 to 127.
                    m = cuts ? (1.0 - s) * m : m + s - m * s;
                    mask[x] = static_cast<uint8_t>(static_cast<int32_t>(m * 255.0));
                }
            }
        }
        // In these modes the stroke only shapes the mask. Its pixels are cleared after the loop
        // above has read their alpha; clearing them earlier would leave the mask unshaped.
        if (fillArea == 4 || fillArea == 5)
            FillPixelRect(state.workBuffer, width, height, 0, area.left, area.top, area.right, area.bottom);
    }

    // 7. The gradient into the gradient buffer.
    bool gradientDrawn = false;
    if (path.fillKind == kPathFillGradient && !canvasarea::IsEmpty(area)) {
        if (shape) {
            DrawShapeGradient(path, job.gradient, width, area, distances);
            gradientDrawn = true;
        } else {
            const VMPoint start(VMTruncateToInt32(path.gradientStart.x), VMTruncateToInt32(path.gradientStart.y));
            const VMPoint end(VMTruncateToInt32(path.gradientEnd.x), VMTruncateToInt32(path.gradientEnd.y));
            // Ends on the same pixel give no direction, so no gradient is drawn and the fill falls
            // back to its plain colour.
            if (!SamePoint(start, end)) {
                const uint32_t first = path.fillColor, second = SecondFillColor(path);
                TQColor64* target = reinterpret_cast<TQColor64*>(job.gradient);
                if (!path.reverse) {
                    FillGradient(static_cast<uint32_t>(path.gradientType), target, width, height, start, first,
                                 path.startOpacity, end, second, path.endOpacity, area.left, area.top, area.right,
                                 area.bottom);
                } else {
                    // Reversing swaps the colours, each with its opacity, and leaves the start and
                    // end points in place.
                    FillGradient(static_cast<uint32_t>(path.gradientType), target, width, height, start, second,
                                 path.endOpacity, end, first, path.startOpacity, area.left, area.top, area.right,
                                 area.bottom);
                }
                gradientDrawn = true;
            }
        }
    }

    // 8. The region fill under the stroke.
    state.random = static_cast<uint32_t>(path.fillSeed);
    int32_t density = kChannelFull;
    const BrushTip* texture = nullptr;
    if (fillBrush && fillTip) {
        density = static_cast<int32_t>(fillTip->density * kChannelFull);
        // A brush of another tip type still sets the density but supplies no texture.
        if (fillBrush->tipType == kBrushTipTile) texture = fillTip;
    }
    RegionFillSpec spec;
    spec.color = path.fillColor & 0x00FFFFFFu;
    spec.density = density;
    spec.texture = texture && texture->texture ? texture : nullptr;
    spec.areaMask = job.areaMask;
    spec.areaBounds = job.areaBounds;
    // The stroke already lies in the work buffer, so the fill has to go beneath its pixels.
    spec.under = true;
    // Null unless a gradient was drawn in this call, so that leftover bytes in the buffer are not
    // taken for colours.
    spec.colorSource = gradientDrawn ? reinterpret_cast<const TQColor64*>(job.gradient) : nullptr;
    VMRect painted = fillRect;
    if (!FillRegionPixels(state.workBuffer, width, height, painted, spec)) return 2;
    if (fillTip) fillTip->ForgetCoverage();
    return 0;
}
