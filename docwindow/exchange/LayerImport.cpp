// The import walk (LayerImport.h).
#include "docwindow/exchange/LayerImport.h"

#include <new>
#include <string.h>

#include "core/containers/TQArray.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/Tq2ImageSaver.h"

LayerImportTarget::~LayerImportTarget() {}

namespace {


// File group numbers and the document numbers given to them.
class GroupMap {
public:
    explicit GroupMap(LayerImportTarget& target) : target_(target) {}

    // The document number of file group g (> 0); 0 when the map cannot grow.
    int32_t Map(int32_t g)
    {
        for (int32_t i = 0; i < fileGroups_.GetCount(); ++i) {
            if (fileGroups_[i] == g) return givenGroups_[i];
        }
        // A number no layer carries and none given in this import yet: a
        // file group whose layers were all skipped still keeps its number,
        // so two file groups never share one.
        int32_t given = 1;
        while (target_.IsGroupInUse(given) || IsGiven(given)) ++given;
        if (fileGroups_.Add(g) < 0) return 0;
        if (givenGroups_.Add(given) < 0) {
            fileGroups_.SetSize(fileGroups_.GetCount() - 1);
            return 0;
        }
        return given;
    }

private:
    bool IsGiven(int32_t group) const
    {
        for (int32_t i = 0; i < givenGroups_.GetCount(); ++i) {
            if (givenGroups_[i] == group) return true;
        }
        return false;
    }

    LayerImportTarget& target_;
    TQArray<int32_t> fileGroups_;
    TQArray<int32_t> givenGroups_;
};

// The properties the header gives within their ranges; the group already
// mapped.
void ApplyImportHeader(LayerObjectDraw* layer, const LoaderHeader& h, int32_t group)
{
    if (h.blendMode >= 0 && h.blendMode < kLayerBlendModeCount) layer->blendMode = h.blendMode;
    if (h.opacity >= 0 && h.opacity <= 100) layer->opacity = h.opacity;
    if (h.visible >= 0) layer->visible = h.visible != 0;
    if (h.maskWithBelow >= 0) layer->maskWithBelow = h.maskWithBelow != 0;
    if (h.protectOpacity >= 0) layer->protectOpacity = h.protectOpacity != 0;
    if (h.locked >= 0) layer->locked = h.locked != 0;
    if (group >= 0) layer->groupId = group;
}

void DropUnheld(LayerObject* layer)
{
    layer->Acquire();
    layer->Release();
}

// The loader walk's builder for layers that hold sub-layers or come as
// whole records: the path model's objects of the target's document at the
// document's canvas size, the path brushes joining its pool, the names
// taken as the import names them; the finished layer is handed back
// instead of appended.
class ImportBuilder : public PathDocumentBuilder {
public:
    ImportBuilder(LayerImportTarget& target, const TQString& title, uint32_t* scratch, int32_t width,
                  int32_t height)
        : target_(target), title_(title), scratch_(scratch)
    {
        canvasWidth = width;
        canvasHeight = height;
    }
    ~ImportBuilder() override
    {
        if (layer) DropUnheld(layer);
    }

    bool MakeCanvas(int32_t, int32_t, uint32_t, bool) override { return false; }
    void SetGrid(const ImageGridInfo&) override {}
    int32_t EnsureMemory(int32_t) override { return 0; }
    TQString MakeDefaultLayerName() override { return target_.MakeDefaultLayerName(); }
    TQString MakeLayerName(const TQString& loaderName) override
    {
        TQString name = MakeImportedLayerName(title_, loaderName);
        return name.IsEmpty() ? target_.MakeDefaultLayerName() : name;
    }
    LayerOwner* GetOwner() override { return target_.GetOwner(); }
    uint32_t* GetScratch() override { return scratch_; }
    bool AppendLayer(LayerObject* made) override
    {
        if (layer) return false;
        layer = made;
        return true;
    }
    // The layer read last, given up by the builder (no reference held).
    LayerObject* Take()
    {
        LayerObject* made = layer;
        layer = nullptr;
        return made;
    }

private:
    LayerImportTarget& target_;
    TQString title_;
    uint32_t* scratch_;
    LayerObject* layer = nullptr;
};

} // namespace

bool LayerImportTarget::TakesSubLayerHolders()
{
    return true;
}

TQString MakeImportedLayerName(const TQString& title, const TQString& name)
{
    TQString full;
    if (title.IsEmpty()) {
        full = name;
    } else if (name.IsEmpty()) {
        full = title;
    } else {
        full = TQString::Concat(TQString::ConcatText(title, "/"), name);
    }
    if (full.IsEmpty()) return TQString();
    const int32_t cut = ClampTextLength60(full.data, full.length);
    if (cut < full.length) return full.Mid(0, cut);
    return full;
}

int32_t ImportLayersFromSource(ImageAccess* loader, const char* title, int32_t canvasWidth, int32_t canvasHeight,
                               LayerImportTarget& target, LayerImportResult& result)
{
    result = LayerImportResult();
    if (!loader || !loader->IsLoader() || canvasWidth < 1 || canvasHeight < 1) return 3;

    int32_t w = -1;
    int32_t h = -1;
    int32_t count = -1;
    int32_t brushes = -1;
    uint32_t colour = 0;
    ImageGridInfo grid;
    memset(&grid, 0, sizeof grid);
    if (!loader->GetInfo(&w, &h, &count, &colour, &grid, &brushes)) return 3;
    if (w < 1 || h < 1 || count < 1) return 3;
    if (w > kDocumentMaxSide || h > kDocumentMaxSide) return 9;
    result.sourceWidth = w;
    result.sourceHeight = h;
    result.sourceLayers = count;

    // The source's pixels come at its own size; the layer keeps what lies
    // inside the canvas.
    const size_t pixelCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint32_t* image = new (std::nothrow) uint32_t[pixelCount];
    if (!image) return 2;
    const TQString titleText(title && title[0] ? title : "");
    GroupMap groups(target);
    ImportBuilder builder(target, titleText, image, canvasWidth, canvasHeight);
    DocumentLoadInfo info;
    info.width = w;
    info.height = h;
    // The path brushes join the document's pool (an equal one is shared);
    // the paths refer to them by their place in the source.
    if (brushes > 0 && loader->HasPaths() && target.TakesSubLayerHolders()) {
        const int32_t code = ReadLoaderPathBrushes(loader, brushes, builder, info);
        if (code > 0) {
            delete[] image;
            return code == 15 ? 3 : code;
        }
    }

    int32_t code = 0;
    for (int32_t j = 0; j < count && code == 0; ++j) {
        LoaderHeader header(false);
        if (!loader->GetLayerInfo(j, header.name, &header.blendMode, &header.opacity, &header.visible,
                                  &header.maskWithBelow, &header.protectOpacity, &header.locked, &header.groupId,
                                  &header.subLayerCount)) {
            code = 3;
            break;
        }
        TQString name = MakeImportedLayerName(titleText, TakeLoaderName(header.name));
        if (name.IsEmpty()) name = target.MakeDefaultLayerName();
        if (!name.IsEmpty() && !name.NullTerminate()) {
            code = 2;
            break;
        }
        int32_t group = header.groupId;
        if (group > 0) {
            group = groups.Map(group);
            if (group == 0) {
                code = 2;
                break;
            }
        }
        // A path layer with its sub-layers, paths and fills, or a layer that
        // comes as its whole record: read as the document loader reads it.
        // Where the target cannot hold a path layer (as sub-layers of a path
        // layer), it comes as the raster layer of its pixels: a record's
        // own, or the source's pixels of the layer below.
        const bool record = header.subLayerCount == kImageLayerRecord && loader->HasLayerRecords();
        const bool holders = target.TakesSubLayerHolders();
        if ((header.subLayerCount >= 0 && holders) || record) {
            code = ReadLoaderLayer(loader, j, header, builder, info);
            LayerObject* read = builder.Take();
            if (code == 0 && !read) code = 3;
            if (code == 0 && !holders && (read->HoldsSubLayers(true) || !read->IsRaster(false))) {
                LayerObjectDraw* source = dynamic_cast<LayerObjectDraw*>(read);
                LayerObjectDraw* plain =
                    source ? new (std::nothrow) LayerObjectDraw(target.GetOwner(), name.IsEmpty() ? "" : name.data,
                                                                canvasWidth, canvasHeight)
                           : nullptr;
                if (!source) {
                    code = 3;  // an extended layer is no sub-layer
                } else if (!plain || !source->CopyTo(plain, true, false, false, canvasWidth, canvasHeight)) {
                    if (plain) DropUnheld(plain);
                    code = 2;
                } else {
                    DropUnheld(read);
                    read = plain;
                }
            }
            if (code != 0) {
                // The walk's 15 (a value out of range) is a source that
                // could not be read.
                if (code == 15) code = 3;
                if (read) DropUnheld(read);
                break;
            }
            if (LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(read)) {
                if (group >= 0 && header.groupId >= 0) raster->groupId = group;
            }
            read->Acquire();
            code = target.InsertImported(read);
            read->Release();
            if (code == 0) ++result.inserted;
            continue;
        }

        memset(image, 0, pixelCount * sizeof(uint32_t));
        if (!loader->GetLayerPixel(j, -1, image)) {
            code = 3;
            break;
        }
        int32_t bounds[4];
        GetArgb32AlphaBounds(bounds, image, w, h);
        const int32_t left = bounds[0] > 0 ? bounds[0] : 0;
        const int32_t top = bounds[1] > 0 ? bounds[1] : 0;
        const int32_t right = bounds[2] < canvasWidth ? bounds[2] : canvasWidth;
        const int32_t bottom = bounds[3] < canvasHeight ? bounds[3] : canvasHeight;
        // Nothing inside the canvas: the layer is not taken.
        if (right <= left || bottom <= top) continue;

        LayerObjectDraw* layer =
            new (std::nothrow) LayerObjectDraw(target.GetOwner(), name.IsEmpty() ? "" : name.data, canvasWidth,
                                               canvasHeight);
        if (!layer) {
            code = 2;
            break;
        }
        ApplyImportHeader(layer, header, group);
        // The rectangle lies inside both the source image and the canvas.
        if (!layer->DrawArgb32(image, w, h, VMRect(left, top, right, bottom))) {
            DropUnheld(layer);
            code = 2;
            break;
        }
        layer->Acquire();
        code = target.InsertImported(layer);
        layer->Release();
        if (code == 0) ++result.inserted;
    }
    delete[] image;
    result.pathLayerRead = info.pathLayerRead;
    result.mustRenderPaths = info.mustRenderPaths;
    if (code == 0 && result.inserted == 0) return 14;
    return code;
}
