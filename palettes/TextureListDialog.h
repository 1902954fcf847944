// The texture list window "テクスチャリスト" (tool window 5): grey textures
// in tabs (TextureListData), shown as preview cells. A texture is registered
// from the active document's selection (button 1204) or from an image file
// (1205); a click makes it the shared pattern of the brush settings'
// pattern and tile kinds. Tabs are managed like the brush list's, with
// *.ttd files. The list lives in Texture.dat, written through the safe save
// when the window goes and something changed.
//
// Documents name textures by id and find them here (FindTexture), also
// before the window exists. User-interface thread only.
#pragma once

#include <stdint.h>

#include "palettes/TabbedListDialog.h"
#include "palettes/TextureListData.h"

class PaletteHost;
class TQBitmap;
class TQBitmapObject;

class TextureListDialog : public TabbedDataListDialog<TextureListData> {
public:
    explicit TextureListDialog(HINSTANCE instance, PaletteHost* host = nullptr);
    ~TextureListDialog() override;

    // Builds the three items and the window from dialog 149: title
    // "テクスチャリスト", caption and sizing frame, tool-window style, owned by
    // owner, at rect (left 1, right -1: a default place), shown when visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    TQBitmapObject* FindTexture(int32_t id) { return data.FindTexture(static_cast<uint32_t>(id)); }
    // The first texture that has a bitmap (the brush settings' pattern when
    // BrushParam.dat gives none).
    TQBitmapObject* FindFirstPattern() { return data.FindFirstPattern(); }

    // Registers the texture object under the name at the end of the tab
    // shown (see TextureListData::AddTexture); the index or -1.
    int32_t AddTexture(const TQString& name, TQBitmapObject* texture);
    int32_t AppendTexture(const RegisterTexture& texture, int32_t tab) { return AppendListEntry(texture, tab); }
    void DeleteTexture(int32_t index, int32_t tab, bool refresh) { DeleteEntry(index, tab, refresh); }
    void MoveTexture(int32_t target, int32_t source) { MoveEntry(target, source); }
    RegisterTexture* GetTextureAt(int32_t index, int32_t tab) { return GetListEntry(index, tab); }

    // Registers the image (32-bit, the caller's) under a name asked with
    // initial as proposal: the size check and its message, the name, the
    // grey copy. The index, or -1 (a message was shown unless cancelled).
    int32_t RegisterImage(TQBitmap* image, const char* initial);
    // The two buttons.
    void RegisterFromSelection();
    void RegisterFromFile();

    void DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x, int32_t y,
                   int32_t cellWidth, int32_t cellHeight) override;

protected:
    void AddDefaultTabs() override;
    void OnEntryChosen(int32_t tab, int32_t index) override;
    TQString GetEntryName(int32_t tab, int32_t index) override;
    bool SetEntryName(int32_t tab, int32_t index, const TQString& name) override;
    void AfterTabDeleted() override;
};
