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

// A layer header as GetLayerInfo fills it: name zeroed, every value -1.
struct ImportHeader {
    char name[kImageNameBuffer];
    int32_t blendMode = -1;
    int32_t opacity = -1;
    int32_t visible = -1;
    int32_t maskWithBelow = -1;
    int32_t protectOpacity = -1;
    int32_t locked = -1;
    int32_t groupId = -1;
    int32_t subLayerCount = -1;

    ImportHeader() { memset(name, 0, sizeof name); }
};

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
void ApplyImportHeader(LayerObjectDraw* layer, const ImportHeader& h, int32_t group)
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

} // namespace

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
    // Incomplete: the import of path layers (their path brushes joining the
    // document's pool) is not built yet; path layers are refused below, so
    // no brush is referred to.

    // The source's pixels come at its own size; the layer keeps what lies
    // inside the canvas.
    const size_t pixelCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint32_t* image = new (std::nothrow) uint32_t[pixelCount];
    if (!image) return 2;
    const TQString titleText(title && title[0] ? title : "");
    GroupMap groups(target);

    int32_t code = 0;
    for (int32_t j = 0; j < count && code == 0; ++j) {
        ImportHeader header;
        if (!loader->GetLayerInfo(j, header.name, &header.blendMode, &header.opacity, &header.visible,
                                  &header.maskWithBelow, &header.protectOpacity, &header.locked, &header.groupId,
                                  &header.subLayerCount)) {
            code = 3;
            break;
        }
        // Incomplete: layers holding sub-layers (path layers, with their
        // sub-layers or as whole records) are not imported yet.
        if (header.subLayerCount >= 0 || (header.subLayerCount == kImageLayerRecord && loader->HasLayerRecords())) {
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
    if (code == 0 && result.inserted == 0) return 14;
    return code;
}
