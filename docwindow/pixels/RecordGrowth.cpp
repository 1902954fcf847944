// The growth of a step's pixel undo record.
#include "docwindow/pixels/RecordGrowth.h"

// Stretches the record one side at a time to cover the commit, recording each stretch as a strip,
// so the strips never overlap.
int32_t GetRecordGrowth(const VMRect& record, const VMRect& commit, VMRect& grown, VMRect strips[4])
{
    grown = record;
    if (commit.right <= commit.left || commit.bottom <= commit.top) return 0;
    int32_t n = 0;
    if (commit.left < grown.left) {
        strips[n++] = VMRect(commit.left, grown.top, grown.left, grown.bottom);
        grown.left = commit.left;
    }
    if (commit.right > grown.right) {
        strips[n++] = VMRect(grown.right, grown.top, commit.right, grown.bottom);
        grown.right = commit.right;
    }
    // A square record 10..20 with commit 5..15 first gave left strip (5,10,10,20); this one is
    // (5,5,20,10), corner included.
    if (commit.top < grown.top) {
        strips[n++] = VMRect(grown.left, commit.top, grown.right, grown.top);
        grown.top = commit.top;
    }
    if (commit.bottom > grown.bottom) {
        strips[n++] = VMRect(grown.left, grown.bottom, grown.right, commit.bottom);
        grown.bottom = commit.bottom;
    }
    return n;
}
