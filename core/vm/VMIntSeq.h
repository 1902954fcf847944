// The integer sequences of the VM value model: VMIntSeq and its four value
// classes VMPoint, VMSize, VMPointSize and VMRect.
//
// A VMIntSeq is a view (data, start, count) on a run of int32 values; each
// value class carries its own storage and points the view at it, so
// element i of the sequence is one of its named fields (the fields and the
// array `elements` share their storage). Copies take the numbers only: a
// copy's view always refers to its own fields.
//
// Stream form: the elements in order as little-endian int32 (VMPoint and
// VMSize 8 bytes, VMPointSize and VMRect 16 bytes), no count, no type id.
// Reading stops at the first short read: that element gets 0, the later
// ones stay, and the stream's read status tells the caller.
//
// VMRect is inclusive in its own operations: it is empty when right < left
// or bottom < top; 0, 0, -1, -1 is the empty rectangle. Parts of the system
// that carry right and bottom exclusive in a VMRect say so where they do.
#pragma once

#include "core/vm/VMBase.h"

class VMIntSeq : public VMBase {
public:
    static const uint32_t kTypeId = kVMTypeIdIntSeq;

    VMIntSeq(const VMIntSeq&) = delete;
    VMIntSeq& operator=(const VMIntSeq&) = delete;

    // Takes other's elements through SetInts; other must be an integer
    // sequence (anything else, null or this changes nothing). Always true.
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // Another integer sequence with the same count and the same elements (a
    // VMPoint equals a VMSize holding the same two numbers).
    bool Equals(const VMBase* other) const override;
    void ReadFrom(TQFile* stream) override;
    bool WriteTo(TQFile* stream) const override;

    // Elements 0 .. min(own count, count) - 1 take src[start + i]; nothing
    // for a null src or n <= 0. The float and double forms truncate toward
    // zero (saturating at the int32 range; NaN gives 0).
    virtual void SetInts(const int32_t* src, int32_t start, int32_t count);
    virtual void SetFloats(const float* src, int32_t start, int32_t count);
    virtual void SetDoubles(const double* src, int32_t start, int32_t count);

    int32_t GetCount() const { return count_; }
    // Element i of the view; i must lie below the count.
    int32_t GetAt(int32_t i) const { return data_[start_ + i]; }

protected:
    VMIntSeq(int32_t* data, int32_t start, int32_t count) : data_(data), start_(start), count_(count) {}
    ~VMIntSeq() override;

    int32_t* data_;
    int32_t start_;
    int32_t count_;
};

class VMPoint : public VMIntSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdPoint;

    VMPoint() : VMIntSeq(elements, 0, 2), x(0), y(0) {}
    VMPoint(int32_t px, int32_t py) : VMIntSeq(elements, 0, 2), x(px), y(py) {}
    VMPoint(const VMPoint& other) : VMIntSeq(elements, 0, 2), x(other.x), y(other.y) {}
    VMPoint& operator=(const VMPoint& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }

    // A VMPoint source is copied field by field; other integer sequences go
    // through SetInts. Always true.
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    union {
        struct {
            int32_t x, y;
        };
        int32_t elements[2];
    };
};

class VMSize : public VMIntSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdSize;

    VMSize() : VMIntSeq(elements, 0, 2), cx(0), cy(0) {}
    VMSize(int32_t width, int32_t height) : VMIntSeq(elements, 0, 2), cx(width), cy(height) {}
    VMSize(const VMSize& other) : VMIntSeq(elements, 0, 2), cx(other.cx), cy(other.cy) {}
    VMSize& operator=(const VMSize& other)
    {
        cx = other.cx;
        cy = other.cy;
        return *this;
    }

    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    union {
        struct {
            int32_t cx, cy;
        };
        int32_t elements[2];
    };
};

// An origin and a size (the placements of bitmaps). The default lies far
// outside any image with a negative size, so it covers nothing until it is
// filled.
class VMPointSize : public VMIntSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdPointSize;

    VMPointSize() : VMIntSeq(elements, 0, 4), x(1000000000), y(1000000000), cx(-1000000000), cy(-1000000000) {}
    VMPointSize(int32_t px, int32_t py, int32_t width, int32_t height)
        : VMIntSeq(elements, 0, 4), x(px), y(py), cx(width), cy(height)
    {
    }
    VMPointSize(const VMPointSize& other)
        : VMIntSeq(elements, 0, 4), x(other.x), y(other.y), cx(other.cx), cy(other.cy)
    {
    }
    VMPointSize& operator=(const VMPointSize& other)
    {
        x = other.x;
        y = other.y;
        cx = other.cx;
        cy = other.cy;
        return *this;
    }

    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    union {
        struct {
            int32_t x, y, cx, cy;
        };
        int32_t elements[4];
    };
};

class VMRect : public VMIntSeq {
public:
    static const uint32_t kTypeId = kVMTypeIdRect;

    // The empty rectangle 0, 0, -1, -1.
    VMRect() : VMIntSeq(elements, 0, 4), left(0), top(0), right(-1), bottom(-1) {}
    VMRect(int32_t l, int32_t t, int32_t r, int32_t b) : VMIntSeq(elements, 0, 4), left(l), top(t), right(r), bottom(b)
    {
    }
    VMRect(const VMRect& other)
        : VMIntSeq(elements, 0, 4), left(other.left), top(other.top), right(other.right), bottom(other.bottom)
    {
    }
    VMRect& operator=(const VMRect& other)
    {
        left = other.left;
        top = other.top;
        right = other.right;
        bottom = other.bottom;
        return *this;
    }

    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    // right < left or bottom < top (inclusive edges).
    bool IsEmpty() const { return right < left || bottom < top; }

    // Grows this rectangle to contain other. An empty other changes
    // nothing; each axis on which this rectangle is empty takes other's
    // edges, the other axis the minimum and maximum.
    void Union(const VMRect& other);

    union {
        struct {
            int32_t left, top, right, bottom;
        };
        int32_t elements[4];
    };
};

// Truncation toward zero into int32, saturating at the range; NaN gives 0.
// (The sequences' float inputs are expected inside the range; this keeps a
// stray value from being an undefined conversion.)
int32_t VMTruncateToInt32(double value);
