// The float sequences of the VM value model: the abstract VMFloatSeq and
// its value classes VMBoundingBox2 (a float box) and VMVector2 (a float
// pair).
//
// Like the integer sequences (VMIntSeq.h) a float sequence is a view
// (data, start, count) on its own fields (which share their storage with
// the array `elements`); copies take the numbers only.
// Two sequences are equal when every pair of elements differs by less than
// 1e-4. Stream form: the elements as little-endian IEEE singles, no count.
//
// The element accessors (GetX .. Set4) do not check the count: use an
// element only on a sequence that has it (never Z or W on a VMVector2).
#pragma once

#include "core/vm/VMIntSeq.h"

class VMFloatSeq : public VMBase {
public:
    static const uint32_t kTypeId = kVMTypeIdFloatSeq;

    VMFloatSeq(const VMFloatSeq&) = delete;
    VMFloatSeq& operator=(const VMFloatSeq&) = delete;

    // Takes other's elements through this sequence's SetFloats; other must
    // be a float sequence (anything else, null or this changes nothing).
    // Always true.
    bool CopyFrom(const VMBase* other) override;
    bool Equals(const VMBase* other) const override;
    void ReadFrom(TQFile* stream) override;
    bool WriteTo(TQFile* stream) const override;

    // Elements 0 .. min(own count, count) - 1 take src[start + i] (doubles
    // rounded to the nearest float); nothing for a null src or n <= 0.
    virtual void SetFloats(const float* src, int32_t start, int32_t count);
    virtual void SetDoubles(const double* src, int32_t start, int32_t count);
    // Shape tests: exact asks for the kind (no class here implements the
    // 3- and 4-vectors or the matrix), otherwise for enough elements.
    virtual bool HasScalar(bool exact) const;
    virtual bool HasVector2(bool exact) const;
    virtual bool HasVector3(bool exact) const;
    virtual bool HasVector4(bool exact) const;
    virtual bool HasMatrix(bool exact) const;
    // At least two elements and the first two both >= 1e-4.
    virtual bool IsPositiveSize() const;
    virtual float GetValue() const;
    virtual void Fill(float value);
    virtual float GetX() const;
    virtual void SetX(float value);
    virtual void AddX(float value);
    virtual float GetY() const;
    virtual void SetY(float value);
    virtual void AddY(float value);
    virtual float GetZ() const;
    virtual void SetZ(float value);
    virtual void AddZ(float value);
    virtual float GetW() const;
    virtual void SetW(float value);
    virtual void AddW(float value);
    virtual void Set2(float x, float y);
    virtual void Set3(float x, float y, float z);
    virtual void Set4(float x, float y, float z, float w);

    int32_t GetCount() const { return count_; }
    // Element i of the view; i must lie below the count.
    float GetAt(int32_t i) const { return data_[start_ + i]; }

protected:
    VMFloatSeq(float* data, int32_t start, int32_t count) : data_(data), start_(start), count_(count) {}
    ~VMFloatSeq() override;

    float& At(int32_t i) { return data_[start_ + i]; }

    float* data_;
    int32_t start_;
    int32_t count_;
};

// A float box x0, y0 .. x1, y1; empty when x1 < x0 or y1 < y0 (or either
// comparison is unordered). The default 1, 1, 0, 0 is empty.
class VMBoundingBox2 : public VMFloatSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdBoundingBox2;

    VMBoundingBox2() : VMFloatSeq(elements, 0, 4), x0(1.0f), y0(1.0f), x1(0.0f), y1(0.0f) {}
    VMBoundingBox2(float left, float top, float right, float bottom)
        : VMFloatSeq(elements, 0, 4), x0(left), y0(top), x1(right), y1(bottom)
    {
    }
    VMBoundingBox2(const VMBoundingBox2& other)
        : VMFloatSeq(elements, 0, 4), x0(other.x0), y0(other.y0), x1(other.x1), y1(other.y1)
    {
    }
    VMBoundingBox2& operator=(const VMBoundingBox2& other)
    {
        x0 = other.x0;
        y0 = other.y0;
        x1 = other.x1;
        y1 = other.y1;
        return *this;
    }

    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // When count >= 4: x0, y0, x1, y1 = src[start] .. src[start + 3].
    virtual void SetBox(const float* src, int32_t start, int32_t count);

    // Integer pixels of the box. An empty box gives 0, 0, -1, -1 and false.
    // Outer: floor of x0, y0 and ceiling of x1, y1. Inner: ceiling of x0,
    // y0 and floor of x1, y1; a box inside one pixel column (or row)
    // collapses onto one pixel: left = right, or right = left when left is
    // negative. The edges are inclusive as produced.
    bool ToRect(VMRect& out, bool inner) const;

    union {
        struct {
            float x0, y0, x1, y1;
        };
        float elements[4];
    };
};

class VMVector2 : public VMFloatSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdVector2;

    VMVector2() : VMFloatSeq(elements, 0, 2), x(0.0f), y(0.0f) {}
    VMVector2(float px, float py) : VMFloatSeq(elements, 0, 2), x(px), y(py) {}
    VMVector2(const VMVector2& other) : VMFloatSeq(elements, 0, 2), x(other.x), y(other.y) {}
    VMVector2& operator=(const VMVector2& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }

    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // 16 values or more (a 4 x 4 matrix, row by row): its translation,
    // elements 12 and 13. 2 to 15 values: the first two. One value: x and y
    // both. None: nothing.
    void SetFloats(const float* src, int32_t start, int32_t count) override;
    void SetDoubles(const double* src, int32_t start, int32_t count) override;

    union {
        struct {
            float x, y;
        };
        float elements[2];
    };
};

// The nearest float of a double; beyond the float range the infinity of
// its sign (what the hardware gives, without an undefined conversion).
float VMNarrowToFloat(double value);
