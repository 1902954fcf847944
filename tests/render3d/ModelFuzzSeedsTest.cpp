// The seeds of the model file's, the layered texture's and the render
// scene's fuzz targets (tests/fuzz/corpus/model, layered_texture and
// render_scene) are files the tests' own writer makes, plus damaged forms
// of them: this test checks
// that the checked-in seeds are what the writer makes today and that each
// is read or refused as its name says. With TQ_WRITE_FUZZ_SEEDS=1 in the
// environment it writes them instead.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQLayeredTexture.h"
#include "render3d/TQRenderScene.h"
#include "tests/render3d/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace modeltest;

namespace {

// One corpus entry: the file name inside the target's folder, the whole content, and the answer
// Reads has to give for it.
struct Seed {
    std::string name;
    Bytes bytes;
    bool reads;
};

// Copies the writer's content and overwrites one field at the offset the writer noted in w.at. The
// result is bare content, so callers wrap it in Container again, and w itself stays good for the
// next seed.
Bytes Damaged(const Written& w, const std::string& field, uint32_t value, bool sixteen = false)
{
    Bytes content = w.content;
    // Fields such as triangle indices are 16 bits wide; a 32-bit store there would also overwrite
    // the next one.
    if (sixteen)
        Set16(content, w.at.at(field), uint16_t(value));
    else
        Set32(content, w.at.at(field), value);
    return content;
}

std::vector<Seed> ModelSeeds()
{
    std::vector<Seed> seeds;
    // The content is kept together with its field offsets, so each damaged seed below differs from
    // a readable file in one place.
    const Written rich = WriteContent(RichModel());
    const Bytes good = Container(rich.content);
    seeds.push_back({"rich.tqm", good, true});
    Model textured = RichModel();
    // The second embedded file is just the two letters BM, no bitmap at all. The seed is still
    // expected to read, so loading a model must not depend on its images being decodable.
    textured.files = {WriteTexture(RichTexture()), Bytes{'B', 'M'}};
    textured.materials[1].texture = 1;
    seeds.push_back({"textured.tqm", WriteModel(textured), true});
    seeds.push_back({"large.tqm", WriteModel(LargeModel(300, 5, 6)), true});
    // The same content without its container: the reader has to accept both forms.
    seeds.push_back({"plain.bin", rich.content, true});
    seeds.push_back({"empty.tqm", WriteModel(Model()), true});

    // The container is built after the damage and so matches the content it holds; the refusal has
    // to come from the check of the field.
    seeds.push_back({"version1.tqm", Container(Damaged(rich, "version", 1)), false});
    seeds.push_back({"cut.tqm", Bytes(good.begin(), good.begin() + long(good.size() / 2)), false});
    Bytes crc = good;
    // This bit is flipped after the container was built, so nothing is recomputed to match it.
    crc[12] ^= 0x10;
    seeds.push_back({"crc.tqm", crc, false});
    // The count is still positive as a signed 32-bit number, so a test for negative counts alone
    // would let it through.
    seeds.push_back({"material-count-huge.tqm", Container(Damaged(rich, "materialCount", 0x7FFFFFF0)), false});
    seeds.push_back({"part-first-vertex-past.tqm", Container(Damaged(rich, "part0.1.firstVertex", 2)), false});
    seeds.push_back({"triangle-index-past.tqm", Container(Damaged(rich, "mesh0.indices", 3, true)), false});
    Bytes palette = rich.content;
    // The writer notes only where the vertices start, so this 16-bit value is reached by a byte
    // offset from there.
    Set16(palette, rich.at.at("mesh0.vertices") + 36, 3);
    seeds.push_back({"palette-position-past.tqm", Container(palette), false});
    seeds.push_back({"bone-track-past.tqm", Container(Damaged(rich, "bonetrack0.0.bone", 3)), false});
    seeds.push_back({"morph-parameter-past.tqm", Container(Damaged(rich, "parameterCount", 1)), false});
    seeds.push_back({"stride-short.tqm", Container(Damaged(rich, "mesh0.stride", 56)), false});
    return seeds;
}

std::vector<Seed> TextureSeeds()
{
    std::vector<Seed> seeds;
    const Written rich = WriteTextureContent(RichTexture());
    // Texture files use the same container as models but need their own id, also when a damaged
    // one is wrapped below.
    const Bytes good = Container(rich.content, kTQLayeredTextureId);
    seeds.push_back({"layered.ltx", good, true});
    Texture single;
    single.kind = 1;
    single.width = 2;
    single.height = 2;
    single.pixelType = 14;
    single.pixels = Rows32(2, 2, {0xFF102030u, 0x80405060u, 0, 0xFFFFFFFFu});
    seeds.push_back({"single.ltx", WriteTexture(single), true});
    // A texture with a size and a background but no layers reads; the seeds below add one bad
    // thing to it.
    Texture empty;
    empty.width = 3;
    empty.height = 2;
    empty.background = 0xFF00FF00u;
    seeds.push_back({"empty.ltx", WriteTexture(empty), true});

    Texture name61 = empty;
    name61.layers = {SolidLayer(std::string(61, 'n'), 0, 0, 1, 1, 0xFFFF0000u)};
    seeds.push_back({"name61.ltx", WriteTexture(name61), false});
    TextureLayer deep = SolidLayer("leaf", 0, 0, 1, 1, 0xFFFF0000u);
    // Each turn wraps the tree in one more group, so the leaf ends one level past the limit: with
    // a limit of 2 it would be g, g, leaf, three levels.
    for (int32_t d = 1; d <= kLayeredTextureMaxDepth; ++d) {
        TextureLayer group;
        group.name = "g";
        // The list holds a copy of the tree so far, which is why deep can be replaced by the group
        // on the next line.
        group.children = {deep};
        deep = group;
    }
    Texture tooDeep = empty;
    tooDeep.layers = {deep};
    seeds.push_back({"too-deep.ltx", WriteTexture(tooDeep), false});
    TextureLayer bad = SolidLayer("bad", 0, 0, 2, 1, 0);
    bad.pixelType = 0;
    bad.paletteCount = 20;
    bad.pixels = Bytes(84, 0);
    Texture undecodable = empty;
    // A sound layer follows the bad one, and the file must still be refused as a whole: the reader
    // may not skip a layer it can't decode.
    undecodable.layers = {bad, SolidLayer("next", 0, 0, 1, 1, 0xFFFF0000u)};
    seeds.push_back({"undecodable.ltx", WriteTexture(undecodable), false});
    seeds.push_back({"cut.ltx", Bytes(good.begin(), good.begin() + long(good.size() / 2)), false});
    Bytes crc = good;
    crc[12] ^= 0x04;
    seeds.push_back({"crc.ltx", crc, false});
    // One more than the largest side, the smallest value the limit has to refuse.
    seeds.push_back({"size-past.ltx", Container(Damaged(rich, "width", kLayeredTextureMaxSide + 1), kTQLayeredTextureId), false});
    seeds.push_back({"children-huge.ltx", Container(Damaged(rich, "layer3.childCount", 0x7FFFFFFF), kTQLayeredTextureId), false});
    return seeds;
}

// The scene builder's seeds: models with what the builder reads besides
// the model's own tables (cameras, lights, embedded images of each kind).
std::vector<Seed> SceneSeeds()
{
    std::vector<Seed> seeds;
    Model textured = RichModel();
    // Neither BM file is a complete bitmap, yet the scene is expected to build: an image that
    // yields nothing must not fail the model.
    textured.files = {WriteTexture(RichTexture()), Bytes{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                      Bytes{'B', 'M'}};
    textured.materials[0].texture = 0;
    textured.materials[1].texture = 1;
    seeds.push_back({"textured.tqm", WriteModel(textured), true});
    Model lit = RichModel();
    Out lights;
    lights.I32(6);
    // The remainder runs 0, 1, 2, so the twelve floats are -1, 0, 1 four times over.
    for (int32_t i = 0; i < 12; ++i) lights.F32(float(i % 3) - 1.0f);
    for (int32_t i = 0; i < 4; ++i) lights.U32(0x80FFFFFFu);
    lit.namedData = {NamedData{"Camera", 2, 1, Bytes(44, 1)},
                     NamedData{"camera", 0, 2, Floats({0, 0, 5, 0, 0, -1, 0, 1, 0, 5, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1})},
                     NamedData{"Sun", 1, 1, lights.bytes}};
    seeds.push_back({"lit.tqm", WriteModel(lit), true});
    seeds.push_back({"large.tqm", WriteModel(LargeModel(300, 5, 6)), true});
    seeds.push_back({"empty.tqm", WriteModel(Model()), true});
    const Bytes good = WriteModel(lit);
    seeds.push_back({"cut.tqm", Bytes(good.begin(), good.begin() + long(good.size() / 2)), false});
    return seeds;
}

// Sends the bytes down the path of one target and tells whether they were accepted. A name other
// than the first two falls through to the layered texture.
bool Reads(const std::string& target, const Bytes& bytes)
{
    if (target == "render_scene") {
        // The builder gets the model by pointer, so it lives on the heap under a reference. The
        // scene is destroyed only at the return, after the Release below, so a scene that keeps
        // the model needs a reference of its own.
        TQModelObject* model = new TQModelObject("");
        model->Acquire();
        TQRenderScene scene;
        TQRenderCamera camera;
        TQRenderLightSet lights;
        // The builder runs only on a model that loaded; false can mean that either step refused.
        const bool built = LoadBytes(*model, bytes) && BuildRenderScene(scene, camera, lights, model, "seed", nullptr);
        model->Release();
        return built;
    }
    if (target == "model") {
        TQModelObject model("");
        return LoadBytes(model, bytes);
    }
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(bytes.data(), 0, int32_t(bytes.size()));
    std::unique_ptr<TQBitmap> bitmap(ReadLayeredTexture(file));
    return bitmap != nullptr;
}

// The expected answer is checked in both modes, so a writing run also reports a seed that is read
// or refused against its name.
void CheckSeeds(const std::string& target, const std::vector<Seed>& seeds)
{
    const char* write = getenv("TQ_WRITE_FUZZ_SEEDS");
    const bool writing = write && std::string(write) == "1";
    for (const Seed& seed : seeds) {
        // A failed ASSERT leaves only this function: the target's remaining seeds are skipped, the
        // other targets still run.
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        EXPECT_EQ(seed.reads, Reads(target, seed.bytes)) << seed.name;
        const std::string path = tqtest::SourcePath("tests/fuzz/corpus/" + target + "/" + seed.name);
        if (writing) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened gives an empty stored, which differs from the seed because
        // empty seeds were ruled out above. The extra parentheses keep this from being parsed as a
        // function declaration.
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, seed.bytes) << seed.name << " (TQ_WRITE_FUZZ_SEEDS=1 rewrites the seeds)";
    }
}

} // namespace

TEST(ModelFuzzSeeds, CheckedInSeedsAreTheWritersOutput)
{
    // The target's name picks both the branch in Reads and the corpus folder, so the two must stay
    // the same word.
    CheckSeeds("model", ModelSeeds());
    CheckSeeds("layered_texture", TextureSeeds());
    CheckSeeds("render_scene", SceneSeeds());
}
