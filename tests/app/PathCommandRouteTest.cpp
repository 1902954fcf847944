// The Path menu's dispatch: every one of the 77 ids in every path-tool mode
// goes to the operation on the current path, to its twin on the path
// selection, to the add commands' fallback, or to nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "paths/commands/PathCommandProcess.h"

namespace {

// Checks RoutePathCommand against a second, hand-written statement of the same dispatch. A table
// gives the operation of each id in the point-editing mode, and the main test derives what it
// expects in the other modes from that table plus a few exceptions. The first test ties the table
// to the list from GetCommands, because the main test looks ids up with at(), which throws on a
// missing one. The last test turns to ids outside the list and to the name, category and copy of a
// process.
typedef PathCommandOperation Op;

// The operation of each id in the point-editing mode (the table of the
// menu), independent of the router's own order.
const std::map<int32_t, Op>& EditModeOperations()
{
    // Built once, on the first call, and shared by the tests through a const reference, so lookups
    // have to use at() or count().
    static const std::map<int32_t, Op> table = [] {
        std::map<int32_t, Op> t;
        // Both ends are included: range(33137, 33140, ...) fills four ids.
        auto range = [&t](int32_t first, int32_t last, Op op) {
            for (int32_t id = first; id <= last; ++id) t[id] = op;
        };
        t[33040] = Op::kInsertPoint;
        t[33112] = t[33250] = Op::kInsertIntersections;
        t[33028] = Op::kDeletePoint;
        t[33127] = Op::kApplyBrush;
        t[33132] = Op::kGetBrush;
        range(33137, 33140, Op::kScaleWidth);
        t[33128] = t[33129] = Op::kApplyColor;
        t[33130] = t[33131] = Op::kPickColor;
        range(33183, 33203, Op::kSetPressure);
        range(33046, 33048, Op::kSetHandleType);
        t[33055] = t[33056] = Op::kSetSegmentType;
        t[33087] = t[33243] = Op::kShowSegment;
        t[33088] = t[33245] = Op::kShowWholePath;
        range(33061, 33065, Op::kChangeFillType);
        range(33079, 33084, Op::kChangeFillArea);
        t[33236] = t[33239] = Op::kApplyFillColor;
        t[33237] = t[33241] = Op::kGetFillColor;
        t[33205] = Op::kFillAllRegions;
        t[33034] = Op::kOpen;
        t[33036] = Op::kClose;
        t[33030] = Op::kSplit;
        // Stored although it does nothing here, so that the id still counts among the 77. Mode 2
        // gives it kJoin.
        t[33038] = Op::kNone;
        t[33032] = Op::kReverse;
        range(33107, 33110, Op::kMoveSubLayer);
        t[33209] = Op::kMakeLayer;
        t[33207] = Op::kSelectCrossing;
        t[33095] = t[33142] = Op::kHide;
        t[33097] = Op::kShowHidden;
        t[33211] = Op::kDeselect;
        t[33224] = Op::kAddDrawSubLayer;
        t[33230] = Op::kAddTextSubLayer;
        return t;
    }();
    return table;
}

std::string Describe(int32_t id, int32_t mode, bool pathLayer)
{
    return "id " + std::to_string(id) + " mode " + std::to_string(mode) + (pathLayer ? " path layer" : "");
}

} // namespace

TEST(PathCommandRoute, TheTableHoldsExactlyTheMenusIds)
{
    int32_t count = 0;
    const CommandNameEntry* commands = PathCommandProcess::GetCommands(&count);
    ASSERT_EQ(77, count);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(1u, EditModeOperations().count(commands[i].id)) << commands[i].id;
    // The loop finds each listed id in the table. The equal size then rules out extra table
    // entries, provided the listed ids are distinct.
    EXPECT_EQ(77u, EditModeOperations().size());
}

TEST(PathCommandRoute, EveryIdInEveryMode)
{
    int32_t count = 0;
    const CommandNameEntry* commands = PathCommandProcess::GetCommands(&count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = commands[i].id;
        const Op editOp = EditModeOperations().at(id);
        for (bool pathLayer : {false, true}) {
            // The add commands on an unconverted path layer whatever the mode.
            Op fallback = Op::kNone;
            if (pathLayer && id == 33224) fallback = Op::kAddDrawSubLayer;
            if (pathLayer && id == 33230) fallback = Op::kAddTextSubLayer;
            // Mode 4 has no branch below, so only the fallback is expected there.
            for (int32_t mode = -1; mode <= 4; ++mode) {
                // A branch replaces the fallback only where the mode has an operation of its own.
                // Id 33224 in mode 0 therefore expects kNone without a path layer and
                // kAddDrawSubLayer with one, whatever the table says.
                Op op = fallback;
                bool onSelection = false;
                if (mode == -1) {
                    if (editOp == Op::kMoveSubLayer) op = Op::kMoveSubLayer;
                } else if (mode == 0 || mode == 1) {
                    if (editOp != Op::kNone && editOp != Op::kAddDrawSubLayer && editOp != Op::kAddTextSubLayer)
                        op = editOp;
                } else if (mode == 2) {
                    // Needs its own case ahead of the table lookup, since the table holds kNone
                    // for this id.
                    if (id == 33038) {
                        op = Op::kJoin;
                    } else if (editOp != Op::kNone && editOp != Op::kAddDrawSubLayer &&
                               editOp != Op::kAddTextSubLayer) {
                        // The flag below relies on op now differing from the fallback: 33028
                        // expects the selection, 33097 is excepted by its operation, and 33224
                        // keeps the fallback and expects false.
                        op = editOp;
                    }
                    // Showing the hidden paths and filling all regions are
                    // the same operation in both modes.
                    onSelection = op != fallback && op != Op::kShowHidden && op != Op::kFillAllRegions;
                } else if (mode == 3) {
                    if (id == 33095 || id == 33142 || id == 33097 || id == 33211) op = editOp;
                    // 33097 is left out: it runs in this mode but does not count as an operation
                    // on the selection.
                    onSelection = id == 33095 || id == 33142 || id == 33211;
                }
                const PathCommandRoute route = RoutePathCommand(id, mode, pathLayer);
                EXPECT_EQ(static_cast<int32_t>(op), static_cast<int32_t>(route.operation))
                    << Describe(id, mode, pathLayer);
                EXPECT_EQ(onSelection, route.onSelection) << Describe(id, mode, pathLayer);
            }
        }
    }
}

TEST(PathCommandRoute, AnIdOutsideTheMenuGoesNowhereAndHasNoName)
{
    for (int32_t mode = -1; mode <= 4; ++mode) {
        // 33039 and 33231 directly follow menu ids, and 33204 is the gap between 33203 and 33205.
        // The path layer flag is on, so the add fallback must not catch foreign ids either.
        for (int32_t id : {33039, 33204, 33231, 0}) {
            EXPECT_EQ(static_cast<int32_t>(Op::kNone), static_cast<int32_t>(RoutePathCommand(id, mode, true).operation))
                << Describe(id, mode, true);
        }
    }
    PathCommandProcess process(33039);
    // Filled beforehand so that the length of 0 proves GetName empties the string for an unknown
    // id.
    TQString name("stale");
    process.GetName(name);
    EXPECT_EQ(0, name.GetLength());
    PathCommandProcess known(33188);
    known.GetName(name);
    EXPECT_STREQ("筆圧：前の制御点側：中点から", std::string(name.GetData(), name.GetLength()).c_str());
    EXPECT_EQ(kCategoryPath, known.GetCategory());
    EXPECT_TRUE(known.NeedsCommit());
    // The caller owns the copy, so the unique_ptr deletes it.
    std::unique_ptr<CommandProcess> copy(known.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(33188, copy->GetCommandId());
}
