// The drawing operations of the off-screen surfaces: each hands the
// surface's pixel array (empty while not created) to the pixel code of
// TQSurfaceDraw.h with its effect, which writes the surface's depth.
#include "raster/surface/TQWin32DIB.h"

// --- Rectangles -----------------------------------------------------------------

void TQWin32DIB::FrameRectEdges(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t left, uint32_t top,
                                uint32_t right, uint32_t bottom)
{
    // SurfaceApplyFrameRect gets one effect per side, told apart by position alone: left, top,
    // right, bottom. Reordering the entries would move the colours to other edges.
    const TQPixelEffect sides[4] = {TQPixelEffect::SetColour(left), TQPixelEffect::SetColour(top),
                                    TQPixelEffect::SetColour(right), TQPixelEffect::SetColour(bottom)};
    SurfaceApplyFrameRect(Pixels(), x1, y1, x2, y2, sides);
}

// The left and top edges take light, the right and bottom edges dark, which makes the rectangle
// look raised. Passing the two colours the other way round makes it look sunken.
void TQWin32DIB::FrameRectBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t light, uint32_t dark)
{
    FrameRectEdges(x1, y1, x2, y2, light, light, dark, dark);
}

void TQWin32DIB::FrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    FrameRectEdges(x1, y1, x2, y2, colour, colour, colour, colour);
}

// Inverts the closed outline edge by edge, each running from the previous vertex to the current
// one, and the first from the last vertex. With count 3 the edges are 2-0, 0-1 and 1-2. A count of
// zero or less draws nothing.
void TQWin32DIB::InvertPolygon(int32_t count, const VMPoint* points)
{
    if (!points) return;
    for (int32_t i = 0; i < count; ++i) {
        const VMPoint& from = points[i == 0 ? count - 1 : i - 1];
        // The zero leaves out the end pixel of each edge. A shared vertex is then inverted only as
        // the start of the next edge; inverted by both edges, it would return to its old value and
        // leave a gap.
        InvertLine(from.x, from.y, points[i].x, points[i].y, 0);
    }
}

// Goes through FillPolygon, so a triangle covers the same pixels as a three-point polygon with
// these vertices.
void TQWin32DIB::FillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                              uint32_t colour)
{
    const VMPoint points[3] = {VMPoint(x1, y1), VMPoint(x2, y2), VMPoint(x3, y3)};
    FillPolygon(3, points, colour);
}

// Takes a corner and a size, unlike the frame methods above, which take two corners.
void TQWin32DIB::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    SurfaceApplyRect(Pixels(), x, y, w, h, TQPixelEffect::SetColour(colour));
}

// The offsets are signed and separate for each channel. An offset of 128 works as a toggle on an
// 8-bit channel: 200 becomes 72, and a second pass gives 200 again.
void TQWin32DIB::AddRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dr, int32_t dg, int32_t db)
{
    SurfaceApplyRect(Pixels(), x, y, w, h, TQPixelEffect::AddOffsets(dr, dg, db));
}

// Inversion is its own reverse, so a second call with the same rectangle restores the pixels,
// provided nothing was drawn there in between.
void TQWin32DIB::InvertRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    SurfaceApplyRect(Pixels(), x, y, w, h, TQPixelEffect::Invert());
}

void TQWin32DIB::AddFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db)
{
    const TQPixelEffect e = TQPixelEffect::AddOffsets(dr, dg, db);
    // The sides share one effect, so the frame is shifted evenly; FrameRectEdges is the variant
    // with separate sides.
    const TQPixelEffect sides[4] = {e, e, e, e};
    SurfaceApplyFrameRect(Pixels(), x1, y1, x2, y2, sides);
}

void TQWin32DIB::InvertFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TQPixelEffect e = TQPixelEffect::Invert();
    const TQPixelEffect sides[4] = {e, e, e, e};
    SurfaceApplyFrameRect(Pixels(), x1, y1, x2, y2, sides);
}

// --- Rhombi ---------------------------------------------------------------------

void TQWin32DIB::FrameDiamond(int32_t centreX, int32_t centreY, int32_t w, int32_t h, uint32_t colour)
{
    // The last flag is true here but false in the adding and inverting forms below. Keep that
    // difference when copying one of these calls.
    SurfaceApplyDiamond(Pixels(), centreX, centreY, w, h, TQPixelEffect::SetColour(colour), true);
}

void TQWin32DIB::AddFrameDiamond(int32_t centreX, int32_t centreY, int32_t w, int32_t h, int32_t dr, int32_t dg,
                                 int32_t db)
{
    SurfaceApplyDiamond(Pixels(), centreX, centreY, w, h, TQPixelEffect::AddOffsets(dr, dg, db), false);
}

void TQWin32DIB::InvertFrameDiamond(int32_t centreX, int32_t centreY, int32_t w, int32_t h)
{
    SurfaceApplyDiamond(Pixels(), centreX, centreY, w, h, TQPixelEffect::Invert(), false);
}

// --- Segments --------------------------------------------------------------------

void TQWin32DIB::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const VMRect* clip)
{
    // The end pixel is always drawn. Joined segments may write a shared point twice, which does no
    // harm when a colour is set.
    SurfaceApplyLine(Pixels(), x1, y1, x2, y2, TQPixelEffect::SetColour(colour), true, clip);
}

void TQWin32DIB::DrawLineFixed(int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t colour, const VMRect* clip)
{
    SurfaceApplyLineFixed(Pixels(), fractionBits, x1, y1, x2, y2, TQPixelEffect::SetColour(colour), clip);
}

// Pass endPoint as 0 for all but the last segment of an open chain. Otherwise a joint gets the
// offsets twice, for example +20 instead of +10.
void TQWin32DIB::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db,
                         int32_t endPoint)
{
    SurfaceApplyLine(Pixels(), x1, y1, x2, y2, TQPixelEffect::AddOffsets(dr, dg, db), endPoint != 0, nullptr);
}

void TQWin32DIB::AddToLineInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg,
                                 int32_t db, int32_t endPoint, const VMRect* clip)
{
    // Differs from AddLine only in handing on the caller's clip rectangle.
    SurfaceApplyLine(Pixels(), x1, y1, x2, y2, TQPixelEffect::AddOffsets(dr, dg, db), endPoint != 0, clip);
}

// InvertPolygon relies on endPoint 0 leaving the last pixel untouched.
void TQWin32DIB::InvertLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t endPoint)
{
    SurfaceApplyLine(Pixels(), x1, y1, x2, y2, TQPixelEffect::Invert(), endPoint != 0, nullptr);
}

double TQWin32DIB::DrawPatternLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t patternLength,
                                   const uint32_t* pattern, double phase)
{
    // The phase comes in by value, so a caller that needs the resulting value must take it from
    // the return.
    return SurfaceDrawPatternLine(Pixels(), x1, y1, x2, y2, patternLength, pattern, phase);
}

// --- Whole lines ----------------------------------------------------------------

void TQWin32DIB::DrawFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const VMRect* clip)
{
    // Zero fraction bits means the coordinates are whole pixels.
    SurfaceApplyFullLine(Pixels(), 0, x1, y1, x2, y2, TQPixelEffect::SetColour(colour), clip);
}

void TQWin32DIB::DrawFullLineFixed(int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint32_t colour, const VMRect* clip)
{
    // The coordinates carry fractionBits binary places: with 4 bits, 24 stands for 1.5 pixels.
    SurfaceApplyFullLine(Pixels(), fractionBits, x1, y1, x2, y2, TQPixelEffect::SetColour(colour), clip);
}

void TQWin32DIB::AddFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db,
                             const VMRect* clip)
{
    SurfaceApplyFullLine(Pixels(), 0, x1, y1, x2, y2, TQPixelEffect::AddOffsets(dr, dg, db), clip);
}

void TQWin32DIB::InvertFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const VMRect* clip)
{
    SurfaceApplyFullLine(Pixels(), 0, x1, y1, x2, y2, TQPixelEffect::Invert(), clip);
}

// Draws nothing: it only works out the line's end points, using the surface's width and height and
// the optional clip, and hands them back through first and last.
bool TQWin32DIB::ClipFullLine(VMPoint* first, VMPoint* last, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              const VMRect* clip)
{
    const TQSurfacePixels s = Pixels();
    return ClipFullLineToBox(s.width, s.height, first, last, x1, y1, x2, y2, clip);
}

// --- Shapes ----------------------------------------------------------------------

void TQWin32DIB::FillPolygon(int32_t count, const VMPoint* points, uint32_t colour)
{
    // FillTriangle also ends here, so a change to the filling affects both.
    SurfaceFillPolygon(Pixels(), count, points, TQPixelEffect::SetColour(colour));
}

void TQWin32DIB::FrameCircle(int32_t centreX, int32_t centreY, int32_t diameter, uint32_t colour,
                             const VMRect* clip)
{
    SurfaceApplyCircle(Pixels(), centreX, centreY, diameter, TQPixelEffect::SetColour(colour), clip);
}

void TQWin32DIB::AddFrameCircle(int32_t centreX, int32_t centreY, int32_t diameter, int32_t dr, int32_t dg,
                                int32_t db)
{
    // No clip rectangle is offered for the adding and inverting circles; only FrameCircle takes
    // one.
    SurfaceApplyCircle(Pixels(), centreX, centreY, diameter, TQPixelEffect::AddOffsets(dr, dg, db), nullptr);
}

void TQWin32DIB::InvertFrameCircle(int32_t centreX, int32_t centreY, int32_t diameter)
{
    SurfaceApplyCircle(Pixels(), centreX, centreY, diameter, TQPixelEffect::Invert(), nullptr);
}

void TQWin32DIB::FrameEllipse(int32_t centreX, int32_t centreY, int32_t w, int32_t h, uint32_t colour)
{
    SurfaceApplyEllipse(Pixels(), centreX, centreY, w, h, TQPixelEffect::SetColour(colour));
}

void TQWin32DIB::AddFrameEllipse(int32_t centreX, int32_t centreY, int32_t w, int32_t h, int32_t dr, int32_t dg,
                                 int32_t db)
{
    SurfaceApplyEllipse(Pixels(), centreX, centreY, w, h, TQPixelEffect::AddOffsets(dr, dg, db));
}

// As with InvertRect, calling it again with the same values removes the outline.
void TQWin32DIB::InvertFrameEllipse(int32_t centreX, int32_t centreY, int32_t w, int32_t h)
{
    SurfaceApplyEllipse(Pixels(), centreX, centreY, w, h, TQPixelEffect::Invert());
}
