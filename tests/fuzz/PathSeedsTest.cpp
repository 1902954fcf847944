// The seeds of the path targets (path_layer, clipboard_paths, and the path
// inputs of native_document and clipboard_block) are what the program's own
// writers make of a few path layers, plus damaged copies of them. This test
// checks that the checked-in seeds are still the writers' output; with
// TQ_WRITE_FUZZ_SEEDS=1 in the environment it writes them anew.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/BrushPressObject.h"
#include "document/LayerObjectText.h"
#include "document/Tq2ImageSaver.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathObject.h"
#include "tests/support/TestSupport.h"

namespace {

// Every writer helper below answers an empty Bytes on failure, and the test takes an empty seed as
// an error.
typedef std::vector<uint8_t> Bytes;

// Copies the bytes out, so the result outlives the memory file.
Bytes Content(TQMemoryFile& file)
{
    const uint8_t* data = file.GetBuffer();
    return data ? Bytes(data, data + file.GetSize()) : Bytes();
}

// Builds a path whose handles lie at fixed offsets from each anchor: (4, 4) gets handles at (0, 6)
// and (8, 2). The brush may be null. At least one anchor is needed, since an open path indexes its
// first and last point.
PathObject* Path(LayerOwner* owner, std::initializer_list<TQVector2> anchors, bool closed, PathBrushObject* brush)
{
    PathObject* path = new PathObject(owner, "パス", 64, 48);
    for (const TQVector2& a : anchors) {
        PathCPData point(a, TQVector2(a.x - 4, a.y + 2), TQVector2(a.x + 4, a.y - 2), kPathHandleSmooth, 17,
                         0xFF204060u, false, brush);
        path->points.Add(point);
    }
    // Only an open path has ends: its first and last anchors lose the smooth handle type given
    // above. This comes before Flatten, so that the flattened shape is made from the final points.
    if (!closed) {
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
    }
    path->Flatten(0.0, true);
    return path;
}

// The sample layers: paths sharing a brush, a tapered and hidden segment,
// a tile and a gradient fill, a text and a painted raster sub-layer; the
// second one converted to drawing.
LayerObjectPath* SampleLayer(PathDocument& document, bool converted)
{
    PathBrushObject* round = new PathBrushObject();
    round->SetNameText("円形4.0");
    round->size = 4.0f;
    PathBrushObject* tile = new PathBrushObject();
    tile->SetNameText("タイル");
    tile->tipType = kBrushTipTile;
    tile->patternId = 0x1234;
    // These references are the function's own. They hold both brushes while the paths are set up
    // and are given back at the end.
    round->Acquire();
    tile->Acquire();

    LayerObjectPath* layer = new LayerObjectPath(&document, "パス1", 64, 48);
    PathObject* a = Path(&document, {TQVector2(4, 4), TQVector2(30, 8), TQVector2(12, 30)}, true, round);
    a->fillKind = kPathFillTile;
    a->SetFillBrush(tile);
    PathObject* b = Path(&document, {TQVector2(40, 10), TQVector2(60, 40)}, false, round);
    // The pressure rises from 0.25 at the segment's start to 0.75 at its end; the next anchor
    // carries the hidden flag.
    b->points[0].cp.SetPressure(new BrushPressObject());
    b->points[0].cp.pressure->points.Add(BrushPressData(0.0f, 0.25f));
    b->points[0].cp.pressure->points.Add(BrushPressData(1.0f, 0.75f));
    b->points[0].cp.nextShape = 2;
    b->points[0].cp.nextExtent = 1;
    b->points[1].cp.hidden = true;
    PathObject* c = Path(&document, {TQVector2(20, 20), TQVector2(44, 20), TQVector2(32, 44)}, true, nullptr);
    c->fillKind = kPathFillGradient;
    c->gradientType = 4;
    c->gradientEnd = TQVector2(44, 44);
    c->shapeScale = 0.5f;
    c->startOpacity = 30;
    // The paths end up at indices 0, 2 and 4, with the text at 1 and the raster at 3. MakeSeeds
    // names the paths by these indices, so a change of order here must be followed there.
    layer->InsertSubLayer(0, a);
    layer->InsertSubLayer(1, new LayerObjectText(&document, "テキスト", 64, 48));
    layer->InsertSubLayer(2, b);
    LayerObjectDraw* painted = new LayerObjectDraw(&document, "描画", 64, 48);
    painted->CoverRect(VMRect(2, 3, 7, 6));
    painted->GetBlock(0)->Fill(0x80FF8000u);
    layer->InsertSubLayer(3, painted);
    layer->InsertSubLayer(4, c);
    layer->SetCurrentSubLayer(2);
    layer->converted = converted;
    round->Release();
    tile->Release();
    return layer;
}

// The version is only put in front of the body and isn't passed to WriteBody. Body(layer, 7) and
// Body(layer, 14) therefore differ in their first byte alone.
Bytes Body(LayerObjectPath* layer, uint8_t version)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !layer->WriteBody(&file)) return Bytes();
    Bytes bytes = Content(file);
    bytes.insert(bytes.begin(), version);
    return bytes;
}

// The indices are handed to the writer in the order given, which need not be ascending.
Bytes PathObjectsBlock(LayerObjectPath* layer, std::initializer_list<int32_t> chosen)
{
    TQArray<int32_t> list;
    for (int32_t i : chosen) list.Add(i);
    TQMemoryFile file;
    if (!WriteClipboardPathObjectsBlock(layer, list, file)) return Bytes();
    return Content(file);
}

Bytes LayerBlock(LayerObject* layer)
{
    TQMemoryFile file;
    if (!WriteClipboardLayerBlock(layer, file)) return Bytes();
    return Content(file);
}

// A native document of a raster layer and the path layer as its record.
Bytes NativeDocument(LayerObjectPath* layer)
{
    Tq2ImageSaver saver;
    int32_t mode = 0, keep = 0, threshold = 0;
    saver.Prepare("seed.tq2", &mode, &keep, &threshold, nullptr);
    std::vector<uint32_t> pixels(64 * 48, 0);
    // The top ten rows are opaque, each pixel with its own colour, from 0xFF000000 to 0xFF00027F;
    // the other 38 rows stay fully transparent.
    for (int32_t i = 0; i < 64 * 10; ++i) pixels[size_t(i)] = 0xFF000000u | uint32_t(i);
    // The chain stops at the first call that fails. Each layer's info goes before its data, and
    // the layer marked kImageLayerRecord gets a record where the raster layer gets pixels.
    const bool ok = saver.SetInfo(64, 48, 2, 0xFFFFFFFFu, nullptr, 0) && saver.SetThumbnail(0, 0, nullptr) &&
                    saver.SetLayerInfo(0, "背景", 0, 100, 1, 0, 0, 0, 0, -1) && saver.SetLayerPixel(0, -1, pixels.data()) &&
                    saver.SetLayerInfo(1, "パス1", 0, 100, 1, 0, 0, 0, 0, kImageLayerRecord) &&
                    saver.SetLayerRecord(1, layer);
    if (!ok) return Bytes();
    TQMemoryFile* file = saver.FinishInMemory();
    if (!file) return Bytes();
    // The bytes are copied before the file, which belongs to this function, is deleted.
    Bytes bytes = Content(*file);
    delete file;
    return bytes;
}

// Works on its own copy; bytes no longer than keep come back whole.
Bytes Cut(Bytes bytes, size_t keep)
{
    if (bytes.size() > keep) bytes.resize(keep);
    return bytes;
}

// Overwrites four bytes, lowest first: 0x10000 becomes 00 00 01 00. If the field doesn't fit
// within the bytes, they come back unchanged.
Bytes WithField(Bytes bytes, size_t offset, int32_t value)
{
    if (bytes.size() >= offset + 4) {
        for (int32_t k = 0; k < 4; ++k) bytes[offset + size_t(k)] = uint8_t(uint32_t(value) >> (8 * k));
    }
    return bytes;
}

// target is the corpus folder and name the file within it.
struct Seed {
    std::string target;
    std::string name;
    Bytes bytes;
};

// The seeds must come out the same on every run, as the test compares them byte for byte. They
// hold copies, so they outlive the layers released at the end.
std::vector<Seed> MakeSeeds()
{
    PathDocument document;
    LayerObjectPath* live = SampleLayer(document, false);
    LayerObjectPath* drawn = SampleLayer(document, true);
    live->Acquire();
    drawn->Acquire();
    std::vector<Seed> seeds;
    const Bytes body = Body(live, 14);
    // Offsets in the body (after the version byte): raster body 1..13,
    // converted 14, current 15, brush count 19.
    seeds.push_back({"path_layer", "written-v14.bin", body});
    seeds.push_back({"path_layer", "written-converted.bin", Body(drawn, 14)});
    seeds.push_back({"path_layer", "written-read-as-v7.bin", Body(live, 7)});
    seeds.push_back({"path_layer", "cut-in-a-record.bin", Cut(body, body.size() / 2)});
    // The layer has five sub-layers, so 9 is no valid index. The offsets here and in the next line
    // follow the writer's layout: if fields move, the damage lands elsewhere and the seed's name
    // no longer fits.
    seeds.push_back({"path_layer", "current-past-the-list.bin", WithField(body, 15, 9)});
    seeds.push_back({"path_layer", "brush-count-huge.bin", WithField(body, 19, 0x7FFFFFF0)});

    const Bytes objects = PathObjectsBlock(live, {2, 0, 4});
    seeds.push_back({"clipboard_paths", "written-three-paths.bin", objects});
    seeds.push_back({"clipboard_paths", "written-one-path.bin", PathObjectsBlock(live, {2})});
    seeds.push_back({"clipboard_paths", "written-path-layer.bin", LayerBlock(live)});
    // Were the block shorter than 7 bytes, the unsigned subtraction would wrap to a huge count and
    // Cut would leave the block as it is.
    seeds.push_back({"clipboard_paths", "cut-path-objects.bin", Cut(objects, objects.size() - 7)});
    seeds.push_back({"clipboard_paths", "brush-count-huge.bin", WithField(objects, 8, 0x10000)});

    seeds.push_back({"clipboard_block", "written-path-layer.bin", LayerBlock(live)});
    seeds.push_back({"clipboard_block", "written-converted-layer.bin", LayerBlock(drawn)});
    seeds.push_back({"native_document", "written-v15-path-layer.bin", NativeDocument(live)});
    seeds.push_back({"native_document", "written-v15-converted.bin", NativeDocument(drawn)});
    live->Release();
    drawn->Release();
    return seeds;
}

// A missing file reads as empty, which never equals a seed, so the comparison fails. Binary mode
// keeps line-end bytes untouched.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PathSeeds, AreTheWritersOutput)
{
    const std::vector<Seed> seeds = MakeSeeds();
    const char* rewrite = getenv("TQ_WRITE_FUZZ_SEEDS");
    for (const Seed& seed : seeds) {
        // Checked before anything is written, so a failed writer can't replace a checked-in seed
        // with an empty file. The test stops here, leaving later seeds neither written nor
        // compared.
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        const std::string folder = tqtest::SourcePath("tests/fuzz/corpus/" + seed.target);
        const std::string path = folder + "/" + seed.name;
        // Only the first character counts; unset, empty or "0" means compare.
        if (rewrite && rewrite[0] == '1') {
            std::filesystem::create_directories(folder);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
            continue;
        }
        // EXPECT lets the loop go on, so one run names every seed that differs.
        EXPECT_EQ(seed.bytes, ReadFile(path)) << path << " (TQ_WRITE_FUZZ_SEEDS=1 writes it anew)";
    }
}
