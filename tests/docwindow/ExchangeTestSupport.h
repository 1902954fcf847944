// Fakes of the document exchange tests: a scripted loader and a recording
// saver over the image exchange interface, and a document builder that
// keeps what the load walk gives it. Every call of the fakes is logged as
// one short line, so a test compares the order of the calls with a table.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "document/ImageAccess.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "docwindow/exchange/DocumentExchange.h"

namespace exchangetest {

// One layer or sub-layer as the scripted loader reports it.
struct ScriptedLayer {
    std::string name;            // copied into the name buffer
    // FillHeader repeats name over all kImageNameBuffer bytes by taking the index modulo its
    // length, so "ab" gives "abab..." to the last byte. The name must not be empty here, as the
    // modulo would divide by zero.
    bool rawName = false;        // name written as 64 raw bytes, no terminator
    int32_t blendMode = -1;      // -1: left as preset
    int32_t opacity = -1;
    int32_t visible = -1;
    int32_t mask = -1;
    int32_t protect = -1;
    int32_t locked = -1;
    int32_t group = -1;
    // Reported on its own, without a look at subLayers. A test that fills subLayers must set this
    // too, or the caller's preset stays in place.
    int32_t subLayerCount = -1;  // layers: -1 raster
    // Also independent of points.size(). With a pointCount of 3 and two entries in points,
    // GetPathCp succeeds for 0 and 1 and returns false for 2.
    int32_t pointCount = 0;      // sub-layers
    int32_t hasPixels = 0;
    // GetLayerPixel copies the whole vector, so it must not be larger than the caller's buffer.
    // When it is empty the buffer is left untouched, so a transparent result depends on what the
    // buffer held before the call.
    std::vector<uint32_t> pixels;  // canvas-sized, or empty: all transparent
    bool failInfo = false;
    bool failPixels = false;
    std::vector<PathPointInfo> points;
    PathFillInfo fill{};
    bool failPoint = false;
    bool failFill = false;
    // Lookups go one level deep: sub-layers nested inside a sub-layer are not reached by the
    // loader.
    std::vector<ScriptedLayer> subLayers;
};

// Methods that log do so before any check, so a call that fails or is out of range still appears
// in the log. GetName, GetExtensions, Open and Close leave no line.
class ScriptedLoader : public FileImageLoader {
public:
    bool IsLoader() override
    {
        log.push_back("IsLoader");
        return isLoader;
    }
    bool HasPaths() override
    {
        log.push_back("HasPaths");
        return hasPaths;
    }
    int32_t GetLoaderId() override
    {
        log.push_back("GetLoaderId");
        return id;
    }
    // A count override of zero or more wins over the script. With two scripted layers and
    // layerCount 5 this reports 5, and GetLayerInfo 2 then returns false; layerCount 0 hides both
    // layers.
    bool GetInfo(int32_t* w, int32_t* h, int32_t* count, uint32_t* colour, ImageGridInfo* g, int32_t* brushes) override
    {
        log.push_back("GetInfo");
        *w = width;
        *h = height;
        *count = layerCount >= 0 ? layerCount : int32_t(layers.size());
        *colour = canvasColour;
        *g = grid;
        *brushes = brushCount >= 0 ? brushCount : int32_t(pathBrushes.size());
        return true;
    }
    bool GetPathBrush(int32_t index, PathBrushInfo* brush) override
    {
        log.push_back("GetPathBrush " + std::to_string(index));
        if (index < 0 || index >= int32_t(pathBrushes.size())) return false;
        *brush = pathBrushes[size_t(index)];
        return true;
    }
    bool GetLayerInfo(int32_t layer, char* name, int32_t* blend, int32_t* opacity, int32_t* visible, int32_t* mask,
                      int32_t* protect, int32_t* locked, int32_t* group, int32_t* subCount) override
    {
        log.push_back("GetLayerInfo " + std::to_string(layer));
        // Must run before the first write to the outputs, since it records whether the caller had
        // preset them all to -1 and zeroed the name. An entry is added even when the call then
        // fails.
        presetsSeen.push_back(*blend == -1 && *opacity == -1 && *visible == -1 && *mask == -1 && *protect == -1 &&
                              *locked == -1 && *group == -1 && *subCount == -1 && IsZeroed(name));
        if (layer < 0 || layer >= int32_t(layers.size())) return false;
        const ScriptedLayer& l = layers[size_t(layer)];
        if (l.failInfo) return false;
        FillHeader(l, name, blend, opacity, visible, mask, protect, locked, group);
        if (l.subLayerCount != -1) *subCount = l.subLayerCount;
        return true;
    }
    bool GetSubLayerInfo(int32_t layer, int32_t sub, char* name, int32_t* blend, int32_t* opacity, int32_t* visible,
                         int32_t* mask, int32_t* protect, int32_t* locked, int32_t* group, int32_t* points,
                         int32_t* hasPixels) override
    {
        log.push_back("GetSubLayerInfo " + std::to_string(layer) + " " + std::to_string(sub));
        // Checks fewer presets than GetLayerInfo does: blend, points, hasPixels and the name. The
        // remaining header outputs can hold anything without turning the entry false.
        presetsSeen.push_back(*blend == -1 && *points == 0 && *hasPixels == 0 && IsZeroed(name));
        const ScriptedLayer* s = SubLayer(layer, sub);
        if (!s || s->failInfo) return false;
        FillHeader(*s, name, blend, opacity, visible, mask, protect, locked, group);
        *points = s->pointCount;
        *hasPixels = s->hasPixels;
        return true;
    }
    bool GetLayerPixel(int32_t layer, int32_t sub, uint32_t* pixels) override
    {
        log.push_back("GetLayerPixel " + std::to_string(layer) + " " + std::to_string(sub));
        // A negative sub selects the layer itself, so (2, -1) reads layers[2] while (2, 0) reads
        // its first sub-layer.
        const ScriptedLayer* s = sub < 0 ? (layer >= 0 && layer < int32_t(layers.size()) ? &layers[size_t(layer)] : nullptr)
                                         : SubLayer(layer, sub);
        if (!s || s->failPixels) return false;
        if (!s->pixels.empty()) memcpy(pixels, s->pixels.data(), s->pixels.size() * 4);
        return true;
    }
    bool GetPathCp(int32_t layer, int32_t sub, int32_t point, PathPointInfo* record) override
    {
        log.push_back("GetPathCp " + std::to_string(layer) + " " + std::to_string(sub) + " " + std::to_string(point));
        const ScriptedLayer* s = SubLayer(layer, sub);
        // failPoint makes each point of the sub-layer fail. To fail from a certain index on,
        // script fewer points than pointCount says.
        if (!s || s->failPoint || point < 0 || point >= int32_t(s->points.size())) return false;
        *record = s->points[size_t(point)];
        return true;
    }
    bool GetPathFill(int32_t layer, int32_t sub, PathFillInfo* fill) override
    {
        log.push_back("GetPathFill " + std::to_string(layer) + " " + std::to_string(sub));
        const ScriptedLayer* s = SubLayer(layer, sub);
        if (!s || s->failFill) return false;
        *fill = s->fill;
        return true;
    }

    TQString GetName() override { return TQString("scripted"); }
    TQString GetExtensions() override { return TQString("test"); }
    int32_t Open(const char*, bool) override { return 1; }
    bool Close() override { return true; }

    // The log without the given prefixes' repetitions is what most tests
    // compare.
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    bool isLoader = true;
    bool hasPaths = false;
    int32_t width = 8;
    int32_t height = 6;
    int32_t layerCount = -1;   // -1: the number of scripted layers
    int32_t brushCount = -1;   // -1: the number of scripted brushes
    uint32_t canvasColour = 0xFFFFFFFFu;
    ImageGridInfo grid{};
    std::vector<PathBrushInfo> pathBrushes;
    std::vector<ScriptedLayer> layers;
    std::vector<std::string> log;
    // One entry per GetLayerInfo or GetSubLayerInfo call, in call order, with both kinds mixed.
    std::vector<bool> presetsSeen;

private:
    // Reads the full kImageNameBuffer bytes instead of stopping at the first zero, so the remains
    // of a longer earlier name behind a terminator are noticed. The caller's buffer must have at
    // least that size.
    static bool IsZeroed(const char* name)
    {
        for (int32_t k = 0; k < kImageNameBuffer; ++k)
            if (name[k] != 0) return false;
        return true;
    }
    // Returns null when either index is out of range. The pointer leads into the script's vectors
    // and is valid only until they change.
    const ScriptedLayer* SubLayer(int32_t layer, int32_t sub) const
    {
        if (layer < 0 || layer >= int32_t(layers.size())) return nullptr;
        const ScriptedLayer& l = layers[size_t(layer)];
        if (sub < 0 || sub >= int32_t(l.subLayers.size())) return nullptr;
        return &l.subLayers[size_t(sub)];
    }
    static void FillHeader(const ScriptedLayer& l, char* name, int32_t* blend, int32_t* opacity, int32_t* visible,
                           int32_t* mask, int32_t* protect, int32_t* locked, int32_t* group)
    {
        if (l.rawName) {
            for (int32_t k = 0; k < kImageNameBuffer; ++k) name[k] = l.name[size_t(k) % l.name.size()];
        } else {
            // At most kImageNameBuffer - 1 bytes are written and a longer name gets no terminator
            // from strncpy. It then ends properly only because the caller zeroed the last byte
            // beforehand.
            strncpy(name, l.name.c_str(), kImageNameBuffer - 1);
        }
        // A value of -1 is skipped instead of written, which leaves the caller's preset visible.
        // It follows that a test cannot script an explicit write of -1.
        if (l.blendMode != -1) *blend = l.blendMode;
        if (l.opacity != -1) *opacity = l.opacity;
        if (l.visible != -1) *visible = l.visible;
        if (l.mask != -1) *mask = l.mask;
        if (l.protect != -1) *protect = l.protect;
        if (l.locked != -1) *locked = l.locked;
        if (l.group != -1) *group = l.group;
    }
};

// A saver that records every call and the pixels it was given.
class RecordingSaver : public FileImageSaver {
public:
    bool IsSaver() override
    {
        log.push_back("IsSaver");
        return true;
    }
    bool HasPaths() override
    {
        log.push_back("HasPaths");
        return false;
    }
    int32_t GetSaverId() override
    {
        log.push_back("GetSaverId");
        return id;
    }
    // Has to come before SetLayerPixel, which takes the length of its copy from the width and
    // height stored here.
    bool SetInfo(int32_t w, int32_t h, int32_t count, uint32_t colour, const ImageGridInfo* g, int32_t brushes) override
    {
        log.push_back("SetInfo " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(count) + " " +
                      std::to_string(brushes));
        width = w;
        height = h;
        canvasColour = colour;
        // A null grid keeps the value recorded earlier.
        if (g) grid = *g;
        // Refusal is decided after the arguments are recorded, here and in the other setters, so a
        // refused call still leaves its log line and data.
        return !refuse("SetInfo");
    }
    bool WantsThumbnail() override
    {
        log.push_back("WantsThumbnail");
        return wantsThumbnail;
    }
    bool SetThumbnail(int32_t w, int32_t h, const uint32_t* pixels) override
    {
        log.push_back("SetThumbnail " + std::to_string(w) + "x" + std::to_string(h));
        // The length comes from this call's own size and not from SetInfo. A second thumbnail
        // replaces the first.
        thumbnail.assign(pixels, pixels + size_t(w) * size_t(h));
        return !refuse("SetThumbnail");
    }
    bool SetLayerInfo(int32_t layer, const char* name, int32_t blend, int32_t opacity, int32_t visible, int32_t mask,
                      int32_t protect, int32_t locked, int32_t group, int32_t subCount) override
    {
        log.push_back("SetLayerInfo " + std::to_string(layer) + " " + std::to_string(subCount));
        // A null name is stored as an empty string, because std::string must not be built from a
        // null pointer. Sub-layer names go into the same vector while headers takes layers only,
        // so the two indexes drift apart after the first sub-layer.
        names.push_back(name ? name : "");
        headers.push_back({blend, opacity, visible, mask, protect, locked, group});
        return !refuse("SetLayerInfo");
    }
    // The unnamed header values are dropped, and the last pointer is neither read nor written, so
    // the caller's value behind it survives.
    bool SetSubLayerInfo(int32_t layer, int32_t sub, const char* name, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t, int32_t, int32_t points, int32_t*) override
    {
        log.push_back("SetSubLayerInfo " + std::to_string(layer) + " " + std::to_string(sub) + " " +
                      std::to_string(points));
        names.push_back(name ? name : "");
        return !refuse("SetSubLayerInfo");
    }
    bool SetLayerPixel(int32_t layer, int32_t sub, const uint32_t* pixels) override
    {
        log.push_back("SetLayerPixel " + std::to_string(layer) + " " + std::to_string(sub));
        // Copies the pixels, so the caller may reuse its buffer. After SetInfo with 8x6 each image
        // holds 48 values; without SetInfo it would hold none.
        images.emplace_back(pixels, pixels + size_t(width) * size_t(height));
        return !refuse("SetLayerPixel");
    }
    TQString GetName() override { return TQString("recording"); }
    TQString GetExtensions() override { return TQString("test"); }
    // Writes the layer mode and leaves the other two output pointers alone. The call is not
    // logged.
    int32_t Prepare(const char*, int32_t* layerMode, int32_t*, int32_t*, const char*) override
    {
        *layerMode = preparedLayerMode;
        return 1;
    }
    // Hands commit back as the result, so Finish(false) returns false, and refusedCall has no
    // effect on it.
    bool Finish(bool commit) override
    {
        log.push_back(commit ? "Finish 1" : "Finish 0");
        return commit;
    }

    // Compares the bare method name, not the log line: "SetLayerPixel" refuses every SetLayerPixel
    // call, whereas "SetLayerPixel 0 -1" would refuse none.
    bool refuse(const std::string& call) const { return call == refusedCall; }

    struct Header {
        int32_t blend, opacity, visible, mask, protect, locked, group;
    };
    bool wantsThumbnail = true;
    int32_t preparedLayerMode = 0;
    std::string refusedCall;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t canvasColour = 0;
    ImageGridInfo grid{};
    std::vector<uint32_t> thumbnail;
    std::vector<std::string> names;
    std::vector<Header> headers;
    std::vector<std::vector<uint32_t>> images;
    std::vector<std::string> log;
};

// The path kinds of the fake builder: a raster layer that keeps its
// sub-layers (one reference each) and the path data the walk sent.
class FakePathLayer : public LayerObjectDraw {
public:
    FakePathLayer(LayerOwner* owner, const char* name, int32_t w, int32_t h) : LayerObjectDraw(owner, name, w, h) {}
    ~FakePathLayer() override
    {
        for (LayerObject* s : subs) s->Release();
    }
    bool HoldsSubLayers(bool) override { return true; }
    int32_t GetSubLayerCount() override { return int32_t(subs.size()); }
    // The pointer is handed out without an extra reference, so it stays owned by this layer.
    LayerObject* GetSubLayer(int32_t index) override
    {
        return index >= 0 && index < int32_t(subs.size()) ? subs[size_t(index)] : nullptr;
    }
    int32_t InsertSubLayer(int32_t index, LayerObject* layer) override
    {
        // An index equal to the count appends. With two sub-layers, 2 is accepted and 3 gives -1;
        // on that path no reference is taken, so the caller has nothing to undo.
        if (index < 0 || index > int32_t(subs.size())) return -1;
        layer->Acquire();
        subs.insert(subs.begin() + index, layer);
        return index;
    }
    std::vector<LayerObject*> subs;
};

// count sizes both vectors and must not be negative, as it is cast to size_t. A brush still at -2
// shows that SetPathPoint or SetPathFill did not store one, as long as no test passes -2 itself.
class FakePathObject : public LayerObjectDraw {
public:
    FakePathObject(LayerOwner* owner, const char* name, int32_t w, int32_t h, int32_t count)
        : LayerObjectDraw(owner, name, w, h), points(size_t(count)), brushes(size_t(count), -2)
    {
    }
    std::vector<PathPointInfo> points;
    std::vector<int32_t> brushes;
    PathFillInfo fill{};
    int32_t fillBrush = -2;
};

// A builder over plain vectors; with paths it makes the fake path kinds.
class FakeBuilder : public DocumentBuilder {
public:
    // Releasing in the destructor body matters: the members, owner among them, still exist then,
    // and the path kinds were constructed with a pointer to that owner.
    ~FakeBuilder() override { Reset(); }
    // Drops the layers only. Counters, guardCalls, brushes and the canvas values carry over into a
    // second load with the same builder.
    void Reset()
    {
        for (LayerObject* l : layers) l->Release();
        layers.clear();
    }
    bool MakeCanvas(int32_t w, int32_t h, uint32_t colour, bool transparent) override
    {
        ++canvases;
        width = w;
        height = h;
        // The top byte of colour is discarded and rebuilt from the flag: 0x80112233 becomes
        // 0xFF112233 when opaque and 0x00112233 when transparent.
        canvasColour = (colour & 0xFFFFFFu) | (transparent ? 0u : 0xFF000000u);
        // The non-zero fill makes scratch pixels that nobody wrote stand out in a comparison,
        // where zeros would pass for transparent ones. It happens even if canvasAllowed makes the
        // call fail.
        scratch.assign(size_t(w) * size_t(h), 0xDEADBEEFu);
        return canvasAllowed;
    }
    void SetGrid(const ImageGridInfo& g) override
    {
        gridSet = true;
        grid = g;
    }
    int32_t EnsureMemory(int32_t read) override
    {
        guardCalls.push_back(read);
        // Fails for one value of read. With guardFailsAt 2 and guardCode 2, reads 0 and 1 return 0
        // and read 2 returns 2.
        return read == guardFailsAt ? guardCode : 0;
    }
    TQString MakeDefaultLayerName() override { return TQString("既定"); }
    LayerOwner* GetOwner() override { return &owner; }
    // Null until MakeCanvas has made a non-empty canvas. A later MakeCanvas may reallocate the
    // vector, so the pointer must be fetched again.
    uint32_t* GetScratch() override { return scratch.empty() ? nullptr : scratch.data(); }
    bool AppendLayer(LayerObject* layer) override
    {
        // The builder takes its own reference, which Reset gives back; the caller's reference
        // remains the caller's to release.
        layer->Acquire();
        layers.push_back(layer);
        return true;
    }
    int32_t AddPathBrush(const PathBrushInfo& brush) override
    {
        // Without paths the base class answers and nothing is recorded. With paths the result is 0
        // for each brush, so its index is its position in brushes.
        if (!paths) return DocumentBuilder::AddPathBrush(brush);
        brushes.push_back(brush);
        return 0;
    }
    int32_t CreatePathLayer(const char* name, LayerObject*& out) override
    {
        if (!paths) return DocumentBuilder::CreatePathLayer(name, out);
        // Takes its size from the last MakeCanvas, which must therefore come first. The builder
        // keeps no pointer to the new layer until AppendLayer is called with it.
        out = new FakePathLayer(&owner, name, width, height);
        return 0;
    }
    int32_t CreatePathObject(const char* name, int32_t count, LayerObject*& out) override
    {
        if (!paths) return DocumentBuilder::CreatePathObject(name, count, out);
        // Counts objects made by the fake alone; calls passed on to the base class are not
        // included.
        ++pathObjectsMade;
        out = new FakePathObject(&owner, name, width, height, count);
        return 0;
    }
    bool SetPathPoint(LayerObject* path, int32_t index, const PathPointInfo& point, int32_t brush) override
    {
        // The cast yields null for a null pointer or another layer kind, so both are rejected, as
        // is an index outside the count given at creation.
        FakePathObject* p = dynamic_cast<FakePathObject*>(path);
        if (!p || index < 0 || index >= int32_t(p->points.size())) return false;
        p->points[size_t(index)] = point;
        p->brushes[size_t(index)] = brush;
        return true;
    }
    bool SetPathFill(LayerObject* path, const PathFillInfo& fill, int32_t brush) override
    {
        FakePathObject* p = dynamic_cast<FakePathObject*>(path);
        if (!p) return false;
        p->fill = fill;
        p->fillBrush = brush;
        return true;
    }

    LayerOwner owner;
    bool paths = false;
    bool canvasAllowed = true;
    int32_t canvases = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t canvasColour = 0;
    bool gridSet = false;
    ImageGridInfo grid{};
    int32_t guardFailsAt = -1;
    int32_t guardCode = 2;
    int32_t pathObjectsMade = 0;
    std::vector<int32_t> guardCalls;
    std::vector<uint32_t> scratch;
    std::vector<LayerObject*> layers;
    std::vector<PathBrushInfo> brushes;
};

// A valid path brush, control point and fill record.
inline PathBrushInfo ValidBrush()
{
    PathBrushInfo b{};
    b.minSize = 0.0f;
    b.size = 16.0f;
    b.density = 100;
    b.interval = 20;
    return b;
}

inline PathPointInfo ValidPoint(int32_t brush = 0)
{
    PathPointInfo p{};
    // values holds raw float bits. In 0x41200000 the exponent field is 130, giving 2^3, and the
    // fraction gives 1.25, so the number is 8 * 1.25 = 10.
    p.values[0] = 0x41200000u;  // 10.0f
    p.brush = brush;
    return p;
}

inline PathFillInfo ValidFill(int32_t brush = 0)
{
    PathFillInfo f{};
    // The braces above zero the whole record, so apart from these two fields and brush everything
    // stays 0.
    f.fields[1] = -1;
    f.fields[11] = 100;
    f.brush = brush;
    return f;
}

} // namespace exchangetest
