// The fuzz targets (see FuzzTargets.h).
#include "tests/fuzz/FuzzTargets.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "core/TQPlatform.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "core/io/TQSettingsFile.h"
#include "core/text/TQIniFile.h"
#include "app/plugins/PluginHost.h"
#include "app/plugins/PluginList.h"
#include "core/text/TQWideString.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/BrushObject.h"
#include "document/BrushPressObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "document/Tq2ImageLoader.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushPool.h"
#include "paths/PathLayerFactory.h"
#include "paths/PathObject.h"
#include "paths/PathSelection.h"
#include "plugins/PluginProtocol.h"
#include "plugins/codecpack/BmpFile.h"
#include "plugins/effectpack/FilterProcess.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "raster/bitmap/TQImageType.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/CameraSet.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/LayerObjectEx.h"
#include "render3d/TQLayeredTexture.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModelMesh.h"
#include "render3d/TQRenderScene.h"

namespace {

// The readers take sizes as int32; larger inputs are not what any file of
// the program can be.
const size_t kMaxInput = 1 << 24;

// A new memory file over the bytes (not copied; the caller keeps them).
TQMemoryFile* FileOver(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (file) file->Attach(size ? data : &kNothing, 0, static_cast<int32_t>(size));
    return file;
}

// Everything a reader delivers, in reads of changing sizes; stops after
// limit bytes.
void DrainInflate(TQInflate& reader, int64_t limit)
{
    uint8_t buffer[4096];
    int32_t piece = 1;
    for (int64_t total = 0; total < limit;) {
        const int32_t got = reader.Read(buffer, 0, piece);
        if (got <= 0) break;
        total += got;
        piece = piece >= 4096 ? 1 : piece * 3 + 1;
        if (piece > 4096) piece = 4096;
    }
}

// The compressed container (or plain data passed through): read to the
// end and closed, and once more through InflateMemory.
int FuzzContainer(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQInflate reader(kTQContainerId);
    TQMemoryFile* file = FileOver(data, size);
    if (file && reader.Open(file, nullptr, "fuzz") != 0) {
        DrainInflate(reader, int64_t(64) << 20);
        reader.Close();
    }
    int32_t inflated = 0;
    void* whole = InflateMemory(size ? data : nullptr, static_cast<int32_t>(size), &inflated);
    if (whole) GlobalFree(whole);
    return 0;
}

// Uses a decoded bitmap: every pixel is read, so a size that does not
// match its block shows.
uint32_t TouchBitmap(TQBitmap* bitmap)
{
    uint32_t sum = 0;
    if (bitmap && bitmap->pixels && bitmap->paletteCount == 0) {
        const size_t n = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height);
        for (size_t i = 0; i < n; ++i) sum += bitmap->pixels[i];
    }
    return sum;
}

// BMP files and packed DIBs (the clipboard's CF_DIB) in every alpha mode.
int FuzzBmp(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    volatile uint32_t sink = 0;
    TQBitmap* file = CreateBitmapFromBmpFile(FileOver(data, size));
    sink += TouchBitmap(file);
    delete file;
    for (int32_t alphaMode : {1, 0, -1}) {
        TQBitmap* dib = CreateBitmapFromDib(FileOver(data, size), alphaMode);
        sink += TouchBitmap(dib);
        delete dib;
    }
    (void)sink;
    return 0;
}

// The codec plug-in's BMP reader over a container reader (plain files
// pass through, wrapped ones inflate), as its loader reads a file; what it
// decodes is written back at 32, 24 and 16 bits with each dither.
int FuzzCodecBmp(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQInflate* stream = new (std::nothrow) TQInflate(kTQContainerId);
    TQMemoryFile* file = FileOver(data, size);
    if (!stream || !file) {
        delete stream;
        delete file;
        return 0;
    }
    TQBitmap* bitmap = stream->Open(file, nullptr, "fuzz") != 0 ? codecpack::ReadBmpFromStream(stream) : nullptr;
    delete stream;
    if (bitmap && int64_t(bitmap->width) * bitmap->height <= (int64_t(1) << 20)) {
        volatile uint32_t sink = TouchBitmap(bitmap);
        (void)sink;
        const uint32_t words[] = {32, 24, codecpack::MakeBmpFormatWord(16, 7, 0, 0),
                                  codecpack::MakeBmpFormatWord(16, 9, 1, 0), codecpack::MakeBmpFormatWord(16, 8, 3, 0)};
        for (uint32_t word : words) {
            TQMemoryFile out;
            if (out.Create(8192, false)) codecpack::WriteBmp(bitmap, &out, word);
        }
    }
    delete bitmap;
    return 0;
}

// The bitmap record ("TQcb") of brushes and textures, expanded when it
// holds compressed pixels.
int FuzzBitmapRecord(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQMemoryFile file;
    file.Attach(data, 0, static_cast<int32_t>(size));
    TQBitmap bitmap;
    if (bitmap.ReadRecord(&file)) {
        if (!bitmap.pixels && bitmap.compressed) bitmap.Expand();
        volatile uint32_t sink = TouchBitmap(&bitmap);
        (void)sink;
    }
    return 0;
}

// A layer record (the clipboard's layer block): first byte the data
// version (0..14), then the stored header and the raster body; what reads
// is written back.
int FuzzLayerRecord(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) return 0;
    const int32_t version = data[0] % (kLayerDataVersion + 1);
    TQInflate stream(kTQContainerId);
    TQMemoryFile* file = FileOver(data + 1, size - 1);
    if (!file || stream.Open(file, nullptr, "fuzz") == 0) return 0;
    LayerOwner owner;
    {
        LayerObjectDraw layer(&owner, "", 64, 48);
        if (layer.ReadHeader(&stream, version) && layer.ReadBody(&owner, &stream, 0, version)) {
            TQMemoryFile out;
            if (out.Create(4096, false)) {
                layer.WriteHeader(&out);
                layer.WriteBody(&out);
            }
            static uint32_t argb[64 * 48];
            layer.CopyToArgb32(argb, VMRect(0, 0, 64, 48), nullptr, false);
        }
    }
    stream.Close();
    return 0;
}

// A brush record: first byte the record version (-1..15, the stored ones
// and one beyond each end), then the record; a brush that reads is used
// and written back.
int FuzzBrushRecord(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) return 0;
    const int32_t version = int32_t(data[0] % 17) - 1;
    TQMemoryFile file;
    file.Attach(data + 1, 0, static_cast<int32_t>(size - 1));
    BrushObject brush;
    if (brush.Read(&file, version)) {
        brush.GetMaxDensity();
        brush.GetSizeAtPressure(0.5);
        brush.GetDisplayName();
        TQMemoryFile out;
        if (out.Create(1024, false)) brush.Write(&out, true, true);
    }
    return 0;
}

// A stored pressure profile of a control point.
int FuzzPressureProfile(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQMemoryFile file;
    file.Attach(data, 0, static_cast<int32_t>(size));
    BrushPressObject* profile = nullptr;
    if (BrushPressObject::ReadProfile(&file, &profile) && profile) {
        profile->GetValueAt(0.5);
        TQMemoryFile out;
        if (out.Create(256, false)) BrushPressObject::WriteProfile(&out, profile);
    }
    delete profile;
    return 0;
}

// A settings file: the header, then the typed reads settings bodies are
// made of (numbers, length-prefixed narrow and wide texts, zero-ended
// texts, lines).
int FuzzSettings(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQMemoryFile file;
    file.Attach(data, 0, static_cast<int32_t>(size));
    SettingsFileHeader header;
    ReadSettingsFileHeader(&file, &header);
    file.Seek(0, kTQSeekSet);
    uint32_t version = 0;
    CheckSettingsFileHeader(&file, TQFourCC("COnf"), 0, 20, &version);
    file.Seek(12, kTQSeekSet);
    file.SetReadStatus(true);
    char text[260];
    WCHAR line[128];
    for (int32_t round = 0; round < 64 && file.Tell() < file.GetSize(); ++round) {
        switch (file.ReadUInt8(0) % 6) {
        case 0: file.ReadInt32(0); file.ReadDouble(0.0); break;
        case 1: file.ReadLengthString(); break;
        case 2: file.ReadLengthWString(); break;
        case 3: file.ReadCString(text, 0, int32_t(sizeof text)); break;
        case 4: file.ReadLine(text, 0, int32_t(sizeof text)); break;
        default: file.ReadLineW(line, 0, 128); break;
        }
        file.SetReadStatus(true);
    }
    return 0;
}

// An INI text (the plug-in list): loaded, then every section looked up by
// its name and its keys walked.
int FuzzIni(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQIniFile ini;
    if (!ini.Load(FileOver(data, size))) return 0;
    for (int32_t s = 1; s < ini.sectionCount; ++s) {
        IniSection* section = ini.FindSection(ini.sections[s].name);
        for (int32_t k = section ? section->firstKey : -1, steps = 0; k >= 0 && steps <= ini.keyCount;
             k = ini.keys[k].next, ++steps) {
            volatile size_t n = strlen(ini.keys[k].key) + strlen(ini.keys[k].value);
            (void)n;
        }
    }
    ini.FindSection("File");
    ini.FindSection("Image?");
    return 0;
}

// The plug-in list: read into its entries, every library name checked and
// made into a path, and the whole list taken by the host as the program
// does (with the native build's loader, which loads nothing, so every
// entry ends in the log line of a library not found).
class NoRegistrar : public PluginRegistrar {
public:
    void RegisterPluginFormat(FileImageLoader*, FileImageSaver*) override {}
    bool AddPluginCommand(CommandProcess*) override { return false; }
};

int FuzzPluginList(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    PluginList list;
    if (!ReadPluginList(FileOver(data, size), &list)) return 0;
    const TQString folder("C:\\tequo2\\plugin\\");
    auto walk = [&](const PluginEntry& entry) {
        TQString path;
        if (entry.present && MakePluginLibraryPath(folder, entry.library, &path)) {
            volatile int32_t n = path.GetLength() + entry.key.GetLength();
            (void)n;
        }
    };
    for (const PluginEntry& e : list.files) walk(e);
    for (int32_t g = 0; g < kPluginGroupCount; ++g) {
        for (const PluginEntry& e : list.images[g].entries) walk(e);
        for (const PluginEntry& e : list.filters[g].entries) walk(e);
    }
    PluginHost host;
    NoRegistrar registrar;
    host.Load(folder, FileOver(data, size), &registrar, nullptr);
    return 0;
}

// What a document does with a path layer it read: every path flattened at
// a view zoom and hit-tested, the layer written back whole and as a
// sub-layer list.
void UsePathLayer(LayerObjectPath& layer)
{
    for (int32_t i = 0; i < layer.GetSubLayerCount(); ++i) {
        PathObject* path = layer.GetPathObject(i, true);
        if (path) path->Flatten(1.5, false);
    }
    PathSelectStatus hit;
    layer.HitTest(TQVector2Dbl(20.5, 17.25), 1.0, &hit, false, true, true, false, -1, -1, -1, 0, true);
    TQMemoryFile out;
    if (out.Create(8192, false)) {
        layer.WriteHeader(&out);
        layer.WriteBody(&out);
    }
    TQArray<int32_t> all;
    for (int32_t i = 0; i < layer.GetSubLayerCount(); ++i) all.Add(i);
    TQMemoryFile list;
    if (all.GetCount() > 0 && list.Create(8192, false)) layer.WriteSubLayers(&list, &all);
}

// A whole layer record of the native document, read as the load walk does.
class FuzzRecordReader : public LayerRecordReader {
public:
    explicit FuzzRecordReader(PathDocument& document) : document_(document) {}
    bool ReadLayerRecord(int32_t kind, TQInflate* stream) override
    {
        LayerObject* layer = CreateLayerObjectWithPaths(kind, &document_, stream);
        if (!layer) return false;
        layer->Acquire();
        bool ok = layer->ReadBody(&document_, stream, 0, kLayerDataVersion);
        LayerObjectPath* path = ok && layer->IsPathLayer(true) ? dynamic_cast<LayerObjectPath*>(layer) : nullptr;
        if (path) UsePathLayer(*path);
        layer->Release();
        return ok;
    }

private:
    PathDocument& document_;
};

// A path layer body (after its header): the first byte the data version
// (0..14), then the body, read into a layer of a path document and used.
int FuzzPathLayer(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) return 0;
    const int32_t version = data[0] % (kLayerDataVersion + 1);
    TQInflate stream(kTQContainerId);
    TQMemoryFile* file = FileOver(data + 1, size - 1);
    if (!file || stream.Open(file, nullptr, "fuzz") == 0) return 0;
    PathDocument document;
    LayerObjectPath* layer = new (std::nothrow) LayerObjectPath(&document, "", 64, 48);
    if (layer) {
        layer->Acquire();
        if (layer->ReadBody(&document, &stream, 0, version)) UsePathLayer(*layer);
        layer->Release();
    }
    stream.Close();
    return 0;
}

// The clipboard's path data as a paste takes it: path objects (kind 5)
// inserted into a path layer at its current sub-layer, a path layer (kind
// 4) read as a new layer; then used and written back as blocks.
int FuzzClipboardPaths(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    ClipboardBlockView view;
    if (!ParseClipboardBlock(data, size, view)) return 0;
    PathDocument document;
    if (view.kind == kClipboardKindPathObjects) {
        LayerObjectPath* layer = new (std::nothrow) LayerObjectPath(&document, "", 64, 48);
        if (!layer) return 0;
        layer->Acquire();
        layer->InsertSubLayer(0, new (std::nothrow) LayerObjectDraw(&document, "a", 64, 48));
        layer->InsertSubLayer(1, new (std::nothrow) PathObject(&document, "b", 64, 48));
        layer->SetCurrentSubLayer(1);
        if (ReadClipboardPathObjects(view, layer, &document) > 0) {
            UsePathLayer(*layer);
            TQArray<int32_t> chosen;
            chosen.Add(layer->GetCurrentSubLayer());
            TQMemoryFile out;
            WriteClipboardPathObjectsBlock(layer, chosen, out);
        }
        layer->Release();
        return 0;
    }
    LayerObject* layer = ReadClipboardLayer(view, &document);
    if (!layer) return 0;
    layer->Acquire();
    LayerObjectPath* path = layer->IsPathLayer(true) ? dynamic_cast<LayerObjectPath*>(layer) : nullptr;
    if (path) UsePathLayer(*path);
    TQMemoryFile out;
    WriteClipboardLayerBlock(layer, out);
    layer->Release();
    return 0;
}

// The native document: the header, then every layer and sub-layer entry
// with its pixels, or its whole record, as the document builder walks it,
// and the close.
int FuzzNativeDocument(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) return 0;
    Tq2ImageLoader loader;
    if (loader.OpenMemory(data, static_cast<int32_t>(size), false) != 1) return 0;
    int32_t w = 0, h = 0, count = 0;
    uint32_t colour = 0;
    ImageGridInfo grid;
    if (loader.GetInfo(&w, &h, &count, &colour, &grid, nullptr) && int64_t(w) * h <= (int64_t(1) << 20)) {
        uint32_t* pixels = new (std::nothrow) uint32_t[size_t(w) * size_t(h)];
        char name[128];
        for (int32_t i = 0; pixels && i < count; ++i) {
            int32_t blend, opacity, visible, mask, protect, locked, group, subs = -1;
            if (!loader.GetLayerInfo(i, name, &blend, &opacity, &visible, &mask, &protect, &locked, &group, &subs))
                break;
            bool ok = true;
            if (subs == kImageLayerRecord) {
                PathDocument document;
                FuzzRecordReader reader(document);
                ok = loader.GetLayerRecord(i, &reader);
            } else if (subs < 0) {
                ok = loader.GetLayerPixel(i, -1, pixels);
            } else {
                for (int32_t k = 0; ok && k < subs; ++k) {
                    int32_t points = -1, hasPixels = -1;
                    ok = loader.GetSubLayerInfo(i, k, name, &blend, &opacity, &visible, &mask, &protect, &locked,
                                                &group, &points, &hasPixels) &&
                         loader.GetLayerPixel(i, k, pixels);
                }
            }
            if (!ok) break;
        }
        delete[] pixels;
    }
    loader.Close();
    return 0;
}

// The private clipboard block as a paste takes it (its real size is the
// input's): the frame, a pixel rectangle whose every pixel is read, or a
// layer record that is read and written back.
int FuzzClipboardBlock(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    ClipboardBlockView view;
    if (!ParseClipboardBlock(data, size, view)) return 0;
    if (view.kind == kClipboardKindPixels) {
        ClipboardPixelRect rect;
        if (ParseClipboardPixels(view, rect) == 0) {
            volatile uint32_t sum = 0;
            for (size_t i = 0; i < rect.pixelCount; ++i) sum = sum + rect.pixels[i].a;
        }
        return 0;
    }
    PathDocument owner;
    LayerObject* layer = ReadClipboardLayer(view, &owner);
    if (!layer) return 0;
    layer->Acquire();
    TQMemoryFile out;
    WriteClipboardLayerBlock(layer, out);
    layer->Release();
    return 0;
}

// A filter's stored parameter block as the host hands it back for a
// repeat, and the source rectangle it hands to the filter: the first byte
// picks the filter, the next 16 bytes are the rectangle (four int32), the
// rest is the block. A block of the filter's size runs it once on a small
// layer through an apply callback, as the host does.
struct FilterFuzzRun {
    const char* key;
    PluginHandle handle;
    int32_t rect[4];
};
FilterFuzzRun filterRun;

PluginBool TQ_PLUGIN_CALL FuzzFilterApply()
{
    TQColor64 source[24 * 16], output[24 * 16];
    for (int32_t i = 0; i < 24 * 16; ++i) {
        source[i] = TQColor64{uint16_t(i * 97), uint16_t(i * 31), uint16_t(i * 7), uint16_t(i % 3 ? 65280 : 0)};
        output[i] = TQColor64{0, 0, 0, 0};
    }
    int32_t result[4] = {0, 0, -1, -1};
    int32_t asNew = 0, index = 0;
    FilterPluginExecute(filterRun.key, filterRun.handle, output, result, source, filterRun.rect, nullptr, &asNew,
                        &index);
    return 1;
}

int FuzzFilterBlock(const uint8_t* data, size_t size)
{
    if (size < 17 || size > 1024) return 0;
    static const char* const keys[] = {"blur", "sharp", "noise", "chan_swap", "scroll", "mosaic", "pal_make"};
    filterRun.key = keys[data[0] % 7];
    memcpy(filterRun.rect, data + 1, sizeof filterRun.rect);
    int32_t cancelled = 0;
    filterRun.handle = FilterPluginPrepare(filterRun.key, 24, 16, 1, static_cast<int32_t>(size - 17), data + 17,
                                           nullptr, &cancelled, nullptr);
    if (!filterRun.handle) return 0;
    FilterPluginDialog(filterRun.key, filterRun.handle, &FuzzFilterApply, nullptr);
    FilterPluginDispose(filterRun.key, filterRun.handle);
    return 0;
}

// The document of a camera set under fuzzing: a 400 x 300 canvas whose
// frame buffer takes every line's end points.
class FuzzCameraDocument : public CameraSetDocument {
public:
    int32_t GetCanvasWidth() override { return 400; }
    int32_t GetCanvasHeight() override { return 300; }
    void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) override
    {
        centre = TQVector2Dbl(200.0, 150.0);
        scale = TQVector2Dbl(200.0, -150.0);
    }
    TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& p) override { return TQVector2Dbl(floor(p.x), floor(p.y)); }
    bool HasFrameBuffer() override { return true; }
    void DrawProjectedLine(const TQRenderCamera&, uint32_t color, const RECT*, const TQVector4Dbl& a,
                           const TQVector4Dbl& b) override
    {
        sum = sum + a.x + a.y + a.z + a.w + b.x + b.y + b.z + b.w + color;
    }
    volatile double sum = 0.0;
};

// Uses a camera set the way the camera layer does: solve, grid, hit tests
// and picks over the canvas, and the snapshots back.
void TouchCameraSet(CameraSet& set)
{
    set.SolveCamera(0, 0);
    TQArray<TQVector3Dbl> lines[kGridLineArrayCount];
    const RECT clip = {0, 0, 400, 300};
    set.DrawGrid(&clip, lines);
    for (int32_t mode = 0; mode < 2; ++mode) {
        set.mode = mode;
        set.DrawGrid(nullptr, lines);
        for (double x = -50.0; x <= 450.0; x += 125.0) {
            for (double y = -50.0; y <= 350.0; y += 100.0) {
                const TQVector2Dbl at(x, y);
                TQVector2Dbl point;
                TQVector3Dbl world;
                set.HitTestGuides(6.0, at);
                set.HitTestAxisHandles(6.0, at);
                set.PickGridPoint(point, world, at, 6.0);
                set.PickGridHandle(point, world, at, -1, true, 6.0);
                set.PickPlanePoint(point, world, at, 0, set.gridOrigins[0], TQVector3Dbl(1, 0, 0),
                                   TQVector3Dbl(0, 0, 1), 6.0);
            }
        }
    }
    void* block = set.SaveSnapshot();
    if (block) {
        set.RestoreSnapshot(block);
        GetMainHeap()->Free(block);
    }
}

// The camera set's readers over the same bytes: the stored record "CSt0"
// from a stream, and the undo snapshots ("CSt0", "CSG0", "CSP0", the
// camera's "CAi0") from a program-heap block of the input's size. What a
// reader accepts is used and written back.
int FuzzCameraSet(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    FuzzCameraDocument document;
    CameraSet set(&document, "");
    static const uint8_t kNothing = 0;
    TQMemoryFile file;
    file.Attach(size ? data : &kNothing, 0, static_cast<int32_t>(size));
    if (set.Read(&file)) {
        TouchCameraSet(set);
        TQMemoryFile out;
        if (out.Create(8192, false)) set.Write(&out);
    }
    void* block = GetMainHeap()->Alloc(static_cast<uint32_t>(size ? size : 1));
    if (!block) return 0;
    if (size) memcpy(block, data, size);
    CameraSet restored(&document, "");
    if (restored.RestoreSnapshot(block)) TouchCameraSet(restored);
    if (restored.RestoreGridSnapshot(block)) TouchCameraSet(restored);
    if (restored.RestorePerspectiveSnapshot(block)) TouchCameraSet(restored);
    if (restored.camera.RestoreSnapshot(block)) TouchCameraSet(restored);
    GetMainHeap()->Free(block);
    return 0;
}

// The layered texture image of a model's file block, flattened.
int FuzzLayeredTexture(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQBitmap* bitmap = ReadLayeredTexture(FileOver(data, size));
    volatile uint32_t sink = TouchBitmap(bitmap);
    (void)sink;
    delete bitmap;
    return 0;
}

// Every byte a user of a loaded model reads: the parts' vertices (in
// vertices from the part's first), their triangles' vertices, the morph
// elements, palette entries, keys of every track, named data elements and
// embedded files.
uint32_t TouchModel(const TQModelObject& model)
{
    uint32_t sum = 0;
    for (int32_t o = 0; o < model.GetObjectCount(); ++o) {
        TQModelObjectRecord object;
        model.GetObjectRecord(o, &object);
        sum += uint8_t(model.GetStructureName(object.nameOffset)[object.nameLength]);
        for (int32_t p = 0; p < object.partCount; ++p) {
            TQModelPartRecord part;
            TQModelMeshRecord mesh;
            if (!model.GetPartRecord(o, p, &part) || !model.GetMeshRecord(part.mesh, &mesh)) continue;
            const uint8_t* vertices = model.GetVertexData(part.mesh) + int64_t(part.firstVertex) * mesh.stride;
            const int32_t needed = ModelVertexBytes(mesh.vertexFlags);
            for (int32_t v = 0; v < part.vertexCount; ++v)
                for (int32_t b = 0; b < needed; ++b) sum += vertices[int64_t(v) * mesh.stride + b];
            const uint8_t* indices = model.GetTriangleData(part.mesh) + int64_t(part.firstIndex) * 2;
            for (int32_t k = 0; k < part.indexCount; ++k) {
                const uint16_t vertex = ModelLoad<uint16_t>(indices + k * 2);
                sum += vertices[int64_t(vertex) * mesh.stride];
            }
            if (mesh.vertexFlags & kModelVertexBones) {
                for (int32_t v = 0; v < part.vertexCount; ++v) {
                    const uint8_t* bones = vertices + int64_t(v) * mesh.stride + ModelVertexBonesOffset(mesh.vertexFlags);
                    for (int32_t k = 0; k < 4; ++k) {
                        TQModelBoneRecord bone;
                        if (model.GetBoneRecord(ModelLoad<uint16_t>(bones + k * 2), &bone)) sum += uint32_t(bone.parent);
                    }
                }
            }
        }
    }
    for (int32_t m = 0; m < model.GetMeshCount(); ++m) {
        TQModelMeshRecord mesh;
        model.GetMeshRecord(m, &mesh);
        for (int32_t k = 0; k < mesh.morphCount; ++k) {
            TQModelMorphEntry entry;
            if (!model.GetMorphEntry(m, k, &entry)) break;
            const uint8_t* elements = model.GetMorphElements(m, k);
            const int64_t bytes = int64_t(entry.elementCount) * mesh.morphElementBytes;
            for (int64_t b = 0; b < bytes; ++b) sum += elements[b];
        }
    }
    for (int32_t a = 0; a < model.GetAnimationCount(); ++a) {
        TQModelAnimationRecord animation;
        model.GetAnimationRecord(a, &animation);
        for (int32_t t = 0; t < animation.boneTrackCount; ++t) {
            TQModelBoneTrackRecord track;
            model.GetBoneTrackRecord(a, t, &track);
            const int32_t counts[3] = {track.positionKeyCount, track.rotationKeyCount, track.scaleKeyCount};
            const int32_t offsets[3] = {track.positionKeysOffset, track.rotationKeysOffset, track.scaleKeysOffset};
            for (int32_t c = 0; c < 3; ++c) {
                if (counts[c] > 0) sum += ModelLoad<uint32_t>(model.GetStructureBytes(offsets[c]) + 4);
            }
        }
    }
    for (int32_t d = 0; d < model.GetNamedDataCount(); ++d) {
        TQModelNamedDataRecord data;
        model.GetNamedDataRecord(d, &data);
        const int64_t bytes = int64_t(data.elementCount) * ModelNamedDataElementBytes(data.type);
        const uint8_t* elements = bytes > 0 ? model.GetStructureBytes(data.elementsOffset) : nullptr;
        for (int64_t b = 0; b < bytes; ++b) sum += elements[b];
    }
    for (int32_t f = 0; f < model.GetFileCount(); ++f) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        model.GetFile(f, &bytes, &length);
        if (DetectImageType(bytes, uint32_t(length)) == kTQImageTypeLayeredTexture) {
            sum += static_cast<uint32_t>(FuzzLayeredTexture(bytes, size_t(length)));
        } else if (length > 0) {
            sum += bytes[length - 1];
        }
    }
    return sum;
}

// Folds a pose into a number, so that every matrix is read.
double TouchPose(const TQModelInstance& instance)
{
    double sum = 0.0;
    const TQMatrix4Dbl* skinning = instance.GetSkinningMatrices();
    for (int32_t b = 0; skinning && b < instance.GetBoneCount(); ++b) sum += skinning[b].m[3][0];
    for (int32_t p = 0; p < instance.GetParameters().GetCount(); ++p) sum += instance.GetParameters()[p];
    return sum + (instance.IsObjectVisible(0) ? 1.0 : 0.0);
}

// A model file as the scene builder takes it (loaded, bone indices
// remapped, posed at the start of its animations), every loaded byte read,
// then each animation played forwards and backwards in one instance and a
// clone of it.
int FuzzModel(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQModelObject* model = new (std::nothrow) TQModelObject("");
    if (!model) return 0;
    model->Acquire();
    volatile double sink = 0.0;
    if (model->LoadFile(FileOver(data, size), "fuzz", nullptr)) {
        model->RemapBoneIndices();
        sink = sink + TouchModel(*model);
        sink = sink + model->FindDataByName("Camera", 0) + model->FindDataByType(1, 0);
        TQModelInstance* instance = new (std::nothrow) TQModelInstance(model, "fuzz");
        const int32_t animations = model->GetAnimationCount() < 4 ? model->GetAnimationCount() : 4;
        for (int32_t a = 0; instance && a < (animations > 0 ? animations : 1); ++a) {
            instance->SetAnimation(a, -1.0f);
            instance->Advance(0.0f);
            instance->Evaluate();
            for (float delta : {1.5f, 0.0f, 7.25f, -4.0f, 100.0f}) {
                instance->Advance(delta);
                instance->Evaluate();
                sink = sink + TouchPose(*instance);
            }
            TQModelInstance* copy = instance->Clone();
            if (copy) {
                copy->Advance(2.0f);
                copy->Evaluate();
                sink = sink + TouchPose(*copy);
                delete copy;
            }
        }
        delete instance;
        model->ShrinkMeshBlock(false);
        model->FreeFileBlock();
    }
    model->Release();
    return 0;
}

// Stands in for the platform decoder: a 2 x 2 bitmap whose texels are the
// file's first bytes, or null for a file of fewer than 16 bytes.
TQBitmap* FuzzSceneDecoder(TQMemoryFile* file)
{
    uint32_t texels[4] = {};
    if (file->Read(texels, 0, 16) != 16) return nullptr;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap;
    if (!bitmap || !bitmap->Create(2, 2)) {
        delete bitmap;
        return nullptr;
    }
    memcpy(bitmap->pixels, texels, sizeof texels);
    return bitmap;
}

// Reads every posed buffer and derived list of one mesh.
double TouchSceneMesh(TQRenderModelMeshData& data)
{
    static const TQMatrix4Dbl kWorld = [] {
        TQMatrix4Dbl m;
        m.SetRotationZ(0.5);
        m.m[3][2] = -5.0;
        return m;
    }();
    data.Pose(&kWorld);
    double sum = 0.0;
    for (int32_t i = 0; i < data.positions.GetCount(); ++i) sum += data.positions[i].x + data.normals[i].z;
    for (int32_t f = 0; f < data.faceNormals.GetCount(); ++f) sum += data.faceNormals[f].y;
    TQRenderModelMeshObject* mesh = data.GetMesh();
    if (!mesh) return sum;
    for (int32_t corner = 0; corner < 3 * mesh->GetFaceCount(); ++corner) {
        TQColorDbl colour;
        data.GetCornerColour(corner, &colour);
        sum += colour.a + mesh->GetCornerUvIndex(0, corner);
        const int32_t uv = mesh->GetCornerUvIndex(0, corner);
        if (uv >= 0) sum += mesh->GetVertexUv(0, uv).x;
    }
    mesh->ComputeFaceNormals();
    mesh->ComputeVertexNormals();
    // Welding is quadratic in the vertices: only small meshes.
    if (mesh->GetVertexCount() <= 2048) mesh->BuildEdges();
    for (int32_t corner = 0; corner < 3 * mesh->GetFaceCount(); ++corner) {
        const TQRenderModelMeshEdge* edge = mesh->GetEdge(mesh->GetCornerEdge(corner));
        if (edge) sum += edge->vertex1;
    }
    for (int32_t m = 0; m < mesh->GetMaterialCount(); ++m) {
        TQRenderModelMaterialObject* material = mesh->GetMaterial(m);
        TQRenderModelTextureObject* texture = material ? material->GetTexture() : nullptr;
        if (texture) sum += texture->GetPixel(texture->GetWidth(0) - 1, texture->GetHeight(0) - 1, 0);
    }
    return sum;
}

// A model file built into a render scene as the model layer builds it
// (textures through a stand-in decoder), every mesh posed with a world
// matrix, its normals and edges derived, and a deep clone of the first.
int FuzzRenderScene(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQModelObject* model = new (std::nothrow) TQModelObject("");
    if (!model) return 0;
    model->Acquire();
    TQRenderScene scene;
    TQRenderCamera camera;
    TQRenderLightSet lights;
    volatile double sink = 0.0;
    if (model->LoadFile(FileOver(data, size), "fuzz", nullptr) &&
        BuildRenderScene(scene, camera, lights, model, "fuzz", FuzzSceneDecoder)) {
        sink = sink + camera.eye.x + lights.directionalLights.GetCount();
        for (int32_t o = 0; o < scene.GetCount(); ++o) {
            TQRenderModelObject* object = scene[o];
            for (int32_t s = 0; s < object->shapeData.GetCount(); ++s) {
                TQRenderModelShapeData* shape = object->shapeData[s];
                for (int32_t m = 0; m < shape->meshData.GetCount(); ++m)
                    if (shape->meshData[m]) sink = sink + TouchSceneMesh(*shape->meshData[m]);
            }
        }
        if (scene.GetCount() > 0 && scene[0]->shapeData.GetCount() > 0) {
            TQRenderModelShapeObject* shape = scene[0]->shapeData[0]->GetShapeObject();
            if (shape && shape->meshes.GetCount() > 0) {
                TQRenderModelMeshObject* copy = shape->meshes[0]->Clone(true);
                if (copy) {
                    copy->Acquire();
                    sink = sink + copy->GetEdgeCount();
                    copy->Release();
                }
            }
        }
    }
    model->Release();
    return 0;
}

// The document of an extended layer under fuzzing: a 400 x 300 canvas at
// 100 % with a frame buffer of its own, no undo steps.
class FuzzExLayerDocument : public ExLayerDocument {
public:
    FuzzExLayerDocument() : pixels(new (std::nothrow) uint32_t[400 * 300]) {}
    ~FuzzExLayerDocument() override { delete[] pixels; }
    int32_t GetCanvasWidth() override { return 400; }
    int32_t GetCanvasHeight() override { return 300; }
    void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) override
    {
        centre = TQVector2Dbl(200.0, 150.0);
        scale = TQVector2Dbl(200.0, -150.0);
    }
    TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& p) override { return TQVector2Dbl(floor(p.x), floor(p.y)); }
    bool HasFrameBuffer() override { return pixels != nullptr; }
    void DrawProjectedLine(const TQRenderCamera&, uint32_t, const RECT*, const TQVector4Dbl&,
                           const TQVector4Dbl&) override
    {
    }
    int32_t GetZoomPercent() override { return 100; }
    VMPoint GetCanvasOrigin() override { return VMPoint(0, 0); }
    TQSurfacePixels GetOverlaySurface() override
    {
        TQSurfacePixels surface = {pixels, pixels ? 400 : 0, pixels ? 300 : 0, 32};
        return surface;
    }
    bool ClipLineToView(VMPoint[2], double, double, double) override { return false; }
    void MoveCursorToWindowPoint(const VMPoint&) override {}
    int32_t GetDragMoveCount() override { return 0; }
    TabletStatus GetDragStart() override { return TabletStatus(); }
    bool IsCurrentExLayer(const LayerObject*) override { return true; }
    int32_t PushExLayerHistory(LayerObject*, int32_t, int32_t, const void*, void* undoBlock, int32_t, int32_t,
                               const void*, void* redoBlock) override
    {
        if (undoBlock) GetMainHeap()->Free(undoBlock);
        if (redoBlock) GetMainHeap()->Free(redoBlock);
        return 2;
    }
    bool PeekExLayerHistory(LayerObject*, int32_t**, int32_t**, uint8_t**, void***, int32_t**, int32_t**,
                            uint8_t**, void***) override
    {
        return false;
    }
    bool RevertExLayerHistory(LayerObject*) override { return false; }

    uint32_t* pixels;
};

// Makes the scene and camera layers of the fuzzed records.
class FuzzExLayerFactory : public ExtendedLayerFactory {
public:
    explicit FuzzExLayerFactory(FuzzExLayerDocument* site) : site_(site) {}
    LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* owner) override
    {
        if (tag == kLayerTagCamera) return new (std::nothrow) CameraLayerObject(owner, site_, "", nullptr);
        if (tag == kLayerTagScene) return new (std::nothrow) SceneLayerObject(owner, site_, "", nullptr);
        return nullptr;
    }

private:
    FuzzExLayerDocument* site_;
};

// An extended layer's record as the clipboard block and native documents
// hold it: the tag, the extended header and the kind's body, read through
// the factory of the scene and camera kinds. A layer that reads draws its
// overlay in both tool states and is written back.
int FuzzExLayerRecord(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    TQInflate stream(kTQContainerId);
    TQMemoryFile* file = FileOver(data, size);
    if (!file || stream.Open(file, nullptr, "fuzz") == 0) return 0;
    FuzzExLayerDocument site;
    FuzzExLayerFactory factory(&site);
    ExtendedLayerFactory* previous = GetExtendedLayerFactory();
    SetExtendedLayerFactory(&factory);
    LayerOwner owner;
    LayerObject* layer = CreateLayerObject(kLayerKindExtended, &owner, &stream);
    if (layer) layer->Acquire();
    if (layer && layer->ReadBody(&owner, &stream, 0, kLayerDataVersion)) {
        if (LayerObjectEx* extended = dynamic_cast<LayerObjectEx*>(layer)) {
            const RECT clip = {0, 0, 400, 300};
            extended->DrawOverlay(-1, &clip);
            extended->DrawOverlay(0, &clip);
            extended->DrawOverlay(1, nullptr);
            extended->AfterTransform();
        }
        TQMemoryFile out;
        if (out.Create(8192, false)) {
            layer->WriteHeader(&out);
            layer->WriteBody(&out);
        }
    }
    if (layer) layer->Release();
    SetExtendedLayerFactory(previous);
    stream.Close();
    return 0;
}

} // namespace

const FuzzTarget kFuzzTargets[] = {
    {"container", FuzzContainer},
    {"bmp", FuzzBmp},
    {"codec_bmp", FuzzCodecBmp},
    {"bitmap_record", FuzzBitmapRecord},
    {"layer_record", FuzzLayerRecord},
    {"brush_record", FuzzBrushRecord},
    {"pressure_profile", FuzzPressureProfile},
    {"settings", FuzzSettings},
    {"ini", FuzzIni},
    {"plugin_list", FuzzPluginList},
    {"native_document", FuzzNativeDocument},
    {"clipboard_block", FuzzClipboardBlock},
    {"path_layer", FuzzPathLayer},
    {"clipboard_paths", FuzzClipboardPaths},
    {"filter_block", FuzzFilterBlock},
    {"camera_set", FuzzCameraSet},
    {"model", FuzzModel},
    {"layered_texture", FuzzLayeredTexture},
    {"ex_layer_record", FuzzExLayerRecord},
    {"render_scene", FuzzRenderScene},
};
const int32_t kFuzzTargetCount = int32_t(sizeof kFuzzTargets / sizeof kFuzzTargets[0]);

const FuzzTarget* FindFuzzTarget(const char* name)
{
    for (int32_t i = 0; name && i < kFuzzTargetCount; ++i) {
        if (strcmp(kFuzzTargets[i].name, name) == 0) return &kFuzzTargets[i];
    }
    return nullptr;
}
