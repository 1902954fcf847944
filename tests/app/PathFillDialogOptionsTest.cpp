// The path fill dialog's stored values: each form reads and writes its own
// key, and a stored value is taken only when it names an entry of its list.
#include <gtest/gtest.h>

#include "app/processes/PathFillDialogOptions.h"
#include "tests/app/ProcessTestSupport.h"

using tqprocesstest::MemoryOptionStore;

namespace {

// Runs the load and save functions of the path fill options against a store held in memory. The
// fixture installs its own store before each test and puts the earlier one back afterwards, so
// values do not carry over between tests. Tests reach single stored numbers through Value, either
// to check what a save wrote or to plant a number for a load.
class PathFillDialogOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the next call replaces it.
        previous = GetProcessOptionStore();
        SetProcessOptionStore(&store);
    }
    void TearDown() override { SetProcessOptionStore(previous); }
    // Indexing adds a missing entry, so tests that expect a value to be absent ask count()
    // instead.
    uint32_t& Value(const char* key, const char* value) { return store.dwords[std::string(key) + "|" + value]; }

    MemoryOptionStore store;
    ProcessOptionStore* previous = nullptr;
};

} // namespace

TEST_F(PathFillDialogOptions, EachFormKeepsItsOwnValues)
{
    PathFillOptions o = {0, 0, 0, 0};
    LoadPathFillDialogOptions(o, false);
    EXPECT_EQ(0, o.Type);
    EXPECT_EQ(0, o.Region);

    // Four different numbers, so two fields swapped by the save or the load would show.
    const PathFillOptions chosen = {3, 5, 1, 2};
    SavePathFillDialogOptions(chosen, false);
    EXPECT_EQ(3u, Value(kPathFillAllOptionKey, "Type"));
    EXPECT_EQ(5u, Value(kPathFillAllOptionKey, "Region"));
    EXPECT_EQ(1u, Value(kPathFillAllOptionKey, "Target"));
    EXPECT_EQ(2u, Value(kPathFillAllOptionKey, "Create"));
    PathFillOptions back = {0, 0, 0, 0};
    LoadPathFillDialogOptions(back, false);
    EXPECT_EQ(3, back.Type);
    EXPECT_EQ(5, back.Region);
    EXPECT_EQ(1, back.Target);
    EXPECT_EQ(2, back.Create);

    // The intersection form reads and writes its target alone, elsewhere.
    PathFillOptions cross = {0, 0, 0, 0};
    LoadPathFillDialogOptions(cross, true);
    EXPECT_EQ(0, cross.Target);
    cross.Target = 2;
    // Set only to show that the intersection form does not write it: no Type entry may appear
    // under its key.
    cross.Type = 3;
    SavePathFillDialogOptions(cross, true);
    EXPECT_EQ(2u, Value(kPathIntersectOptionKey, "Target"));
    EXPECT_EQ(0u, store.dwords.count(std::string(kPathIntersectOptionKey) + "|Type"));
    // Still the 1 from the first save, not the 2 just saved by the other form.
    EXPECT_EQ(1u, Value(kPathFillAllOptionKey, "Target"));
}

TEST_F(PathFillDialogOptions, StoredValuesOutsideTheirListsAreRefused)
{
    // Pairs the last accepted index with the first refused one, such as 3 and 4 for Type.
    // 0xFFFFFFFF is -1 as a signed number, so a check of the upper limit alone would let it
    // through.
    struct Case {
        const char* value;
        uint32_t stored;
        bool taken;
    } cases[] = {{"Type", 3, true},   {"Type", 4, false},   {"Type", 0xFFFFFFFFu, false}, {"Region", 5, true},
                 {"Region", 6, false}, {"Target", 2, true},  {"Target", 3, false},         {"Create", 3, false}};
    for (const Case& c : cases) {
        store.dwords.clear();
        Value(kPathFillAllOptionKey, c.value) = c.stored;
        // Starts at 1 so a refusal is visible: a stored Type of 4 leaves 1, a stored 3 replaces
        // it.
        PathFillOptions o = {1, 1, 1, 1};
        LoadPathFillDialogOptions(o, false);
        const int32_t* field = std::string(c.value) == "Type"     ? &o.Type
                               : std::string(c.value) == "Region" ? &o.Region
                               : std::string(c.value) == "Target" ? &o.Target
                                                                  : &o.Create;
        EXPECT_EQ(c.taken ? static_cast<int32_t>(c.stored) : 1, *field) << c.value << " " << c.stored;
    }
}
