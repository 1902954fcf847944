// The File menu's command family and the Help menu's (see FileProcess.h
// and ToolProcess.h): the commands that act through the main window.
#include "app/processes/FileProcess.h"

#include <new>

#include "app/FileFormats.h"
#include "app/MainWindow.h"
#include "app/OpenWebPageWin32.h"
// The keyboard command's dialog.
#include "app/KeyAssignDialogWin32.h"
#include "app/processes/ToolProcess.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/ModeToolBar.h"
#include "raster/bitmap/TQBitmap.h"
#include "win32/TQWin32MessageBox.h"

#include <shellapi.h>

namespace {

// FileProcess::GetName looks only here, so an id added to Execute needs a row as well. The
// keyboard command 32974 is absent because KeyAssignFileProcess names itself.
const CommandNameEntry kFileNames[] = {
    {32773, "新規"},
    {32776, "開く"},
    {32808, "保存"},
    {32807, "名前をつけて保存"},
    {32884, "クリップボードから開く"},
    {32886, "クリップボードに保存"},
    {32778, "閉じる"},
    {kCommandBatchConversion, "一括変換"},
    {32931, "環境設定"},
    {105, "終了"},
};

// Used by HelpProcess::GetName. The entry 104 is only named here, as Execute hands that command
// back unhandled.
const CommandNameEntry kHelpNames[] = {
    {33007, "ヘルプを表示"},
    {33008, "サイトを表示"},
    {104, "バージョン"},
};

// New: the new-image settings (from the dialog), the document, its focus
// and, for a first text layer, the text tool.
int32_t NewFromSettings(MainWindow* main)
{
    // Cancelling the dialog ends the command before any document exists. The dialog leaves its
    // settings in the main window, where newLayerKind is read below.
    if (!main->RunFileCreateDialog()) return kCommandDone;
    const int32_t result = main->NewDocument();
    if (result != 0) return result;
    // Fetched after NewDocument, since the new document is now the active one and not the one the
    // command started from.
    DocumentWindow* document = main->GetActiveDocumentWindow();
    if (document && document->handle) SetFocus(document->handle);
    ModeToolBar* bar = main->GetModeToolBar();
    // Tool 14 is the same index that command 514 selects in ToolProcess::Execute. The bar is left
    // alone when it is missing or has no tool buttons.
    if (main->newLayerKind == 1 && bar && bar->HasToolButtons()) bar->SetTool(14, true, document);
    return kCommandDocumentChanged;
}

int32_t OpenWithDialog(MainWindow* main)
{
    char path[kPathBufferBytes] = {};
    // The dialog fills in the loader that goes with the chosen file; -1 is the value before any
    // choice.
    int32_t loader = -1;
    if (!main->ChooseOpenFile(path, &loader, nullptr, nullptr)) return kCommandDone;
    const int32_t result = main->OpenDocumentByPath(path, loader);
    if (result == 0) return kCommandDocumentChanged;
    // Only a read failure gets the path as its detail; other error codes are passed on without
    // one.
    if (result == kErrorReadFailed) main->errors.SetDetail(TQString(path));
    return result;
}

// Save as: the dialog starts in the document's folder with its file name
// (and the format of its extension).
int32_t SaveAs(MainWindow* main, DocumentWindow* document)
{
    char path[kPathBufferBytes] = {};
    TQString folder;
    if (document->filePath.length > 0) {
        const TQString name = GetPathFileName(document->filePath);
        // Only the file name goes into the buffer, the folder being passed separately. A name of
        // 259 bytes or more is left out, so the dialog then opens in the right folder with an
        // empty name.
        if (name.length < 259) name.CopyTo(path, sizeof(path));
        folder = GetPathDirectory(document->filePath);
    }
    // The dialog takes a plain C string, so the folder counts only when it could be terminated. A
    // document that was never saved has none, and null is passed.
    const bool hasFolder = folder.length > 0 && folder.NullTerminate();
    int32_t saver = -1;
    if (!main->ChooseSavePath(document, path, &saver, hasFolder ? folder.data : nullptr, nullptr)) return kCommandDone;
    const int32_t result = main->SaveDocument(document, path, saver);
    // The detail is the newly chosen path, not the document's former one, because that is the file
    // that could not be written.
    if (result == kErrorWriteFailed) main->errors.SetDetail(TQString(path));
    return result;
}

int32_t Save(MainWindow* main, DocumentWindow* document)
{
    // Without a known format or a path there is nothing to write to, so the first save of a new
    // document becomes Save as, including its cancel result.
    if (document->formatId < 0 || document->filePath.length <= 0) return SaveAs(main, document);
    // Saving works from a copy, so path.data stays valid whatever SaveDocument does to the
    // document's own filePath.
    TQString path(document->filePath);
    if (!path.NullTerminate()) return kErrorOutOfMemory;
    const int32_t result = main->SaveDocument(document, path.data, document->formatId);
    if (result == kErrorWriteFailed) main->errors.SetDetail(document->filePath);
    return result;
}

// The merged image with its alpha to the clipboard.
int32_t CopyMergedImage(DocumentWindow* document)
{
    // The image may be half changed during a pointer drag, so nothing is copied then.
    if (document->toolInProgress != -1) return kCommandDone;
    // Has to come before the export, so that edits still pending are part of the copied image.
    document->FinishPendingEdits();
    if (document->width <= 0 || document->height <= 0) return kCommandDone;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap();
    // Covers three failures in order: no object, no bitmap of that size, no pixel buffer. Deleting
    // a null bitmap has no effect, so one branch serves them all.
    if (!bitmap || !bitmap->Create(document->width, document->height) || !bitmap->pixels) {
        delete bitmap;
        return kErrorOutOfMemory;
    }
    // The export receives only the pixel pointer and no size, so the bitmap must have exactly the
    // document's width and height, as created above.
    document->ExportCompositePixels(bitmap->pixels, true, 0);
    // The clipboard call takes the bitmap.
    return CopyBitmapToClipboard(bitmap, document->shell);
}

} // namespace

CommandProcess* FileProcess::Clone()
{
    return new (std::nothrow) FileProcess(*this);
}

void FileProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFileNames, commandId);
}

int32_t FileProcess::Execute(DocumentWindow* document)
{
    // Quitting is the frame's own command: WM_CLOSE asks every document.
    if (commandId == 105) return kCommandNotHandled;
    // Every command below acts through the main window, so without one there is nothing to do. The
    // document may be null and is tested by the cases that use it.
    MainWindow* main = GetMainWindow();
    if (!main) return kCommandDone;
    switch (commandId) {
    case 32773:
        return NewFromSettings(main);
    case 32776:
        return OpenWithDialog(main);
    case 32778:
        if (!document) return kCommandDone;
        // A modified document asks first and may stay; either way the
        // document must not be touched afterwards.
        document->Destroy();
        // Differs from kCommandDone so that the caller skips the refresh, which would reach into a
        // document that may be gone.
        return kCommandDoneNoRefresh;
    case 32807:
        return document ? SaveAs(main, document) : kCommandDone;
    case 32808:
        return document ? Save(main, document) : kCommandDone;
    case 32884: {
        const int32_t result = main->NewDocumentFromClipboard();
        // Success, 0, is turned into the code for a new active document; an error code passes
        // through unchanged.
        return result == 0 ? kCommandDocumentChanged : result;
    }
    case 32886:
        return document ? CopyMergedImage(document) : kCommandDone;
    case kCommandBatchConversion:
        return main->ConvertFolder();
    case 32931:
        main->RunEnvironmentDialog();
        return kCommandDone;
    default:
        return kCommandDone;
    }
}

CommandProcess* KeyAssignFileProcess::Clone()
{
    return new (std::nothrow) KeyAssignFileProcess(*this);
}

void KeyAssignFileProcess::GetName(TQString& name)
{
    // An id other than 32974 gives an empty name.
    name = commandId == 32974 ? TQString("キーボード設定") : TQString();
}

int32_t KeyAssignFileProcess::Execute(DocumentWindow* /*document*/)
{
    RunKeyAssignDialog();
    return kCommandDone;
}

// ---- HelpProcess ---------------------------------------------------------------

CommandProcess* HelpProcess::Clone()
{
    return new (std::nothrow) HelpProcess(*this);
}

void HelpProcess::GetName(TQString& name)
{
    name = LookupCommandName(kHelpNames, commandId);
}

// The Help menu's pages open outside the program; when the shell cannot
// open one, the user is told which and why (the shell shows nothing).
int32_t HelpProcess::Execute(DocumentWindow* /*document*/)
{
    // Like quitting in FileProcess, this one is handed back to the caller instead of being carried
    // out here.
    if (commandId == 104) return kCommandNotHandled;
    MainWindow* main = GetMainWindow();
    if (commandId == 33008) {
        TQString address;
        // The call also reports the address it tried, which is needed only for the failure
        // message.
        if (!OpenWebPage(nullptr, &address)) {
            TQString text = TQString::ConcatText(TQString("Webサイトを開けませんでした。\n"), address.GetData());
            if (text.NullTerminate()) ShowMessageBox(main, true, text.GetData(), "エラー", -999, 0, nullptr, nullptr, 1);
        }
        return kCommandDone;
    }
    if (commandId == 33007) {
        // The help page is found relative to the main window's program folder, so this branch
        // needs the window, unlike the one above.
        if (!main) return kCommandDone;
        TQString page = TQString::ConcatText(main->programFolder, "help\\index.html");
        if (!page.NullTerminate()) return kCommandDone;
        const DWORD attributes = GetFileAttributesA(page.GetData());
        // A folder of that name does not count as the help page.
        const bool present = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        // The shell is tried only when the file exists. The same flag then picks the message: the
        // file is missing, or it is there but could not be opened.
        if (!present || !OpenWithShell(page.GetData())) {
            TQString text = TQString::ConcatText(
                TQString(present ? "ヘルプを開けませんでした。\n" : "ヘルプファイルが見つかりません。\n"), page.GetData());
            if (text.NullTerminate()) ShowMessageBox(main, true, text.GetData(), "エラー", -999, 0, nullptr, nullptr, 1);
        }
    }
    return kCommandDone;
}

// Each path answers kCommandDone, even when the palette concerned does not exist, so the caller
// cannot tell whether anything changed.
int32_t ToolProcess::Execute(DocumentWindow* document)
{
    MainWindow* main = GetMainWindow();
    if (!main) return kCommandDone;
    // Ids 500 to 519 map straight to tool indexes 0 to 19; 514, for example, selects tool 14.
    // Another tool beyond these needs the upper bound raised.
    if (commandId >= 500 && commandId < 520) {
        ModeToolBar* bar = main->GetModeToolBar();
        if (bar) bar->SetTool(commandId - 500, true, document);
        return kCommandDone;
    }
    switch (commandId) {
    case 126: {
        ColorDialog* colors = main->GetColorDialog();
        if (colors) colors->SwapColors();
        break;
    }
    case 127:
    case 128: {
        BrushParamDialog* brushes = main->GetBrushParamDialog();
        // Both ids share this call and differ only in the flag: 127 passes true, 128 false.
        if (brushes) brushes->SwitchSlot(commandId == 127);
        break;
    }
    case 152: {
        ModeToolBar* bar = main->GetModeToolBar();
        if (bar) bar->ToggleShowCurrentPathOnly(document);
        break;
    }
    case 151:
        ToggleLayerPanelSubLayers(main->GetLayerDialog());
        break;
    default:
        // The layer and sub-layer switches (147 .. 150, 153 .. 156).
        RunLayerSwitchKey(commandId, document);
        break;
    }
    return kCommandDone;
}
