// The marks of the path overlays on plain frame buffers: drawn and removed,
// every byte is back (overlapping marks included, on 32 and 16 bits);
// which handles, boxes and segments each overlay draws.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docwindow/pixels/PathOverlayDraw.h"
#include "paths/PathObject.h"

namespace {

std::vector<uint32_t> Noise(size_t n, uint32_t seed)
{
    std::vector<uint32_t> v(n);
    uint32_t s = seed;
    for (uint32_t& p : v) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return v;
}

// A curved closed path whose marks overlap: the first anchor's box lies
// over its segment, two handles share a pixel, a handle sits on an anchor.
std::unique_ptr<PathObject> CurvedPath(bool closed)
{
    std::unique_ptr<PathObject> path(new PathObject(nullptr, "path", 60, 60));
    const float xs[4] = {10, 40, 45, 12};
    const float ys[4] = {10, 12, 40, 44};
    for (int32_t i = 0; i < 4; ++i) {
        PathCPData p(TQVector2(xs[i], ys[i]), TQVector2(xs[i] - 6, ys[i] + 3), TQVector2(xs[i] + 6, ys[i] - 3),
                     kPathHandleSmooth, 0, 0, false, nullptr);
        path->points.Add(p);
    }
    path->points[1].cp.nextHandle = TQVector2(44, 20);
    path->points[2].cp.prevHandle = TQVector2(44, 20);   // two handles on one pixel
    path->points[3].cp.nextHandle = TQVector2(10, 10);   // a handle on an anchor
    if (!closed) {
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[3].cp.handleType = kPathHandleEnd;
    }
    path->Flatten(1.0, true);
    return path;
}

struct Frame {
    Frame(int32_t w, int32_t h, int32_t bits) : width(w), height(h), bitCount(bits)
    {
        words = Noise(size_t(w) * h, 99);
        if (bits == 16) {
            for (uint32_t& p : words) p = 0x8000u | (p & 0x7FFFu);
            shorts.assign(words.begin(), words.end());
        }
    }
    PathOverlayCanvas Canvas(bool show, int32_t originX = 3, int32_t originY = 2, int32_t zoom = 100)
    {
        PathOverlayCanvas c;
        c.surface = TQSurfacePixels{bitCount == 16 ? static_cast<void*>(shorts.data()) : words.data(), width, height,
                                    bitCount};
        c.zoom = zoom;
        c.originX = originX;
        c.originY = originY;
        c.addend = PathOverlayAddend(show, bitCount);
        return c;
    }
    uint32_t At(int32_t x, int32_t y) const { return words[size_t(y) * width + x]; }

    int32_t width, height, bitCount;
    std::vector<uint32_t> words;
    std::vector<uint16_t> shorts;
};

} // namespace

TEST(PathOverlayDraw, ShownAndRemovedEveryByteIsBack)
{
    for (int32_t bits : {32, 16}) {
        for (bool closed : {true, false}) {
            for (int32_t zoom : {100, 200, 50}) {
                std::unique_ptr<PathObject> path = CurvedPath(closed);
                path->Flatten(zoom / 100.0, true);
                path->fillKind = kPathFillGradient;
                path->gradientStart = TQVector2(10, 10);   // the diamond over an anchor box
                path->gradientEnd = TQVector2(40, 12);
                path->points[2].selected = true;
                Frame frame(80, 80, bits);
                const std::vector<uint32_t> words = frame.words;
                const std::vector<uint16_t> shorts = frame.shorts;
                PathEditMarks marks;
                marks.selectionOnPath = true;
                marks.point = 1;
                marks.part = 5;
                marks.dragMode = 26;
                marks.markPoint = TQVector2Dbl(41.5, 12.25);  // the cross over a box and a segment
                for (bool show : {true, false}) {
                    PathOverlayCanvas c = frame.Canvas(show, 3, 2, zoom);
                    DrawPathEditMarks(c, *path, marks);
                    DrawPathFillMarks(c, *path);
                    DrawPathSelectionMarks(c, *path, show);
                    DrawPathOutlineMarks(c, *path);
                    EXPECT_FALSE(c.dirty.IsEmpty());
                    if (show && bits == 32) {
                        EXPECT_NE(words, frame.words) << "the marks are drawn";
                    }
                }
                if (bits == 32) {
                    EXPECT_EQ(words, frame.words) << "zoom " << zoom << " closed " << closed;
                } else {
                    EXPECT_EQ(shorts, frame.shorts) << "zoom " << zoom << " closed " << closed;
                }
            }
        }
    }
}

TEST(PathOverlayDraw, MarksAddToColourAndKeepAlpha)
{
    std::unique_ptr<PathObject> path = CurvedPath(true);
    Frame frame(80, 80, 32);
    const std::vector<uint32_t> before = frame.words;
    PathOverlayCanvas c = frame.Canvas(true, 0, 0);
    DrawPathOutlineMarks(c, *path);
    int32_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == frame.words[i]) continue;
        ++changed;
        EXPECT_EQ(before[i] & 0xFF000000u, frame.words[i] & 0xFF000000u);
        // 65 for every mark over the pixel (a curve may pass a pixel twice),
        // the same on the three channels.
        uint32_t added[3];
        for (int32_t k = 0; k < 3; ++k) {
            const uint32_t was = (before[i] >> (8 * k)) & 0xFF, now = (frame.words[i] >> (8 * k)) & 0xFF;
            added[k] = (now - was) & 0xFF;
        }
        EXPECT_TRUE(added[0] == 65 || added[0] == 130 || added[0] == 195) << added[0];
        EXPECT_EQ(added[0], added[1]);
        EXPECT_EQ(added[0], added[2]);
    }
    EXPECT_GT(changed, 60);
}

TEST(PathOverlayDraw, WhichHandlesAndSegmentsTheControlPointOverlayDraws)
{
    // (4, 19) is the bottom of the circle on point 0's incoming handle
    // (4, 13); (44, 26) that of the shared handle (44, 20); inside an anchor
    // box only a filled box touches (12, 13) for point 0, (36, 8) for point
    // 1, (8, 40) for point 3.
    auto touched = [](const Frame& f, const std::vector<uint32_t>& before, int32_t x, int32_t y) {
        return f.At(x, y) != before[size_t(y) * f.width + x];
    };
    std::unique_ptr<PathObject> closedPath = CurvedPath(true);
    const TQArray<VMPoint>& closing = closedPath->points[3].screenPolyline;
    ASSERT_GT(closing.GetCount(), 4);
    const VMPoint gap = closing[closing.GetCount() / 2];
    {
        // Closed and curved: the handle into point 0 comes from the closing
        // segment, and a selected segment fills both of its ends.
        Frame frame(80, 80, 32);
        const std::vector<uint32_t> before = frame.words;
        PathOverlayCanvas c = frame.Canvas(true, 0, 0);
        PathEditMarks marks;
        marks.selectionOnPath = true;
        marks.point = 3;
        marks.part = 5;
        DrawPathEditMarks(c, *closedPath, marks);
        EXPECT_TRUE(touched(frame, before, 4, 19)) << "point 0's incoming handle";
        EXPECT_TRUE(touched(frame, before, 44, 26));
        EXPECT_TRUE(touched(frame, before, gap.x, gap.y)) << "the closing segment";
        EXPECT_TRUE(touched(frame, before, 8, 40)) << "point 3 filled";
        EXPECT_TRUE(touched(frame, before, 12, 13)) << "point 0 filled (the end of segment 3)";
        EXPECT_FALSE(touched(frame, before, 36, 8)) << "point 1 only outlined";
    }
    {
        // The selection on another path fills nothing.
        Frame frame(80, 80, 32);
        const std::vector<uint32_t> before = frame.words;
        PathOverlayCanvas c = frame.Canvas(true, 0, 0);
        PathEditMarks marks;
        marks.point = 3;
        marks.part = 5;
        DrawPathEditMarks(c, *closedPath, marks);
        EXPECT_FALSE(touched(frame, before, 8, 40));
    }
    {
        // Open: no handle into point 0, none out of the last point, no
        // segment across the gap.
        std::unique_ptr<PathObject> path = CurvedPath(false);
        Frame frame(80, 80, 32);
        const std::vector<uint32_t> before = frame.words;
        PathOverlayCanvas c = frame.Canvas(true, 0, 0);
        DrawPathEditMarks(c, *path, PathEditMarks());
        EXPECT_FALSE(touched(frame, before, 4, 19));
        EXPECT_FALSE(touched(frame, before, gap.x, gap.y)) << "nothing between point 3 and point 0";
        EXPECT_TRUE(touched(frame, before, 44, 26));
    }
    {
        // Straight segments draw neither handle of their ends.
        std::unique_ptr<PathObject> path = CurvedPath(true);
        for (int32_t i = 0; i < 4; ++i) path->points[i].cp.straight = true;
        path->Flatten(1.0, true);
        Frame frame(80, 80, 32);
        const std::vector<uint32_t> before = frame.words;
        PathOverlayCanvas c = frame.Canvas(true, 0, 0);
        DrawPathEditMarks(c, *path, PathEditMarks());
        EXPECT_FALSE(touched(frame, before, 4, 19));
        EXPECT_FALSE(touched(frame, before, 44, 26));
        EXPECT_TRUE(touched(frame, before, 25, 11)) << "the segment itself";
    }
}

TEST(PathOverlayDraw, TheSelectionOverlayShowsWhatItCopied)
{
    std::unique_ptr<PathObject> path = CurvedPath(true);
    path->points[1].selected = true;
    Frame frame(80, 80, 32);
    const std::vector<uint32_t> before = frame.words;
    PathOverlayCanvas show = frame.Canvas(true, 0, 0);
    DrawPathSelectionMarks(show, *path, true);
    EXPECT_TRUE(path->points[1].overlaySelected);
    EXPECT_NE(before[12 * 80 + 40], frame.At(40, 12)) << "a selected anchor's box is filled";
    // The selection changes while the marks are shown: the removal takes
    // what was drawn.
    path->points[1].selected = false;
    path->points[2].selected = true;
    PathOverlayCanvas hide = frame.Canvas(false, 0, 0);
    DrawPathSelectionMarks(hide, *path, false);
    EXPECT_EQ(before, frame.words);
}

TEST(PathOverlayDraw, WindowPositions)
{
    PathOverlayCanvas c;
    c.originX = 100;
    c.originY = -20;
    c.zoom = 100;
    EXPECT_EQ(110, c.Map(10.9, 0).x);
    EXPECT_EQ(-18, c.Map(0, 1.5).y) << "truncated toward zero";
    c.zoom = 50;
    EXPECT_EQ(105, c.Map(10.9, 0).x);
    c.zoom = 300;
    EXPECT_EQ(132, c.Map(10.9, 0).x);
    EXPECT_EQ(-192, PathOverlayAddend(true, 32) - 1);
    EXPECT_EQ(191, PathOverlayAddend(false, 32));
    EXPECT_EQ(192, PathOverlayAddend(false, 16));
}
