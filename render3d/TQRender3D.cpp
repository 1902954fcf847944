// The software renderer: projection, ordering and clipping of a render
// object's faces (RenderObject), the five rasteriser families and the
// lighting evaluation.
#include "render3d/TQRender3D.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "render3d/TQRender3DSpan_p.h"
#include "render3d/TQRenderModelMesh.h"

namespace {

// One threshold for what counts as vanishing: vector lengths, the doubled area of a triangle, the
// cut position along a clipped edge and distances to a light. Raising it for one of these uses
// changes them all.
const double kEpsilon = 1e-6;
// Read by the fields of ApplyBlendCode: colour factors 4 (source alpha) and 5 (one minus source
// alpha), added; alpha factors 1 and 0, added. So colour becomes s x a + d x (1 - a), and the
// stored alpha is simply the source's. With a source alpha of 1 the destination drops out
// entirely, which the constant pixel path of FillTriangle relies on.
const uint32_t kDefaultBlendCode = 0x80001054u;

// Attributes a clip vertex carries: position, normal, colour, then the
// texture coordinates of every layer.
const int32_t kAttrPosition = 0;
// These offsets are also written as plain numbers where the attributes are read back: a[3] to a[9]
// in the draw pass of RenderObject, value[3] to value[9] in SetupTriangle and FillTriangle. Moving
// a group means changing those places too.
const int32_t kAttrNormal = 3;
const int32_t kAttrColour = 6;
const int32_t kAttrUv = 10;
const int32_t kAttrCount = kAttrUv + 2 * kRender3DMaxLayers;
// A clipped polygon has at most 3 + 6 vertices; the scratch leaves room
// for one more per plane in flight.
const int32_t kClipRoom = 12;

// The working vertex of both passes of RenderObject. The clipping functions interpolate v and the
// first so many entries of a without knowing their meaning, so a caller may lay out a as it likes:
// the draw pass follows the kAttr offsets, while the projection pass stores bare texture
// coordinate pairs from index 0.
struct ClipVertex {
    double v[4];  // clip x, y, z, w; after the divide screen x, y, z, rhw
    double a[kAttrCount];
};

// Both comparisons are false for a NaN, which therefore comes back unchanged.
double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

double Dot(const TQVector3Dbl& a, const TQVector3Dbl& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TQVector3Dbl Normalized(const TQVector3Dbl& v)
{
    const double length = sqrt(Dot(v, v));
    // The negated comparison also catches a NaN length. Vectors too short to have a direction give
    // the default vector instead of a division by nearly zero.
    if (!(length >= kEpsilon)) return TQVector3Dbl();
    return TQVector3Dbl(v.x / length, v.y / length, v.z / length);
}

// The weight t runs from the inside vertex (0) to the outside one (1). Callers pass the inside
// vertex first whichever way the edge is walked, so two polygons that share an edge compute the
// same cut point and no crack opens between them.
void Lerp(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside, double t, int32_t attributes)
{
    for (int32_t k = 0; k < 4; ++k) out.v[k] = inside.v[k] + (outside.v[k] - inside.v[k]) * t;
    for (int32_t k = 0; k < attributes; ++k) out.a[k] = inside.a[k] + (outside.a[k] - inside.a[k]) * t;
}

// Sutherland-Hodgman against one plane: coordinate `axis` of v compared
// with `plane`; keep: 0 value >= plane, 1 value <= plane, 2 value < plane.
int32_t ClipPlane(const ClipVertex* in, int32_t count, ClipVertex* out, int32_t axis, double plane, int32_t keep,
                  int32_t attributes)
{
    // Which side counts as inside, the plane itself included for keep 0 and 1 and excluded for 2.
    // ClipToView repeats these comparisons for its shortcut, and the two must agree.
    const auto inside = [&](const ClipVertex& v) {
        const double value = v.v[axis];
        return keep == 0 ? value >= plane : (keep == 1 ? value <= plane : value < plane);
    };
    int32_t n = 0;
    if (count <= 0) return 0;
    // Starting with the last vertex as the previous one makes the first turn of the loop handle
    // the closing edge, so no edge needs a special case after it.
    const ClipVertex* previous = &in[count - 1];
    bool previousInside = inside(*previous);
    for (int32_t i = 0; i < count && n < kClipRoom; ++i) {
        const ClipVertex& current = in[i];
        const bool currentInside = inside(current);
        if (currentInside != previousInside) {
            const ClipVertex& a = currentInside ? current : *previous;  // the inside one
            const ClipVertex& b = currentInside ? *previous : current;
            // The divisor cannot be zero for finite values, since one end passes the test and the
            // other fails it, so their coordinates differ. Example: plane -1, inside at 0, outside
            // at -3 gives t = (-1 - 0) / (-3 - 0) = 1/3.
            const double t = (plane - a.v[axis]) / (b.v[axis] - a.v[axis]);
            // A crossing at practically the inside vertex itself is left out: that vertex is
            // emitted anyway, and a second copy would add an edge of no length.
            if (t > kEpsilon && n < kClipRoom) {
                Lerp(out[n], a, b, t, attributes);
                // Interpolation may land a rounding error off the plane. Storing the plane's own
                // value keeps the cut vertex exactly on it, which for the near plane means a w of
                // exactly nearZ before the division.
                out[n].v[axis] = plane;
                ++n;
            }
        }
        if (currentInside && n < kClipRoom) out[n++] = current;
        previous = &current;
        previousInside = currentInside;
    }
    return n;
}

// Clips against the far plane and the four side planes in turn, passing
// the polygon between the two buffers and skipping a plane that every
// vertex lies inside; answers the buffer that holds the result.
ClipVertex* ClipToView(ClipVertex* a, ClipVertex* b, int32_t& n, int32_t attributes)
{
    // Applied after the divide by w, so the limits are plain numbers: z below 1, x and y within -1
    // to 1. There is no near plane here because ClipNear has already cut it on w. Attributes reach
    // this point multiplied by rhw, which makes straight interpolation along a screen edge correct
    // for them as well.
    static const struct {
        int32_t axis;
        double plane;
        int32_t keep;
    } kPlanes[5] = {{2, 1.0, 2}, {0, -1.0, 0}, {0, 1.0, 1}, {1, -1.0, 0}, {1, 1.0, 1}};
    ClipVertex* in = a;
    ClipVertex* out = b;
    for (const auto& p : kPlanes) {
        bool all = true;
        for (int32_t k = 0; k < n && all; ++k) {
            const double value = in[k].v[p.axis];
            all = p.keep == 0 ? value >= p.plane : (p.keep == 1 ? value <= p.plane : value < p.plane);
        }
        if (all) continue;
        n = ClipPlane(in, n, out, p.axis, p.plane, p.keep, attributes);
        // The swap comes before the early exit, so that `in` names the newest result in either
        // case. After an exit with n below 3 the caller has to look at n and drop the polygon.
        std::swap(in, out);
        if (n < 3) break;
    }
    return in;
}

// Against the near plane (w >= nearZ); answers the buffer of the result.
ClipVertex* ClipNear(ClipVertex* a, ClipVertex* b, int32_t& n, double nearZ, int32_t attributes)
{
    // This cut has to precede the divide: a vertex at or behind the eye has a w of zero or less,
    // and dividing by it would throw the point to infinity or mirror it. When nothing is cut the
    // input buffer itself is answered, so the caller compares the pointer to learn which buffer is
    // free. With all vertices outside, n becomes 0.
    bool all = true;
    for (int32_t k = 0; k < n && all; ++k) all = a[k].v[3] >= nearZ;
    if (all) return a;
    n = ClipPlane(a, n, b, 3, nearZ, 0, attributes);
    return b;
}

// Channels of the factor form, per selector.
void FactorColour(uint32_t selector, const TQColorDbl& s, const TQColorDbl& d, TQColorDbl& f)
{
    // The pointer arrays let one loop serve the three channels. Channels run from 0 to 65280 and
    // alpha from 0 to 1, so channel selectors are scaled into 0 to 1: selector 2 with a source red
    // of 32640 gives 0.5. Selectors above 9 act as 0.
    const double* sc[3] = {&s.r, &s.g, &s.b};
    const double* dc[3] = {&d.r, &d.g, &d.b};
    double* fc[3] = {&f.r, &f.g, &f.b};
    for (int32_t k = 0; k < 3; ++k) {
        double v = 0.0;
        switch (selector) {
        case 0: v = 0.0; break;
        case 1: v = 1.0; break;
        case 2: v = *sc[k] / 65280.0; break;
        case 3: v = 1.0 - *sc[k] / 65280.0; break;
        case 4: v = s.a; break;
        case 5: v = 1.0 - s.a; break;
        case 6: v = *dc[k] / 65280.0; break;
        case 7: v = 1.0 - *dc[k] / 65280.0; break;
        case 8: v = d.a; break;
        case 9: v = 1.0 - d.a; break;
        default: v = 0.0; break;
        }
        *fc[k] = v;
    }
}

// The alpha counterpart of FactorColour. The selectors that name a colour use the mean of its
// three channels, 195840 being 3 x 65280. Selector 0 and the values above 9 share the default and
// give 0.
double FactorAlpha(uint32_t selector, const TQColorDbl& s, const TQColorDbl& d)
{
    switch (selector) {
    case 1: return 1.0;
    case 2: return (s.r + s.g + s.b) / 195840.0;
    case 3: return 1.0 - (s.r + s.g + s.b) / 195840.0;
    case 4: return s.a;
    case 5: return 1.0 - s.a;
    case 6: return (d.r + d.g + d.b) / 195840.0;
    case 7: return 1.0 - (d.r + d.g + d.b) / 195840.0;
    case 8: return d.a;
    case 9: return 1.0 - d.a;
    default: return 0.0;
    }
}

// Here a is the weighted source and b the weighted destination, so operation 1 is source minus
// destination and 2 the reverse. An unknown operation answers `unchanged`, for which
// ApplyBlendCode passes the destination's present value.
double Combine(double a, double b, uint32_t operation, double unchanged)
{
    switch (operation) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return b - a;
    case 3: return a < b ? a : b;
    case 4: return a > b ? a : b;
    default: return unchanged;
    }
}

void ClampColour(TQColorDbl& c)
{
    c.r = Clamp(c.r, 0.0, 65280.0);
    c.g = Clamp(c.g, 0.0, 65280.0);
    c.b = Clamp(c.b, 0.0, 65280.0);
    c.a = Clamp(c.a, 0.0, 1.0);
}

// Blends source into destination by a blend code: the factor form (bit 31)
// or a layer blend mode.
void ApplyBlendCode(TQColorDbl& destination, const TQColorDbl& source, uint32_t code)
{
    // Without bit 31 the code is a layer blend mode, handled whole by BlendColorDbl; the unpacking
    // and the clamp below belong to the factor form.
    if (!(code & 0x80000000u)) {
        BlendColorDbl(destination, source, code);
        return;
    }
    TQColorDbl p, q;
    // Fields of four bits from the bottom: source and destination colour factor, colour operation,
    // source and destination alpha factor, alpha operation. The factors are all taken before
    // destination is written, since several of them read it. Example with the default code: source
    // red 65280 at alpha 0.25 over red 0 gives 65280 x 0.25 + 0 x 0.75 = 16320, and alpha 0.25.
    FactorColour(code & 0xF, source, destination, p);
    FactorColour((code >> 4) & 0xF, source, destination, q);
    p.a = FactorAlpha((code >> 12) & 0xF, source, destination);
    q.a = FactorAlpha((code >> 16) & 0xF, source, destination);
    p.r *= source.r;
    p.g *= source.g;
    p.b *= source.b;
    p.a *= source.a;
    q.r *= destination.r;
    q.g *= destination.g;
    q.b *= destination.b;
    q.a *= destination.a;
    const uint32_t colourOperation = (code >> 8) & 0xF, alphaOperation = (code >> 20) & 0xF;
    destination.r = Combine(p.r, q.r, colourOperation, destination.r);
    destination.g = Combine(p.g, q.g, colourOperation, destination.g);
    destination.b = Combine(p.b, q.b, colourOperation, destination.b);
    destination.a = Combine(p.a, q.a, alphaOperation, destination.a);
    ClampColour(destination);
}

// Packs to 32 bits with alpha on top, then red, green and blue. Adding 127 before the division by
// 256 rounds to the nearest step, with halves going down: 128 gives 0, 129 gives 1 and 65280 gives
// 65407 / 256 = 255. Clamping first keeps the conversion to an integer within range.
uint32_t PackColour(const TQColorDbl& c)
{
    const auto channel = [](double v) { return uint32_t(int64_t(Clamp(v, 0.0, 65280.0) + 127.0) / 256) & 0xFFu; };
    const uint32_t a = uint32_t(int64_t(Clamp(c.a, 0.0, 1.0) * 65280.0 + 127.0) / 256) & 0xFFu;
    return (a << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

uint32_t BlendCodeOf(TQRenderModelMaterialObject* material)
{
    return material ? uint32_t(material->GetBlendCode()) : kDefaultBlendCode;
}

// Texel coordinate by the addressing of an axis; false when outside under
// border addressing.
bool Address(int64_t& c, int32_t n, uint16_t mode)
{
    if (mode == kRenderAddressBorder) return c >= 0 && c < n;
    if (n <= 0) return mode != kRenderAddressBorder;
    if (mode == kRenderAddressClamp) {
        c = c < 0 ? 0 : (c >= n ? n - 1 : c);
    } else if (mode == kRenderAddressWrap) {
        // The remainder is taken of the positive distance because % keeps the sign of a negative
        // operand. With n = 4, c = -1 gives 4 - 1 = 3. For c = -4 it gives 4 - 0 = 4, one past the
        // end, which the next line turns into 0; that line is needed for negative input as well.
        if (c < 0) c = n - ((-c) % n);
        if (c >= n) c %= n;
    }
    return true;
}

// A corner's texture coordinates of a layer: the posed ones when the layer
// varies by pose, else the mesh's; (0, 0) without an index.
TQVector2 CornerUv(const TQRenderModelMeshData& data, TQRenderModelMeshObject& mesh, int32_t layer, int32_t corner)
{
    // As soon as the posed array holds anything it decides alone: an index beyond its end gives
    // the default coordinates and does not fall back to the mesh's.
    const int32_t index = mesh.GetCornerUvIndex(layer, corner);
    if (index < 0) return TQVector2();
    const TQArray<TQVector2>& posed = data.uvs[layer];
    if (posed.GetCount() > 0) return index < posed.GetCount() ? posed[index] : TQVector2();
    return mesh.GetVertexUv(layer, index);
}

using render3d::DepthOf;

// Atomic so that the switch can be thrown while another thread is rendering. The span loops give
// way to each other at triangle borders, because FillTriangle asks for its loop once per triangle.
std::atomic<bool> vectorSpansEnabled(true);

// Falls back to the portable loop both when vector spans are switched off and when
// GetVectorConstantSpanFill answers null, so the result is always callable.
render3d::ConstantSpanFill ConstantSpanLoop()
{
    const render3d::ConstantSpanFill vector = vectorSpansEnabled.load() ? render3d::GetVectorConstantSpanFill() : nullptr;
    return vector ? vector : &render3d::FillConstantSpanPortable;
}

} // namespace

namespace render3d {

// Fills columns first to last, both included, with one ready pixel; nothing happens when first is
// above last. The depth of a column is computed from zRow afresh and not summed up step by step,
// exactly as the general loop of FillTriangle does it, so both paths store the same depth for the
// same pixel.
void FillConstantSpanPortable(uint32_t* colourRow, int32_t* depthRow, int32_t first, int32_t last, double zRow,
                              double zStep, uint32_t pixel)
{
    for (int32_t column = first; column <= last; ++column) {
        const int32_t depth = DepthOf(zRow + column * zStep);
        // Larger depths lie behind. An equal depth passes, so of two faces at the same depth the
        // one drawn later wins.
        if (depth > depthRow[column]) continue;
        colourRow[column] = pixel;
        depthRow[column] = depth;
    }
}

void SetVectorSpans(bool enabled)
{
    vectorSpansEnabled.store(enabled);
}

} // namespace render3d

// ---------------------------------------------------------------------------
// The prepared triangle

struct TQRender3D::Triangle {
    // Sorted vertices: 0 top, 1 middle (the interpolation origin), 2 bottom.
    double x[3], y[3];
    // Turn a pixel's offset (dx, dy) from V1 into weights: b0 = dx x m0 + dy x m2 towards V0 and
    // b2 = dx x m1 + dy x m3 towards V2. Example: V0 (0, 0), V1 (0, 4), V2 (4, 4) give 0, 0.25,
    // -0.25, 0; at V2 the offset is (4, 0), so b0 = 0 and b2 = 1.
    double m0, m1, m2, m3;
    // Depth, rhw and the attributes at V1, and their differences towards V0
    // and V2.
    double z1, dz0, dz2;
    double w1, dw0, dw2;
    // Values already multiplied by rhw. Entries from `attributes` onwards are not filled, so loops
    // over them must stop there.
    double base[kAttrCount], d0[kAttrCount], d2[kAttrCount];
    int32_t attributes;
    // The three edges in a canonical vertex order (so that two triangles
    // sharing an edge evaluate it alike), the side the triangle lies on and
    // whether a pixel centre exactly on the edge belongs to this triangle.
    double ex[3], ey[3], edx[3], edy[3];
    // +1 or -1, the factor that makes an edge function positive inside the triangle whatever its
    // winding.
    double side[3];
    // d(side x E)/dx and its inverse (0 for a horizontal edge).
    double slope[3], inverseSlope[3];
    bool ownsTie[3];
    // This colour and the layer colours below are set by SetupTriangle for the two flat families
    // alone.
    TQColorDbl flatColour;
    TQColorDbl flatLayers[kRender3DMaxLayers];
    // Pixel bounds, all four included and already cut to the target, so rows and columns taken
    // from them index the buffers directly.
    int32_t left, top, right, bottom;
};

TQRender3D::TQRender3D()
    : width_(0), height_(0), colour_(nullptr), depth_(nullptr), eye_(0.0, 0.0, 0.0), cancel_(false)
{
}

TQRender3D::~TQRender3D() {}

// Keeps the pointers without copying or owning the buffers, so they must outlive the drawing. Both
// are addressed as row x width + column, with no padding between rows.
void TQRender3D::SetTarget(int32_t width, int32_t height, uint32_t* colour, int32_t* depth)
{
    width_ = width;
    height_ = height;
    colour_ = colour;
    depth_ = depth;
    halfSize_ = TQVector2Dbl(width * 0.5, height * 0.5);
    // The y scale is negative because clip y grows upwards and rows grow downwards. For a height
    // of 480, y = 1 maps to -240 + 240 = 0, the top, and y = -1 to 480.
    ndcScale_ = TQVector2Dbl(width * 0.5, -height * 0.5);
}

void TQRender3D::SetCamera(const TQRenderCamera* camera)
{
    if (camera) {
        camera_ = *camera;
        return;
    }
    // A null camera resets everything but the mode, which has to be saved before the assignment
    // replaces it. UpdateAngles then runs on the reset camera with the mode back in place.
    const int32_t mode = camera_.mode;
    camera_ = TQRenderCamera();
    camera_.mode = mode;
    camera_.UpdateAngles();
}

void TQRender3D::SetLights(const TQRenderLightSet* lights)
{
    if (!lights) {
        lights_.Clear();
        return;
    }
    lights_ = *lights;
}

void TQRender3D::Clear(uint32_t value)
{
    if (width_ <= 0 || height_ <= 0 || !colour_) return;
    // The product is formed in 64 bits, so a large target does not overflow an int32.
    const int64_t n = int64_t(width_) * height_;
    if (value == 0) {
        memset(colour_, 0, size_t(n) * 4);
    } else {
        std::fill(colour_, colour_ + n, value);
    }
    // Depth is reset along with the colour, whatever the clear value. Leaving it would make the
    // old picture's depths reject faces of the new one.
    if (depth_) std::fill(depth_, depth_ + n, kRender3DDepthClear);
}

// ---------------------------------------------------------------------------
// RenderObject

bool TQRender3D::RenderObject(TQRenderModelObject* object, TQRenderModelTransform* transform, int32_t selector)
{
    // The answer tells whether the work ran to its end: false means it was cancelled. An absent
    // object, an object outside the picture or an absent target all answer true with nothing
    // drawn.
    if (!object) return true;
    object->ResetDrawRanges();
    TQMatrix4Dbl view, projection;
    camera_.GetViewMatrix(view);
    camera_.GetProjectionMatrix(projection, width_, height_, 0.0);
    // In turntable mode the eye position is taken from the translation row of the inverted view
    // matrix; the other modes hold it directly. It goes into a member because Evaluate needs it
    // later for the highlights, besides the facing test below.
    if (camera_.mode != kCameraModeTurntable) {
        eye_ = camera_.eye;
    } else {
        TQMatrix4Dbl inverse;
        view.GetInverse(inverse);
        eye_ = TQVector3Dbl(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
    }
    const double nearZ = camera_.nearZ;
    const double offsetX = camera_.viewOffset.x, offsetY = camera_.viewOffset.y;
    const int32_t faceTotal = object->faceOrder.GetCount();
    // The face list is filled from both ends: transparent faces upwards from 0, the others
    // downwards from the end. Example with 10 slots, 3 transparent faces, 5 others and 2 culled:
    // slots 0 to 2 and 5 to 9 are used, and 3 and 4 stay out of both ranges.
    int32_t frontTaken = 0, backTaken = faceTotal;
    // The x and y values are placeholders until the first vertex replaces them. DBL_MIN is the
    // smallest positive normal double, not the most negative one, so maxW stays above zero even
    // when all vertices have a negative w.
    double minX = 1.0, maxX = 0.0, minY = 1.0, maxY = 0.0, minW = DBL_MAX, maxW = DBL_MIN;
    bool anyVertex = false;

    // Projection pass.
    for (int32_t s = 0; s < object->shapeData.GetCount(); ++s) {
        if (IsCancelled()) return false;
        TQRenderModelShapeData* shape = object->shapeData[s];
        if (!shape) continue;
        // The world matrix has to be up to date before the meshes are posed, since Pose below is
        // handed it.
        shape->transform.UpdateWorld(transform);
        shape->ResetScreenBox();
        for (int32_t m = 0; m < shape->meshData.GetCount(); ++m) {
            if (IsCancelled()) return false;
            TQRenderModelMeshData* data = shape->meshData[m];
            TQRenderModelMeshObject* mesh = data ? data->GetMesh() : nullptr;
            if (!mesh) continue;
            data->Pose(&shape->transform.world);
            const int32_t vertices = std::min(data->positions.GetCount(), data->clipPositions.GetCount());
            for (int32_t i = 0; i < vertices; ++i) {
                const TQVector3& p = data->positions[i];
                const TQVector3Dbl v = TQVector3Dbl(p.x, p.y, p.z).Transform(view);
                const TQVector3Dbl c = v.Transform(projection);
                // Transform answers three components, so the fourth is worked out by hand from the
                // last column of the projection. It is the divisor of the perspective divide and
                // the value ClipNear tests.
                const double cw = v.x * projection.m[0][3] + v.y * projection.m[1][3] + v.z * projection.m[2][3] +
                                  projection.m[3][3];
                // The positions are stored undivided. The draw pass starts again from them,
                // because it must clip with normals, colours and all layers, which the polygons of
                // this pass do not carry.
                data->clipPositions[i] = TQVector4(float(c.x), float(c.y), float(c.z), float(cw));
                if (!anyVertex) {
                    minX = maxX = c.x;
                    minY = maxY = c.y;
                    anyVertex = true;
                } else {
                    minX = std::min(minX, c.x);
                    maxX = std::max(maxX, c.x);
                    minY = std::min(minY, c.y);
                    maxY = std::max(maxY, c.y);
                }
                minW = std::min(minW, cw);
                maxW = std::max(maxW, cw);
            }
            const bool twoSided = mesh->IsTwoSided();
            const bool transparent = mesh->IsTransparent();
            // The polygons recorded here take the texture coordinates of at most two layers; the
            // draw pass works with its own, larger limit.
            const int32_t sets = std::min(mesh->GetMaterialCount(), 2);
            const int32_t faces =
                std::min(std::min(mesh->GetFaceCount(), data->polygons.GetCount()), data->faceNormals.GetCount());
            for (int32_t f = 0; f < faces; ++f) {
                if (IsCancelled()) return false;
                TQRenderHomoPolygon& polygon = data->polygons[f];
                // Cleared before any of the exits below, so that a face that is unusable, culled
                // or cut away does not keep the polygon of an earlier call.
                polygon.count = 0;
                int32_t corner[3];
                bool usable = true;
                for (int32_t k = 0; k < 3; ++k) {
                    corner[k] = mesh->GetCornerVertex(3 * f + k);
                    usable = usable && corner[k] >= 0 && corner[k] < vertices;
                }
                if (!usable) continue;
                const TQVector3& p0 = data->positions[corner[0]];
                const TQVector3& p1 = data->positions[corner[1]];
                const TQVector3& p2 = data->positions[corner[2]];
                const TQVector3Dbl centre((double(p0.x) + p1.x + p2.x) / 3.0, (double(p0.y) + p1.y + p2.y) / 3.0,
                                          (double(p0.z) + p1.z + p2.z) / 3.0);
                const TQVector3Dbl toFace = Normalized(centre.Subtract(eye_));
                const TQVector3& fn = data->faceNormals[f];
                // The face looks at the eye when its normal points against the direction from eye
                // to face. Normal (0, 0, -1) seen along (0, 0, 1) gives -1, a front face; an
                // edge-on face gives 0 and counts as front too.
                const bool front = Dot(TQVector3Dbl(fn.x, fn.y, fn.z), toFace) <= 0.0;
                if (!front && !twoSided) continue;

                ClipVertex in[kClipRoom], out[kClipRoom];
                for (int32_t k = 0; k < 3; ++k) {
                    const TQVector4& c = data->clipPositions[corner[k]];
                    in[k].v[0] = c.x;
                    in[k].v[1] = c.y;
                    in[k].v[2] = c.z;
                    in[k].v[3] = c.w;
                    for (int32_t layer = 0; layer < sets; ++layer) {
                        const TQVector2 uv = CornerUv(*data, *mesh, layer, 3 * f + k);
                        in[k].a[2 * layer] = uv.x;
                        in[k].a[2 * layer + 1] = uv.y;
                    }
                }
                int32_t n = 3;
                const ClipVertex* clipped = ClipNear(in, out, n, nearZ, 2 * sets);
                // One plane cuts a triangle into at most four corners; the limit keeps the loop
                // below within that.
                n = std::min(n, 4);
                if (n < 3) continue;
                polygon.count = n;
                for (int32_t k = 0; k < n; ++k) {
                    const double rhw = 1.0 / clipped[k].v[3];
                    // The view offset is added after the divide, so it shifts the picture by the
                    // same amount at every distance. The early-out test and the draw pass add it
                    // at the same point, and the three must stay alike.
                    polygon.vertex[k][0] = float(clipped[k].v[0] * rhw + offsetX);
                    polygon.vertex[k][1] = float(clipped[k].v[1] * rhw + offsetY);
                    polygon.vertex[k][2] = float(clipped[k].v[2] * rhw);
                    polygon.vertex[k][3] = float(rhw);
                    for (int32_t layer = 0; layer < sets; ++layer) {
                        // Stored multiplied by rhw, so a reader that interpolates across the
                        // polygon has to divide by the interpolated rhw to get the coordinates
                        // back.
                        polygon.uv[k][layer][0] = float(clipped[k].a[2 * layer] * rhw);
                        polygon.uv[k][layer][1] = float(clipped[k].a[2 * layer + 1] * rhw);
                    }
                    shape->GrowScreenBox(TQVector4(polygon.vertex[k][0], polygon.vertex[k][1], polygon.vertex[k][2],
                                                   polygon.vertex[k][3]));
                }
                if (frontTaken >= backTaken) continue;  // more faces than the list was sized for
                // Post-increment at the front and pre-decrement at the back keep frontTaken one
                // past its last face and backTaken on its first one, which the ranges below build
                // on.
                const int32_t index = transparent ? frontTaken++ : --backTaken;
                TQRenderModelFaceOrder& order = object->faceOrder[index];
                order.shape = s;
                order.mesh = m;
                order.face = f;
                // The sort key is the mean clip z of the three original corners: `in` still holds
                // them, because clipping writes to the other buffer. It is taken before the
                // divide, so corners behind the near plane still give a usable key.
                order.depth = double((float(in[0].v[2]) + float(in[1].v[2]) + float(in[2].v[2])) / 3.0f);
                order.front = front;
            }
        }
    }
    // Entries 0 and 2 bound the transparent faces, 1 and 3 the others, ends included. An empty
    // range has its end one below its start: without transparent faces it is 0 to -1, and the draw
    // loop does not run.
    object->drawRanges[0] = 0;
    object->drawRanges[2] = frontTaken - 1;
    object->drawRanges[1] = backTaken;
    object->drawRanges[3] = faceTotal - 1;

    // Each range in ascending depth; equal keys keep their order.
    const auto byDepth = [](const TQRenderModelFaceOrder& a, const TQRenderModelFaceOrder& b) { return a.depth < b.depth; };
    TQRenderModelFaceOrder* orders = object->faceOrder.GetData();
    if (orders) {
        if (IsCancelled()) return false;
        // The draw pass walks both ranges from the top down. Among equal depths the
        // non-transparent faces, which were stored from the end, are therefore drawn in the order
        // they were met, and the transparent ones in the reverse order.
        std::stable_sort(orders, orders + frontTaken, byDepth);
        std::stable_sort(orders + backTaken, orders + faceTotal, byDepth);
    }

    // Early out: the object's clip-space extremes against the target.
    if (!anyVertex) return true;
    {
        // The w range is narrowed to what can be visible, which also keeps a division by a tiny or
        // negative w out of the test. For a positive w, x / w is extreme at the ends of both
        // ranges, so the four combinations per axis bound the visible points.
        const double wNear = std::max(nearZ, minW), wFar = std::min(camera_.farZ, maxW);
        double left = DBL_MAX, right = -DBL_MAX, top = DBL_MAX, bottom = -DBL_MAX;
        const double xs[2] = {minX, maxX}, ys[2] = {minY, maxY}, ws[2] = {wNear, wFar};
        for (int32_t i = 0; i < 2; ++i) {
            for (int32_t j = 0; j < 2; ++j) {
                const double sx = (xs[i] / ws[j] + offsetX) * ndcScale_.x + halfSize_.x;
                const double sy = (ys[i] / ws[j] + offsetY) * ndcScale_.y + halfSize_.y;
                left = std::min(left, sx);
                right = std::max(right, sx);
                top = std::min(top, sy);
                bottom = std::max(bottom, sy);
            }
        }
        const double l = std::max(0.0, floor(left)), r = std::min(double(width_), floor(right) + 1.0);
        const double t = std::max(0.0, floor(top)), b = std::min(double(height_), floor(bottom) + 1.0);
        // For a target 640 wide, a box starting at 700 gives l = 700 and r = 640, and one ending
        // at -5 gives l = 0 and r = -4; both miss the target. Only the drawing is skipped: the
        // projected polygons, screen boxes and ranges are complete by now.
        if (!(r >= l) || !(b >= t)) return true;
    }
    // Tested this late on purpose of order: the projection pass needs no buffers, and its results
    // are left in the object even without a target.
    if (!colour_ || !depth_ || width_ <= 0 || height_ <= 0) return true;

    // Draw pass: range 1 far to near, then range 0 (the transparent faces).
    const int32_t ranges[2][2] = {{backTaken, faceTotal - 1}, {0, frontTaken - 1}};
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t i = ranges[r][1]; i >= ranges[r][0]; --i) {
            if (IsCancelled()) return false;
            const TQRenderModelFaceOrder order = object->faceOrder[i];
            if (order.shape < 0 || order.shape >= object->shapeData.GetCount()) continue;
            TQRenderModelShapeData* shape = object->shapeData[order.shape];
            // Visibility is looked at here and not in the projection pass, so hidden shapes still
            // take slots in the face list and still widen the extremes of the early-out test.
            if (!shape || !shape->visible || order.mesh < 0 || order.mesh >= shape->meshData.GetCount()) continue;
            TQRenderModelMeshData* data = shape->meshData[order.mesh];
            TQRenderModelMeshObject* mesh = data ? data->GetMesh() : nullptr;
            if (!mesh) continue;
            const int32_t layers = std::min(mesh->GetMaterialCount(), kRender3DMaxLayers);
            const int32_t vertices = std::min(data->positions.GetCount(), data->clipPositions.GetCount());
            // The families without textures carry no texture coordinates.
            const bool textured = selector >= 0 && selector <= 3;
            // Clipping costs time for each attribute, so the untextured families stop before the
            // texture coordinates. SetupTriangle makes the same choice from the family, and the
            // two have to match.
            const int32_t attributes = textured ? kAttrUv + 2 * layers : kAttrUv;
            ClipVertex a[kClipRoom], b[kClipRoom];
            bool usable = true;
            for (int32_t k = 0; k < 3 && usable; ++k) {
                const int32_t cornerIndex = 3 * order.face + k;
                const int32_t v = mesh->GetCornerVertex(cornerIndex);
                if (v < 0 || v >= vertices) {
                    usable = false;
                    break;
                }
                ClipVertex& c = a[k];
                const TQVector4& clip = data->clipPositions[v];
                c.v[0] = clip.x;
                c.v[1] = clip.y;
                c.v[2] = clip.z;
                c.v[3] = clip.w;
                const TQVector3& p = data->positions[v];
                c.a[kAttrPosition] = p.x;
                c.a[kAttrPosition + 1] = p.y;
                c.a[kAttrPosition + 2] = p.z;
                const int32_t normalIndex = mesh->GetCornerNormalIndex(cornerIndex);
                TQVector3 normal = order.face < data->faceNormals.GetCount() ? data->faceNormals[order.face] : TQVector3();
                // A valid corner normal replaces the face normal set just above, so faces without
                // corner normals are shaded flat.
                if (normalIndex >= 0 && normalIndex < data->normals.GetCount()) normal = data->normals[normalIndex];
                c.a[kAttrNormal] = normal.x;
                c.a[kAttrNormal + 1] = normal.y;
                c.a[kAttrNormal + 2] = normal.z;
                TQColorDbl colour;
                data->GetCornerColour(cornerIndex, &colour);
                c.a[kAttrColour] = colour.r;
                c.a[kAttrColour + 1] = colour.g;
                c.a[kAttrColour + 2] = colour.b;
                c.a[kAttrColour + 3] = colour.a;
                for (int32_t layer = 0; textured && layer < layers; ++layer) {
                    const TQVector2 uv = CornerUv(*data, *mesh, layer, cornerIndex);
                    c.a[kAttrUv + 2 * layer] = uv.x;
                    c.a[kAttrUv + 2 * layer + 1] = uv.y;
                }
            }
            if (!usable) continue;
            int32_t n = 3;
            ClipVertex* nearOut = ClipNear(a, b, n, nearZ, attributes);
            if (n < 3) continue;
            for (int32_t k = 0; k < n; ++k) {
                const double rhw = 1.0 / nearOut[k].v[3];
                nearOut[k].v[0] = nearOut[k].v[0] * rhw + offsetX;
                nearOut[k].v[1] = nearOut[k].v[1] * rhw + offsetY;
                nearOut[k].v[2] = nearOut[k].v[2] * rhw;
                nearOut[k].v[3] = rhw;
                // Value x rhw is linear on the screen while the value itself is not. Example: u =
                // 0 at w = 1 and u = 1 at w = 3. Halfway on the screen u x rhw is 1/6 and rhw is
                // 2/3, so u = 0.25, where plain interpolation would give 0.5.
                for (int32_t j = 0; j < attributes; ++j) nearOut[k].a[j] *= rhw;
            }
            // The scratch buffer must be the one that does not hold the polygon, and that depends
            // on whether ClipNear had to cut.
            ClipVertex* viewed = ClipToView(nearOut, nearOut == a ? b : a, n, attributes);
            if (n < 3) continue;
            n = std::min(n, kRender3DMaxPolygon);
            TQRenderPolygonVertex polygon[kRender3DMaxPolygon];
            for (int32_t k = 0; k < n; ++k) {
                TQRenderPolygonVertex& p = polygon[k];
                p.x = viewed[k].v[0] * ndcScale_.x + halfSize_.x;
                p.y = viewed[k].v[1] * ndcScale_.y + halfSize_.y;
                p.z = viewed[k].v[2];
                p.rhw = viewed[k].v[3];
                p.position = TQVector3Dbl(viewed[k].a[0], viewed[k].a[1], viewed[k].a[2]);
                p.normal = TQVector3Dbl(viewed[k].a[3], viewed[k].a[4], viewed[k].a[5]);
                p.colour = TQColorDbl{viewed[k].a[6], viewed[k].a[7], viewed[k].a[8], viewed[k].a[9]};
                for (int32_t layer = 0; layer < kRender3DMaxLayers; ++layer) {
                    const bool carried = textured && layer < layers;
                    // Layers that are not carried get zeros, so the vertex handed on is filled in
                    // completely and nothing reads clip entries that were left unset.
                    p.uv[layer][0] = carried ? viewed[k].a[kAttrUv + 2 * layer] : 0.0;
                    p.uv[layer][1] = carried ? viewed[k].a[kAttrUv + 2 * layer + 1] : 0.0;
                }
            }
            TQRenderModelMaterialObject* materials[kRender3DMaxLayers] = {};
            for (int32_t layer = 0; layer < layers; ++layer) materials[layer] = mesh->GetMaterial(layer);
            bool drawn = true;
            // The selector picks the rasteriser, from the costliest (0, sampled) to the cheapest
            // (5, flat). Any other value draws nothing, though the projection pass has done its
            // work, which lets a caller ask for the projection alone.
            switch (selector) {
            case 0: drawn = DrawPolygonSampled(n, polygon, layers, materials); break;
            case 1: drawn = DrawPolygonShadedTextured(n, polygon, layers, materials); break;
            case 2: drawn = DrawPolygonFlatTextured(n, polygon, layers, materials, false); break;
            case 3: drawn = DrawPolygonFlatTextured(n, polygon, layers, materials, true); break;
            case 4: drawn = DrawPolygonShaded(n, polygon, layers, materials); break;
            case 5: drawn = DrawPolygonFlat(n, polygon, layers, materials); break;
            default: break;
            }
            if (!drawn) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Draw operations

bool TQRender3D::DrawPolygonFlat(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                 TQRenderModelMaterialObject* const* materials)
{
    return DrawPolygon(kFamilyFlat, count, vertices, layers, materials, false);
}

// Lights each pixel from the interpolated position and normal and ignores textures; materials
// count by their lighting and blend codes.
bool TQRender3D::DrawPolygonShaded(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                   TQRenderModelMaterialObject* const* materials)
{
    return DrawPolygon(kFamilyShaded, count, vertices, layers, materials, false);
}

// Reads the nearest texel per pixel but lights once per triangle. With `unlit` set the layers are
// tinted white in place of the lighting, so textures show at full strength.
bool TQRender3D::DrawPolygonFlatTextured(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                         TQRenderModelMaterialObject* const* materials, bool unlit)
{
    return DrawPolygon(kFamilyFlatTextured, count, vertices, layers, materials, unlit);
}

// Like the flat textured family it reads the nearest texel, but it evaluates ambient and
// directional light at each pixel.
bool TQRender3D::DrawPolygonShadedTextured(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                           TQRenderModelMaterialObject* const* materials)
{
    return DrawPolygon(kFamilyShadedTextured, count, vertices, layers, materials, false);
}

// The costly family: four sub-samples per pixel, filtered texture levels, and the point and line
// lights on top of the ambient and directional ones.
bool TQRender3D::DrawPolygonSampled(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                    TQRenderModelMaterialObject* const* materials)
{
    return DrawPolygon(kFamilySampled, count, vertices, layers, materials, false);
}

// Splits the polygon into a fan around vertex 0: five vertices give 0-1-2, 0-2-3 and 0-3-4. That
// covers convex polygons exactly, and clipping a triangle against planes keeps it convex. False
// means cancelled; input that cannot be drawn answers true.
bool TQRender3D::DrawPolygon(Family family, int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                             TQRenderModelMaterialObject* const* materials, bool unlit)
{
    if (!vertices || count < 3 || !colour_ || !depth_) return true;
    if (count > kRender3DMaxPolygon) count = kRender3DMaxPolygon;
    if (layers > kRender3DMaxLayers) layers = kRender3DMaxLayers;
    // With no layers the material array is not indexed further down, which is what makes a null
    // array acceptable here.
    if (layers < 0 || !materials) layers = 0;
    Triangle triangle;
    for (int32_t k = 1; k + 1 < count; ++k) {
        if (IsCancelled()) return false;
        // A refused triangle covers no area or lies off the target; the rest of the fan is still
        // drawn.
        if (!SetupTriangle(triangle, vertices[0], vertices[k], vertices[k + 1], family, layers, materials, unlit))
            continue;
        if (!FillTriangle(triangle, family, layers, materials)) return false;
    }
    return true;
}

// Computes what stays the same over a triangle, so that FillTriangle is left with sums and
// products per pixel. Answers false when there is nothing to fill.
bool TQRender3D::SetupTriangle(Triangle& t, const TQRenderPolygonVertex& a, const TQRenderPolygonVertex& b,
                               const TQRenderPolygonVertex& c, Family family, int32_t layers,
                               TQRenderModelMaterialObject* const* materials, bool unlit)
{
    const TQRenderPolygonVertex* v[3] = {&a, &b, &c};
    // By the floor of y; a later vertex moves up only when strictly above.
    for (int32_t i = 1; i < 3; ++i)
        for (int32_t j = i; j > 0 && floor(v[j]->y) < floor(v[j - 1]->y); --j) std::swap(v[j], v[j - 1]);
    for (int32_t i = 0; i < 3; ++i) {
        t.x[i] = v[i]->x;
        t.y[i] = v[i]->y;
    }
    // Twice the signed area measured at V1, and the divisor of m0 to m3. Its sign follows the
    // winding, which is harmless because the weights divide it out. Any NaN coordinate makes it
    // NaN, and the negated comparison below rejects that too.
    const double F = (t.x[0] - t.x[1]) * (t.y[2] - t.y[1]) - (t.x[2] - t.x[1]) * (t.y[0] - t.y[1]);
    // A triangle without area covers nothing.
    if (!(fabs(F) >= kEpsilon)) return false;
    double minX = t.x[0], maxX = t.x[0], minY = t.y[0], maxY = t.y[0];
    for (int32_t i = 1; i < 3; ++i) {
        minX = std::min(minX, t.x[i]);
        maxX = std::max(maxX, t.x[i]);
        minY = std::min(minY, t.y[i]);
        maxY = std::max(maxY, t.y[i]);
    }
    // Drops triangles that lie wholly at absurd coordinates before anything is converted to int32.
    if (!(minX < 1e9 && maxX > -1e9 && minY < 1e9 && maxY > -1e9)) return false;
    // `end` and `foot` lie one past the last pixel. A maxX of 10.3 gives end = 11 and right = 10;
    // on a target 8 wide end becomes 8 and right 7.
    const double left = std::max(0.0, floor(minX)), end = std::min(double(width_), floor(maxX) + 1.0);
    const double top = std::max(0.0, floor(minY)), foot = std::min(double(height_), floor(maxY) + 1.0);
    if (!(end > left) || !(foot > top)) return false;
    t.left = int32_t(left);
    t.right = int32_t(end) - 1;
    t.top = int32_t(top);
    t.bottom = int32_t(foot) - 1;

    // The inverse of the 2 x 2 matrix of the edges V1-V0 and V1-V2; F is not near zero here.
    t.m0 = (t.y[2] - t.y[1]) / F;
    t.m1 = -(t.y[0] - t.y[1]) / F;
    t.m2 = -(t.x[2] - t.x[1]) / F;
    t.m3 = (t.x[0] - t.x[1]) / F;

    // Edges in a canonical order: the lexicographically smaller end first.
    for (int32_t e = 0; e < 3; ++e) {
        int32_t p = e, q = (e + 1) % 3;
        const int32_t r = (e + 2) % 3;
        // Both triangles at a shared edge now work from the same start point and the same
        // differences. Their edge functions differ in the sign of `side` alone, rounding included,
        // so no pixel falls between them or is drawn twice.
        if (t.x[q] < t.x[p] || (t.x[q] == t.x[p] && t.y[q] < t.y[p])) std::swap(p, q);
        t.ex[e] = t.x[p];
        t.ey[e] = t.y[p];
        t.edx[e] = t.x[q] - t.x[p];
        t.edy[e] = t.y[q] - t.y[p];
        // The edge function at the corner opposite the edge; its sign tells on which side the
        // inside lies.
        const double at = t.edx[e] * (t.y[r] - t.ey[e]) - t.edy[e] * (t.x[r] - t.ex[e]);
        t.side[e] = at > 0.0 ? 1.0 : -1.0;
        // A centre on the edge goes to the triangle on the edge's right
        // (then lower) side: of two triangles sharing the edge exactly one.
        const double gradientX = -t.edy[e];
        // Positive when the inside lies to the right of the edge, which makes the edge a left
        // bound of each row; negative makes it a right bound.
        t.slope[e] = gradientX * t.side[e];
        t.inverseSlope[e] = t.slope[e] != 0.0 ? 1.0 / t.slope[e] : 0.0;
        // Example: two triangles share the vertical edge x = 2.5 and a pixel centre lies at 2.5.
        // With edy = 4, gradientX is -4; the right triangle has side -1 and a product of 4, so it
        // owns the pixel, while the left one gets -4. For a horizontal edge edx is positive by the
        // ordering, so the triangle below owns the centre.
        t.ownsTie[e] = gradientX != 0.0 ? t.side[e] * gradientX > 0.0 : t.side[e] * t.edx[e] > 0.0;
    }

    const TQRenderPolygonVertex& v1 = *v[1];
    t.z1 = v1.z;
    t.dz0 = v[0]->z - v1.z;
    t.dz2 = v[2]->z - v1.z;
    t.w1 = v1.rhw;
    t.dw0 = v[0]->rhw - v1.rhw;
    t.dw2 = v[2]->rhw - v1.rhw;
    const bool textured = family == kFamilyFlatTextured || family == kFamilyShadedTextured || family == kFamilySampled;
    t.attributes = textured ? kAttrUv + 2 * layers : kAttrUv;
    // Maps an attribute index back to the field of the vertex, the reverse of how RenderObject
    // spread the fields over the clip vertex. Both follow the kAttr offsets.
    const auto attribute = [](const TQRenderPolygonVertex& p, int32_t k) {
        if (k < kAttrNormal) return k == 0 ? p.position.x : (k == 1 ? p.position.y : p.position.z);
        if (k < kAttrColour) {
            const int32_t i = k - kAttrNormal;
            return i == 0 ? p.normal.x : (i == 1 ? p.normal.y : p.normal.z);
        }
        if (k < kAttrUv) {
            const int32_t i = k - kAttrColour;
            return i == 0 ? p.colour.r : (i == 1 ? p.colour.g : (i == 2 ? p.colour.b : p.colour.a));
        }
        const int32_t i = k - kAttrUv;
        return p.uv[i / 2][i % 2];
    };
    for (int32_t k = 0; k < t.attributes; ++k) {
        t.base[k] = attribute(v1, k);
        t.d0[k] = attribute(*v[0], k) - t.base[k];
        t.d2[k] = attribute(*v[2], k) - t.base[k];
    }

    if (family == kFamilyFlat || family == kFamilyFlatTextured) {
        // Evaluated once, at the midpoint of the edge V0-V2.
        const double w = 1.0 / (t.w1 + 0.5 * t.dw0 + 0.5 * t.dw2);
        double value[kAttrUv];
        // The weights 0.5 and 0.5 are the b0 and b2 of that midpoint. Dividing by the interpolated
        // rhw undoes the multiplication made before clipping.
        for (int32_t k = 0; k < kAttrUv; ++k) value[k] = (t.base[k] + 0.5 * t.d0[k] + 0.5 * t.d2[k]) * w;
        const TQVector3Dbl position(value[0], value[1], value[2]);
        const TQVector3Dbl normal = Normalized(TQVector3Dbl(value[3], value[4], value[5]));
        t.flatColour = TQColorDbl{value[6], value[7], value[8], value[9]};
        ClampColour(t.flatColour);
        for (int32_t i = 0; i < layers; ++i) {
            TQRenderModelMaterialObject* material = materials[i];
            if (material && material->IsLit() && !unlit) {
                EvaluateLighting(&t.flatLayers[i], &position, &normal, material);
            } else {
                // White is neutral: the layer colour is multiplied in later, so an unlit layer
                // leaves the texture or vertex colour as it is.
                t.flatLayers[i] = TQColorDbl{1.0, 1.0, 1.0, 1.0};
            }
        }
    }
    return true;
}

bool TQRender3D::FillTriangle(const Triangle& t, Family family, int32_t layers,
                              TQRenderModelMaterialObject* const* materials)
{
    // Nothing would be visible, so the rows are not walked; depth stays untouched as well, just as
    // for a transparent pixel in the general loop.
    if (family == kFamilyFlat && !(t.flatColour.a > 0.0)) return true;
    // The first material's code says how the finished pixel goes onto the target. That is why,
    // while the layers are stacked below, layer 0 uses the default code and the later layers use
    // their own.
    const uint32_t finalCode = layers > 0 && materials[0] ? uint32_t(materials[0]->GetBlendCode()) : 0u;

    // The flat family's colour is the same at every pixel: combined once,
    // and when it is opaque under the default blend code its packed pixel
    // does not depend on what lies below.
    TQColorDbl flat = t.flatColour;
    if (family == kFamilyFlat && layers > 0) {
        TQColorDbl l = {0.0, 0.0, 0.0, 0.0};
        for (int32_t i = 0; i < layers; ++i) {
            // Lighting answers tints from 0 to 1, while the blend functions expect channels up to
            // 65280, so they are scaled up here and divided back after stacking. Example: one
            // opaque layer with a red tint of 0.5 gives l.r = 32640, and a red of 40000 ends as
            // 20000.
            const TQColorDbl s = {t.flatLayers[i].r * 65280.0, t.flatLayers[i].g * 65280.0,
                                  t.flatLayers[i].b * 65280.0, t.flatLayers[i].a};
            ApplyBlendCode(l, s, i == 0 ? kDefaultBlendCode : BlendCodeOf(materials[i]));
        }
        flat.r *= l.r / 65280.0;
        flat.g *= l.g / 65280.0;
        flat.b *= l.b / 65280.0;
        flat.a *= l.a;
    }
    const bool constantPixel = family == kFamilyFlat && flat.a >= 1.0 && finalCode == kDefaultBlendCode;
    const uint32_t constant = constantPixel ? PackColour(flat) : 0u;
    // Fetched once, so a change of the switch does not take effect halfway through a triangle.
    const render3d::ConstantSpanFill spanFill = ConstantSpanLoop();

    for (int32_t row = t.top; row <= t.bottom; ++row) {
        // Cancelling takes effect between rows, so a triangle may be left partly drawn.
        if (IsCancelled()) return false;
        const double py = row + 0.5;
        // The span where every edge function has the triangle's sign.
        double xl = t.left, xr = t.right + 1.0;
        bool empty = false;
        for (int32_t e = 0; e < 3 && !empty; ++e) {
            const double slope = t.slope[e];
            const double at = t.edx[e] * (py - t.ey[e]) * t.side[e];  // side x E at x = ex
            // A horizontal edge has the whole row on one side, so it either empties the row or
            // bounds nothing. A value of exactly 0 is let through, because the exact test below
            // settles it by ownsTie.
            if (slope == 0.0) {
                empty = at < 0.0;
                continue;
            }
            // Where the edge function is zero in this row: at + slope x (x - ex) = 0, solved for
            // x.
            const double x = t.ex[e] - at * t.inverseSlope[e];
            if (slope > 0.0)
                xl = std::max(xl, x);
            else
                xr = std::min(xr, x);
        }
        // The estimate carries rounding errors, so a row is given up only when its ends cross by
        // more than two pixels; narrow cases go on to the exact test.
        if (empty || !(xr >= xl - 2.0)) continue;
        // The covered columns form one run (each edge function is monotonic
        // in x): start a column wider than the estimate and move both ends
        // in with the exact test.
        int32_t first = std::max(t.left, int32_t(floor(std::max(xl, -1e9) - 0.5)) - 1);
        int32_t last = std::min(t.right, int32_t(floor(std::min(xr, 1e9) - 0.5)) + 1);
        // The deciding test, at the pixel centre. It uses the untouched canonical edge values and
        // not the estimated crossing, since only those agree between two triangles sharing an
        // edge.
        const auto covers = [&](int32_t column) {
            const double px = column + 0.5;
            for (int32_t e = 0; e < 3; ++e) {
                const double value = (t.edx[e] * (py - t.ey[e]) - t.edy[e] * (px - t.ex[e])) * t.side[e];
                if (!(value > 0.0 || (value == 0.0 && t.ownsTie[e]))) return false;
            }
            return true;
        };
        while (first <= last && !covers(first)) ++first;
        while (last >= first && !covers(last)) --last;
        if (first > last) continue;
        uint32_t* colourRow = colour_ + int64_t(row) * width_;
        int32_t* depthRow = depth_ + int64_t(row) * width_;
        // Depth is linear in the pixel: z = zRow + column x zStep.
        const double dyRow = py - t.y[1];
        // Depth was divided by w before, so it is linear on the screen and needs no rhw
        // correction. The step is the change of b0 and b2 per column applied to the depth
        // differences; zRow is the depth at the centre of column 0.
        const double zStep = t.m0 * t.dz0 + t.m1 * t.dz2;
        const double zRow = t.z1 + (0.5 - t.x[1]) * zStep + dyRow * (t.m2 * t.dz0 + t.m3 * t.dz2);
        if (constantPixel) {
            spanFill(colourRow, depthRow, first, last, zRow, zStep, constant);
            continue;
        }
        for (int32_t column = first; column <= last; ++column) {
            const double px = column + 0.5;
            const double dx = px - t.x[1], dy = py - t.y[1];
            const double b0 = dx * t.m0 + dy * t.m2, b2 = dx * t.m1 + dy * t.m3;
            const int32_t depth = DepthOf(zRow + column * zStep);
            // Tested before any shading, so hidden pixels cost next to nothing. The comparison
            // must match the one in the span loops.
            if (depth > depthRow[column]) continue;

            TQColorDbl c = flat;
            TQColorDbl l = {0.0, 0.0, 0.0, 0.0};
            // False for the flat family because its layers are already worked into `flat`;
            // multiplying again would tint twice. The textured families settle it below by what
            // they found.
            bool contributed = family == kFamilyFlat ? false : layers > 0 && family == kFamilyShaded;
            if (family != kFamilyFlat) {
                // Interpolated values: one sample at the centre, or the mean
                // of four sub-samples.
                const int32_t samples = family == kFamilySampled ? 4 : 1;
                double sampleUv[4][kRender3DMaxLayers][2];
                TQVector3Dbl position, normal;
                TQColorDbl colour = {0.0, 0.0, 0.0, 0.0};
                for (int32_t s = 0; s < samples; ++s) {
                    double sb0 = b0, sb2 = b2;
                    if (samples == 4) {
                        // The sub-samples lie at 0.25 and 0.75 of the pixel: bit 0 of s chooses
                        // the column half, bit 1 the row half. Coverage was tested at the centre
                        // alone, so near an edge a sub-sample may lie outside the triangle and is
                        // then extrapolated.
                        const double sx = column + ((s & 1) ? 0.75 : 0.25) - t.x[1];
                        const double sy = row + ((s & 2) ? 0.75 : 0.25) - t.y[1];
                        sb0 = sx * t.m0 + sy * t.m2;
                        sb2 = sx * t.m1 + sy * t.m3;
                    }
                    const double w = 1.0 / (t.w1 + sb0 * t.dw0 + sb2 * t.dw2);
                    double value[kAttrCount];
                    for (int32_t k = 0; k < t.attributes; ++k) value[k] = (t.base[k] + sb0 * t.d0[k] + sb2 * t.d2[k]) * w;
                    position.x += value[0];
                    position.y += value[1];
                    position.z += value[2];
                    normal.x += value[3];
                    normal.y += value[4];
                    normal.z += value[5];
                    TQColorDbl sc = {value[6], value[7], value[8], value[9]};
                    // Clamped before summing, because an extrapolated sub-sample may leave the
                    // valid range and would then pull the mean with it.
                    ClampColour(sc);
                    colour.r += sc.r;
                    colour.g += sc.g;
                    colour.b += sc.b;
                    colour.a += sc.a;
                    for (int32_t i = 0; i < layers && t.attributes > kAttrUv; ++i) {
                        sampleUv[s][i][0] = value[kAttrUv + 2 * i];
                        sampleUv[s][i][1] = value[kAttrUv + 2 * i + 1];
                    }
                }
                const double inv = 1.0 / samples;
                position = position.Scale(inv);
                // Interpolating and averaging shorten a normal, and the light formulas expect unit
                // length.
                normal = Normalized(normal.Scale(inv));
                if (family == kFamilyFlatTextured) {
                    c = t.flatColour;
                } else {
                    c = TQColorDbl{colour.r * inv, colour.g * inv, colour.b * inv, colour.a * inv};
                }
                // The textured families combine the layers that had a
                // texture; the sampled one also those of untextured
                // materials.
                bool anyLayer = false;
                for (int32_t i = 0; i < layers; ++i) {
                    TQRenderModelMaterialObject* material = materials[i];
                    const uint32_t code = i == 0 || !material ? kDefaultBlendCode : uint32_t(material->GetBlendCode());
                    TQColorDbl sample = {65280.0, 65280.0, 65280.0, 1.0};
                    if (family == kFamilyShaded) {
                        // An unlit or absent material still takes part as opaque white, blended by
                        // its code.
                        if (material && material->IsLit()) {
                            TQColorDbl lit;
                            EvaluateLighting(&lit, &position, &normal, material);
                            sample = TQColorDbl{sample.r * lit.r, sample.g * lit.g, sample.b * lit.b, sample.a * lit.a};
                        }
                        ApplyBlendCode(l, sample, code);
                        continue;
                    }
                    TQRenderModelTextureObject* texture = material ? material->GetTexture() : nullptr;
                    if (!texture && family == kFamilySampled && material) {
                        // An untextured material shows its own colour: lit
                        // (the lighting carries the colour), or as it is.
                        TQColorDbl lit;
                        if (material->IsLit()) {
                            EvaluateLightingFull(column, row, &lit, &position, &normal, material);
                        } else {
                            const double* own = material->GetColour();
                            lit = TQColorDbl{Clamp(own[0], 0.0, 1.0), Clamp(own[1], 0.0, 1.0),
                                             Clamp(own[2], 0.0, 1.0), Clamp(own[3], 0.0, 1.0)};
                        }
                        sample = TQColorDbl{sample.r * lit.r, sample.g * lit.g, sample.b * lit.b, sample.a * lit.a};
                        ApplyBlendCode(l, sample, code);
                        anyLayer = true;
                        continue;
                    }
                    // A layer without a texture is passed over and does not set anyLayer, so it
                    // neither tints nor darkens the pixel.
                    if (!texture) continue;
                    const uint16_t au = material->GetAddressU(), av = material->GetAddressV();
                    if (family == kFamilySampled) {
                        TQColorDbl lit = {1.0, 1.0, 1.0, 1.0};
                        if (material->IsLit()) EvaluateLightingFull(column, row, &lit, &position, &normal, material);
                        const double (*uv)[kRender3DMaxLayers][2] = sampleUv;
                        // The area the four sub-samples span in texture coordinates, as two
                        // triangles. They lie half a pixel apart, so it is a quarter of the
                        // pixel's area, and 0.25 / area tells how many pixels the whole texture
                        // would cover. Example: a texture spread over 256 x 256 pixels steps 1/512
                        // each way, and 0.25 x 512 x 512 = 65536.
                        const double area =
                            fabs((uv[1][i][0] - uv[0][i][0]) * (uv[2][i][1] - uv[0][i][1]) -
                                 (uv[2][i][0] - uv[0][i][0]) * (uv[1][i][1] - uv[0][i][1])) * 0.5 +
                            fabs((uv[2][i][0] - uv[3][i][0]) * (uv[1][i][1] - uv[3][i][1]) -
                                 (uv[1][i][0] - uv[3][i][0]) * (uv[2][i][1] - uv[3][i][1])) * 0.5;
                        double fraction = 0.0;
                        // A vanishing area, as with constant coordinates, would blow up the
                        // quotient; the base level is used then.
                        const int32_t level = area >= 1e-8 ? texture->ChooseLevel(0.25 / area, &fraction) : 0;
                        // The mean of four bilinear lookups, one per sub-sample, in the given
                        // level.
                        const auto filtered = [&](int32_t at) {
                            TQColorDbl sum = {0.0, 0.0, 0.0, 0.0};
                            const int32_t tw = texture->GetWidth(at), th = texture->GetHeight(at);
                            for (int32_t s = 0; s < 4; ++s) {
                                const double tx = uv[s][i][0] * tw, ty = uv[s][i][1] * th;
                                // Texel centres lie at half coordinates. For tx = 3.2, rx is 3,
                                // the left texel is 2 and fx is 0.7: texel 2, centred at 2.5,
                                // weighs 0.3 and texel 3, centred at 3.5, weighs 0.7.
                                const double rx = floor(tx + 0.5), ry = floor(ty + 0.5);
                                const int64_t ix = int64_t(Clamp(rx, -1e9, 1e9)) - 1, iy = int64_t(Clamp(ry, -1e9, 1e9)) - 1;
                                const double fx = tx - rx + 0.5, fy = ty - ry + 0.5;
                                const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
                                for (int32_t k = 0; k < 4; ++k) {
                                    int64_t cx = ix + (k & 1), cy = iy + (k >> 1);
                                    // A texel outside a bordered texture adds nothing and its
                                    // weight is not given to the others, so the edge fades towards
                                    // transparent black.
                                    if (!Address(cx, tw, au) || !Address(cy, th, av)) continue;
                                    TQColorDbl texel;
                                    UnpackColorDbl(texel, texture->GetPixel(int32_t(cx), int32_t(cy), at));
                                    const double wk = 0.25 * weights[k];
                                    sum.r += texel.r * wk;
                                    sum.g += texel.g * wk;
                                    sum.b += texel.b * wk;
                                    sum.a += texel.a * wk;
                                }
                            }
                            return sum;
                        };
                        sample = filtered(level);
                        // Mixes the chosen level with the next finer one: a fraction of 0 keeps
                        // the chosen level, 1 would take the finer one entirely. At level 0 there
                        // is none to mix with.
                        if (level >= 1) {
                            const TQColorDbl lower = filtered(level - 1);
                            sample.r += (lower.r - sample.r) * fraction;
                            sample.g += (lower.g - sample.g) * fraction;
                            sample.b += (lower.b - sample.b) * fraction;
                            sample.a += (lower.a - sample.a) * fraction;
                        }
                        sample = TQColorDbl{sample.r * lit.r, sample.g * lit.g, sample.b * lit.b, sample.a * lit.a};
                    } else {
                        const int32_t tw = texture->GetWidth(0), th = texture->GetHeight(0);
                        // Floor, not truncation, so that coordinates just below zero fall into
                        // texel -1. With a width of 4, u = -0.1 gives -0.4 and then -1, which
                        // wraps to texel 3; truncation would give 0.
                        int64_t cx = int64_t(floor(Clamp(sampleUv[0][i][0] * tw, -1e9, 1e9)));
                        int64_t cy = int64_t(floor(Clamp(sampleUv[0][i][1] * th, -1e9, 1e9)));
                        const bool within = Address(cx, tw, au) && Address(cy, th, av);
                        // The flat family skips a texel outside a bordered
                        // texture; the shaded one combines transparent black.
                        if (!within && family == kFamilyFlatTextured) continue;
                        if (within) {
                            UnpackColorDbl(sample, texture->GetPixel(int32_t(cx), int32_t(cy), 0));
                        } else {
                            sample = TQColorDbl{0.0, 0.0, 0.0, 0.0};
                        }
                        TQColorDbl lit = {1.0, 1.0, 1.0, 1.0};
                        if (family == kFamilyFlatTextured) {
                            lit = t.flatLayers[i];
                        } else if (material->IsLit()) {
                            EvaluateLighting(&lit, &position, &normal, material);
                        }
                        sample = TQColorDbl{sample.r * lit.r, sample.g * lit.g, sample.b * lit.b, sample.a * lit.a};
                    }
                    ApplyBlendCode(l, sample, code);
                    anyLayer = true;
                }
                if (family != kFamilyShaded) contributed = anyLayer;
            }
            if (contributed) {
                // Without this condition a pixel whose layers all dropped out would be multiplied
                // by the black, transparent start value of l and vanish. As it is, it keeps its
                // own colour.
                c.r *= l.r / 65280.0;
                c.g *= l.g / 65280.0;
                c.b *= l.b / 65280.0;
                c.a *= l.a;
            }
            // A fully transparent result writes no depth either, so holes in a texture do not hide
            // what is drawn after them.
            if (!(c.a > 0.0)) continue;
            TQColorDbl d;
            UnpackColorDbl(d, colourRow[column]);
            ApplyBlendCode(d, c, finalCode);
            colourRow[column] = PackColour(d);
            // Written for partly transparent pixels too, so anything farther drawn later is
            // rejected there. Blending thus depends on the far to near order of the draw pass.
            depthRow[column] = depth;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lighting

TQColorDbl* TQRender3D::EvaluateLighting(TQColorDbl* out, const TQVector3Dbl* position, const TQVector3Dbl* normal,
                                         TQRenderModelMaterialObject* material)
{
    return Evaluate(out, position, normal, material, false);
}

// Adds the point and line lights to what EvaluateLighting computes; the sampled family uses it.
TQColorDbl* TQRender3D::EvaluateLightingFull(int32_t, int32_t, TQColorDbl* out, const TQVector3Dbl* position,
                                             const TQVector3Dbl* normal, TQRenderModelMaterialObject* material)
{
    return Evaluate(out, position, normal, material, true);
}

// Adds one light's share to the running sums: the direct light and the light that bounces off a
// horizontal plane at mirrorHeight. The sums are left unclamped, so that a line light can mix two
// such results before they are added up.
void TQRender3D::AddPointLight(const TQVector3Dbl& q, double distanceFactor, const TQVector3Dbl& spotAxis,
                               double spotBias, const TQRenderLightColor& colour, double mirrorHeight,
                               double mirrorIntensity, const TQVector3Dbl& p, const TQVector3Dbl& n,
                               const TQVector3Dbl& r, double power, double specular, double diffuse[3],
                               double* spec) const
{
    TQVector3Dbl l = q.Subtract(p);
    double dist = sqrt(Dot(l, l));
    // A point at the light's own position has no direction to it. The distance becomes 0, which
    // skips the direct part below and with it a division by zero.
    if (dist < kEpsilon) {
        l = TQVector3Dbl();
        dist = 0.0;
    } else {
        l = l.Scale(1.0 / dist);
    }
    const double a = dist * distanceFactor;
    if (a > 0.0) {
        // The cone term, squared, and the falloff with the square of the scaled distance. With a
        // distance factor of 0.5, a point 2 away has a = 1 and gets the full amount; 4 away, a = 2
        // and a quarter of it.
        const double s = Clamp(Dot(l, spotAxis) + spotBias, 0.0, 1.0);
        const double f = Clamp(Dot(l, n), 0.0, 1.0) * s * s / (a * a);
        diffuse[0] += f * colour.r;
        diffuse[1] += f * colour.g;
        diffuse[2] += f * colour.b;
        *spec += pow(std::max(0.0, Dot(l, r)), power) * specular;
    }
    // The bounce is taken at the plane halfway between light and point. Example: both 4 above the
    // plane and 6 apart give d1 = d2 = 5, so the falloff works with a path of 10.
    const double mx = (p.x - q.x) / 2, mz = (p.z - q.z) / 2;
    const TQVector3Dbl m(q.x + mx, mirrorHeight, q.z + mz);
    double d1 = sqrt(Dot(m.Subtract(q), m.Subtract(q))), d2 = sqrt(Dot(m.Subtract(p), m.Subtract(p)));
    if (d1 < kEpsilon) d1 = 0.0;
    if (d2 < kEpsilon) d2 = 0.0;
    const double am = (d1 + d2) * distanceFactor;
    if (am > 0.0) {
        // The direction in which the light leaves the plane: the horizontal way from light to
        // point with the vertical part turned upwards. It runs towards the surface, hence the
        // minus sign in the next line.
        const TQVector3Dbl d = Normalized(TQVector3Dbl(mx, q.y - mirrorHeight, mz));
        const double nm = Clamp(-Dot(d, n), 0.0, 1.0);
        const double sm = Clamp(Dot(d, spotAxis) + spotBias, 0.0, 1.0);
        const double fm = sm * mirrorIntensity * nm / (am * am);
        diffuse[0] += fm * colour.r;
        diffuse[1] += fm * colour.g;
        diffuse[2] += fm * colour.b;
    }
}

// Answers a tint from 0 to 1 that callers multiply into a colour. It reads the eye set by
// RenderObject and the lights of SetLights. Missing material, position or normal give white, which
// changes nothing; a null `out` is simply handed back.
TQColorDbl* TQRender3D::Evaluate(TQColorDbl* out, const TQVector3Dbl* position, const TQVector3Dbl* normal,
                                 TQRenderModelMaterialObject* material, bool full) const
{
    if (!out) return out;
    if (!material || !position || !normal) {
        *out = TQColorDbl{1.0, 1.0, 1.0, 1.0};
        return out;
    }
    const TQVector3Dbl& p = *position;
    const TQVector3Dbl& n = *normal;
    const TQVector3Dbl v = Normalized(eye_.Subtract(p));
    const double nv = Dot(n, v);
    // The view direction mirrored at the normal. Comparing each light's direction with it gives
    // the highlight without mirroring every light.
    const TQVector3Dbl r(2 * nv * n.x - v.x, 2 * nv * n.y - v.y, 2 * nv * n.z - v.z);
    const double power = material->GetPower(), specular = material->GetSpecular();
    double ambient[3] = {0.0, 0.0, 0.0}, diffuse[3] = {0.0, 0.0, 0.0}, spec = 0.0;
    for (int32_t i = 0; i < lights_.ambientLights.GetCount(); ++i) {
        const TQRenderLightColor& c = lights_.ambientLights[i].color;
        ambient[0] += material->GetAmbient() * c.r;
        ambient[1] += material->GetAmbient() * c.g;
        ambient[2] += material->GetAmbient() * c.b;
    }
    for (int32_t i = 0; i < lights_.directionalLights.GetCount(); ++i) {
        const TQRenderDirLight& light = lights_.directionalLights[i];
        const double d = Dot(light.direction, n);
        // Each light is clamped on its own before adding, so a light behind the surface counts as
        // 0 and does not take away from the others. The sum may exceed 1 until the end.
        diffuse[0] += Clamp(d * light.color.r, 0.0, 1.0);
        diffuse[1] += Clamp(d * light.color.g, 0.0, 1.0);
        diffuse[2] += Clamp(d * light.color.b, 0.0, 1.0);
        // The base is held at 0 or above, because pow of a negative number with a broken exponent
        // is NaN. With a power of 0, pow answers 1 whatever the base.
        spec += pow(std::max(0.0, Dot(light.direction, r)), power) * specular;
    }
    if (full) {
        for (int32_t i = 0; i < lights_.pointLights.GetCount(); ++i) {
            const TQRenderPointLight& light = lights_.pointLights[i];
            AddPointLight(light.position, light.distanceFactor, light.spotAxis, light.spotBias, light.color,
                          light.mirrorHeight, light.mirrorIntensity, p, n, r, power, specular, diffuse, &spec);
        }
        for (int32_t i = 0; i < lights_.lineLights.GetCount(); ++i) {
            const TQRenderLineLight& light = lights_.lineLights[i];
            // The point's position along the line, counted in steps and held between the line's
            // ends. The two neighbouring whole steps are then treated as point lights.
            double t = Dot(p.Subtract(light.start), light.direction) * light.stepFactor;
            if (t < 0.0) t = 0.0;
            if (t > light.stepLimit) t = light.stepLimit;
            const double t0 = floor(t), t1 = t0 + 1.0;
            // Each of the two lights gets sums of its own, since they have to be mixed before they
            // join the totals.
            double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 0}, s0 = 0.0, s1 = 0.0;
            const TQVector3Dbl q0(light.start.x + light.direction.x * t0, light.start.y + light.direction.y * t0,
                                  light.start.z + light.direction.z * t0);
            const TQVector3Dbl q1(light.start.x + light.direction.x * t1, light.start.y + light.direction.y * t1,
                                  light.start.z + light.direction.z * t1);
            AddPointLight(q0, light.distanceFactor, light.spotAxis, light.spotBias, light.color, light.mirrorHeight,
                          light.mirrorIntensity, p, n, r, power, specular, d0, &s0);
            AddPointLight(q1, light.distanceFactor, light.spotAxis, light.spotBias, light.color, light.mirrorHeight,
                          light.mirrorIntensity, p, n, r, power, specular, d1, &s1);
            const double u = t - t0;
            // A smooth blend that starts and ends level, so the light does not kink as the nearest
            // steps change. For t = 2.25, u = 0.25 and s = 0.1875 - 0.03125 = 0.15625. At t =
            // stepLimit on a whole step u is 0, so the light one step past the end has no weight.
            const double s = 3 * u * u - 2 * u * u * u;
            for (int32_t k = 0; k < 3; ++k) diffuse[k] += d0[k] + (d1[k] - d0[k]) * s;
            spec += s0 + (s1 - s0) * s;
        }
    }
    const double* colour = material->GetColour();
    const double diffuseFactor = material->GetDiffuse(), emissive = material->GetEmissive();
    // The material's colour tints the diffuse and emissive parts; ambient light and highlights are
    // added in their own colour. The clamp comes last, over the whole sum.
    out->r = Clamp(diffuseFactor * diffuse[0] * colour[0] + ambient[0] + spec + emissive * colour[0], 0.0, 1.0);
    out->g = Clamp(diffuseFactor * diffuse[1] * colour[1] + ambient[1] + spec + emissive * colour[1], 0.0, 1.0);
    out->b = Clamp(diffuseFactor * diffuse[2] * colour[2] + ambient[2] + spec + emissive * colour[2], 0.0, 1.0);
    // Alpha comes from the material alone; no light changes it.
    out->a = Clamp(colour[3], 0.0, 1.0);
    return out;
}
