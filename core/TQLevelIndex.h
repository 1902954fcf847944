// TQLevelIndex4: the path of a node in a tree of at most four levels, and
// TQIndexData: a key/value pair of two integers with a stream form.
//
// A level index holds four child numbers, level 0 first. -1 marks an empty
// level and the path ends at the first empty one, so (2, 5, -1, -1) is the
// sixth child of the third root. The empty (invalid) index has all four
// levels at -1. The depth is the last used level before the first empty one:
// 0 for a root path, 3 for a full path, -1 for the empty index.
//
// Navigation operations answer a fresh index and leave this one alone; only
// Set, SetPacked, Assign and ClearFrom change it. The 3D render model derives
// its data index from this class.
#pragma once

#include <stdint.h>

class TQFile;

class TQLevelIndex4 {
public:
    static const int32_t kLevelCount = 4;

    // The empty index.
    TQLevelIndex4();
    TQLevelIndex4(int32_t level0, int32_t level1, int32_t level2, int32_t level3);
    virtual ~TQLevelIndex4();

    // Comparison by Equals (IsEqual, IsNotEqual) and by Compare over all four
    // levels (the ordering ones). A prefix sorts before its descendants and
    // any valid index after an invalid one.
    virtual bool IsEqual(const TQLevelIndex4& other) const;
    virtual bool IsNotEqual(const TQLevelIndex4& other) const;
    virtual bool IsLess(const TQLevelIndex4& other) const;
    virtual bool IsGreater(const TQLevelIndex4& other) const;
    virtual bool IsLessOrEqual(const TQLevelIndex4& other) const;
    virtual bool IsGreaterOrEqual(const TQLevelIndex4& other) const;

    // Stores the four values as 16-bit levels, in order, without checks.
    virtual void Set(int32_t level0, int32_t level1, int32_t level2, int32_t level3);
    // The four levels packed two to a word: low half of `low` is level 0,
    // its high half level 1; `high` holds levels 2 and 3 the same way.
    virtual void SetPacked(int32_t low, int32_t high);
    virtual void Assign(const TQLevelIndex4& other);

    // Levels before depth copied, value at depth, the rest empty. A depth
    // outside 0..3 gives the empty index.
    virtual TQLevelIndex4 MakeAtDepth(int32_t depth, int32_t value) const;
    // Levels 0 to depth copied, an empty level among them turned into 0; the
    // rest empty. A depth above 3 copies all four levels; a negative one
    // gives the empty index.
    virtual TQLevelIndex4 GetPrefix(int32_t depth) const;
    // Level 0 only.
    virtual TQLevelIndex4 GetRoot() const;
    // The ancestor n levels up (GetPrefix (depth - n)) for 1 <= n <= depth;
    // otherwise the empty index.
    virtual TQLevelIndex4 GetAncestor(int32_t n) const;
    // The last level moved by offset (wrapping as a 16-bit value); the empty
    // index for the empty index.
    virtual TQLevelIndex4 GetSibling(int32_t offset) const;
    // The last level replaced by value; the empty index for the empty index.
    virtual TQLevelIndex4 WithLastLevel(int32_t value) const;
    // One level deeper with value there; the empty index gives the root path
    // (value); a full four-level index gives the empty index.
    virtual TQLevelIndex4 GetChild(int32_t value) const;

    virtual int32_t GetDepth() const;
    // Level 0 is 0 or more and no level is below -1.
    virtual bool IsValid() const;
    // False when this index is invalid. Otherwise the levels are compared up
    // to this index's first empty level, where the other must be empty too;
    // what follows that level is ignored, so (1, 2, -1, -1) equals
    // (1, 2, -1, 7).
    virtual bool Equals(const TQLevelIndex4& other) const;
    // -1, 0 or 1 over the levels 0 to lastLevel (clamped to 3): an invalid
    // index sorts first (this invalid: -1, else other invalid: 1); an empty
    // level sorts before a used one, and two empty levels end the comparison
    // as equal.
    virtual int32_t Compare(const TQLevelIndex4& other, int32_t lastLevel) const;
    // Empties the levels from level (0 to 3) to 3; any other level changes
    // nothing.
    virtual void ClearFrom(int32_t level);

    int16_t levels[kLevelCount];
};

// A key/value pair kept in arrays (TQArray<TQIndexData>) and streamed as two
// little-endian 32-bit words, key first.
class TQIndexData {
public:
    TQIndexData() : key(0), value(0) {}
    TQIndexData(int32_t k, int32_t v) : key(k), value(v) {}

    // The keys are equal; values are not compared.
    virtual bool Equals(const TQIndexData& other) const;
    // Reads the key, then the value, only while the file's read status is
    // true. A short stream leaves the read status false: the field whose
    // read failed holds 0 and the fields after it are not touched, so a
    // record read from a damaged stream is recognised by the status alone.
    virtual void Read(TQFile* file);
    // The key, then (when that succeeded) the value; the result of the last
    // write made.
    virtual bool Write(TQFile* file) const;

    int32_t key;
    int32_t value;
};
