// TQLevelIndex4 (four-level tree path) and TQIndexData (streamed key/value
// pair).
#include "core/TQLevelIndex.h"

#include "core/io/TQFile.h"

namespace {

const int16_t kEmptyLevel = -1;

} // namespace

// ---------------------------------------------------------------------------
// TQLevelIndex4

TQLevelIndex4::TQLevelIndex4()
{
    for (int32_t i = 0; i < kLevelCount; ++i) levels[i] = kEmptyLevel;
}

TQLevelIndex4::TQLevelIndex4(int32_t level0, int32_t level1, int32_t level2, int32_t level3)
{
    TQLevelIndex4::Set(level0, level1, level2, level3);
}

TQLevelIndex4::~TQLevelIndex4() {}

bool TQLevelIndex4::IsEqual(const TQLevelIndex4& other) const
{
    return Equals(other);
}

bool TQLevelIndex4::IsNotEqual(const TQLevelIndex4& other) const
{
    return !Equals(other);
}

bool TQLevelIndex4::IsLess(const TQLevelIndex4& other) const
{
    return Compare(other, 3) < 0;
}

bool TQLevelIndex4::IsGreater(const TQLevelIndex4& other) const
{
    return Compare(other, 3) > 0;
}

bool TQLevelIndex4::IsLessOrEqual(const TQLevelIndex4& other) const
{
    return Compare(other, 3) <= 0;
}

bool TQLevelIndex4::IsGreaterOrEqual(const TQLevelIndex4& other) const
{
    return Compare(other, 3) >= 0;
}

void TQLevelIndex4::Set(int32_t level0, int32_t level1, int32_t level2, int32_t level3)
{
    levels[0] = int16_t(level0);
    levels[1] = int16_t(level1);
    levels[2] = int16_t(level2);
    levels[3] = int16_t(level3);
}

void TQLevelIndex4::SetPacked(int32_t low, int32_t high)
{
    const uint32_t lo = uint32_t(low);
    const uint32_t hi = uint32_t(high);
    levels[0] = int16_t(uint16_t(lo & 0xFFFFu));
    levels[1] = int16_t(uint16_t(lo >> 16));
    levels[2] = int16_t(uint16_t(hi & 0xFFFFu));
    levels[3] = int16_t(uint16_t(hi >> 16));
}

void TQLevelIndex4::Assign(const TQLevelIndex4& other)
{
    for (int32_t i = 0; i < kLevelCount; ++i) levels[i] = other.levels[i];
}

TQLevelIndex4 TQLevelIndex4::MakeAtDepth(int32_t depth, int32_t value) const
{
    TQLevelIndex4 result;
    if (depth < 0 || depth >= kLevelCount) return result;
    for (int32_t i = 0; i < depth; ++i) result.levels[i] = levels[i];
    result.levels[depth] = int16_t(value);
    return result;
}

TQLevelIndex4 TQLevelIndex4::GetPrefix(int32_t depth) const
{
    TQLevelIndex4 result;
    if (depth < 0) return result;
    if (depth >= kLevelCount) depth = kLevelCount - 1;
    for (int32_t i = 0; i <= depth; ++i) result.levels[i] = levels[i] == kEmptyLevel ? 0 : levels[i];
    return result;
}

TQLevelIndex4 TQLevelIndex4::GetRoot() const
{
    TQLevelIndex4 result;
    result.levels[0] = levels[0];
    return result;
}

TQLevelIndex4 TQLevelIndex4::GetAncestor(int32_t n) const
{
    const int32_t depth = GetDepth();
    if (n <= 0 || n > depth) return TQLevelIndex4();
    return GetPrefix(depth - n);
}

TQLevelIndex4 TQLevelIndex4::GetSibling(int32_t offset) const
{
    const int32_t depth = GetDepth();
    if (depth < 0) return TQLevelIndex4();
    return MakeAtDepth(depth, int16_t(uint16_t(uint32_t(levels[depth]) + uint32_t(offset))));
}

TQLevelIndex4 TQLevelIndex4::WithLastLevel(int32_t value) const
{
    const int32_t depth = GetDepth();
    if (depth < 0) return TQLevelIndex4();
    return MakeAtDepth(depth, value);
}

TQLevelIndex4 TQLevelIndex4::GetChild(int32_t value) const
{
    const int32_t depth = GetDepth();
    if (depth >= kLevelCount - 1) return TQLevelIndex4();
    return MakeAtDepth(depth + 1, value);
}

int32_t TQLevelIndex4::GetDepth() const
{
    int32_t depth = -1;
    for (int32_t i = 0; i < kLevelCount; ++i) {
        if (levels[i] == kEmptyLevel) break;
        depth = i;
    }
    return depth;
}

bool TQLevelIndex4::IsValid() const
{
    if (levels[0] < 0) return false;
    for (int32_t i = 1; i < kLevelCount; ++i) {
        if (levels[i] < kEmptyLevel) return false;
    }
    return true;
}

bool TQLevelIndex4::Equals(const TQLevelIndex4& other) const
{
    if (!IsValid()) return false;
    for (int32_t i = 0; i < kLevelCount; ++i) {
        if (levels[i] == kEmptyLevel) return other.levels[i] == kEmptyLevel;
        if (levels[i] != other.levels[i]) return false;
    }
    return true;
}

int32_t TQLevelIndex4::Compare(const TQLevelIndex4& other, int32_t lastLevel) const
{
    if (!IsValid()) return -1;
    if (!other.IsValid()) return 1;
    if (lastLevel >= kLevelCount) lastLevel = kLevelCount - 1;
    for (int32_t i = 0; i <= lastLevel; ++i) {
        const int16_t mine = levels[i];
        const int16_t theirs = other.levels[i];
        if (mine == kEmptyLevel) return theirs == kEmptyLevel ? 0 : -1;
        if (theirs == kEmptyLevel) return 1;
        if (mine < theirs) return -1;
        if (mine > theirs) return 1;
    }
    return 0;
}

void TQLevelIndex4::ClearFrom(int32_t level)
{
    if (level < 0 || level >= kLevelCount) return;
    for (int32_t i = level; i < kLevelCount; ++i) levels[i] = kEmptyLevel;
}

// ---------------------------------------------------------------------------
// TQIndexData

bool TQIndexData::Equals(const TQIndexData& other) const
{
    return key == other.key;
}

void TQIndexData::Read(TQFile* file)
{
    if (file == nullptr || !file->GetReadStatus()) return;
    key = file->ReadInt32(0);
    if (!file->GetReadStatus()) return;
    value = int32_t(file->ReadUInt32(0));
}

bool TQIndexData::Write(TQFile* file) const
{
    if (file == nullptr) return false;
    if (!file->WriteInt32(key)) return false;
    return file->WriteUInt32(uint32_t(value));
}
