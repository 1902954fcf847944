// Root of the VM value model: VMBase, the reference-counted VMValue and the
// type ids of every VM class.
//
// Every VM value answers a 32-bit type id, the CRC-32 of its class name in
// lower case ("vmpoint" -> 0xD73922D2), and a kind test that is true for its
// own id and for the ids of its base classes that have one. Ids are never
// stored in files.
//
// Two branches grow from VMBase:
//  - plain values without reference counting (the integer sequences of
//    VMIntSeq.h, the float sequences of VMFloatSeq.h): members and stack
//    values, copied by value, never allocating;
//  - VMValue, reference-counted: created with count 1 by their creator,
//    shared with AddRef and given back with Release, never deleted directly
//    (the last Release runs OnLastRelease, which releases what the value
//    holds and deletes it). Counts are plain integers: a value is used by
//    one thread at a time.
//
// The virtual operations of both classes are declared in the order of their
// slots; the Reserved slots keep that order and do nothing.
#pragma once

#include <stdint.h>

class TQFile;
class VMString;  // the string value (VMString.h)

// Type ids: CRC-32 of the lower-case class name.
const uint32_t kVMTypeIdIntSeq = 0x61E7C26Fu;        // "vmintseq"
const uint32_t kVMTypeIdPoint = 0xD73922D2u;         // "vmpoint"
const uint32_t kVMTypeIdSize = 0xDB9F07F5u;          // "vmsize"
const uint32_t kVMTypeIdPointSize = 0x56670D3Bu;     // "vmpointsize"
const uint32_t kVMTypeIdRect = 0x9B89101Eu;          // "vmrect"
const uint32_t kVMTypeIdFloatSeq = 0x3FF1A80Fu;      // "vmfloatseq" (abstract)
const uint32_t kVMTypeIdBoundingBox2 = 0xA7BBCC7Cu;  // "vmboundingbox2"
const uint32_t kVMTypeIdVector2 = 0x55459CDCu;       // "vmvector2"
const uint32_t kVMTypeIdObject = 0xFC136014u;        // "vmobject"
const uint32_t kVMTypeIdBitmapObject = 0xDEF1586Eu;  // "vmbitmapobject"
const uint32_t kVMTypeIdObjectLayer = 0xECF454C3u;   // "vmobjectlayer"
const uint32_t kVMTypeIdValueArray = 0x9DAE9447u;    // "vmvaluearray" (abstract)
const uint32_t kVMTypeIdObjectArray = 0xA9239B6Eu;   // "vmobjectarray"
const uint32_t kVMTypeIdStringArray = 0x835DD81Eu;   // "vmstringarray"
const uint32_t kVMTypeIdString = 0xCA007951u;        // "vmstring"
// Kinds no class of this system implements; the float sequences' exact
// shape tests ask for them.
const uint32_t kVMTypeIdVector3 = 0x2242AC4Au;  // "vmvector3"
const uint32_t kVMTypeIdVector4 = 0xBC2639E9u;  // "vmvector4"
const uint32_t kVMTypeIdMatrix = 0xAC8D8A37u;   // "vmmatrix" (4 x 4)

class VMBase {
public:
    VMBase() {}
    virtual ~VMBase();

    // Makes this value a copy of other where the kinds allow it. Base: false.
    virtual bool CopyFrom(const VMBase* other);
    virtual uint32_t GetTypeId() const = 0;
    virtual bool IsKindOf(uint32_t typeId) const = 0;
    // A new reference to a copy (the tree nodes clone); base: null.
    virtual VMBase* Clone(bool asLink);
    virtual bool IsLinked() const;
    virtual VMBase* GetLinked();
    virtual void ReservedA(int32_t argument);
    // Default keys of the VM arrays' searches and sorts: 0.
    virtual uint32_t GetHash() const;
    virtual int64_t ToInt64() const;
    virtual int32_t ToInt() const;
    virtual double ToDouble() const;
    // Default comparison: 0 for any other value, -1 for null.
    virtual int32_t Compare(const VMBase* other) const;
    // Default equality: identity.
    virtual bool Equals(const VMBase* other) const;
    // Stream form. Base: nothing can be read (the read status is cleared),
    // nothing is written (false).
    virtual void ReadFrom(TQFile* stream);
    virtual bool WriteTo(TQFile* stream) const;
};

class VMValue : public VMBase {
public:
    // Count 1, owned by the creator.
    VMValue() : refCount_(1) {}
    ~VMValue() override;
    VMValue(const VMValue&) = delete;
    VMValue& operator=(const VMValue&) = delete;

    // Covariant forms of the base's slots: values clone and link values.
    VMValue* Clone(bool asLink) override;
    VMValue* GetLinked() override;

    // The count fell to 0 or below: release what the value holds, delete
    // it, answer 0. Base: deletes the value.
    virtual int32_t OnLastRelease(int32_t argument);
    virtual bool IsArray() const;
    virtual bool IsScalar() const;
    virtual int32_t ReservedB();
    // Arrays: true when v Matches one of the elements. Base: false.
    virtual bool Contains(const VMValue* value) const;
    // Identity in every class.
    virtual bool Matches(const VMValue* other) const;
    // Answers the new count.
    virtual int32_t AddRef();
    // Count - 1; while that is above 0 it is the answer, else OnLastRelease
    // (argument) runs and its answer is returned (the value is gone then).
    // Callers pass 0.
    virtual int32_t Release(int32_t argument = 0);
    // Disposes of a value nobody counted (count 0 or below); counted values
    // stay.
    virtual void ReleaseIfUnreferenced(int32_t argument = 0);
    // CopyFrom (other), then Release of other (when not null): hands a
    // temporary over in one step.
    virtual void AssignAndRelease(VMValue* other);
    virtual int32_t ReservedC();
    virtual bool ReservedD();
    // A new reference to the value's text. Base: a new empty string.
    virtual VMString* ToString();
    virtual bool IsString() const;
    // The string copies the argument; other values: no effect.
    virtual void FromString(const VMString* text);
    virtual bool ReservedE(int32_t argument);
    virtual bool ReservedF(int32_t argument);
    virtual bool ReservedG(int32_t first, int32_t second);

protected:
    int32_t refCount_;
};
