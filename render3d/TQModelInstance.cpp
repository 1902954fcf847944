// TQModelInstance: binding a model, selecting and advancing an animation,
// the key search with its interpolators, and the evaluation of the pose.
#include "render3d/TQModelInstance.h"

#include <math.h>
#include <string.h>

#include <new>

#include "render3d/TQModelObject.h"

namespace {

// Above this, two rotation keys are blended along the sphere; at or below
// it (nearly equal quaternions) linearly. The single-precision value of
// 0.001.
const double kSlerpLinearLimit = 0.0010000000474974513;

// Each key starts with its frame number as an int32, whatever values follow. The index is widened
// before the multiplication so that a large key block does not overflow the offset.
int32_t Frame(const uint8_t* keys, int32_t keyBytes, int32_t i)
{
    return ModelLoad<int32_t>(keys + static_cast<int64_t>(i) * keyBytes);
}

double FloatAt(const uint8_t* key, int32_t offset)
{
    return ModelLoad<float>(key + offset);
}

// The key search every interpolator starts with. Afterwards *from is the
// key whose value is the output, or the previous key of an interpolation
// towards *to at *s (*to = -1: no interpolation); *from = -1 when there are
// no keys. Answers the cursor to keep.
int32_t FindKeys(int32_t count, const uint8_t* keys, int32_t keyBytes, float time, int32_t cursor, int32_t* from,
                 int32_t* to, double* s)
{
    *from = -1;
    *to = -1;
    *s = 0.0;
    // The outputs are already set to "no key" here, so a track without keys leaves the caller's
    // preset value alone.
    if (count <= 0 || !keys) return 0;
    if (cursor < 0) cursor = 0;
    // A cursor past the end falls back to the first key, without interpolation.
    if (cursor >= count) {
        *from = 0;
        return 0;
    }
    // Frames are integers: each key lies at or before b, or at or after
    // b + 1. Compared in double, so that no time is out of range.
    const double t = time;
    // With keys at frames 0, 10 and 20, time 12.5 and cursor 0, b is 12: keys 0 and 1 lie at or
    // before it, and key 2 (20 >= 13) ends the loop. That gives from = 1, to = 2, s = 2.5 / 10 =
    // 0.25 and the answer 1.
    const double b = trunc(t);
    int32_t previous = -1;
    int32_t next = -1;
    // The scan runs forward from the cursor, which keeps steady playback cheap. Keys before the
    // cursor are not looked at, so a caller whose time went back has to pass 0. Among keys sharing
    // a frame the last one wins.
    for (int32_t i = cursor; i < count; ++i) {
        const double f = Frame(keys, keyBytes, i);
        if (b >= f) {
            previous = i;
        } else if (f >= b + 1.0) {
            next = i;
            break;
        }
    }
    if (previous >= 0) {
        *from = previous;
        if (next >= 0) {
            *to = next;
            // The previous frame is at most b and the next at least b + 1, so the divisor is 1 or
            // more, even with duplicate frames.
            const double fp = Frame(keys, keyBytes, previous);
            const double fn = Frame(keys, keyBytes, next);
            *s = (t - fp) / (fn - fp);
        }
        return previous;
    }
    // The time lies before the first key looked at: that key's value is held, with no
    // extrapolation.
    if (next >= 0) {
        *from = next;
        return next;
    }
    // Only a time that is not a number matches no key: the cursor's key.
    *from = cursor;
    return cursor;
}

// Weights of the cubic Hermite basis, in the order start value, start tangent, end value, end
// tangent. At s = 0 they are 1, 0, 0, 0, at s = 1 they are 0, 0, 1, 0, and at s = 0.5 they are
// 0.5, 0.125, 0.5, -0.125, so the curve passes through both keys.
void Hermite(double s, double* h)
{
    const double s2 = s * s;
    const double s3 = s2 * s;
    h[0] = 2.0 * s3 - 3.0 * s2 + 1.0;
    h[1] = s3 - 2.0 * s2 + s;
    h[2] = -2.0 * s3 + 3.0 * s2;
    h[3] = s3 - s2;
}

// Cubic keys of n floats: value at 4, outgoing tangent after it, incoming
// tangent of the segment's end after that.
int32_t InterpolateCubic(double* out, int32_t n, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    // A frame plus three groups of n floats: 40 bytes for n = 3, 16 for n = 1.
    const int32_t keyBytes = 4 + 12 * n;
    int32_t from, to;
    double s;
    const int32_t result = FindKeys(count, keys, keyBytes, time, cursor, &from, &to, &s);
    // Without keys out is not written; the callers preset it to the neutral value. The other
    // interpolators follow the same rule.
    if (from < 0) return result;
    const uint8_t* p = keys + static_cast<int64_t>(from) * keyBytes;
    if (to < 0) {
        for (int32_t c = 0; c < n; ++c) out[c] = FloatAt(p, 4 + 4 * c);
        return result;
    }
    const uint8_t* q = keys + static_cast<int64_t>(to) * keyBytes;
    double h[4];
    Hermite(s, h);
    // Both tangents come from the segment's start key p; the end key q gives only its value. For n
    // = 3 the value is at 4, the outgoing tangent at 16 and the incoming one at 28.
    for (int32_t c = 0; c < n; ++c) {
        out[c] = h[0] * FloatAt(p, 4 + 4 * c) + h[1] * FloatAt(p, 4 + 4 * (n + c)) + h[2] * FloatAt(q, 4 + 4 * c) +
                 h[3] * FloatAt(p, 4 + 4 * (2 * n + c));
    }
    return result;
}

// Keys of a frame and n floats, 16 bytes for n = 3 and 8 for n = 1. Without a next key the value
// of the key found is held.
int32_t InterpolateLinear(double* out, int32_t n, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    const int32_t keyBytes = 4 + 4 * n;
    int32_t from, to;
    double s;
    const int32_t result = FindKeys(count, keys, keyBytes, time, cursor, &from, &to, &s);
    if (from < 0) return result;
    const uint8_t* p = keys + static_cast<int64_t>(from) * keyBytes;
    const uint8_t* q = to < 0 ? nullptr : keys + static_cast<int64_t>(to) * keyBytes;
    for (int32_t c = 0; c < n; ++c) {
        const double a = FloatAt(p, 4 + 4 * c);
        out[c] = q ? a + (FloatAt(q, 4 + 4 * c) - a) * s : a;
    }
    return result;
}

// Reads four floats in the order x, y, z, w that Rotation expects. The address is that of the
// quaternion itself, so callers skip the key's frame number first.
void LoadQuaternion(double* q, const uint8_t* at)
{
    for (int32_t c = 0; c < 4; ++c) q[c] = FloatAt(at, 4 * c);
}

// A double truncated toward zero into int32, saturated at its range.
int32_t TruncateToInt32(double v)
{
    // Not a number becomes 0. This and the range tests must precede the cast, which is undefined
    // for a value that int32 cannot hold.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Points are row vectors here (translations sit in the fourth row), so the product applies a first
// and then b. The result is built in its own matrix, which lets callers assign it back to an
// operand.
TQMatrix4Dbl Multiply(const TQMatrix4Dbl& a, const TQMatrix4Dbl& b)
{
    TQMatrix4Dbl r;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

TQMatrix4Dbl Translation(double x, double y, double z)
{
    // Writes the fourth row alone and relies on the default constructor for an identity matrix;
    // Rotation, Scale and the start matrix in EvaluateBoneTrack rely on it too.
    TQMatrix4Dbl t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

// The rotation of a quaternion (x, y, z, w) as it comes, not normalised.
TQMatrix4Dbl Rotation(const double* q)
{
    // (0, 0, 0, 1) gives the identity. A quarter turn about z, with z = w = sqrt(0.5), gives a
    // first row of 0, 1, 0: the x axis goes to the y axis. A quaternion that is not of unit length
    // adds scaling or shear to the matrix.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    TQMatrix4Dbl r;
    r.m[0][0] = 1.0 - 2.0 * (y * y + z * z);
    r.m[0][1] = 2.0 * (x * y + w * z);
    r.m[0][2] = 2.0 * (x * z - w * y);
    r.m[1][0] = 2.0 * (x * y - w * z);
    r.m[1][1] = 1.0 - 2.0 * (x * x + z * z);
    r.m[1][2] = 2.0 * (y * z + w * x);
    r.m[2][0] = 2.0 * (x * z + w * y);
    r.m[2][1] = 2.0 * (y * z - w * x);
    r.m[2][2] = 1.0 - 2.0 * (x * x + y * y);
    return r;
}

TQMatrix4Dbl Scale(const double* s)
{
    TQMatrix4Dbl r;
    r.m[0][0] = s[0];
    r.m[1][1] = s[1];
    r.m[2][2] = s[2];
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifetime and binding

TQModelInstance::TQModelInstance(TQModelObject* model, const char* name)
    : TQObject(name), model_(nullptr), boneCount_(0), matrices_(nullptr), animation_(-1), time_(-1.0f)
{
    // The members must already hold their empty state, because SetModel compares with model_ and
    // releases what is bound. Until SetAnimation succeeds, animation_ stays at -1 and Evaluate
    // does nothing.
    SetModel(model);
}

TQModelInstance::~TQModelInstance()
{
    ReleaseModel();
}

// The block holds matrices constructed in place and is given back as raw memory, without running
// destructors. Zeroing boneCount_ along with it makes the bone index checks refuse everything.
void TQModelInstance::FreeMatrices()
{
    if (matrices_) GlobalFree(matrices_);
    matrices_ = nullptr;
    boneCount_ = 0;
}

TQModelObject* TQModelInstance::GetModel() const
{
    // No reference is added for the caller; the pointer is covered by this instance's own
    // reference, which ends at the next change of model.
    return model_;
}

bool TQModelInstance::AttachModel(TQModelObject* model)
{
    return SetModel(model);
}

// Binding takes a reference and sizes the per-instance state to the model. When an allocation
// fails the answer is false, but the model stays bound with whatever could be set up; ReleaseModel
// cleans up either case.
bool TQModelInstance::SetModel(TQModelObject* model)
{
    // Binding the same model again keeps the running animation, its time and the pose.
    if (model == model_) return true;
    ReleaseModel();
    if (!model) return true;
    model->Acquire();
    model_ = model;
    bool ok = true;
    const int32_t bones = model->GetBoneCount();
    if (bones > 0) {
        // One block holds three runs of one matrix per bone: skinning, local and pose. With 20
        // bones they start at indices 0, 20 and 40. The product is formed in 64 bits so that a
        // large bone count does not wrap.
        const int64_t bytes = int64_t(bones) * 3 * static_cast<int64_t>(sizeof(TQMatrix4Dbl));
        matrices_ = static_cast<TQMatrix4Dbl*>(AllocateModelBlock(bytes));
        if (matrices_) {
            boneCount_ = bones;
            for (int32_t i = 0; i < 3 * bones; ++i) new (matrices_ + i) TQMatrix4Dbl();
        } else {
            ok = false;
        }
    }
    const int32_t objects = model->GetObjectCount();
    // Visibility starts from the model's own object flags and parameters start at 0; Evaluate
    // later overwrites the entries that tracks target.
    if (visibility_.SetCount(objects)) {
        for (int32_t i = 0; i < objects; ++i) {
            TQModelObjectRecord object;
            model->GetObjectRecord(i, &object);
            visibility_.Set(i, (object.flags & kModelObjectVisible) != 0);
        }
    } else {
        ok = false;
    }
    const int32_t parameters = model->GetParameterCount();
    if (parameters_.SetSize(parameters)) {
        for (int32_t i = 0; i < parameters; ++i) parameters_[i] = 0.0f;
    } else {
        ok = false;
    }
    return ok;
}

// The tracks go with the model, since their cursors index its keys. model_ is cleared before the
// reference is dropped, so the instance no longer points at an object that this call may destroy.
void TQModelInstance::ReleaseModel()
{
    FreeMatrices();
    tracks_.Clear();
    TQModelObject* model = model_;
    model_ = nullptr;
    animation_ = -1;
    time_ = -1.0f;
    if (model) model->Release();
}

// The copy shares the model through a reference of its own and has separate matrices, visibility,
// parameters and track states. The caller owns it; null means that something could not be
// allocated.
TQModelInstance* TQModelInstance::Clone()
{
    TQModelInstance* copy = new (std::nothrow) TQModelInstance(nullptr, "");
    if (!copy) return nullptr;
    copy->SetName(GetName());
    bool ok = copy->SetModel(model_);
    // The matrices must travel with the track states: a copied lastTime equal to the current time
    // makes Evaluate skip that track and rely on the matrices already there.
    if (ok && matrices_ && copy->matrices_ && copy->boneCount_ == boneCount_) {
        memcpy(static_cast<void*>(copy->matrices_), matrices_, sizeof(TQMatrix4Dbl) * 3 * static_cast<size_t>(boneCount_));
    }
    ok = ok && copy->visibility_.Assign(visibility_) && copy->parameters_.Copy(parameters_) &&
         copy->tracks_.Copy(tracks_);
    if (!ok) {
        delete copy;
        return nullptr;
    }
    copy->animation_ = animation_;
    copy->time_ = time_;
    return copy;
}

// An index outside the object list counts as not visible.
bool TQModelInstance::IsObjectVisible(int32_t object) const
{
    return object >= 0 && object < visibility_.GetCount() && visibility_.Test(object);
}

// ---------------------------------------------------------------------------
// Animation and time

void TQModelInstance::SetAnimation(int32_t index, float offset)
{
    // An unknown index leaves the current selection as it is. The offset counts from the
    // animation's first frame: start frame 100 and offset 2.5 give time 102.5.
    TQModelAnimationRecord animation;
    if (!model_ || !model_->GetAnimationRecord(index, &animation)) return;
    // All tracks share one array in the order bones, visibility, parameters, which Evaluate
    // depends on. With counts 5, 2 and 3 they take 0 to 4, 5 to 6 and 7 to 9. Summing in 64 bits
    // lets the limit be tested before narrowing.
    const int64_t count =
        int64_t(animation.boneTrackCount) + animation.visibilityTrackCount + animation.parameterTrackCount;
    if (count > INT32_MAX || !tracks_.SetSize(static_cast<int32_t>(count))) return;
    // Every track is computed at the next evaluation, its search starting
    // at key 0.
    for (int32_t i = 0; i < tracks_.GetCount(); ++i) {
        TrackState& state = tracks_[i];
        state.lastTime = kModelTimeNotEvaluated;
        state.cursor[0] = state.cursor[1] = state.cursor[2] = 0;
    }
    animation_ = index;
    time_ = static_cast<float>(animation.startFrame) + offset;
}

// Playback loops by jumping to the start frame, and the overshoot is dropped: with frames 0 to 30,
// time 29.5 plus 1 gives 0, not 0.5. The pose does not change until Evaluate runs.
void TQModelInstance::Advance(float delta)
{
    TQModelAnimationRecord animation;
    if (!model_ || animation_ < 0 || !model_->GetAnimationRecord(animation_, &animation)) return;
    time_ += delta;
    if (time_ >= static_cast<float>(animation.endFrame)) time_ = static_cast<float>(animation.startFrame);
}

// ---------------------------------------------------------------------------
// Interpolators

int32_t TQModelInstance::InterpolateCubic3(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    return InterpolateCubic(out, 3, count, keys, time, cursor);
}

int32_t TQModelInstance::InterpolateLinear3(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    return InterpolateLinear(out, 3, count, keys, time, cursor);
}

int32_t TQModelInstance::InterpolateCubic1(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    return InterpolateCubic(out, 1, count, keys, time, cursor);
}

int32_t TQModelInstance::InterpolateLinear1(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    return InterpolateLinear(out, 1, count, keys, time, cursor);
}

int32_t TQModelInstance::InterpolateSpline4(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    int32_t from, to;
    double s;
    const int32_t result = FindKeys(count, keys, kModelKeySpline4Bytes, time, cursor, &from, &to, &s);
    if (from < 0) return result;
    const uint8_t* p = keys + static_cast<int64_t>(from) * kModelKeySpline4Bytes;
    double q0[4], a[4], b[4];
    LoadQuaternion(q0, p + 4);
    if (to < 0) {
        memcpy(out, q0, sizeof q0);
        return result;
    }
    double q1[4];
    // Both inner control quaternions come from the start key, at 20 and 36; the end key
    // contributes only its rotation.
    LoadQuaternion(a, p + 20);
    LoadQuaternion(b, p + 36);
    LoadQuaternion(q1, keys + static_cast<int64_t>(to) * kModelKeySpline4Bytes + 4);
    InterpolateSquad(out, q0, a, q1, b, s);
    return result;
}

int32_t TQModelInstance::InterpolateSlerp4(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    int32_t from, to;
    double s;
    const int32_t result = FindKeys(count, keys, kModelKeySlerp4Bytes, time, cursor, &from, &to, &s);
    if (from < 0) return result;
    double p[4];
    LoadQuaternion(p, keys + static_cast<int64_t>(from) * kModelKeySlerp4Bytes + 4);
    if (to < 0) {
        memcpy(out, p, sizeof p);
        return result;
    }
    double q[4];
    LoadQuaternion(q, keys + static_cast<int64_t>(to) * kModelKeySlerp4Bytes + 4);
    double d = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
    // The short way round.
    if (d < 0.0) {
        // q and -q describe the same rotation, so negating one key changes the path taken but not
        // the rotation reached.
        for (double& c : q) c = -c;
        d = -d;
    }
    double w0 = 1.0 - s, w1 = s;
    // The division by sinTheta needs the keys to be clearly apart, as the sine nears 0 with the
    // angle. The test also sends a dot product above 1, possible with keys not of unit length, to
    // the linear weights, so acos does not receive it. For d = 0 and s = 0.5 both weights are
    // sin(45 degrees) = 0.7071.
    if (1.0 - d > kSlerpLinearLimit) {
        const double theta = acos(d);
        const double sinTheta = sin(theta);
        w0 = sin((1.0 - s) * theta) / sinTheta;
        w1 = sin(s * theta) / sinTheta;
    }
    for (int32_t c = 0; c < 4; ++c) out[c] = w0 * p[c] + w1 * q[c];
    return result;
}

int32_t TQModelInstance::InterpolateInt(int32_t* out, int32_t count, const uint8_t* keys, float time, int32_t cursor)
{
    int32_t from, to;
    double s;
    const int32_t result = FindKeys(count, keys, kModelKeyIntBytes, time, cursor, &from, &to, &s);
    if (from < 0) return result;
    const int32_t a = ModelLoad<int32_t>(keys + static_cast<int64_t>(from) * kModelKeyIntBytes + 4);
    if (to < 0) {
        *out = a;
        return result;
    }
    // The blend runs in double, so the difference of two extreme values cannot overflow, and is
    // then cut toward zero. From 0 to 1 the output stays 0 until the next key is reached; from 1
    // to 0 it is already 0 at s = 0.25, where 0.75 is cut.
    const int32_t b = ModelLoad<int32_t>(keys + static_cast<int64_t>(to) * kModelKeyIntBytes + 4);
    *out = TruncateToInt32(a + (double(b) - double(a)) * s);
    return result;
}

// ---------------------------------------------------------------------------
// Evaluation

void TQModelInstance::EvaluateBoneTrack(int32_t index, TrackState& state, const TQModelAnimationRecord& animation)
{
    TQModelBoneTrackRecord track;
    TQModelBoneRecord bone;
    // A track whose record cannot be read, or whose bone lies outside the matrices, is passed
    // over; the index check keeps the writes below inside the three runs.
    if (!model_->GetBoneTrackRecord(animation_, index, &track)) return;
    const int32_t k = track.bone;
    if (k < 0 || k >= boneCount_ || !model_->GetBoneRecord(k, &bone)) return;
    TQMatrix4Dbl* skinning = matrices_;
    TQMatrix4Dbl* local = matrices_ + boneCount_;
    TQMatrix4Dbl* pose = matrices_ + 2 * boneCount_;
    local[k].SetIdentity();
    const float t = time_;
    if (t == state.lastTime) return;
    // The key search only moves forward, so after a step back, such as the loop in Advance, each
    // channel starts again at key 0.
    const bool backwards = state.lastTime > t;

    // The factors are appended in the order position, rotation, scale, joint offset. A point is
    // therefore moved by the position first and by the joint offset last. A channel without keys
    // adds no factor.
    TQMatrix4Dbl m;
    if (track.positionKeyCount > 0) {
        if (backwards) state.cursor[0] = 0;
        const uint8_t* keys = model_->GetStructureBytes(track.positionKeysOffset);
        double p[3] = {0.0, 0.0, 0.0};
        state.cursor[0] = animation.positionKind == kModelKeyKindCubic
                              ? InterpolateCubic3(p, track.positionKeyCount, keys, t, state.cursor[0])
                              : InterpolateLinear3(p, track.positionKeyCount, keys, t, state.cursor[0]);
        m = Multiply(m, Translation(p[0], p[1], p[2]));
    }
    if (track.rotationKeyCount > 0) {
        if (backwards) state.cursor[1] = 0;
        const uint8_t* keys = model_->GetStructureBytes(track.rotationKeysOffset);
        // The identity rotation, kept if the interpolator finds no key; position and scale are
        // preset to 0 and 1 for the same reason.
        double q[4] = {0.0, 0.0, 0.0, 1.0};
        state.cursor[1] = animation.rotationKind == kModelKeyKindCubic
                              ? InterpolateSpline4(q, track.rotationKeyCount, keys, t, state.cursor[1])
                              : InterpolateSlerp4(q, track.rotationKeyCount, keys, t, state.cursor[1]);
        m = Multiply(m, Rotation(q));
    }
    if (track.scaleKeyCount > 0) {
        if (backwards) state.cursor[2] = 0;
        const uint8_t* keys = model_->GetStructureBytes(track.scaleKeysOffset);
        double s[3] = {1.0, 1.0, 1.0};
        state.cursor[2] = animation.scaleKind == kModelKeyKindCubic
                              ? InterpolateCubic3(s, track.scaleKeyCount, keys, t, state.cursor[2])
                              : InterpolateLinear3(s, track.scaleKeyCount, keys, t, state.cursor[2]);
        m = Multiply(m, Scale(s));
    }
    m = Multiply(m, Translation(bone.jointOffset[0], bone.jointOffset[1], bone.jointOffset[2]));
    local[k] = m;
    // The parent's pose is read as it stands, so the parent's track has to come earlier in the
    // animation for this bone to follow it in the same pass. A parent index out of range makes the
    // bone a root.
    pose[k] = bone.parent >= 0 && bone.parent < boneCount_ ? Multiply(m, pose[bone.parent]) : m;
    // The bind offset is applied before the pose: a vertex is first shifted by it and then carried
    // along by the bone.
    skinning[k] = Multiply(Translation(bone.bindOffset[0], bone.bindOffset[1], bone.bindOffset[2]), pose[k]);
    state.lastTime = t;
}

void TQModelInstance::Evaluate()
{
    TQModelAnimationRecord animation;
    if (!model_ || animation_ < 0 || !matrices_ || !model_->GetAnimationRecord(animation_, &animation)) return;
    const int32_t bones = animation.boneTrackCount;
    const int32_t visibility = animation.visibilityTrackCount;
    const int32_t parameters = animation.parameterTrackCount;
    // The track states must belong to the selected animation's layout, or the offsets used below
    // would pick the wrong entries.
    if (tracks_.GetCount() != bones + visibility + parameters) return;
    const float t = time_;

    // Bones run in track order, which is what lets a child use the pose its parent has just
    // received.
    for (int32_t i = 0; i < bones; ++i) EvaluateBoneTrack(i, tracks_[i], animation);

    for (int32_t i = 0; i < visibility; ++i) {
        TrackState& state = tracks_[bones + i];
        TQModelTrackRecord track;
        // A track already computed for this time keeps its result, so evaluating again without
        // advancing costs little.
        if (t == state.lastTime || !model_->GetVisibilityTrackRecord(animation_, i, &track)) continue;
        if (track.keyCount > 0) {
            if (state.lastTime > t) state.cursor[0] = 0;
            int32_t value = 0;
            state.cursor[0] = InterpolateInt(&value, track.keyCount, model_->GetStructureBytes(track.keysOffset), t,
                                             state.cursor[0]);
            // Any value other than 0 shows the object. A target outside the model's objects is
            // ignored, though the track still counts as evaluated.
            if (track.target >= 0 && track.target < visibility_.GetCount()) visibility_.Set(track.target, value != 0);
        }
        state.lastTime = t;
    }

    for (int32_t i = 0; i < parameters; ++i) {
        // Parameter tracks follow the bone and visibility tracks. They are blended in double and
        // stored as float.
        TrackState& state = tracks_[bones + visibility + i];
        TQModelTrackRecord track;
        if (t == state.lastTime || !model_->GetParameterTrackRecord(animation_, i, &track)) continue;
        if (track.keyCount > 0) {
            if (state.lastTime > t) state.cursor[0] = 0;
            const uint8_t* keys = model_->GetStructureBytes(track.keysOffset);
            double value = 0.0;
            state.cursor[0] = animation.parameterKind == kModelKeyKindCubic
                                  ? InterpolateCubic1(&value, track.keyCount, keys, t, state.cursor[0])
                                  : InterpolateLinear1(&value, track.keyCount, keys, t, state.cursor[0]);
            if (track.target >= 0 && track.target < parameters_.GetCount())
                parameters_[track.target] = static_cast<float>(value);
        }
        state.lastTime = t;
    }
}
