// Paths through the document's exchange walks: the path records a saver
// with paths receives, the path model a loader's records build, and the
// native document, which keeps path layers as their whole records.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "docwindow/exchange/PathExchange.h"
#include "document/BrushPressObject.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathObject.h"
#include "raster/bitmap/TQBitmapObject.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const int32_t kWidth = 40;
// The anchors used below all lie inside this canvas: the largest x is 36 and the largest y is 25.
const int32_t kHeight = 30;

// A level-3 image store: records what the save walk sets, then answers the
// load walk's Get calls with it.
class PathStore : public FileImageLoader {
public:
    // One sub-layer as the save walk described it. Zero points marks a raster sub-layer; for a
    // path, records grows by one per SetPathCp call.
    struct Sub {
        std::string name;
        int32_t points = 0;
        bool pixels = false;
        std::vector<PathPointInfo> records;
        PathFillInfo fill{};
    };
    // subCount keeps what the walk passes, and -1 stands for a layer sent without sub-layers,
    // whether it is a raster layer or a path layer saved flat.
    struct Layer {
        std::string name;
        int32_t subCount = -1;
        std::vector<Sub> subs;
    };

    // One object plays both roles. A test saves into it, sets loading to true and hands the same
    // object to the load walk.
    bool IsLoader() override { return loading; }
    bool IsSaver() override { return !loading; }
    bool HasSubLayers() override { return true; }
    bool HasPaths() override { return true; }
    TQString GetName() override { return TQString("store"); }
    TQString GetExtensions() override { return TQString("st"); }
    int32_t Open(const char*, bool) override { return 1; }
    bool Close() override { return true; }

    bool SetInfo(int32_t w, int32_t h, int32_t count, uint32_t, const ImageGridInfo*, int32_t brushCount) override
    {
        width = w;
        height = h;
        layerCount = count;
        // Kept apart from brushes.size(), so that a test can compare the number announced with the
        // brush records that really arrive.
        announcedBrushes = brushCount;
        return true;
    }
    bool WantsThumbnail() override { return false; }
    bool SetPathBrush(int32_t index, const PathBrushInfo* brush) override
    {
        // Brushes have to come in order from 0: the index must equal the number already stored, so
        // sending index 0 twice or starting at 1 is refused.
        if (index != int32_t(brushes.size())) return false;
        brushes.push_back(*brush);
        return true;
    }
    bool SetLayerInfo(int32_t, const char* name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      int32_t subCount) override
    {
        // The layer index is ignored and the layer appended. The sub-layer, point and fill setters
        // write to the last entry, so their calls must follow the layer they belong to.
        layers.push_back(Layer());
        layers.back().name = name;
        layers.back().subCount = subCount;
        return true;
    }
    bool SetSubLayerInfo(int32_t, int32_t, const char* name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t, int32_t points, int32_t* wantPixels) override
    {
        Sub sub;
        sub.name = name;
        sub.points = points;
        // A raster sub-layer always counts as having pixels; a path does only if this store asks
        // for its rendering.
        sub.pixels = points < 1 || wantsPixels;
        // The question is answered for paths alone. For a raster sub-layer the caller's value
        // stays untouched.
        if (wantPixels && points > 0) *wantPixels = wantsPixels ? 1 : 0;
        layers.back().subs.push_back(sub);
        return true;
    }
    bool SetLayerPixel(int32_t, int32_t, const uint32_t*) override
    {
        // Pixels are counted and then dropped, so a test can check how many images were sent but
        // not read them back.
        ++pixelRecords;
        return true;
    }
    bool SetPathCp(int32_t, int32_t, int32_t point, const PathPointInfo* record) override
    {
        Sub& sub = layers.back().subs.back();
        // Points must arrive in stored order: point 2 is accepted only when two records are
        // already there. A gap or a repeat returns false.
        if (point != int32_t(sub.records.size())) return false;
        sub.records.push_back(*record);
        return true;
    }
    bool SetPathFill(int32_t, int32_t, const PathFillInfo* fill) override
    {
        layers.back().subs.back().fill = *fill;
        return true;
    }

    // The brush count comes from the records held, not from announcedBrushes. The colour and grid
    // arguments are left as the caller had them.
    bool GetInfo(int32_t* w, int32_t* h, int32_t* count, uint32_t*, ImageGridInfo*, int32_t* brushCount) override
    {
        *w = width;
        *h = height;
        *count = layerCount;
        *brushCount = int32_t(brushes.size());
        return true;
    }
    // The index is not checked here or in the getters below, so the load walk has to stay within
    // the counts it was given.
    bool GetPathBrush(int32_t index, PathBrushInfo* brush) override
    {
        *brush = brushes[size_t(index)];
        return true;
    }
    bool GetLayerInfo(int32_t layer, char* name, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                      int32_t* subCount) override
    {
        // The sample names are far shorter than 60 bytes, so strncpy fills the rest with zeros and
        // the name ends properly. A longer test name must keep below that limit.
        strncpy(name, layers[size_t(layer)].name.c_str(), 60);
        *subCount = layers[size_t(layer)].subCount;
        return true;
    }
    bool GetSubLayerInfo(int32_t layer, int32_t index, char* name, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                         int32_t*, int32_t*, int32_t* points, int32_t* hasPixels) override
    {
        // The pixel flag is raised only for a path that also has pixels. The raster sub-layer has
        // points 0 and pixels true, yet reports 0, because its zero points already mark it as
        // raster.
        const Sub& sub = layers[size_t(layer)].subs[size_t(index)];
        strncpy(name, sub.name.c_str(), 60);
        *points = sub.points;
        *hasPixels = sub.pixels && sub.points > 0 ? 1 : 0;
        return true;
    }
    // Reports success without touching the buffer, since the save kept no pixels to give back.
    bool GetLayerPixel(int32_t, int32_t, uint32_t*) override { return true; }
    bool GetPathCp(int32_t layer, int32_t sub, int32_t point, PathPointInfo* record) override
    {
        *record = layers[size_t(layer)].subs[size_t(sub)].records[size_t(point)];
        return true;
    }
    bool GetPathFill(int32_t layer, int32_t sub, PathFillInfo* fill) override
    {
        *fill = layers[size_t(layer)].subs[size_t(sub)].fill;
        return true;
    }

    bool loading = false;
    bool wantsPixels = false;
    // announcedBrushes starts at -1 so that a save announcing no brushes, which gives 0, differs
    // from SetInfo never having been called.
    int32_t width = 0, height = 0, layerCount = 0, announcedBrushes = -1, pixelRecords = 0;
    std::vector<PathBrushInfo> brushes;
    std::vector<Layer> layers;
};

// A document that finds one pattern image by id.
class Document : public PathDocument {
public:
    ~Document() override
    {
        // Gives back the reference a test takes with Acquire after it sets image.
        if (image) image->Release();
    }
    // Null comes back both when no image is set and when its checksum differs from the id. That is
    // how a test makes a pattern go missing.
    TQBitmapObject* FindPathPattern(uint32_t id) override { return image && image->checksum == id ? image : nullptr; }
    TQBitmapObject* image = nullptr;
};

// The path model's builder over plain vectors.
class Builder : public PathDocumentBuilder {
public:
    // Only a reference to the document is kept, so the document must outlive the builder. The
    // tests declare the document first, which destroys it last.
    explicit Builder(PathDocument& document) : document_(document) {}
    ~Builder() override
    {
        for (LayerObject* l : layers) l->Release();
    }
    bool MakeCanvas(int32_t w, int32_t h, uint32_t, bool) override
    {
        // One zeroed word per pixel, 1200 for the 40 x 30 canvas. GetScratch has a usable buffer
        // only after this call, and a later call may move it.
        scratch.assign(size_t(w) * size_t(h), 0);
        return true;
    }
    void SetGrid(const ImageGridInfo&) override {}
    int32_t EnsureMemory(int32_t) override { return 0; }
    TQString MakeDefaultLayerName() override { return TQString("既定"); }
    // The layers read get this document as owner, and the tests look for the loaded brushes in its
    // pathBrushes.
    LayerOwner* GetOwner() override { return &document_; }
    uint32_t* GetScratch() override { return scratch.data(); }
    bool AppendLayer(LayerObject* layer) override
    {
        // The list holds its own reference to each layer until the destructor releases it.
        layer->Acquire();
        layers.push_back(layer);
        return true;
    }
    std::vector<uint32_t> scratch;
    std::vector<LayerObject*> layers;

private:
    PathDocument& document_;
};

// The brush is returned without a reference taken for the caller, so whoever keeps it must Acquire
// it, as Sample does.
PathBrushObject* Brush(const char* name, float size, int32_t type = kBrushTipRound, uint32_t pattern = 0)
{
    PathBrushObject* brush = new PathBrushObject();
    brush->SetNameText(name);
    brush->size = size;
    brush->tipType = type;
    brush->patternId = pattern;
    return brush;
}

// The handles are derived from the anchor: anchor (2, 2) gets the previous handle (-1, 2) and the
// next handle (5, 3). With distinct values, a record that mixes up its fields shows in the tests.
PathObject* Path(PathDocument& owner, const char* name, std::initializer_list<TQVector2> anchors, bool closed,
                 PathBrushObject* brush)
{
    PathObject* path = new PathObject(&owner, name, kWidth, kHeight);
    // Seeds restart at 100 for each path, so the first point of a path has 100 and its third 102.
    int32_t seed = 100;
    for (const TQVector2& a : anchors) {
        PathCPData point(a, TQVector2(a.x - 3, a.y), TQVector2(a.x + 3, a.y + 1), kPathHandleSmooth, seed++,
                         0xFF102030u, false, brush);
        path->points.Add(point);
    }
    if (!closed) {
        // An open path is marked by end handles on its first and last points. This needs at least
        // one anchor, since the points are indexed without a check.
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
    }
    // Flattening comes last, once the points and their end handles are in place.
    path->Flatten(0.0, true);
    return path;
}

// A document of a raster layer and a path layer: two paths sharing one
// brush (one tile-filled with a pattern brush, one with a pressure
// profile and a taper), a raster sub-layer and a gradient-filled path.
struct Sample {
    // The tests rely on this order: layer 0 is raster and layer 1 holds the paths, with sub-layers
    // 0, 1 and 3 being paths and 2 raster.
    explicit Sample(Document& document)
    {
        PathBrushObject* round = Brush("円形3.0", 3.0f);
        PathBrushObject* tile = Brush("タイル", 5.0f, kBrushTipTile, 0xC0FFEE);
        // Both brushes are held while the constructor hands them out and released at its end.
        round->Acquire();
        tile->Acquire();
        document.pathBrushes.Append(round);
        document.pathBrushes.Append(tile);
        LayerObjectDraw* background = new LayerObjectDraw(&document, "背景", kWidth, kHeight);
        // This gives the layer the block that is filled next. Rows 0 to 9 are covered, which the
        // native test reads back as bounds with right 40 and bottom 10.
        background->CoverRect(VMRect(0, 0, kWidth, 10));
        background->GetBlock(0)->Fill(0xFF336699u);
        path = new LayerObjectPath(&document, "パス1", kWidth, kHeight);
        PathObject* a = Path(document, "線1", {TQVector2(2, 2), TQVector2(20, 4), TQVector2(8, 20)}, true, round);
        a->fillKind = kPathFillTile;
        a->fillArea = 1;
        // The fill uses a different brush from the outline, so the save has to collect brushes
        // from fills as well as from points.
        a->SetFillBrush(tile);
        PathObject* b = Path(document, "線2", {TQVector2(30, 5), TQVector2(36, 25)}, false, round);
        // Only this point has a pressure profile, and the native test looks for it again after
        // loading.
        b->points[0].cp.SetPressure(new BrushPressObject());
        b->points[0].cp.pressure->points.Add(BrushPressData(0.5f, 0.5f));
        b->points[0].cp.nextShape = 3;
        // Without a brush, the points of this path are saved with brush number 0.
        PathObject* c = Path(document, "塗り", {TQVector2(5, 5), TQVector2(25, 5), TQVector2(15, 25)}, true, nullptr);
        c->fillKind = kPathFillGradient;
        c->gradientType = 1;
        c->gradientEnd = TQVector2(25, 25);
        c->endOpacity = 20;
        c->reverse = true;
        path->InsertSubLayer(0, a);
        path->InsertSubLayer(1, b);
        LayerObjectDraw* drawing = new LayerObjectDraw(&document, "描画", kWidth, kHeight);
        drawing->CoverRect(VMRect(3, 3, 9, 9));
        drawing->GetBlock(0)->Fill(0x80FF0000u);
        path->InsertSubLayer(2, drawing);
        path->InsertSubLayer(3, c);
        // Set after the insertions, when sub-layer 1 exists; the native test expects the same
        // number back.
        path->SetCurrentSubLayer(1);
        // The casts give both pointers one type, without which the braced list could not be
        // deduced.
        for (LayerObject* layer : {static_cast<LayerObject*>(background), static_cast<LayerObject*>(path)}) {
            layer->Acquire();
            layers.Add(layer);
        }
        round->Release();
        tile->Release();
        composite.assign(size_t(kWidth) * kHeight, TQColor64());
        scratch.assign(size_t(kWidth) * kHeight, 0);
    }
    ~Sample()
    {
        // Releases one reference per entry, so a test that adds a layer must Acquire it first.
        for (int32_t i = 0; i < layers.GetCount(); ++i) layers[i]->Release();
    }
    // The result points into this Sample and must not outlive it. Because it refers to the layer
    // array itself, layers added before the call are saved too.
    DocumentSource Source()
    {
        DocumentSource source;
        source.width = kWidth;
        source.height = kHeight;
        source.canvasColour = 0xFFFFFFFFu;
        source.layers = &layers;
        source.composite = composite.data();
        source.scratch = scratch.data();
        return source;
    }

    TQArray<LayerObject*> layers;
    // Takes no reference of its own; the entry in layers keeps the object alive.
    LayerObjectPath* path;
    std::vector<TQColor64> composite;
    std::vector<uint32_t> scratch;
};

// Writes header and body to memory and copies the bytes out before the file goes away. An empty
// result means that a step failed.
Bytes RecordOf(LayerObject* layer)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !layer->WriteHeader(&file) || !layer->WriteBody(&file)) return Bytes();
    const uint8_t* data = file.GetBuffer();
    return Bytes(data, data + file.GetSize());
}

} // namespace

TEST(PathExchange, TheSaveWalkSendsThePathRecords)
{
    Document document;
    Sample sample(document);
    PathStore store;
    ASSERT_TRUE(WriteDocumentToSaver(&store, sample.Source(), -1, false, 0, -1));
    // The brushes the written points and fills use, in the order first met.
    EXPECT_EQ(2, store.announcedBrushes);
    // Path 0 brings the round brush with its points and the tile brush with its fill. Path 1 uses
    // the round one again, which adds no third record.
    ASSERT_EQ(2u, store.brushes.size());
    EXPECT_FLOAT_EQ(3.0f, store.brushes[0].size);
    EXPECT_EQ(kBrushTipTile, store.brushes[1].tipType);
    EXPECT_EQ(0xC0FFEEu, store.brushes[1].patternId);
    ASSERT_EQ(2u, store.layers.size());
    EXPECT_EQ(-1, store.layers[0].subCount);
    ASSERT_EQ(4, store.layers[1].subCount);
    const std::vector<PathStore::Sub>& subs = store.layers[1].subs;
    EXPECT_EQ(3, subs[0].points);
    EXPECT_EQ(2, subs[1].points);
    EXPECT_EQ(0, subs[2].points);  // the raster sub-layer
    EXPECT_EQ(3, subs[3].points);
    // Pixels only for the raster layer and the raster sub-layer.
    EXPECT_EQ(2, store.pixelRecords);
    // The point records in stored order, with their brush numbers.
    const PathPointInfo& first = subs[0].records[0];
    // The values are 32-bit words holding the bits of floats, so they are copied into a float
    // rather than converted. Word 0 is the anchor's x, 2.
    float x;
    memcpy(&x, &first.values[0], 4);
    EXPECT_FLOAT_EQ(2.0f, x);
    memcpy(&x, &first.values[4], 4);
    EXPECT_FLOAT_EQ(5.0f, x);  // next handle x
    EXPECT_EQ(100u, first.values[6]);
    EXPECT_EQ(0xFF102030u, first.values[7]);
    // Brush numbers start at 1 because 0 means no brush: the round brush at index 0 is number 1,
    // the tile brush at index 1 is number 2.
    EXPECT_EQ(1, first.brush);
    EXPECT_EQ(kPathHandleEnd, subs[1].records[0].kinds[0]);
    EXPECT_EQ(3, subs[1].records[0].kinds[3]);
    EXPECT_EQ(0, subs[3].records[0].brush);
    EXPECT_EQ(kPathFillTile, subs[0].fill.fields[0]);
    EXPECT_EQ(1, subs[0].fill.fields[1]);
    EXPECT_EQ(2, subs[0].fill.brush);
    EXPECT_EQ(kPathFillGradient, subs[3].fill.fields[0]);
    EXPECT_EQ(20, subs[3].fill.fields[13]);
    EXPECT_EQ(1, subs[3].fill.fields[14]);
    for (const PathStore::Sub& sub : subs) {
        for (const PathPointInfo& point : sub.records) EXPECT_TRUE(IsPathPointInfoValid(point));
        if (sub.points > 0) {
            EXPECT_TRUE(IsPathFillInfoValid(sub.fill));
        }
    }

    // A saver that asks for the rendered pixels gets them too.
    PathStore withPixels;
    withPixels.wantsPixels = true;
    ASSERT_TRUE(WriteDocumentToSaver(&withPixels, sample.Source(), -1, false, 0, -1));
    // One raster layer, one raster sub-layer and three rendered paths make five.
    EXPECT_EQ(5, withPixels.pixelRecords);
    // Layers without sub-layers: no path data at all.
    PathStore flat;
    // With 0 in place of -1 the layers are sent flat, although the store itself accepts sub-layers
    // and paths.
    ASSERT_TRUE(WriteDocumentToSaver(&flat, sample.Source(), 0, false, 0, -1));
    EXPECT_EQ(0, flat.announcedBrushes);
    EXPECT_EQ(-1, flat.layers[1].subCount);
}

TEST(PathExchange, TheLoadWalkBuildsThePathModelFromTheRecords)
{
    Document document;
    Sample sample(document);
    PathStore store;
    ASSERT_TRUE(WriteDocumentToSaver(&store, sample.Source(), -1, false, 0, -1));
    store.loading = true;

    // The pattern of the tile brush is known to the reading document.
    Document other;
    // The checksum equals the tile brush's patternId, which is what FindPathPattern compares.
    other.image = new TQBitmapObject("tile");
    other.image->checksum = 0xC0FFEE;
    other.image->Acquire();
    Builder builder(other);
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&store, builder, info));
    EXPECT_TRUE(info.pathLayerRead);
    EXPECT_TRUE(info.mustRenderPaths);
    EXPECT_FALSE(other.missingTexture);
    ASSERT_EQ(2u, builder.layers.size());
    LayerObjectPath* read = dynamic_cast<LayerObjectPath*>(builder.layers[1]);
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(4, read->GetSubLayerCount());
    // Three, two and three points; the raster sub-layer adds none.
    EXPECT_EQ(8, read->pointCount);
    EXPECT_EQ(2, other.pathBrushes.GetCount());
    // Sub-layer 2 is raster and has no points to compare.
    for (int32_t s : {0, 1, 3}) {
        PathObject* original = sample.path->GetPathObject(s, true);
        PathObject* copy = read->GetPathObject(s, true);
        ASSERT_NE(nullptr, copy) << s;
        ASSERT_EQ(original->points.GetCount(), copy->points.GetCount());
        for (int32_t p = 0; p < copy->points.GetCount(); ++p) {
            EXPECT_TRUE(copy->points[p].cp.Equals(original->points[p].cp)) << s << " " << p;
            // The two documents hold separate brush objects, so the pointers cannot be equal; only
            // the presence of a brush is compared.
            EXPECT_EQ(copy->points[p].cp.brush != nullptr, original->points[p].cp.brush != nullptr);
        }
        EXPECT_EQ(original->fillKind, copy->fillKind);
        EXPECT_EQ(original->fillArea, copy->fillArea);
        EXPECT_EQ(original->endOpacity, copy->endOpacity);
        EXPECT_EQ(original->reverse, copy->reverse);
        EXPECT_GT(copy->totalLength, 0.0);
    }
    PathObject* a = read->GetPathObject(0, true);
    PathObject* b = read->GetPathObject(1, true);
    // Both paths must share one brush object after loading, not each get a copy.
    EXPECT_EQ(a->points[0].cp.brush, b->points[0].cp.brush);
    EXPECT_EQ(other.image, a->GetFillBrush()->pattern);
    EXPECT_EQ(kLayerKindDraw, read->GetSubLayer(2)->GetKind());

    // Without the pattern the tile brush turns round and the document
    // says so.
    Document lost;
    // The getters change nothing in the store, so it can be read a second time.
    Builder again(lost);
    DocumentLoadInfo info2;
    ASSERT_EQ(0, ReadDocumentFromLoader(&store, again, info2));
    EXPECT_TRUE(lost.missingTexture);
    EXPECT_EQ(kBrushTipRound, lost.pathBrushes.Get(1)->tipType);
}

TEST(PathExchange, TheNativeDocumentKeepsPathLayersExactly)
{
    Document document;
    Sample sample(document);
    // A converted path layer too: its sub-layers stay.
    LayerObjectPath* drawn = new LayerObjectPath(&document, "描画済み", kWidth, kHeight);
    drawn->InsertSubLayer(0, Path(document, "線3", {TQVector2(1, 1), TQVector2(9, 9)}, false, nullptr));
    drawn->converted = true;
    // This reference is the one Sample's destructor releases.
    drawn->Acquire();
    sample.layers.Add(drawn);

    Tq2ImageSaver saver;
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare("unused.tq2", &mode, &keep, &threshold, nullptr));
    // The settings come from Prepare, which takes them by pointer, so the walk follows what the
    // saver chose.
    ASSERT_TRUE(WriteDocumentToSaver(&saver, sample.Source(), mode, keep != 0, threshold, -1));
    // Declared before the loader, which reads from this buffer, so the bytes outlast it.
    std::unique_ptr<TQMemoryFile> file(saver.FinishInMemory());
    ASSERT_NE(nullptr, file);

    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(file->GetBuffer(), static_cast<int32_t>(file->GetSize()), false));
    EXPECT_EQ(kTq2Version, loader.GetVersion());
    Document other;
    other.image = new TQBitmapObject("tile");
    other.image->checksum = 0xC0FFEE;
    other.image->Acquire();
    Builder builder(other);
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_TRUE(loader.Close());
    // The records came whole: nothing to render or composite.
    EXPECT_FALSE(info.mustRenderPaths);
    ASSERT_EQ(3u, builder.layers.size());
    // Starts at 1 because layer 0 is raster and is checked by its bounds below. Layers 1 and 2
    // must give the same bytes when written again.
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(RecordOf(sample.layers[i]), RecordOf(builder.layers[size_t(i)])) << i;
    }
    LayerObjectPath* read = dynamic_cast<LayerObjectPath*>(builder.layers[1]);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->GetCurrentSubLayer());
    ASSERT_NE(nullptr, read->GetPathObject(1, true)->points[0].cp.pressure);
    EXPECT_EQ(2, other.pathBrushes.GetCount());
    EXPECT_FALSE(other.missingTexture);
    EXPECT_EQ(other.image, other.pathBrushes.Get(1)->pattern);
    // A converted layer counts as a path layer only when the argument is true, so this pair shows
    // that the converted flag survived the round trip.
    EXPECT_TRUE(builder.layers[2]->IsPathLayer(true));
    EXPECT_FALSE(builder.layers[2]->IsPathLayer(false));
    // The raster layer came as pixels, as before.
    VMRect bounds;
    builder.layers[0]->GetContentBounds(bounds, true, false);
    EXPECT_EQ(kWidth, bounds.right);
    EXPECT_EQ(10, bounds.bottom);
}
