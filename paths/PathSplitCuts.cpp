/*
 * Turns the selected flags of a path's points into the positions where it is cut, and tells which
 * resulting pieces are selected. The three functions share no state and each counts the flags
 * anew. Piece numbers therefore fit the cuts only when the flags, n and closed are the same in
 * both calls.
 */
#include "paths/PathSplitCuts.h"

namespace {

int32_t CountSelected(const uint8_t* selected, int32_t n)
{
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) k += selected[i] ? 1 : 0;
    return k;
}

} // namespace

bool SplitQualifies(const uint8_t* selected, int32_t n, bool closed)
{
    if (!selected || n <= 0) return false;
    const int32_t k = CountSelected(selected, n);
    if (closed) return n >= 2 && k >= 2;
    if (n < 3) return false;
    const bool first = selected[0] != 0, last = selected[n - 1] != 0;
    if (k >= 3) return true;
    if (k == 2) return !(first && last);
    return k == 1 && !first && !last;
}

int32_t FindSplitCuts(const uint8_t* selected, int32_t n, bool closed, int32_t* cuts)
{
    if (!selected || !cuts || n <= 0) return 0;
    const int32_t k = CountSelected(selected, n);
    if (k == 0) return 0;
    int32_t count = 0;
    if (k == n) {
        for (int32_t i = 0; i < n; ++i) cuts[count++] = i;
        if (closed) cuts[count++] = 0;
        return count;
    }
    // The walk runs over offsets 0 .. total from the start point s.
    int32_t s = 0;
    // Starting at the head of a run keeps a run across point 0 whole. Closed flags 1 0 0 1 1 start
    // at s = 3 and give cuts 3, 0, 3.
    if (closed) {
        while (!(selected[s] && !selected[(s + n - 1) % n])) ++s;  // exists: 0 < k < n
    }
    // A closed walk takes n steps and so writes its start point twice, which is why cuts needs n +
    // 1 entries.
    const int32_t total = closed ? n : n - 1;
    auto at = [&](int32_t offset) { return (s + offset) % n; };
    auto on = [&](int32_t offset) { return selected[at(offset)] != 0; };
    cuts[count++] = at(0);
    int32_t c = 0;
    while (c < total) {
        int32_t e = c + 1;
        if (on(c) && on(c + 1)) {
            // To the last point of the selected run.
            while (e < total && on(e + 1)) ++e;
        } else {
            // To the next selected point, or the end of the walk.
            while (e < total && !on(e)) ++e;
        }
        cuts[count++] = at(e);
        c = e;
    }
    return count;
}

bool SplitPieceSelected(const uint8_t* selected, int32_t n, bool closed, int32_t piece)
{
    if (!selected || n <= 0) return false;
    if (CountSelected(selected, n) == n) return true;
    const bool first = closed ? true : selected[0] != 0;
    return (piece % 2 == 0) == first;
}
