// The VM value arrays: reference-counted, growable arrays of counted
// references to VM values.
//
// VMValueArray (abstract) holds the whole operation set; VMObjectArray
// holds VMObject references (the children of every VMObjectLayer) and can
// find one by name; VMStringArray holds VMString references, fills new
// entries with empty strings and cuts "/"-separated paths.
//
// Entries: every entry is null or a reference the array counts (AddRef
// when stored, Release when overwritten, removed, or when the array goes).
// Entries made by growing come from the element factory (null without one,
// or when the caller asks for none).
//
// Growth is the rule of TQArray: a full block grows by the grow step, or
// when that is 0 by count / 8 clamped to 4 .. 1024 entries; the block
// never shrinks except through FreeExtra and RemoveAll. A failed growth
// answers false or -1 and leaves the array as it was.
//
// Callbacks take the caller's two arguments a1 and a2 unchanged:
//  - key: a uint32 key of an element; null means the element's GetHash
//    (keys compare as unsigned numbers);
//  - double key: a double of an element; null means its ToDouble;
//  - comparison: (probe, element); null means probe Compare element (0 is
//    a match) or probe Equals element, as each operation says;
//  - predicate: above 0 a match, below 0 stops the search, 0 goes on.
// An ascending flag selects the order the sorted operations keep.
//
// Indexes outside the array make GetAt answer null, the removals and moves
// do nothing and IsValidIndex false; Replace, GetAtUnchecked, GetFirst and
// GetLast take the caller's word for the index.
//
// Stream form (little-endian): int32 count, then each entry's own stream
// form. The element classes of this system (the VMObject family and
// VMString) have none, so only empty arrays can be written and read back.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/vm/VMBase.h"

// Makes a new value with count 1 (or null) for each entry made by growing.
typedef VMValue* (*VMValueFactory)();
typedef uint32_t (*VMKeyFunction)(const VMValue* element, void* a1, void* a2);
typedef double (*VMDoubleKeyFunction)(const VMValue* element, void* a1, void* a2);
typedef int32_t (*VMCompareFunction)(const VMValue* probe, const VMValue* element, void* a1, void* a2);
typedef int32_t (*VMPredicateFunction)(const VMValue* element, void* a1, void* a2);

class VMValueArray : public VMValue {
public:
    static const uint32_t kTypeId = kVMTypeIdValueArray;

    // --- VMBase and VMValue -------------------------------------------------

    // Another array kind: CopyRangeFrom (other, 0, -1) and the markers
    // (true, false when growing fails). Null or itself: nothing, true. A
    // value that is not an array is not copied (false).
    bool CopyFrom(const VMBase* other) override;
    // Same type id, same count, and each pair equal (two nulls are equal, a
    // null and a value are not, two values by the first one's Equals).
    bool Equals(const VMBase* other) const override;
    // An already failed stream empties the array and reads nothing.
    // Otherwise an int32 count; a negative one fails the stream and leaves
    // the array unchanged; else the entries are made and each reads itself
    // while the stream is good (a null entry fails it). The entries are
    // made as the stream delivers them, a bounded block at a time, so a
    // count the stream cannot back costs a failed read, not memory: after a
    // failure the array holds the entries up to the one that failed.
    void ReadFrom(TQFile* stream) override;
    // int32 count, then each entry's WriteTo; a null entry or a failed
    // write ends it with false.
    bool WriteTo(TQFile* stream) const override;
    int32_t OnLastRelease(int32_t argument) override;
    bool IsArray() const override;
    bool IsScalar() const override;
    // v is not null and v Matches (is) one of the entries.
    bool Contains(const VMValue* value) const override;
    // The first non-zero ReservedC of a non-null entry; 0 when none.
    int32_t ReservedC() override;
    bool ReservedD() override;
    // A new empty string.
    VMString* ToString() override;

    // --- Sizing -------------------------------------------------------------

    // Always true.
    virtual bool ReservedL(int32_t argument);
    // Resizes to |count| entries: step >= 0 replaces the grow step; surplus
    // entries are released, new ones come from the factory (null with
    // noFactory). A negative count reserves room for |count| and leaves the
    // array empty. False when the block is refused (array unchanged).
    virtual bool SetSize(int32_t count, int32_t step = -1, bool noFactory = false);
    // Grows by n: the index of the first new entry, or -1.
    virtual int32_t AddSpace(int32_t n, int32_t step = -1, bool noFactory = false);
    // Opens n fresh entries (factory or null) at index, moving the entries
    // from there up; an index at or past the end grows the array to index +
    // n. The index, or -1 (n < 1, index < 0, growing failed).
    virtual int32_t InsertSpace(int32_t index, int32_t n, int32_t step = -1, bool noFactory = false);
    virtual int32_t GetLastIndex() const;
    virtual bool IsValidIndex(int32_t i) const;
    virtual bool HasEqual(const VMValue* value) const;

    // --- Ranges of another array ---------------------------------------------
    // to < 0 or to >= src's count means src's last index; from is clamped to
    // 0 .. src's count. A null src counts as empty.

    // Appends counted copies of src's entries from .. to: the former count,
    // or -1 when growing fails.
    virtual int32_t AppendRange(const VMValueArray* src, int32_t from, int32_t to);
    // The array becomes exactly src's entries from .. to.
    virtual bool CopyRangeFrom(const VMValueArray* src, int32_t from, int32_t to);
    // The same (from clamped to 0 .. to), then those entries leave src.
    virtual bool TakeRangeFrom(VMValueArray* src, int32_t from, int32_t to);
    // As CopyRangeFrom with each non-null entry replaced by its Clone
    // (asLink); an entry whose clone fails is null.
    virtual bool CloneRangeFrom(const VMValueArray* src, bool asLink, int32_t from, int32_t to);
    // Capacity becomes the count (no block for an empty array).
    virtual bool FreeExtra();
    // Releases every entry and frees the block.
    virtual void RemoveAll();

    // --- Adding, replacing, removing -------------------------------------------

    // SetAt (-1, v): the new index or -1.
    virtual int32_t Append(VMValue* value);
    // The index of an entry FindEqual finds (v ReleaseIfUnreferenced: a
    // value nobody counts is disposed of), otherwise Append.
    virtual int32_t AppendUnique(VMValue* value, VMCompareFunction comparison = nullptr, void* a1 = nullptr,
                                 void* a2 = nullptr);
    // RemoveAt of the entry FindEqual finds: its index, or -1.
    virtual int32_t Remove(const VMValue* value);
    // i < 0 counts from the end (-1 = last); null outside the array.
    virtual VMValue* GetAt(int32_t i) const;
    // Entry i (inside the array) becomes v, counted; the old one released.
    virtual void Replace(int32_t i, VMValue* value);
    // i < 0 appends; i >= count grows to i + 1; then Replace.
    virtual bool SetAt(int32_t i, VMValue* value);
    // i < 0 grows by one; i < count is true; otherwise grows to i + 1.
    virtual bool EnsureIndex(int32_t i);
    // Opens an empty entry where key belongs in the sorted array and
    // answers its index; when the scan stops on an entry of that very key,
    // nothing is opened and the index just after it is answered.
    virtual int32_t InsertSortedSpace(uint32_t key, bool ascending, VMKeyFunction keyFunction = nullptr,
                                      void* a1 = nullptr, void* a2 = nullptr);
    // InsertSpace (index, n), the n entries become v (counted each) or null.
    virtual int32_t InsertAt(int32_t index, VMValue* value, int32_t n = 1);
    // Inserts items[0 .. n-1] (counted) at index; null items or n <= 0: true.
    virtual bool InsertItems(int32_t index, VMValue* const* items, int32_t n);
    virtual bool InsertArray(int32_t index, const VMValueArray* src);
    // Inserts v after every entry of an equal or lower (ascending) key: its
    // index, or -1.
    virtual int32_t InsertSorted(VMValue* value, bool ascending, VMKeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    virtual bool InsertSortedAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t InsertSortedDouble(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction,
                                       void* a1 = nullptr, void* a2 = nullptr);
    virtual bool InsertSortedDoubleAll(const VMValueArray* src, bool ascending, VMDoubleKeyFunction keyFunction,
                                       void* a1 = nullptr, void* a2 = nullptr);
    // The index of an entry FindEqual finds (v ReleaseIfUnreferenced),
    // otherwise InsertAt (index, v, n).
    virtual int32_t InsertUnique(int32_t index, VMValue* value, int32_t n, VMCompareFunction comparison = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    // InsertUnique of each entry of src (n = 1); index advances past each
    // entry that went in. False at the first failure.
    virtual bool InsertUniqueAll(int32_t index, const VMValueArray* src, VMCompareFunction comparison = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr);
    // FindEqual (comparison, a3, a4) first, InsertSorted when not found.
    virtual int32_t InsertSortedUnique(VMValue* value, bool ascending, VMKeyFunction keyFunction, void* a1, void* a2,
                                       VMCompareFunction comparison = nullptr, void* a3 = nullptr,
                                       void* a4 = nullptr);
    virtual bool InsertSortedUniqueAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction, void* a1,
                                       void* a2, VMCompareFunction comparison = nullptr, void* a3 = nullptr,
                                       void* a4 = nullptr);
    virtual int32_t InsertSortedDoubleUnique(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction,
                                             void* a1, void* a2, VMCompareFunction comparison = nullptr,
                                             void* a3 = nullptr, void* a4 = nullptr);
    virtual bool InsertSortedDoubleUniqueAll(const VMValueArray* src, bool ascending,
                                             VMDoubleKeyFunction keyFunction, void* a1, void* a2,
                                             VMCompareFunction comparison = nullptr, void* a3 = nullptr,
                                             void* a4 = nullptr);
    // An entry FindEqual finds is replaced by v (its index answered);
    // otherwise InsertAt (index, v, n).
    virtual int32_t ReplaceOrInsert(int32_t index, VMValue* value, int32_t n, VMCompareFunction comparison = nullptr,
                                    void* a1 = nullptr, void* a2 = nullptr);
    virtual bool ReplaceOrInsertAll(int32_t index, const VMValueArray* src, VMCompareFunction comparison = nullptr,
                                    void* a1 = nullptr, void* a2 = nullptr);
    virtual int32_t ReplaceOrInsertSorted(VMValue* value, bool ascending, VMKeyFunction keyFunction, void* a1,
                                          void* a2, VMCompareFunction comparison = nullptr, void* a3 = nullptr,
                                          void* a4 = nullptr);
    virtual bool ReplaceOrInsertSortedAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction,
                                          void* a1, void* a2, VMCompareFunction comparison = nullptr,
                                          void* a3 = nullptr, void* a4 = nullptr);
    virtual int32_t ReplaceOrInsertSortedDouble(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction,
                                                void* a1, void* a2, VMCompareFunction comparison = nullptr,
                                                void* a3 = nullptr, void* a4 = nullptr);
    virtual bool ReplaceOrInsertSortedDoubleAll(const VMValueArray* src, bool ascending,
                                                VMDoubleKeyFunction keyFunction, void* a1, void* a2,
                                                VMCompareFunction comparison = nullptr, void* a3 = nullptr,
                                                void* a4 = nullptr);

    // --- Moving -------------------------------------------------------------

    // The n entries at src are copied (counted) over those at dst, overlap
    // safe, n cut to count - dst. Nothing when n <= 0, dst == src, dst < 0,
    // dst >= count, src < 0 or src + n > count.
    virtual void MoveElements(int32_t dst, int32_t src, int32_t n);
    // Entry i (i < 0: the last) moves to index 0, entries 0 .. i-1 up by one;
    // nothing for i <= 0 or i >= count.
    virtual void MoveToFront(int32_t i);
    // Releases n entries from i and closes the gap: i < 0 is the last index,
    // n < 0 means to the end; nothing when n == 0 or i + n > count.
    virtual void RemoveAt(int32_t i, int32_t n = 1);
    // Entry from moves to index to, those between shift by one toward from;
    // nothing when to == from or either is outside.
    virtual void MoveTo(int32_t to, int32_t from);
    // Nothing when i == j or either is outside.
    virtual void Swap(int32_t i, int32_t j);
    // The array must not be empty.
    virtual VMValue* GetFirst() const;
    virtual VMValue* GetLast() const;

    // --- Searching (-1 or null when nothing matches) ------------------------------

    virtual int32_t FindIf(VMPredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const;
    virtual int32_t FindIfReverse(VMPredicateFunction predicate, void* a1 = nullptr, void* a2 = nullptr) const;
    // The first entry of that key (without a callback null entries are
    // skipped).
    virtual int32_t FindByKey(uint32_t key, VMKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr) const;
    // Interpolation search in an array sorted by the key: an index of that
    // key.
    virtual int32_t FindSorted(uint32_t key, bool ascending, VMKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                               void* a2 = nullptr) const;
    virtual int32_t BinarySearch(uint32_t key, bool ascending, VMKeyFunction keyFunction = nullptr,
                                 void* a1 = nullptr, void* a2 = nullptr) const;
    // The first entry whose double key equals x exactly.
    virtual int32_t FindByDouble(double x, VMDoubleKeyFunction keyFunction, void* a1 = nullptr,
                                 void* a2 = nullptr) const;
    // The first non-null entry e with comparison (v, e) == 0, or v Compare e
    // == 0 without one.
    virtual int32_t FindByCompare(const VMValue* value, VMCompareFunction comparison = nullptr, void* a1 = nullptr,
                                  void* a2 = nullptr) const;
    // The first non-null entry e with comparison (v, e) > 0 (< 0 stops), or
    // v Equals e without one.
    virtual int32_t FindEqual(const VMValue* value, VMCompareFunction comparison = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr) const;
    // The entry that is v itself.
    virtual int32_t IndexOf(const VMValue* value) const;
    virtual int32_t LastIndexOf(const VMValue* value) const;
    virtual VMValue* GetByKey(uint32_t key, VMKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                              void* a2 = nullptr) const;
    virtual VMValue* GetSortedByKey(uint32_t key, bool ascending, VMKeyFunction keyFunction = nullptr,
                                    void* a1 = nullptr, void* a2 = nullptr) const;

    // --- Sorting --------------------------------------------------------------
    // Selection sorts of the entries from .. to (to < 0: the last index);
    // true when an entry moved. Nothing (false) for a range outside the
    // array.

    virtual bool SortByCompare(bool ascending, VMCompareFunction comparison = nullptr, void* a1 = nullptr,
                               void* a2 = nullptr, int32_t from = 0, int32_t to = -1);
    virtual bool SortByKey(bool ascending, VMKeyFunction keyFunction = nullptr, void* a1 = nullptr,
                           void* a2 = nullptr, int32_t from = 0, int32_t to = -1);

    // i < 0 counts from the end; no range check.
    virtual VMValue* GetAtUnchecked(int32_t i) const;

    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetGrowStep() const { return growStep_; }

protected:
    explicit VMValueArray(VMValueFactory factory = nullptr);
    // Arrays end through Release; a destroyed array releases what it holds.
    ~VMValueArray() override;

    // --- Element handling of the blocks ------------------------------------------

    // n entry places set to null (nothing released).
    virtual void ClearRange(VMValue** block, int32_t i, int32_t n);
    // n entry places filled from the factory (null without one).
    virtual void ConstructRange(VMValue** block, int32_t i, int32_t n);
    // The n entries released and set to null.
    virtual void DestroyRange(VMValue** block, int32_t i, int32_t n);
    // Forward: each dst entry takes the src entry (the new one counted
    // first, then the old one released).
    virtual void CopyRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n);
    // The same, from the last entry down when si < di inside one block.
    virtual void MoveRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n);
    // Each dst entry takes the src entry's Clone (asLink), null for a null
    // src entry; the old entry is released.
    virtual void CloneRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n, bool asLink);
    // A raw block, or null; FreeStorage gives it back.
    virtual void* AllocateStorage(size_t bytes);
    virtual void FreeStorage(void* block);

    VMValue** data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growStep_ = 0;
    // Carried over by CopyFrom; no array operation reads them.
    int32_t markerA_ = -1;
    int32_t markerB_ = -1;
    VMValueFactory factory_;

private:
    // Makes sure the block holds at least n entry places (the growth rule),
    // moving the entries without touching their counts.
    bool Reserve(int32_t n);
    // Opens n null places at index (index <= count), moving the tail up.
    bool OpenGap(int32_t index, int32_t n);
    // Removes n entries at i (a valid range), releasing them.
    void RemoveRange(int32_t i, int32_t n);
    uint32_t KeyOf(const VMValue* e, VMKeyFunction keyFunction, void* a1, void* a2) const;
    double DoubleKeyOf(const VMValue* e, VMDoubleKeyFunction keyFunction, void* a1, void* a2) const;
    int32_t InsertAtPlace(int32_t index, VMValue* value);
    // Clamps a range of src (see the range operations); false when empty.
    static bool ClampRange(const VMValueArray* src, int32_t& from, int32_t& to);
};

// The value arrays of VMObject references.
class VMObjectArray : public VMValueArray {
public:
    static const uint32_t kTypeId = kVMTypeIdObjectArray;

    // Empty, without element factory.
    VMObjectArray();

    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    // From index after + 1 (0 when after < 0): the first object entry whose
    // name gives 0 in name's CompareString (CompareStringNoCase); -1.
    virtual int32_t FindByName(const VMString* name, int32_t after) const;
    virtual int32_t FindByNameNoCase(const VMString* name, int32_t after) const;

protected:
    ~VMObjectArray() override;
};

// A new empty VMString (count 1): the factory of VMStringArray.
VMValue* NewEmptyVMString();

// The value arrays of VMString references; new entries are empty strings.
class VMStringArray : public VMValueArray {
public:
    static const uint32_t kTypeId = kVMTypeIdStringArray;

    VMStringArray();

    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;

    // Empties the array, then appends the texts between "/" separators of
    // path (walked up to its end or a zero byte, Shift-JIS aware: the
    // second byte of a double-byte character never separates). A leading
    // "/" and every doubled one give an empty entry; a trailing "/" gives
    // none. False for a null path and when no entry results.
    bool SplitPath(const VMString* path);

protected:
    ~VMStringArray() override;
};
