// The dynamic array of the class library.
//
// TQArrayBase<T, A> holds every size change, insertion and removal; it
// reaches the element type only through ten virtual slots (destructor,
// ConstructRange, DestroyRange, CopyRange, CopyRangeReverse, MoveRange,
// AllocateStorage, FreeStorage, Clear, AttachStorage), so that the shared,
// heap and owning arrays (TQArrayObject.h, TQHeapArray.h) change only the
// record they work on, their memory source or their element handling.
//
// The storage is described by an ArrayStorage record {data, count,
// capacity, grow step} that the array points to. TQArray keeps that record
// inside itself and attaches it at the first size change.
//
// T is the element type, A the type in which operations receive an element:
// by value for numbers, enumerations, pointers and TQString, by const
// reference for structures and classes (TQArrayElementTraits).
//
// Growth: when the block is full it grows by the record's grow step, or
// when that is 0 by count / 8 clamped to 4 .. 1024 elements, and never by
// less than asked. The block never shrinks; only Clear and the destructor
// give it back. Places 0 .. count-1 hold constructed elements, the rest of
// the block is raw memory.
//
// Elements are reached directly (GetData()[i] or [i]) without range checks;
// indexes are the caller's to keep in range. Failures (a refused block) are
// results: false or -1, and the array stays as it was.
//
// Members that only some instances have (FindNear, Sort, InsertSorted) and
// instance-specific equality (AddUnique) are given by explicit
// specialisations beside the element type, declared in the element type's
// header before any use:
//     template <> int32_t TQArrayBase<TQVector2>::FindNear(const TQVector2& point) const;
// Calling one of them on an instance without its specialisation fails to link.
#pragma once

#include <stdint.h>
#include <string.h>

#include <functional>
#include <new>
#include <type_traits>

class TQString;

// How an array instance passes and hands on its elements. The primary
// template serves every type; TQString, the one instance that passes the
// element hook on, has its own below.
template <typename T>
struct TQArrayElementTraits {
    // By value for scalars, by const reference otherwise.
    typedef typename std::conditional<std::is_scalar<T>::value, T, const T&>::type Argument;
    // Whether SetSize (and Add) hand the element hook to the destructions
    // they perform; the other instances accept a hook and ignore it.
    static constexpr bool passesHook = false;
};

template <>
struct TQArrayElementTraits<TQString> {
    typedef TQString Argument;
    static constexpr bool passesHook = true;
};

// Arithmetic shared by the array classes.
namespace TQArrayRule {

// The capacity after growing a full block to hold `needed` elements: the
// grow step, or when that is 0 count / 8 clamped to 4 .. 1024, added to the
// old capacity; never below `needed` and never above INT32_MAX.
inline int32_t GrownCapacity(int32_t needed, int32_t count, int32_t capacity, int32_t growStep)
{
    int32_t step = growStep;
    if (step <= 0) {
        step = count / 8;
        if (step < 4) step = 4;
        if (step > 1024) step = 1024;
    }
    int64_t grown = static_cast<int64_t>(capacity) + step;
    if (grown < needed) grown = needed;
    if (grown > INT32_MAX) grown = INT32_MAX;
    return static_cast<int32_t>(grown);
}

// Bytes of n elements of the given size; 0 when that does not fit the
// address space (the caller then treats it as a refused block).
inline size_t BlockBytes(int32_t n, size_t elementSize)
{
    if (n <= 0) return 0;
    const uint64_t bytes = static_cast<uint64_t>(n) * elementSize;
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX)) return 0;
    return static_cast<size_t>(bytes);
}

// True when [first, first + n) and [blockFirst, blockFirst + blockCount)
// overlap (total pointer order, so unrelated pointers are fine).
template <typename T>
inline bool Overlaps(const T* first, int64_t n, const T* blockFirst, int64_t blockCount)
{
    if (!first || !blockFirst || n <= 0 || blockCount <= 0) return false;
    std::less<const T*> before;
    return before(first, blockFirst + blockCount) && before(blockFirst, first + n);
}

} // namespace TQArrayRule

template <typename T, typename A>
class TQArray;

template <typename T, typename A = typename TQArrayElementTraits<T>::Argument>
class TQArrayBase {
public:
    // The storage record: a block of capacity places, the first count of
    // them constructed. growStep 0 selects the automatic rule.
    struct ArrayStorage {
        T* data;
        int32_t count;
        int32_t capacity;
        int32_t growStep;
    };

    // Sees each element just before SetSize destroys it (TQString instance).
    typedef void (*ElementHook)(A element);
    // Find's comparer: above 0 is a match, below 0 stops the search.
    typedef int32_t (*Comparer)(A value, A element, void* context);

    TQArrayBase() : storage(nullptr) {}
    TQArrayBase(const TQArrayBase&) = delete;
    TQArrayBase& operator=(const TQArrayBase&) = delete;
    virtual ~TQArrayBase() {}

    int32_t GetCount() const { return storage ? storage->count : 0; }
    T* GetData() { return storage ? storage->data : nullptr; }
    const T* GetData() const { return storage ? storage->data : nullptr; }
    // Element i, unchecked: the same as GetData()[i].
    T& operator[](int32_t i) { return storage->data[i]; }
    const T& operator[](int32_t i) const { return storage->data[i]; }
    // The attached record, null while detached.
    const ArrayStorage* GetStorage() const { return storage; }

    // Resizes to count elements (new ones default-constructed, surplus ones
    // destroyed); a negative count reserves room for its magnitude and
    // leaves the array empty. growStep >= 0 replaces the record's grow step.
    // False when the block is refused; the array is then unchanged.
    bool SetSize(int32_t count, int32_t growStep = -1, ElementHook hook = nullptr);
    // Appends a copy of value: its index, or -1.
    int32_t Add(A value, ElementHook hook = nullptr);
    // Inserts one copy (or n copies) of value at index, moving the elements
    // from there up; an index at or past the end grows the array to it, the
    // gap holding default elements. The index, or -1 (n < 1, refused block).
    int32_t InsertAt(int32_t index, A value);
    int32_t InsertAt(int32_t index, A value, int32_t n);
    // Inserts all elements of another array (or n elements from memory) at
    // index. True without change when there is nothing to insert.
    bool InsertArrayAt(int32_t index, const TQArrayBase& other);
    bool InsertRangeAt(int32_t index, const T* source, int32_t n);
    // Removes n elements from index. A negative index counts from the end
    // (count - n, or the last element when n is negative too); a negative n
    // means up to the end. Ranges that do not fit do nothing.
    void RemoveAt(int32_t index, int32_t n = 1);
    // Removes the first element equal to value: its former index, or -1.
    int32_t RemoveValue(A value);
    // This array becomes a copy of other (an empty other empties it).
    TQArrayBase& Assign(const TQArrayBase& other);
    // The same as Assign; false when the block is refused.
    bool Copy(const TQArrayBase& other);
    // Index of the first element equal to value, or with a comparer the
    // first for which it answers above 0 (below 0 ends the search); -1.
    int32_t Find(A value, Comparer comparer = nullptr, void* context = nullptr) const;
    // Index of the first element equal to value, else Add(value).
    int32_t AddUnique(A value);

    // Instance members: each is defined only by the explicit specialisation
    // of the instance that has it (see the top of this file).
    int32_t FindNear(A point) const;
    void Sort();
    int32_t InsertSorted(A value);

    // Empties the array and gives its block back; detaches the record (its
    // grow step survives). The next size change attaches it again.
    virtual void Clear();

protected:
    // Zero the bytes of n places, then default-construct each.
    virtual void ConstructRange(T* first, int32_t n) { ConstructElements(first, n); }
    // For each element, ascending: hook (when given), then its destructor.
    virtual void DestroyRange(T* first, int32_t n, ElementHook hook) { DestroyElements(first, n, hook); }
    // destination[i] = source[i], ascending; a place that is its own source
    // is skipped.
    virtual void CopyRange(T* destination, const T* source, int32_t n) { CopyElements(destination, source, n); }
    // destination[i] = source[n - 1 - i]: the run lands reversed.
    virtual void CopyRangeReverse(T* destination, const T* source, int32_t n) { CopyElementsReverse(destination, source, n); }
    // destination[i] = source[i] for overlapping runs.
    virtual void MoveRange(T* destination, T* source, int32_t n) { MoveElements(destination, source, n); }
    // An uninitialised block, or null.
    virtual void* AllocateStorage(size_t bytes) { return AllocateBlock(bytes); }
    // Gives back a block of AllocateStorage.
    virtual void FreeStorage(void* block) { FreeBlock(block); }
    // Points the record pointer at a record; false when there is none.
    virtual bool AttachStorage() = 0;

    // The element operations of T and the general heap, for the slots above
    // and for records that outlive their array (TQArrayObject).
    static void ConstructElements(T* first, int32_t n);
    static void DestroyElements(T* first, int32_t n, ElementHook hook);
    static void CopyElements(T* destination, const T* source, int32_t n);
    static void CopyElementsReverse(T* destination, const T* source, int32_t n);
    static void MoveElements(T* destination, T* source, int32_t n);
    static void* AllocateBlock(size_t bytes) { return ::operator new[](bytes, std::nothrow); }
    static void FreeBlock(void* block) { ::operator delete[](block); }

    ArrayStorage* storage;

private:
    // A block for n elements through AllocateStorage; null when refused or
    // when n elements do not fit the address space.
    T* AllocateElements(int32_t n);
    // True when value lives in this array's block (it would move or vanish
    // while the array changes).
    bool HoldsElement(const T* value) const;
    int32_t IndexOf(const T& value) const;
    int32_t AppendCopy(const T& value, ElementHook hook);
    int32_t InsertCopies(int32_t index, const T& value, int32_t n);
    // Makes room for m elements at index (moving the tail up, or growing to
    // index + m); false when growing fails.
    bool OpenGap(int32_t index, int32_t m);
    void RemoveRange(int32_t index, int32_t n);
};

// The array with its own inline record.
template <typename T, typename A = typename TQArrayElementTraits<T>::Argument>
class TQArray : public TQArrayBase<T, A> {
public:
    TQArray() : record{nullptr, 0, 0, 0} {}
    // Element copies; a refused block leaves the new array empty.
    TQArray(const TQArray& other) : TQArrayBase<T, A>(), record{nullptr, 0, 0, 0} { this->Copy(other); }
    TQArray& operator=(const TQArray& other)
    {
        this->Assign(other);
        return *this;
    }
    ~TQArray() override { this->Clear(); }

protected:
    bool AttachStorage() override
    {
        this->storage = &record;
        return true;
    }

private:
    typename TQArrayBase<T, A>::ArrayStorage record;
};

// ---------------------------------------------------------------------------
// Element operations

template <typename T, typename A>
void TQArrayBase<T, A>::ConstructElements(T* first, int32_t n)
{
    if (n <= 0) return;
    memset(static_cast<void*>(first), 0, sizeof(T) * static_cast<size_t>(n));
    if (!std::is_trivially_default_constructible<T>::value) {
        for (int32_t i = 0; i < n; ++i) new (static_cast<void*>(first + i)) T();
    }
}

template <typename T, typename A>
void TQArrayBase<T, A>::DestroyElements(T* first, int32_t n, ElementHook hook)
{
    if (n <= 0) return;
    if (!hook && std::is_trivially_destructible<T>::value) return;
    for (int32_t i = 0; i < n; ++i) {
        if (hook) hook(first[i]);
        first[i].~T();
    }
}

template <typename T, typename A>
void TQArrayBase<T, A>::CopyElements(T* destination, const T* source, int32_t n)
{
    if (n <= 0 || destination == source) return;
    if (std::is_trivially_copyable<T>::value) {
        memmove(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T) * static_cast<size_t>(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (destination + i != source + i) destination[i] = source[i];
    }
}

template <typename T, typename A>
void TQArrayBase<T, A>::CopyElementsReverse(T* destination, const T* source, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) destination[i] = source[n - 1 - i];
}

template <typename T, typename A>
void TQArrayBase<T, A>::MoveElements(T* destination, T* source, int32_t n)
{
    if (n <= 0 || destination == source) return;
    if (std::is_trivially_copyable<T>::value) {
        memmove(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T) * static_cast<size_t>(n));
        return;
    }
    if (!std::less<T*>()(source, destination)) {
        for (int32_t i = 0; i < n; ++i) destination[i] = source[i];
    } else {
        for (int32_t i = n - 1; i >= 0; --i) destination[i] = source[i];
    }
}

// ---------------------------------------------------------------------------
// Sizing

template <typename T, typename A>
T* TQArrayBase<T, A>::AllocateElements(int32_t n)
{
    const size_t bytes = TQArrayRule::BlockBytes(n, sizeof(T));
    if (bytes == 0) return nullptr;
    return static_cast<T*>(AllocateStorage(bytes));
}

template <typename T, typename A>
bool TQArrayBase<T, A>::SetSize(int32_t count, int32_t growStep, ElementHook hook)
{
    if (!storage && !AttachStorage()) return false;
    if (!storage) return false;
    ArrayStorage& s = *storage;
    if (growStep >= 0) s.growStep = growStep;
    if (!TQArrayElementTraits<T>::passesHook) hook = nullptr;
    // The magnitude of INT32_MIN does not fit; no block could hold it.
    if (count == INT32_MIN) return false;
    const bool reserveOnly = count < 0;
    const int32_t n = reserveOnly ? -count : count;

    if (n == 0) {
        DestroyRange(s.data, s.count, hook);
        s.count = 0;
        return true;
    }
    if (!s.data) {
        T* block = AllocateElements(n);
        if (!block) return false;
        ConstructRange(block, n);
        s.data = block;
        s.capacity = n;
        s.count = n;
    } else if (n <= s.capacity) {
        if (n > s.count)
            ConstructRange(s.data + s.count, n - s.count);
        else if (n < s.count)
            DestroyRange(s.data + n, s.count - n, hook);
        s.count = n;
    } else {
        const int32_t newCapacity = TQArrayRule::GrownCapacity(n, s.count, s.capacity, s.growStep);
        T* block = AllocateElements(newCapacity);
        if (!block) return false;
        ConstructRange(block, n);
        CopyRange(block, s.data, s.count);
        DestroyRange(s.data, s.count, hook);
        FreeStorage(s.data);
        s.data = block;
        s.count = n;
        s.capacity = newCapacity;
    }
    if (reserveOnly) {
        DestroyRange(s.data, s.count, hook);
        s.count = 0;
    }
    return true;
}

template <typename T, typename A>
void TQArrayBase<T, A>::Clear()
{
    if (!storage) return;
    if (storage->data) {
        DestroyRange(storage->data, storage->count, nullptr);
        FreeStorage(storage->data);
    }
    storage->data = nullptr;
    storage->count = 0;
    storage->capacity = 0;
    storage = nullptr;
}

// ---------------------------------------------------------------------------
// Adding and inserting

template <typename T, typename A>
bool TQArrayBase<T, A>::HoldsElement(const T* value) const
{
    return storage && TQArrayRule::Overlaps(value, 1, static_cast<const T*>(storage->data), storage->capacity);
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::AppendCopy(const T& value, ElementHook hook)
{
    const int32_t index = GetCount();
    if (index == INT32_MAX) return -1;
    if (!SetSize(index + 1, -1, hook)) return -1;
    storage->data[index] = value;
    return index;
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::Add(A value, ElementHook hook)
{
    // An element of this array would move away when the block grows: add a
    // copy of it instead.
    const T& v = value;
    if (HoldsElement(&v)) {
        T copy(v);
        return AppendCopy(copy, hook);
    }
    return AppendCopy(v, hook);
}

template <typename T, typename A>
bool TQArrayBase<T, A>::OpenGap(int32_t index, int32_t m)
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

template <typename T, typename A>
int32_t TQArrayBase<T, A>::InsertCopies(int32_t index, const T& value, int32_t n)
{
    // An element of this array moves (or goes with the old block) when the
    // gap opens: insert copies of a copy of it.
    if (HoldsElement(&value)) {
        T copy(value);
        return InsertCopies(index, copy, n);
    }
    if (!OpenGap(index, n)) return -1;
    for (int32_t i = 0; i < n; ++i) storage->data[index + i] = value;
    return index;
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::InsertAt(int32_t index, A value)
{
    return InsertCopies(index, value, 1);
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::InsertAt(int32_t index, A value, int32_t n)
{
    if (n < 1) return -1;
    return InsertCopies(index, value, n);
}

template <typename T, typename A>
bool TQArrayBase<T, A>::InsertArrayAt(int32_t index, const TQArrayBase& other)
{
    const int32_t m = other.GetCount();
    if (m <= 0) return true;
    // Inserting an array into itself (or into an array sharing its record)
    // would read elements that the gap has just moved: insert a snapshot.
    if (other.storage == storage) {
        TQArray<T, A> snapshot;
        if (!snapshot.Copy(other)) return false;
        return InsertArrayAt(index, snapshot);
    }
    if (!OpenGap(index, m)) return false;
    for (int32_t i = 0; i < m; ++i) {
        T element(other.storage->data[i]);
        storage->data[index + i] = element;
    }
    return true;
}

template <typename T, typename A>
bool TQArrayBase<T, A>::InsertRangeAt(int32_t index, const T* source, int32_t n)
{
    if (!source || n <= 0) return true;
    // A source inside this array's block moves or vanishes when the gap
    // opens: insert a snapshot of it.
    if (storage && TQArrayRule::Overlaps(source, n, static_cast<const T*>(storage->data), storage->capacity)) {
        TQArray<T, A> snapshot;
        if (!snapshot.InsertRangeAt(0, source, n)) return false;
        return InsertArrayAt(index, snapshot);
    }
    if (!OpenGap(index, n)) return false;
    CopyRange(storage->data + index, source, n);
    return true;
}

// ---------------------------------------------------------------------------
// Removing

template <typename T, typename A>
void TQArrayBase<T, A>::RemoveRange(int32_t index, int32_t n)
{
    T* data = storage->data;
    const int32_t count = storage->count;
    DestroyRange(data + index, n, nullptr);
    const int32_t tail = count - index - n;
    if (tail > 0) {
        ConstructRange(data + index, n);
        MoveRange(data + index, data + index + n, tail);
        DestroyRange(data + count - n, n, nullptr);
    }
    storage->count = count - n;
}

template <typename T, typename A>
void TQArrayBase<T, A>::RemoveAt(int32_t index, int32_t n)
{
    if (!storage) return;
    const int32_t count = storage->count;
    if (index < 0) index = (n < 0) ? count - 1 : count - n;
    if (n < 0) n = count - index;
    if (n <= 0 || index < 0 || static_cast<int64_t>(index) + n > count) return;
    RemoveRange(index, n);
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::IndexOf(const T& value) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (storage->data[i] == value) return i;
    }
    return -1;
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::RemoveValue(A value)
{
    const int32_t index = IndexOf(value);
    if (index >= 0) RemoveRange(index, 1);
    return index;
}

// ---------------------------------------------------------------------------
// Copying and searching

template <typename T, typename A>
bool TQArrayBase<T, A>::Copy(const TQArrayBase& other)
{
    const int32_t n = other.GetCount();
    if (!SetSize(n)) return false;
    if (n > 0) CopyRange(storage->data, other.storage->data, n);
    return true;
}

template <typename T, typename A>
TQArrayBase<T, A>& TQArrayBase<T, A>::Assign(const TQArrayBase& other)
{
    Copy(other);
    return *this;
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::Find(A value, Comparer comparer, void* context) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (comparer) {
            const int32_t result = comparer(value, storage->data[i], context);
            if (result > 0) return i;
            if (result < 0) return -1;
        } else if (value == storage->data[i]) {
            return i;
        }
    }
    return -1;
}

template <typename T, typename A>
int32_t TQArrayBase<T, A>::AddUnique(A value)
{
    const int32_t index = IndexOf(value);
    if (index >= 0) return index;
    return Add(value);
}
