// Boolean flags in 32-bit words.
#include "core/containers/TQFlagArray.h"

#include <gtest/gtest.h>

namespace {

// Checks how flags are packed into 32-bit words and what a resize or a copy does to them. SetCount
// decides how many words exist, and flag i lives in word i / 32 at bit i % 32, counted from the
// lowest bit. Set and Test therefore need an index below the current count.
TEST(TQFlagArray, FlagsLiveInThirtyTwoBitWords)
{
    TQFlagArray flags;
    EXPECT_EQ(0, flags.GetCount());
    ASSERT_TRUE(flags.SetCount(33));
    EXPECT_EQ(33, flags.GetCount());
    // 33 flags need one full word and a second one for the last flag.
    ASSERT_EQ(2, flags.GetWords().GetCount());
    EXPECT_EQ(0u, flags.GetWords()[0]);
    EXPECT_EQ(0u, flags.GetWords()[1]);

    flags.Set(32, true);
    EXPECT_EQ(1u, flags.GetWords()[1]) << "flag 32 is bit 0 of the second word";
    flags.Set(31, true);
    EXPECT_EQ(0x80000000u, flags.GetWords()[0]);
    flags.Set(0, true);
    EXPECT_TRUE(flags.Test(0));
    EXPECT_TRUE(flags.Test(31));
    EXPECT_TRUE(flags.Test(32));
    EXPECT_FALSE(flags.Test(1));
    flags.Set(31, false);
    EXPECT_FALSE(flags.Test(31));
    EXPECT_EQ(1u, flags.GetWords()[0]);
}

TEST(TQFlagArray, ResizingKeepsWordsAndZeroesNewOnes)
{
    TQFlagArray flags;
    ASSERT_TRUE(flags.SetCount(64));
    flags.Set(5, true);
    flags.Set(40, true);
    ASSERT_TRUE(flags.SetCount(32));
    // Going down to 32 flags drops the second word and flag 40 with it, while flag 5 stays in the
    // first.
    EXPECT_EQ(1, flags.GetWords().GetCount());
    ASSERT_TRUE(flags.SetCount(200));
    // 200 flags fill six words, 192 bits, and need a seventh for the other eight.
    EXPECT_EQ(7, flags.GetWords().GetCount());
    EXPECT_TRUE(flags.Test(5));
    EXPECT_FALSE(flags.Test(40)) << "a word that comes into use again starts at zero";
    for (int32_t i = 32; i < 200; ++i) ASSERT_FALSE(flags.Test(i)) << i;
    ASSERT_TRUE(flags.SetCount(0));
    EXPECT_EQ(0, flags.GetWords().GetCount());
    EXPECT_FALSE(flags.SetCount(-1));
    // A negative count is refused, and the count stays what it was.
    EXPECT_EQ(0, flags.GetCount());
}

TEST(TQFlagArray, AssignCopiesCountAndBits)
{
    TQFlagArray source;
    ASSERT_TRUE(source.SetCount(70));
    source.Set(69, true);
    TQFlagArray target;
    ASSERT_TRUE(target.SetCount(5));
    target.Set(1, true);
    ASSERT_TRUE(target.Assign(source));
    EXPECT_EQ(70, target.GetCount());
    EXPECT_TRUE(target.Test(69));
    // Flag 1 was set in the target before, so this shows that its old words are replaced, not
    // merged.
    EXPECT_FALSE(target.Test(1));
    target.Set(0, true);
    EXPECT_FALSE(source.Test(0)) << "the copy has words of its own";

    TQFlagArray copy(source);
    TQFlagArray assigned;
    assigned = source;
    EXPECT_EQ(70, copy.GetCount());
    EXPECT_TRUE(copy.Test(69));
    EXPECT_TRUE(assigned.Test(69));
}

} // namespace
