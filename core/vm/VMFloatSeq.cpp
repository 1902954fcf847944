// The float sequences: view operations of VMFloatSeq, VMVector2's matrix-
// aware setters and VMBoundingBox2::ToRect.
#include "core/vm/VMFloatSeq.h"

#include <float.h>
#include <math.h>

#include "core/io/TQFile.h"

namespace {

// Two elements are equal when they differ by less than this.
const float kFloatTolerance = 1e-4f;

} // namespace

// Implements a fixed-length run of floats seen through a view, plus a box and a pair that keep
// their numbers in named fields. Copying, comparing, streaming and filling go through GetAt and
// At, so they work on the fields of either value class. CopyFrom hands the source's view to the
// virtual SetFloats, which is how VMVector2 applies its own rule for long and single-element
// sources. Doubles enter through VMNarrowToFloat, and ToRect turns box edges into integers with
// VMTruncateToInt32, which clamps them.
float VMNarrowToFloat(double value)
{
    if (value > FLT_MAX) {
        // Values that still round to FLT_MAX stay finite, as in the cast.
        return value < static_cast<double>(FLT_MAX) + 0x1p103 ? FLT_MAX : HUGE_VALF;
    }
    // The bound is FLT_MAX plus half a float step at that size, 2^103. A value exactly on it is a
    // tie, which round-to-nearest sends to infinity, hence the strict comparison.
    if (value < -FLT_MAX) {
        return value > -(static_cast<double>(FLT_MAX) + 0x1p103) ? -FLT_MAX : -HUGE_VALF;
    }
    // NaN fails both range tests and arrives here, where the conversion keeps it NaN.
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------
// VMFloatSeq
// ---------------------------------------------------------------------------

VMFloatSeq::~VMFloatSeq() {}

bool VMFloatSeq::CopyFrom(const VMBase* other)
{
    if (!other || other == this || !other->IsKindOf(kVMTypeIdFloatSeq)) return true;
    const VMFloatSeq* source = static_cast<const VMFloatSeq*>(other);
    // A source of another length is accepted: a two-element source changes only x0 and y0 of a
    // VMBoundingBox2, and x1 and y1 stay as they were.
    SetFloats(source->data_, source->start_, source->count_);
    return true;
}

bool VMFloatSeq::Equals(const VMBase* other) const
{
    if (!other || !other->IsKindOf(kVMTypeIdFloatSeq)) return false;
    const VMFloatSeq* source = static_cast<const VMFloatSeq*>(other);
    if (source->count_ != count_) return false;
    for (int32_t i = 0; i < count_; ++i) {
        // The negated test makes a NaN difference count as unequal, so a sequence holding NaN or
        // an infinity does not even equal itself.
        if (!(fabsf(GetAt(i) - source->GetAt(i)) < kFloatTolerance)) return false;
    }
    return true;
}

void VMFloatSeq::ReadFrom(TQFile* stream)
{
    if (!stream || !stream->GetReadStatus()) return;
    for (int32_t i = 0; i < count_; ++i) {
        // The element is stored before the status is checked, so after a failure the elements
        // before it hold new values and the later ones keep their old ones.
        At(i) = stream->ReadFloat(0.0f);
        if (!stream->GetReadStatus()) return;
    }
}

bool VMFloatSeq::WriteTo(TQFile* stream) const
{
    if (!stream) return false;
    bool ok = true;
    for (int32_t i = 0; i < count_ && ok; ++i) ok = stream->WriteFloat(GetAt(i));
    return ok;
}

void VMFloatSeq::SetFloats(const float* src, int32_t start, int32_t count)
{
    if (!src) return;
    const int32_t n = count < count_ ? count : count_;
    for (int32_t i = 0; i < n; ++i) At(i) = src[start + i];
}

void VMFloatSeq::SetDoubles(const double* src, int32_t start, int32_t count)
{
    if (!src) return;
    const int32_t n = count < count_ ? count : count_;
    for (int32_t i = 0; i < n; ++i) At(i) = VMNarrowToFloat(src[start + i]);
}

bool VMFloatSeq::HasScalar(bool exact) const
{
    return exact ? false : count_ >= 1;
}

bool VMFloatSeq::HasVector2(bool exact) const
{
    return exact ? IsKindOf(kVMTypeIdVector2) : count_ >= 2;
}

bool VMFloatSeq::HasVector3(bool exact) const
{
    return exact ? IsKindOf(kVMTypeIdVector3) : count_ >= 3;
}

bool VMFloatSeq::HasVector4(bool exact) const
{
    return exact ? IsKindOf(kVMTypeIdVector4) : count_ >= 4;
}

bool VMFloatSeq::HasMatrix(bool exact) const
{
    return exact ? IsKindOf(kVMTypeIdMatrix) : count_ >= 16;
}

bool VMFloatSeq::IsPositiveSize() const
{
    // The count test comes first so that a shorter sequence is rejected before element 1 is read.
    // NaN fails the comparisons and gives false.
    return count_ >= 2 && GetAt(0) >= kFloatTolerance && GetAt(1) >= kFloatTolerance;
}

float VMFloatSeq::GetValue() const
{
    return GetAt(0);
}

void VMFloatSeq::Fill(float value)
{
    for (int32_t i = 0; i < count_; ++i) At(i) = value;
}

float VMFloatSeq::GetX() const
{
    return GetAt(0);
}

void VMFloatSeq::SetX(float value)
{
    At(0) = value;
}

void VMFloatSeq::AddX(float value)
{
    At(0) += value;
}

float VMFloatSeq::GetY() const
{
    return GetAt(1);
}

void VMFloatSeq::SetY(float value)
{
    At(1) = value;
}

void VMFloatSeq::AddY(float value)
{
    At(1) += value;
}

float VMFloatSeq::GetZ() const
{
    return GetAt(2);
}

void VMFloatSeq::SetZ(float value)
{
    At(2) = value;
}

void VMFloatSeq::AddZ(float value)
{
    At(2) += value;
}

float VMFloatSeq::GetW() const
{
    return GetAt(3);
}

void VMFloatSeq::SetW(float value)
{
    At(3) = value;
}

void VMFloatSeq::AddW(float value)
{
    At(3) += value;
}

void VMFloatSeq::Set2(float x, float y)
{
    At(0) = x;
    At(1) = y;
}

void VMFloatSeq::Set3(float x, float y, float z)
{
    At(0) = x;
    At(1) = y;
    At(2) = z;
}

void VMFloatSeq::Set4(float x, float y, float z, float w)
{
    At(0) = x;
    At(1) = y;
    At(2) = z;
    At(3) = w;
}

// ---------------------------------------------------------------------------
// VMBoundingBox2
// ---------------------------------------------------------------------------

uint32_t VMBoundingBox2::GetTypeId() const
{
    return kVMTypeIdBoundingBox2;
}

bool VMBoundingBox2::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdBoundingBox2 || typeId == kVMTypeIdFloatSeq;
}

// All or nothing, unlike the inherited SetFloats, which takes a short source as a prefix. The
// corners are not sorted, so a reversed source yields an empty box.
void VMBoundingBox2::SetBox(const float* src, int32_t start, int32_t count)
{
    if (!src || count < 4) return;
    x0 = src[start];
    y0 = src[start + 1];
    x1 = src[start + 2];
    y1 = src[start + 3];
}

bool VMBoundingBox2::ToRect(VMRect& out, bool inner) const
{
    // Written so that an unordered comparison (NaN) counts as empty.
    if (!(x1 >= x0) || !(y1 >= y0)) {
        out = VMRect();
        return false;
    }
    const double left = x0, top = y0, right = x1, bottom = y1;
    if (!inner) {
        out.left = VMTruncateToInt32(floor(left));
        out.top = VMTruncateToInt32(floor(top));
        out.right = VMTruncateToInt32(ceil(right));
        out.bottom = VMTruncateToInt32(ceil(bottom));
        return true;
    }
    out.left = VMTruncateToInt32(ceil(left));
    out.right = VMTruncateToInt32(floor(right));
    out.top = VMTruncateToInt32(ceil(top));
    out.bottom = VMTruncateToInt32(floor(bottom));
    // Since x1 >= x0, right can fall below left by one at most. Edges 2.2 and 2.8 give left 3 and
    // right 2, and left becomes 2; edges -2.8 and -2.2 give left -2 and right -3, and right
    // becomes -2.
    if (out.right < out.left) {
        if (out.left < 0) out.right = out.left;
        else out.left = out.right;
    }
    if (out.bottom < out.top) {
        if (out.top < 0) out.bottom = out.top;
        else out.top = out.bottom;
    }
    return true;
}

// ---------------------------------------------------------------------------
// VMVector2
// ---------------------------------------------------------------------------

uint32_t VMVector2::GetTypeId() const
{
    return kVMTypeIdVector2;
}

bool VMVector2::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdVector2 || typeId == kVMTypeIdFloatSeq;
}

void VMVector2::SetFloats(const float* src, int32_t start, int32_t count)
{
    if (!src || count <= 0) return;
    // CopyFrom arrives here too, so the length of the source picks the case: with start 0, 16
    // values give src[12] and src[13], while 6 values give src[0] and src[1].
    if (count >= 16) {
        x = src[start + 12];
        y = src[start + 13];
    } else if (count >= 2) {
        x = src[start];
        y = src[start + 1];
    } else {
        x = y = src[start];
    }
}

// Repeats the case selection of SetFloats; the two must change together, or the same numbers would
// give different pairs depending on their type.
void VMVector2::SetDoubles(const double* src, int32_t start, int32_t count)
{
    if (!src || count <= 0) return;
    if (count >= 16) {
        x = VMNarrowToFloat(src[start + 12]);
        y = VMNarrowToFloat(src[start + 13]);
    } else if (count >= 2) {
        x = VMNarrowToFloat(src[start]);
        y = VMNarrowToFloat(src[start + 1]);
    } else {
        x = y = VMNarrowToFloat(src[start]);
    }
}
