// The stroke segment renderer: dab spacing and the carry between segments
// (one segment or many give the same dabs), the rules for short and empty
// segments, clicks, pressure, jitter from the stroke's own random state,
// replays from the recorded seed, build-up densities, the drawing-
// direction angle, the filter tools' rules, path mode, and the composite of
// the stroke's area.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "document/LayerObjectDraw.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

const int32_t kSide = 64;

TabletStatus Event(double x, double y, float pressure = 1.0f)
{
    TabletStatus e;
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.position = VMPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
    e.pressure = pressure;
    return e;
}

// Records every dab the stamps announce (their clipped pixel range).
class DabLog : public DabFilter {
public:
    bool PrepareFilterDab(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        dabs.push_back(VMRect(left, top, right, bottom));
        return true;
    }
    bool FilterDabPixel(int32_t, int32_t, TQColor64&) override { return true; }
    std::vector<VMRect> dabs;
};

// Counts the composites and answers for a path stroke.
class CountingHost : public StrokeHost {
public:
    int32_t CompositeLayers(StrokeState&, const VMRect& rect) override
    {
        composites.push_back(rect);
        return compositeResult;
    }
    double GetPathPressureAt(double t) override { return 0.25 + 0.5 * t; }
    uint32_t GetPathColorAt(double t, uint32_t) override { return t < 0.5 ? 0x0000FF : 0x00FF00; }
    std::vector<VMRect> composites;
    int32_t compositeResult = 0;
};

class StrokeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.assign(static_cast<size_t>(kSide) * kSide, TQColor64{0, 0, 0, 0});
        state.workBuffer = work.data();
        state.width = kSide;
        state.height = kSide;
        state.drawColor = 0x336699;
        state.filter = &log;
    }

    // A hard round tip of the given diameter (1:1 stamps).
    void HardTip(int32_t diameter, float interval)
    {
        state.strokeTip.softEdge = false;
        state.strokeTip.buildUp = false;
        state.strokeTip.size = static_cast<float>(diameter);
        state.strokeTip.interval = interval;
        ASSERT_TRUE(state.strokeTip.CreateRoundMask(diameter, -1));
    }
    // A soft round tip (scaled stamps).
    void SoftTip(int32_t diameter, float interval)
    {
        state.strokeTip.softEdge = true;
        state.strokeTip.buildUp = true;
        state.strokeTip.size = static_cast<float>(diameter);
        state.strokeTip.interval = interval;
        ASSERT_TRUE(state.strokeTip.CreateRoundMask(diameter, 50));
    }

    void Segment(const TabletStatus& e, bool toMidpoint = false, bool single = false, VMRect* touched = nullptr,
                 bool pathMode = false)
    {
        DrawStrokeSegment(state, e, state.strokeTip, state.drawColor, toMidpoint, true, single, touched, nullptr,
                          pathMode);
    }

    std::vector<TQColor64> work;
    StrokeState state;
    DabLog log;
};

bool SameBuffer(const std::vector<TQColor64>& a, const std::vector<TQColor64>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(TQColor64)) == 0;
}

// Left edges of the logged dabs.
std::vector<int32_t> Lefts(const DabLog& log)
{
    std::vector<int32_t> lefts;
    for (const VMRect& r : log.dabs) lefts.push_back(r.left);
    return lefts;
}

} // namespace

// ---------------------------------------------------------------------------
// Spacing and carry

TEST_F(StrokeFixture, DabsFallEveryPixelAcrossSegmentBoundaries)
{
    // Interval 0.1 of a 10-pixel diameter: one dab per pixel of stroke.
    HardTip(10, 0.1f);
    BeginStroke(state, Event(10.5, 20.5), 7);
    Segment(Event(50.5, 20.5));
    std::vector<int32_t> expected;
    for (int32_t x = 10; x < 50; ++x) expected.push_back(x - 5);
    EXPECT_EQ(Lefts(log), expected);
    EXPECT_NEAR(state.carry, 0.0, 1e-5);  // the float interval is a hair above 0.1
    const std::vector<TQColor64> whole = work;
    const VMRect area = state.workArea;

    // The same stroke in uneven pieces gives the same dabs and pixels.
    StrokeState& s = state;
    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    log.dabs.clear();
    BeginStroke(s, Event(10.5, 20.5), 7);
    for (double x : {11.2, 13.9, 14.05, 19.5, 27.75, 33.3, 41.0, 49.9, 50.5}) Segment(Event(x, 20.5));
    EXPECT_EQ(Lefts(log), expected);
    EXPECT_TRUE(SameBuffer(work, whole));
    EXPECT_EQ(state.workArea.left, area.left);
    EXPECT_EQ(state.workArea.right, area.right);
}

TEST_F(StrokeFixture, SoftStrokeInOneSegmentOrManyGivesTheSamePixels)
{
    SoftTip(12, 0.15f);
    const double points[][2] = {{8.3, 9.1}, {20.7, 14.2}, {33.1, 30.6}, {41.9, 52.4}, {55.2, 57.0}};
    // A stroke with corners, drawn segment by segment...
    BeginStroke(state, Event(points[0][0], points[0][1]), 3);
    for (int32_t i = 1; i < 5; ++i) Segment(Event(points[i][0], points[i][1]));
    const std::vector<TQColor64> coarse = work;
    const size_t coarseDabs = log.dabs.size();
    // ...and with every straight part cut in three: the same dabs.
    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    log.dabs.clear();
    BeginStroke(state, Event(points[0][0], points[0][1]), 3);
    for (int32_t i = 1; i < 5; ++i) {
        const double x0 = points[i - 1][0], y0 = points[i - 1][1], x1 = points[i][0], y1 = points[i][1];
        for (double f : {0.3, 0.55, 1.0}) Segment(Event(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f));
    }
    EXPECT_EQ(log.dabs.size(), coarseDabs);
    int32_t differing = 0;
    for (size_t i = 0; i < work.size(); ++i) differing += memcmp(&work[i], &coarse[i], sizeof(TQColor64)) != 0;
    // Positions agree to rounding: at most a stray pixel where a dab centre
    // sits right on a tenth.
    EXPECT_LE(differing, 4);
}

TEST_F(StrokeFixture, ShortSegmentOnlyReducesTheCarry)
{
    HardTip(20, 0.2f);  // spacing 4 pixels
    BeginStroke(state, Event(10, 10), 1);
    Segment(Event(15, 10));  // dabs at 10 and 14, next due at 18
    ASSERT_EQ(log.dabs.size(), 2u);
    EXPECT_NEAR(state.carry, 3.0, 1e-6);
    Segment(Event(17, 10));  // 2 pixels: no dab
    EXPECT_EQ(log.dabs.size(), 2u);
    EXPECT_NEAR(state.carry, 1.0, 1e-6);
    EXPECT_EQ(state.positionX, 17.0);
    Segment(Event(19, 10));
    ASSERT_EQ(log.dabs.size(), 3u);
    EXPECT_EQ(log.dabs[2].left, 18 - 10);
}

TEST_F(StrokeFixture, EmptySegmentsChangeNothing)
{
    HardTip(6, 0.1f);
    BeginStroke(state, Event(30, 30, 0.5f), 1);
    Segment(Event(36, 30, 0.7f));
    const size_t dabs = log.dabs.size();
    const double carry = state.carry;
    // The target equals the stroke position: nothing drawn, events kept.
    TabletStatus same = Event(36, 30, 0.1f);
    same.shift = true;
    Segment(same);
    EXPECT_EQ(log.dabs.size(), dabs);
    EXPECT_EQ(state.carry, carry);
    EXPECT_FLOAT_EQ(state.previous.pressure, 0.7f);
    EXPECT_FLOAT_EQ(state.beforePrevious.pressure, 0.5f);
    EXPECT_FALSE(state.previous.shift);

    // The smudge tool draws nothing for less than a pixel.
    state.tool = kStrokeToolSmudge;
    Segment(Event(36.9, 30.3));
    EXPECT_EQ(log.dabs.size(), dabs);
    EXPECT_EQ(state.positionX, 36.0);
    Segment(Event(37.5, 30));
    EXPECT_GT(log.dabs.size(), dabs);
}

TEST_F(StrokeFixture, ClickWithoutMovementLeavesOneDab)
{
    SoftTip(8, 0.1f);
    const TabletStatus down = Event(20.5, 20.5);
    BeginStroke(state, down, 9);
    DrawStrokeEvents(state, &down, 1, true);
    EXPECT_EQ(log.dabs.size(), 1u);
    EXPECT_FALSE(state.workArea.IsEmpty());
    EXPECT_GT(work[20 * kSide + 20].a, 0);

    // Once the work area holds paint, the last event is an ordinary one.
    DrawStrokeEvents(state, &down, 1, true);
    EXPECT_EQ(log.dabs.size(), 1u);
}

// ---------------------------------------------------------------------------
// Pressure, jitter and replays

TEST_F(StrokeFixture, HardBrushKeepsItsSizeSoftOneFollowsPressure)
{
    state.sizePressure = true;
    for (bool soft : {false, true}) {
        log.dabs.clear();
        if (soft) {
            SoftTip(20, 0.5f);
        } else {
            HardTip(20, 0.5f);
        }
        state.strokeTip.minSize = 2.0f;
        BeginStroke(state, Event(10, 32, 1.0f), 1);
        Segment(Event(54, 32, 0.1f));
        ASSERT_GE(log.dabs.size(), 3u);
        const int32_t first = log.dabs.front().right - log.dabs.front().left;
        const int32_t last = log.dabs.back().right - log.dabs.back().left;
        if (soft) {
            EXPECT_LT(last, first / 2) << "a soft dab shrinks with pressure";
        } else {
            EXPECT_EQ(first, 19);
            EXPECT_EQ(last, 19);
        }
    }
}

TEST_F(StrokeFixture, SizeJitterStaysAboveTheMinimumAnd02)
{
    SoftTip(12, 0.2f);
    state.strokeTip.sizeJitter = 12.0f;  // may take the whole size away
    state.strokeTip.minSize = 5.0f;
    BeginStroke(state, Event(5, 30), 77);
    Segment(Event(60, 30));
    ASSERT_GT(log.dabs.size(), 5u);
    for (const VMRect& r : log.dabs) EXPECT_GE(r.right - r.left + 1, 5);

    // Without a minimum the diameter is held at 0.2 (2 tenths), the smallest
    // dab the stamp still draws: every draw of the generator is a dab.
    log.dabs.clear();
    state.strokeTip.minSize = 0.0f;
    state.strokeTip.size = 1.0f;
    state.strokeTip.sizeJitter = 1.0f;
    BeginStroke(state, Event(5, 30), 1234);
    Segment(Event(9, 30));
    uint32_t replay = 1234;
    size_t draws = 0;
    while (replay != state.random && draws < 100000) {
        NextStrokeRandom(replay);
        ++draws;
    }
    EXPECT_EQ(draws, log.dabs.size());
    EXPECT_GT(draws, 3u);
}

TEST_F(StrokeFixture, StrokesDrawFromTheirOwnSeed)
{
    uint32_t shared = 0x9E3779B9u;
    const uint32_t before = shared;
    const uint32_t seed = TakeStrokeSeed(shared);
    // The shared generator moved ((state >> 16) AND 15) + 1 steps and the
    // seed is where it stopped.
    uint32_t check = before;
    const uint32_t steps = ((before >> 16) & 15u) + 1u;
    for (uint32_t i = 0; i < steps; ++i) NextStrokeRandom(check);
    EXPECT_EQ(seed, check);
    EXPECT_EQ(shared, seed);

    SoftTip(10, 0.1f);
    state.strokeTip.sizeJitter = 6.0f;
    state.strokeTip.angleJitter = 40;
    const TabletStatus events[] = {Event(6, 6, 0.3f), Event(20, 12, 0.8f), Event(40, 30, 1.0f), Event(58, 58, 0.5f)};
    BeginStroke(state, events[0], seed);
    DrawStrokeEvents(state, events, 4, true);
    const std::vector<TQColor64> first = work;
    EXPECT_EQ(shared, seed) << "drawing never touches the shared generator";
    EXPECT_EQ(state.strokeSeed, seed);

    // The same seed draws the same stroke; another seed draws another.
    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    BeginStroke(state, events[0], seed);
    DrawStrokeEvents(state, events, 4, true);
    EXPECT_TRUE(SameBuffer(work, first));
    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    BeginStroke(state, events[0], seed + 1);
    DrawStrokeEvents(state, events, 4, true);
    EXPECT_FALSE(SameBuffer(work, first));
}

TEST_F(StrokeFixture, ReplayEqualsTheLiveStroke)
{
    // Live: the worker draws every queued point but the newest, the release
    // draws the rest with the final rule. Replay: every recorded event from
    // the recorded seed.
    SoftTip(9, 0.1f);
    state.strokeTip.sizeJitter = 4.0f;
    state.strokeTip.angleJitter = 90;
    state.sizePressure = state.densityPressure = true;
    state.strokeTip.minDensity = 0.2f;
    std::vector<TabletStatus> events;
    for (int32_t i = 0; i < 25; ++i)
        events.push_back(Event(5 + i * 2.1, 10 + 40 * sin(i * 0.3), 0.2f + 0.03f * static_cast<float>(i)));
    BeginStroke(state, events[0], 4242);
    VMRect touched;
    for (int32_t i = 0; i < 20; ++i) Segment(events[i], true, false, &touched);
    DrawStrokeEvents(state, events.data() + 20, 5, true);
    const std::vector<TQColor64> live = work;
    const VMRect liveArea = state.workArea;

    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    BeginStroke(state, events[0], 4242);
    DrawStrokeEvents(state, events.data(), static_cast<int32_t>(events.size()), true);
    EXPECT_TRUE(SameBuffer(work, live));
    EXPECT_EQ(state.workArea.left, liveArea.left);
    EXPECT_EQ(state.workArea.bottom, liveArea.bottom);
    EXPECT_FALSE(touched.IsEmpty());
}

// ---------------------------------------------------------------------------
// Densities and angles

TEST_F(StrokeFixture, BuildUpLowersEachDabsDensity)
{
    // Interval 0.25, a hard tip (inner ratio 1), diameter 6: four dabs cover
    // a point, so a density of 0.5 becomes a per-dab 1 - 0.5^(1/4).
    HardTip(6, 0.25f);
    state.strokeTip.buildUp = true;
    state.strokeTip.density = 0.5f;
    const TabletStatus down = Event(30.5, 30.5);
    BeginStroke(state, down, 1);
    DrawStrokeEvents(state, &down, 1, true);
    EXPECT_NEAR(work[30 * kSide + 30].a / 65280.0, 1 - pow(0.5, 0.25), 1e-3);

    // Without build-up the dab has the density itself.
    work.assign(work.size(), TQColor64{0, 0, 0, 0});
    state.strokeTip.buildUp = false;
    BeginStroke(state, down, 1);
    DrawStrokeEvents(state, &down, 1, true);
    EXPECT_EQ(work[30 * kSide + 30].a, 32640);
}

TEST_F(StrokeFixture, DirectionAngleTurnsTheTip)
{
    // A tip that turns with the drawing direction equals one turned by the
    // direction's angle: down 0, right -90, left 90, up 180.
    TQBitmap pattern;
    ASSERT_TRUE(pattern.CreatePalettised(8, 8, 256));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) pattern.rows[y * pattern.GetStride() + x] = x < 3 && y < 5 ? 0 : 255;
    struct Case {
        double dx, dy;
        int32_t angle;
    } cases[] = {{0, 20, 0}, {20, 0, -90}, {-20, 0, 90}, {0, -20, 180}};
    for (const Case& c : cases) {
        std::vector<TQColor64> turned, fixed;
        for (bool rotate : {true, false}) {
            work.assign(work.size(), TQColor64{0, 0, 0, 0});
            ASSERT_TRUE(state.strokeTip.CreateBitmapMask(&pattern));
            state.strokeTip.size = 10.0f;
            state.strokeTip.interval = 0.5f;
            state.strokeTip.buildUp = true;
            state.strokeTip.rotateWithDirection = rotate;
            state.strokeTip.angle = rotate ? 0 : c.angle;
            BeginStroke(state, Event(32, 32), 1);
            Segment(Event(32 + c.dx, 32 + c.dy));
            (rotate ? turned : fixed) = work;
        }
        EXPECT_TRUE(SameBuffer(turned, fixed)) << c.angle;
    }
}

TEST_F(StrokeFixture, AngleJitterTurnsADabFromTheSeedAfterTheSize)
{
    // One dab of a tip with both jitters: the stroke's first draw sets its
    // size, the second its angle, A + ((r x (2G + 2)) >> 16) - G.
    TQBitmap pattern;
    ASSERT_TRUE(pattern.CreatePalettised(9, 9, 256));
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) pattern.rows[y * pattern.GetStride() + x] = x < 3 || y > 6 ? 0 : 255;
    BrushTip& tip = state.strokeTip;
    ASSERT_TRUE(tip.CreateBitmapMask(&pattern));
    tip.size = 20.0f;
    tip.sizeJitter = 6.0f;
    tip.angle = 10;
    tip.angleJitter = 70;
    tip.buildUp = false;
    const uint32_t seed = 0x2468ACE1u;
    BeginStroke(state, Event(32, 32), seed);
    Segment(Event(32, 32), false, true);  // a click: one dab
    ASSERT_EQ(log.dabs.size(), 1u);

    uint32_t random = seed;
    const uint32_t first = NextStrokeRandom(random);
    const uint32_t second = NextStrokeRandom(random);
    EXPECT_EQ(state.random, random) << "two draws for the dab";
    // The dab itself, drawn from the given size and angle draws.
    auto dab = [&](uint32_t sizeDraw, uint32_t angleDraw, int32_t* angle) {
        double size = tip.size;
        size = size - (sizeDraw / 65535.0) * tip.sizeJitter;
        *angle = tip.angle + ((static_cast<int32_t>(angleDraw) * (2 * 70 + 2)) >> 16) - 70;
        std::vector<TQColor64> buffer(work.size(), TQColor64{0, 0, 0, 0});
        tip.StampDabScaled(buffer.data(), kSide, kSide, 320, 320, static_cast<int32_t>(10 * size), state.drawColor,
                           65280, *angle, false, nullptr, nullptr, nullptr);
        return buffer;
    };
    int32_t angle = 0, swappedAngle = 0;
    const std::vector<TQColor64> expected = dab(first, second, &angle);
    // Seed 0x2468ACE1 draws 0x8789 (size 20 - 3.18) and 0xAB3F (angle
    // 10 + 94 - 70).
    EXPECT_EQ(first, 0x8789u);
    EXPECT_EQ(second, 0xAB3Fu);
    EXPECT_EQ(angle, 34);
    EXPECT_TRUE(SameBuffer(work, expected));
    // The draws in the other order give another dab, and so does the angle
    // without jitter: the comparison above sees both.
    EXPECT_FALSE(SameBuffer(work, dab(second, first, &swappedAngle)));
    EXPECT_NE(swappedAngle, angle);
    tip.angleJitter = 0;
    std::vector<TQColor64> unturned(work.size(), TQColor64{0, 0, 0, 0});
    tip.StampDabScaled(unturned.data(), kSide, kSide, 320, 320,
                       static_cast<int32_t>(10 * (tip.size - (first / 65535.0) * tip.sizeJitter)), state.drawColor,
                       65280, tip.angle, false, nullptr, nullptr, nullptr);
    EXPECT_FALSE(SameBuffer(work, unturned));
}

TEST_F(StrokeFixture, TheFinalDrawFreesTheTipsCoverageCache)
{
    // The scaled stamp keeps its shape cache while the stroke goes on; the
    // final draw (release or replay) frees it, also with nothing left to
    // draw.
    SoftTip(10, 0.1f);
    const TabletStatus events[] = {Event(6, 6), Event(30, 12), Event(50, 40)};
    BeginStroke(state, events[0], 3);
    DrawStrokeEvents(state, events, 2, false);
    EXPECT_TRUE(state.strokeTip.HoldsCoverage());
    DrawStrokeEvents(state, events + 2, 1, true);
    EXPECT_FALSE(state.strokeTip.HoldsCoverage());

    BeginStroke(state, events[0], 3);
    DrawStrokeEvents(state, events, 3, false);
    EXPECT_TRUE(state.strokeTip.HoldsCoverage());
    DrawStrokeEvents(state, nullptr, 0, true);
    EXPECT_FALSE(state.strokeTip.HoldsCoverage());
}

TEST_F(StrokeFixture, FilterToolsScaleDensityAndAlwaysBuildUp)
{
    HardTip(6, 0.1f);
    state.tool = kStrokeToolFilterFirst;
    state.filterStrength = 50;
    const TabletStatus down = Event(30.5, 30.5);
    BeginStroke(state, down, 1);
    DrawStrokeEvents(state, &down, 1, true);
    EXPECT_EQ(work[30 * kSide + 30].a, 32640);
    // A second dab at the same place is laid over the first, although the
    // tip's build-up is off.
    Segment(down, false, true);
    EXPECT_GT(work[30 * kSide + 30].a, 32640);
}

TEST_F(StrokeFixture, MergedImageCompositesAfterEveryDab)
{
    CountingHost host;
    state.host = &host;
    HardTip(4, 0.5f);
    state.tool = 10;
    state.useMergedImage = true;
    BeginStroke(state, Event(10, 10), 1);
    VMRect touched;
    Segment(Event(20, 10), false, false, &touched);
    // Before every dab but the first, and once at the end: each time the
    // area of the dab just drawn (the only pixels that changed).
    ASSERT_EQ(log.dabs.size(), 5u);
    ASSERT_EQ(host.composites.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const VMRect& dab = log.dabs[i];
        const VMRect& c = host.composites[i];
        EXPECT_TRUE(c.left == dab.left && c.top == dab.top && c.right == dab.right + 1 && c.bottom == dab.bottom + 1)
            << i;
    }
    EXPECT_EQ(host.composites.front().left, touched.left);
    EXPECT_EQ(host.composites.back().right, touched.right);

    // A memory failure ends the dabs of the segment.
    host.composites.clear();
    log.dabs.clear();
    host.compositeResult = 2;
    Segment(Event(30, 10));
    EXPECT_EQ(log.dabs.size(), 1u);

    // Other tools never composite.
    host.composites.clear();
    host.compositeResult = 0;
    state.tool = kStrokeToolBrush;
    Segment(Event(40, 10));
    EXPECT_TRUE(host.composites.empty());
}

TEST_F(StrokeFixture, SmudgeRemembersSourceAndTarget)
{
    HardTip(4, 0.5f);
    state.tool = kStrokeToolSmudge;
    BeginStroke(state, Event(10.5, 10.5), 1);
    Segment(Event(14.5, 10.5));  // dabs at 10.5 and 12.5, each moved on by 2
    ASSERT_EQ(log.dabs.size(), 2u);
    EXPECT_EQ(state.smudgeSource.x, 12);
    EXPECT_EQ(state.smudgeTarget.x, 14);
    EXPECT_EQ(log.dabs[1].left, 14 - 2);
}

TEST_F(StrokeFixture, PathModeTakesPressureAndColourFromThePath)
{
    CountingHost host;
    state.host = &host;
    HardTip(2, 0.5f);
    state.densityPressure = true;
    state.strokeTip.minDensity = 0.0f;
    BeginStroke(state, Event(10.5, 10.5), 1);
    Segment(Event(30.5, 10.5), false, false, nullptr, true);
    // Pressure 0.25 + 0.5 t, colour blue for the first half, green after.
    const TQColor64& start = work[10 * kSide + 10];
    const TQColor64& end = work[10 * kSide + 29];
    EXPECT_EQ(start.b, 0xFF00);
    EXPECT_EQ(start.g, 0);
    EXPECT_EQ(end.g, 0xFF00);
    // The first pixel holds the larger of the first two dabs (t 0 and 0.025).
    EXPECT_GE(start.a, static_cast<uint16_t>(0.25 * 65280));
    EXPECT_LE(start.a, static_cast<uint16_t>(0.28 * 65280));
    EXPECT_GT(end.a, static_cast<uint16_t>(0.7 * 65280));
}

// ---------------------------------------------------------------------------
// The stroke's composite

TEST(StrokeComposite, CanvasColourThenLayersWithTheWorkBuffer)
{
    const int32_t w = 16, h = 8;
    std::vector<TQColor64> work(w * h, TQColor64{0, 0, 0, 0}), composite(w * h, TQColor64{1, 2, 3, 4});
    std::vector<uint8_t> selection(w * h * 3, 0);
    LayerObjectDraw bottom(nullptr, "bottom", w, h), top(nullptr, "top", w, h);
    ASSERT_GE(bottom.CoverRect(VMRect(0, 0, 4, 8)), 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 4; ++x) *bottom.PixelAtXY(x, y) = TQColor64{0, 0xFF00, 0, 0xFF00};
    // The stroke: red over columns 2..5.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 2; x < 6; ++x) work[y * w + x] = TQColor64{0xFF00, 0, 0, 0xFF00};
    LayerObject* layers[2] = {&top, &bottom};

    StrokeState state;
    state.width = w;
    state.height = h;
    state.workBuffer = work.data();
    state.compositeBuffer = composite.data();
    state.canvasColor = 0xFFFFFFFFu;
    state.selectionMask = selection.data();
    state.layers = layers;
    state.layerCount = 2;
    state.currentLayer = 0;
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(-5, 0, 40, 8)), 0);
    EXPECT_TRUE(composite[3 * w + 0].g == 0xFF00 && composite[3 * w + 0].r == 0);        // bottom layer
    EXPECT_TRUE(composite[3 * w + 3].r == 0xFF00 && composite[3 * w + 3].g == 0);        // stroke over it
    EXPECT_TRUE(composite[3 * w + 8].r == 0xFF00 && composite[3 * w + 8].b == 0xFF00);   // canvas colour
    EXPECT_EQ(composite[3 * w + 8].a, 0xFF00);

    // Only the rectangle is composited.
    composite.assign(composite.size(), TQColor64{1, 2, 3, 4});
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(0, 0, 3, 8)), 0);
    EXPECT_EQ(composite[3 * w + 3].r, 1);

    // A hidden layer is left out; an erasing stroke on the bottom layer
    // takes its pixels away.
    bottom.visible = 0;
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(0, 0, w, h)), 0);
    EXPECT_EQ(composite[3 * w + 0].g, 0xFF00);  // white canvas
    EXPECT_EQ(composite[3 * w + 0].r, 0xFF00);
    bottom.visible = 1;
    state.currentLayer = 1;
    state.eraseMode = true;
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(0, 0, w, h)), 0);
    EXPECT_EQ(composite[3 * w + 3].r, 0xFF00);  // erased to the white canvas
    EXPECT_EQ(composite[3 * w + 3].g, 0xFF00);
    EXPECT_EQ(composite[3 * w + 0].r, 0);  // untouched green
}

TEST(StrokeComposite, MemoryGuardStopsTheComposite)
{
    class Guard : public StrokeHost {
    public:
        int32_t EnsureMemory(StrokeState&, int32_t layerIndex) override
        {
            seen.push_back(layerIndex);
            return layerIndex == 1 ? 2 : 0;
        }
        std::vector<int32_t> seen;
    } guard;
    const int32_t w = 4, h = 4;
    std::vector<TQColor64> work(w * h), composite(w * h);
    LayerObjectDraw a(nullptr, "a", w, h), b(nullptr, "b", w, h), c(nullptr, "c", w, h);
    LayerObject* layers[3] = {&a, &b, &c};
    StrokeState state;
    state.width = w;
    state.height = h;
    state.workBuffer = work.data();
    state.compositeBuffer = composite.data();
    state.layers = layers;
    state.layerCount = 3;
    state.host = &guard;
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(0, 0, w, h)), 2);
    EXPECT_EQ(guard.seen, (std::vector<int32_t>{2, 1}));  // from the bottom up, stopped at 1
    // Nothing to composite: no buffer, or a rectangle off the canvas.
    state.compositeBuffer = nullptr;
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(0, 0, w, h)), 0);
    state.compositeBuffer = composite.data();
    EXPECT_EQ(CompositeStrokeArea(state, VMRect(10, 10, 20, 20)), 0);
}

TEST(StrokeFilterComposite, EachDabCompositesOnlyWhatItChanged)
{
    // A filter tool reading the merged image composites after every dab.
    // The cost of a dab stays that of its own area however long the
    // segment grows, and the merged image comes out as a composite of the
    // whole stroke at once.
    const int32_t w = 900, h = 40;
    std::vector<TQColor64> work(size_t(w) * h, TQColor64{0, 0, 0, 0});
    std::vector<TQColor64> composite(work.size(), TQColor64{0, 0, 0, 0});
    std::vector<uint8_t> selection(work.size() * 3, 0);
    LayerObjectDraw layer(nullptr, "layer", w, h);
    ASSERT_GE(layer.CoverRect(VMRect(0, 0, w, h)), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) *layer.PixelAtXY(x, y) = TQColor64{uint16_t((x & 0xFF) << 8), 0x4000, 0, 0xFF00};
    LayerObject* layers[1] = {&layer};

    class AreaHost : public StrokeHost {
    public:
        int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
        {
            const int64_t area = int64_t(rect.right - rect.left) * (rect.bottom - rect.top);
            if (area > largest) largest = area;
            total += area;
            ++calls;
            return StrokeHost::CompositeLayers(state, rect);
        }
        int64_t largest = 0, total = 0, calls = 0;
    } host;

    StrokeState state;
    state.width = w;
    state.height = h;
    state.workBuffer = work.data();
    state.compositeBuffer = composite.data();
    state.canvasColor = 0xFFFFFFFFu;
    state.selectionMask = selection.data();
    state.layers = layers;
    state.layerCount = 1;
    state.currentLayer = 0;
    state.host = &host;
    state.tool = kStrokeToolFilterFirst;
    state.useMergedImage = true;
    state.drawColor = 0x2040C0;
    state.strokeTip.softEdge = false;
    state.strokeTip.buildUp = false;
    state.strokeTip.size = 20.0f;
    state.strokeTip.interval = 0.1f;
    ASSERT_TRUE(state.strokeTip.CreateRoundMask(20, -1));

    BeginStroke(state, Event(40, 20), 1);
    DrawStrokeSegment(state, Event(840, 20), state.strokeTip, state.drawColor, false, true, false, nullptr, nullptr,
                      false);
    // 800 px at 2 px a dab: some 400 dabs, each of at most 20 x 20.
    EXPECT_GT(host.calls, 350);
    EXPECT_LE(host.largest, 20 * 20) << "a composite reached past the newest dab";
    EXPECT_LE(host.total, host.calls * 20 * 20);

    // The same merged image as one composite of the whole stroke.
    const std::vector<TQColor64> perDab = composite;
    composite.assign(composite.size(), TQColor64{0, 0, 0, 0});
    ASSERT_EQ(0, CompositeStrokeArea(state, state.workArea));
    EXPECT_EQ(0, memcmp(perDab.data(), composite.data(), composite.size() * sizeof(TQColor64)));
}
