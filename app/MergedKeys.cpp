// The merged-key table (see MergedKeys.h).
#include "app/MergedKeys.h"

// Keeps groups of ids back to back in one array; OpenGroup records where a group starts, and
// Append extends the last one.
int32_t MergedKeyTable::GetCandidateCount(int32_t group) const
{
    if (group < 0 || group >= starts.GetCount()) return 0;
    // The last group has no successor, so it ends where ids ends.
    const int32_t end = group + 1 < starts.GetCount() ? starts[group + 1] : ids.GetCount();
    return end - starts[group];
}

uint16_t MergedKeyTable::GetCandidate(int32_t group, int32_t index) const
{
    if (index < 0 || index >= GetCandidateCount(group)) return 0;
    return ids[starts[group] + index];
}

void MergedKeyTable::Clear()
{
    ids.SetSize(0);
    starts.SetSize(0);
}

int32_t MergedKeyTable::OpenGroup()
{
    return starts.Add(ids.GetCount());
}

bool MergedKeyTable::Append(uint16_t id)
{
    return ids.Add(id) >= 0;
}
