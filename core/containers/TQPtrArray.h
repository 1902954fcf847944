// Arrays of pointers to objects.
//
// TQPtrArrayBase<P> (P a pointer to a class) has the record layout and the
// growth rule of TQArrayBase (TQArray.h) with slots of its own: placing,
// inserting, removing, deleting, moving and swapping pointers, and the
// element handling they are built on. It attaches no record itself.
//
// TQObjectArray<P> (P a pointer to a TQObject kind) holds one reference on
// every non-null pointer it stores: storing acquires, overwriting, removing,
// emptying and destroying release, and the object goes with its last
// reference. DeleteAt deletes objects outright, for owners that hold the
// only reference.
//
// Indexes of SetAt are unchecked; out-of-range removals, moves and swaps do
// nothing. Reference counts are plain integers (one thread, or the owner's
// lock).
#pragma once

#include <stdint.h>
#include <string.h>

#include <functional>
#include <new>
#include <type_traits>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"

template <typename P>
class TQPtrArrayBase {
    static_assert(std::is_pointer<P>::value, "TQPtrArrayBase holds pointers to objects");

public:
    // The same record as TQArrayBase's.
    struct ArrayStorage {
        P* data;
        int32_t count;
        int32_t capacity;
        int32_t growStep;
    };

    TQPtrArrayBase() : storage(nullptr) {}
    TQPtrArrayBase(const TQPtrArrayBase&) = delete;
    TQPtrArrayBase& operator=(const TQPtrArrayBase&) = delete;
    // Derived arrays empty themselves in their own destructor, while their
    // element handling and record still exist.
    virtual ~TQPtrArrayBase() {}

    // Stores the pointer at index (0 <= index < count, unchecked).
    virtual void SetAt(int32_t index, P pointer);
    // A negative index means one past the end; an index at or past the end
    // first grows the array to index + 1 (false when that fails).
    virtual bool SetAtGrow(int32_t index, P pointer);
    // Inserts all of other's pointers (or n pointers from memory) at index,
    // moving the pointers from there up; an index past the end grows the
    // array to it with nulls in the gap. True without change when there is
    // nothing to insert.
    virtual bool InsertArrayAt(int32_t index, const TQPtrArrayBase& other);
    virtual bool InsertRangeAt(int32_t index, const P* source, int32_t n);
    // Inserts n copies of the pointer: the index, or -1 (n < 1, refused block).
    virtual int32_t InsertAt(int32_t index, P pointer, int32_t n = 1);
    // Removes n pointers from index (a negative index means the last one,
    // a negative n up to the end; ranges that do not fit do nothing).
    virtual void RemoveAt(int32_t index, int32_t n = 1);
    // Removes like RemoveAt and deletes the objects, whatever their counts.
    virtual void DeleteAt(int32_t index, int32_t n = 1);
    // Moves the pointer at from to the place to; those between shift by one
    // place toward from.
    virtual void MoveTo(int32_t to, int32_t from);
    // Exchanges two pointers.
    virtual void Swap(int32_t a, int32_t b);

protected:
    // Sets n places to null.
    virtual void ConstructRange(P* first, int32_t n);
    // What leaving the array does to a pointer: nothing here.
    virtual void DestroyRange(P* first, int32_t n);
    // Deletes each non-null object and sets its place to null.
    virtual void DeleteRange(P* first, int32_t n);
    // destination[i] = source[i], ascending.
    virtual void CopyRange(P* destination, const P* source, int32_t n);
    // destination[i] = source[i] for overlapping runs.
    virtual void MoveRange(P* destination, P* source, int32_t n);
    virtual void* AllocateStorage(size_t bytes) { return ::operator new[](bytes, std::nothrow); }
    virtual void FreeStorage(void* block) { ::operator delete[](block); }

public:
    // Lets every pointer go (DestroyRange), gives the block back and
    // detaches the record.
    virtual void Clear();

protected:
    virtual bool AttachStorage() = 0;

public:
    // The growth rule of TQArrayBase::SetSize: new places null, cut places
    // let go; a negative count reserves room and empties the array. The grow
    // step argument is not used. False (array unchanged) on a refused block.
    bool SetSize(int32_t count, int32_t growStep = -1);

    int32_t GetCount() const { return storage ? storage->count : 0; }
    P* GetData() const { return storage ? storage->data : nullptr; }
    // Pointer i, unchecked (read it; place pointers with SetAt).
    P operator[](int32_t i) const { return storage->data[i]; }
    const ArrayStorage* GetStorage() const { return storage; }

protected:
    // True when both indexes name different elements of an attached array.
    bool IsPairInRange(int32_t a, int32_t b) const;

    ArrayStorage* storage;

private:
    P* AllocatePlaces(int32_t n);
    bool OpenGap(int32_t index, int32_t m);
    void RemovePlaces(int32_t index, int32_t n, bool deleteObjects);
};

// Holds one reference on each non-null pointer.
template <typename P>
class TQObjectArray : public TQPtrArrayBase<P> {
public:
    TQObjectArray() : record{nullptr, 0, 0, 0} {}
    TQObjectArray(const TQObjectArray&) = delete;
    TQObjectArray& operator=(const TQObjectArray&) = delete;
    ~TQObjectArray() override { this->Clear(); }

    // Acquires the new pointer, releases the old one.
    void SetAt(int32_t index, P pointer) override;
    // Leaves every reference count as it was.
    void MoveTo(int32_t to, int32_t from) override;

protected:
    // Releases each non-null pointer and sets its place to null.
    void DestroyRange(P* first, int32_t n) override;
    // Per place: acquire the source's pointer, release the old one, store.
    void CopyRange(P* destination, const P* source, int32_t n) override;
    void MoveRange(P* destination, P* source, int32_t n) override;
    bool AttachStorage() override
    {
        this->storage = &record;
        return true;
    }

private:
    static void AcquireObject(P pointer)
    {
        if (pointer) static_cast<TQObject*>(pointer)->Acquire();
    }
    static void ReleaseObject(P pointer)
    {
        if (pointer) static_cast<TQObject*>(pointer)->Release();
    }
    // Stores pointer at place (already acquired) and releases what was there.
    static void Replace(P* place, P pointer)
    {
        P old = *place;
        *place = pointer;
        ReleaseObject(old);
    }

    typename TQPtrArrayBase<P>::ArrayStorage record;
};

// ---------------------------------------------------------------------------
// TQPtrArrayBase

template <typename P>
void TQPtrArrayBase<P>::ConstructRange(P* first, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) first[i] = nullptr;
}

template <typename P>
void TQPtrArrayBase<P>::DestroyRange(P* /*first*/, int32_t /*n*/)
{
}

template <typename P>
void TQPtrArrayBase<P>::DeleteRange(P* first, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        P pointer = first[i];
        first[i] = nullptr;
        delete pointer;
    }
}

template <typename P>
void TQPtrArrayBase<P>::CopyRange(P* destination, const P* source, int32_t n)
{
    if (n <= 0 || destination == source) return;
    memmove(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(P) * static_cast<size_t>(n));
}

template <typename P>
void TQPtrArrayBase<P>::MoveRange(P* destination, P* source, int32_t n)
{
    if (n <= 0 || destination == source) return;
    memmove(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(P) * static_cast<size_t>(n));
}

template <typename P>
P* TQPtrArrayBase<P>::AllocatePlaces(int32_t n)
{
    const size_t bytes = TQArrayRule::BlockBytes(n, sizeof(P));
    if (bytes == 0) return nullptr;
    return static_cast<P*>(AllocateStorage(bytes));
}

template <typename P>
bool TQPtrArrayBase<P>::SetSize(int32_t count, int32_t /*growStep*/)
{
    if (!storage && !AttachStorage()) return false;
    if (!storage) return false;
    ArrayStorage& s = *storage;
    if (count == INT32_MIN) return false;
    const bool reserveOnly = count < 0;
    const int32_t n = reserveOnly ? -count : count;

    if (n == 0) {
        DestroyRange(s.data, s.count);
        s.count = 0;
        return true;
    }
    if (!s.data) {
        P* block = AllocatePlaces(n);
        if (!block) return false;
        ConstructRange(block, n);
        s.data = block;
        s.capacity = n;
        s.count = n;
    } else if (n <= s.capacity) {
        if (n > s.count)
            ConstructRange(s.data + s.count, n - s.count);
        else if (n < s.count)
            DestroyRange(s.data + n, s.count - n);
        s.count = n;
    } else {
        const int32_t newCapacity = TQArrayRule::GrownCapacity(n, s.count, s.capacity, s.growStep);
        P* block = AllocatePlaces(newCapacity);
        if (!block) return false;
        ConstructRange(block, n);
        CopyRange(block, s.data, s.count);
        DestroyRange(s.data, s.count);
        FreeStorage(s.data);
        s.data = block;
        s.count = n;
        s.capacity = newCapacity;
    }
    if (reserveOnly) {
        DestroyRange(s.data, s.count);
        s.count = 0;
    }
    return true;
}

template <typename P>
void TQPtrArrayBase<P>::Clear()
{
    if (!storage) return;
    if (storage->data) {
        DestroyRange(storage->data, storage->count);
        FreeStorage(storage->data);
    }
    storage->data = nullptr;
    storage->count = 0;
    storage->capacity = 0;
    storage = nullptr;
}

template <typename P>
void TQPtrArrayBase<P>::SetAt(int32_t index, P pointer)
{
    storage->data[index] = pointer;
}

template <typename P>
bool TQPtrArrayBase<P>::SetAtGrow(int32_t index, P pointer)
{
    if (index < 0) index = GetCount();
    if (index >= GetCount()) {
        if (index == INT32_MAX || !SetSize(index + 1)) return false;
    }
    SetAt(index, pointer);
    return true;
}

template <typename P>
bool TQPtrArrayBase<P>::OpenGap(int32_t index, int32_t m)
{
    const int32_t count = GetCount();
    if (index < count) {
        if (static_cast<int64_t>(count) + m > INT32_MAX) return false;
        if (!SetSize(count + m)) return false;
        MoveRange(storage->data + index + m, storage->data + index, count - index);
    } else {
        if (static_cast<int64_t>(index) + m > INT32_MAX) return false;
        if (!SetSize(index + m)) return false;
    }
    return true;
}

template <typename P>
int32_t TQPtrArrayBase<P>::InsertAt(int32_t index, P pointer, int32_t n)
{
    if (n < 1) return -1;
    if (!OpenGap(index, n)) return -1;
    for (int32_t i = 0; i < n; ++i) SetAt(index + i, pointer);
    return index;
}

template <typename P>
bool TQPtrArrayBase<P>::InsertRangeAt(int32_t index, const P* source, int32_t n)
{
    if (!source || n <= 0) return true;
    // Pointers taken from this array's own block move (or go with the old
    // block) when the gap opens: insert a copy of them.
    if (storage && TQArrayRule::Overlaps(source, n, static_cast<const P*>(storage->data), storage->capacity)) {
        P* snapshot = new (std::nothrow) P[n];
        if (!snapshot) return false;
        memcpy(static_cast<void*>(snapshot), static_cast<const void*>(source), sizeof(P) * static_cast<size_t>(n));
        const bool done = InsertRangeAt(index, snapshot, n);
        delete[] snapshot;
        return done;
    }
    if (!OpenGap(index, n)) return false;
    for (int32_t i = 0; i < n; ++i) SetAt(index + i, source[i]);
    return true;
}

template <typename P>
bool TQPtrArrayBase<P>::InsertArrayAt(int32_t index, const TQPtrArrayBase& other)
{
    const int32_t m = other.GetCount();
    if (m <= 0) return true;
    return InsertRangeAt(index, other.storage->data, m);
}

template <typename P>
void TQPtrArrayBase<P>::RemovePlaces(int32_t index, int32_t n, bool deleteObjects)
{
    if (!storage) return;
    const int32_t count = storage->count;
    if (index < 0) index = count - 1;
    if (n < 0) n = count - index;
    if (n <= 0 || index < 0 || static_cast<int64_t>(index) + n > count) return;
    P* data = storage->data;
    if (deleteObjects)
        DeleteRange(data + index, n);
    else
        DestroyRange(data + index, n);
    const int32_t tail = count - index - n;
    if (tail > 0) {
        ConstructRange(data + index, n);
        MoveRange(data + index, data + index + n, tail);
        // The move left the last n places as duplicates; in an object array
        // this gives back the extra references the move took.
        DestroyRange(data + count - n, n);
    }
    storage->count = count - n;
}

template <typename P>
void TQPtrArrayBase<P>::RemoveAt(int32_t index, int32_t n)
{
    RemovePlaces(index, n, false);
}

template <typename P>
void TQPtrArrayBase<P>::DeleteAt(int32_t index, int32_t n)
{
    RemovePlaces(index, n, true);
}

template <typename P>
bool TQPtrArrayBase<P>::IsPairInRange(int32_t a, int32_t b) const
{
    const int32_t count = GetCount();
    return a != b && a >= 0 && b >= 0 && a < count && b < count;
}

template <typename P>
void TQPtrArrayBase<P>::MoveTo(int32_t to, int32_t from)
{
    if (!IsPairInRange(to, from)) return;
    P* data = storage->data;
    P pointer = data[from];
    if (from > to)
        MoveRange(data + to + 1, data + to, from - to);
    else
        MoveRange(data + from, data + from + 1, to - from);
    data[to] = pointer;
}

template <typename P>
void TQPtrArrayBase<P>::Swap(int32_t a, int32_t b)
{
    if (!IsPairInRange(a, b)) return;
    P* data = storage->data;
    P pointer = data[a];
    data[a] = data[b];
    data[b] = pointer;
}

// ---------------------------------------------------------------------------
// TQObjectArray

template <typename P>
void TQObjectArray<P>::SetAt(int32_t index, P pointer)
{
    AcquireObject(pointer);
    Replace(this->storage->data + index, pointer);
}

template <typename P>
void TQObjectArray<P>::DestroyRange(P* first, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        P pointer = first[i];
        first[i] = nullptr;
        ReleaseObject(pointer);
    }
}

template <typename P>
void TQObjectArray<P>::CopyRange(P* destination, const P* source, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        AcquireObject(source[i]);
        Replace(destination + i, source[i]);
    }
}

template <typename P>
void TQObjectArray<P>::MoveRange(P* destination, P* source, int32_t n)
{
    if (n <= 0) return;
    if (!std::less<P*>()(source, destination)) {
        for (int32_t i = 0; i < n; ++i) {
            AcquireObject(source[i]);
            Replace(destination + i, source[i]);
        }
    } else {
        for (int32_t i = n - 1; i >= 0; --i) {
            AcquireObject(source[i]);
            Replace(destination + i, source[i]);
        }
    }
}

template <typename P>
void TQObjectArray<P>::MoveTo(int32_t to, int32_t from)
{
    if (!this->IsPairInRange(to, from)) return;
    P* data = this->storage->data;
    // Held while the move overwrites its place; the place at `to` keeps a
    // duplicate that the store below lets go.
    P pointer = data[from];
    AcquireObject(pointer);
    if (from > to)
        MoveRange(data + to + 1, data + to, from - to);
    else
        MoveRange(data + from, data + from + 1, to - from);
    Replace(data + to, pointer);
}
