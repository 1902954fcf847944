// The tool windows' default places fitted to their real sizes: columns kept,
// windows pushed clear of each other, gaps, sizable windows and last the
// column's top given up when the work area is short, stored places left.
#include <gtest/gtest.h>

#include <vector>

#include "app/ToolLayout.h"

namespace {

ToolLayoutEntry Fixed(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height)
{
    return ToolLayoutEntry{{left, top, right, bottom}, width, height, height, true};
}

ToolLayoutEntry Sizable(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t least)
{
    return ToolLayoutEntry{{left, top, right, bottom}, right - left, bottom - top, least, true};
}

std::vector<ToolLayoutRect> Fit(const std::vector<ToolLayoutEntry>& entries, const ToolLayoutRect& work)
{
    std::vector<ToolLayoutRect> places(entries.size());
    FitToolLayout(entries.data(), static_cast<int32_t>(entries.size()), work, places.data());
    return places;
}

void ExpectApart(const std::vector<ToolLayoutRect>& places, const ToolLayoutRect& work)
{
    for (size_t i = 0; i < places.size(); ++i) {
        const ToolLayoutRect& p = places[i];
        EXPECT_GE(p.left, work.left) << i;
        EXPECT_GE(p.top, work.top) << i;
        EXPECT_LE(p.right, work.right) << i;
        EXPECT_LE(p.bottom, work.bottom) << i;
        for (size_t k = i + 1; k < places.size(); ++k) EXPECT_FALSE(ToolLayoutRectsMeet(p, places[k])) << i << " " << k;
    }
}

#define EXPECT_RECT(l, t, r, b, rect)                                                                                  \
    do {                                                                                                               \
        const ToolLayoutRect got_ = (rect);                                                                            \
        EXPECT_EQ(l, got_.left);                                                                                       \
        EXPECT_EQ(t, got_.top);                                                                                        \
        EXPECT_EQ(r, got_.right);                                                                                      \
        EXPECT_EQ(b, got_.bottom);                                                                                     \
    } while (0)

const ToolLayoutRect kWork = {0, 0, 1000, 800};

TEST(ToolLayout, WindowsThatFitTheirSlotsStayInThem)
{
    // Two columns, one window smaller than its slot: nothing moves.
    const std::vector<ToolLayoutEntry> entries = {
        Fixed(500, 50, 700, 250, 200, 200),
        Fixed(500, 280, 700, 500, 180, 150),
        Sizable(710, 50, 990, 300, 80),
        Sizable(710, 320, 990, 700, 80),
    };
    const std::vector<ToolLayoutRect> places = Fit(entries, kWork);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_RECT(entries[i].slot.left, entries[i].slot.top, entries[i].slot.left + entries[i].width,
                    entries[i].slot.top + entries[i].height, places[i]);
    }
}

TEST(ToolLayout, ATallerWindowPushesTheOnesBelowItKeepingTheGaps)
{
    // The first is 60 taller than its slot: the second keeps its gap of 30
    // below it, and the third its gap of 70 below the second.
    const std::vector<ToolLayoutEntry> entries = {
        Fixed(100, 0, 300, 100, 200, 160),
        Fixed(100, 130, 300, 230, 200, 100),
        Fixed(100, 300, 300, 400, 200, 100),
    };
    const std::vector<ToolLayoutRect> places = Fit(entries, kWork);
    EXPECT_RECT(100, 0, 300, 160, places[0]);
    EXPECT_RECT(100, 190, 300, 290, places[1]);
    EXPECT_RECT(100, 360, 300, 460, places[2]);
    ExpectApart(places, kWork);
}

TEST(ToolLayout, AWiderColumnMovesTheNextOneRightThenBothBackInsideTheWorkArea)
{
    // The first column's widest window is 40 wider than its slot.
    const std::vector<ToolLayoutEntry> entries = {
        Fixed(500, 0, 700, 100, 240, 100),
        Fixed(505, 120, 695, 200, 190, 80),  // a narrower one set in by 5
        Sizable(710, 0, 1000, 300, 50),
    };
    struct Case {
        int32_t right;       // of the work area
        int32_t firstLeft;   // where the first column lands
        int32_t secondLeft;  // and the second
    } cases[] = {
        {1100, 500, 750},  // room on the right: the second column moves 40 right, the gap of 10 kept
        {1000, 460, 710},  // it would end at 1040: both columns move 40 left
        {1020, 480, 730},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const ToolLayoutRect work = {0, 0, c.right, 800};
        const std::vector<ToolLayoutRect> places = Fit(entries, work);
        EXPECT_EQ(c.firstLeft, places[0].left);
        EXPECT_EQ(c.firstLeft + 5, places[1].left);
        EXPECT_EQ(c.secondLeft, places[2].left);
        EXPECT_EQ(290, places[2].right - places[2].left);
        EXPECT_EQ(0, places[2].top);
        ExpectApart(places, work);
    }
}

TEST(ToolLayout, AShortWorkAreaTakesTheGapsThenSizableHeightThenTheColumnsTop)
{
    // A column from y 100: sizable 100 (least 50), fixed 200, fixed 300,
    // gaps 30 and 20: 100 + 30 + 200 + 20 + 300 = 650, ending at 750.
    const std::vector<ToolLayoutEntry> entries = {
        Sizable(0, 100, 200, 200, 50),
        Fixed(0, 230, 200, 430, 200, 200),
        Fixed(0, 450, 200, 750, 200, 300),
    };
    struct Case {
        int32_t bottom;  // of the work area
        int32_t tops[3];
        int32_t firstHeight;
    } cases[] = {
        {750, {100, 230, 450}, 100},  // fits as laid out
        {720, {100, 210, 420}, 100},  // the gaps give 30, the wider first: 10 and 10 left
        {704, {100, 202, 404}, 100},  // gaps down to 2 each give 46
        {670, {100, 168, 370}, 66},   // then the sizable window gives 34
        {600, {46, 98, 300}, 50},     // it gives all 50, the column rises by 54
        {500, {0, 52, 254}, 50},      // no higher than the top: the bottom stays out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        const ToolLayoutRect work = {0, 0, 1000, c.bottom};
        const std::vector<ToolLayoutRect> places = Fit(entries, work);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(c.tops[k], places[k].top) << k;
        EXPECT_EQ(c.firstHeight, places[0].bottom - places[0].top);
        EXPECT_EQ(200, places[1].bottom - places[1].top);
        EXPECT_EQ(300, places[2].bottom - places[2].top);
        for (int32_t k = 0; k + 1 < 3; ++k) EXPECT_FALSE(ToolLayoutRectsMeet(places[k], places[k + 1])) << k;
        if (c.bottom >= 554) {
            EXPECT_LE(places[2].bottom, c.bottom);
        }
    }
}

TEST(ToolLayout, StoredPlacesAreLeftAndTakeNoPartInTheColumns)
{
    std::vector<ToolLayoutEntry> entries = {
        Fixed(100, 0, 300, 100, 200, 300),
        Fixed(100, 130, 300, 230, 200, 100),
        Fixed(310, 0, 500, 100, 190, 100),
    };
    // The first one's place is a stored one (its size is that window's, not
    // the slot's): the others are laid out as if it were not there.
    entries[0].fitted = false;
    const std::vector<ToolLayoutRect> places = Fit(entries, kWork);
    EXPECT_RECT(100, 0, 300, 100, places[0]);
    EXPECT_RECT(100, 130, 300, 230, places[1]);
    EXPECT_RECT(310, 0, 500, 100, places[2]);
}

} // namespace

// ---- documents beside the tool windows ---------------------------------------

TEST(DocumentArrangement, TheFreeAreaLeavesOutTheToolWindowColumns)
{
    const ToolLayoutRect client{0, 0, 1280, 900};
    // The default layout: two columns at the right, one window reaching
    // past the client's bottom; a hidden (empty) one and one elsewhere.
    const ToolLayoutRect tools[] = {{760, 90, 960, 420},  {760, 430, 980, 780}, {990, 50, 1280, 280},
                                    {990, 700, 1280, 990}, {0, 0, 0, 0},        {2000, 0, 2100, 100}};
    const ToolLayoutRect area = FreeDocumentArea(client, tools, 6, 256);
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(760, area.right);
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(900, area.bottom);
    // A column at the left cuts the left edge.
    const ToolLayoutRect left[] = {{0, 40, 200, 500}};
    EXPECT_EQ(200, FreeDocumentArea(client, left, 1, 256).left);
    // Tool windows all over the client: the whole client.
    const ToolLayoutRect wide[] = {{100, 0, 700, 100}, {640, 0, 1200, 100}};
    const ToolLayoutRect whole = FreeDocumentArea(client, wide, 2, 256);
    EXPECT_EQ(0, whole.left);
    EXPECT_EQ(1280, whole.right);
    // No tool windows.
    EXPECT_EQ(1280, FreeDocumentArea(client, nullptr, 0, 256).right);
}

TEST(DocumentArrangement, CascadeAndTileStayInsideTheArea)
{
    const ToolLayoutRect area{0, 0, 760, 600};
    for (int32_t count = 1; count <= 30; ++count) {
        SCOPED_TRACE(count);
        std::vector<ToolLayoutRect> places(static_cast<size_t>(count));
        CascadeDocumentRects(area, count, 26, places.data());
        for (const ToolLayoutRect& r : places) {
            EXPECT_GE(r.left, area.left);
            EXPECT_GE(r.top, area.top);
            EXPECT_LE(r.right, area.right);
            EXPECT_LE(r.bottom, area.bottom);
            EXPECT_GE(r.bottom - r.top, (area.bottom - area.top) / 2);
        }
        EXPECT_EQ(0, places[0].left);
        if (count > 1) {
            EXPECT_EQ(26, places[1].left - places[0].left) << "each a step on";
        }

        TileDocumentRects(area, count, places.data());
        int64_t covered = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            const ToolLayoutRect& r = places[i];
            EXPECT_GE(r.left, area.left);
            EXPECT_LE(r.right, area.right);
            EXPECT_GE(r.top, area.top);
            EXPECT_LE(r.bottom, area.bottom);
            covered += int64_t(r.right - r.left) * (r.bottom - r.top);
            for (size_t k = 0; k < i; ++k) EXPECT_FALSE(ToolLayoutRectsMeet(r, places[k])) << i << " " << k;
        }
        EXPECT_EQ(int64_t(760) * 600, covered) << "the tiles cover the area";
    }
    // Three tiles: one column of one, one of two.
    ToolLayoutRect three[3];
    TileDocumentRects(area, 3, three);
    EXPECT_EQ(0, three[0].top);
    EXPECT_EQ(600, three[0].bottom);
    EXPECT_EQ(380, three[1].left);
    EXPECT_EQ(300, three[1].bottom);
    EXPECT_EQ(300, three[2].top);
}

// A tool window that opens later (the extended layers') without a place of
// its own: beside the tool windows, never over them nor, where it can, over
// the document being worked on, inside the work area.
TEST(ToolLayout, ALaterToolWindowStandsBesideTheOthers)
{
    const int32_t w = 200, h = 300, gap = 4;
    struct Case {
        const char* what;
        std::vector<ToolLayoutRect> tools;
        std::vector<ToolLayoutRect> documents;
        ToolLayoutRect place;
    } const cases[] = {
        {"no tool windows: the top right corner", {}, {}, {800, 0, 1000, 300}},
        {"room below a column", {{700, 0, 1000, 300}}, {}, {700, 304, 900, 604}},
        {"below the shorter of two columns", {{500, 0, 700, 450}, {750, 0, 1000, 200}}, {}, {750, 204, 950, 504}},
        {"equally high: the rightmost", {{300, 0, 500, 100}, {600, 0, 800, 100}}, {}, {600, 104, 800, 404}},
        {"pushed past a window in its way",
         {{700, 0, 900, 100}, {650, 150, 1000, 250}},
         {},
         {700, 254, 900, 554}},
        {"a column too long for the window below it: to its left, level with the top",
         {{600, 40, 800, 700}, {800, 100, 1000, 650}},
         {},
         {396, 40, 596, 340}},
        {"to the left and below the document there",
         {{600, 40, 800, 700}, {800, 100, 1000, 650}},
         {{10, 20, 500, 450}},
         {396, 454, 596, 754}},
        {"no room below the document: level with the top",
         {{600, 40, 800, 700}, {800, 100, 1000, 650}},
         {{10, 20, 500, 700}},
         {396, 40, 596, 340}},
        {"not below a column over the document", {{700, 0, 1000, 300}}, {{650, 350, 900, 500}}, {496, 0, 696, 300}},
        {"no room on either side: kept inside the work area",
         {{0, 600, 1000, 800}, {100, 0, 1000, 590}},
         {},
         {0, 0, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolLayoutRect r = PlaceBesideToolWindows(
            c.tools.empty() ? nullptr : c.tools.data(), static_cast<int32_t>(c.tools.size()),
            c.documents.empty() ? nullptr : c.documents.data(), static_cast<int32_t>(c.documents.size()), w, h, kWork,
            gap);
        EXPECT_RECT(c.place.left, c.place.top, c.place.right, c.place.bottom, r);
        EXPECT_TRUE(r.left >= kWork.left && r.top >= kWork.top && r.right <= kWork.right && r.bottom <= kWork.bottom);
    }
    // Empty rectangles (hidden windows) take no part.
    const ToolLayoutRect hidden[2] = {{0, 0, 0, 0}, {700, 0, 1000, 300}};
    EXPECT_RECT(700, 304, 900, 604, PlaceBesideToolWindows(hidden, 2, nullptr, 0, w, h, kWork, gap));
}
