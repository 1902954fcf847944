// MainWindow: what the tool windows ask of the main window (PaletteHost):
// the settings folder, their remembered places, the documents, the other
// tool windows.
#include "app/MainWindow.h"

#include "app/processes/NameEditDialogWin32.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/ModeToolBar.h"
#include "palettes/TextureListDialog.h"

namespace {

// Every document window of the MDI client (the document class itself:
// other windows of the client are left out).
BOOL CALLBACK CollectDocument(HWND child, LPARAM context)
{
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
    if (index < 0 || index >= kToolWindowCount) return RECT{0, 0, 0, 0};
    return toolPlacements[index].rect;
}

void MainWindow::RememberToolWindowRect(TQWin32Window* window, const RECT& rect)
{
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        if (window && toolWindows[i] == window) toolPlacements[i].rect = rect;
    }
}

int32_t MainWindow::GetDocumentCount()
{
    paletteDocuments.SetSize(0);
    if (control) EnumChildWindows(control, CollectDocument, reinterpret_cast<LPARAM>(&paletteDocuments));
    // EnumChildWindows walks grandchildren too: keep the client's own
    // children only.
    for (int32_t i = paletteDocuments.GetCount() - 1; i >= 0; --i) {
        if (!paletteDocuments[i]->handle || GetParent(paletteDocuments[i]->handle) != control) {
            paletteDocuments.RemoveAt(i);
        }
    }
    return paletteDocuments.GetCount();
}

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

// The registered name of a brush: 1 to 12 bytes (six full-width
// characters), the proposed name first; empty when cancelled.
TQString MainWindow::AskBrushName(TQWin32Window* centreOn, const TQString& proposed)
{
    TQString initial(proposed);
    initial.NullTerminate();
    return ShowNameEditDialog(centreOn ? centreOn : this, initial.GetData() ? initial.GetData() : "",
                              "ブラシの登録名を入力してください", 1, 12);
}

bool MainWindow::AddBrushToList(const BrushObject& brush, const TQString& name)
{
    BrushListDialog* list = GetBrushListDialog();
    return list && list->AddBrush(brush, name);
}
