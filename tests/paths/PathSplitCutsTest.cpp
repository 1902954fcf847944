// The cut points of the selection's split: the pieces of the cases that
// matter, and over every selection of small paths that a path which
// qualifies for the split is cut into two pieces or more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths/PathSplitCuts.h"

namespace {

std::vector<uint8_t> Flags(int32_t n, std::initializer_list<int32_t> on)
{
    std::vector<uint8_t> flags(static_cast<size_t>(n), 0);
    for (int32_t i : on) flags[static_cast<size_t>(i)] = 1;
    return flags;
}

// "a-b:s" per piece (s: 1 selected, 0 not).
std::string Pieces(const std::vector<uint8_t>& flags, bool closed)
{
    const int32_t n = static_cast<int32_t>(flags.size());
    std::vector<int32_t> cuts(static_cast<size_t>(n) + 1);
    const int32_t count = FindSplitCuts(flags.data(), n, closed, cuts.data());
    std::string out;
    for (int32_t p = 0; p + 1 < count; ++p) {
        if (!out.empty()) out += " ";
        out += std::to_string(cuts[p]) + "-" + std::to_string(cuts[p + 1]) + ":" +
               (SplitPieceSelected(flags.data(), n, closed, p) ? "1" : "0");
    }
    return out;
}

} // namespace

TEST(PathSplitCuts, PiecesFollowTheSelectedRuns)
{
    struct Case {
        const char* what;
        int32_t n;
        bool closed;
        std::initializer_list<int32_t> selected;
        const char* pieces;
    } cases[] = {
        {"open, an inner run", 7, false, {2, 3, 4}, "0-2:0 2-4:1 4-6:0"},
        {"open, one inner point", 7, false, {3}, "0-3:0 3-6:1"},
        {"open, a run from the start", 7, false, {0, 1, 2}, "0-2:1 2-6:0"},
        {"open, a run to the end", 7, false, {4, 5, 6}, "0-4:0 4-6:1"},
        // One piece: the command leaves such a path alone.
        {"open, both ends only", 5, false, {0, 4}, "0-4:1"},
        {"closed triangle, all", 3, true, {0, 1, 2}, "0-1:1 1-2:1 2-0:1"},
        {"closed, a run", 4, true, {1, 2}, "1-2:1 2-1:0"},
        // The last point of a closed path is a cut point like any other.
        {"closed, an inner point and the last", 5, true, {2, 4}, "2-4:1 4-2:0"},
        {"closed, the last point and its neighbour", 4, true, {0, 3}, "3-0:1 0-3:0"},
        {"closed, two points", 2, true, {0, 1}, "0-1:1 1-0:1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pieces, Pieces(Flags(c.n, c.selected), c.closed)) << c.what;
    }
}

TEST(PathSplitCuts, EveryQualifyingPathGivesTwoPiecesOrMore)
{
    for (int32_t n = 1; n <= 7; ++n) {
        for (int32_t mask = 1; mask < (1 << n); ++mask) {
            std::vector<uint8_t> flags(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = (mask >> i) & 1;
            for (bool closed : {false, true}) {
                std::vector<int32_t> cuts(static_cast<size_t>(n) + 1);
                const int32_t count = FindSplitCuts(flags.data(), n, closed, cuts.data());
                ASSERT_LE(count, n + 1);
                if (SplitQualifies(flags.data(), n, closed)) {
                    EXPECT_GE(count, 3) << "n " << n << " mask " << mask << " closed " << closed;
                }
                // The pieces cover the path once: open from 0 to the last
                // point, closed back to where they start.
                if (count > 0) {
                    EXPECT_EQ(closed ? cuts[0] : n - 1, cuts[count - 1]) << "n " << n << " mask " << mask;
                }
            }
        }
    }
}
