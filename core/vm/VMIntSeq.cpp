// The integer sequences: generic view operations of VMIntSeq, the value
// classes' direct copies and VMRect::Union.
#include "core/vm/VMIntSeq.h"

#include "core/io/TQFile.h"

// Implements runs of 32-bit integers seen through a view, and the conversion that lets them take
// floats and doubles. Copying, comparing and streaming work on the view's elements. The four value
// classes add a type id and a direct copy for sources of their own class, and hand other sources
// to VMIntSeq::CopyFrom, which checks the kind and then copies by position through SetInts.
// VMRect::Union grows a rectangle in place, with inclusive edges.
int32_t VMTruncateToInt32(double value)
{
    // Only NaN differs from itself. It would slip past both range tests below and reach the cast,
    // which is undefined for it.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    // Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// VMIntSeq
// ---------------------------------------------------------------------------

VMIntSeq::~VMIntSeq() {}

bool VMIntSeq::CopyFrom(const VMBase* other)
{
    // The kind test must come before the cast below. A rejected source still returns true, so the
    // result does not tell whether anything was copied.
    if (!other || other == this || !other->IsKindOf(kVMTypeIdIntSeq)) return true;
    const VMIntSeq* source = static_cast<const VMIntSeq*>(other);
    SetInts(source->data_, source->start_, source->count_);
    return true;
}

uint32_t VMIntSeq::GetTypeId() const
{
    return kVMTypeIdIntSeq;
}

bool VMIntSeq::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdIntSeq;
}

bool VMIntSeq::Equals(const VMBase* other) const
{
    if (!other || !other->IsKindOf(kVMTypeIdIntSeq)) return false;
    const VMIntSeq* source = static_cast<const VMIntSeq*>(other);
    if (source->count_ != count_) return false;
    for (int32_t i = 0; i < count_; ++i) {
        if (GetAt(i) != source->GetAt(i)) return false;
    }
    return true;
}

void VMIntSeq::ReadFrom(TQFile* stream)
{
    if (!stream || !stream->GetReadStatus()) return;
    for (int32_t i = 0; i < count_; ++i) {
        data_[start_ + i] = stream->ReadInt32(0);
        if (!stream->GetReadStatus()) return;
    }
}

bool VMIntSeq::WriteTo(TQFile* stream) const
{
    if (!stream) return false;
    bool ok = true;
    for (int32_t i = 0; i < count_ && ok; ++i) ok = stream->WriteInt32(GetAt(i));
    return ok;
}

void VMIntSeq::SetInts(const int32_t* src, int32_t start, int32_t count)
{
    if (!src) return;
    // The shorter count wins: three values offered to a five-element sequence replace its first
    // three elements and leave the last two.
    const int32_t n = count < count_ ? count : count_;
    for (int32_t i = 0; i < n; ++i) data_[start_ + i] = src[start + i];
}

void VMIntSeq::SetFloats(const float* src, int32_t start, int32_t count)
{
    if (!src) return;
    const int32_t n = count < count_ ? count : count_;
    for (int32_t i = 0; i < n; ++i) data_[start_ + i] = VMTruncateToInt32(src[start + i]);
}

void VMIntSeq::SetDoubles(const double* src, int32_t start, int32_t count)
{
    if (!src) return;
    const int32_t n = count < count_ ? count : count_;
    for (int32_t i = 0; i < n; ++i) data_[start_ + i] = VMTruncateToInt32(src[start + i]);
}

// ---------------------------------------------------------------------------
// The value classes: same-class sources are copied field by field (the
// common case at the drawing code's call sites), others through the view.
// ---------------------------------------------------------------------------

bool VMPoint::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (other->GetTypeId() == kVMTypeIdPoint) {
        *this = *static_cast<const VMPoint*>(other);
        return true;
    }
    // A source of another integer class, such as VMSize, is copied by position; a source that is
    // no integer sequence changes nothing.
    return VMIntSeq::CopyFrom(other);
}

uint32_t VMPoint::GetTypeId() const
{
    return kVMTypeIdPoint;
}

bool VMPoint::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdPoint || typeId == kVMTypeIdIntSeq;
}

bool VMSize::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (other->GetTypeId() == kVMTypeIdSize) {
        *this = *static_cast<const VMSize*>(other);
        return true;
    }
    return VMIntSeq::CopyFrom(other);
}

uint32_t VMSize::GetTypeId() const
{
    return kVMTypeIdSize;
}

bool VMSize::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdSize || typeId == kVMTypeIdIntSeq;
}

bool VMPointSize::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (other->GetTypeId() == kVMTypeIdPointSize) {
        *this = *static_cast<const VMPointSize*>(other);
        return true;
    }
    return VMIntSeq::CopyFrom(other);
}

uint32_t VMPointSize::GetTypeId() const
{
    return kVMTypeIdPointSize;
}

bool VMPointSize::IsKindOf(uint32_t typeId) const
{
    // Answering to the sequence kind lets VMIntSeq's CopyFrom and Equals accept this class; it
    // does not answer to the kinds of VMPoint or VMSize.
    return typeId == kVMTypeIdPointSize || typeId == kVMTypeIdIntSeq;
}

bool VMRect::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (other->GetTypeId() == kVMTypeIdRect) {
        *this = *static_cast<const VMRect*>(other);
        return true;
    }
    return VMIntSeq::CopyFrom(other);
}

uint32_t VMRect::GetTypeId() const
{
    return kVMTypeIdRect;
}

bool VMRect::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdRect || typeId == kVMTypeIdIntSeq;
}

void VMRect::Union(const VMRect& other)
{
    if (other.IsEmpty()) return;
    // The axes are handled apart. A reversed one takes the other's edges whole: 0 to -1 joined
    // with 5 to 9 gives 5 to 9, where taking the minimum would keep 0.
    if (left > right) {
        left = other.left;
        right = other.right;
    } else {
        if (other.left < left) left = other.left;
        if (other.right > right) right = other.right;
    }
    if (top > bottom) {
        top = other.top;
        bottom = other.bottom;
    } else {
        // Extends to the outermost edges, so a gap is included: rows 0 to 1 joined with 8 to 9
        // give 0 to 9.
        if (other.top < top) top = other.top;
        if (other.bottom > bottom) bottom = other.bottom;
    }
}
