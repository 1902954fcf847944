// LayerDialog: the layer panel, the palette window "レイヤー" that lists the
// layers of the active document (dialog 143) and edits their common
// properties.
//
// Each row of its picture list (PictureListItemLayer) shows one layer or,
// while "サブレイヤー" is ticked, one sub-layer of the current layer right
// below that layer's row (LayerPanelRows.h). A press selects the row's
// layer or sub-layer in the document; dragging the selected row onto
// another row moves it there; the two boxes of a row toggle visibility and
// lock; Ctrl-presses select from the row's object; the controls above the
// list set the blend mode, opacity, mask-with-below and protect-opacity of
// the current layer (or sub-layer); the buttons and the context menus add,
// duplicate, delete, merge, move, rename, show, group and convert.
//
// The panel changes no layer itself: every change is a document command,
// which records the undo step and then refreshes the panel. The shell's
// entry is Refresh: it redraws only the rows whose look changed (the row,
// its texts, boxes and the thumbnail pixels; LayerRowLook), so a stroke on
// one layer of a long list costs one row. The panel's finer refreshes
// (UpdateList, UpdateLayerRows, SelectLayerRow ...) are there for callers
// that know what changed.
//
// The main window creates the panel once (CreatePanel), binds the active
// document to it (Bind) and unbinds it when the last document closes
// (Detach). Layer.dat (the show-sub-layers flag) is read in PostCreate and
// written when the window goes, both only once the panel is complete.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "palettes/LayerPanelRows.h"
#include "palettes/PanelHost.h"
#include "win32/TQWin32DialogItemPictureList.h"
#include "win32/TQWin32DialogWindow.h"

class DocumentWindow;
class LayerDialog;
class TQWin32DialogItemCheckBox;
class TQWin32DialogItemComboBox;
class TQWin32DialogItemSlider;

// One row of the panel's list; the list owns it.
class PictureListItemLayer : public TQWin32PictureListItem {
public:
    PictureListItemLayer(LayerDialog* panel, int32_t row);
    ~PictureListItemLayer() override;

    // Draws the row (tint, thumbnail, boxes, name, opacity, kind) and keeps
    // its look and the boxes' rectangles.
    void Draw(TQWin32DialogItemPictureList* list, TQWin32DIB32* frameBuffer, int32_t x, int32_t y, int32_t cellWidth,
              int32_t cellHeight, int32_t horizontalPosition) override;
    // LayerRowPart with the boxes of the last drawing and the keys held.
    int32_t HitTest(TQWin32DialogItemPictureList* list, int32_t x, int32_t y, int32_t horizontalPosition,
                    bool dragging, int32_t dragStartPart) override;
    bool CanSelect(TQWin32DialogItemPictureList* list, int32_t part) override;

    LayerDialog* panel;
    int32_t row;
    // The boxes of the last drawing (control client pixels, inclusive);
    // left -1: not drawn.
    RECT visibleBox;
    RECT lockBox;
    // What the last drawing showed; drawnValid false: nothing yet.
    LayerRowLook drawn;
    bool drawnValid;
};

class LayerDialog : public TQWin32DialogWindow {
public:
    // host null: a host without a frame (PanelHost's answers).
    explicit LayerDialog(HINSTANCE instance, PanelHost* host = nullptr);
    ~LayerDialog() override;

    // Builds the fourteen controls and the window: owned by owner (may be
    // null), at the window rectangle (left 1, right -1: the default place),
    // shown when asked. False when the window did not come up.
    bool CreatePanel(TQWin32Window* owner, const RECT& rect, bool show);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    // ---- binding ---------------------------------------------------------------
    // Shows the document (null: none): the controls, the list and the caption.
    void Bind(DocumentWindow* bound);
    void Detach() { Bind(nullptr); }
    // The shell's refresh after a change of the document: the rows whose
    // look changed, the selected row and the caption; with controls also
    // the four property controls (which follow a change of the target in
    // any case). Nothing for another document than the bound one.
    void Refresh(DocumentWindow* changed, bool controls);

    // ---- refreshes -------------------------------------------------------------
    void UpdateBlendModeCombo();
    void UpdateOpacitySlider();
    void UpdateMaskBelowCheck();
    void UpdateProtectOpacityCheck();
    // The four above.
    void UpdateControls();
    // One item per row, the current row selected, every visible row drawn.
    void UpdateList();
    // A layer's row (negative: every row), with withSubLayers also the rows
    // of its shown sub-layers.
    void UpdateLayerRows(int32_t layer, bool withSubLayers);
    void SelectLayerRow(int32_t layer);
    void SelectSubLayerRow(int32_t layer, int32_t subLayer);
    void UpdateSubLayerRow(int32_t layer, int32_t subLayer);
    // Switches the panel to show sub-layers (the check box ticked, the
    // rows rebuilt); nothing when it shows them already.
    void ShowSubLayers();
    void UpdateTitle();

    // ---- rows ------------------------------------------------------------------
    int32_t LayerToRow(int32_t layer, bool toCurrentSubLayer);
    int32_t SubLayerToRow(int32_t layer, int32_t subLayer);
    bool RowToLayer(int32_t row, int32_t* layer, int32_t* subLayer);
    int32_t GetRowCount();
    // The list's selected row, -1 for none.
    int32_t GetSelectedRow() const;
    // The rows over the bound document as it is now.
    const LayerPanelRows& CurrentRows();

    // ---- actions -----------------------------------------------------------------
    // A button or context-menu command: the document command's result, -4
    // for an id that is not the panel's (or without a document).
    int32_t RunCommand(int32_t commandId);
    // Layer.dat; false when not ready or the save failed.
    bool SaveSettings();

    // ---- seams -------------------------------------------------------------------
    // The keys held during a press (null: the keyboard's state).
    typedef LayerRowKeys (*KeyReader)();
    // Shows a context menu (popup of menu resource menuId) for the panel;
    // null: TrackPopupMenu at the cursor.
    typedef void (*MenuRunner)(LayerDialog* panel, int32_t menuId, HMENU popup);
    // The row font's description (null: the icon-title font); false when
    // it cannot be read.
    typedef bool (*FontSource)(LOGFONTW* font);
    KeyReader keyReader;
    MenuRunner menuRunner;
    FontSource fontSource;

    // ---- members -----------------------------------------------------------------
    DocumentWindow* document;   // bound, not owned
    PanelHost* host;
    TQWin32DialogItemSlider* opacitySlider;
    TQWin32DialogItemComboBox* blendCombo;
    TQWin32DialogItemCheckBox* maskCheck;
    TQWin32DialogItemCheckBox* protectCheck;
    TQWin32DialogItemCheckBox* subLayersCheck;
    TQWin32DialogItemPictureList* list;
    // Set at the end of PostCreate, once everything the panel needs is
    // there; Layer.dat is read and written only then.
    bool ready;
    HFONT rowFont;              // owned
    bool showSubLayers;
    // The row of the last context menu or double click: layer, sub-layer
    // (-1 the layer), and what it showed then (document, serial numbers),
    // so that a command that arrives later acts on that object or not at all.
    int32_t menuLayer;
    int32_t menuSubLayer;
    DocumentWindow* menuDocument;
    int32_t menuSerial;
    int32_t menuSubSerial;
    TQString settingsPath;
    TQString caption;           // the caption set last
    // The target whose values the controls show (object and serial).
    LayerObject* controlsTarget;
    int32_t controlsSerial;
    // Rows drawn since creation (the cost of the refreshes).
    int32_t rowsDrawn;

private:
    LayerPanelRows rows_;
    // Where the list stood when it last left a set of rows (a key of the
    // rows' objects in order and the current row): a refresh that comes
    // back to the same rows (an undo, its redo) puts the list back there,
    // where scrolling the current row into view alone would show other
    // rows. Forgotten when another document is bound and when a row is
    // chosen in the list.
    struct RowsPlace {
        uint64_t key;
        int32_t position;
    };
    static const int32_t kRowsPlaces = 8;
    RowsPlace places_[kRowsPlaces];
    int32_t placeCount_;
    uint64_t shownKey_;  // the rows the list shows (0: none noted)
    int32_t placeDepth_; // nested refreshes: the outermost keeps the place
    // Held over a refresh: from its start it notes where the list leaves
    // the rows shown, at its end it puts the list back where it stood on
    // the rows now shown, if it stood on them before.
    struct PlaceKeeper;
    uint64_t KeyOfRows();
    void ForgetPlaces();
    // Whether a press that the list is handling must start no drag.
    void StopDrag();
    // The document command's result: the error box above 0, then the tool
    // mode.
    void FinishAction(int32_t result);
    // Selected row's (layer, sub-layer); false without one.
    bool GetSelectedTarget(int32_t* layer, int32_t* subLayer);
    // The menu target as it is now; false when it no longer shows the
    // object it showed when it was chosen.
    bool ResolveMenuTarget(int32_t* layer, int32_t* subLayer);
    void SetMenuTarget(int32_t layer, int32_t subLayer);
    void ShowContextMenu(int32_t menuId);
    int32_t Rename(int32_t layer, int32_t subLayer);
    int32_t OnListEvent(int32_t kind, int32_t row, int32_t part);
    int32_t OnSelectionEvent(int32_t layer, int32_t subLayer);
    int32_t OnClickEvent(int32_t layer, int32_t subLayer, int32_t part);
    void OnPropertyEvent(int32_t controlId, int32_t value);
    // The list's selection to the current row, without drawing; true when
    // it moved.
    bool SyncSelection(bool scroll);
    void RedrawChangedRows();
    void ReadSettings();
};
