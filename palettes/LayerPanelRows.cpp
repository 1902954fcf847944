// The layer panel's rows and rules without a window (see LayerPanelRows.h).
#include "palettes/LayerPanelRows.h"

#include <string.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

// Flattens a document's layers, and the sub-layers of the current one, into rows, and answers what
// a row maps to and what caption, menu, tint and look it gets. LayerPanelRows holds a borrowed
// layer array and the current index, so Set must run again when either changes; the caption, menu
// and tint functions query it. For redrawing, Describe builds a fresh look, the look kept from the
// last drawing is compared with it through Matches, and KeepThumbnail stores the drawn pixels. The
// last two functions load and store the show-sub-layers flag.
const uint32_t kLayerSettingsTag = TQFourCC("LAyr");
const uint32_t kLayerSettingsVersion = 0;

// Context-menu commands (resources/layerpanel.h names them for the menus).
enum : int32_t {
    // Menu ids that ChooseLayerMenu returns; 0 is kept free there to mean no menu.
    kMenuLayer = 130,
    kMenuLayerText = 178,
    kMenuLayerPath = 181,
    kMenuSubLayerPath = 182,
    kMenuSubLayerText = 183,
    kMenuSubLayer = 184,

    // Layers and sub-layers that are not path objects share the delete, move and others-visible
    // commands, so a handler must look at the target to know which list to change.
    kCmdDelete = 32775,
    kCmdToTop = 32846,
    kCmdUp = 32847,
    kCmdDown = 32848,
    kCmdToBottom = 32849,
    kCmdMergeDown = 32855,
    kCmdOthersVisible = 32864,
    kCmdRevertToText = 32899,
    kCmdRevertTransform = 32900,
    kCmdRevertPositions = 32901,
    kCmdTextToDraw = 32970,
    kCmdPathLayerToDraw = 33024,
    kCmdPathLayerRevert = 33025,
    // Path objects have move commands of their own; GetLayerMenuStates returns before the shared
    // ones when it has listed these.
    kCmdPathToTop = 33215,
    kCmdPathUp = 33216,
    kCmdPathDown = 33217,
    kCmdPathToBottom = 33218,
    kCmdPathOthersVisible = 33220,
    kCmdPathToDraw = 33228,
    kCmdPathRevert = 33229,
    kCmdSubLayerMergeDown = 33231,
};

// A fixed-capacity writer of menu states.
class StateList {
public:
    // The array stays the caller's and must hold at least capacity entries.
    StateList(LayerMenuState* out, int32_t capacity) : out_(out), capacity_(capacity), count_(0) {}
    void Set(int32_t id, bool enabled)
    {
        // A state that does not fit is dropped and not counted, so Count is the number of entries
        // really written; a null array gives 0.
        if (!out_ || count_ >= capacity_) return;
        out_[count_].commandId = id;
        out_[count_].enabled = enabled;
        ++count_;
    }
    int32_t Count() const { return count_; }

private:
    LayerMenuState* out_;
    int32_t capacity_;
    int32_t count_;
};

// Null for a null object as well as for one that is not a raster layer, so callers need one test
// only.
LayerObjectDraw* AsRaster(LayerObject* object)
{
    return dynamic_cast<LayerObjectDraw*>(object);
}

// A null object counts as group 0, which LayerRowTint treats as ungrouped.
int32_t GroupOf(LayerObject* object)
{
    return object ? object->GetGroupId() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Parts

int32_t LayerRowPart(bool mapped, bool dragging, bool inVisibleBox, bool inLockBox, const LayerRowKeys& keys)
{
    // The order of the tests sets the priority: no layer, drag, boxes, then keys. A Ctrl press on
    // the visibility box therefore still hits the box.
    if (!mapped) return kLayerPartNone;
    // During a drag the whole row is one target, so the boxes and keys are ignored.
    if (dragging) return kLayerPartRow;
    if (inVisibleBox) return kLayerPartVisible;
    if (inLockBox) return kLayerPartLock;
    // Shift and Alt count only together with Ctrl. With all three held, Shift is tested first and
    // the part is the adding one.
    if (!keys.ctrl) return kLayerPartRow;
    if (keys.shift) return kLayerPartSelectAdd;
    if (keys.alt) return kLayerPartSelectRemove;
    return kLayerPartSelect;
}

bool LayerRowCanSelect(int32_t part, bool selected)
{
    // Relies on the box and Ctrl parts being consecutive, -998 to -994, with the row itself at
    // -999 just below. A new part must be placed inside or outside this range on purpose.
    if (part >= kLayerPartVisible && part <= kLayerPartSelectRemove) return false;
    return !selected;
}

// ---------------------------------------------------------------------------
// Rows

LayerPanelRows::LayerPanelRows()
    : hasDocument_(false), layers_(nullptr), count_(0), current_(-1), showSubLayers_(true)
{
}

void LayerPanelRows::Clear()
{
    // The show-sub-layers flag is left as it was; without a document the row count is 0 whatever
    // its value.
    hasDocument_ = false;
    layers_ = nullptr;
    count_ = 0;
    current_ = -1;
}

// Only the pointer is kept, while the count and the current index are copied. The array must
// outlive its use here, and adding or removing a layer needs another call.
void LayerPanelRows::Set(LayerObject* const* layers, int32_t count, int32_t current, bool showSubLayers)
{
    hasDocument_ = true;
    layers_ = layers;
    count_ = layers && count > 0 ? count : 0;
    // Stored unchecked; an index outside the layers makes GetLayer answer null, which leaves no
    // shown sub-layers and no target.
    current_ = current;
    showSubLayers_ = showSubLayers;
}

LayerObject* LayerPanelRows::GetLayer(int32_t layer) const
{
    if (!hasDocument_ || !layers_ || layer < 0 || layer >= count_) return nullptr;
    return layers_[layer];
}

// Asked of the current layer on each call and not cached, so the row mapping follows sub-layers
// added or removed without another Set.
int32_t LayerPanelRows::GetShownSubLayerCount() const
{
    if (!showSubLayers_) return 0;
    LayerObject* current = GetLayer(current_);
    if (!current || !current->HoldsSubLayers(false)) return 0;
    const int32_t n = current->GetSubLayerCount();
    return n > 0 ? n : 0;
}

int32_t LayerPanelRows::GetShownCurrentSubLayer() const
{
    const int32_t n = GetShownSubLayerCount();
    if (n <= 0) return -1;
    // Direct indexing is valid here because a count above 0 means that GetLayer already accepted
    // current_.
    const int32_t s = layers_[current_]->GetCurrentSubLayer();
    return s >= 0 && s < n ? s : -1;
}

int32_t LayerPanelRows::GetRowCount() const
{
    if (!hasDocument_) return 0;
    return count_ + GetShownSubLayerCount();
}

// Either output may be null; on failure both are set to -1. With 4 layers, current layer c = 1 and
// n = 2 there are 6 rows: rows 0 and 1 are layers 0 and 1, rows 2 and 3 are sub-layers 0 and 1 of
// layer 1, rows 4 and 5 are layers 2 and 3.
bool LayerPanelRows::RowToLayer(int32_t row, int32_t* layer, int32_t* subLayer) const
{
    int32_t l = -1;
    int32_t s = -1;
    bool found = false;
    if (hasDocument_ && row >= 0 && row < GetRowCount()) {
        const int32_t c = current_;
        const int32_t n = GetShownSubLayerCount();
        found = true;
        if (n > 0 && row > c && row <= c + n) {
            l = c;
            s = row - c - 1;
        } else if (n > 0 && row > c) {
            // Past the sub-layer block, the n rows it takes are subtracted: row 4 with n = 2 is
            // layer 2.
            l = row - n;
        } else {
            l = row;
        }
    }
    if (layer) *layer = l;
    if (subLayer) *subLayer = s;
    return found;
}

// The inverse of RowToLayer. With current layer 1 and 2 shown sub-layers, layer 2 is in row 4 and
// layer 1 in row 1, or in row 3 when its current sub-layer 1 is asked for.
int32_t LayerPanelRows::LayerToRow(int32_t layer, bool toCurrentSubLayer) const
{
    if (!hasDocument_ || layer < 0 || layer >= count_) return -1;
    const int32_t n = GetShownSubLayerCount();
    if (toCurrentSubLayer && layer == current_) {
        const int32_t s = GetShownCurrentSubLayer();
        if (s >= 0) return current_ + s + 1;
    }
    return layer > current_ && n > 0 ? layer + n : layer;
}

int32_t LayerPanelRows::SubLayerToRow(int32_t layer, int32_t subLayer) const
{
    const int32_t n = GetShownSubLayerCount();
    // While no sub-layers are shown this is -1 even for the current layer's own row; LayerToRow
    // answers that case.
    if (n <= 0 || layer != current_) return -1;
    if (subLayer == -1) return layer;
    if (subLayer < 0 || subLayer >= n) return -1;
    return layer + subLayer + 1;
}

// Not limited to shown rows: a sub-layer is found in any layer that has it, whether or not
// sub-layers are displayed. An index below -1 or past the end gives null.
LayerObject* LayerPanelRows::GetLayerObject(int32_t layer, int32_t subLayer) const
{
    LayerObject* object = GetLayer(layer);
    if (!object || subLayer == -1) return object;
    if (subLayer < 0 || subLayer >= object->GetSubLayerCount()) return nullptr;
    return object->GetSubLayer(subLayer);
}

LayerObject* LayerPanelRows::GetRowObject(int32_t row) const
{
    int32_t layer;
    int32_t subLayer;
    if (!RowToLayer(row, &layer, &subLayer)) return nullptr;
    return GetLayerObject(layer, subLayer);
}

bool LayerPanelRows::GetTarget(int32_t* layer, int32_t* subLayer) const
{
    const bool found = GetLayer(current_) != nullptr;
    if (layer) *layer = found ? current_ : -1;
    // Hidden sub-layers are not targeted: the sub-layer is then -1 and the controls act on the
    // layer itself.
    if (subLayer) *subLayer = found ? GetShownCurrentSubLayer() : -1;
    return found;
}

// ---------------------------------------------------------------------------
// Caption and menus

TQString MakeLayerPanelCaption(const LayerPanelRows& rows, int32_t row)
{
    // The caption grows step by step, so a row without a layer keeps the bare word and a missing
    // sub-layer leaves the layer's name alone.
    TQString caption("レイヤー");
    int32_t layer;
    int32_t subLayer;
    if (!rows.RowToLayer(row, &layer, &subLayer)) return caption;
    LayerObject* object = rows.GetLayer(layer);
    if (!object) return caption;
    caption = TQString::ConcatText(caption, "：");
    caption.Append(object->GetName());
    if (subLayer >= 0) {
        LayerObject* sub = rows.GetLayerObject(layer, subLayer);
        if (sub) {
            caption = TQString::ConcatText(caption, "＞");
            caption.Append(sub->GetName());
        }
    }
    return caption;
}

// The true argument also accepts converted objects, as GetLayerMenuStates shows, so a converted
// text or path keeps the menu that holds its revert command. Layers are tested for text first,
// sub-layers for path objects first.
int32_t ChooseLayerMenu(const LayerPanelRows& rows, int32_t layer, int32_t subLayer)
{
    LayerObject* object = rows.GetLayerObject(layer, subLayer);
    if (!object) return 0;
    if (subLayer < 0) {
        if (object->IsEditableText(true)) return kMenuLayerText;
        if (object->IsPathLayer(true)) return kMenuLayerPath;
        return kMenuLayer;
    }
    if (object->IsPathObject(true)) return kMenuSubLayerPath;
    if (object->IsEditableText(true)) return kMenuSubLayerText;
    return kMenuSubLayer;
}

int32_t GetLayerMenuStates(const LayerPanelRows& rows, int32_t layer, int32_t subLayer, LayerMenuState* out,
                           int32_t capacity)
{
    StateList states(out, capacity);
    LayerObject* object = rows.GetLayerObject(layer, subLayer);
    if (!object) return 0;
    const bool onSubLayer = subLayer >= 0;

    if (object->IsEditableText(true)) {
        // Accepted with true but refused with false means converted. Converting and reverting are
        // thus enabled in turn, and the transform and position reverts need unconverted text that
        // is not empty.
        const bool converted = !object->IsEditableText(false);
        LayerObjectText* text = dynamic_cast<LayerObjectText*>(object);
        const bool hasText = text && !text->textData.IsEmpty();
        states.Set(kCmdTextToDraw, !converted);
        states.Set(kCmdRevertToText, converted);
        states.Set(kCmdRevertTransform, !converted && hasText && text->textData.region.IsTransformed());
        states.Set(kCmdRevertPositions, !converted && hasText && text->textData.HasOffsets());
    }
    if (!onSubLayer && object->IsPathLayer(true)) {
        const bool converted = !object->IsPathLayer(false);
        states.Set(kCmdPathLayerToDraw, !converted);
        states.Set(kCmdPathLayerRevert, converted);
    }

    if (onSubLayer && object->IsPathObject(true)) {
        // GetLayer cannot be null here, because GetLayerObject went through the same layer to find
        // the sub-layer.
        const int32_t n = rows.GetLayer(layer)->GetSubLayerCount();
        const bool converted = !object->IsPathObject(false);
        states.Set(kCmdPathToDraw, !converted);
        states.Set(kCmdPathRevert, converted);
        const bool up = n >= 2 && subLayer >= 1;
        const bool down = n >= 2 && subLayer < n - 1;
        states.Set(kCmdPathToTop, up);
        states.Set(kCmdPathUp, up);
        states.Set(kCmdPathDown, down);
        states.Set(kCmdPathToBottom, down);
        states.Set(kCmdPathOthersVisible, n >= 2);
        return states.Count();
    }

    // Layers, text sub-layers and other sub-layers.
    const int32_t n = onSubLayer ? rows.GetLayer(layer)->GetSubLayerCount() : rows.GetLayerCount();
    // The same rules serve both lists, with n and i taken from the layers or from the sub-layers.
    // Up leads towards index 0: of 3 entries, the first can only go down, the last only up, the
    // middle one both ways.
    const int32_t i = onSubLayer ? subLayer : layer;
    const bool up = n >= 2 && i >= 1;
    const bool down = n >= 2 && i < n - 1;
    states.Set(kCmdDelete, n >= 2);
    states.Set(kCmdToTop, up);
    states.Set(kCmdUp, up);
    states.Set(kCmdDown, down);
    states.Set(kCmdToBottom, down);
    states.Set(kCmdOthersVisible, n >= 2);
    if (!onSubLayer) {
        states.Set(kCmdMergeDown, down);
    } else {
        // Merging down needs a next sub-layer that is not an unconverted path object; a converted
        // one is accepted.
        LayerObject* below = down ? rows.GetLayerObject(layer, subLayer + 1) : nullptr;
        states.Set(kCmdSubLayerMergeDown, below != nullptr && !below->IsPathObject(false));
    }
    return states.Count();
}

// ---------------------------------------------------------------------------
// Tints

int32_t LayerRowTint(const LayerPanelRows& rows, int32_t layer, int32_t subLayer)
{
    LayerObject* object = rows.GetLayerObject(layer, subLayer);
    const int32_t group = GroupOf(object);
    // Ids below 1 mean no group, so ungrouped objects do not match each other.
    if (group < 1) return kLayerTintNone;
    const int32_t c = rows.GetCurrentLayer();
    LayerObject* current = rows.GetLayer(c);
    if (!current) return kLayerTintNone;
    const int32_t cs = rows.GetShownCurrentSubLayer();
    if (cs >= 0) {
        // While a sub-layer is current, layer rows compare with the current layer's group. The
        // current layer's own row is included and gets the even tint too.
        if (subLayer < 0) return group == GroupOf(current) ? kLayerTintEven : kLayerTintNone;
        LayerObject* currentSub = current->GetSubLayer(cs);
        // Sub-layer rows compare with the current sub-layer, which itself stays untinted.
        return subLayer != cs && group == GroupOf(currentSub) ? kLayerTintLight : kLayerTintNone;
    }
    if (subLayer >= 0) return kLayerTintNone;
    return layer != c && group == GroupOf(current) ? kLayerTintLight : kLayerTintNone;
}

// The weights add up to 16, so a channel cannot exceed 255 or spill into the next one. For face
// 240 and highlight 255, the even tint gives 3960 / 16 = 247 and the light one 3885 / 16 = 242,
// rounded down. A mix is always opaque, while an unmixed face keeps its alpha.
uint32_t MixLayerTint(uint32_t face, uint32_t highlight, int32_t tint)
{
    uint32_t a;
    uint32_t b;
    switch (tint) {
    case kLayerTintEven:
        a = 8;
        b = 8;
        break;
    case kLayerTintLight:
        a = 13;
        b = 3;
        break;
    default:
        return face;
    }
    uint32_t result = 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t f = (face >> shift) & 0xFFu;
        const uint32_t h = (highlight >> shift) & 0xFFu;
        result |= ((a * f + b * h) / 16u) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Row looks

LayerRowLook::LayerRowLook()
    : mapped(false), object(nullptr), serialNumber(0), subLayerRow(false), selected(false), tint(kLayerTintNone),
      indent(0), visible(false), locked(false), opacity(0), thumbnail(nullptr), thumbnailWidth(0),
      thumbnailHeight(0)
{
}

bool LayerRowLook::Describe(const LayerPanelRows& rows, int32_t row, bool isSelected)
{
    *this = LayerRowLook();
    // Set before the early returns, so a row that shows nothing still differs in Matches when its
    // selection changes.
    selected = isSelected;
    int32_t layer;
    int32_t subLayer;
    if (!rows.RowToLayer(row, &layer, &subLayer)) return false;
    LayerObject* target = rows.GetLayerObject(layer, subLayer);
    if (!target) return false;
    mapped = true;
    object = target;
    serialNumber = target->serialNumber;
    subLayerRow = subLayer >= 0;
    tint = LayerRowTint(rows, layer, subLayer);
    if (subLayerRow) {
        LayerObject* owner = rows.GetLayer(layer);
        // A sub-layer starts at 8, or at 24 under a layer with maskWithBelow; its own
        // maskWithBelow adds 16 more, for 40 at most.
        indent += owner && owner->maskWithBelow ? 24 : 8;
    }
    if (target->maskWithBelow) indent += 16;
    visible = target->visible != 0;
    locked = !subLayerRow && target->locked != 0;
    opacity = target->opacity;
    name = target->GetName();
    target->GetDisplayName(displayName);
    LayerObjectDraw* raster = AsRaster(target);
    // Only thumbnails without a palette are taken, since KeepThumbnail and Matches read 4 bytes
    // per pixel.
    if (raster && raster->thumbnail && raster->thumbnail->pixels && raster->thumbnail->paletteCount == 0) {
        thumbnail = raster->thumbnail;
        thumbnailWidth = thumbnail->width;
        thumbnailHeight = thumbnail->height;
    }
    return true;
}

// Uses the size noted by Describe but the live pixels, so it must run while that thumbnail still
// exists at that size.
void LayerRowLook::KeepThumbnail()
{
    keptPixels.Clear();
    if (!thumbnail || !thumbnail->pixels || thumbnailWidth < 1 || thumbnailHeight < 1) return;
    const int32_t count = thumbnailWidth * thumbnailHeight;
    if (!keptPixels.SetSize(count)) {
        // Without a copy the next comparison finds a difference and draws
        // the row again: slower, never stale.
        keptPixels.Clear();
        return;
    }
    memcpy(keptPixels.GetData(), thumbnail->pixels, static_cast<size_t>(count) * 4u);
}

// Call it on the kept look with the fresh one as argument. The kept object and thumbnail pointers
// are compared but not followed, so they may be out of date; only the fresh thumbnail is read. A
// replaced bitmap with equal size and pixels still matches.
bool LayerRowLook::Matches(const LayerRowLook& now) const
{
    if (mapped != now.mapped || object != now.object || serialNumber != now.serialNumber ||
        subLayerRow != now.subLayerRow || selected != now.selected || tint != now.tint || indent != now.indent ||
        visible != now.visible || locked != now.locked || opacity != now.opacity || name != now.name ||
        displayName != now.displayName || thumbnailWidth != now.thumbnailWidth ||
        thumbnailHeight != now.thumbnailHeight || (thumbnail == nullptr) != (now.thumbnail == nullptr)) {
        return false;
    }
    if (!now.thumbnail) return true;
    const int32_t count = now.thumbnailWidth * now.thumbnailHeight;
    if (keptPixels.GetCount() != count || !now.thumbnail->pixels) return false;
    return memcmp(keptPixels.GetData(), now.thumbnail->pixels, static_cast<size_t>(count) * 4u) == 0;
}

// ---------------------------------------------------------------------------
// Layer.dat

bool ReadLayerPanelSettings(TQFile* file, bool* showSubLayers)
{
    if (!file || !showSubLayers) return false;
    // The lowest and highest accepted versions are the same, so only version 0 passes.
    if (!CheckSettingsFileHeader(file, kLayerSettingsTag, kLayerSettingsVersion, kLayerSettingsVersion, nullptr)) {
        return false;
    }
    uint8_t bytes[4];
    // The flag is assigned only after all 4 bytes are read. Testing the bytes together makes byte
    // order irrelevant: 00 01 00 00 also means on.
    if (file->ReadBytes(bytes, 4) != 4) return false;
    *showSubLayers = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
    return true;
}

bool WriteLayerPanelSettings(TQFile* file, bool showSubLayers)
{
    if (!file) return false;
    // The value is written only after the header succeeded.
    return WriteSettingsFileHeader(file, kLayerSettingsTag, kLayerSettingsVersion) &&
           file->WriteInt32(showSubLayers ? 1 : 0);
}
