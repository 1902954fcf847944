// The algebra of dragging path parts (see PathDragGeometry.h).
#include "paths/PathDragGeometry.h"

#include <math.h>

#include "paths/PathSelection.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 Flt(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

TQVector2Dbl Unit(const TQVector2Dbl& v)
{
    TQVector2Dbl u = v;
    u.Normalize();
    return u;
}

double Dot(const TQVector2Dbl& a, const TQVector2Dbl& b)
{
    return a.x * b.x + a.y * b.y;
}

// point rotated about centre by angle (radians).
TQVector2Dbl Rotate(const TQVector2Dbl& point, const TQVector2Dbl& centre, double angle)
{
    const double c = cos(angle), s = sin(angle);
    const TQVector2Dbl r = point.Subtract(centre);
    return TQVector2Dbl(centre.x + r.x * c - r.y * s, centre.y + r.x * s + r.y * c);
}

void MoveWhole(PathCP& p, const TQVector2Dbl& offset)
{
    p.anchor = Flt(Dbl(p.anchor).Add(offset));
    p.prevHandle = Flt(Dbl(p.prevHandle).Add(offset));
    p.nextHandle = Flt(Dbl(p.nextHandle).Add(offset));
}

// A handle of one side dragged: the new handle and, by the resulting
// handle type, the other side's.
void DragHandle(const PathCP& saved, bool prevSide, bool onLine, const PathPartDrag& d, PathCP& out)
{
    const TQVector2Dbl a0 = Dbl(saved.anchor);
    const TQVector2Dbl own = Dbl(prevSide ? saved.prevHandle : saved.nextHandle);
    const TQVector2Dbl other = Dbl(prevSide ? saved.nextHandle : saved.prevHandle);
    double u = 1.0;
    if (onLine) {
        // Grabbed along the handle line: the end moves as many times as
        // far as the grab lies toward it.
        const double tp = d.pressPoint.ProjectOnSegment(a0, own);
        if (tp >= 0.0001) u = 1.0 / tp;
    }
    int8_t type = saved.handleType;
    if (d.ctrl) {
        if (type == kPathHandleSymmetric || type == kPathHandleSmooth) {
            type = kPathHandleSharp;
        } else if (type == kPathHandleSharp) {
            type = kPathHandleSmooth;
        }
    }
    TQVector2Dbl moved;
    if (d.shift && !d.alt) {
        // The length alone.
        const double tc = d.pointer.ProjectOnSegment(a0, own);
        moved = a0.Add(own.Subtract(a0).Scale(u * tc));
    } else if (d.alt && !d.shift) {
        // The direction alone.
        const TQVector2Dbl from = Unit(d.pressPoint.Subtract(a0));
        const TQVector2Dbl to = Unit(d.pointer.Subtract(a0));
        moved = Rotate(own, a0, from.SignedAngleTo(to));
    } else {
        moved = own.Add(d.offset.Scale(u));
    }
    TQVector2Dbl opposite = other;
    if (type == kPathHandleSymmetric) {
        opposite = a0.Scale(2.0).Subtract(moved);
    } else if (type == kPathHandleSmooth) {
        opposite = a0.Add(Unit(a0.Subtract(moved)).Scale(other.Subtract(a0).Length()));
    }
    out.handleType = type;
    if (prevSide) {
        out.prevHandle = Flt(moved);
        out.nextHandle = Flt(opposite);
    } else {
        out.nextHandle = Flt(moved);
        out.prevHandle = Flt(opposite);
    }
}

// The handle of a point on the side away from a bent segment, following
// its handle type: mirrored, turned with its length kept, or left.
TQVector2Dbl FollowHandle(int8_t type, const TQVector2Dbl& anchor, const TQVector2Dbl& bent, const TQVector2Dbl& saved)
{
    if (type == kPathHandleSymmetric) return anchor.Scale(2.0).Subtract(bent);
    if (type == kPathHandleSmooth) return anchor.Add(Unit(anchor.Subtract(bent)).Scale(saved.Subtract(anchor).Length()));
    return saved;
}

} // namespace

bool GetPathAnchorLine(const TQVector2Dbl& anchor, const PathDragContext& c, TQLine2Dbl& line)
{
    if (c.outStraight && c.hasNext) {
        return line.TrySetThroughPoints(c.nextAnchor, c.inStraight && c.hasPrev ? c.prevAnchor : anchor, 1e-6, true);
    }
    if (c.inStraight && c.hasPrev) return line.TrySetThroughPoints(anchor, c.prevAnchor, 1e-6, true);
    line = TQLine2Dbl();
    return false;
}

TQVector2Dbl GetOffsetOnLine(const TQLine2Dbl& line, const TQVector2Dbl& pointer, const TQVector2Dbl& anchor)
{
    TQLine2Dbl across;
    across.SetPerpendicular(line, pointer);
    TQVector2Dbl foot;
    if (!IntersectLines(line, across, foot)) return TQVector2Dbl();
    return foot.Subtract(anchor);
}

bool ApplyPathPartDrag(const PathCP* saved, const PathDragContext& c, const PathPartDrag& d, PathCP* out)
{
    out[0].CopyFrom(saved[0], false);
    if (d.part == kPathPartSegment) out[1].CopyFrom(saved[1], false);
    const PathCP& s = saved[0];
    const TQVector2Dbl a0 = Dbl(s.anchor);
    switch (d.part) {
    case kPathPartAnchor:
        out[0].anchor = Flt(a0.Add(d.offset));
        if (!d.ctrl || d.lineConstraint) {
            out[0].prevHandle = Flt(Dbl(s.prevHandle).Add(d.offset));
            out[0].nextHandle = Flt(Dbl(s.nextHandle).Add(d.offset));
        } else {
            // The anchor alone: its handles stay, or lie at a third of the
            // straight sides (an open path's end mirrors its other side).
            TQVector2Dbl in3 = Dbl(s.prevHandle), out3 = Dbl(s.nextHandle);
            if (c.inStraight && c.hasPrev) {
                in3 = a0.Add(c.prevAnchor.Subtract(a0).Scale(kPathDragThird));
            } else if (c.firstOfOpen && c.hasNext) {
                in3 = a0.Add(a0.Subtract(c.nextAnchor).Scale(kPathDragThird));
            }
            if (c.outStraight && c.hasNext) {
                out3 = a0.Add(c.nextAnchor.Subtract(a0).Scale(kPathDragThird));
            } else if (c.lastOfOpen && c.hasPrev) {
                out3 = a0.Add(a0.Subtract(c.prevAnchor).Scale(kPathDragThird));
            }
            out[0].prevHandle = Flt(in3);
            out[0].nextHandle = Flt(out3);
            if (out[0].handleType != kPathHandleEnd) out[0].handleType = kPathHandleSharp;
        }
        return true;
    case kPathPartPrevHandle:
    case kPathPartPrevLine:
        DragHandle(s, true, d.part == kPathPartPrevLine, d, out[0]);
        return true;
    case kPathPartNextHandle:
    case kPathPartNextLine:
        DragHandle(s, false, d.part == kPathPartNextLine, d, out[0]);
        return true;
    case kPathPartSegment: {
        const PathCP& e = saved[1];
        const bool bodily = s.straight != d.ctrl;
        if (bodily) {
            MoveWhole(out[0], d.offset);
            MoveWhole(out[1], d.offset);
            return true;
        }
        const TQVector2Dbl a = a0, b = Dbl(e.anchor);
        TQVector2Dbl c1 = Dbl(s.nextHandle), c2 = Dbl(e.prevHandle);
        if (s.straight) {
            // A straight segment starts its curve with inner points at the
            // thirds.
            const double third = static_cast<double>(0.333333f);
            c1 = a.Add(b.Subtract(a).Scale(third));
            c2 = b.Subtract(b.Subtract(a).Scale(third));
        }
        TQVector2Dbl bent[4];
        if (!MoveBezierPoint(a, c1, c2, b, d.t, d.offset, bent)) return false;
        out[0].nextHandle = Flt(bent[1]);
        out[0].straight = false;
        out[1].prevHandle = Flt(bent[2]);
        out[1].nextHandle = Flt(FollowHandle(e.handleType, b, bent[2], Dbl(e.nextHandle)));
        out[0].prevHandle = Flt(FollowHandle(s.handleType, a, bent[1], Dbl(s.prevHandle)));
        return true;
    }
    default:
        return true;
    }
}

void ApplyRectangleShapeEdit(const PathCP* saved, int32_t count, const TQVector2Dbl& neighbour,
                             const TQVector2Dbl& press, const TQVector2Dbl& pointer, bool ctrl, PathCP* out)
{
    for (int32_t i = 0; i < count; ++i) out[i].CopyFrom(saved[i], false);
    if (count <= 0) return;
    if (count == 1) {
        const TQVector2Dbl r0 = press.Subtract(neighbour), r1 = pointer.Subtract(neighbour);
        const double l0 = r0.Length(), l1 = r1.Length();
        const double d = Dot(Unit(r0), Unit(r1)) >= 0.0 ? l1 - l0 : -(l1 + l0);
        MoveWhole(out[0], Unit(Dbl(saved[0].anchor).Subtract(neighbour)).Scale(d));
        return;
    }
    // The sides between consecutive saved points (two at most: a corner
    // and its neighbours).
    const int32_t sides = count - 1 < 2 ? count - 1 : 2;
    TQVector2Dbl offsets[2];
    double distances[2] = {0.0, 0.0};
    TQLine2Dbl lines[2];
    for (int32_t k = 0; k < sides; ++k) {
        lines[k].SetThroughPoints(Dbl(saved[k].anchor), Dbl(saved[k + 1].anchor), 1e-6);
        distances[k] = pointer.DistanceToLine(lines[k], true) - press.DistanceToLine(lines[k], true);
    }
    // Ctrl evens out a corner's two sides by the one the pointer moved
    // more (consecutive sides' normals lie on the same side of the path,
    // so one value moves both outward or both inward, whichever way the
    // path runs); a single side has nothing to even out and follows the
    // pointer as without it.
    if (ctrl && sides == 2) {
        const double larger = fabs(distances[0]) >= fabs(distances[1]) ? distances[0] : distances[1];
        distances[0] = distances[1] = larger;
    }
    for (int32_t k = 0; k < sides; ++k) offsets[k] = TQVector2Dbl(lines[k].a, lines[k].b).Scale(distances[k]);
    if (sides == 1) {
        MoveWhole(out[0], offsets[0]);
        MoveWhole(out[1], offsets[0]);
        return;
    }
    MoveWhole(out[0], offsets[0]);
    MoveWhole(out[1], offsets[0].Add(offsets[1]));
    MoveWhole(out[2], offsets[1]);
}

bool ApplyCentroidShapeEdit(const PathCP* saved, int32_t count, const TQVector2Dbl& centre, const TQVector2Dbl& grab,
                            const TQVector2Dbl& pointer, int32_t part, bool ctrl, PathCP* out, TQVector2Dbl& mark)
{
    for (int32_t i = 0; i < count; ++i) out[i].CopyFrom(saved[i], false);
    mark = grab;
    const TQVector2Dbl r0 = grab.Subtract(centre), r1 = pointer.Subtract(centre);
    const double l0 = r0.Length();
    double l1 = r1.Length();
    if (l0 < 0.0001) return false;
    const TQVector2Dbl u0 = Unit(r0), u1 = Unit(r1);
    const bool segment = part == kPathPartSegment;
    if (segment && Dot(u0, u1) < 0.0) l1 = -l1;
    const double angle = part == kPathPartAnchor ? u0.SignedAngleTo(u1) : 0.0;
    const double scale = segment || !ctrl ? l1 / l0 : 1.0;
    auto map = [&](const TQVector2& v) {
        const TQVector2Dbl turned = Rotate(Dbl(v), centre, angle);
        return centre.Add(turned.Subtract(centre).Scale(scale));
    };
    for (int32_t i = 0; i < count; ++i) {
        out[i].anchor = Flt(map(saved[i].anchor));
        out[i].prevHandle = Flt(map(saved[i].prevHandle));
        out[i].nextHandle = Flt(map(saved[i].nextHandle));
    }
    mark = map(Flt(grab));
    return true;
}
