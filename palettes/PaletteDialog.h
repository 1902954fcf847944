// The palette window "パレット" (tool window 3): named colours in tabs
// (PaletteData), shown as a grid of 16 x 16 cells. A click makes a colour
// the colour window's active colour; two buttons add the colour window's
// active (1257) or other (1256) colour under a name; hovering shows the
// colour as "#RRGGBB：name". Colours are renamed, deleted and dragged to new
// places; tabs are managed like the brush list's, with *.pld text files.
// The tabs live in Palette.dat, written through the safe save when the
// window goes and something changed. User-interface thread only.
#pragma once

#include <stdint.h>

#include "palettes/PaletteData.h"
#include "palettes/TabbedListDialog.h"

class PaletteHost;

class PaletteDialog : public TabbedDataListDialog<PaletteData> {
public:
    explicit PaletteDialog(HINSTANCE instance, PaletteHost* host = nullptr);
    ~PaletteDialog() override;

    // Builds the four items and the window from dialog 200: title "パレット",
    // caption and sizing frame, tool-window style, owned by owner, at rect
    // (left 1, right -1: a default place), shown when visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // Appends a colour to tab (-1 the tab shown); the index or -1.
    int32_t AppendColor(const RegisterPalette& colour, int32_t tab);
    void DeleteColor(int32_t index, int32_t tab, bool refresh) { DeleteEntry(index, tab, refresh); }
    void MoveColor(int32_t target, int32_t source) { MoveEntry(target, source); }
    RegisterPalette* GetColorAt(int32_t index, int32_t tab) { return GetListEntry(index, tab); }
    // The hover text of a colour: "#RRGGBB", then "：" and the name when it
    // has one.
    static TQString DescribeColor(const RegisterPalette& colour);

    void DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x, int32_t y,
                   int32_t cellWidth, int32_t cellHeight) override;

protected:
    void AddDefaultTabs() override;
    void OnEntryChosen(int32_t tab, int32_t index) override;
    TQString GetEntryName(int32_t tab, int32_t index) override;
    bool SetEntryName(int32_t tab, int32_t index, const TQString& name) override;
    int32_t OnOtherListEvent(int32_t kind, int32_t index) override;

private:
    void AddFromColorWindow(bool active);
    void SetHoverText(const TQString& text);
};
