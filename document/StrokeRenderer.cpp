// The stroke segment renderer, the stroke state and the stroke's area
// composite.
#include "document/StrokeRenderer.h"

#include <math.h>

#include "document/LayerComposite.h"
#include "document/LayerObject.h"
#include "raster/geometry/TQPolynomial.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// Largest density the build-up correction solves for: just under full, so
// that the root stays below 1.
const double kBuildUpDensityLimit = 0.998046875;

// The per-dab density a such that n dabs laid over each other give value:
// the root of 1 - (1 - a)^n = value, by Newton's method from 0. The
// expansion's coefficients are the binomials C(n, k), positive for odd k,
// negative for even k, with -value as the constant term.
double SolveBuildUpDensity(int32_t n, double value)
{
    if (value > kBuildUpDensityLimit) value = kBuildUpDensityLimit;
    TQPolynomial polynomial(n);
    if (!polynomial.coefficients) return value;
    polynomial.coefficients[0] = -value;
    double binomial = 1.0;
    for (int32_t k = 1; k <= n; ++k) {
        binomial = binomial * (n - k + 1) / k;
        polynomial.coefficients[k] = (k & 1) ? binomial : -binomial;
    }
    return polynomial.FindRoot(0.0, 1e-4);
}

// The same through the stroke's two-entry cache (minimum density and
// density of one tip).
double BuildUpDensity(StrokeState& state, int32_t n, double value)
{
    for (int32_t i = 0; i < 2; ++i) {
        if (state.buildUpCount[i] == n && state.buildUpValue[i] == value) return state.buildUpRoot[i];
    }
    const double root = SolveBuildUpDensity(n, value);
    state.buildUpCount[1] = state.buildUpCount[0];
    state.buildUpValue[1] = state.buildUpValue[0];
    state.buildUpRoot[1] = state.buildUpRoot[0];
    state.buildUpCount[0] = n;
    state.buildUpValue[0] = value;
    state.buildUpRoot[0] = root;
    return root;
}

void WidenRect(VMRect& target, const VMRect& r)
{
    if (target.IsEmpty()) {
        target = r;
        return;
    }
    if (r.left < target.left) target.left = r.left;
    if (r.top < target.top) target.top = r.top;
    if (r.right > target.right) target.right = r.right;
    if (r.bottom > target.bottom) target.bottom = r.bottom;
}

inline bool IsFilterTool(int32_t tool)
{
    return tool >= kStrokeToolFilterFirst && tool <= kStrokeToolFilterLast;
}

} // namespace

// ---------------------------------------------------------------------------
// Stroke state and host defaults

StrokeState::StrokeState()
    : tool(kStrokeToolBrush), drawColor(0), backColor(0), eraseMode(false), sizePressure(false),
      densityPressure(false), filterStrength(100), useMergedImage(false), positionX(0.0), positionY(0.0), carry(0.0),
      strokeSeed(0), random(0), workBuffer(nullptr), width(0), height(0), compositeBuffer(nullptr), canvasColor(0),
      selectionMask(nullptr), selectionCount(0), layers(nullptr), layerCount(0), currentLayer(-1), host(nullptr),
      filter(nullptr), strokeQueue(nullptr), queueConsumed(0), strokeEnded(false)
{
    for (int32_t i = 0; i < 2; ++i) {
        buildUpCount[i] = -1;
        buildUpValue[i] = 0.0;
        buildUpRoot[i] = 0.0;
    }
}

StrokeState::~StrokeState()
{
    delete strokeQueue;
}

StrokeHost::~StrokeHost() {}

int32_t StrokeHost::CompositeLayers(StrokeState& state, const VMRect& rect)
{
    return CompositeStrokeArea(state, rect);
}

int32_t StrokeHost::EnsureMemory(StrokeState&, int32_t)
{
    return 0;
}

double StrokeHost::GetPathPressureAt(double)
{
    return 1.0;
}

uint32_t StrokeHost::GetPathColorAt(double, uint32_t colour)
{
    return colour;
}

// ---------------------------------------------------------------------------
// Segments

void BeginStroke(StrokeState& state, const TabletStatus& down, uint32_t seed)
{
    state.positionX = down.x;
    state.positionY = down.y;
    state.carry = 0.0;
    state.previous = down;
    state.beforePrevious = down;
    state.workArea = VMRect();
    state.smudgeSource = VMPoint();
    state.smudgeTarget = VMPoint();
    state.strokeSeed = seed;
    state.random = seed;
    state.queueConsumed = 0;
    state.strokeEnded = false;
}

void DrawStrokeSegment(StrokeState& state, const TabletStatus& event, const BrushTip& tip, uint32_t colour,
                       bool toMidpoint, bool interpolatePressure, bool singleDab, VMRect* touched,
                       const TQVector2Dbl* direction, bool pathMode)
{
    // The segment, from where the stroke stands to the target.
    double targetX = event.x, targetY = event.y;
    if (toMidpoint) {
        targetX = (static_cast<double>(state.previous.x) + event.x) / 2;
        targetY = (static_cast<double>(state.previous.y) + event.y) / 2;
    }
    const double vx = targetX - state.positionX, vy = targetY - state.positionY;
    double length = sqrt(vx * vx + vy * vy);
    double ux = 0.0, uy = 1.0;
    if (length < 1e-6) {
        length = 0.0;
    } else {
        ux = vx / length;
        uy = vy / length;
    }

    // Whether to draw.
    if (state.tool == kStrokeToolSmudge) {
        singleDab = false;
        if (length < 1.0) return;
    } else {
        if (singleDab) {
            if (length < 0.0001) {
                length = 1.0;  // one dab where the stroke stands
            } else {
                singleDab = false;
            }
        }
        if (!(length > 0.0)) return;
    }

    // Drawing-direction angle: down 0, right -90, left 90, up 180.
    int32_t directionAngle = 0;
    if (tip.rotateWithDirection) {
        const double dx = direction ? direction->x : ux;
        double dy = direction ? direction->y : uy;
        if (dy < -1.0) dy = -1.0;
        if (dy > 1.0) dy = 1.0;
        directionAngle = static_cast<int32_t>(acos(dy) * 57.29578399658203);
        if (dx > 0) directionAngle = -directionAngle;
    }

    const bool filterTool = IsFilterTool(state.tool);
    const bool merged = filterTool && state.useMergedImage && state.host;
    const bool blendOver = filterTool || tip.buildUp;
    VMRect drawn;    // every dab of the segment
    VMRect lastDab;  // the newest dab: all that changed since the last composite
    double t = singleDab ? 0.0 : state.carry / length;
    while (t < 1.0) {
        // The filter reads the merged image: before the next dab it must
        // show the newest one. Only the newest dab's area changed since the
        // last composite, so only it is composited (the union of the
        // segment's dabs would make each dab cost more the longer the
        // segment grows).
        if (merged && !lastDab.IsEmpty() && state.host->CompositeLayers(state, lastDab) > 0) break;

        // Pressure, and a path's colour.
        double pressure = 1.0;
        if (interpolatePressure) {
            if (pathMode && state.host) {
                pressure = state.host->GetPathPressureAt(t);
            } else {
                const double from = state.previous.pressure;
                pressure = from + (event.pressure - from) * t;
            }
        }
        uint32_t dabColour = colour;
        if (pathMode && state.host) dabColour = state.host->GetPathColorAt(t, colour);

        // Diameter: jitter, then pressure.
        double size = tip.size;
        if (tip.sizeJitter > 0) {
            const uint32_t r = NextStrokeRandom(state.random);
            size = size - (r / 65535.0) * tip.sizeJitter;
            if (size < tip.minSize) size = tip.minSize;
            if (size < 0.2) size = 0.2;
        }
        if (state.sizePressure) size = tip.minSize + (size - tip.minSize) * pressure;

        // Densities and spacing.
        double minDensity = tip.minDensity, density = tip.density, interval = tip.interval;
        if (filterTool && state.filterStrength != 100) {
            const double strength = state.filterStrength / 100.0;
            minDensity *= strength;
            density *= strength;
        }
        if (tip.buildUp) {
            // Small dabs are spaced wider, then each dab's density is lowered
            // so that the dabs over one point add up to the tip's density.
            if (size < 1.0) {
                if (interval < 1.0) interval = 1.0;
            } else if (size < 4.0) {
                const double least = 0.1 * size * size - 0.8 * size + 1.7;
                if (interval < least) interval = least;
            }
            // (A brush's smallest interval, 0.005, gives 200 overlaps; a
            // tip made with less is held there, one of 0 or less gets no
            // correction.)
            const double overlaps = interval > 0 ? (1.0 - (1.0 - tip.innerRatio) * 0.618) / interval : 0.0;
            const int32_t n = overlaps < 200.0 ? static_cast<int32_t>(overlaps) : 200;
            if (n >= 2) {
                if (minDensity > 0) minDensity = BuildUpDensity(state, n, minDensity);
                if (density > 0) density = BuildUpDensity(state, n, density);
            }
        }
        if (state.densityPressure) density = minDensity + (density - minDensity) * pressure;

        // Angle with jitter.
        int32_t dabAngle = tip.angle + directionAngle;
        if (tip.angleJitter > 0) {
            const int32_t g = tip.angleJitter;
            const int32_t r = static_cast<int32_t>(NextStrokeRandom(state.random));
            dabAngle = dabAngle + ((r * (2 * g + 2)) >> 16) - g;
        }

        // Position of this dab and parameter of the next.
        double px = state.positionX + vx * t, py = state.positionY + vy * t;
        double step = interval * size / length;
        if (step < 0.0001) step = 0.0001;
        const double next = t + step;
        if (state.tool == kStrokeToolSmudge) {
            // The dab takes pixels where it was and puts them where the next
            // one will be.
            state.smudgeSource = VMPoint(static_cast<int32_t>(px), static_cast<int32_t>(py));
            px = state.positionX + vx * next;
            py = state.positionY + vy * next;
            state.smudgeTarget = VMPoint(static_cast<int32_t>(px), static_cast<int32_t>(py));
        }

        const int32_t dabDensity = static_cast<int32_t>(density * 65280);
        VMRect dab;
        if (tip.IsScaled()) {
            const int32_t diameter10 = static_cast<int32_t>(10 * size);
            if (diameter10 >= 2 && dabDensity >= 1) {
                tip.StampDabScaled(state.workBuffer, state.width, state.height, static_cast<int32_t>(10 * px),
                                   static_cast<int32_t>(10 * py), diameter10, dabColour, dabDensity, dabAngle,
                                   blendOver, &dab, &state.workArea, state.filter);
            }
        } else {
            tip.StampDab(state.workBuffer, state.width, state.height, static_cast<int32_t>(px),
                         static_cast<int32_t>(py), dabColour, dabDensity, blendOver, &dab, &state.workArea,
                         state.filter);
        }
        if (!dab.IsEmpty()) {
            WidenRect(drawn, dab);
            lastDab = dab;
        }

        t = next;
        if (singleDab) break;
    }

    state.positionX = targetX;
    state.positionY = targetY;
    state.carry = (t - 1.0) * length;
    state.beforePrevious = state.previous;
    state.previous = event;
    if (!drawn.IsEmpty()) {
        WidenRect(state.workArea, drawn);
        if (touched) WidenRect(*touched, drawn);
        if (merged) state.host->CompositeLayers(state, lastDab);
    }
}

void DrawStrokeEvents(StrokeState& state, const TabletStatus* events, int32_t count, bool final)
{
    for (int32_t i = 0; i < count; ++i) {
        const bool single = final && i == count - 1 && state.workArea.IsEmpty();
        DrawStrokeSegment(state, events[i], state.strokeTip, state.drawColor, true, true, single, nullptr, nullptr,
                          false);
    }
    // The stroke is over: its tip's shape cache goes with it.
    if (final) state.strokeTip.ForgetCoverage();
}

// ---------------------------------------------------------------------------
// Compositing the stroke's area

namespace {

int32_t StrokeGuard(void* context, int32_t layerIndex)
{
    StrokeState& state = *static_cast<StrokeState*>(context);
    return state.host ? state.host->EnsureMemory(state, layerIndex) : 0;
}

} // namespace

int32_t CompositeStrokeArea(StrokeState& state, const VMRect& rect)
{
    // The document's own pass, with the stroke merged into the current
    // layer and the selection limiting it.
    LayerStackComposite job;
    job.target = state.compositeBuffer;
    job.width = state.width;
    job.height = state.height;
    job.canvasColor = state.canvasColor;
    job.layers = state.layers;
    job.layerCount = state.layers ? state.layerCount : 0;
    job.currentLayer = state.currentLayer;
    // The coverage plane and, right after it, the clipping plane.
    job.planes = state.selectionMask ? state.selectionMask + static_cast<size_t>(state.width) * state.height : nullptr;
    job.stroke = state.workBuffer;
    job.strokeErases = state.eraseMode;
    if (state.selectionCount > 0 && state.selectionMask) {
        job.strokeMask = state.selectionMask;
        job.strokeMaskBounds = &state.selectionBounds;
    }
    job.guard = &StrokeGuard;
    job.guardContext = &state;
    return CompositeLayerStack(job, rect);
}
