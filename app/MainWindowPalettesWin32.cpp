// MainWindow: what the tool windows ask of the main window (PaletteHost):
// the settings folder, their remembered places, the documents, the other
// tool windows.
#include "app/MainWindow.h"

#include "app/FileFormats.h"
#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentWindow.h"
#include "document/BrushObject.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/ModeToolBar.h"
#include "palettes/PaletteDialog.h"
#include "palettes/TextureListDialog.h"
#include "raster/bitmap/TQBitmap.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Every document window of the MDI client (the document class itself:
// other windows of the client are left out).
BOOL CALLBACK CollectDocument(HWND child, LPARAM context)
{
    // Children without a window object, or whose object is no document, are passed over, and the
    // walk continues to the end.
    TQWin32Window* object = TQWin32Window::FromHandle(child);
    DocumentWindow* document = object ? dynamic_cast<DocumentWindow*>(object) : nullptr;
    if (document) reinterpret_cast<TQArray<DocumentWindow*>*>(context)->Add(document);
    return TRUE;
}

} // namespace

TQString MainWindow::GetSettingsFolder()
{
    return settingsFolder;
}

RECT MainWindow::GetToolWindowRect(int32_t index)
{
    // CreateListPalette calls this before checking the index itself, so a bad index has to give an
    // empty rectangle.
    if (index < 0 || index >= kToolWindowCount) return RECT{0, 0, 0, 0};
    return toolPlacements[index].rect;
}

void MainWindow::RememberToolWindowRect(TQWin32Window* window, const RECT& rect)
{
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        // The null test matters because an empty slot in toolWindows could otherwise match a null
        // argument.
        if (window && toolWindows[i] == window) toolPlacements[i].rect = rect;
    }
}

// Notices tool windows that vanished without the main window's doing: marked visible in
// toolPlacements, but hidden on screen. Both flags are then cleared, so the window counts as
// closed by choice.
void MainWindow::TakeClosedToolWindows()
{
    // Tool windows may be hidden along with a hidden or minimised main window, which must not be
    // taken for closing them.
    if (!handle || !IsWindowVisible(handle) || IsIconic(handle)) return;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        TQWin32Window* window = GetToolWindow(i);
        if (!window || !window->handle || !toolPlacements[i].visible) continue;
        if (IsWindowVisible(window->handle)) continue;
        toolPlacements[i].visible = false;
        toolShownWanted[i] = false;
    }
}

// Rebuilds the list that GetDocument reads, so call this first and again whenever documents may
// have opened or closed; the stored pointers are not refreshed otherwise.
int32_t MainWindow::GetDocumentCount()
{
    paletteDocuments.SetSize(0);
    if (control) EnumChildWindows(control, CollectDocument, reinterpret_cast<LPARAM>(&paletteDocuments));
    // EnumChildWindows walks grandchildren too: keep the client's own
    // children only.
    for (int32_t i = paletteDocuments.GetCount() - 1; i >= 0; --i) {
        // The walk runs backwards because RemoveAt moves later entries down: removing entry 2
        // shifts the old entry 3 into its place, and that one has already been checked.
        if (!paletteDocuments[i]->handle || GetParent(paletteDocuments[i]->handle) != control) {
            paletteDocuments.RemoveAt(i);
        }
    }
    return paletteDocuments.GetCount();
}

// Indexes the list left by the last GetDocumentCount call and does not look at the windows again.
DocumentWindow* MainWindow::GetDocument(int32_t index)
{
    if (index < 0 || index >= paletteDocuments.GetCount()) return nullptr;
    return paletteDocuments[index];
}

TQBitmapObject* MainWindow::FindFirstTexturePattern()
{
    TextureListDialog* textures = GetTextureListDialog();
    return textures ? textures->FindFirstPattern() : nullptr;
}

TQString MainWindow::AskBrushName(TQWin32Window* centreOn, const TQString& proposed)
{
    // The proposal is const, so termination is done on a separate string; one without data is
    // passed on as an empty text.
    TQString initial(proposed);
    initial.NullTerminate();
    return AskName(centreOn, initial.GetData() ? initial.GetData() : "", "ブラシの登録名を入力してください", 1,
                   kBrushNameLimit);
}

// False means either that there is no brush list or that the list did not take the brush.
bool MainWindow::AddBrushToList(const BrushObject& brush, const TQString& name)
{
    BrushListDialog* list = GetBrushListDialog();
    return list && list->AddBrush(brush, name);
}

void MainWindow::ShowFileError(int32_t code, const char* path)
{
    errors.SetDetail(TQString(path));
    ShowErrorMessage(code);
}

// Loads the chosen file as a temporary document, merges its layers and takes the resulting bitmap.
// Null covers both cancelling and failure, and title is written only on success.
TQBitmap* MainWindow::LoadTextureImage(TQWin32Window* owner, TQString* title)
{
    char path[kPathBufferBytes] = {0};
    int32_t loader = -1;
    if (!ChooseOpenFile(path, &loader, nullptr, owner)) return nullptr;
    int32_t error = 0;
    DocumentWindow* document = LoadDocument(&error, path, loader, true);
    if (!document) {
        // A code below 1 ends the call without a message.
        if (error >= 1) ShowFileError(error, path);
        return nullptr;
    }
    const int32_t merged = document->MergeLayers(false, 0, false);
    if (merged >= 1) {
        delete document;
        ShowErrorMessage(merged);
        return nullptr;
    }
    // The document is deleted before the bitmap is returned, so GetLayerBitmap must hand out a
    // bitmap that does not belong to the document.
    TQBitmap* bitmap = document->GetLayerBitmap();
    delete document;
    if (!bitmap) {
        ShowMessageBox(owner, true, "テクスチャの登録に失敗しました", "エラー", -999, 0, nullptr, nullptr, 1);
        return nullptr;
    }
    if (title) *title = GetPathTitle(TQString(path));
    return bitmap;
}

void MainWindow::CreateListPalette(int32_t index)
{
    const RECT rect = GetToolWindowRect(index);
    // The range is tested before toolPlacements is indexed, because the index has not been checked
    // at this point.
    const bool visible = index >= 0 && index < kToolWindowCount && toolPlacements[index].visible;
    // Starts as true so that only a failed CreatePalette is logged; an index of another tool
    // window, a missing object or a window that already has a handle passes quietly.
    bool made = true;
    if (index == kToolTextureList) {
        TextureListDialog* window = GetTextureListDialog();
        // An existing handle means the window is already up, so a repeated call does not create it
        // twice.
        if (window && !window->handle) made = window->CreatePalette(this, rect, visible);
    } else if (index == kToolBrushList) {
        BrushListDialog* window = GetBrushListDialog();
        if (window && !window->handle) made = window->CreatePalette(this, rect, visible);
    } else if (index == kToolPalette) {
        PaletteDialog* window = GetPaletteDialog();
        if (window && !window->handle) made = window->CreatePalette(this, rect, visible);
    }
    // A window that did not come up leaves its object: its lists are empty
    // and its lookups find nothing.
    if (!made) WriteLog("[MainWindow::CreateListPalette]ツールウィンドウ%dを作成できません。\n", static_cast<int>(index));
}
