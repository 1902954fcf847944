// The path-brush pool: sharing, the clean-up of brushes nothing else holds,
// and resizing with a reference for the caller.
#include <gtest/gtest.h>

#include "paths/PathBrushPool.h"

namespace {

PathBrushObject* Brush(float size, int32_t type = kBrushTipRound)
{
    PathBrushObject* brush = new PathBrushObject();
    brush->size = size;
    brush->tipType = type;
    return brush;
}

} // namespace

TEST(PathBrushPool, EqualSettingsShareOneBrush)
{
    PathBrushPool pool;
    PathBrushObject* first = pool.Share(Brush(8.0f), true);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(2, first->GetRefCount());  // the pool's and the caller's
    PathBrushObject* second = pool.Share(Brush(8.0f), true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(3, first->GetRefCount());
    EXPECT_EQ(1, pool.GetCount());
    // Seed and colour take part in the equality; the table id does not.
    PathBrushObject* seeded = Brush(8.0f);
    seeded->seed = 5;
    PathBrushObject* third = pool.Share(seeded, true);
    EXPECT_NE(first, third);
    PathBrushObject* numbered = Brush(8.0f);
    numbered->tableId = 9;
    PathBrushObject* fourth = pool.Share(numbered, false);
    EXPECT_EQ(first, fourth);
    // Without pooling a new setting stays outside.
    PathBrushObject* loose = pool.Share(Brush(3.0f), false);
    EXPECT_FALSE(pool.Contains(loose));
    EXPECT_EQ(1, loose->GetRefCount());
    for (PathBrushObject* b : {first, second, third, fourth, loose}) b->Release();
}

TEST(PathBrushPool, AddDropsWhatOnlyThePoolHolds)
{
    PathBrushPool pool;
    PathBrushObject* kept = Brush(1.0f);
    PathBrushObject* dropped = Brush(2.0f);
    kept->Acquire();
    ASSERT_TRUE(pool.Add(kept));
    ASSERT_TRUE(pool.Add(dropped));
    EXPECT_EQ(2, pool.GetCount());
    // Adding a pooled brush again changes nothing.
    ASSERT_TRUE(pool.Add(dropped));
    EXPECT_EQ(2, pool.GetCount());
    EXPECT_EQ(1, dropped->GetRefCount());
    // A new brush: the scan from the end releases the one held by the pool
    // alone and keeps the other.
    PathBrushObject* added = Brush(3.0f);
    added->Acquire();
    ASSERT_TRUE(pool.Add(added));
    EXPECT_EQ(2, pool.GetCount());
    EXPECT_EQ(kept, pool.Get(0));
    EXPECT_EQ(added, pool.Get(1));
    kept->Release();
    added->Release();
    pool.Clear();
    EXPECT_EQ(0, pool.GetCount());
}

TEST(PathBrushPool, ResizeClampsByTypeAndHandsOutAHeldBrush)
{
    PathBrushPool pool;
    PathBrushObject* circle = pool.Share(Brush(90.0f), true);

    // Delta 0, factor 1: the same brush, with a reference for the caller.
    PathBrushObject* same = pool.Resize(0, 1.0, circle);
    EXPECT_EQ(circle, same);
    same->Release();

    // 90 x 2 stops at 100; the minimum size 0 stays 0.
    PathBrushObject* doubled = pool.Resize(0, 2.0, circle);
    ASSERT_NE(nullptr, doubled);
    EXPECT_NE(circle, doubled);
    EXPECT_FLOAT_EQ(100.0f, doubled->size);
    EXPECT_FLOAT_EQ(0.0f, doubled->minSize);
    EXPECT_FLOAT_EQ(90.0f, circle->size);  // the shared brush never changes
    EXPECT_TRUE(pool.Contains(doubled));
    EXPECT_EQ(2, doubled->GetRefCount());

    // Adding another brush right away must not take the resized one from
    // its caller: the caller holds it.
    PathBrushObject* other = pool.Share(Brush(5.0f), true);
    EXPECT_TRUE(pool.Contains(doubled));
    EXPECT_FLOAT_EQ(100.0f, doubled->size);

    // The same resize again finds the pooled result.
    PathBrushObject* again = pool.Resize(0, 2.0, circle);
    EXPECT_EQ(doubled, again);
    again->Release();

    // A negative delta beyond the minimum: the minimum at 0, the size at
    // the lower limit 0.2; a pattern brush's limits are 1 and 200.
    PathBrushObject* small = pool.Resize(-95, 1.0, circle);
    EXPECT_FLOAT_EQ(0.0f, small->minSize);
    EXPECT_FLOAT_EQ(0.2f, small->size);
    PathBrushObject* pattern = pool.Share(Brush(150.0f, kBrushTipPattern), true);
    PathBrushObject* big = pool.Resize(0, 2.0, pattern);
    PathBrushObject* tiny = pool.Resize(-500, 1.0, pattern);
    EXPECT_FLOAT_EQ(200.0f, big->size);
    EXPECT_FLOAT_EQ(1.0f, tiny->size);
    EXPECT_EQ(nullptr, pool.Resize(1, 1.0, nullptr));
    for (PathBrushObject* b : {circle, doubled, other, small, pattern, big, tiny}) b->Release();
}
