// Loading and saving through the document window: the loader validation
// table with a scripted loader (what a refusal leaves of the document),
// the native document saved to a file and loaded back equal layer for layer
// and pixel for pixel, the thumbnail, and flattened exports to PNG, BMP,
// JPEG and GIF through GDI+ read back and compared.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "docwindow/exchange/DocumentExport.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQImageType.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "tests/docwindow/DocumentFixtureWin32.h"
#include "tests/docwindow/ExchangeTestSupport.h"
#include "tests/raster/bitmap/GdiplusTestSupportWin32.h"
#include "tests/support/TestSupport.h"

using namespace docwindowtest;
using namespace exchangetest;

namespace {

// A canvas-sized ARGB32 image of a layer's own pixels.
std::vector<uint32_t> PixelsOf(LayerObject* layer, int32_t w, int32_t h)
{
    // The buffer starts as zeros, so a place that drawing leaves alone reads as 0x00000000 in both
    // images when two layers are compared.
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    DrawLayerPixels(layer, p.data(), w, h);
    return p;
}

// Reduces the 16-bit composite buffer to 8 bits per channel. It reads the buffer as it stands, so
// the document must have been composited since its last change.
std::vector<uint32_t> CompositeOf(DocumentWindow& d)
{
    std::vector<uint32_t> p(size_t(d.width) * size_t(d.height));
    for (size_t i = 0; i < p.size(); ++i) p[i] = Color64ToArgb32(d.compositeBuffer[i]);
    return p;
}

// The shared document of the save and load tests. Its layers differ in name, opacity, blend mode,
// group and lock, so a property lost or swapped between layers shows up in a comparison.
class DocumentFile : public WindowlessDocument {
protected:
    // Three layers: a translucent square, a grouped stripe, an empty one.
    void PaintThreeLayers()
    {
        ASSERT_TRUE(MakeCanvas(48, 32, 0xFF336699u));
        LayerObjectDraw* top = Raster(0);
        ASSERT_NE(nullptr, top);
        top->SetNameText("上の層");
        // Edges are exclusive: the square covers columns 4 to 19 and rows 4 to 17, which is 16 x
        // 14 pixels.
        ASSERT_TRUE(Paint(top, VMRect(4, 4, 20, 18), 0x80FF2000u));
        top->opacity = 60;
        top->blendMode = 2;
        // Index -1 appends at the bottom, so the final order is square 0, stripe 1, empty layer 2.
        // Later tests rely on these indices.
        LayerObjectDraw* middle = AddLayer(-1, "帯");
        // Rows 10 to 13 over the full width. They cross the square in columns 4 to 19, so the
        // composite depends on how the two layers blend.
        ASSERT_TRUE(Paint(middle, VMRect(0, 10, 48, 14), 0xFF00C040u));
        middle->groupId = 5;
        middle->locked = 1;
        AddLayer(-1, "空");
        doc().ownGrid = true;
        doc().gridOn = true;
        doc().gridWidth = 8;
        doc().gridHeight = 12;
        doc().gridColor = 0x3F0000FFu;
        // Painting and the direct field writes above do not update the composite buffer, so it has
        // to be rebuilt here before a test reads or exports it.
        ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 48, 32), false, false, false));
    }
};

} // namespace

TEST_F(DocumentFile, LoaderRefusalsLeaveTheDocumentEmpty)
{
    // The script is a plain function pointer, which a lambda without captures converts to. Each
    // case spoils one thing in an otherwise loadable two-layer loader.
    struct Case {
        const char* what;
        void (*script)(ScriptedLoader&);
        int32_t code;
    };
    const Case cases[] = {
        {"5121 x 10", [](ScriptedLoader& l) { l.width = 5121; l.height = 10; }, 9},
        {"no layers", [](ScriptedLoader& l) { l.layerCount = 0; }, 3},
        {"layer header refused", [](ScriptedLoader& l) { l.layers[1].failInfo = true; }, 3},
        {"pixels refused", [](ScriptedLoader& l) { l.layers[0].failPixels = true; }, 15},
        {"a sub-layer the loader does not give", [](ScriptedLoader& l) { l.layers[1].subLayerCount = 1; }, 3},
    };
    for (const Case& c : cases) {
        // A fresh canvas for every case: the refusal of the case before has emptied the document,
        // and the checks for an empty one would prove nothing if it had been empty from the start.
        ASSERT_TRUE(MakeCanvas(10, 10));
        ScriptedLoader loader;
        loader.layers.push_back(ScriptedLayer());
        loader.layers.push_back(ScriptedLayer());
        c.script(loader);
        EXPECT_EQ(c.code, doc().LoadFromImageLoader(&loader)) << c.what;
        EXPECT_EQ(0, doc().layers.GetCount()) << c.what;
        EXPECT_EQ(0, doc().width) << c.what;
        EXPECT_EQ(nullptr, doc().workBuffer) << c.what;
        EXPECT_EQ(-1, doc().currentLayer) << c.what;
        // The loader's id is not asked for when loading fails, so a refused file cannot give the
        // document its format.
        EXPECT_FALSE(loader.Logged("GetLoaderId")) << c.what;
    }
    // Not a loader: refused before anything is touched.
    ASSERT_TRUE(MakeCanvas(10, 10));
    // Unlike the cases above, this refusal comes early enough that the 10 pixel wide canvas and
    // its single layer survive.
    ScriptedLoader loader;
    loader.isLoader = false;
    EXPECT_EQ(3, doc().LoadFromImageLoader(&loader));
    EXPECT_EQ(10, doc().width);
    EXPECT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(3, doc().LoadFromImageLoader(nullptr));
}

TEST_F(DocumentFile, LoaderBuildsTheDocument)
{
    ScriptedLoader loader;
    loader.SetId(4);
    loader.width = 12;
    loader.height = 9;
    // The alpha byte is 0, which makes the canvas transparent; the check of pixel (0, 0) below
    // depends on it.
    loader.canvasColour = 0x00FFEEDDu;
    loader.grid = {6, 6, 0x3F123456u, 3};
    std::vector<uint32_t> pixels(12 * 9, 0);
    // Row 3, column 5 of a 12 pixel wide image is index 3 * 12 + 5 = 41, the pixel read back below
    // as CompositeAt(5, 3).
    pixels[3 * 12 + 5] = 0xFF0000FFu;
    ScriptedLayer top;
    top.name = "one";
    top.pixels = pixels;
    top.opacity = 150;  // out of range: the default stays
    loader.layers = {top, ScriptedLayer()};
    ASSERT_EQ(0, doc().LoadFromImageLoader(&loader));
    // The id is the last thing asked of the loader, after the layers and pixels have been
    // accepted.
    EXPECT_EQ("GetLoaderId", loader.log.back());
    EXPECT_EQ(4, doc().formatId);
    EXPECT_EQ(12, doc().width);
    EXPECT_EQ(0x00FFEEDDu, doc().canvasColor);
    EXPECT_TRUE(doc().ownGrid);
    EXPECT_TRUE(doc().gridOn);
    EXPECT_EQ(6, doc().gridWidth);
    EXPECT_EQ(0x3F123456u, doc().gridColor);
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_EQ(100, doc().layers[0]->opacity);
    EXPECT_FALSE(doc().unsavedNew);
    EXPECT_FALSE(doc().modified);
    // Composited: the blue pixel over the transparent canvas.
    EXPECT_EQ(0xFF0000FFu, CompositeAt(5, 3));
    // Only the alpha is compared, so the colour stored under a fully transparent pixel is left
    // open.
    EXPECT_EQ(0u, CompositeAt(0, 0) >> 24);
    // The work buffer served as scratch and is clear again.
    for (int32_t i = 0; i < 12 * 9; ++i) ASSERT_EQ(0, doc().workBuffer[i].a);
}

TEST_F(DocumentFile, NativeDocumentSavedAndLoadedBackEqual)
{
    PaintThreeLayers();
    // Taken before saving, so it is the reference for the loaded document and cannot be influenced
    // by the save.
    const std::vector<uint32_t> composite = CompositeOf(doc());
    const std::string path = tqtest::TempFolder("DocumentFileNative") + "\\saved.tq2";

    Tq2ImageSaver saver;
    saver.SetId(0);
    // The mode starts at 1 so that finding -1 afterwards shows that Prepare wrote it.
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
    EXPECT_EQ(-1, mode);
    // The last argument picks what is saved: -1 is the whole document, while 0 and up is the index
    // of a single layer.
    ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
    // The file has to be finished before the loader opens the same path.
    ASSERT_TRUE(saver.Finish(true));
    EXPECT_EQ(0, doc().formatId);

    // A second document without a canvas: its size, layers and grid can only come from the file.
    DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    ASSERT_EQ(0, loaded.LoadFromImageLoader(&loader));
    // The comparisons below run with the loader closed, so they also show that the loaded document
    // does not need it any more.
    EXPECT_TRUE(loader.Close());

    EXPECT_EQ(doc().width, loaded.width);
    EXPECT_EQ(doc().height, loaded.height);
    EXPECT_EQ(doc().canvasColor, loaded.canvasColor);
    EXPECT_EQ(doc().ownGrid, loaded.ownGrid);
    EXPECT_EQ(doc().gridOn, loaded.gridOn);
    EXPECT_EQ(doc().gridWidth, loaded.gridWidth);
    EXPECT_EQ(doc().gridHeight, loaded.gridHeight);
    EXPECT_EQ(doc().gridColor, loaded.gridColor);
    // Fatal on a mismatch, because the loop uses one index for both layer lists.
    ASSERT_EQ(doc().layers.GetCount(), loaded.layers.GetCount());
    for (int32_t i = 0; i < loaded.layers.GetCount(); ++i) {
        LayerObject* a = doc().layers[i];
        LayerObject* b = loaded.layers[i];
        EXPECT_EQ(a->GetName(), b->GetName()) << i;
        EXPECT_EQ(a->blendMode, b->blendMode) << i;
        EXPECT_EQ(a->opacity, b->opacity) << i;
        EXPECT_EQ(a->visible, b->visible) << i;
        EXPECT_EQ(a->locked, b->locked) << i;
        EXPECT_EQ(a->maskWithBelow, b->maskWithBelow) << i;
        EXPECT_EQ(a->protectOpacity, b->protectOpacity) << i;
        EXPECT_EQ(a->GetGroupId(), b->GetGroupId()) << i;
        EXPECT_EQ(PixelsOf(a, 48, 32), PixelsOf(b, 48, 32)) << i;
    }
    // No CompositeLayers call is made on the loaded document, so loading itself must have built
    // its composite.
    EXPECT_EQ(composite, CompositeOf(loaded));
    EXPECT_EQ(0, loaded.formatId);
}

TEST_F(DocumentFile, SaveRefusesWhileADragRunsAndFailsWithTheSaver)
{
    PaintThreeLayers();
    RecordingSaver saver;
    doc().toolInProgress = kToolBrush;
    EXPECT_FALSE(doc().SaveToImageSaver(&saver, 0, false, 0, -1));
    // An empty log means the drag was noticed before the saver received any call.
    EXPECT_TRUE(saver.log.empty());
    // Must be reset, or the next refusal would come from the drag and not from the saver.
    doc().toolInProgress = kToolIdle;
    saver.refusedCall = "SetLayerPixel";
    // An id different from the document's -1, so adopting it after a failed save would be seen.
    saver.SetId(7);
    EXPECT_FALSE(doc().SaveToImageSaver(&saver, 0, false, 0, -1));
    EXPECT_EQ(-1, doc().formatId);  // unchanged by a failed save
    // The document has layers 0 to 2, so 3 is the first index out of range.
    EXPECT_FALSE(doc().SaveToImageSaver(&saver, 0, false, 0, 3));  // beyond the layers
    // A saved single layer does not change the document's format.
    RecordingSaver single;
    // A new saver, since the first one is still scripted to refuse SetLayerPixel.
    single.SetId(9);
    EXPECT_TRUE(doc().SaveToImageSaver(&single, 0, false, 0, 1));
    EXPECT_EQ(-1, doc().formatId);
    EXPECT_EQ((std::vector<std::string>{"帯"}), single.names);
}

TEST_F(DocumentFile, ThumbnailIsTheReducedComposite)
{
    ASSERT_TRUE(MakeCanvas(1000, 300, 0xFFFFFFFFu));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 500, 300), 0xFF000000u));
    // The export reads the composite buffer, so the black half must be composited first.
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 1000, 300), false, false, false));
    RecordingSaver saver;
    ASSERT_TRUE(doc().SaveToImageSaver(&saver, 1, false, -1, -1));
    // The longer side gives the divisor: 1000 pixels need 4 to fit into 256, so the thumbnail is
    // 1000 / 4 = 250 by 300 / 4 = 75.
    ASSERT_EQ(size_t(250 * 75), saver.thumbnail.size());
    EXPECT_EQ(0xFF000000u, saver.thumbnail[0]);
    // The last box of the first row covers columns 996 to 999, all white. The colour edge at
    // column 500 falls between boxes 124 and 125, so no box mixes the two.
    EXPECT_EQ(0xFFFFFFFFu, saver.thumbnail[249]);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> reduced(250 * 75);
    doc().MakeReducedImage(&w, &h, reduced.data(), 4, 4);
    EXPECT_EQ(250, w);
    EXPECT_EQ(75, h);
    EXPECT_EQ(reduced, saver.thumbnail);
}

namespace {

// A saver of one merged image encoded through GDI+ into memory; GIF goes
// through an 8-bit palettised bitmap of the image's colours.
class GdiplusSaver : public FileImageSaver {
public:
    // The calls must come in the order Prepare, SetInfo, SetLayerPixel, Finish: each uses what the
    // one before it stored.
    explicit GdiplusSaver(int32_t type) : imageType(type) {}
    TQString GetName() override { return TQString("gdiplus"); }
    TQString GetExtensions() override { return TQString("img"); }
    // Asks for one merged image with mode 1. The threshold is not written, so the caller's own
    // value stays in force.
    int32_t Prepare(const char*, int32_t* layerMode, int32_t* keepAlpha, int32_t*, const char*) override
    {
        *layerMode = 1;
        *keepAlpha = keep ? 1 : 0;
        return 1;
    }
    // The size is kept because SetLayerPixel receives a bare pointer and works out the pixel count
    // from it.
    bool SetInfo(int32_t w, int32_t h, int32_t, uint32_t, const ImageGridInfo*, int32_t) override
    {
        width = w;
        height = h;
        return true;
    }
    bool SetLayerPixel(int32_t layer, int32_t sub, const uint32_t* pixels) override
    {
        // Only the merged image is accepted, as layer 0 with sub-layer -1. Anything else makes the
        // save fail instead of overwriting the image.
        if (layer != 0 || sub != -1) return false;
        // Copied, because the encoding happens later in Finish.
        image.assign(pixels, pixels + size_t(width) * size_t(height));
        return true;
    }
    bool Finish(bool commit) override
    {
        if (!commit) return false;
        TQBitmap bitmap;
        if (imageType == kTQImageTypeGif) {
            // Colours are collected in order of first appearance, and a pixel's index is its
            // colour's position in this list. The linear search is fine for small images with few
            // colours.
            std::vector<uint32_t> palette;
            for (uint32_t p : image)
                if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
            // An index has to fit in one byte, so an image with more than 256 colours is refused
            // rather than reduced, which would break the exact comparison.
            if (palette.size() > 256 || !bitmap.CreatePalettised(width, height, int32_t(palette.size()))) return false;
            memcpy(bitmap.GetPalette(), palette.data(), palette.size() * 4);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t p = image[size_t(y) * width + x];
                    // Rows are addressed by the bitmap's stride, which may be larger than the
                    // width.
                    bitmap.rows[size_t(y) * bitmap.GetStride() + x] =
                        uint8_t(std::find(palette.begin(), palette.end(), p) - palette.begin());
                }
        } else {
            if (!bitmap.Create(width, height)) return false;
            memcpy(bitmap.pixels, image.data(), image.size() * 4);
        }
        TQMemoryFile file;
        if (!file.Create(65536, false) || !EncodeImageGdiplus(&bitmap, &file, imageType)) return false;
        // Copied out, as the memory file ends with this function.
        encoded.assign(file.GetBuffer(), file.GetBuffer() + file.GetSize());
        return true;
    }

    int32_t imageType;
    // Passed on by Prepare, so it must be set before Prepare is called.
    bool keep = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> image;
    std::vector<uint8_t> encoded;
};

// The image read back by GDI+ itself as 32-bit ARGB (the image bridge's
// decoder goes through a BMP, whose alpha Wine's encoder drops).
std::vector<uint32_t> Decode(const std::vector<uint8_t>& bytes, int32_t& w, int32_t& h)
{
    // Stays empty on every failure, and the callers' zero sizes stay too if the image cannot be
    // opened, so their size checks catch it.
    std::vector<uint32_t> out;
    // CreateStreamOnHGlobal requires movable memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return out;
    memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last release. Only when no stream
    // was made must it be freed here.
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return out;
    }
    {
        // GDI+ may read from the stream for as long as the bitmap lives, so this inner block
        // destroys the bitmap before the stream is released.
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
        if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) {
            w = int32_t(bitmap->GetWidth());
            h = int32_t(bitmap->GetHeight());
            Gdiplus::Rect rect(0, 0, w, h);
            Gdiplus::BitmapData data;
            if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                out.resize(size_t(w) * size_t(h));
                // Copied row by row because the stride may include padding or be negative for a
                // bottom-up image; hence the signed offset.
                for (int32_t y = 0; y < h; ++y)
                    memcpy(out.data() + size_t(y) * w, static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                           size_t(w) * 4);
                bitmap->UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return out;
}

class DocumentExportGdiplus : public DocumentFile {
protected:
    // One GDI+ session serves the whole suite and is created before its first test.
    static void SetUpTestSuite() { session_ = new gdiplustest::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // The base class creates the document, so it has to run first.
        DocumentFile::SetUp();
        ASSERT_TRUE(session_->Started());
        ASSERT_TRUE(GetGdiplusEncoderTable().ready);
    }
    static inline gdiplustest::Session* session_ = nullptr;
};

} // namespace

TEST_F(DocumentExportGdiplus, FlattenedExportsReadBack)
{
    PaintThreeLayers();
    std::vector<uint32_t> expected(48 * 32);
    // Flattened with threshold 0, the same values the saver's Prepare leaves in keep and threshold
    // below, so both exports must match.
    doc().ExportCompositePixels(expected.data(), false, 0);
    struct Case {
        int32_t type;
        const char* name;
        double meanTolerance;  // mean difference per channel; 0: exact
    };
    // JPEG is within its loss: a small mean difference (its edges, chroma
    // subsampled, differ more).
    const Case cases[] = {{kTQImageTypePng, "PNG", 0},
                          {kTQImageTypeBmp, "BMP", 0},
                          {kTQImageTypeJpeg, "JPEG", 6.0},
                          {kTQImageTypeGif, "GIF", 0}};
    for (const Case& c : cases) {
        // A missing encoder counts as a failure, but the remaining formats are still tested.
        if (!GetGdiplusEncoderClsid(c.type)) {
            ADD_FAILURE() << c.name << ": no encoder";
            continue;
        }
        GdiplusSaver saver(c.type);
        int32_t mode = 0, keep = 0, threshold = 0;
        ASSERT_EQ(1, saver.Prepare("x", &mode, &keep, &threshold, nullptr));
        ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1)) << c.name;
        // Compared before encoding, so an error in the export is told apart from one in the
        // encoder or decoder.
        EXPECT_EQ(expected, saver.image) << c.name;
        ASSERT_TRUE(saver.Finish(true)) << c.name;
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> back = Decode(saver.encoded, w, h);
        ASSERT_EQ(48, w) << c.name;
        ASSERT_EQ(32, h) << c.name;
        double total = 0;
        for (size_t i = 0; i < back.size(); ++i) {
            ASSERT_EQ(0xFFu, back[i] >> 24) << c.name << " " << i;
            // Lossless formats are compared pixel by pixel and add nothing to the total, so the
            // final check is 0 <= 0 for them.
            if (c.meanTolerance == 0) {
                ASSERT_EQ(expected[i], back[i]) << c.name << " " << i;
                continue;
            }
            // Shifts 0, 8 and 16 visit blue, green and red; alpha was already checked above.
            for (int32_t shift = 0; shift < 24; shift += 8)
                total += abs(int32_t((back[i] >> shift) & 0xFF) - int32_t((expected[i] >> shift) & 0xFF));
        }
        // 48 * 32 pixels with 3 channels give 4608 differences, so a mean of 6 allows a total of
        // 27648.
        EXPECT_LE(total / (3.0 * double(back.size())), c.meanTolerance) << c.name;
    }
}

TEST_F(DocumentExportGdiplus, PngKeepsTheAlpha)
{
    PaintThreeLayers();
    doc().canvasColor = 0x00336699u;  // a transparent canvas
    // Needed again: the composite from PaintThreeLayers still contains the opaque canvas.
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 48, 32), false, false, false));
    std::vector<uint32_t> expected(48 * 32);
    // The threshold here is -1 while the saver runs with 0. Both give the same image, because the
    // threshold has no effect when alpha is kept.
    doc().ExportCompositePixels(expected.data(), true, -1);
    for (int32_t type : {kTQImageTypePng, kTQImageTypeBmp}) {
        if (type == kTQImageTypeBmp && tqtest::RunningOnWine()) {
            // Wine's BMP encoder writes a 32-bit ARGB bitmap as 24 bits, so
            // the alpha cannot come back.
            continue;
        }
        GdiplusSaver saver(type);
        // Has to precede Prepare, which turns it into the keep value handed to the save.
        saver.keep = true;
        int32_t mode = 0, keep = 0, threshold = 0;
        ASSERT_EQ(1, saver.Prepare("x", &mode, &keep, &threshold, nullptr));
        ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
        ASSERT_TRUE(saver.Finish(true));
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> back = Decode(saver.encoded, w, h);
        // Also stops the test if decoding failed, since Decode then returns no pixels.
        ASSERT_EQ(expected.size(), back.size());
        for (size_t i = 0; i < back.size(); ++i) {
            // Fully transparent pixels may come back with any colour.
            if ((expected[i] >> 24) == 0) {
                EXPECT_EQ(0u, back[i] >> 24) << i;
            } else {
                // With any coverage at all, colour and alpha must both survive exactly, including
                // the translucent square over the transparent canvas.
                EXPECT_EQ(expected[i], back[i]) << i;
            }
        }
    }
}
