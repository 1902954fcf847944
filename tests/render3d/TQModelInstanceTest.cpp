// Tests of the model instance: the key search and the interpolators, the
// animation clock, the pose of a bone chain, visibility and parameter
// tracks, incremental evaluation, and instances of one model posed at
// different times.
#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <vector>

#include "raster/geometry/TQMatrix.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "tests/render3d/ModelTestSupport.h"

using namespace modeltest;

namespace {

typedef std::array<double, 3> Point;

const double kPi = 3.14159265358979323846;

// p as a row vector times m.
Point Apply(const TQMatrix4Dbl& m, const Point& p)
{
    // Row 3 of the matrix carries the translation, so the origin comes out as (m[3][0], m[3][1],
    // m[3][2]). The fourth column is not read and nothing is divided by w, so this holds for
    // affine matrices.
    Point r;
    for (int32_t j = 0; j < 3; ++j) r[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    return r;
}

// The tolerance is absolute, 1e-6 per coordinate, which leaves room for float keys and inexact
// sines and cosines. The message names the coordinate that is off.
void ExpectPoint(const Point& expected, const Point& actual, const char* what)
{
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-6) << what << " [" << i << "]";
}

// The comparison is exact. It passes for a matrix that was set to the identity or left alone; a
// computed matrix that is off by one rounding step fails.
bool IsIdentity(const TQMatrix4Dbl& m)
{
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

// Packs each key as a 32-bit frame followed by three floats, 16 bytes in all. Nothing is sorted:
// the keys keep the order given, and the callers here list the frames in rising order.
Bytes Linear3Keys(const std::vector<std::pair<int32_t, Point>>& keys)
{
    Out o;
    for (const auto& k : keys) {
        o.I32(k.first);
        for (double v : k.second) o.F32(float(v));
    }
    return o.bytes;
}

// Each key is a 32-bit frame and four floats, 20 bytes, with w last, so {0, 0, 0, 1} is the
// identity rotation.
Bytes QuatKeys(const std::vector<std::pair<int32_t, std::array<float, 4>>>& keys)
{
    Out o;
    for (const auto& k : keys) {
        o.I32(k.first);
        for (float v : k.second) o.F32(v);
    }
    return o.bytes;
}

// The slerp of the interpolator's definition (no sign flip), written out.
std::array<double, 4> PlainSlerp(const std::array<double, 4>& p, const std::array<double, 4>& q, double t)
{
    double d = 0;
    for (int32_t i = 0; i < 4; ++i) d += p[i] * q[i];
    double a = 1 - t, b = t;
    // Closer than this, theta is almost 0 and the division by sin(theta) would lose its accuracy,
    // or be 0 / 0 for equal quaternions, so the weights stay 1 - t and t. The constant is the
    // float nearest 0.001 written out as a double.
    if (1 - d > 0.0010000000474974513) {
        const double theta = acos(d);
        a = sin((1 - t) * theta) / sin(theta);
        b = sin(t * theta) / sin(theta);
    }
    std::array<double, 4> r;
    for (int32_t i = 0; i < 4; ++i) r[i] = a * p[i] + b * q[i];
    return r;
}

// A chain of bones (each the child of the one before, joints 0) and one
// linear animation of frames 0..30 whose tracks give bone b the x
// positions of keys, in the track order given.
Model Chain(int32_t bones, const std::vector<int32_t>& trackOrder, const std::vector<std::pair<int32_t, float>>& keys)
{
    Model m;
    // Bone 0 gets the parent -1 and is the root. With all joints at 0 the x positions add up along
    // the chain: 5 for each bone puts bone 2 at 15.
    for (int32_t b = 0; b < bones; ++b) m.bones.push_back(Bone{"B" + std::to_string(b), b - 1, {0, 0, 0}, {0, 0, 0}});
    Animation a;
    a.name = "Move";
    for (int32_t b : trackOrder) {
        BoneTrack t;
        t.bone = b;
        // Only positions get keys, so a bone neither turns nor scales. The empty braces leave both
        // tangents at 0, which a linear animation has no use for.
        for (const auto& k : keys) t.positions.push_back(Vec3Key{k.first, {k.second, 0, 0}, {}, {}});
        a.boneTracks.push_back(t);
    }
    m.animations = {a};
    return m;
}

double PoseX(const TQModelInstance& instance, int32_t bone)
{
    // The image of the bone's own origin, which is the x translation of its pose matrix. The
    // instance needs a model with bones, since otherwise there is no matrix to index.
    return Apply(instance.GetPoseMatrices()[bone], {0, 0, 0})[0];
}

} // namespace

// ---------------------------------------------------------------------------
// Key search

TEST(ModelKeys, SearchFromTheCursor)
{
    // At 10.5 the previous key is the one of frame 10 and s = 0.5 / 10 = 0.05, which gives 10 +
    // 0.5, 20 - 1 and 30 - 1.5. The result is the index of the key the value starts from, so it
    // can serve as the cursor of a later search.
    const Bytes keys = Linear3Keys({{0, {0, 0, 0}}, {10, {10, 20, 30}}, {20, {20, 0, 0}}});
    struct Case {
        float time;
        int32_t cursor;
        Point value;
        int32_t result;
    } cases[] = {
        {5.0f, 0, {5, 10, 15}, 0},
        {10.0f, 0, {10, 20, 30}, 1},       // on a key
        {10.5f, 0, {10.5, 19, 28.5}, 1},    // truncated to 10 for the search, s from the time itself
        {15.0f, 1, {15, 10, 15}, 1},
        {25.0f, 0, {20, 0, 0}, 2},          // after the last key: its value
        {-3.0f, 0, {0, 0, 0}, 0},           // before the first key: its value
        {5.0f, 2, {20, 0, 0}, 2},           // keys before the cursor are not looked at
        {5.0f, 3, {0, 0, 0}, 0},            // cursor past the keys: key 0
        {5.0f, 17, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // No expected value is -1, so a call that returns without writing its output is caught.
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(c.result, TQModelInstance::InterpolateLinear3(out, 3, keys.data(), c.time, c.cursor))
            << c.time << " from " << c.cursor;
        ExpectPoint(c.value, {out[0], out[1], out[2]}, "linear");
    }
}

TEST(ModelKeys, FractionsAndExtrapolation)
{
    // 2.5 between frames 2 and 3 is s = 0.5; -0.5 truncates to 0, takes
    // frame 0 as the previous key and extrapolates at s = -0.5.
    const Bytes keys = Linear3Keys({{0, {0, 0, 0}}, {1, {2, 4, 6}}, {2, {4, 4, 4}}, {3, {6, 0, 8}}});
    double out[3];
    // Key 2 holds (4, 4, 4) and key 3 holds (6, 0, 8); halfway between them lies (5, 2, 6).
    EXPECT_EQ(2, TQModelInstance::InterpolateLinear3(out, 4, keys.data(), 2.5f, 0));
    ExpectPoint({5, 2, 6}, {out[0], out[1], out[2]}, "s = 0.5");
    // Truncation goes toward zero, so -0.5 counts as frame 0, while the -3 of the test above lies
    // before the first key and is held at its value. The line from (0, 0, 0) to (2, 4, 6) is
    // continued backwards here.
    EXPECT_EQ(0, TQModelInstance::InterpolateLinear3(out, 4, keys.data(), -0.5f, 0));
    ExpectPoint({-1, -2, -3}, {out[0], out[1], out[2]}, "s = -0.5");
}

TEST(ModelKeys, CubicKeysTakeBothTangentsFromThePreviousKey)
{
    // A cubic key of three components takes 40 bytes: the frame, the value, here (1, 2, 3), and
    // two tangents, here (1, 0, 0) and (0, 1, 0).
    Out o;
    for (float v : {0.0f, 1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) o.F32(v);  // frame 0 (as bits 0)
    o.I32(10);
    // The value is (4, 5, 6) and both tangents are all 9. Taking either tangent from this key
    // instead of the previous one would change all three coordinates.
    for (float v : {4.0f, 5.0f, 6.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f}) o.F32(v);
    Set32(o.bytes, 0, 0);
    // s = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125.
    double out[3];
    EXPECT_EQ(0, TQModelInstance::InterpolateCubic3(out, 2, o.bytes.data(), 5.0f, 0));
    // In numbers, x = 0.5 + 0.125 + 2 = 2.625, y = 1 + 2.5 - 0.125 = 3.375 and z = 1.5 + 3 = 4.5.
    // The tangents count as stored; they are not multiplied by the 10 frames between the keys.
    ExpectPoint({0.5 + 0.125 + 2.0, 1.0 + 2.5 - 0.125, 1.5 + 3.0}, {out[0], out[1], out[2]}, "cubic");

    // A scalar cubic key takes 16 bytes: frame, value and two tangents. The second key's tangents
    // are 0, so taking one from there would drop a term from the sum.
    Out one;
    one.I32(0);
    for (float v : {1.0f, 2.0f, 4.0f}) one.F32(v);
    one.I32(4);
    for (float v : {3.0f, 0.0f, 0.0f}) one.F32(v);
    double value = 0;
    // s = 0.25: 0.84375 x 1 + 0.140625 x 2 + 0.15625 x 3 - 0.046875 x 4.
    EXPECT_EQ(0, TQModelInstance::InterpolateCubic1(&value, 2, one.bytes.data(), 1.0f, 0));
    // Every weight and key value here is exact in binary, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(1.40625, value);
    // Frame 7 is past the last key at frame 4: its value 3 comes back as it is, together with its
    // index.
    EXPECT_EQ(1, TQModelInstance::InterpolateCubic1(&value, 2, one.bytes.data(), 7.0f, 0));
    EXPECT_DOUBLE_EQ(3.0, value);
}

TEST(ModelKeys, LinearAndIntegerKeys)
{
    Out f;
    f.I32(0);
    f.F32(2.0f);
    f.I32(4);
    f.F32(6.0f);
    double value = 0;
    // Frame 3 of 0..4 is s = 0.75, and 2 + 0.75 x 4 = 5.
    EXPECT_EQ(0, TQModelInstance::InterpolateLinear1(&value, 2, f.bytes.data(), 3.0f, 0));
    EXPECT_DOUBLE_EQ(5.0, value);

    Out i;
    i.I32(0);
    i.I32(0);
    i.I32(10);
    i.I32(-3);
    // The negative slope tells truncation from rounding down. At 9.9 the line stands at -2.97 and
    // gives -2, where rounding down would give -3; at 5 it stands at -1.5 and gives -1.
    struct Case {
        float time;
        int32_t value;
    } cases[] = {{0.0f, 0}, {3.0f, 0}, {5.0f, -1}, {9.9f, -2}, {10.0f, -3}, {40.0f, -3}, {-5.0f, 0}};
    for (const Case& c : cases) {
        int32_t out = 99;
        TQModelInstance::InterpolateInt(&out, 2, i.bytes.data(), c.time, 0);
        EXPECT_EQ(c.value, out) << c.time << ": truncated toward zero";
    }
}

TEST(ModelKeys, RotationsTakeTheShortWayAndBlendNearlyEqualOnesLinearly)
{
    const float h = 0.70710678f;
    // In the second case the dot product with the identity is -h, and the key counts as negated,
    // which gives the first case again. In the third, 1 - d is 0.00005 and the average has w =
    // 0.999975. It is not brought back to unit length: that would make w about 0.9999875, outside
    // the tolerance of 1e-6.
    struct Case {
        std::array<float, 4> q;
        std::array<double, 4> expected;
    } cases[] = {
        // Identity to 90 degrees about z, halfway: 45 degrees.
        {{0, 0, h, h}, {0, 0, sin(kPi / 8), cos(kPi / 8)}},
        // The same rotation with the opposite sign: the short way round.
        {{0, 0, -h, -h}, {0, 0, sin(kPi / 8), cos(kPi / 8)}},
        // Nearly equal (1 - d below 0.001): the plain average.
        {{0, 0, 0.01f, 0.99995f}, {0, 0, 0.005, (1.0 + double(0.99995f)) / 2}},
    };
    for (const Case& c : cases) {
        const Bytes keys = QuatKeys({{0, {0, 0, 0, 1}}, {10, c.q}});
        double out[4];
        TQModelInstance::InterpolateSlerp4(out, 2, keys.data(), 5.0f, 0);
        for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(c.expected[k], out[k], 1e-6) << k;
    }
}

TEST(ModelKeys, SplineRotationsUseThePreviousKeysControls)
{
    // Key 0: q = identity, a and b its two control quaternions; key 1: q.
    const std::array<double, 4> q0 = {0, 0, 0, 1}, a = {0.6, 0, 0, 0.8}, b = {0, 0.8, 0, 0.6};
    const std::array<double, 4> q1 = {0, 0, 0.70710678, 0.70710678};
    Out o;
    // A spline key takes 52 bytes: the frame, the rotation and its two controls, in that order.
    o.I32(0);
    for (const auto* q : {&q0, &a, &b})
        for (double v : *q) o.F32(float(v));
    o.I32(4);
    for (double v : q1) o.F32(float(v));
    // The last key's controls are zeros. Blending with them instead of key 0's controls would pull
    // the result away from the expected one.
    for (int32_t k = 0; k < 8; ++k) o.F32(0);
    double out[4];
    EXPECT_EQ(0, TQModelInstance::InterpolateSpline4(out, 2, o.bytes.data(), 1.0f, 0));
    const double s = 0.25;
    std::array<double, 4> f1 = q1, fa = a, fb = b;
    // The keys store floats, and rounding 0.8 to a float moves it by about 1e-8, more than the
    // 1e-9 allowed below. The expected value must therefore start from the same rounded numbers.
    for (auto* v : {&f1, &fa, &fb})
        for (double& c : *v) c = double(float(c));
    // One slerp runs between the rotations and one between the controls, both at s. The second is
    // mixed in by 2s(1 - s), which is 0.375 here and 0 at either key, so the curve passes through
    // the keys themselves.
    const auto expected = PlainSlerp(PlainSlerp(q0, f1, s), PlainSlerp(fa, fb, s), 2 * s * (1 - s));
    for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(expected[k], out[k], 1e-9) << k;
}

// ---------------------------------------------------------------------------
// Instances

TEST(ModelInstance, BindsAModel)
{
    // The test holds one reference from here on and gives it back with Release at the end; the
    // instance adds its own, which makes 2.
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    {
        // The inner block ends the instance before the last count check, so the 1 found there
        // shows that its destructor gave the reference back.
        TQModelInstance instance(model, "walker");
        EXPECT_EQ(2, model->GetRefCount());
        EXPECT_EQ(model, instance.GetModel());
        EXPECT_EQ(3, instance.GetBoneCount());
        for (int32_t b = 0; b < 3; ++b) {
            EXPECT_TRUE(IsIdentity(instance.GetSkinningMatrices()[b]));
            EXPECT_TRUE(IsIdentity(instance.GetPoseMatrices()[b]));
        }
        EXPECT_TRUE(instance.IsObjectVisible(0));
        EXPECT_FALSE(instance.IsObjectVisible(1)) << "Box is hidden in a new instance";
        // The model has two objects, so index 2 names none and counts as not visible.
        EXPECT_FALSE(instance.IsObjectVisible(2));
        ASSERT_EQ(2, instance.GetParameters().GetCount());
        EXPECT_EQ(0.0f, instance.GetParameters()[1]);
        EXPECT_EQ(-1, instance.GetCurrentAnimation());
        EXPECT_EQ(-1.0f, instance.GetTime());
        EXPECT_TRUE(instance.SetModel(model));
        EXPECT_EQ(2, model->GetRefCount()) << "the same model: nothing changes";
        instance.ReleaseModel();
        EXPECT_EQ(1, model->GetRefCount());
        EXPECT_EQ(nullptr, instance.GetSkinningMatrices());
        EXPECT_FALSE(instance.IsObjectVisible(1)) << "bits are kept";
        // The model is left bound on purpose of the count below: the destructor has a reference to
        // give back.
        EXPECT_TRUE(instance.AttachModel(model));
        EXPECT_EQ(2, model->GetRefCount());
    }
    EXPECT_EQ(1, model->GetRefCount());
    model->Release();
}

namespace {

// Reports its destruction through a flag outside the object. The pointer is not owned, so the bool
// must outlive the model.
struct ProbeModel : TQModelObject {
    explicit ProbeModel(bool* gone) : TQModelObject(""), gone_(gone) {}
    ~ProbeModel() override { *gone_ = true; }
    bool* gone_;
};

} // namespace

TEST(ModelInstance, TheLastReferenceDestroysTheModel)
{
    bool gone = false;
    // The test takes no reference of its own, so dropping the instance's must destroy the model.
    // The flag is declared before the instance, and locals go in reverse order, so it still exists
    // whenever the model dies.
    TQModelInstance instance(new ProbeModel(&gone), "only holder");
    EXPECT_FALSE(gone);
    instance.SetModel(nullptr);
    EXPECT_TRUE(gone);
    EXPECT_EQ(nullptr, instance.GetModel());
}

TEST(ModelInstance, AnimationClock)
{
    Model m = RichModel();
    m.animations.push_back(Animation{});
    m.animations.back().name = "Still";
    m.animations.back().start = 0;
    m.animations.back().end = -1;
    TQModelObject* model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    TQModelInstance instance(model, "clock");
    instance.Advance(1.0f);
    EXPECT_EQ(-1.0f, instance.GetTime()) << "no animation: nothing moves";
    instance.SetAnimation(0, -1.0f);
    // Advancing by 0 moves nothing but still applies the end check, which is what the last
    // animation below relies on. A time before the start frame is left as it is.
    instance.Advance(0.0f);
    EXPECT_EQ(0, instance.GetCurrentAnimation());
    EXPECT_EQ(-1.0f, instance.GetTime()) << "0 to 30: -1 stays";
    instance.Advance(29.5f);
    EXPECT_EQ(28.5f, instance.GetTime());
    // 28.5 + 3 = 31.5 is past the end at 30. The 1.5 frames beyond it are dropped, not carried
    // into the next round.
    instance.Advance(3.0f);
    EXPECT_EQ(0.0f, instance.GetTime()) << "at or past the end: the start frame exactly";
    instance.SetAnimation(1, 2.0f);
    EXPECT_EQ(7.0f, instance.GetTime()) << "start frame 5 plus the offset";
    // The model has three animations, 0 to 2, so 3 is the first index past them.
    instance.SetAnimation(3, 0.0f);
    instance.SetAnimation(-1, 0.0f);
    EXPECT_EQ(1, instance.GetCurrentAnimation()) << "indexes outside the animations are ignored";
    instance.SetAnimation(2, -1.0f);
    instance.Advance(0.0f);
    EXPECT_EQ(0.0f, instance.GetTime()) << "end frame -1: -1 is at the end";
    // The instance still holds its own reference, so the model lives until the instance goes at
    // the end of the test.
    model->Release();

    Model none;
    // One bone, so that there are matrices to look at, and one object whose flag of 1 makes it
    // visible from the start.
    none.bones = {Bone{"Only"}};
    none.objects = {Object{"O", 1, {}}};
    TQModelObject* plain = LoadedModel(none);
    ASSERT_NE(nullptr, plain);
    TQModelInstance idle(plain, "idle");
    idle.SetAnimation(0, 5.0f);
    EXPECT_EQ(-1, idle.GetCurrentAnimation()) << "a model without animations";
    idle.Evaluate();
    EXPECT_TRUE(IsIdentity(idle.GetSkinningMatrices()[0]));
    EXPECT_TRUE(idle.IsObjectVisible(0));
    plain->Release();
}

TEST(ModelInstance, PosesABoneWithItsTransforms)
{
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    TQModelInstance instance(model, "wave");
    // Wave, at frame 10 (halfway through 5..15): the hand (joint (0, 0, 3),
    // bind offset (0, -2, 0)) moves to (0, 0, 5), turns 90 degrees about y
    // ((x, y, z) becomes (z, y, -x)) and scales by 2.
    instance.SetAnimation(1, 5.0f);
    instance.Evaluate();
    // The order is translation, scale, turn, joint: (1, 0, 0) moves to (1, 0, 5), doubles to (2,
    // 0, 10), turns to (10, 0, -2), and the joint offset (0, 0, 3) makes it (10, 0, 1). The parent
    // is still the identity.
    ExpectPoint({10, 0, 1}, Apply(instance.GetPoseMatrices()[2], {1, 0, 0}), "pose");
    // The bind offset turns (1, 0, 0) into (1, -2, 0) before the same steps. The scale doubles the
    // -2, and a turn about y leaves it alone.
    ExpectPoint({10, -4, 1}, Apply(instance.GetSkinningMatrices()[2], {1, 0, 0}), "skinning: bind offset first");
    EXPECT_TRUE(IsIdentity(instance.GetPoseMatrices()[1])) << "a bone without a track keeps its matrices";
    EXPECT_FLOAT_EQ(3.0f, instance.GetParameters()[0]);
    model->Release();
}

TEST(ModelInstance, ChildrenFollowTheirParentsAsTheyStandAtThatMoment)
{
    // Parent first: the child sees this pass's parent pose.
    TQModelObject* model = LoadedModel(Chain(3, {0, 1, 2}, {{0, 0.0f}, {10, 10.0f}}));
    ASSERT_NE(nullptr, model);
    TQModelInstance forward(model, "forward");
    forward.SetAnimation(0, 5.0f);
    forward.Evaluate();
    // Frame 5 is halfway from 0 to 10, so each bone stands 5 from its parent and the chain adds up
    // to 5, 10 and 15.
    EXPECT_DOUBLE_EQ(5.0, PoseX(forward, 0));
    EXPECT_DOUBLE_EQ(10.0, PoseX(forward, 1));
    EXPECT_DOUBLE_EQ(15.0, PoseX(forward, 2));
    model->Release();

    // Child first: it sees the parent's pose from the pass before.
    model = LoadedModel(Chain(2, {1, 0}, {{0, 0.0f}, {10, 10.0f}}));
    ASSERT_NE(nullptr, model);
    TQModelInstance backward(model, "backward");
    backward.SetAnimation(0, 5.0f);
    backward.Evaluate();
    EXPECT_DOUBLE_EQ(5.0, PoseX(backward, 1)) << "the parent was still the identity";
    backward.Advance(1.0f);
    backward.Evaluate();
    // The child is computed before the parent moves on to 6, so it stays one pass behind: 11, not
    // 12.
    EXPECT_DOUBLE_EQ(11.0, PoseX(backward, 1)) << "6 of its own on the parent's 5";
    EXPECT_DOUBLE_EQ(6.0, PoseX(backward, 0));
    model->Release();
}

TEST(ModelInstance, EvaluationIsIncremental)
{
    // Each key's position equals its frame, so PoseX reads back as the frame that was evaluated.
    TQModelObject* model = LoadedModel(Chain(1, {0}, {{0, 0.0f}, {10, 10.0f}, {20, 20.0f}, {30, 30.0f}}));
    ASSERT_NE(nullptr, model);
    TQModelInstance instance(model, "steps");
    instance.SetAnimation(0, 25.0f);
    instance.Evaluate();
    EXPECT_DOUBLE_EQ(25.0, PoseX(instance, 0));
    // A second evaluation gives the same pose whether or not the track ran. The local matrix tells
    // the two apart, since only an evaluated track moves it off the identity.
    EXPECT_FALSE(IsIdentity(instance.GetLocalMatrices()[0]));
    // The same time again: the track is skipped, only the scratch local
    // matrix is reset.
    instance.Evaluate();
    EXPECT_TRUE(IsIdentity(instance.GetLocalMatrices()[0]));
    EXPECT_DOUBLE_EQ(25.0, PoseX(instance, 0));
    // A new selection searches from key 0.
    instance.SetAnimation(0, 5.0f);
    instance.Evaluate();
    EXPECT_DOUBLE_EQ(5.0, PoseX(instance, 0));
    instance.Advance(10.0f);
    instance.Evaluate();
    EXPECT_DOUBLE_EQ(15.0, PoseX(instance, 0));
    instance.Advance(-12.0f);
    instance.Evaluate();
    EXPECT_DOUBLE_EQ(3.0, PoseX(instance, 0)) << "backwards: the search restarts at key 0 (from key 1 it finds 10)";
    instance.Advance(40.0f);
    instance.Evaluate();
    EXPECT_DOUBLE_EQ(0.0, PoseX(instance, 0)) << "43 is past the end: the start frame";
    model->Release();
}

TEST(ModelInstance, TwoInstancesOfOneModelKeepTheirOwnPoses)
{
    TQModelObject* model = LoadedModel(Chain(1, {0}, {{0, 0.0f}, {10, 10.0f}, {20, 20.0f}, {30, 30.0f}}));
    ASSERT_NE(nullptr, model);
    TQModelInstance late(model, "late");
    TQModelInstance early(model, "early");
    TQModelInstance same(model, "same");
    late.SetAnimation(0, 25.0f);
    late.Evaluate();
    // A first evaluation of another instance at an earlier time: its own
    // cursors start at key 0 whatever the other instance did.
    early.SetAnimation(0, 5.0f);
    early.Evaluate();
    // And one at the very time the first was evaluated at is not skipped.
    same.SetAnimation(0, 25.0f);
    same.Evaluate();
    EXPECT_DOUBLE_EQ(25.0, PoseX(late, 0));
    EXPECT_DOUBLE_EQ(5.0, PoseX(early, 0));
    EXPECT_DOUBLE_EQ(25.0, PoseX(same, 0));
    // The first instance stays between its last two keys, going from 25 to 28. The second goes
    // through 7, 9 and 11 and so crosses the key at frame 10 with its own cursor.
    for (int32_t step = 0; step < 3; ++step) {
        late.Advance(1.0f);
        early.Advance(2.0f);
        late.Evaluate();
        early.Evaluate();
    }
    EXPECT_DOUBLE_EQ(28.0, PoseX(late, 0));
    EXPECT_DOUBLE_EQ(11.0, PoseX(early, 0));
    EXPECT_DOUBLE_EQ(25.0, PoseX(same, 0));
    model->Release();
}

TEST(ModelInstance, VisibilityAndParameterTracks)
{
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    TQModelInstance instance(model, "walk");
    // Frame 5 is halfway between the visibility keys at 0 and 10 but only a quarter of the way
    // along the parameter's 20 frames.
    instance.SetAnimation(0, 5.0f);
    instance.Evaluate();
    EXPECT_FALSE(instance.IsObjectVisible(1)) << "0 + (1 - 0) x 0.5 truncates to 0";
    // Cubic parameter keys from 0 to 1 with zero tangents: the value is h01.
    EXPECT_FLOAT_EQ(float(-2 * 0.015625 + 3 * 0.0625), instance.GetParameters()[1]) << "s = 0.25";
    instance.Advance(5.0f);
    instance.Evaluate();
    EXPECT_TRUE(instance.IsObjectVisible(1));
    EXPECT_FLOAT_EQ(0.5f, instance.GetParameters()[1]);
    EXPECT_TRUE(instance.IsObjectVisible(0)) << "an object without a track keeps its bit";
    model->Release();

    // Without bones there are no matrices and nothing is evaluated, not
    // even the visibility and parameter tracks.
    Model m = RichModel();
    m.bones.clear();
    m.palettes.clear();
    // Bit 8 stands for the bone data in a vertex, and a mesh that has it needs a palette. With the
    // palettes gone the bit must go too, and the vertices are built anew in the shorter layout.
    m.meshes[0].vertexFlags &= ~8u;
    m.meshes[0].vertices.clear();
    m.meshes[0].vertexCount = 0;
    // Five vertices as before, because the parts of the first mesh still reach up to vertex 4.
    for (int32_t i = 0; i < 5; ++i) AddVertex(m.meshes[0], Vertex());
    // A track that names a bone outside the model makes the loader refuse the file.
    for (Animation& a : m.animations) a.boneTracks.clear();
    model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    TQModelInstance boneless(model, "boneless");
    // At this frame the instance with bones had object 1 visible and the parameter at 0.5, so the
    // start values below show that no track ran.
    boneless.SetAnimation(0, 10.0f);
    boneless.Evaluate();
    EXPECT_EQ(nullptr, boneless.GetSkinningMatrices());
    EXPECT_FALSE(boneless.IsObjectVisible(1));
    EXPECT_EQ(0.0f, boneless.GetParameters()[1]);
    model->Release();
}

TEST(ModelInstance, CloneCopiesThePoseAndGoesOnAlone)
{
    TQModelObject* model = LoadedModel(Chain(2, {0, 1}, {{0, 0.0f}, {30, 30.0f}}));
    ASSERT_NE(nullptr, model);
    TQModelInstance original(model, "original");
    original.SetAnimation(0, 10.0f);
    original.Evaluate();
    TQModelInstance* copy = original.Clone();
    ASSERT_NE(nullptr, copy);
    // One reference each for the test, the original and the copy.
    EXPECT_EQ(3, model->GetRefCount());
    EXPECT_EQ(0, strcmp("original", copy->GetName().GetData()));
    EXPECT_EQ(original.GetCurrentAnimation(), copy->GetCurrentAnimation());
    EXPECT_EQ(10.0f, copy->GetTime());
    EXPECT_DOUBLE_EQ(20.0, PoseX(*copy, 1));
    // The copy's tracks were evaluated at 10 too: the same time is skipped.
    copy->Evaluate();
    EXPECT_TRUE(IsIdentity(copy->GetLocalMatrices()[1]));
    copy->Advance(5.0f);
    copy->Evaluate();
    EXPECT_DOUBLE_EQ(30.0, PoseX(*copy, 1));
    EXPECT_DOUBLE_EQ(20.0, PoseX(original, 1));
    // The caller owns what Clone returns, and deleting it gives back the copy's reference.
    delete copy;
    EXPECT_EQ(2, model->GetRefCount());
    model->Release();
}

TEST(ModelInstance, RefusedMatricesLeaveTheModelBoundAndEvaluationIdle)
{
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    TQModelInstance instance(nullptr, "refused");
    {
        // No allocation is granted while this object lives, so the matrices cannot be had. The
        // block ends it before the checks that follow.
        AllocationsGranted none(0);
        // False reports the missing matrices, not a missing binding: the model stays bound and
        // counted, and the instance still has to release it.
        EXPECT_FALSE(instance.SetModel(model));
    }
    EXPECT_EQ(model, instance.GetModel());
    EXPECT_EQ(2, model->GetRefCount());
    EXPECT_EQ(nullptr, instance.GetSkinningMatrices());
    instance.SetAnimation(0, 10.0f);
    instance.Evaluate();
    EXPECT_FALSE(instance.IsObjectVisible(1)) << "nothing was evaluated";
    instance.ReleaseModel();
    EXPECT_EQ(1, model->GetRefCount());
    model->Release();
}
