// The brush list window "ブラシリスト" (tool window 4): the user's named
// brushes in tabs (BrushListData), shown as preview cells in a picture
// list. A click loads a brush into the brush settings palette; the brush
// settings' register button adds one; tabs are renamed, moved, deleted,
// added, imported from and exported to *.btd files. The list lives in
// BrushList.dat in the settings folder, written through the safe save
// when the window goes and something changed.
//
// Documents and clipboard data find brush patterns by id here
// (FindPattern), also before the window exists. User-interface thread
// only.
#pragma once

#include <stdint.h>

#include "palettes/BrushListData.h"
#include "palettes/TabbedListDialog.h"

class BrushObject;
class PaletteHost;
class TQBitmapObject;
class TQString;

class BrushListDialog : public TabbedDataListDialog<BrushListData> {
public:
    explicit BrushListDialog(HINSTANCE instance, PaletteHost* host = nullptr);
    ~BrushListDialog() override;

    // Builds the list item and the window from dialog 141: title
    // "ブラシリスト", caption and sizing frame, tool-window style, owned by
    // owner, at rect (screen; left 1, right -1: a default place), shown
    // when visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    // The pattern object with the id, or null.
    TQBitmapObject* FindPattern(int32_t id) { return data.FindPattern(static_cast<uint32_t>(id)); }

    // Adds a brush under the name at the end of tab (-1 the tab shown): a
    // null brush takes the brush settings palette's current brush and tip,
    // otherwise a tip is made from the brush. The index or -1.
    int32_t AddBrush(const TQString& name, const BrushObject* brush, int32_t tab);
    // The brush settings' register button: at the end of the tab shown.
    bool AddBrush(const BrushObject& brush, const TQString& name) { return AddBrush(name, &brush, -1) >= 0; }
    // Appends a copy as it is (its preview included); the index or -1.
    int32_t AppendBrush(const BrushObject& brush, int32_t tab) { return AppendListEntry(brush, tab); }
    void DeleteBrush(int32_t index, int32_t tab) { DeleteEntry(index, tab, true); }
    void MoveBrush(int32_t target, int32_t source) { MoveEntry(target, source); }
    // -1 for the brush: the tab's chosen one.
    BrushObject* GetBrushAt(int32_t index, int32_t tab) { return GetListEntry(index, tab); }

    void DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x, int32_t y,
                   int32_t cellWidth, int32_t cellHeight) override;

protected:
    void AddDefaultTabs() override;
    void OnEntryChosen(int32_t tab, int32_t index) override;
    TQString GetEntryName(int32_t tab, int32_t index) override;
    bool SetEntryName(int32_t tab, int32_t index, const TQString& name) override;
};
