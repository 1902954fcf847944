// The Edit menu's commands on the active document and the settings dialogs
// of fill and canvas colour (see EditProcess.h).
#include "app/processes/EditProcess.h"

#include "app/MainWindow.h"
#include "app/processes/MenuDialogsWin32.h"
#include "docwindow/DocumentWindow.h"
#include "win32/TQWin32MessageBox.h"

namespace {

HINSTANCE DialogInstance()
{
    return GetModuleHandleW(nullptr);
}

// The fill dialog started on kind; true with the chosen kind.
bool AskFillKind(int32_t& kind)
{
    FillEditProcessDialog dialog(DialogInstance(), kind);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    const int32_t result = RunMenuDialog(&dialog, info);
    delete info;
    if (result != TQ_DIALOG_RESULT_OK) return false;
    kind = dialog.fillKind;
    return true;
}

bool AskCanvasColor(uint32_t& color, bool& transparent)
{
    SetCanvasColorEditProcessDialog dialog(DialogInstance(), color, transparent);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    const int32_t result = RunMenuDialog(&dialog, info);
    delete info;
    if (result != TQ_DIALOG_RESULT_OK) return false;
    color = dialog.color | 0xFF000000u;
    transparent = dialog.transparent;
    return true;
}

// Cut (32832) or copy: the path points or the path object of an active path
// layer by the tool's path mode, else the current layer's pixels.
int32_t CutOrCopy(DocumentWindow* document, bool cut)
{
    if (document->IsPathLayerActive(true)) {
        const int32_t mode = document->GetPathToolMode(-1);
        if (mode != 0 && mode != 1) return document->CopyPathSelection(cut);
        return document->CopyCurrentPath(cut);
    }
    return document->CutOrCopy(-1, -1, cut, false);
}

} // namespace

int32_t EditProcess::Execute(DocumentWindow* document)
{
    if (!document) return kCommandDone;
    switch (commandId) {
    case 32830:
        document->Undo();
        return kCommandDone;
    case 32831:
        document->Redo(false);
        return kCommandDone;
    case 33019:
        document->Redo(true);
        return kCommandDone;
    case 32832:
    case 32833:
        return CutOrCopy(document, commandId == 32832);
    case 32834: {
        const int32_t result = document->Paste();
        // Pasted paths whose brushes miss their textures draw without them.
        if (result == 0 && document->missingTexture) {
            document->missingTexture = false;
            ShowMessageBox(GetMainWindow(), true,
                           "パスが使用しているテクスチャがテクスチャリストあるいはブラシリストに存在しませんでした。\n"
                           "該当するパスはテクスチャ無しのブラシで描画されます。",
                           "警告", -999, 0, nullptr, nullptr, 1);
        }
        return result;
    }
    case 32881:
        // On an active path layer the key deletes path points instead (the
        // path commands); the menu's erase does nothing there.
        if (document->IsPathLayerActive(true)) return kCommandDone;
        return document->EraseSelection(-1, -1, false, true);
    case 33089:
        document->EditGrid();
        return kCommandDone;
    default:
        return kCommandDone;
    }
}

int32_t FillEditProcess::Execute(DocumentWindow* document)
{
    if (!document) return kCommandDone;
    int32_t kind = fillKind;
    if (!batchPrepared) {
        MainWindow* main = GetMainWindow();
        kind = main ? main->fillMode : 0;
        if (!AskFillKind(kind)) return kCommandDone;
        if (main) main->fillMode = kind;
    }
    return document->FillLayer(kind);
}

int32_t FillEditProcess::BatchPrepare(TQWin32Window* /*owner*/)
{
    MainWindow* main = GetMainWindow();
    int32_t kind = main ? main->fillMode : 0;
    // The batch keeps its own choice; the menu's remembered kind stays.
    if (!AskFillKind(kind)) return -1;
    fillKind = kind;
    batchPrepared = true;
    return 1;
}

int32_t SetCanvasColorEditProcess::Execute(DocumentWindow* document)
{
    if (!document) return kCommandDone;
    uint32_t useColor = color;
    bool useTransparent = transparent;
    if (!batchPrepared) {
        useColor = document->canvasColor | 0xFF000000u;
        useTransparent = (document->canvasColor >> 24) == 0;
        if (!AskCanvasColor(useColor, useTransparent)) return kCommandDone;
    }
    return document->SetCanvasColor(useColor, useTransparent, false);
}

int32_t SetCanvasColorEditProcess::BatchPrepare(TQWin32Window* /*owner*/)
{
    MainWindow* main = GetMainWindow();
    uint32_t useColor = main ? main->newCanvasColor | 0xFF000000u : 0xFFFFFFFFu;
    bool useTransparent = main ? main->newTransparent : true;
    if (!AskCanvasColor(useColor, useTransparent)) return -1;
    color = useColor;
    transparent = useTransparent;
    batchPrepared = true;
    return 1;
}
