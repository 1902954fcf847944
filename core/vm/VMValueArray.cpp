// The VM value arrays: VMValueArray's operation set, the name searches of
// VMObjectArray and VMStringArray's path splitting.
#include "core/vm/VMValueArray.h"

#include <string.h>

#include <new>

#include "core/containers/TQArray.h"
#include "core/io/TQFile.h"
#include "core/text/TQString.h"
#include "core/vm/VMArrayAlgorithms.h"
#include "core/vm/VMObject.h"
#include "core/vm/VMString.h"

namespace {

// Entries a stream read makes ahead of the data: the first block, and the
// least a later block adds (a block is otherwise as large as what was read
// so far, so the entries made stay within twice those the stream backed).
const int32_t kReadBlock = 256;

// Holds counted copies of another array's entries while an operation that
// iterates them changes this array (the source being this array itself).
class EntrySnapshot {
public:
    // A failed allocation, or a size that BlockBytes answers with 0, leaves entries_ null. The
    // constructor cannot report this itself, so the user has to ask IsValid before reading
    // Entries.
    EntrySnapshot(VMValue* const* entries, int32_t n) : n_(n)
    {
        if (n <= 0) return;
        const size_t bytes = TQArrayRule::BlockBytes(n, sizeof(VMValue*));
        if (bytes == 0) return;
        entries_ = static_cast<VMValue**>(::operator new(bytes, std::nothrow));
        if (!entries_) return;
        for (int32_t i = 0; i < n; ++i) {
            entries_[i] = entries[i];
            // The reference keeps the entry alive even if the operation that runs meanwhile drops
            // it from the array it came from.
            if (entries_[i]) entries_[i]->AddRef();
        }
    }
    // Gives back the references taken by the constructor and then frees the block. Null entries
    // were copied as null and hold no reference.
    ~EntrySnapshot()
    {
        if (!entries_) return;
        for (int32_t i = 0; i < n_; ++i) {
            if (entries_[i]) entries_[i]->Release(0);
        }
        ::operator delete(entries_);
    }
    // A copy would share entries_ and release the same references twice, so copying is ruled out.
    EntrySnapshot(const EntrySnapshot&) = delete;
    EntrySnapshot& operator=(const EntrySnapshot&) = delete;

    // An empty snapshot is valid without a block; for n above 0 a null block means that the copy
    // failed.
    bool IsValid() const { return n_ <= 0 || entries_ != nullptr; }
    VMValue* const* Entries() const { return entries_; }

private:
    VMValue** entries_ = nullptr;
    int32_t n_;
};

// Runs each (entry) over the entries of src, through a snapshot when src is
// the array being changed. False when each answers false or the snapshot
// cannot be made.
template <typename Each>
bool ForEachEntry(const VMValueArray* self, const VMValueArray* src, VMValue* const* srcData, Each each)
{
    // A missing source counts as an empty one: nothing is done and the answer is true.
    if (!src) return true;
    const int32_t n = src->GetCount();
    if (src != self) {
        // The count and the block address of src were taken before the loop, so each must not
        // change src here. The case where it would, src being the changed array, goes through the
        // snapshot below.
        for (int32_t i = 0; i < n; ++i) {
            if (!each(srcData[i])) return false;
        }
        return true;
    }
    // Inserting into the array may move its entries or replace its block, and its count grows. The
    // snapshot fixes which entries are visited: for an array of 3, exactly those 3, not the ones
    // added on the way.
    EntrySnapshot snapshot(srcData, n);
    if (!snapshot.IsValid()) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (!each(snapshot.Entries()[i])) return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

VMValueArray::VMValueArray(VMValueFactory factory) : factory_(factory) {}

VMValueArray::~VMValueArray()
{
    RemoveAll();
}

// ---------------------------------------------------------------------------
// VMBase and VMValue
// ---------------------------------------------------------------------------

bool VMValueArray::CopyFrom(const VMBase* other)
{
    // A null source is accepted and leaves this array as it is; it does not empty it.
    if (!other || other == this) return true;
    // This check is what permits the static_cast below. CopyRangeFrom then shares the entries by
    // reference instead of cloning them. The factory and the grow step of this array stay its own.
    if (!other->IsKindOf(kVMTypeIdValueArray)) return false;
    const VMValueArray* source = static_cast<const VMValueArray*>(other);
    if (!CopyRangeFrom(source, 0, -1)) return false;
    markerA_ = source->markerA_;
    markerB_ = source->markerB_;
    return true;
}

// Two arrays are equal when they have the same type id, the same count and pairwise equal entries
// in the same order. The markers and the capacity take no part.
bool VMValueArray::Equals(const VMBase* other) const
{
    if (!other || !other->IsKindOf(kVMTypeIdValueArray) || other->GetTypeId() != GetTypeId()) return false;
    const VMValueArray* source = static_cast<const VMValueArray*>(other);
    if (source->count_ != count_) return false;
    for (int32_t i = 0; i < count_; ++i) {
        const VMValue* a = data_[i];
        const VMValue* b = source->data_[i];
        // A null entry equals only another null entry; a and b can be the same pointer here only
        // if both are null.
        if (!a || !b) {
            if (a != b) return false;
            continue;
        }
        if (!a->Equals(b)) return false;
    }
    return true;
}

// Reads a count and then that many entries, each by its own ReadFrom. Entries the array already
// has below the new count are read into in place, and further ones come from the factory. Without
// a factory the new slots are null, which ends the read with a failed status.
void VMValueArray::ReadFrom(TQFile* stream)
{
    if (!stream) return;
    if (!stream->GetReadStatus()) {
        SetSize(0);
        return;
    }
    const int32_t n = stream->ReadInt32(0);
    if (!stream->GetReadStatus()) {
        SetSize(0);
        return;
    }
    // A negative count must not reach SetSize, which would take it as a request to reserve. The
    // stream is marked as failed and the array keeps its entries.
    if (n < 0) {
        stream->SetReadStatus(false);
        return;
    }
    // The count comes from the stream, so it is not believed at once: at most kReadBlock entries
    // are made before data has been read for them.
    if (!SetSize(n < kReadBlock ? n : kReadBlock)) {
        stream->SetReadStatus(false);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // The entries made so far are used up. With n = 1000 the size goes 256, then 512 (block
        // 256), then 1000, as the 488 entries left are fewer than the block of 512.
        if (i == count_) {
            const int32_t block = i > kReadBlock ? i : kReadBlock;
            const int32_t more = n - i < block ? n - i : block;
            if (!SetSize(i + more)) {
                stream->SetReadStatus(false);
                return;
            }
        }
        VMValue* entry = data_[i];
        if (entry) entry->ReadFrom(stream);
        else stream->SetReadStatus(false);
        if (!stream->GetReadStatus()) {
            // Drops the entries made ahead but not read. The entry at i, where the read stopped,
            // stays as the last one.
            SetSize(i + 1);
            return;
        }
    }
}

// Writes the layout ReadFrom expects: the count, then the entries. A null entry has no form in the
// stream and ends the write with false, after the count and the earlier entries have already gone
// out.
bool VMValueArray::WriteTo(TQFile* stream) const
{
    if (!stream || !stream->WriteInt32(count_)) return false;
    for (int32_t i = 0; i < count_; ++i) {
        if (!data_[i] || !data_[i]->WriteTo(stream)) return false;
    }
    return true;
}

// Ends the object's life, so it must have been created with new, and the caller must not touch it
// afterwards. The entries are released first; the destructor's own RemoveAll then finds an empty
// array.
int32_t VMValueArray::OnLastRelease(int32_t)
{
    RemoveAll();
    delete this;
    return 0;
}

bool VMValueArray::IsArray() const
{
    return true;
}

bool VMValueArray::IsScalar() const
{
    return false;
}

// Asks value's Matches about the entries in turn, whereas HasEqual uses Equals through FindEqual;
// the two can therefore answer differently.
bool VMValueArray::Contains(const VMValue* value) const
{
    if (!value) return false;
    for (int32_t i = 0; i < count_; ++i) {
        if (value->Matches(data_[i])) return true;
    }
    return false;
}

// The first nonzero answer of an entry decides and the later entries are not asked. Null entries
// are skipped, and 0 is the answer when none gives another.
int32_t VMValueArray::ReservedC()
{
    for (int32_t i = 0; i < count_; ++i) {
        if (!data_[i]) continue;
        const int32_t answer = data_[i]->ReservedC();
        if (answer != 0) return answer;
    }
    return 0;
}

bool VMValueArray::ReservedD()
{
    return false;
}

// The text is empty whatever the array holds. The result is a new object, or null when memory runs
// out.
VMString* VMValueArray::ToString()
{
    return new (std::nothrow) VMString();
}

// ---------------------------------------------------------------------------
// Sizing
// ---------------------------------------------------------------------------

bool VMValueArray::ReservedL(int32_t)
{
    return true;
}

// Makes room for n entries without changing count_. The slots from count_ up to capacity_ hold no
// defined value, so whoever raises count_ must first clear or construct them. On failure the old
// block and its entries stay in use.
bool VMValueArray::Reserve(int32_t n)
{
    if (n <= capacity_) return true;
    // The first block is made exactly as large as asked; only a later one grows by the rule in
    // TQArrayRule with growStep_.
    const int32_t newCapacity = data_ ? TQArrayRule::GrownCapacity(n, count_, capacity_, growStep_) : n;
    const size_t bytes = TQArrayRule::BlockBytes(newCapacity, sizeof(VMValue*));
    if (bytes == 0) return false;
    VMValue** block = static_cast<VMValue**>(AllocateStorage(bytes));
    if (!block) return false;
    // The pointers are moved as raw bytes: the references they stand for pass to the new block, so
    // no AddRef or Release is needed, and the old block is freed without touching its entries.
    if (count_ > 0) memcpy(static_cast<void*>(block), data_, sizeof(VMValue*) * static_cast<size_t>(count_));
    if (data_) FreeStorage(data_);
    data_ = block;
    capacity_ = newCapacity;
    return true;
}

// Sets the count. Dropped entries are released, and new ones come from the factory or are null
// when noFactory is set. A negative count reserves instead: SetSize(-100) makes room for at least
// 100 entries and leaves the array empty. A negative step keeps the present growStep_.
bool VMValueArray::SetSize(int32_t count, int32_t step, bool noFactory)
{
    if (step >= 0) growStep_ = step;
    // The magnitude of INT32_MIN does not fit; no block could hold it.
    if (count == INT32_MIN) return false;
    const bool reserveOnly = count < 0;
    const int32_t n = reserveOnly ? -count : count;
    // The block is kept for reuse; RemoveAll is the call that also frees it.
    if (n == 0) {
        DestroyRange(data_, 0, count_);
        count_ = 0;
        return true;
    }
    if (!Reserve(n)) return false;
    if (n < count_) {
        DestroyRange(data_, n, count_ - n);
    } else if (n > count_) {
        // When only reserving, the new slots are nulled, as the factory's entries would be
        // released again just below.
        if (noFactory || reserveOnly) ClearRange(data_, count_, n - count_);
        else ConstructRange(data_, count_, n - count_);
    }
    count_ = n;
    // count_ was raised to n first, so this drops the old entries along with the null slots. The
    // block remains.
    if (reserveOnly) {
        DestroyRange(data_, 0, count_);
        count_ = 0;
    }
    return true;
}

// Returns the index of the first new entry, which is the former count, or -1 on failure. With 4
// entries, AddSpace(2) returns 4 and leaves 6. For n = 0 it returns the former count and adds
// nothing.
int32_t VMValueArray::AddSpace(int32_t n, int32_t step, bool noFactory)
{
    const int32_t former = count_;
    // The sum is formed in 64 bits, since two int32_t values could overflow before the comparison.
    if (n < 0 || static_cast<int64_t>(former) + n > INT32_MAX) return -1;
    return SetSize(former + n, step, noFactory) ? former : -1;
}

// Moves the entries from index on up by n and leaves n null slots there. The index must lie in
// 0..count_ and n must not be negative; callers see to both.
bool VMValueArray::OpenGap(int32_t index, int32_t n)
{
    if (static_cast<int64_t>(count_) + n > INT32_MAX) return false;
    if (!Reserve(count_ + n)) return false;
    if (index < count_) {
        memmove(static_cast<void*>(data_ + index + n), data_ + index,
                sizeof(VMValue*) * static_cast<size_t>(count_ - index));
    }
    // After the move the gap still holds the old pointers, whose references now belong to the
    // moved slots. Without clearing, an entry could be released twice.
    ClearRange(data_, index, n);
    count_ += n;
    return true;
}

// Makes n new entries at index and returns index, or -1 on failure. An index past the end also
// fills the space before it: with 3 entries, InsertSpace(5, 2) gives a count of 7, where entries 3
// to 6 are all new. With noFactory those are all null.
int32_t VMValueArray::InsertSpace(int32_t index, int32_t n, int32_t step, bool noFactory)
{
    if (n < 1 || index < 0) return -1;
    if (step >= 0) growStep_ = step;
    if (index < count_) {
        if (!OpenGap(index, n)) return -1;
        if (!noFactory) ConstructRange(data_, index, n);
        return index;
    }
    if (static_cast<int64_t>(index) + n > INT32_MAX) return -1;
    // Reserving first means that the SetSize below finds its room ready and cannot fail, so its
    // answer needs no test.
    if (!Reserve(index + n)) return -1;
    SetSize(index + n, -1, noFactory);
    return index;
}

int32_t VMValueArray::GetLastIndex() const
{
    return count_ - 1;
}

bool VMValueArray::IsValidIndex(int32_t i) const
{
    return i >= 0 && i < count_;
}

bool VMValueArray::HasEqual(const VMValue* value) const
{
    return FindEqual(value) >= 0;
}

// ---------------------------------------------------------------------------
// Ranges of another array
// ---------------------------------------------------------------------------

bool VMValueArray::ClampRange(const VMValueArray* src, int32_t& from, int32_t& to)
{
    const int32_t n = src ? src->count_ : 0;
    if (to < 0 || to >= n) to = n - 1;
    if (from < 0) from = 0;
    if (from > n) from = n;
    return n > 0 && from <= to;
}

// Adds references to src's entries at the end and returns the index of the first. An empty range
// returns the present count, so only -1 means failure.
int32_t VMValueArray::AppendRange(const VMValueArray* src, int32_t from, int32_t to)
{
    const int32_t former = count_;
    if (!ClampRange(src, from, to)) return former;
    const int32_t n = to - from + 1;
    if (static_cast<int64_t>(former) + n > INT32_MAX || !Reserve(former + n)) return -1;
    // Read src's block only after the reservation: it may be this block.
    ClearRange(data_, former, n);
    count_ = former + n;
    // CopyRange releases what the target slots held, which is why they had to be nulled before
    // this call.
    CopyRange(data_, former, src->data_, from, n);
    return former;
}

// Replaces the contents with shared references to the range. An empty range empties this array and
// still counts as success.
bool VMValueArray::CopyRangeFrom(const VMValueArray* src, int32_t from, int32_t to)
{
    if (!ClampRange(src, from, to)) {
        SetSize(0);
        return true;
    }
    const int32_t n = to - from + 1;
    if (src == this) {
        // The tail goes first, because removing the head would shift the indices. Of 10 entries
        // with the range 2..5, entries 6 to 9 go, then 0 and 1, and 4 remain.
        RemoveRange(to + 1, count_ - (to + 1));
        RemoveRange(0, from);
        return true;
    }
    if (!Reserve(n)) return false;
    // Brings the array to n valid slots, surplus ones released and new ones nulled. CopyRange then
    // swaps the entries in and releases the old ones.
    if (count_ > n) DestroyRange(data_, n, count_ - n);
    else if (count_ < n) ClearRange(data_, count_, n - count_);
    count_ = n;
    CopyRange(data_, 0, src->data_, from, n);
    return true;
}

// Copies the range and then removes it from src, so the references end up here. The bounds are
// settled here as well, since the removal needs the same from and to as the copy.
bool VMValueArray::TakeRangeFrom(VMValueArray* src, int32_t from, int32_t to)
{
    const int32_t n = src ? src->count_ : 0;
    if (to < 0 || to >= n) to = n - 1;
    // A from beyond the range is pulled back to to, so this differs from ClampRange: with 5
    // entries, (7, 9) takes the last entry rather than nothing. For an empty src, to is -1 and
    // from ends at 0, which CopyRangeFrom treats as an empty range.
    if (from > to) from = to;
    if (from < 0) from = 0;
    if (!CopyRangeFrom(src, from, to)) return false;
    if (src && to >= from) src->RemoveAt(from, to - from + 1);
    return true;
}

// Like CopyRangeFrom, but the entries become clones made with asLink. The old contents stay in
// place until both the clone block and the room for it are secured.
bool VMValueArray::CloneRangeFrom(const VMValueArray* src, bool asLink, int32_t from, int32_t to)
{
    if (!ClampRange(src, from, to)) {
        SetSize(0);
        return true;
    }
    const int32_t n = to - from + 1;
    // The clones are made first (src may be this array), then take the
    // place of the old entries.
    const size_t bytes = TQArrayRule::BlockBytes(n, sizeof(VMValue*));
    VMValue** clones = bytes ? static_cast<VMValue**>(AllocateStorage(bytes)) : nullptr;
    if (!clones) return false;
    // CloneRange releases what the target slots held, so a fresh block has to be nulled first.
    ClearRange(clones, 0, n);
    CloneRange(clones, 0, src->data_, from, n, asLink);
    if (!Reserve(n)) {
        DestroyRange(clones, 0, n);
        FreeStorage(clones);
        return false;
    }
    DestroyRange(data_, 0, count_);
    // The clones' references pass over with the raw pointers; freeing the temporary block below
    // must therefore not release them.
    memcpy(static_cast<void*>(data_), clones, sizeof(VMValue*) * static_cast<size_t>(n));
    count_ = n;
    FreeStorage(clones);
    return true;
}

// Cuts the block to the count. When the smaller block cannot be had, the answer is false and the
// larger one stays in use.
bool VMValueArray::FreeExtra()
{
    if (count_ == capacity_) return true;
    if (count_ == 0) {
        if (data_) FreeStorage(data_);
        data_ = nullptr;
        capacity_ = 0;
        return true;
    }
    const size_t bytes = TQArrayRule::BlockBytes(count_, sizeof(VMValue*));
    VMValue** block = bytes ? static_cast<VMValue**>(AllocateStorage(bytes)) : nullptr;
    if (!block) return false;
    memcpy(static_cast<void*>(block), data_, bytes);
    FreeStorage(data_);
    data_ = block;
    capacity_ = count_;
    return true;
}

// Releases the entries and the block. The array can be used again afterwards; the next Reserve
// starts with a new block.
void VMValueArray::RemoveAll()
{
    DestroyRange(data_, 0, count_);
    count_ = 0;
    if (data_) FreeStorage(data_);
    data_ = nullptr;
    capacity_ = 0;
}

// ---------------------------------------------------------------------------
// Adding, replacing, removing
// ---------------------------------------------------------------------------

int32_t VMValueArray::Append(VMValue* value)
{
    return SetAt(-1, value) ? count_ - 1 : -1;
}

// Returns the index of an equal entry already there, or appends value. In the first case the array
// takes no reference, and a value that nobody references is let go, so the caller must not use it
// afterwards without a reference of its own.
int32_t VMValueArray::AppendUnique(VMValue* value, VMCompareFunction comparison, void* a1, void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    if (i >= 0) {
        // value cannot be null here, because FindEqual answers -1 for null. A null value is thus
        // appended even if the array already has null entries.
        value->ReleaseIfUnreferenced(0);
        return i;
    }
    return Append(value);
}

// Removes the first entry equal to value and returns the index it had, or -1. Later equal entries
// stay.
int32_t VMValueArray::Remove(const VMValue* value)
{
    const int32_t i = FindEqual(value);
    if (i >= 0) RemoveAt(i, 1);
    return i;
}

// Negative indices count from the end, so -1 is the last entry; out of range gives null. The
// pointer is returned without an added reference.
VMValue* VMValueArray::GetAt(int32_t i) const
{
    if (i < 0) i += count_;
    if (i < 0 || i >= count_) return nullptr;
    return data_[i];
}

// The index must be valid. The new value is referenced before the old one is released, so putting
// an entry in its own place cannot destroy it.
void VMValueArray::Replace(int32_t i, VMValue* value)
{
    if (value) value->AddRef();
    VMValue* old = data_[i];
    data_[i] = value;
    if (old) old->Release(0);
}

// Stores value at i and grows the array when needed; a negative i appends, unlike in GetAt. With 2
// entries, SetAt(5, v) makes entries 2 to 4 with the factory, puts v at 5 and leaves a count of 6.
bool VMValueArray::SetAt(int32_t i, VMValue* value)
{
    if (i < 0) i = count_;
    if (i >= count_) {
        // The room for both SetSize calls is reserved here, so neither can fail. INT32_MAX is
        // refused because i + 1 would overflow.
        if (i == INT32_MAX || !Reserve(i + 1)) return false;
        // Entries before i come from the factory; entry i is v's.
        SetSize(i);
        SetSize(i + 1, -1, true);
    }
    Replace(i, value);
    return true;
}

// Makes sure that an entry exists at i; a negative i asks for one more at the end. New entries
// come from the factory.
bool VMValueArray::EnsureIndex(int32_t i)
{
    if (i < 0) return count_ < INT32_MAX && SetSize(count_ + 1);
    if (i < count_) return true;
    return i < INT32_MAX && SetSize(i + 1);
}

// Null entries have key 0 when no key function is given. A given function receives null entries
// too and must cope with them.
uint32_t VMValueArray::KeyOf(const VMValue* e, VMKeyFunction keyFunction, void* a1, void* a2) const
{
    if (keyFunction) return keyFunction(e, a1, a2);
    return e ? e->GetHash() : 0;
}

double VMValueArray::DoubleKeyOf(const VMValue* e, VMDoubleKeyFunction keyFunction, void* a1, void* a2) const
{
    if (keyFunction) return keyFunction(e, a1, a2);
    return e ? e->ToDouble() : 0.0;
}

// Finds the place for key in an array already sorted in the same direction and opens a slot there.
// When the search scanned and met an equal key, the index of that entry is returned and nothing is
// added.
int32_t VMValueArray::InsertSortedSpace(uint32_t key, bool ascending, VMKeyFunction keyFunction, void* a1, void* a2)
{
    const vmarray::SortedPlace place = vmarray::FindSortedPlace(
        count_, static_cast<int64_t>(key), ascending,
        [&](int32_t i) { return static_cast<int64_t>(KeyOf(data_[i], keyFunction, a1, a2)); });
    if (place.scanned && place.equalKey) return place.index;
    if (place.index >= count_) return AddSpace(1);
    return InsertSpace(place.index, 1);
}

// Puts the same value into n slots, with one reference for each. With 2 entries, InsertAt(4, v, 2)
// makes entries 2 and 3 with the factory and puts v at 4 and 5. A null value is stored as null.
int32_t VMValueArray::InsertAt(int32_t index, VMValue* value, int32_t n)
{
    if (n < 1 || index < 0) return -1;
    if (index > count_) {
        // The entries before index come from the factory; the n at index are
        // v's. The block is reserved first so that nothing fails halfway.
        if (static_cast<int64_t>(index) + n > INT32_MAX || !Reserve(index + n)) return -1;
        SetSize(index);
    }
    // The slots are opened without the factory, as its entries would be overwritten below without
    // being released.
    if (InsertSpace(index, n, -1, true) < 0) return -1;
    for (int32_t k = 0; k < n; ++k) {
        if (value) value->AddRef();
        data_[index + k] = value;
    }
    return index;
}

bool VMValueArray::InsertItems(int32_t index, VMValue* const* items, int32_t n)
{
    if (!items || n <= 0) return true;
    if (index < 0) return false;
    // Items that lie in this array's block would move with it: insert
    // counted copies of them instead.
    if (TQArrayRule::Overlaps(items, n, static_cast<VMValue* const*>(data_), capacity_)) {
        EntrySnapshot snapshot(items, n);
        if (!snapshot.IsValid()) return false;
        // The snapshot's block is separate from data_, so the nested call does not come here
        // again. The snapshot lives until that call returns.
        return InsertItems(index, snapshot.Entries(), n);
    }
    if (index > count_) {
        if (static_cast<int64_t>(index) + n > INT32_MAX || !Reserve(index + n)) return false;
        SetSize(index);
    }
    if (!OpenGap(index, n)) return false;
    for (int32_t k = 0; k < n; ++k) {
        if (items[k]) items[k]->AddRef();
        data_[index + k] = items[k];
    }
    return true;
}

// src may be this array: InsertItems notices that the items lie in its own block and works from a
// snapshot.
bool VMValueArray::InsertArray(int32_t index, const VMValueArray* src)
{
    if (!src) return true;
    return InsertItems(index, src->data_, src->count_);
}

int32_t VMValueArray::InsertAtPlace(int32_t index, VMValue* value)
{
    if (index >= count_) return Append(value);
    return InsertAt(index, value, 1);
}

// Works out value's key once and lets the search read the entries' keys. The array must already be
// sorted by the same key in the same direction.
int32_t VMValueArray::InsertSorted(VMValue* value, bool ascending, VMKeyFunction keyFunction, void* a1, void* a2)
{
    const int64_t key = KeyOf(value, keyFunction, a1, a2);
    const vmarray::SortedPlace place = vmarray::FindSortedPlace(
        count_, key, ascending, [&](int32_t i) { return static_cast<int64_t>(KeyOf(data_[i], keyFunction, a1, a2)); });
    return InsertAtPlace(place.index, value);
}

// Inserts the entries one by one and stops at the first failure; those already inserted stay.
// Passing this array itself adds a second reference to each of its entries.
bool VMValueArray::InsertSortedAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction, void* a1,
                                   void* a2)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr,
                        [&](VMValue* e) { return InsertSorted(e, ascending, keyFunction, a1, a2) >= 0; });
}

int32_t VMValueArray::InsertSortedDouble(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction, void* a1,
                                         void* a2)
{
    const double key = DoubleKeyOf(value, keyFunction, a1, a2);
    const vmarray::SortedPlace place = vmarray::FindSortedPlace(
        count_, key, ascending, [&](int32_t i) { return DoubleKeyOf(data_[i], keyFunction, a1, a2); });
    return InsertAtPlace(place.index, value);
}

bool VMValueArray::InsertSortedDoubleAll(const VMValueArray* src, bool ascending, VMDoubleKeyFunction keyFunction,
                                         void* a1, void* a2)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr,
                        [&](VMValue* e) { return InsertSortedDouble(e, ascending, keyFunction, a1, a2) >= 0; });
}

// An equal entry wins over value and its index is returned, which need not be near index.
// Otherwise n slots at index receive value.
int32_t VMValueArray::InsertUnique(int32_t index, VMValue* value, int32_t n, VMCompareFunction comparison, void* a1,
                                   void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    if (i >= 0) {
        value->ReleaseIfUnreferenced(0);
        return i;
    }
    return InsertAt(index, value, n);
}

bool VMValueArray::InsertUniqueAll(int32_t index, const VMValueArray* src, VMCompareFunction comparison, void* a1,
                                   void* a2)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        const int32_t i = FindEqual(e, comparison, a1, a2);
        if (i >= 0) {
            e->ReleaseIfUnreferenced(0);
            return true;
        }
        if (InsertAt(index, e, 1) < 0) return false;
        // Moves on only after an insertion, so that the new entries keep their order in src.
        // Starting at 1 with a, b, c where b is already present, a goes to 1 and c to 2.
        ++index;
        return true;
    });
}

// Two argument pairs are passed on: a1 and a2 go to the key function, a3 and a4 to the comparison.
// The comparison decides what is a duplicate, so different values with the same key can both be
// present.
int32_t VMValueArray::InsertSortedUnique(VMValue* value, bool ascending, VMKeyFunction keyFunction, void* a1,
                                         void* a2, VMCompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i >= 0) {
        value->ReleaseIfUnreferenced(0);
        return i;
    }
    return InsertSorted(value, ascending, keyFunction, a1, a2);
}

bool VMValueArray::InsertSortedUniqueAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction,
                                         void* a1, void* a2, VMCompareFunction comparison, void* a3, void* a4)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        return InsertSortedUnique(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

int32_t VMValueArray::InsertSortedDoubleUnique(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction,
                                               void* a1, void* a2, VMCompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i >= 0) {
        value->ReleaseIfUnreferenced(0);
        return i;
    }
    return InsertSortedDouble(value, ascending, keyFunction, a1, a2);
}

bool VMValueArray::InsertSortedDoubleUniqueAll(const VMValueArray* src, bool ascending,
                                               VMDoubleKeyFunction keyFunction, void* a1, void* a2,
                                               VMCompareFunction comparison, void* a3, void* a4)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        return InsertSortedDoubleUnique(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

// The counterpart of InsertUnique in which value wins: it takes the place of the first equal
// entry, and n matters only when there is none.
int32_t VMValueArray::ReplaceOrInsert(int32_t index, VMValue* value, int32_t n, VMCompareFunction comparison,
                                      void* a1, void* a2)
{
    const int32_t i = FindEqual(value, comparison, a1, a2);
    if (i >= 0) {
        Replace(i, value);
        return i;
    }
    return InsertAt(index, value, n);
}

bool VMValueArray::ReplaceOrInsertAll(int32_t index, const VMValueArray* src, VMCompareFunction comparison,
                                      void* a1, void* a2)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        const int32_t i = FindEqual(e, comparison, a1, a2);
        if (i >= 0) {
            Replace(i, e);
            return true;
        }
        if (InsertAt(index, e, 1) < 0) return false;
        // Replacing does not move the insertion point, so inserted entries follow one another in
        // src's order.
        ++index;
        return true;
    });
}

int32_t VMValueArray::ReplaceOrInsertSorted(VMValue* value, bool ascending, VMKeyFunction keyFunction, void* a1,
                                            void* a2, VMCompareFunction comparison, void* a3, void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i >= 0) {
        // The new value stays where the old one was and nothing is sorted again. The order holds
        // as long as equal values also have equal keys.
        Replace(i, value);
        return i;
    }
    return InsertSorted(value, ascending, keyFunction, a1, a2);
}

bool VMValueArray::ReplaceOrInsertSortedAll(const VMValueArray* src, bool ascending, VMKeyFunction keyFunction,
                                            void* a1, void* a2, VMCompareFunction comparison, void* a3, void* a4)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        return ReplaceOrInsertSorted(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

int32_t VMValueArray::ReplaceOrInsertSortedDouble(VMValue* value, bool ascending, VMDoubleKeyFunction keyFunction,
                                                  void* a1, void* a2, VMCompareFunction comparison, void* a3,
                                                  void* a4)
{
    const int32_t i = FindEqual(value, comparison, a3, a4);
    if (i >= 0) {
        Replace(i, value);
        return i;
    }
    return InsertSortedDouble(value, ascending, keyFunction, a1, a2);
}

bool VMValueArray::ReplaceOrInsertSortedDoubleAll(const VMValueArray* src, bool ascending,
                                                  VMDoubleKeyFunction keyFunction, void* a1, void* a2,
                                                  VMCompareFunction comparison, void* a3, void* a4)
{
    return ForEachEntry(this, src, src ? src->data_ : nullptr, [&](VMValue* e) {
        return ReplaceOrInsertSortedDouble(e, ascending, keyFunction, a1, a2, comparison, a3, a4) >= 0;
    });
}

// ---------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------

void VMValueArray::MoveElements(int32_t dst, int32_t src, int32_t n)
{
    if (n <= 0 || dst == src || dst < 0) return;
    if (dst >= count_ || src < 0 || static_cast<int64_t>(src) + n > count_) return;
    if (n > count_ - dst) n = count_ - dst;
    MoveRange(data_, dst, data_, src, n);
}

// A negative i means the last entry. The entries before i move up by one: a b c d with i = 2
// becomes c a b d. Pointers merely change places, so no reference counts change.
void VMValueArray::MoveToFront(int32_t i)
{
    if (i < 0) i = count_ - 1;
    if (i <= 0 || i >= count_) return;
    VMValue* moving = data_[i];
    memmove(static_cast<void*>(data_ + 1), data_, sizeof(VMValue*) * static_cast<size_t>(i));
    data_[0] = moving;
}

// Releases n entries from i on and closes the gap. The range must lie within the array; RemoveAt
// and CopyRangeFrom make sure of that.
void VMValueArray::RemoveRange(int32_t i, int32_t n)
{
    if (n <= 0) return;
    DestroyRange(data_, i, n);
    const int32_t tail = count_ - (i + n);
    if (tail > 0) memmove(static_cast<void*>(data_ + i), data_ + i + n, sizeof(VMValue*) * static_cast<size_t>(tail));
    count_ -= n;
}

// A negative i means the last entry and a negative n means everything from i on. A range that does
// not fit is ignored as a whole, not cut short.
void VMValueArray::RemoveAt(int32_t i, int32_t n)
{
    if (i < 0) i = count_ - 1;
    if (n < 0) n = count_ - i;
    if (n <= 0 || i < 0 || static_cast<int64_t>(i) + n > count_) return;
    RemoveRange(i, n);
}

// Takes the entry at from out and puts it at index to of the result. From a b c d, MoveTo(3, 1)
// gives a c d b. The entries between shift by one towards the freed slot.
void VMValueArray::MoveTo(int32_t to, int32_t from)
{
    if (to == from || to < 0 || from < 0 || to >= count_ || from >= count_) return;
    VMValue* moving = data_[from];
    if (from < to) {
        memmove(static_cast<void*>(data_ + from), data_ + from + 1, sizeof(VMValue*) * static_cast<size_t>(to - from));
    } else {
        memmove(static_cast<void*>(data_ + to + 1), data_ + to, sizeof(VMValue*) * static_cast<size_t>(from - to));
    }
    data_[to] = moving;
}

void VMValueArray::Swap(int32_t i, int32_t j)
{
    if (i == j || i < 0 || j < 0 || i >= count_ || j >= count_) return;
    VMValue* t = data_[i];
    data_[i] = data_[j];
    data_[j] = t;
}

// The array must not be empty; GetAt(0) is the call that answers null in that case.
VMValue* VMValueArray::GetFirst() const
{
    return data_[0];
}

VMValue* VMValueArray::GetLast() const
{
    return data_[count_ - 1];
}

// ---------------------------------------------------------------------------
// Searching
// ---------------------------------------------------------------------------

int32_t VMValueArray::FindIf(VMPredicateFunction predicate, void* a1, void* a2) const
{
    if (!predicate) return -1;
    for (int32_t i = 0; i < count_; ++i) {
        const int32_t answer = predicate(data_[i], a1, a2);
        if (answer > 0) return i;
        if (answer < 0) return -1;
    }
    return -1;
}

int32_t VMValueArray::FindIfReverse(VMPredicateFunction predicate, void* a1, void* a2) const
{
    if (!predicate) return -1;
    for (int32_t i = count_ - 1; i >= 0; --i) {
        const int32_t answer = predicate(data_[i], a1, a2);
        if (answer > 0) return i;
        if (answer < 0) return -1;
    }
    return -1;
}

int32_t VMValueArray::FindByKey(uint32_t key, VMKeyFunction keyFunction, void* a1, void* a2) const
{
    for (int32_t i = 0; i < count_; ++i) {
        // Without a key function a null entry would have key 0 and match a search for 0, so it is
        // skipped.
        if (!keyFunction && !data_[i]) continue;
        if (KeyOf(data_[i], keyFunction, a1, a2) == key) return i;
    }
    return -1;
}

// The array must be sorted by the same key in the direction given, as for BinarySearch; FindByKey
// needs no order.
int32_t VMValueArray::FindSorted(uint32_t key, bool ascending, VMKeyFunction keyFunction, void* a1, void* a2) const
{
    return vmarray::FindSortedIndex(count_, static_cast<int64_t>(key), ascending, [&](int32_t i) {
        return static_cast<int64_t>(KeyOf(data_[i], keyFunction, a1, a2));
    });
}

int32_t VMValueArray::BinarySearch(uint32_t key, bool ascending, VMKeyFunction keyFunction, void* a1, void* a2) const
{
    return vmarray::BinarySearchIndex(count_, static_cast<int64_t>(key), ascending, [&](int32_t i) {
        return static_cast<int64_t>(KeyOf(data_[i], keyFunction, a1, a2));
    });
}

int32_t VMValueArray::FindByDouble(double x, VMDoubleKeyFunction keyFunction, void* a1, void* a2) const
{
    for (int32_t i = 0; i < count_; ++i) {
        if (!keyFunction && !data_[i]) continue;
        // The comparison is exact, without a tolerance, and a NaN in x matches nothing.
        if (DoubleKeyOf(data_[i], keyFunction, a1, a2) == x) return i;
    }
    return -1;
}

// Here 0 from the comparison means a match, as with Compare. A function written for FindEqual,
// where above 0 means a match, cannot be used in its place.
int32_t VMValueArray::FindByCompare(const VMValue* value, VMCompareFunction comparison, void* a1, void* a2) const
{
    if (!value) return -1;
    for (int32_t i = 0; i < count_; ++i) {
        const VMValue* e = data_[i];
        if (!e) continue;
        const int32_t answer = comparison ? comparison(value, e, a1, a2) : value->Compare(e);
        if (answer == 0) return i;
    }
    return -1;
}

// The comparison answers above 0 for equal, below 0 to end the search without a match, and 0 to go
// on. Null entries are skipped and a null value is not found, which the unique and replace
// operations rely on.
int32_t VMValueArray::FindEqual(const VMValue* value, VMCompareFunction comparison, void* a1, void* a2) const
{
    if (!value) return -1;
    for (int32_t i = 0; i < count_; ++i) {
        const VMValue* e = data_[i];
        if (!e) continue;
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

// Looks for the same object, not an equal one.
int32_t VMValueArray::IndexOf(const VMValue* value) const
{
    if (!value) return -1;
    for (int32_t i = 0; i < count_; ++i) {
        if (data_[i] == value) return i;
    }
    return -1;
}

int32_t VMValueArray::LastIndexOf(const VMValue* value) const
{
    if (!value) return -1;
    for (int32_t i = count_ - 1; i >= 0; --i) {
        if (data_[i] == value) return i;
    }
    return -1;
}

// Null can mean that no entry has the key or, with a key function that accepts null entries, that
// the entry found is null.
VMValue* VMValueArray::GetByKey(uint32_t key, VMKeyFunction keyFunction, void* a1, void* a2) const
{
    const int32_t i = FindByKey(key, keyFunction, a1, a2);
    return i >= 0 ? data_[i] : nullptr;
}

VMValue* VMValueArray::GetSortedByKey(uint32_t key, bool ascending, VMKeyFunction keyFunction, void* a1,
                                      void* a2) const
{
    const int32_t i = FindSorted(key, ascending, keyFunction, a1, a2);
    return i >= 0 ? data_[i] : nullptr;
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

bool VMValueArray::SortByCompare(bool ascending, VMCompareFunction comparison, void* a1, void* a2, int32_t from,
                                 int32_t to)
{
    if (to < 0) to = count_ - 1;
    if (from < 0 || to >= count_ || from >= to) return false;
    return vmarray::SelectionSort(
        from, to,
        [&](int32_t best, int32_t j) {
            const VMValue* b = data_[best];
            const VMValue* e = data_[j];
            // Without a comparison a null entry has no Compare of its own:
            // it keeps its place as the best.
            const int32_t answer = comparison ? comparison(b, e, a1, a2) : (b ? b->Compare(e) : 0);
            // Equality does not displace the best entry found so far, in either direction.
            return ascending ? answer > 0 : answer < 0;
        },
        [&](int32_t i, int32_t j) { Swap(i, j); });
}

bool VMValueArray::SortByKey(bool ascending, VMKeyFunction keyFunction, void* a1, void* a2, int32_t from, int32_t to)
{
    if (to < 0) to = count_ - 1;
    if (from < 0 || to >= count_ || from >= to) return false;
    return vmarray::SelectionSort(
        from, to,
        [&](int32_t best, int32_t j) {
            const uint32_t kb = KeyOf(data_[best], keyFunction, a1, a2);
            const uint32_t kj = KeyOf(data_[j], keyFunction, a1, a2);
            // The keys are compared directly as unsigned values; a difference between them could
            // wrap around. They are fetched anew for each comparison, so the key function has to
            // give stable answers during the sort.
            return ascending ? kj < kb : kj > kb;
        },
        [&](int32_t i, int32_t j) { Swap(i, j); });
}

// Negative indices count from the end as in GetAt, but the result must be a valid index.
VMValue* VMValueArray::GetAtUnchecked(int32_t i) const
{
    if (i < 0) i += count_;
    return data_[i];
}

// ---------------------------------------------------------------------------
// Element handling of the blocks
// ---------------------------------------------------------------------------

void VMValueArray::ClearRange(VMValue** block, int32_t i, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) block[i + k] = nullptr;
}

// Overwrites the slots without releasing them, so they must hold no references. With no factory,
// or one that answers null, the entry is null.
void VMValueArray::ConstructRange(VMValue** block, int32_t i, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) block[i + k] = factory_ ? factory_() : nullptr;
}

void VMValueArray::DestroyRange(VMValue** block, int32_t i, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) {
        VMValue* e = block[i + k];
        // The slot is nulled before the release, so code that the release runs does not find the
        // dying entry in the block.
        block[i + k] = nullptr;
        if (e) e->Release(0);
    }
}

// Shares the entries by reference. The target slots must be null or hold counted entries, since
// their old contents are released. The new entry is referenced first, which keeps it alive when
// both are the same object.
void VMValueArray::CopyRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) {
        VMValue* e = src[si + k];
        if (e) e->AddRef();
        VMValue* old = dst[di + k];
        dst[di + k] = e;
        if (old) old->Release(0);
    }
}

void VMValueArray::MoveRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n)
{
    // Going upwards is right unless the target lies above the source in the same block. There,
    // overlapping entries would be overwritten before being read, so the loop below runs from the
    // end.
    if (dst != src || si >= di) {
        CopyRange(dst, di, src, si, n);
        return;
    }
    for (int32_t k = n - 1; k >= 0; --k) {
        VMValue* e = src[si + k];
        if (e) e->AddRef();
        VMValue* old = dst[di + k];
        dst[di + k] = e;
        if (old) old->Release(0);
    }
}

void VMValueArray::CloneRange(VMValue** dst, int32_t di, VMValue* const* src, int32_t si, int32_t n, bool asLink)
{
    for (int32_t k = 0; k < n; ++k) {
        VMValue* e = src[si + k];
        VMValue* copy = e ? e->Clone(asLink) : nullptr;
        VMValue* old = dst[di + k];
        // The clone is stored as it comes, without a further AddRef.
        dst[di + k] = copy;
        if (old) old->Release(0);
    }
}

void* VMValueArray::AllocateStorage(size_t bytes)
{
    // The nothrow form answers null on failure, which the callers turn into a false result.
    return ::operator new(bytes, std::nothrow);
}

void VMValueArray::FreeStorage(void* block)
{
    ::operator delete(block);
}

// ---------------------------------------------------------------------------
// VMObjectArray
// ---------------------------------------------------------------------------

VMObjectArray::VMObjectArray() : VMValueArray(nullptr) {}

VMObjectArray::~VMObjectArray() {}

uint32_t VMObjectArray::GetTypeId() const
{
    return kTypeId;
}

// Also answers for the base array's id, which lets CopyFrom and Equals accept this array.
bool VMObjectArray::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || typeId == kVMTypeIdValueArray;
}

namespace {

template <typename Compare>
int32_t FindObjectByName(VMValue* const* data, int32_t count, int32_t after, Compare compare)
{
    // The search starts behind after, so passing the last result back finds the next match; a
    // negative value starts at 0. INT32_MAX is caught because adding 1 would overflow.
    const int32_t start = after < 0 ? 0 : (after == INT32_MAX ? count : after + 1);
    for (int32_t i = start; i < count; ++i) {
        const VMValue* e = data[i];
        // The entries may be of other types, and the type check has to come before the cast to
        // VMObject.
        if (!e || !e->IsKindOf(kVMTypeIdObject)) continue;
        if (compare(static_cast<const VMObject*>(e)->GetNameString()) == 0) return i;
    }
    return -1;
}

} // namespace

int32_t VMObjectArray::FindByName(const VMString* name, int32_t after) const
{
    if (!name) return -1;
    return FindObjectByName(data_, count_, after, [name](const VMString* n) { return name->CompareString(n); });
}

int32_t VMObjectArray::FindByNameNoCase(const VMString* name, int32_t after) const
{
    if (!name) return -1;
    return FindObjectByName(data_, count_, after,
                            [name](const VMString* n) { return name->CompareStringNoCase(n); });
}

// ---------------------------------------------------------------------------
// VMStringArray
// ---------------------------------------------------------------------------

VMValue* NewEmptyVMString()
{
    return new (std::nothrow) VMString();
}

VMStringArray::VMStringArray() : VMValueArray(NewEmptyVMString) {}

VMStringArray::~VMStringArray() {}

uint32_t VMStringArray::GetTypeId() const
{
    return kTypeId;
}

bool VMStringArray::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || typeId == kVMTypeIdValueArray;
}

// Empties the array and fills it with the parts of path between slashes. "a//b/" gives "a", an
// empty string and "b"; a leading slash gives an empty first part. The answer is false for a null
// path and when no part results. A zero byte ends the path early.
bool VMStringArray::SplitPath(const VMString* path)
{
    // The path may be one of this array's own entries: keep it alive while
    // the array is emptied and refilled.
    VMString* held = const_cast<VMString*>(path);
    if (held) held->AddRef();
    SetSize(0);
    if (!path) return false;

    const char* p = path->data;
    const int32_t length = p ? path->length : 0;
    int32_t start = 0;
    int32_t i = 0;
    // Appends the component [start, end): a factory string viewing the
    // path's bytes, or the factory's empty string.
    auto appendComponent = [&](int32_t end) {
        const int32_t index = AddSpace(1);
        if (index < 0) return;
        VMValue* entry = data_[index];
        // With end equal to start there is nothing to view, and the entry stays the empty string
        // the factory made.
        if (entry && entry->IsString() && end > start)
            static_cast<VMString*>(entry)->AssignView(path, start, end - start);
    };
    while (i < length && p[i] != 0) {
        const uint8_t b = static_cast<uint8_t>(p[i]);
        // A two-byte character is stepped over whole, so its second byte is not tested as a
        // separator. A lead byte at the end, or one before a zero byte, counts as a single byte.
        if (IsShiftJisLeadByte(b) && i + 1 < length && p[i + 1] != 0) {
            i += 2;
            continue;
        }
        if (b == '/') {
            appendComponent(i);
            start = i + 1;
        }
        ++i;
    }
    // Adds what follows the last slash. When the path ends in a slash, i equals start and no empty
    // part is added.
    if (i > start) appendComponent(i);
    // This comes after the last use of p and path, since the reference may be the one that keeps
    // them alive.
    held->Release(0);
    return count_ > 0;
}
