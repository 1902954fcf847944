// TQModelInstance: one posed copy of a loaded model (TQModelObject).
//
// An instance selects one of the model's animations, keeps a current time
// and evaluates the animation at that time into what the render meshes
// read: a skinning matrix per bone, a visibility bit per object and a
// float per model parameter (the morph weights). The model's data stays
// read-only: the working state of the evaluation (each track's last
// evaluated time and key cursors) belongs to the instance, so instances of
// one model posed at different times never disturb each other.
//
// Matrices are TQMatrix4Dbl in the row-vector convention (a point v is
// transformed as v x M; in A x B the transform A applies first). A bone's
// local matrix is T(position) x R(rotation) x S(scale) x T(joint offset),
// its pose matrix local x the parent's pose matrix (as the parent stands at
// that moment: a parent evaluated later in the same pass, or not animated,
// contributes its earlier pose), and its skinning matrix T(bind offset) x
// pose.
//
// Evaluation is incremental: a track whose last evaluated time equals the
// current time is skipped, and every key search starts at the track's
// cursor (reset to key 0 when the time went backwards), so that playing an
// animation forward costs one short scan per channel and frame.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQFlagArray.h"
#include "raster/geometry/TQMatrix.h"
#include "render3d/TQModelRecords.h"

class TQModelObject;

// The last evaluated time that SetAnimation writes into every track of the
// animation it selects: the smallest positive normal float, so that the
// next evaluation computes every track.
const float kModelTimeNotEvaluated = 1.17549435e-38f;

class TQModelInstance : public TQObject {
public:
    // The TQObject part with the name, no animation (-1, time -1.0), then
    // SetModel (model).
    TQModelInstance(TQModelObject* model, const char* name);
    // Frees the matrices and the track state and drops the model reference.
    ~TQModelInstance() override;

    // ---- operations after the TQObject ones, in slot order ----------------

    // A new instance of the same model and name holding copies of the
    // matrices, visibility bits, parameters, animation, time and track
    // state; null when any of it cannot be allocated.
    virtual TQModelInstance* Clone();
    // The model (no reference taken), or null.
    virtual TQModelObject* GetModel() const;
    // The same as SetModel.
    virtual bool AttachModel(TQModelObject* model);
    // Selects the animation (ignored without a model or for an index outside
    // the model's animations): the time becomes its start frame plus offset
    // and every track of it is marked as not evaluated, its key cursors at
    // key 0.
    virtual void SetAnimation(int32_t index, float offset);
    // Evaluates the current animation at the current time (nothing without
    // a model, an animation or matrices: a model without bones is never
    // evaluated).
    virtual void Evaluate();
    // time += delta; at or beyond the end frame the time becomes the start
    // frame exactly. Nothing without a model or an animation.
    virtual void Advance(float delta);
    // Binds the model (the same one: nothing): releases the current one,
    // takes a reference, allocates the three matrix sets (bone count x 3,
    // all identity), one visibility bit per object from its flags and one
    // parameter per model parameter, all 0. False when memory is refused;
    // the model then stays bound and Evaluate does nothing.
    virtual bool SetModel(TQModelObject* model);
    // Frees the matrices and track state, drops the model reference, no
    // animation (-1, time -1.0); bits and parameters are kept.
    virtual void ReleaseModel();

    // ---- interpolators ------------------------------------------------------
    // Each takes (output, key count, keys, time, start cursor) and answers
    // the key index to keep as the track's new cursor. The search truncates
    // the time toward zero to b and walks from the cursor: keys at or before
    // b become the previous key, the first key after b is the next one. The
    // output is the interpolation between them at s = (time - previous) /
    // (next - previous) (which extrapolates for times below the previous
    // frame), the previous key's value when no next key follows, the first
    // looked-at key's value when it already lies after b, and key 0's value
    // when the cursor is at or beyond the count. Keys lie in the model's
    // structure block at any alignment.

    // 40-byte keys: Hermite blend of the previous key's value and outgoing
    // tangent and the next key's value with the previous key's incoming
    // tangent; 3 doubles.
    static int32_t InterpolateCubic3(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 16-byte keys; 3 doubles.
    static int32_t InterpolateLinear3(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 52-byte keys: spherical quadrangle interpolation with the previous
    // key's two control quaternions; a quaternion (x, y, z, w).
    static int32_t InterpolateSpline4(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 20-byte keys: spherical linear interpolation the short way round,
    // linear when the quaternions are nearly equal; a quaternion.
    static int32_t InterpolateSlerp4(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 16-byte keys; 1 double.
    static int32_t InterpolateCubic1(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 8-byte keys; 1 double.
    static int32_t InterpolateLinear1(double* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);
    // 8-byte keys of int32 values; linear in double, truncated toward zero.
    static int32_t InterpolateInt(int32_t* out, int32_t count, const uint8_t* keys, float time, int32_t cursor);

    // ---- what the render meshes read ---------------------------------------

    int32_t GetBoneCount() const { return boneCount_; }
    // bone count matrices each, or null without matrices.
    const TQMatrix4Dbl* GetSkinningMatrices() const { return matrices_; }
    const TQMatrix4Dbl* GetLocalMatrices() const { return matrices_ ? matrices_ + boneCount_ : nullptr; }
    const TQMatrix4Dbl* GetPoseMatrices() const { return matrices_ ? matrices_ + 2 * boneCount_ : nullptr; }
    const TQFlagArray& GetVisibility() const { return visibility_; }
    // False for an object outside the bits.
    bool IsObjectVisible(int32_t object) const;
    const TQArray<float>& GetParameters() const { return parameters_; }
    int32_t GetCurrentAnimation() const { return animation_; }
    float GetTime() const { return time_; }

private:
    // The working state of one track of the current animation.
    struct TrackState {
        float lastTime;
        int32_t cursor[3];  // position, rotation, scale (one for the other kinds)
    };

    TQModelInstance(const TQModelInstance&) = delete;
    TQModelInstance& operator=(const TQModelInstance&) = delete;

    void FreeMatrices();
    void EvaluateBoneTrack(int32_t track, TrackState& state, const TQModelAnimationRecord& animation);

    TQModelObject* model_;
    int32_t boneCount_;
    // Skinning, local and pose matrices, bone count each, one allocation.
    TQMatrix4Dbl* matrices_;
    TQFlagArray visibility_;
    TQArray<float> parameters_;
    int32_t animation_;
    float time_;
    // The current animation's bone tracks, then visibility tracks, then
    // parameter tracks.
    TQArray<TrackState> tracks_;
};
