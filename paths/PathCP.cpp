// Control points: copies, comparison, the handle-type change, the stored
// record and the snapshots (PathCP.h).
#include "paths/PathCP.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "document/BrushPressObject.h"
#include "paths/PathBrushObject.h"

namespace {

// Assembled byte by byte, so the result depends neither on the machine's byte order nor on p being
// aligned: 01 02 00 00 gives 1 + 2 x 256 = 513. Each byte is widened to unsigned before its shift,
// since moving a high byte into the sign bit of an int is to be avoided.
int32_t ReadLE32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

float ReadLEFloat(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(ReadLE32(p));
    float value;
    // The bits are copied rather than read through a cast pointer, which the language's aliasing
    // rules forbid.
    memcpy(&value, &bits, 4);
    return value;
}

bool IsStorableCoordinate(float value)
{
    return value >= -kPathCoordinateLimit && value <= kPathCoordinateLimit;  // false for NaN
}

float StoredCoordinate(float value)
{
    // The negated test catches values that are too low and not-a-number alike; value != value,
    // true for not-a-number only, then tells them apart. So -600000 is stored as -500000 and
    // not-a-number as 0.
    if (!(value >= -kPathCoordinateLimit)) return value != value ? 0.0f : -kPathCoordinateLimit;
    if (value > kPathCoordinateLimit) return kPathCoordinateLimit;
    return value;
}

// Takes a signed value because a handle type is an int8_t and could be negative: with limit 3, -1
// becomes 0 and 7 becomes 3.
uint8_t StoredKind(int32_t value, int32_t limit)
{
    if (value < 0) return 0;
    if (value > limit) return static_cast<uint8_t>(limit);
    return static_cast<uint8_t>(value);
}

// The unit direction from `from` to `to` and the distance (both 0 below
// 1e-6).
void DirectionTo(const TQVector2Dbl& from, const TQVector2Dbl& to, TQVector2Dbl& direction, double& length)
{
    direction.SetNormalized(to.Subtract(from), &length);
}

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// Narrows to the float precision points are kept in; the handle calculations run in double and
// round just once, here.
TQVector2 Flt(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

} // namespace

// ---------------------------------------------------------------------------
// PathCP

PathCP::PathCP()
    : seed(0), color(0), handleType(0), prevShape(0), prevExtent(0), nextShape(0), nextExtent(0), straight(false),
      hidden(false), brush(nullptr), pressure(nullptr)
{
}

PathCP::~PathCP()
{
    SetBrush(nullptr);
    SetPressure(nullptr);
}

// Taking the new reference before dropping the old one matters when newBrush is the brush already
// held: a count of 1 goes to 2 and back to 1, where the other order would pass through 0 while the
// brush is still needed.
void PathCP::SetBrush(PathBrushObject* newBrush)
{
    if (newBrush) newBrush->Acquire();
    PathBrushObject* old = brush;
    brush = newBrush;
    if (old) old->Release();
}

void PathCP::SetPressure(BrushPressObject* newPressure)
{
    if (newPressure) newPressure->Acquire();
    BrushPressObject* old = pressure;
    pressure = newPressure;
    if (old) old->Release();
}

void PathCP::CopyFrom(const PathCP& other, bool reversed)
{
    if (&other == this) return;
    anchor = other.anchor;
    color = other.color;
    handleType = other.handleType;
    // Turning a path swaps what lies before and after each point, so the incoming side becomes the
    // outgoing one. Seed, flags, brush and profile describe the outgoing segment, which after the
    // turn starts at its other end point; they must therefore come from that neighbour by
    // CopySegmentFrom.
    if (reversed) {
        prevHandle = other.nextHandle;
        nextHandle = other.prevHandle;
        prevShape = other.nextShape;
        prevExtent = other.nextExtent;
        nextShape = other.prevShape;
        nextExtent = other.prevExtent;
        return;
    }
    prevHandle = other.prevHandle;
    nextHandle = other.nextHandle;
    seed = other.seed;
    prevShape = other.prevShape;
    prevExtent = other.prevExtent;
    nextShape = other.nextShape;
    nextExtent = other.nextExtent;
    straight = other.straight;
    hidden = other.hidden;
    SetBrush(other.brush);
    SetPressure(other.pressure);
}

void PathCP::CopySegmentFrom(const PathCP& other, bool reversed)
{
    // Copying a point's segment onto itself still has work to do when reversed: its own profile is
    // to be turned.
    if (&other == this && !reversed) return;
    seed = other.seed;
    straight = other.straight;
    hidden = other.hidden;
    SetBrush(other.brush);
    if (!reversed) {
        SetPressure(other.pressure);
        return;
    }
    // The turned profile is made before SetPressure drops the old one, because with other being
    // this point that old one is the source.
    BrushPressObject* turned = other.pressure ? other.pressure->CreateReversed() : nullptr;
    SetPressure(turned);
}

bool PathCP::Equals(const PathCP& other) const
{
    const float a[6] = {anchor.x, anchor.y, prevHandle.x, prevHandle.y, nextHandle.x, nextHandle.y};
    const float b[6] = {other.anchor.x,     other.anchor.y,     other.prevHandle.x,
                        other.prevHandle.y, other.nextHandle.x, other.nextHandle.y};
    for (int32_t i = 0; i < 6; ++i) {
        // Written as a negated "less than" so that a not-a-number difference counts as unequal; a
        // plain "greater or equal" test would let it pass.
        if (!(fabs(static_cast<double>(a[i]) - b[i]) < 0.0001)) return false;
    }
    return seed == other.seed && color == other.color && handleType == other.handleType &&
           prevShape == other.prevShape && prevExtent == other.prevExtent && nextShape == other.nextShape &&
           nextExtent == other.nextExtent && straight == other.straight && hidden == other.hidden;
}

void PathCP::SetHandleType(int8_t type, const PathCP* previous, const PathCP* next)
{
    if (type == handleType) return;
    // The handles can stay where they already meet the new type (symmetric ones are also smooth,
    // and smooth ones meet the sharp and end types) or where a segment on either side is straight.
    // What goes on to the calculation is smooth to symmetric, and every change away from sharp or
    // an end point.
    const bool keepHandles = handleType == kPathHandleSymmetric ||
                             (handleType == kPathHandleSmooth && type != kPathHandleSymmetric) || straight ||
                             (previous && previous->straight);
    if (keepHandles) {
        handleType = type;
        return;
    }
    const TQVector2Dbl a = Dbl(anchor);
    TQVector2Dbl d1, d2;
    double l1 = 0.0, l2 = 0.0;
    DirectionTo(a, Dbl(prevHandle), d1, l1);
    // A handle lying on its anchor has no direction, so the neighbouring anchor supplies one, and
    // l1 becomes the whole distance to that neighbour.
    if (l1 < 0.0001 && previous) DirectionTo(a, Dbl(previous->anchor), d1, l1);
    DirectionTo(a, Dbl(nextHandle), d2, l2);
    if (l2 < 0.0001 && next) DirectionTo(a, Dbl(next->anchor), d2, l2);
    // With one side still unknown it gets the direction opposite to the known side, but its length
    // stays near 0. For l1 = 0 and l2 = 10 the average below is then 5.
    if (l1 < 0.0001 && !(l2 < 0.0001)) d1 = d2.Negate();
    if (l2 < 0.0001 && !(l1 < 0.0001)) d2 = d1.Negate();
    const double average = (l1 + l2) / 2.0;

    if (handleType == kPathHandleSmooth) {
        // Smooth to symmetric: the directions stay, both lengths even out.
        prevHandle = Flt(a.Add(d1.Scale(average)));
        nextHandle = Flt(a.Add(d2.Scale(average)));
    } else {
        // Sharp or an end point: both handles on one axis halfway between
        // the direction back and the direction away from the next side.
        TQVector2Dbl axis;
        // d2 points away from d1's side, so subtracting it yields their common axis: d1 = (-1, 0)
        // and d2 = (0, 1) give (-0.5, -0.5), normalized to about (-0.71, -0.71). The previous
        // handle goes along the axis, the next one against it.
        axis.SetNormalized(d1.Subtract(d2).Scale(0.5));
        // Lengths of 10 and 20 both become 15 for a symmetric point; otherwise each side keeps its
        // own.
        const double lengthPrev = type == kPathHandleSymmetric ? average : l1;
        const double lengthNext = type == kPathHandleSymmetric ? average : l2;
        prevHandle = Flt(a.Add(axis.Scale(lengthPrev)));
        nextHandle = Flt(a.Subtract(axis.Scale(lengthNext)));
    }
    handleType = type;
}

// Works in two stages: the record is read and checked into locals, and the members are assigned
// only once nothing can fail any more. A refused record therefore leaves the point as it was.
bool PathCP::Read(TQInflate* stream, int32_t version, PathBrushObject* const* brushes, int32_t brushCount)
{
    if (!stream) return false;
    // The fixed part before the profile count.
    const bool group = version < 6;
    const bool seedAndColour = version >= 5;
    // Gives 47 bytes from version 6 on, 46 for version 5 and 38 below that, so the 64-byte buffer
    // holds each form. A new fixed field must be counted here and stepped over by p below.
    const int32_t fixedBytes = (group ? 4 : 0) + 24 + (seedAndColour ? 8 : 0) + (group ? 0 : 5) + 2 + 4 + 4;
    uint8_t bytes[64];
    if (stream->Read(bytes, 0, fixedBytes) != fixedBytes) return false;
    const uint8_t* p = bytes;
    uint8_t kinds[5] = {0, 0, 0, 0, 0};
    if (group) {
        memcpy(kinds, p, 4);
        p += 4;
    }
    float coordinates[6];
    for (int32_t i = 0; i < 6; ++i) {
        coordinates[i] = ReadLEFloat(p);
        p += 4;
        if (!IsStorableCoordinate(coordinates[i])) return false;
    }
    int32_t storedSeed = 0;
    uint32_t storedColour = 0;
    if (seedAndColour) {
        storedSeed = ReadLE32(p);
        storedColour = static_cast<uint32_t>(ReadLE32(p + 4));
        p += 8;
    }
    if (!group) {
        memcpy(kinds, p, 5);
        p += 5;
    }
    // In the order of kinds: handle type, prevShape, prevExtent, nextShape, nextExtent.
    static const uint8_t kKindLimits[5] = {3, 3, 2, 3, 2};
    for (int32_t k = 0; k < 5; ++k) {
        if (kinds[k] > kKindLimits[k]) return false;
    }
    const bool storedStraight = p[0] != 0;
    const bool storedHidden = p[1] != 0;
    p += 2;
    const int32_t brushIndex = ReadLE32(p);
    const int32_t profileCount = ReadLE32(p + 4);

    PathBrushObject* named = nullptr;
    // Zero and negative indexes both mean no brush; index 1 names brushes[0]. An empty slot in the
    // table refuses the record.
    if (brushIndex > 0) {
        if (brushIndex > brushCount || !brushes) return false;
        named = brushes[brushIndex - 1];
        if (!named) return false;
    }
    // Profile points take 8 bytes each: a count the stream cannot deliver
    // is refused before anything is made for it.
    BrushPressObject* profile = nullptr;
    if (profileCount > 0) {
        const int64_t remaining = stream->GetSize() - stream->GetTotalRead();
        // Multiplied in 64 bits because a large count would overflow 32: 300,000,000 points need
        // 2,400,000,000 bytes.
        if (static_cast<int64_t>(profileCount) * 8 > remaining) return false;
        profile = new (std::nothrow) BrushPressObject();
        if (!profile || !profile->points.SetSize(-profileCount)) {
            delete profile;
            return false;
        }
        for (int32_t i = 0; i < profileCount; ++i) {
            uint8_t point[8];
            if (stream->Read(point, 0, 8) != 8) {
                delete profile;
                return false;
            }
            const float position = ReadLEFloat(point);
            const float value = ReadLEFloat(point + 4);
            // The negated ranges refuse not-a-number as well. Until SetPressure takes the profile
            // at the end, this method alone owns it, so each early exit has to delete it.
            if (!(position >= 0.0f && position <= 1.0f) || !(value >= 0.0f && value <= 1.0f) ||
                profile->points.Add(BrushPressData(position, value)) < 0) {
                delete profile;
                return false;
            }
        }
    }

    anchor = TQVector2(coordinates[0], coordinates[1]);
    prevHandle = TQVector2(coordinates[2], coordinates[3]);
    nextHandle = TQVector2(coordinates[4], coordinates[5]);
    handleType = static_cast<int8_t>(kinds[0]);
    prevShape = kinds[1];
    prevExtent = kinds[2];
    nextShape = kinds[3];
    nextExtent = kinds[4];
    straight = storedStraight;
    hidden = storedHidden;
    if (seedAndColour) {
        seed = storedSeed;
        color = storedColour;
    } else {
        seed = named ? named->seed : 0;
        color = named ? static_cast<uint32_t>(named->colour) : 0;
    }
    if (named) SetBrush(named);
    // Without profile points this passes null, which drops a profile the point held before.
    SetPressure(profile);
    return true;
}

bool PathCP::Write(TQFile* file) const
{
    if (!file) return false;
    uint8_t bytes[47];
    const float coordinates[6] = {anchor.x, anchor.y, prevHandle.x, prevHandle.y, nextHandle.x, nextHandle.y};
    uint8_t* p = bytes;
    auto put32 = [&p](uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
        p += 4;
    };
    for (float c : coordinates) {
        const float stored = StoredCoordinate(c);
        uint32_t bits;
        memcpy(&bits, &stored, 4);
        put32(bits);
    }
    put32(static_cast<uint32_t>(seed));
    put32(color);
    *p++ = StoredKind(handleType, 3);
    *p++ = StoredKind(prevShape, 3);
    *p++ = StoredKind(prevExtent, 2);
    *p++ = StoredKind(nextShape, 3);
    *p++ = StoredKind(nextExtent, 2);
    *p++ = straight ? 1 : 0;
    *p++ = hidden ? 1 : 0;
    // The brush table must have numbered its brushes before points are written: a brush whose
    // tableId is not positive is stored as 0, and the point reads back without it.
    put32(static_cast<uint32_t>(brush && brush->tableId > 0 ? brush->tableId : 0));
    // 24 bytes of coordinates, 8 of seed and colour, 5 kind bytes, 2 flags and 4 of brush index
    // make 43; the profile count and its points follow from WriteProfile.
    if (!file->Write(bytes, 0, 43)) return false;
    return BrushPressObject::WriteProfile(file, pressure);
}

// ---------------------------------------------------------------------------
// PathCPData

PathCPData::PathCPData() : dirty(false), selected(false), overlaySelected(false), length(0.0) {}

PathCPData::PathCPData(const TQVector2& a, const TQVector2& previous, const TQVector2& next, int8_t type,
                       int32_t s, uint32_t c, bool isStraight, PathBrushObject* b)
    : dirty(false), selected(false), overlaySelected(false), length(0.0)
{
    cp.anchor = a;
    cp.prevHandle = previous;
    cp.nextHandle = next;
    cp.handleType = type;
    cp.seed = s;
    cp.color = c;
    cp.straight = isStraight;
    cp.SetBrush(b);
}

// The default constructor runs first so that brush and pressure are null when Assign stores into
// them; the setters release whatever pointer they find.
PathCPData::PathCPData(const PathCPData& other) : PathCPData()
{
    Assign(other);
}

PathCPData::~PathCPData() {}

void PathCPData::Assign(const PathCPData& other)
{
    if (&other == this) {
        // Even assigning an element to itself marks it dirty, so callers can rely on that after
        // any assignment.
        dirty = true;
        return;
    }
    cp.CopyFrom(other.cp, false);
    // A refused copy leaves the polyline empty, which the next flattening
    // rebuilds (the point is dirty).
    if (!polyline.Copy(other.polyline)) polyline.Clear();
    polylineBounds = other.polylineBounds;
    length = other.length;
    selected = other.selected;
    overlaySelected = other.overlaySelected;
    dirty = true;
}

// ---------------------------------------------------------------------------
// PathCPCommandHist

PathCPCommandHist::PathCPCommandHist() : index(-1), command(0), brush(nullptr)
{
    memset(value, 0, sizeof value);
}

// Default construction comes first because the assignment releases the old brush, which must be
// null by then.
PathCPCommandHist::PathCPCommandHist(const PathCPCommandHist& other) : PathCPCommandHist()
{
    *this = other;
}

PathCPCommandHist& PathCPCommandHist::operator=(const PathCPCommandHist& other)
{
    if (this == &other) return *this;
    index = other.index;
    command = other.command;
    // All eight bytes are copied whatever the command is, so a new use of value needs no change
    // here.
    memcpy(value, other.value, sizeof value);
    SetBrush(other.brush);
    return *this;
}

PathCPCommandHist::~PathCPCommandHist()
{
    SetBrush(nullptr);
}

// Keeps the same order as PathCP::SetBrush, for the same reason.
void PathCPCommandHist::SetBrush(PathBrushObject* newBrush)
{
    if (newBrush) newBrush->Acquire();
    PathBrushObject* old = brush;
    brush = newBrush;
    if (old) old->Release();
}
