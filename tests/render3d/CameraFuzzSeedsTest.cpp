// The seeds of the camera-set fuzz target (tests/fuzz/corpus/camera_set)
// are records the camera set's own writers make (the stored record and the
// three undo snapshots), plus damaged forms of them: this test checks that
// the checked-in seeds are what the writers make today. With
// TQ_WRITE_FUZZ_SEEDS=1 in the environment it writes them instead.
#include <gtest/gtest.h>

#include <string>

#include "render3d/CameraSet.h"
#include "tests/render3d/Render3DTestSupport.h"
#include "tests/support/FuzzSeeds.h"

using namespace render3dtest;

namespace {

typedef tqtest::FuzzSeed Seed;

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    FakeDocument document;

    CameraSet fresh(&document, "カメラ1");
    seeds.push_back({"fresh.bin", Written(fresh)});

    // Three vanishing points, solved.
    CameraSet solved(&document, "カメラ2");
    TQRenderCameraProjection p;
    p.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), MakeCamera(0.3, 0.25, 0.1, 1.6, 0.05, -0.08));
    for (int32_t g = 0; g < 3; ++g) GuidesThrough(solved, g, p.vanishingPoints[g]);
    solved.gridPlanes = 7;
    solved.SolveCamera(0, 0);
    seeds.push_back({"three_points.bin", Written(solved)});

    // Two points, the grid moved and kept.
    CameraSet two(&document, "two");
    p.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), MakeCamera(0.0, -0.3, 0.05, 2.0));
    GuidesThrough(two, 0, p.vanishingPoints[0]);
    GuidesThrough(two, 1, p.vanishingPoints[1]);
    two.gridMoved = true;
    two.gridOrigins[0] = TQVector3Dbl(1, -2, -8);
    two.gridLineCounts[2] = 100;
    two.gridInterval = 0.5;
    two.SolveCamera(0, 0);
    seeds.push_back({"two_points_moved_grid.bin", Written(two)});

    // A free camera, all planes shown.
    CameraSet free(&document, "free");
    free.mode = kCameraSetFree;
    free.camera = MakeCamera(0.2, 0.7, -0.1, 1.8, 0.02, 0.01);
    free.projection.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), free.camera);
    free.gridPlanes = 7;
    free.freeCameraEdited = true;
    seeds.push_back({"free.bin", Written(free)});

    // The undo snapshots of the solved set.
    void* grid = solved.SaveGridSnapshot();
    seeds.push_back({"snapshot_grid.bin", BlockBytes(grid)});
    GetMainHeap()->Free(grid);
    void* perspective = solved.SavePerspectiveSnapshot();
    seeds.push_back({"snapshot_perspective.bin", BlockBytes(perspective)});
    GetMainHeap()->Free(perspective);
    int32_t length = 0;
    void* camera = free.camera.SaveSnapshot(&length);
    seeds.push_back({"snapshot_camera.bin", BlockBytes(camera)});
    GetMainHeap()->Free(camera);

    // Damaged forms of the free set (offsets for its four-byte name).
    const Bytes good = Written(free);
    Bytes cut(good.begin(), good.begin() + good.size() / 2);
    seeds.push_back({"cut.bin", cut});
    Bytes count = good;
    Put32(count, 16 + 132 + 184, 4);
    seeds.push_back({"projection_count_4.bin", count});
    Bytes name = good;
    Put32(name, 4, 0x7FFFFFF0u);
    seeds.push_back({"name_length_huge.bin", name});
    Bytes lines = good;
    Put32(lines, 631, 0);
    seeds.push_back({"line_count_0.bin", lines});
    Bytes interval = good;
    PutF64(interval, 643, 0.0);
    seeds.push_back({"interval_0.bin", interval});
    Bytes flag = good;
    flag[good.size() - 1] = 2;
    seeds.push_back({"flag_2.bin", flag});
    return seeds;
}

} // namespace

TEST(CameraFuzzSeeds, CheckedInSeedsAreTheWritersOutput)
{
    tqtest::CheckFuzzSeeds("camera_set", Seeds());
}

// The damaged seeds are refused, the good ones read.
TEST(CameraFuzzSeeds, DamagedSeedsAreRefused)
{
    FakeDocument document;
    for (const Seed& seed : Seeds()) {
        if (seed.name.compare(0, 9, "snapshot_") == 0) continue;
        const bool good = seed.name == "fresh.bin" || seed.name == "three_points.bin" ||
                          seed.name == "two_points_moved_grid.bin" || seed.name == "free.bin";
        CameraSet set(&document, "");
        ByteReader reader(seed.bytes);
        EXPECT_EQ(good, set.Read(&reader.file)) << seed.name;
    }
}
