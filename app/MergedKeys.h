// The merged-key table: keys bound to several commands.
//
// When the accelerator table binds one key combination (the same key and
// the same flag byte) to more than one command, the Windows table gets one
// entry for it with the id 0xC000 + k, and group k of this table lists the
// commands in candidate order: the first entry's command, then the other
// entries' commands from the last occurrence back to the second. The
// command handler picks among them when the key is pressed.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"

// First id of the merged keys, and the number of groups whose ids fit in
// 16 bits.
const int32_t kMergedKeyBase = 0xC000;
const int32_t kMaxMergedGroups = 0x10000 - kMergedKeyBase;

class MergedKeyTable {
public:
    int32_t GetGroupCount() const { return starts.GetCount(); }
    // Candidates of group k (0 for a group outside the table).
    int32_t GetCandidateCount(int32_t group) const;
    uint16_t GetCandidate(int32_t group, int32_t index) const;
    void Clear();

    // Merges the entries that share a key into groups: entries holds count
    // records with the fields fVirt, key and cmd (ACCEL on Windows); each
    // first occurrence takes the group's id, the later ones are removed
    // (the following entries move down). Answers the new count; the table
    // is emptied first. On a refused block the merge stops there (the
    // entries merged so far stay merged) and -1 is answered.
    template <typename Entry>
    int32_t Build(Entry* entries, int32_t count);

private:
    int32_t OpenGroup();
    bool Append(uint16_t id);

    // Candidate ids of all groups, group after group; starts[k] is where
    // group k begins.
    TQArray<uint16_t> ids;
    TQArray<int32_t> starts;
};

template <typename Entry>
int32_t MergedKeyTable::Build(Entry* entries, int32_t count)
{
    Clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t group = -1;
        for (int32_t k = count - 1; k > i; --k) {
            if (entries[k].key != entries[i].key || entries[k].fVirt != entries[i].fVirt) continue;
            if (group < 0) {
                // Ids run out at 0xFFFF: a key beyond the last group stays
                // unmerged (its first command answers it).
                if (GetGroupCount() >= kMaxMergedGroups) break;
                group = OpenGroup();
                if (group < 0 || !Append(entries[i].cmd)) return -1;
                entries[i].cmd = static_cast<uint16_t>(kMergedKeyBase + group);
            }
            if (!Append(entries[k].cmd)) return -1;
            for (int32_t m = k; m + 1 < count; ++m) entries[m] = entries[m + 1];
            --count;
        }
    }
    return count;
}
