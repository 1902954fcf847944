// Default bodies of VMBase and VMValue.
#include "core/vm/VMBase.h"

#include "core/io/TQFile.h"
#include "core/vm/VMString.h"


// ---------------------------------------------------------------------------
// VMBase
// ---------------------------------------------------------------------------

VMBase::~VMBase() {}

bool VMBase::CopyFrom(const VMBase*)
{
    return false;
}

VMBase* VMBase::Clone(bool)
{
    return nullptr;
}

bool VMBase::IsLinked() const
{
    return false;
}

VMBase* VMBase::GetLinked()
{
    return nullptr;
}

void VMBase::ReservedA(int32_t) {}

// With 0 for every element, the arrays' sorted insertion sees equal keys and appends, so entries
// stay in the order they were added.
uint32_t VMBase::GetHash() const
{
    return 0;
}

int64_t VMBase::ToInt64() const
{
    return 0;
}

int32_t VMBase::ToInt() const
{
    return 0;
}

double VMBase::ToDouble() const
{
    return 0.0;
}

int32_t VMBase::Compare(const VMBase* other) const
{
    // Without an override or a callback, FindByCompare therefore matches the first element for any
    // non-null value.
    return other ? 0 : -1;
}

bool VMBase::Equals(const VMBase* other) const
{
    return this == other;
}

void VMBase::ReadFrom(TQFile* stream)
{
    // The cleared status ends VMClassArray's ReadFrom at its first element when the element class
    // has no override.
    if (stream) stream->SetReadStatus(false);
}

bool VMBase::WriteTo(TQFile*) const
{
    return false;
}

// ---------------------------------------------------------------------------
// VMValue
// ---------------------------------------------------------------------------

VMValue::~VMValue() {}

VMValue* VMValue::Clone(bool)
{
    return nullptr;
}

VMValue* VMValue::GetLinked()
{
    return nullptr;
}

int32_t VMValue::OnLastRelease(int32_t)
{
    // Requires a value made with new; no member may be touched after this line.
    delete this;
    return 0;
}

bool VMValue::IsArray() const
{
    return false;
}

bool VMValue::IsScalar() const
{
    return true;
}

int32_t VMValue::ReservedB()
{
    return 0;
}

bool VMValue::Contains(const VMValue*) const
{
    return false;
}

bool VMValue::Matches(const VMValue* other) const
{
    return this == other;
}

int32_t VMValue::AddRef()
{
    return ++refCount_;
}

int32_t VMValue::Release(int32_t argument)
{
    // From 2 this answers 1; from 1 it reaches 0 and OnLastRelease may delete the value, so no
    // member is read after that call.
    const int32_t count = --refCount_;
    if (count > 0) return count;
    return OnLastRelease(argument);
}

void VMValue::ReleaseIfUnreferenced(int32_t argument)
{
    if (refCount_ <= 0) OnLastRelease(argument);
}

void VMValue::AssignAndRelease(VMValue* other)
{
    // Copying comes first because the release may destroy other. The copy's answer is dropped, so
    // other loses its reference even when CopyFrom refuses.
    CopyFrom(other);
    if (other) other->Release(0);
}

int32_t VMValue::ReservedC()
{
    return -1;
}

bool VMValue::ReservedD()
{
    return true;
}

VMString* VMValue::ToString()
{
    // Each call allocates, so the caller has to Release the answer even though its text is empty.
    return new VMString();
}

bool VMValue::IsString() const
{
    return false;
}

void VMValue::FromString(const VMString*) {}

bool VMValue::ReservedE(int32_t)
{
    return false;
}

bool VMValue::ReservedF(int32_t)
{
    return false;
}

bool VMValue::ReservedG(int32_t, int32_t)
{
    return false;
}
