// The VM class arrays: growable arrays whose elements are VM value objects
// held in place (VMPoint, VMSize ...), not references.
//
// VMArrayBase<T, ARG> carries the element-independent part (the block, its
// count, capacity and grow step, sizing, ranges, removal, and the unique
// and replace-or-insert forms); VMClassArray<T, ARG> implements what needs
// the element class: copying, sorted insertion, searches, sorts and the
// stream form. T is a VM value class with a default constructor; ARG is
// how callers name an element (a reference to T). Elements are reached and
// passed as pointers to const T.
//
// The operations, their names and their rules are those of the VM value
// arrays (VMValueArray.h), with these differences:
//  - elements are constructed (zeroed, then T's default constructor),
//    copied with T's CopyFrom and destroyed with T's destructor; an
//    element's view always refers to its own storage, so elements are
//    never moved as raw bytes;
//  - InsertSpace does not remake the gap: after the move its elements
//    still hold the values that were there (the caller overwrites them);
//  - RemoveAt with i < 0 removes the last n elements (the last one when n
//    < 0);
//  - InsertSorted and the forms built on it compare keys as signed int32
//    (every other integer-key operation compares them unsigned); the 64-bit
//    forms use int64 keys (callback or ToInt64), the double forms double
//    keys (callback or ToDouble);
//  - ReadFrom leaves the array as it is when the stream has already
//    failed.
//
// For VMPoint and VMSize the default keys are all 0 and the default Compare
// answers 0 for every element, so sorting by them changes nothing; Equals
// compares the numbers, so FindEqual, HasEqual, Remove and AppendUnique
// find a point or size by value.
//
// Stream form (little-endian): int32 count, then each element's stream
// form (a VMPoint array: the count, then count pairs of int32 x, y).
//
// The array is embedded by value in the record that uses it and is never
// shared; it is not a VM value and not reference-counted.
#pragma once

#include <stdint.h>
#include <string.h>

#include <new>

#include "core/containers/TQArray.h"
#include "core/io/TQFile.h"
#include "core/vm/VMArrayAlgorithms.h"
#include "core/vm/VMBase.h"
#include "core/vm/VMIntSeq.h"

namespace vmarray {

// Counted-free copies of n elements of T (CopyFrom), for operations that
// read elements of the array they change.
template <typename T>
class ElementCopies {
public:
    ElementCopies(const T* source, int32_t n) : n_(n)
    {
        if (n <= 0) return;
        const size_t bytes = TQArrayRule::BlockBytes(n, sizeof(T));
        if (bytes == 0) return;
        block_ = static_cast<T*>(::operator new(bytes, std::nothrow));
        if (!block_) return;
        for (int32_t i = 0; i < n; ++i) {
            new (static_cast<void*>(block_ + i)) T();
            block_[i].CopyFrom(source + i);
        }
    }
    ~ElementCopies()
    {
        if (!block_) return;
        for (int32_t i = 0; i < n_; ++i) block_[i].~T();
        ::operator delete(block_);
    }
    ElementCopies(const ElementCopies&) = delete;
    ElementCopies& operator=(const ElementCopies&) = delete;

    bool IsValid() const { return n_ <= 0 || block_ != nullptr; }
    const T* Data() const { return block_; }

private:
    T* block_ = nullptr;
    int32_t n_;
};

} // namespace vmarray

template <typename T, typename ARG = const T&>
class VMArrayBase {
public:
    typedef ARG Argument;
    // Callbacks take the caller's two arguments a1 and a2 unchanged.
    typedef uint32_t (*KeyFunction)(const T* element, void* a1, void* a2);
    typedef int64_t (*Key64Function)(const T* element, void* a1, void* a2);
    typedef double (*DoubleKeyFunction)(const T* element, void* a1, void* a2);
    // (probe, element).
    typedef int32_t (*CompareFunction)(const T* probe, const T* element, void* a1, void* a2);
    // Above 0 a match, below 0 stops, 0 goes on.
    typedef int32_t (*PredicateFunction)(const T* element, void* a1, void* a2);

    VMArrayBase() {}
    VMArrayBase(const VMArrayBase&) = delete;
    VMArrayBase& operator=(const VMArrayBase&) = delete;
    // The derived array destroys the elements while its element handling
    // still exists.
    virtual ~VMArrayBase() {}

    // --- Sizing -------------------------------------------------------------

    // Resizes to |count| elements (new ones default-constructed, surplus
    // ones destroyed); step >= 0 replaces the grow step; a negative count
    // reserves room and leaves the array empty. False when the block is
    // refused (array unchanged).
    virtual bool SetSize(int32_t count, int32_t step = -1);
    // The index of the first of n new elements, or -1.
    virtual int32_t AddSpace(int32_t n, int32_t step = -1);
    // Opens n places at index, moving the elements from there up (the gap
    // keeps the old values); an index at or past the end grows the array to
    // index + n. The index, or -1.
    virtual int32_t InsertSpace(int32_t index, int32_t n, int32_t step = -1);
    virtual int32_t GetLastIndex() const { return count_ - 1; }
    virtual bool IsValidIndex(int32_t i) const { return i >= 0 && i < count_; }
    virtual bool HasEqual(const T* value) const { return FindEqual(value) >= 0; }

    // --- Ranges (to < 0 or past the end: src's last index; from clamped) -----

    virtual int32_t AppendRange(const VMArrayBase* src, int32_t from, int32_t to);
    virtual bool CopyRangeFrom(const VMArrayBase* src, int32_t from, int32_t to);
    virtual bool TakeRangeFrom(VMArrayBase* src, int32_t from, int32_t to);
    // Capacity becomes the count.
    virtual bool FreeExtra();
    // Destroys the elements and frees the block.
    virtual void RemoveAll();

    // --- Adding and removing ----------------------------------------------------

    // The new index, or -1.
    virtual int32_t Append(const T* value) { return SetAt(-1, value) ? count_ - 1 : -1; }
    // The index of an equal element (nothing else happens), else Append.
    virtual int32_t AppendUnique(const T* value, CompareFunction comparison = nullptr, void* a1 = nullptr,
                                 void* a2 = nullptr);
    // RemoveAt of the element FindEqual finds: its index, or -1.
    virtual int32_t Remove(const T* value);
    // Element i (inside the array) CopyFrom value.
    virtual void Replace(int32_t i, const T* value) = 0;
    // i < 0 appends; i >= count grows to i + 1; then Replace.
    virtual bool SetAt(int32_t i, const T* value) = 0;
    virtual bool EnsureIndex(int32_t i);
    virtual int32_t InsertSortedSpace(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr,
                                      void* a1 = nullptr, void* a2 = nullptr) = 0;
    // n copies of value at index; -1 for a null value.
    virtual int32_t InsertAt(int32_t index, const T* value, int32_t n = 1) = 0;
    // A plain array of T; null items or n <= 0: true.
    virtual bool InsertItems(int32_t index, const T* items, int32_t n) = 0;
    virtual bool InsertArray(int32_t index, const VMArrayBase* src) = 0;
    virtual int32_t InsertSorted(const T* value, bool ascending, KeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr) = 0;
    virtual bool InsertSortedAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t InsertSorted64(const T* value, bool ascending, Key64Function keyFunction = nullptr,
                                   void* a1 = nullptr, void* a2 = nullptr) = 0;
    virtual bool InsertSorted64All(const VMArrayBase* src, bool ascending, Key64Function keyFunction = nullptr,
                                   void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t InsertSortedDouble(const T* value, bool ascending, DoubleKeyFunction keyFunction = nullptr,
                                       void* a1 = nullptr, void* a2 = nullptr) = 0;
    virtual bool InsertSortedDoubleAll(const VMArrayBase* src, bool ascending,
                                       DoubleKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                                       void* a2 = nullptr);
    // The index of an equal element, else InsertAt (index, value, n).
    virtual int32_t InsertUnique(int32_t index, const T* value, int32_t n, CompareFunction comparison = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    virtual bool InsertUniqueAll(int32_t index, const VMArrayBase* src, CompareFunction comparison = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t InsertSortedUnique(const T* value, bool ascending, KeyFunction keyFunction, void* a1, void* a2,
                                       CompareFunction comparison = nullptr, void* a3 = nullptr, void* a4 = nullptr);
    virtual bool InsertSortedUniqueAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction, void* a1,
                                       void* a2, CompareFunction comparison = nullptr, void* a3 = nullptr,
                                       void* a4 = nullptr);
    virtual int32_t InsertSorted64Unique(const T* value, bool ascending, Key64Function keyFunction, void* a1,
                                         void* a2, CompareFunction comparison = nullptr, void* a3 = nullptr,
                                         void* a4 = nullptr);
    virtual bool InsertSorted64UniqueAll(const VMArrayBase* src, bool ascending, Key64Function keyFunction,
                                         void* a1, void* a2, CompareFunction comparison = nullptr,
                                         void* a3 = nullptr, void* a4 = nullptr);
    virtual int32_t InsertSortedDoubleUnique(const T* value, bool ascending, DoubleKeyFunction keyFunction,
                                             void* a1, void* a2, CompareFunction comparison = nullptr,
                                             void* a3 = nullptr, void* a4 = nullptr);
    virtual bool InsertSortedDoubleUniqueAll(const VMArrayBase* src, bool ascending, DoubleKeyFunction keyFunction,
                                             void* a1, void* a2, CompareFunction comparison = nullptr,
                                             void* a3 = nullptr, void* a4 = nullptr);
    // An equal element is replaced (Replace) and its index answered;
    // otherwise InsertAt.
    virtual int32_t ReplaceOrInsert(int32_t index, const T* value, int32_t n, CompareFunction comparison = nullptr,
                                    void* a1 = nullptr, void* a2 = nullptr);
    virtual bool ReplaceOrInsertAll(int32_t index, const VMArrayBase* src, CompareFunction comparison = nullptr,
                                    void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t ReplaceOrInsertSorted(const T* value, bool ascending, KeyFunction keyFunction, void* a1,
                                          void* a2, CompareFunction comparison = nullptr, void* a3 = nullptr,
                                          void* a4 = nullptr);
    virtual bool ReplaceOrInsertSortedAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction, void* a1,
                                          void* a2, CompareFunction comparison = nullptr, void* a3 = nullptr,
                                          void* a4 = nullptr);
    virtual int32_t ReplaceOrInsertSorted64(const T* value, bool ascending, Key64Function keyFunction, void* a1,
                                            void* a2, CompareFunction comparison = nullptr, void* a3 = nullptr,
                                            void* a4 = nullptr);
    virtual bool ReplaceOrInsertSorted64All(const VMArrayBase* src, bool ascending, Key64Function keyFunction,
                                            void* a1, void* a2, CompareFunction comparison = nullptr,
                                            void* a3 = nullptr, void* a4 = nullptr);
    virtual int32_t ReplaceOrInsertSortedDouble(const T* value, bool ascending, DoubleKeyFunction keyFunction,
                                                void* a1, void* a2, CompareFunction comparison = nullptr,
                                                void* a3 = nullptr, void* a4 = nullptr);
    virtual bool ReplaceOrInsertSortedDoubleAll(const VMArrayBase* src, bool ascending,
                                                DoubleKeyFunction keyFunction, void* a1, void* a2,
                                                CompareFunction comparison = nullptr, void* a3 = nullptr,
                                                void* a4 = nullptr);

    // --- Moving -------------------------------------------------------------

    // The n elements at src are copied over those at dst (overlap safe), n
    // cut to count - dst; nothing unless n > 0, dst != src, 0 <= dst <
    // count, src >= 0 and src + n <= count.
    virtual void MoveElements(int32_t dst, int32_t src, int32_t n);
    // i < 0 removes the last n elements (the last one when n < 0); n < 0
    // means to the end; nothing when n == 0 or the range does not fit.
    virtual void RemoveAt(int32_t i, int32_t n = 1);
    // Nothing when to == from or either is outside.
    virtual void MoveTo(int32_t to, int32_t from) = 0;
    virtual void Swap(int32_t i, int32_t j) = 0;

    // --- Searching (-1 or null when nothing matches) ------------------------------

    virtual int32_t FindIf(PredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const = 0;
    virtual int32_t FindIfReverse(PredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const = 0;
    // From index after + 1 (0 when after < 0).
    virtual int32_t FindByKey(uint32_t key, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr, int32_t after = -1) const = 0;
    virtual int32_t FindSorted(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                               void* a2 = nullptr) const = 0;
    virtual int32_t BinarySearch(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr) const = 0;
    virtual int32_t FindByKey64(int64_t key, Key64Function keyFunction = nullptr, void* a1 = nullptr,
                                void* a2 = nullptr) const = 0;
    virtual int32_t FindByDouble(double x, DoubleKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                                 void* a2 = nullptr) const = 0;
    // comparison (v, e) == 0, or v Compare e == 0.
    virtual int32_t FindByCompare(const T* value, CompareFunction comparison = nullptr, void* a1 = nullptr,
                                  void* a2 = nullptr) const = 0;
    // comparison (v, e) > 0 (< 0 stops), or v Equals e.
    virtual int32_t FindEqual(const T* value, CompareFunction comparison = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr) const = 0;
    virtual T* GetByKey(uint32_t key, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                        void* a2 = nullptr) const
    {
        const int32_t i = FindByKey(key, keyFunction, a1, a2, -1);
        return i >= 0 ? data_ + i : nullptr;
    }

    // --- Sorting (selection sorts of from .. to, to < 0: the last index) ------

    virtual bool SortByCompare(bool ascending, CompareFunction comparison = nullptr, void* a1 = nullptr,
                               void* a2 = nullptr, int32_t from = 0, int32_t to = -1) = 0;
    virtual bool SortByKey(bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr, void* a2 = nullptr,
                           int32_t from = 0, int32_t to = -1) = 0;
    virtual bool SortByKey64(bool ascending, Key64Function keyFunction = nullptr, void* a1 = nullptr,
                             void* a2 = nullptr, int32_t from = 0, int32_t to = -1) = 0;
    virtual bool SortByDouble(bool ascending, DoubleKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr, int32_t from = 0, int32_t to = -1) = 0;

    // --- Stream form --------------------------------------------------------------

    virtual void ReadFrom(TQFile* stream) = 0;
    virtual bool WriteTo(TQFile* stream) const = 0;

    // --- Elements -----------------------------------------------------------------

    // No range check.
    virtual T* ElementAt(int32_t i) const = 0;
    virtual T* GetData() const = 0;
    // The array must not be empty.
    virtual T* GetLast() const = 0;

    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetGrowStep() const { return growStep_; }

protected:
    // The n places from block + i zeroed and default-constructed.
    virtual void ConstructRange(T* block, int32_t i, int32_t n)
    {
        if (n <= 0) return;
        memset(static_cast<void*>(block + i), 0, sizeof(T) * static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) new (static_cast<void*>(block + i + k)) T();
    }
    // Each element's destructor (nothing is freed).
    virtual void DestroyRange(T* block, int32_t i, int32_t n)
    {
        for (int32_t k = 0; k < n; ++k) block[i + k].~T();
    }
    // dst element CopyFrom src element, forward.
    virtual void CopyRange(T* dst, int32_t di, const T* src, int32_t si, int32_t n) = 0;
    // The same, from the last element down when si < di in one block.
    virtual void MoveRange(T* dst, int32_t di, const T* src, int32_t si, int32_t n) = 0;
    virtual void* AllocateStorage(size_t bytes) { return ::operator new(bytes, std::nothrow); }
    virtual void FreeStorage(void* block) { ::operator delete(block); }

    // Runs each (element) over src's elements, through copies when src is
    // this array; false at the first false answer.
    template <typename Each>
    bool ForEachElement(const VMArrayBase* src, Each each)
    {
        if (!src) return true;
        const int32_t n = src->count_;
        if (src != this) {
            for (int32_t i = 0; i < n; ++i) {
                if (!each(src->data_ + i)) return false;
            }
            return true;
        }
        vmarray::ElementCopies<T> copies(src->data_, n);
        if (!copies.IsValid()) return false;
        for (int32_t i = 0; i < n; ++i) {
            if (!each(copies.Data() + i)) return false;
        }
        return true;
    }
    // Clamps a range of src: false when nothing is in it.
    static bool ClampRange(const VMArrayBase* src, int32_t& from, int32_t& to)
    {
        const int32_t n = src ? src->count_ : 0;
        if (to < 0 || to >= n) to = n - 1;
        if (from < 0) from = 0;
        if (from > n) from = n;
        return n > 0 && from <= to;
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growStep_ = 0;
};

template <typename T, typename ARG = const T&>
class VMClassArray : public VMArrayBase<T, ARG> {
    typedef VMArrayBase<T, ARG> Base;

public:
    typedef typename Base::KeyFunction KeyFunction;
    typedef typename Base::Key64Function Key64Function;
    typedef typename Base::DoubleKeyFunction DoubleKeyFunction;
    typedef typename Base::CompareFunction CompareFunction;
    typedef typename Base::PredicateFunction PredicateFunction;

    VMClassArray() {}
    // Destroys the elements and frees the block.
    ~VMClassArray() override { this->RemoveAll(); }

    void Replace(int32_t i, const T* value) override { this->data_[i].CopyFrom(value); }
    bool SetAt(int32_t i, const T* value) override;
    int32_t InsertSortedSpace(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr) override;
    int32_t InsertAt(int32_t index, const T* value, int32_t n = 1) override;
    bool InsertItems(int32_t index, const T* items, int32_t n) override;
    bool InsertArray(int32_t index, const Base* src) override
    {
        return src ? InsertItems(index, src->GetData(), src->GetCount()) : true;
    }
    int32_t InsertSorted(const T* value, bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                         void* a2 = nullptr) override;
    int32_t InsertSorted64(const T* value, bool ascending, Key64Function keyFunction = nullptr, void* a1 = nullptr,
                           void* a2 = nullptr) override;
    int32_t InsertSortedDouble(const T* value, bool ascending, DoubleKeyFunction keyFunction = nullptr,
                               void* a1 = nullptr, void* a2 = nullptr) override;
    void MoveTo(int32_t to, int32_t from) override;
    void Swap(int32_t i, int32_t j) override;
    int32_t FindIf(PredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const override;
    int32_t FindIfReverse(PredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const override;
    int32_t FindByKey(uint32_t key, KeyFunction keyFunction = nullptr, void* a1 = nullptr, void* a2 = nullptr,
                      int32_t after = -1) const override;
    int32_t FindSorted(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                       void* a2 = nullptr) const override;
    int32_t BinarySearch(uint32_t key, bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr,
                         void* a2 = nullptr) const override;
    int32_t FindByKey64(int64_t key, Key64Function keyFunction = nullptr, void* a1 = nullptr,
                        void* a2 = nullptr) const override;
    int32_t FindByDouble(double x, DoubleKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                         void* a2 = nullptr) const override;
    int32_t FindByCompare(const T* value, CompareFunction comparison = nullptr, void* a1 = nullptr,
                          void* a2 = nullptr) const override;
    int32_t FindEqual(const T* value, CompareFunction comparison = nullptr, void* a1 = nullptr,
                      void* a2 = nullptr) const override;
    bool SortByCompare(bool ascending, CompareFunction comparison = nullptr, void* a1 = nullptr, void* a2 = nullptr,
                       int32_t from = 0, int32_t to = -1) override;
    bool SortByKey(bool ascending, KeyFunction keyFunction = nullptr, void* a1 = nullptr, void* a2 = nullptr,
                   int32_t from = 0, int32_t to = -1) override;
    bool SortByKey64(bool ascending, Key64Function keyFunction = nullptr, void* a1 = nullptr, void* a2 = nullptr,
                     int32_t from = 0, int32_t to = -1) override;
    bool SortByDouble(bool ascending, DoubleKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                      void* a2 = nullptr, int32_t from = 0, int32_t to = -1) override;
    // An already failed stream: the array stays as it is and nothing is
    // read. Otherwise an int32 count (negative: the stream fails, the array
    // stays), then the elements, each reading itself while the stream is
    // good. Elements are made as the stream delivers them, a bounded block
    // at a time, so a count the stream cannot back costs a failed read,
    // not memory; after a failure the array holds the elements up to the
    // one that failed.
    void ReadFrom(TQFile* stream) override;
    // int32 count, then each element's WriteTo while the writes succeed.
    bool WriteTo(TQFile* stream) const override;
    T* ElementAt(int32_t i) const override { return this->data_ + i; }
    T* GetData() const override { return this->data_; }
    T* GetLast() const override { return this->data_ + this->count_ - 1; }

protected:
    void CopyRange(T* dst, int32_t di, const T* src, int32_t si, int32_t n) override
    {
        for (int32_t k = 0; k < n; ++k) dst[di + k].CopyFrom(src + si + k);
    }
    void MoveRange(T* dst, int32_t di, const T* src, int32_t si, int32_t n) override
    {
        if (dst != src || si >= di) {
            CopyRange(dst, di, src, si, n);
            return;
        }
        for (int32_t k = n - 1; k >= 0; --k) dst[di + k].CopyFrom(src + si + k);
    }

private:
    // Entries read ahead of the stream's data: see ReadFrom.
    static const int32_t kReadBlock = 256;

    uint32_t KeyOf(const T* e, KeyFunction f, void* a1, void* a2) const { return f ? f(e, a1, a2) : e->GetHash(); }
    int64_t Key64Of(const T* e, Key64Function f, void* a1, void* a2) const
    {
        return f ? f(e, a1, a2) : e->ToInt64();
    }
    double DoubleKeyOf(const T* e, DoubleKeyFunction f, void* a1, void* a2) const
    {
        return f ? f(e, a1, a2) : e->ToDouble();
    }
    int32_t InsertAtPlace(int32_t index, const T* value)
    {
        return index >= this->count_ ? this->Append(value) : InsertAt(index, value, 1);
    }
    template <typename Selects>
    bool Sort(int32_t from, int32_t to, Selects selects)
    {
        if (to < 0) to = this->count_ - 1;
        if (from < 0 || to >= this->count_ || from >= to) return false;
        return vmarray::SelectionSort(from, to, selects, [this](int32_t i, int32_t j) { Swap(i, j); });
    }
};

// ---------------------------------------------------------------------------
// VMArrayBase
// ---------------------------------------------------------------------------

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::SetSize(int32_t count, int32_t step)
{
    if (step >= 0) growStep_ = step;
    // The magnitude of INT32_MIN does not fit; no block could hold it.
    if (count == INT32_MIN) return false;
    const bool reserveOnly = count < 0;
    const int32_t n = reserveOnly ? -count : count;
    if (n == 0) {
        DestroyRange(data_, 0, count_);
        count_ = 0;
        return true;
    }
    if (n > capacity_) {
        const int32_t newCapacity = data_ ? TQArrayRule::GrownCapacity(n, count_, capacity_, growStep_) : n;
        const size_t bytes = TQArrayRule::BlockBytes(newCapacity, sizeof(T));
        if (bytes == 0) return false;
        T* block = static_cast<T*>(AllocateStorage(bytes));
        if (!block) return false;
        // Elements hold views on their own storage: they are copied into
        // new elements, never moved as bytes.
        ConstructRange(block, 0, count_);
        CopyRange(block, 0, data_, 0, count_);
        DestroyRange(data_, 0, count_);
        if (data_) FreeStorage(data_);
        data_ = block;
        capacity_ = newCapacity;
    }
    if (reserveOnly) {
        DestroyRange(data_, 0, count_);
        count_ = 0;
        return true;
    }
    if (n > count_) ConstructRange(data_, count_, n - count_);
    else if (n < count_) DestroyRange(data_, n, count_ - n);
    count_ = n;
    return true;
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::AddSpace(int32_t n, int32_t step)
{
    const int32_t former = count_;
    if (n < 0 || static_cast<int64_t>(former) + n > INT32_MAX) return -1;
    return SetSize(former + n, step) ? former : -1;
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::InsertSpace(int32_t index, int32_t n, int32_t step)
{
    if (n < 1 || index < 0) return -1;
    if (step >= 0) growStep_ = step;
    const int32_t former = count_;
    if (index < former) {
        if (static_cast<int64_t>(former) + n > INT32_MAX || !SetSize(former + n)) return -1;
        MoveRange(data_, index + n, data_, index, former - index);
        return index;
    }
    if (static_cast<int64_t>(index) + n > INT32_MAX || !SetSize(index + n)) return -1;
    return index;
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::AppendRange(const VMArrayBase* src, int32_t from, int32_t to)
{
    const int32_t former = count_;
    if (!ClampRange(src, from, to)) return former;
    const int32_t n = to - from + 1;
    if (static_cast<int64_t>(former) + n > INT32_MAX || !SetSize(former + n)) return -1;
    // src's block is read after the growth: it may be this block.
    CopyRange(data_, former, src->data_, from, n);
    return former;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::CopyRangeFrom(const VMArrayBase* src, int32_t from, int32_t to)
{
    if (!ClampRange(src, from, to)) return SetSize(0);
    const int32_t n = to - from + 1;
    if (src == this) {
        RemoveAt(to + 1, count_ - (to + 1));
        if (from > 0) RemoveAt(0, from);
        return true;
    }
    if (!SetSize(n)) return false;
    CopyRange(data_, 0, src->data_, from, n);
    return true;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::TakeRangeFrom(VMArrayBase* src, int32_t from, int32_t to)
{
    const int32_t n = src ? src->count_ : 0;
    if (to < 0 || to >= n) to = n - 1;
    if (from > to) from = to;
    if (from < 0) from = 0;
    if (!CopyRangeFrom(src, from, to)) return false;
    if (src && to >= from) src->RemoveAt(from, to - from + 1);
    return true;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::FreeExtra()
{
    if (count_ == capacity_) return true;
    if (count_ == 0) {
        if (data_) FreeStorage(data_);
        data_ = nullptr;
        capacity_ = 0;
        return true;
    }
    const size_t bytes = TQArrayRule::BlockBytes(count_, sizeof(T));
    T* block = bytes ? static_cast<T*>(AllocateStorage(bytes)) : nullptr;
    if (!block) return false;
    ConstructRange(block, 0, count_);
    CopyRange(block, 0, data_, 0, count_);
    DestroyRange(data_, 0, count_);
    FreeStorage(data_);
    data_ = block;
    capacity_ = count_;
    return true;
}

template <typename T, typename ARG>
void VMArrayBase<T, ARG>::RemoveAll()
{
    DestroyRange(data_, 0, count_);
    count_ = 0;
    if (data_) FreeStorage(data_);
    data_ = nullptr;
    capacity_ = 0;
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::AppendUnique(const T* value, CompareFunction comparison, void* a1, void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    return i >= 0 ? i : Append(value);
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::Remove(const T* value)
{
    const int32_t i = FindEqual(value);
    if (i >= 0) RemoveAt(i, 1);
    return i;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::EnsureIndex(int32_t i)
{
    if (i < 0) return count_ < INT32_MAX && SetSize(count_ + 1);
    if (i < count_) return true;
    return i < INT32_MAX && SetSize(i + 1);
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSortedAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction, void* a1,
                                          void* a2)
{
    return ForEachElement(src, [&](const T* e) { return InsertSorted(e, ascending, keyFunction, a1, a2) >= 0; });
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSorted64All(const VMArrayBase* src, bool ascending, Key64Function keyFunction,
                                            void* a1, void* a2)
{
    return ForEachElement(src, [&](const T* e) { return InsertSorted64(e, ascending, keyFunction, a1, a2) >= 0; });
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSortedDoubleAll(const VMArrayBase* src, bool ascending,
                                                DoubleKeyFunction keyFunction, void* a1, void* a2)
{
    return ForEachElement(src,
                          [&](const T* e) { return InsertSortedDouble(e, ascending, keyFunction, a1, a2) >= 0; });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::InsertUnique(int32_t index, const T* value, int32_t n, CompareFunction comparison,
                                          void* a1, void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    return i >= 0 ? i : InsertAt(index, value, n);
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertUniqueAll(int32_t index, const VMArrayBase* src, CompareFunction comparison,
                                          void* a1, void* a2)
{
    return ForEachElement(src, [&](const T* e) {
        if (FindEqual(e, comparison, a1, a2) >= 0) return true;
        if (InsertAt(index, e, 1) < 0) return false;
        ++index;
        return true;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::InsertSortedUnique(const T* value, bool ascending, KeyFunction keyFunction, void* a1,
                                                void* a2, CompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    return i >= 0 ? i : InsertSorted(value, ascending, keyFunction, a1, a2);
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSortedUniqueAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction,
                                                void* a1, void* a2, CompareFunction comparison, void* a3, void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return InsertSortedUnique(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::InsertSorted64Unique(const T* value, bool ascending, Key64Function keyFunction,
                                                  void* a1, void* a2, CompareFunction comparison, void* a3,
                                                  void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    return i >= 0 ? i : InsertSorted64(value, ascending, keyFunction, a1, a2);
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSorted64UniqueAll(const VMArrayBase* src, bool ascending, Key64Function keyFunction,
                                                  void* a1, void* a2, CompareFunction comparison, void* a3,
                                                  void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return InsertSorted64Unique(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::InsertSortedDoubleUnique(const T* value, bool ascending, DoubleKeyFunction keyFunction,
                                                      void* a1, void* a2, CompareFunction comparison, void* a3,
                                                      void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    return i >= 0 ? i : InsertSortedDouble(value, ascending, keyFunction, a1, a2);
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::InsertSortedDoubleUniqueAll(const VMArrayBase* src, bool ascending,
                                                      DoubleKeyFunction keyFunction, void* a1, void* a2,
                                                      CompareFunction comparison, void* a3, void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return InsertSortedDoubleUnique(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::ReplaceOrInsert(int32_t index, const T* value, int32_t n, CompareFunction comparison,
                                             void* a1, void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    if (i < 0) return InsertAt(index, value, n);
    Replace(i, value);
    return i;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::ReplaceOrInsertAll(int32_t index, const VMArrayBase* src, CompareFunction comparison,
                                             void* a1, void* a2)
{
    return ForEachElement(src, [&](const T* e) {
        const int32_t i = FindEqual(e, comparison, a1, a2);
        if (i >= 0) {
            Replace(i, e);
            return true;
        }
        if (InsertAt(index, e, 1) < 0) return false;
        ++index;
        return true;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::ReplaceOrInsertSorted(const T* value, bool ascending, KeyFunction keyFunction, void* a1,
                                                   void* a2, CompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i < 0) return InsertSorted(value, ascending, keyFunction, a1, a2);
    Replace(i, value);
    return i;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::ReplaceOrInsertSortedAll(const VMArrayBase* src, bool ascending, KeyFunction keyFunction,
                                                   void* a1, void* a2, CompareFunction comparison, void* a3,
                                                   void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return ReplaceOrInsertSorted(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::ReplaceOrInsertSorted64(const T* value, bool ascending, Key64Function keyFunction,
                                                     void* a1, void* a2, CompareFunction comparison, void* a3,
                                                     void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i < 0) return InsertSorted64(value, ascending, keyFunction, a1, a2);
    Replace(i, value);
    return i;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::ReplaceOrInsertSorted64All(const VMArrayBase* src, bool ascending,
                                                     Key64Function keyFunction, void* a1, void* a2,
                                                     CompareFunction comparison, void* a3, void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return ReplaceOrInsertSorted64(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
int32_t VMArrayBase<T, ARG>::ReplaceOrInsertSortedDouble(const T* value, bool ascending,
                                                         DoubleKeyFunction keyFunction, void* a1, void* a2,
                                                         CompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i < 0) return InsertSortedDouble(value, ascending, keyFunction, a1, a2);
    Replace(i, value);
    return i;
}

template <typename T, typename ARG>
bool VMArrayBase<T, ARG>::ReplaceOrInsertSortedDoubleAll(const VMArrayBase* src, bool ascending,
                                                         DoubleKeyFunction keyFunction, void* a1, void* a2,
                                                         CompareFunction comparison, void* a3, void* a4)
{
    return ForEachElement(src, [&](const T* e) {
        return ReplaceOrInsertSortedDouble(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

template <typename T, typename ARG>
void VMArrayBase<T, ARG>::MoveElements(int32_t dst, int32_t src, int32_t n)
{
    if (n <= 0 || dst == src || dst < 0) return;
    if (dst >= count_ || src < 0 || static_cast<int64_t>(src) + n > count_) return;
    if (n > count_ - dst) n = count_ - dst;
    MoveRange(data_, dst, data_, src, n);
}

template <typename T, typename ARG>
void VMArrayBase<T, ARG>::RemoveAt(int32_t i, int32_t n)
{
    if (i < 0) {
        if (n < 0) {
            i = count_ - 1;
            n = 1;
        } else {
            i = count_ - n;
        }
    } else if (n < 0) {
        n = count_ - i;
    }
    if (n <= 0 || i < 0 || static_cast<int64_t>(i) + n > count_) return;
    const int32_t tail = count_ - (i + n);
    MoveRange(data_, i, data_, i + n, tail);
    SetSize(count_ - n);
}

// ---------------------------------------------------------------------------
// VMClassArray
// ---------------------------------------------------------------------------

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::SetAt(int32_t i, const T* value)
{
    if (i < 0) i = this->count_;
    if (i >= this->count_) {
        if (i == INT32_MAX) return false;
        // value may be an element of this array, which moves when it grows.
        T copy;
        copy.CopyFrom(value);
        if (!this->SetSize(i + 1)) return false;
        Replace(i, &copy);
        return true;
    }
    Replace(i, value);
    return true;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::InsertSortedSpace(uint32_t key, bool ascending, KeyFunction keyFunction, void* a1,
                                                void* a2)
{
    const vmarray::SortedPlace place =
        vmarray::FindSortedPlace(this->count_, static_cast<int64_t>(key), ascending, [&](int32_t i) {
            return static_cast<int64_t>(KeyOf(this->data_ + i, keyFunction, a1, a2));
        });
    if (place.scanned && place.equalKey) return place.index;
    if (place.index >= this->count_) return this->AddSpace(1);
    return this->InsertSpace(place.index, 1);
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::InsertAt(int32_t index, const T* value, int32_t n)
{
    if (!value) return -1;
    T copy;
    copy.CopyFrom(value);
    if (this->InsertSpace(index, n) < 0) return -1;
    for (int32_t k = 0; k < n; ++k) this->data_[index + k].CopyFrom(&copy);
    return index;
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::InsertItems(int32_t index, const T* items, int32_t n)
{
    if (!items || n <= 0) return true;
    if (index < 0) return false;
    // Items inside this array's block would move with it.
    if (TQArrayRule::Overlaps(items, n, static_cast<const T*>(this->data_), this->capacity_)) {
        vmarray::ElementCopies<T> copies(items, n);
        if (!copies.IsValid()) return false;
        return InsertItems(index, copies.Data(), n);
    }
    if (this->InsertSpace(index, n) < 0) return false;
    this->CopyRange(this->data_, index, items, 0, n);
    return true;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::InsertSorted(const T* value, bool ascending, KeyFunction keyFunction, void* a1,
                                           void* a2)
{
    if (!value) return -1;
    // Signed 32-bit keys here.
    auto key = [&](const T* e) { return static_cast<int64_t>(static_cast<int32_t>(KeyOf(e, keyFunction, a1, a2))); };
    const vmarray::SortedPlace place = vmarray::FindSortedPlace(this->count_, key(value), ascending,
                                                                [&](int32_t i) { return key(this->data_ + i); });
    return InsertAtPlace(place.index, value);
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::InsertSorted64(const T* value, bool ascending, Key64Function keyFunction, void* a1,
                                             void* a2)
{
    if (!value) return -1;
    const vmarray::SortedPlace place =
        vmarray::FindSortedPlace(this->count_, Key64Of(value, keyFunction, a1, a2), ascending,
                                 [&](int32_t i) { return Key64Of(this->data_ + i, keyFunction, a1, a2); });
    return InsertAtPlace(place.index, value);
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::InsertSortedDouble(const T* value, bool ascending, DoubleKeyFunction keyFunction,
                                                 void* a1, void* a2)
{
    if (!value) return -1;
    const vmarray::SortedPlace place =
        vmarray::FindSortedPlace(this->count_, DoubleKeyOf(value, keyFunction, a1, a2), ascending,
                                 [&](int32_t i) { return DoubleKeyOf(this->data_ + i, keyFunction, a1, a2); });
    return InsertAtPlace(place.index, value);
}

template <typename T, typename ARG>
void VMClassArray<T, ARG>::MoveTo(int32_t to, int32_t from)
{
    const int32_t n = this->count_;
    if (to == from || to < 0 || from < 0 || to >= n || from >= n) return;
    T moving;
    moving.CopyFrom(this->data_ + from);
    if (from < to) this->MoveRange(this->data_, from, this->data_, from + 1, to - from);
    else this->MoveRange(this->data_, to + 1, this->data_, to, from - to);
    this->data_[to].CopyFrom(&moving);
}

template <typename T, typename ARG>
void VMClassArray<T, ARG>::Swap(int32_t i, int32_t j)
{
    const int32_t n = this->count_;
    if (i == j || i < 0 || j < 0 || i >= n || j >= n) return;
    T held;
    held.CopyFrom(this->data_ + i);
    this->data_[i].CopyFrom(this->data_ + j);
    this->data_[j].CopyFrom(&held);
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindIf(PredicateFunction predicate, void* a1, void* a2) const
{
    if (!predicate) return -1;
    for (int32_t i = 0; i < this->count_; ++i) {
        const int32_t answer = predicate(this->data_ + i, a1, a2);
        if (answer > 0) return i;
        if (answer < 0) return -1;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindIfReverse(PredicateFunction predicate, void* a1, void* a2) const
{
    if (!predicate) return -1;
    for (int32_t i = this->count_ - 1; i >= 0; --i) {
        const int32_t answer = predicate(this->data_ + i, a1, a2);
        if (answer > 0) return i;
        if (answer < 0) return -1;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindByKey(uint32_t key, KeyFunction keyFunction, void* a1, void* a2,
                                        int32_t after) const
{
    const int32_t start = after < 0 ? 0 : (after == INT32_MAX ? this->count_ : after + 1);
    for (int32_t i = start; i < this->count_; ++i) {
        if (KeyOf(this->data_ + i, keyFunction, a1, a2) == key) return i;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindSorted(uint32_t key, bool ascending, KeyFunction keyFunction, void* a1,
                                         void* a2) const
{
    return vmarray::FindSortedIndex(this->count_, static_cast<int64_t>(key), ascending, [&](int32_t i) {
        return static_cast<int64_t>(KeyOf(this->data_ + i, keyFunction, a1, a2));
    });
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::BinarySearch(uint32_t key, bool ascending, KeyFunction keyFunction, void* a1,
                                           void* a2) const
{
    return vmarray::BinarySearchIndex(this->count_, static_cast<int64_t>(key), ascending, [&](int32_t i) {
        return static_cast<int64_t>(KeyOf(this->data_ + i, keyFunction, a1, a2));
    });
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindByKey64(int64_t key, Key64Function keyFunction, void* a1, void* a2) const
{
    for (int32_t i = 0; i < this->count_; ++i) {
        if (Key64Of(this->data_ + i, keyFunction, a1, a2) == key) return i;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindByDouble(double x, DoubleKeyFunction keyFunction, void* a1, void* a2) const
{
    for (int32_t i = 0; i < this->count_; ++i) {
        if (DoubleKeyOf(this->data_ + i, keyFunction, a1, a2) == x) return i;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindByCompare(const T* value, CompareFunction comparison, void* a1, void* a2) const
{
    if (!value) return -1;
    for (int32_t i = 0; i < this->count_; ++i) {
        const T* e = this->data_ + i;
        if ((comparison ? comparison(value, e, a1, a2) : value->Compare(e)) == 0) return i;
    }
    return -1;
}

template <typename T, typename ARG>
int32_t VMClassArray<T, ARG>::FindEqual(const T* value, CompareFunction comparison, void* a1, void* a2) const
{
    if (!value) return -1;
    for (int32_t i = 0; i < this->count_; ++i) {
        const T* e = this->data_ + i;
        if (comparison) {
            const int32_t answer = comparison(value, e, a1, a2);
            if (answer > 0) return i;
            if (answer < 0) return -1;
        } else if (value->Equals(e)) {
            return i;
        }
    }
    return -1;
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::SortByCompare(bool ascending, CompareFunction comparison, void* a1, void* a2,
                                         int32_t from, int32_t to)
{
    return Sort(from, to, [&](int32_t best, int32_t j) {
        const T* b = this->data_ + best;
        const T* e = this->data_ + j;
        const int32_t answer = comparison ? comparison(b, e, a1, a2) : b->Compare(e);
        return ascending ? answer > 0 : answer < 0;
    });
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::SortByKey(bool ascending, KeyFunction keyFunction, void* a1, void* a2, int32_t from,
                                     int32_t to)
{
    return Sort(from, to, [&](int32_t best, int32_t j) {
        const uint32_t kb = KeyOf(this->data_ + best, keyFunction, a1, a2);
        const uint32_t kj = KeyOf(this->data_ + j, keyFunction, a1, a2);
        return ascending ? kj < kb : kj > kb;
    });
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::SortByKey64(bool ascending, Key64Function keyFunction, void* a1, void* a2, int32_t from,
                                       int32_t to)
{
    return Sort(from, to, [&](int32_t best, int32_t j) {
        const int64_t kb = Key64Of(this->data_ + best, keyFunction, a1, a2);
        const int64_t kj = Key64Of(this->data_ + j, keyFunction, a1, a2);
        return ascending ? kj < kb : kj > kb;
    });
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::SortByDouble(bool ascending, DoubleKeyFunction keyFunction, void* a1, void* a2,
                                        int32_t from, int32_t to)
{
    return Sort(from, to, [&](int32_t best, int32_t j) {
        const double kb = DoubleKeyOf(this->data_ + best, keyFunction, a1, a2);
        const double kj = DoubleKeyOf(this->data_ + j, keyFunction, a1, a2);
        return ascending ? kj < kb : kj > kb;
    });
}

template <typename T, typename ARG>
void VMClassArray<T, ARG>::ReadFrom(TQFile* stream)
{
    if (!stream || !stream->GetReadStatus()) return;
    const int32_t n = stream->ReadInt32(0);
    if (!stream->GetReadStatus()) {
        this->SetSize(0);
        return;
    }
    if (n < 0) {
        stream->SetReadStatus(false);
        return;
    }
    if (!this->SetSize(n < kReadBlock ? n : kReadBlock)) {
        stream->SetReadStatus(false);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (i == this->count_) {
            const int32_t block = i > kReadBlock ? i : kReadBlock;
            const int32_t more = n - i < block ? n - i : block;
            if (!this->SetSize(i + more)) {
                stream->SetReadStatus(false);
                return;
            }
        }
        this->data_[i].ReadFrom(stream);
        if (!stream->GetReadStatus()) {
            this->SetSize(i + 1);
            return;
        }
    }
}

template <typename T, typename ARG>
bool VMClassArray<T, ARG>::WriteTo(TQFile* stream) const
{
    if (!stream || !stream->WriteInt32(this->count_)) return false;
    for (int32_t i = 0; i < this->count_; ++i) {
        if (!this->data_[i].WriteTo(stream)) return false;
    }
    return true;
}

// The instances of the system (point lists, the size lists of bitmaps),
// compiled once in VMClassArray.cpp.
extern template class VMArrayBase<VMPoint>;
extern template class VMClassArray<VMPoint>;
extern template class VMArrayBase<VMSize>;
extern template class VMClassArray<VMSize>;
