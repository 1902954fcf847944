// The seeds of the extended-layer record fuzz target
// (tests/fuzz/corpus/ex_layer_record) are the records the scene and camera
// layers' own writers make (tag, extended header, body), plus damaged forms
// of them: this test checks that the checked-in seeds are what the writers
// make today and that the damaged ones are refused. With
// TQ_WRITE_FUZZ_SEEDS=1 in the environment it writes them instead.
#include <gtest/gtest.h>

#include <string>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "tests/render3d/ExLayerTestSupport.h"
#include "tests/support/FuzzSeeds.h"

using namespace render3dtest;

namespace {

typedef tqtest::FuzzSeed Seed;

// The camera layer's body starts after the tag and the 20-byte header of
// an unnamed layer: the current index, then the count.
const size_t kCameraIndexOffset = 24;
const size_t kCameraCountOffset = 28;

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    FakeExDocument document;
    FakeKind kind;

    SceneLayerObject scene(&document, &document, "", &kind);
    seeds.push_back({"scene.bin", LayerRecord(scene)});

    CameraLayerObject fresh(&document, &document, "", &kind);
    seeds.push_back({"camera_fresh.bin", LayerRecord(fresh)});

    // Two sets: a solved perspective set and a free one, the second current.
    CameraLayerObject two(&document, &document, "", &kind);
    CameraSet* first = two.GetCameraAt(0);
    TQRenderCameraProjection p;
    p.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), MakeCamera(0.0, 0.3, 0.05, 1.8));
    GuidesThrough(*first, 0, p.vanishingPoints[0]);
    GuidesThrough(*first, 1, p.vanishingPoints[1]);
    first->SolveCamera(0, 0);
    EXPECT_TRUE(two.AddCamera(false));
    CameraSet* free = two.GetCameraSet();
    free->mode = kCameraSetFree;
    free->camera = MakeCamera(0.2, 0.7, -0.1, 1.8, 0.02, 0.01);
    free->gridPlanes = 7;
    const Bytes good = LayerRecord(two);
    seeds.push_back({"camera_two_sets.bin", good});

    // Damaged forms: a count the stream cannot hold, an index outside the
    // count, an unknown tag and a record cut short.
    Bytes count = good;
    Put32(count, kCameraCountOffset, 0x7FFFFFF0u);
    seeds.push_back({"camera_count_huge.bin", count});
    Bytes index = good;
    Put32(index, kCameraIndexOffset, 2);
    seeds.push_back({"camera_index_2.bin", index});
    Bytes tag = good;
    Put32(tag, 0, 0x3386D84Eu);
    seeds.push_back({"model_tag.bin", tag});
    Bytes cut(good.begin(), good.begin() + good.size() / 2);
    seeds.push_back({"camera_cut.bin", cut});
    return seeds;
}

// Reads a record as the clipboard and native documents do, through a
// factory of the two kinds.
class SeedFactory : public ExtendedLayerFactory {
public:
    explicit SeedFactory(FakeExDocument* site) : site_(site) {}
    LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* owner) override
    {
        if (tag == kLayerTagCamera) return new CameraLayerObject(owner, site_, "", &kind_);
        if (tag == kLayerTagScene) return new SceneLayerObject(owner, site_, "", &kind_);
        return nullptr;
    }

private:
    FakeExDocument* site_;
    FakeKind kind_;
};

bool ReadsBack(const Bytes& record)
{
    FakeExDocument document;
    SeedFactory factory(&document);
    SetExtendedLayerFactory(&factory);
    TQMemoryFile* file = new TQMemoryFile;
    static const uint8_t kNothing = 0;
    file->Attach(record.empty() ? &kNothing : record.data(), 0, static_cast<int32_t>(record.size()));
    TQInflate stream(kTQContainerId);
    bool read = false;
    if (stream.Open(file) != 0) {
        LayerObject* layer = CreateLayerObject(kLayerKindExtended, &document, &stream);
        if (layer) {
            layer->Acquire();
            read = layer->ReadBody(&document, &stream, 0, kLayerDataVersion) && LayerRecord(*layer) == record;
            layer->Release();
        }
    }
    SetExtendedLayerFactory(nullptr);
    return read;
}

} // namespace

TEST(ExLayerFuzzSeeds, CheckedInSeedsAreTheWritersOutput)
{
    tqtest::CheckFuzzSeeds("ex_layer_record", Seeds());
}

// The good seeds read back to the same record; the damaged ones are refused.
TEST(ExLayerFuzzSeeds, DamagedSeedsAreRefused)
{
    for (const Seed& seed : Seeds()) {
        const bool good = seed.name == "scene.bin" || seed.name == "camera_fresh.bin" ||
                          seed.name == "camera_two_sets.bin";
        EXPECT_EQ(good, ReadsBack(seed.bytes)) << seed.name;
    }
}
