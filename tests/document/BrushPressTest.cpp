// Pressure profiles: evaluation, splitting, extraction, reversal, joining,
// the neutral rule, and the stored form of a control point's profile.
#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "document/BrushPressObject.h"
#include "tests/document/BrushRecordTestSupport.h"

using namespace brushtest;

namespace {

typedef std::vector<std::pair<float, float>> Points;
typedef std::unique_ptr<BrushPressObject> Profile;

Profile Make(const Points& points)
{
    Profile p(new BrushPressObject());
    for (const auto& pt : points) p->points.Add(BrushPressData(pt.first, pt.second));
    return p;
}

Points PointsOf(const BrushPressObject* p)
{
    Points out;
    if (!p) return out;
    for (int32_t i = 0; i < p->points.GetCount(); ++i) out.push_back({p->points[i].position, p->points[i].value});
    return out;
}

// Positions and values compared as the floats they are stored in, with room
// for the rounding of computed ones.
void ExpectPoints(const BrushPressObject* p, const Points& expected, const char* what)
{
    ASSERT_NE(p, nullptr) << what;
    const Points got = PointsOf(p);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-6) << what << " point " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-6) << what << " point " << i;
    }
}

} // namespace

TEST(BrushPress, SnapRule)
{
    const double cases[][2] = {{-1.0, 0.0},       {0.0, 0.0},    {0.00009, 0.0}, {0.0001, 0.0001},
                               {0.5, 0.5},        {0.9999, 0.9999}, {0.99991, 1.0}, {1.5, 1.0}};
    for (const auto& c : cases) EXPECT_EQ(SnapPressPosition(c[0]), c[1]) << c[0];
}

TEST(BrushPress, ValueAt)
{
    const Profile ramp = Make({{0.0f, 0.2f}, {1.0f, 1.0f}});
    const Profile gap = Make({{0.0f, 0.2f}, {0.5f, 0.3f}, {0.50005f, 0.9f}, {1.0f, 1.0f}});
    // A run of equal positions met while walking down answers its first point.
    const Profile runBelow = Make({{0.5f, 0.4f}, {0.5f, 0.6f}, {0.875f, 0.7f}, {0.9375f, 0.8f}});
    const Profile walkUp = Make({{0.0f, 0.3f}, {0.0625f, 0.5f}, {0.125f, 0.7f}, {0.875f, 0.9f}});
    const Profile single = Make({{0.5f, 0.4f}});
    const Profile empty = Make({});
    struct Case {
        const BrushPressObject* profile;
        double t;
        double expected;
    };
    const Case cases[] = {
        {ramp.get(), 0.5, 0.6},
        {ramp.get(), 0.25, 0.4},
        {ramp.get(), 0.0, double(0.2f)},
        {ramp.get(), 1.0, 1.0},
        {ramp.get(), -0.1, 1.0},
        {ramp.get(), 1.1, 1.0},
        {ramp.get(), 1e300, 1.0},
        {ramp.get(), -1e300, 1.0},
        {gap.get(), 0.50002, double(0.9f)},  // gap below 0.0001: the right point's value
        {gap.get(), 0.25, 0.25},
        {runBelow.get(), 0.5, double(0.4f)},
        {runBelow.get(), 0.9, 0.7 + 0.1 * (0.9 - 0.875) / 0.0625},
        {walkUp.get(), 0.125, double(0.7f)},
        {walkUp.get(), 0.5, 0.7 + 0.2 * 0.5},
        {single.get(), 0.5, double(0.4f)},
        {single.get(), 0.3, 1.0},
        {single.get(), 0.7, 1.0},
        {empty.get(), 0.5, 1.0},
        {ramp.get(), std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_NEAR(c.profile->GetValueAt(c.t), c.expected, 1e-6) << "case " << i;
        ++i;
    }
}

TEST(BrushPress, ValueAtStaysInsideAProfileOutOfOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Profile messy = Make({{0.9f, 0.1f}, {0.1f, 0.5f}, {nan, 0.2f}, {0.5f, nan}, {-3.0f, 7.0f}});
    for (double t = -0.5; t <= 1.5; t += 0.03125) messy->GetValueAt(t);
    BrushPressObject* left = nullptr;
    BrushPressObject* right = nullptr;
    messy->Split(0.4, &left, &right);
    delete left;
    delete right;
    delete messy->ExtractRange(0.2, 0.8);
    delete messy->CreateReversed();
    delete BrushPressObject::JoinThree(messy.get(), messy.get(), messy.get(), 0.3, 0.3, 0.4);
}

TEST(BrushPress, Split)
{
    struct Case {
        const char* what;
        Points profile;
        double t;
        Points left;   // empty: null
        Points right;  // empty: null
    };
    const Case cases[] = {
        {"ramp at 0.5", {{0, 0.2f}, {1, 1.0f}}, 0.5, {{0, 0.2f}, {1, 0.6f}}, {{0, 0.6f}, {1, 1.0f}}},
        {"right half full pressure", {{0, 0.2f}, {0.5f, 1.0f}, {1, 1.0f}}, 0.5, {{0, 0.2f}, {1, 1.0f}}, {}},
        {"left half full pressure", {{0, 1.0f}, {0.5f, 1.0f}, {1, 0.2f}}, 0.5, {}, {{0, 1.0f}, {1, 0.2f}}},
        {"at 0", {{0, 0.2f}, {0.5f, 0.4f}, {1, 1.0f}}, 0.0, {}, {{0, 0.2f}, {0.5f, 0.4f}, {1, 1.0f}}},
        {"at 1", {{0, 0.2f}, {1, 1.0f}}, 1.0, {{0, 0.2f}, {1, 1.0f}}, {}},
        {"past the last point", {{0, 0.2f}, {0.5f, 0.4f}}, 0.75, {{0, 0.2f}, {0.5f / 0.75f, 0.4f}}, {}},
        {"on a point", {{0, 0.2f}, {0.25f, 0.3f}, {1, 0.5f}}, 0.25, {{0, 0.2f}, {1, 0.3f}},
         {{0, 0.3f}, {1, 0.5f}}},
        {"gap below 0.0001 takes the left value", {{0, 0.2f}, {0.5f, 0.3f}, {0.50005f, 0.9f}, {1, 1.0f}}, 0.50002,
         // 0.5 / 0.50002 lies above 0.9999 and snaps to 1; on the right the
         // point 0.00006 after t snaps to 0 and replaces the added start.
         {{0, 0.2f}, {1, 0.3f}, {1, 0.3f}},
         {{0, 0.9f}, {1, 1.0f}}},
        {"empty", {}, 0.5, {}, {}},
        // Every point lies at or after t: the right part is the profile as
        // it is, its repeated start included (the value at 0 stays 0.2).
        {"at 0 keeps a repeated start", {{0, 0.2f}, {0, 0.5f}, {1, 0.8f}}, 0.0, {},
         {{0, 0.2f}, {0, 0.5f}, {1, 0.8f}}},
        {"before a repeated start", {{0.5f, 0.2f}, {0.5f, 0.5f}, {1, 0.8f}}, 0.25, {},
         {{float((0.5 - 0.25) / 0.75), 0.2f}, {float((0.5 - 0.25) / 0.75), 0.5f}, {1, 0.8f}}},
    };
    for (const Case& c : cases) {
        const Profile p = Make(c.profile);
        BrushPressObject* left = reinterpret_cast<BrushPressObject*>(1);
        BrushPressObject* right = reinterpret_cast<BrushPressObject*>(1);
        p->Split(c.t, &left, &right);
        Profile l(left), r(right);
        if (c.left.empty())
            EXPECT_EQ(left, nullptr) << c.what;
        else
            ExpectPoints(left, c.left, c.what);
        if (c.right.empty())
            EXPECT_EQ(right, nullptr) << c.what;
        else
            ExpectPoints(right, c.right, c.what);
        // The right part's start has the profile's value at t.
        if (right && c.t < 1.0) {
            EXPECT_NEAR(right->GetValueAt(0.0), p->GetValueAt(c.t), 1e-6) << c.what;
        }
    }
}

TEST(BrushPress, ExtractRange)
{
    const Points threePoints = {{0, 0.2f}, {0.5f, 0.4f}, {1, 1.0f}};
    struct Case {
        const char* what;
        Points profile;
        double from;
        double to;
        Points expected;  // empty: null
    };
    const Case cases[] = {
        {"inner range adds both ends", threePoints, 0.25, 0.75, {{0, 0.3f}, {0.5f, 0.4f}, {1, 0.7f}}},
        {"from the start", threePoints, 0.0, 0.5, {{0, 0.2f}, {1, 0.4f}}},
        {"to the end", threePoints, 0.5, 1.0, {{0, 0.4f}, {1, 1.0f}}},
        {"no point inside", {{0, 0.2f}, {1, 1.0f}}, 0.25, 0.75, {}},
        {"span below 1e-6", threePoints, 0.5, 0.5000005, {}},
        {"reversed range", threePoints, 0.75, 0.25, {}},
        {"neutral part", {{0, 0.2f}, {0.5f, 1.0f}, {1, 1.0f}}, 0.5, 1.0, {}},
        {"whole profile", threePoints, 0.0, 1.0, threePoints},
        {"end value taken across a tiny gap", {{0, 0.2f}, {0.5f, 0.4f}, {0.50005f, 0.9f}}, 0.25, 0.50003,
         {{0, 0.3f}, {float((0.5f - 0.25) / (0.50003 - 0.25)), 0.4f}, {1, 0.4f}}},
    };
    for (const Case& c : cases) {
        const Profile p = Make(c.profile);
        Profile part(p->ExtractRange(c.from, c.to));
        if (c.expected.empty())
            EXPECT_EQ(part.get(), nullptr) << c.what;
        else
            ExpectPoints(part.get(), c.expected, c.what);
    }
}

TEST(BrushPress, Reversed)
{
    const Profile p = Make({{0, 0.2f}, {0.25f, 0.5f}, {1, 1.0f}});
    Profile r(p->CreateReversed());
    ExpectPoints(r.get(), {{0, 1.0f}, {0.75f, 0.5f}, {1, 0.2f}}, "reversed");
    EXPECT_EQ(Profile(Make({{0, 1.0f}, {0.5f, 1.0f}, {1, 1.0f}})->CreateReversed()).get(), nullptr);
    EXPECT_EQ(Profile(Make({{0, 0.99995f}})->CreateReversed()).get(), nullptr);
    EXPECT_EQ(Profile(Make({})->CreateReversed()).get(), nullptr);
}

TEST(BrushPress, SplitThenJoinGivesTheProfileBack)
{
    const Profile p = Make({{0, 0.2f}, {1, 1.0f}});
    BrushPressObject* left = nullptr;
    BrushPressObject* right = nullptr;
    p->Split(0.5, &left, &right);
    Profile l(left), r(right);
    Profile joined(BrushPressObject::Join(left, right, 0.5, 0.5));
    // The junction's duplicate (0.5, 0.6) appears once.
    ExpectPoints(joined.get(), {{0, 0.2f}, {0.5f, 0.6f}, {1, 1.0f}}, "joined halves");
    EXPECT_NEAR(joined->GetValueAt(0.3), p->GetValueAt(0.3), 1e-6);
}

TEST(BrushPress, Join)
{
    const Profile a = Make({{0, 0.2f}, {1, 0.4f}});
    const Profile b = Make({{0, 0.6f}, {1, 0.8f}});
    const Profile c = Make({{0, 0.4f}, {1, 0.3f}});
    const Profile full = Make({{0, 1.0f}, {1, 1.0f}});
    struct Case {
        const char* what;
        const BrushPressObject* first;
        const BrushPressObject* second;
        const BrushPressObject* third;
        double s1, s2, s3;
        Points expected;  // empty: null
    };
    const Case cases[] = {
        {"two nulls", nullptr, nullptr, nullptr, 0.5, 0.5, 0, {}},
        {"junction values differ", a.get(), b.get(), nullptr, 0.5, 0.5, 0,
         {{0, 0.2f}, {0.5f, 0.4f}, {0.5f, 0.6f}, {1, 0.8f}}},
        {"first null", nullptr, b.get(), nullptr, 0.25, 0.75, 0, {{0.25f, 0.6f}, {1, 0.8f}}},
        {"second null", a.get(), nullptr, nullptr, 0.25, 0.75, 0, {{0, 0.2f}, {0.25f, 0.4f}}},
        {"neutral result", full.get(), nullptr, full.get(), 0.5, 0, 0.5, {}},
        {"three parts", a.get(), b.get(), c.get(), 0.25, 0.25, 0.5,
         {{0, 0.2f}, {0.25f, 0.4f}, {0.25f, 0.6f}, {0.5f, 0.8f}, {0.5f, 0.4f}, {1, 0.3f}}},
        // The third's first point repeats the first's last (the second is
        // empty): it is dropped.
        {"duplicate across an empty middle", a.get(), nullptr, c.get(), 0.5, 0, 0.5,
         {{0, 0.2f}, {0.5f, 0.4f}, {1, 0.3f}}},
    };
    for (const Case& k : cases) {
        Profile joined(k.third || k.s3 != 0 ? BrushPressObject::JoinThree(k.first, k.second, k.third, k.s1, k.s2, k.s3)
                                            : BrushPressObject::Join(k.first, k.second, k.s1, k.s2));
        if (k.expected.empty())
            EXPECT_EQ(joined.get(), nullptr) << k.what;
        else
            ExpectPoints(joined.get(), k.expected, k.what);
    }
}

TEST(BrushPress, NeutralProfiles)
{
    EXPECT_TRUE(Make({})->IsNeutral());
    EXPECT_TRUE(Make({{0, 0.99995f}, {1, 1.0f}})->IsNeutral());
    EXPECT_FALSE(Make({{0, 0.9998f}, {1, 1.0f}})->IsNeutral());
    EXPECT_FALSE(Make({{0, std::numeric_limits<float>::quiet_NaN()}})->IsNeutral());
}

// --- Stored form -------------------------------------------------------------------

TEST(BrushPress, ProfilesRoundTripThroughTheStoredForm)
{
    const Profile p = Make({{0, 0.25f}, {0.5f, 0.125f}, {0.5f, 0.75f}, {1, 1.0f}});
    TQMemoryFile out;
    out.Create(256, false);
    ASSERT_TRUE(BrushPressObject::WriteProfile(&out, p.get()));
    ASSERT_TRUE(BrushPressObject::WriteProfile(&out, nullptr));
    const Bytes bytes = ContentOf(out);
    ASSERT_EQ(bytes.size(), 4u + 4 * 8 + 4);

    std::unique_ptr<TQMemoryFile> in = ReadFileOver(bytes);
    BrushPressObject* read = nullptr;
    ASSERT_TRUE(BrushPressObject::ReadProfile(in.get(), &read));
    Profile owned(read);
    EXPECT_EQ(PointsOf(read), PointsOf(p.get()));
    BrushPressObject* none = reinterpret_cast<BrushPressObject*>(1);
    ASSERT_TRUE(BrushPressObject::ReadProfile(in.get(), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(in->Tell(), int64_t(bytes.size()));

    // A neutral profile is kept as stored.
    Bytes neutral;
    PutI32(neutral, 1);
    PutF32(neutral, 0.5f);
    PutF32(neutral, 1.0f);
    in = ReadFileOver(neutral);
    ASSERT_TRUE(BrushPressObject::ReadProfile(in.get(), &read));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->points.GetCount(), 1);
    delete read;
}

TEST(BrushPress, DamagedStoredProfilesAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t count;
        std::vector<float> numbers;
        bool ok;
        int32_t points;
    };
    const Case cases[] = {
        {"count 0", 0, {}, true, 0},
        {"negative count", -5, {}, true, 0},
        {"one point", 1, {0.5f, 0.5f}, true, 1},
        {"count past the data", 3, {0.0f, 0.5f, 1.0f, 0.5f}, false, 0},
        {"huge count over two points", 0x7FFFFFFF, {0.0f, 0.5f, 1.0f, 0.5f}, false, 0},
        {"half a point", 1, {0.5f}, false, 0},
        {"position above 1", 1, {1.5f, 0.5f}, false, 0},
        {"negative position", 1, {-0.01f, 0.5f}, false, 0},
        {"value above 1", 2, {0.0f, 0.5f, 1.0f, 1.01f}, false, 0},
        {"negative value", 1, {0.5f, -1.0f}, false, 0},
        {"NaN position", 1, {nan, 0.5f}, false, 0},
        {"NaN value", 1, {0.5f, nan}, false, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        PutI32(bytes, c.count);
        for (float f : c.numbers) PutF32(bytes, f);
        std::unique_ptr<TQMemoryFile> in = ReadFileOver(bytes);
        BrushPressObject* read = reinterpret_cast<BrushPressObject*>(1);
        EXPECT_EQ(BrushPressObject::ReadProfile(in.get(), &read), c.ok) << c.what;
        if (c.points == 0) {
            EXPECT_EQ(read, nullptr) << c.what;
        } else {
            ASSERT_NE(read, nullptr) << c.what;
            EXPECT_EQ(read->points.GetCount(), c.points) << c.what;
        }
        delete read;
    }
    Bytes cut;  // not even a count
    cut.push_back(1);
    std::unique_ptr<TQMemoryFile> in = ReadFileOver(cut);
    BrushPressObject* read = nullptr;
    EXPECT_FALSE(BrushPressObject::ReadProfile(in.get(), &read));
    EXPECT_FALSE(BrushPressObject::ReadProfile(nullptr, &read));
}

TEST(BrushPress, WriterStoresOnlyWhatTheReaderTakes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Profile odd = Make({{-0.25f, 0.5f}, {0.5f, -2.0f}, {1.25f, 3.0f}, {nan, nan}});
    TQMemoryFile out;
    out.Create(256, false);
    ASSERT_TRUE(BrushPressObject::WriteProfile(&out, odd.get()));
    const Bytes bytes = ContentOf(out);
    std::unique_ptr<TQMemoryFile> in = ReadFileOver(bytes);
    BrushPressObject* read = nullptr;
    ASSERT_TRUE(BrushPressObject::ReadProfile(in.get(), &read));
    Profile owned(read);
    EXPECT_EQ(PointsOf(read), (Points{{0.0f, 0.5f}, {0.5f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}));
    EXPECT_FALSE(BrushPressObject::WriteProfile(nullptr, odd.get()));
}
