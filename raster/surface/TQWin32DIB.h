// Off-screen drawing surfaces: a top-down DIB section selected into a
// memory device context of its own, so that the same pixels are written
// directly through a pointer (the drawing operations below), drawn into
// with GDI through the device context (text) and blitted to a window.
//
// TQWin32DIB is abstract; a user builds the class of the depth it wants:
// TQWin32DIB16 (16 bits, BI_RGB 5-5-5 with bit 15 set) or TQWin32DIB32 (one
// ARGB32 word 0xAARRGGBB per pixel). The row length is the requested width
// rounded up to a multiple of 4 pixels, so rows never carry padding: pixel
// (x, y) is element y x GetWidth() + x of GetBits().
//
// Every colour argument is an ARGB32 word; channel offsets are three ints of
// which only the low byte counts. The pixel effects of both depths and the
// clipping rules are described in TQSurfaceDraw.h. Clip rectangles are
// VMRect values with right and bottom exclusive, null for none. On a surface
// that is not created every drawing operation, both blits and Clear do
// nothing.
//
// The pixel pointer, the device context and a non-copying ToBitmap are valid
// until the next Create or Destroy. UI thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/vm/VMIntSeq.h"
#include "raster/surface/TQSurfaceDraw.h"

class TQBitmap;

class TQWin32DIB {
public:
    // Releases like Destroy.
    virtual ~TQWin32DIB();

    TQWin32DIB(const TQWin32DIB&) = delete;
    TQWin32DIB& operator=(const TQWin32DIB&) = delete;

    // --- Surface ------------------------------------------------------------

    // Makes the DIB section of (width + 3) & ~3 x height pixels in a new
    // memory DC (transparent background mode, white text); a surface that
    // was created is destroyed first. False for a width or height below 1
    // (an existing surface then stays as it was) or when GDI refuses; a
    // failed creation leaves the new state. The pixels are not cleared.
    virtual bool Create(int32_t width, int32_t height);
    // Releases the DC and the DIB section; back to the new state. Safe on a
    // surface that was never created.
    virtual void Destroy();
    // Writes the surface as an image file whose format follows the path's
    // extension (case-insensitive): bmp, jpg, jpeg, gif, tiff, png through
    // the GDI+ encoders; no extension or an unknown one writes BMP; dds,
    // tqi, tq2, tqt and tqf have no encoder. The file is written under a
    // temporary name beside the target and replaces it only when encoding
    // succeeded, so a failed save leaves the old file as it was. False when
    // GDI+ is not running, the extension has no encoder, or writing fails.
    virtual bool SaveImage(const char* path);
    // The memory DC; null while not created.
    virtual HDC GetDC();
    // The row length in pixels (the rounded width); 0 while not created.
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    // The first pixel of the top row; null while not created.
    virtual void* GetBits();
    // BitBlt (SRCCOPY) of w x h pixels from (sourceX, sourceY) to (x, y).
    virtual void BltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY);
    // StretchBlt (SRCCOPY) of the source rectangle to the target rectangle;
    // the target's stretch mode is left as it is.
    virtual void StretchBltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                              int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);
    // Every pixel takes the colour.
    virtual void Clear(uint32_t colour);

    // --- Rectangles ---------------------------------------------------------
    // Outlines take two inclusive corners in any order; each outline pixel
    // is touched once (a 1 x 1 outline touches none), so the offset and
    // inverting outlines are undone by drawing them again.

    virtual void FrameRectEdges(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t left, uint32_t top,
                                uint32_t right, uint32_t bottom);
    // FrameRectEdges with left = top = light, right = bottom = dark.
    virtual void FrameRectBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t light, uint32_t dark);
    virtual void FrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    // The closed outline through the points, inverted: the closing edge
    // first, then the edges in order, every vertex once.
    virtual void InvertPolygon(int32_t count, const VMPoint* points);
    // FillPolygon of the three points.
    virtual void FillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                              uint32_t colour);
    // Areas (x, y, width, height), clipped to the surface.
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    virtual void AddRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t dr, int32_t dg, int32_t db);
    virtual void InvertRect(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void AddFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db);
    virtual void InvertFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // --- Rhombi -------------------------------------------------------------
    // Vertices top (cx, cy - h / 2), right, bottom, left of the width x
    // height box centred on the point (width + 1 by height + 1 pixels).

    virtual void FrameDiamond(int32_t centreX, int32_t centreY, int32_t width, int32_t height, uint32_t colour);
    // Each vertex changed once.
    virtual void AddFrameDiamond(int32_t centreX, int32_t centreY, int32_t width, int32_t height, int32_t dr,
                                 int32_t dg, int32_t db);
    virtual void InvertFrameDiamond(int32_t centreX, int32_t centreY, int32_t width, int32_t height);

    // --- Segments -----------------------------------------------------------
    // Bresenham segments walked from the upper point, clipped to the surface.

    // Both ends drawn; with a clip rectangle only its pixels.
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const VMRect* clip);
    // Between fixed-point points with fractionBits (modulo 32) below the
    // pixel: exact slope, whole-pixel steps.
    virtual void DrawLineFixed(int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t colour, const VMRect* clip);
    // endPoint non-zero: both ends; zero: the second point given is left out,
    // so a polyline touches every shared vertex once.
    virtual void AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db,
                         int32_t endPoint);
    // AddLine within a clip rectangle as well.
    virtual void AddToLineInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg,
                                 int32_t db, int32_t endPoint, const VMRect* clip);
    virtual void InvertLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t endPoint);
    // The segment coloured from patternLength repeating colours from phase
    // (pixels along the segment); answers phase + the segment's length (0.0
    // while not created), the phase of the next segment of a polyline.
    virtual double DrawPatternLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t patternLength,
                                   const uint32_t* pattern, double phase);

    // --- Whole lines --------------------------------------------------------
    // The whole straight line through two points across the surface and the
    // clip rectangle, beyond both points; nothing for equal points.

    virtual void DrawFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const VMRect* clip);
    virtual void DrawFullLineFixed(int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   uint32_t colour, const VMRect* clip);
    virtual void AddFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dr, int32_t dg, int32_t db,
                             const VMRect* clip);
    virtual void InvertFullLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const VMRect* clip);
    // The first and last pixel of the whole line inside the surface and the
    // clip, in walking order from the upper end; false (first = (x1, y1),
    // last = (x2, y2)) when none is inside or the points are equal.
    virtual bool ClipFullLine(VMPoint* first, VMPoint* last, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              const VMRect* clip);

    // --- Shapes -------------------------------------------------------------

    // At most 12 points, clipped to the surface, filled as a fan from the
    // first point (exact for convex polygons).
    virtual void FillPolygon(int32_t count, const VMPoint* points, uint32_t colour);
    // Circle outlines of the diameter; an even diameter is centred on the
    // pixel corner up and left of the centre. Every pixel once.
    virtual void FrameCircle(int32_t centreX, int32_t centreY, int32_t diameter, uint32_t colour,
                             const VMRect* clip);
    virtual void AddFrameCircle(int32_t centreX, int32_t centreY, int32_t diameter, int32_t dr, int32_t dg,
                                int32_t db);
    virtual void InvertFrameCircle(int32_t centreX, int32_t centreY, int32_t diameter);
    // Ellipse outlines (MakeEllipsePoints), each point once.
    virtual void FrameEllipse(int32_t centreX, int32_t centreY, int32_t width, int32_t height, uint32_t colour);
    virtual void AddFrameEllipse(int32_t centreX, int32_t centreY, int32_t width, int32_t height, int32_t dr,
                                 int32_t dg, int32_t db);
    virtual void InvertFrameEllipse(int32_t centreX, int32_t centreY, int32_t width, int32_t height);

    // --- Bitmaps ------------------------------------------------------------

    // The bounds (right and bottom exclusive) of the visible pixels inside
    // (x, y, w, h), GetArgb32Bounds on 32 bits; always (0, 0, -1, -1) on 16
    // bits and while not created. Answers out.
    virtual VMRect& GetOpaqueBounds(VMRect& out, int32_t x, int32_t y, int32_t w, int32_t h, bool colourTest);
    // Draws a bitmap's image with its top-left corner at (x, y), clipped:
    // 32 bits opaque over black (alpha 0 skipped); 16 bits only 32-bit
    // bitmaps, premultiplied and opaque.
    virtual void DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y);
    // A new bitmap of GetWidth() x GetHeight() (the caller deletes it; null
    // when memory runs out). 32 bits: copy false wraps the pixels without
    // owning them (delete it before the surface is destroyed or re-created);
    // copy true owns a copy (an empty bitmap when the copy cannot be
    // allocated). 16 bits: a converted 32-bit copy, flag ignored. An empty
    // bitmap while not created.
    virtual TQBitmap* ToBitmap(bool copy);
    // 16 or 32.
    virtual int32_t GetBitCount() = 0;

    // --- Fields -------------------------------------------------------------

    // The section exists and is selected into memDC.
    uint8_t created;
    HDC memDC;
    HBITMAP dibSection;
    // What SelectObject replaced in memDC; put back before the section goes.
    HGDIOBJ oldBitmap;
    // Header and one colour entry, as handed to CreateDIBSection.
    BITMAPINFO bitmapInfo;
    // Pixels per row: the requested width rounded up to a multiple of 4.
    int32_t width;
    int32_t height;
    // First pixel of the top row (the memory belongs to the section).
    void* bits;

protected:
    // The new state: not created, null handles, zero sizes, zero header.
    TQWin32DIB();

    // The pixel array for the drawing code (empty while not created).
    TQSurfacePixels Pixels();
};

// 16 bits per pixel: bit 15 set, red 10-14, green 5-9, blue 0-4.
class TQWin32DIB16 : public TQWin32DIB {
public:
    TQWin32DIB16() {}

    VMRect& GetOpaqueBounds(VMRect& out, int32_t x, int32_t y, int32_t w, int32_t h, bool colourTest) override;
    void DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y) override;
    TQBitmap* ToBitmap(bool copy) override;
    int32_t GetBitCount() override;
};

// 32 bits per pixel: one ARGB32 word; set-colour effects store alpha too,
// offsets and inversion leave it alone (GDI ignores it when blitting).
class TQWin32DIB32 : public TQWin32DIB {
public:
    TQWin32DIB32() {}

    VMRect& GetOpaqueBounds(VMRect& out, int32_t x, int32_t y, int32_t w, int32_t h, bool colourTest) override;
    void DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y) override;
    TQBitmap* ToBitmap(bool copy) override;
    int32_t GetBitCount() override;
};
