// The layer panel's rules that need no window: which layer or sub-layer
// each row shows, what a press on a row hits, which rows a press selects,
// the caption, the states of the rows' context menus, what a row looks like
// (so that a refresh redraws only the rows whose look changed) and the
// settings file Layer.dat. The panel (LayerDialog.h) draws and acts on top
// of them; they are portable so that they are tested natively too.
//
// Rows follow the document's layers in index order, layer 0 in row 0.
// While sub-layers are shown and the current layer c holds sub-layers (an
// unconverted path layer), its n sub-layers follow its row as rows c + 1 to
// c + n and the later layers move down by n.
//
// Layer.dat (little-endian, 16 bytes): "TQa2", "LAyr", version 0, then the
// show-sub-layers flag as an int32 (non-zero: on). A missing or short file,
// another signature, tag or version leaves the flag as it is.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class LayerObject;
class TQBitmap;
class TQFile;

// What a press on a row hits.
enum : int32_t {
    kLayerPartNone = static_cast<int32_t>(0x80000000u),  // nothing (no document, no row)
    kLayerPartRow = -999,             // the row itself
    kLayerPartVisible = -998,         // the visibility box
    kLayerPartLock = -997,            // the lock box
    kLayerPartSelect = -996,          // Ctrl: select from the object (replace)
    kLayerPartSelectAdd = -995,       // Ctrl and Shift: add to the selection
    kLayerPartSelectRemove = -994,    // Ctrl and Alt: remove from the selection
};

// The keys held during a press.
struct LayerRowKeys {
    bool ctrl;
    bool shift;
    bool alt;
};

// The part of a row under a point: kLayerPartNone for a row that shows no
// layer; the row itself in a drag test; the boxes; else by the keys.
int32_t LayerRowPart(bool mapped, bool dragging, bool inVisibleBox, bool inLockBox, const LayerRowKeys& keys);
// Whether a left press on the part selects the row: never on the boxes or
// the Ctrl parts, never again on the row already selected.
bool LayerRowCanSelect(int32_t part, bool selected);

class LayerPanelRows {
public:
    LayerPanelRows();

    // No document.
    void Clear();
    // A document: its layers (count entries, not owned, read while the rows
    // are used; null for none), its current layer and whether sub-layers
    // are shown.
    void Set(LayerObject* const* layers, int32_t count, int32_t current, bool showSubLayers);

    bool HasDocument() const { return hasDocument_; }
    int32_t GetLayerCount() const { return count_; }
    int32_t GetCurrentLayer() const { return current_; }
    bool ShowsSubLayers() const { return showSubLayers_; }
    // n: the sub-layer rows below the current layer's row (0 when sub-layers
    // are not shown or the current layer holds none).
    int32_t GetShownSubLayerCount() const;
    // The current layer's current sub-layer while its sub-layers are shown,
    // else -1.
    int32_t GetShownCurrentSubLayer() const;

    // Layers plus the shown sub-layers; 0 without a document.
    int32_t GetRowCount() const;
    // The layer and sub-layer (-1: the layer itself) of a row; false for a
    // negative row, a row beyond the rows or no document.
    bool RowToLayer(int32_t row, int32_t* layer, int32_t* subLayer) const;
    // The row of a layer (with toCurrentSubLayer: of the current layer's
    // current sub-layer while shown); -1 without a document or for an index
    // outside the layers.
    int32_t LayerToRow(int32_t layer, bool toCurrentSubLayer) const;
    // The row of a shown sub-layer of the current layer (-1: the layer's
    // own row); -1 for any other.
    int32_t SubLayerToRow(int32_t layer, int32_t subLayer) const;

    LayerObject* GetLayer(int32_t layer) const;
    // The layer (subLayer -1) or one of its sub-layers, or null.
    LayerObject* GetLayerObject(int32_t layer, int32_t subLayer) const;
    LayerObject* GetRowObject(int32_t row) const;
    // The target of the property controls: the current layer, or its shown
    // current sub-layer. False (both -1) without one.
    bool GetTarget(int32_t* layer, int32_t* subLayer) const;

private:
    bool hasDocument_;
    LayerObject* const* layers_;
    int32_t count_;
    int32_t current_;
    bool showSubLayers_;
};

// "レイヤー", then "：" and the layer's name for a row that shows a layer,
// then "＞" and the sub-layer's name for one that shows a sub-layer.
TQString MakeLayerPanelCaption(const LayerPanelRows& rows, int32_t row);

// The context menu of a row's target: 178 text, 181 path and 130 other
// layers; 182 path object, 183 text and 184 other sub-layers; 0 when the
// target names nothing.
int32_t ChooseLayerMenu(const LayerPanelRows& rows, int32_t layer, int32_t subLayer);

// One command of a context menu and whether it is enabled.
struct LayerMenuState {
    int32_t commandId;
    bool enabled;
};

// The states a context menu of the target takes when it opens; commands not
// listed keep the state of the menu resource (enabled). Answers the number
// written (at most capacity; 0 when the target names nothing).
int32_t GetLayerMenuStates(const LayerPanelRows& rows, int32_t layer, int32_t subLayer, LayerMenuState* out,
                           int32_t capacity);

// Tints of a row's background: none, the even mix of button face and
// button highlight, the (13 x face + 3 x highlight) / 16 mix.
enum : int32_t {
    kLayerTintNone = 0,
    kLayerTintEven = 1,
    kLayerTintLight = 2,
};

// The group tint of the row of (layer, subLayer).
int32_t LayerRowTint(const LayerPanelRows& rows, int32_t layer, int32_t subLayer);
// The mix of the two interface colours (0xAARRGGBB) for a tint; face for
// kLayerTintNone.
uint32_t MixLayerTint(uint32_t face, uint32_t highlight, int32_t tint);

// What one row shows, as far as it decides the row's pixels: the row is
// drawn again exactly when this changes (or the list's geometry does). The
// thumbnail is compared by its pixels: the look keeps a copy of the pixels
// it was drawn with.
class LayerRowLook {
public:
    LayerRowLook();

    // The look of the row now (the thumbnail not copied yet); false for a
    // row that shows nothing (the look is then the empty one).
    bool Describe(const LayerPanelRows& rows, int32_t row, bool selected);
    // Copies the thumbnail's pixels into the look (after it was drawn).
    void KeepThumbnail();
    // The same look: every field, and the kept thumbnail pixels of this
    // look against the live thumbnail of now.
    bool Matches(const LayerRowLook& now) const;

    bool mapped;
    LayerObject* object;   // not held
    int32_t serialNumber;
    bool subLayerRow;
    bool selected;
    int32_t tint;
    int32_t indent;        // pixels from the cell's left edge
    bool visible;
    bool locked;           // layer rows only
    int32_t opacity;
    TQString name;
    TQString displayName;
    TQBitmap* thumbnail;   // the object's, or null (not owned)
    int32_t thumbnailWidth;
    int32_t thumbnailHeight;
    TQArray<uint32_t> keptPixels;
};

// Layer.dat: the flag after a valid header and a whole value, else false
// with the flag unchanged. Writing: false when a write fails.
bool ReadLayerPanelSettings(TQFile* file, bool* showSubLayers);
bool WriteLayerPanelSettings(TQFile* file, bool showSubLayers);
