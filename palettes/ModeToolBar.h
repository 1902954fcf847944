// The tool-option bar "編集モード" (tool window 0): the one holder of the
// current tool, of the bar's mode and of every tool option. A dialog sheet
// window owned by the main window: a tool bar of twenty check buttons (500
// .. 519, one per tool) over twenty option pages, of which the page of the
// current tool in the current mode is shown.
//
// The document window reads the current tool and the options when a drag
// starts, sets the bar's mode for the kind of its current layer and sends
// the bar WM_USER + 1 (command id, enabled) to enable its tool buttons; the
// shell's tool commands make tools current through SetTool. The rules
// without the window (the tool state, the pages, the option values and
// their controls, Option.dat) are palettes/ToolOptions.h. The options live
// in Option.dat in the settings folder. User-interface thread only.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "core/text/TQString.h"
#include "palettes/PaletteSettingsFile.h"
#include "palettes/ToolOptions.h"
#include "win32/TQWin32DialogSheetWindow.h"

class DocumentWindow;
class LayerObject;
class PaletteHost;
class TQWin32FontObject;
class TQWin32ToolBar;

// The message a document sends the bar's window to enable a tool button:
// wParam the command id, lParam non-zero to enable.
const UINT kToolBarEnableButtonMessage = WM_USER + 1;

class ModeToolBar : public TQWin32DialogSheetWindow {
public:
    explicit ModeToolBar(HINSTANCE instance, PaletteHost* host = nullptr);
    ~ModeToolBar() override;

    // Builds the twenty pages with their controls and the window: title
    // "編集モード", caption style, tool-window extended style, owned by owner,
    // at rect, shown when visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    // The sheet window's step, the tool bar, the bar's size, Option.dat and
    // the current tool made current with force.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    // Option.dat written and the rectangle given back before the tool bar
    // and the pages go.
    void OnPostDestroy() override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    // Tool buttons (500 .. 520) and the action buttons of the pages.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // kToolBarEnableButtonMessage.
    int32_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes a tool current (see ChangeTool): the buttons, the remembered
    // tools, every document told, the page shown. Nothing without the tool
    // bar, for a tool the mode does not accept, or for the current tool
    // without force.
    void SetTool(int32_t tool, bool force, DocumentWindow* document);
    // Shows the page and loads its controls from the current tool's options.
    TQWin32DialogSheet* ShowPage(int32_t pageId, bool focus);
    // Kind stored for mode 0 (0..3), 1 (0..4), -1 the bar's mode, -2 both;
    // with update the current page's 1240 selects it (and 1357 follows).
    void SetGradientKind(int32_t kind, bool updateControls, int32_t mode);
    // The path fill Type (0..3) and Region (0..5), each kept when outside
    // its list (-1), shown by 1356 and 1357 of the page on screen.
    void SetPathFillValues(int32_t type, int32_t region);
    // The gradient opacities (each kept outside 0..100), the use of the
    // background colour and reverse, shown by 1230, 1237, 1236 and 1235 of
    // the page on screen.
    void SetGradientValues(int32_t opacityA, bool useBackColor, int32_t opacityB, bool reverse);
    void SetShowLayers(bool flag);
    // The shortcut "カレントパスだけ表示の切り替え": the option toggled, check
    // box 1350 to match, then the document's pending edits and tool mode.
    void ToggleShowCurrentPathOnly(DocumentWindow* document);
    // The text tool's face (the fallback face outside the list).
    TQString GetFontName();
    void UpdateFontDescription();
    // The text tool's font object (belongs to the program's font cache).
    TQWin32FontObject* GetTextFont();
    // The text controls take a character's font.
    void SetFontFromStyle(TQWin32FontObject* font);

    bool LoadOptions();
    bool SaveOptions();

    bool HasToolButtons() const { return toolBar != nullptr; }
    int32_t GetCurrentTool() const { return state.currentTool; }
    int32_t GetMode() const { return state.mode; }
    // The tool last chosen in mode 0 or 1.
    int32_t GetLastToolOfMode(int32_t mode) const;
    bool IsReady() const { return ready; }

    ToolBarState state;
    ToolOptionValues options;
    TextToolValues text;
    TQString fontDescription;
    // The extended layer whose own tool is active (not owned).
    LayerObject* ownToolLayer;
    // The document handed to the last SetTool (not owned; may be null).
    DocumentWindow* toolDocument;
    TQWin32ToolBar* toolBar;
    PaletteSettingsFile settingsFile;
    bool ready;

private:
    void BuildPages(TQArray<TQWin32DialogSheet*>& pages);
    void FitToToolBar();
    // The text values into page 199's controls.
    void LoadTextControls();
    // The listed option controls of the page on screen show their values.
    void ShowOptionsOnPage(std::initializer_list<int32_t> controlIds);
    void SetButtonsOfChange(const ToolChange& change);
    void TellDocuments(int32_t tool, DocumentWindow* document);
    // The result of an action on the document: -4 default handling (1), -3
    // nothing more, others the tool-mode update and the error box above 0.
    int32_t FinishAction(DocumentWindow* document, int32_t result, HWND hwnd, WPARAM wParam, LPARAM lParam);
    int32_t RunPathButton(DocumentWindow* document, int32_t id);
    void GetTextStyle(DocumentWindow* document);
    void ApplyTextStyle(DocumentWindow* document);

    PaletteHost* host_;
};
