// MainWindow: the format registry, the batch lists, the recent lists and
// their commands, opening by path and dropped files (see MainWindow.h).
#include "app/MainWindow.h"

#include <string>
#include <typeinfo>
#include <vector>

#include <shellapi.h>

#include "app/CommandProcess.h"
#include "app/FileFormats.h"
#include "app/DroppedFilesWin32.h"
#include "app/plugins/BatchDialogWin32.h"
#include "app/RecentMenuWin32.h"
#include "app/ShellDialogsWin32.h"
#include "app/SettingsFiles.h"
#include "core/TQLog.h"
#include "core/io/TQWin32File.h"
#include "docwindow/DocumentWindow.h"
#include "document/ImageAccess.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Keeps the format registry, fills the batch and recent lists, and turns a path from a menu, a
// dialog or a drop into an open document or a batch entry. Paths travel as narrow strings, and the
// wide names of a drop or a chosen folder are converted on the way. A recent file command ends in
// OpenDocumentByPath, which looks for a window already holding the file before it loads anything.
// Dropped folders and multiple files are filtered through FindLoader and handed to
// StartBatchConversion together.
struct OpenDocumentSearch {
    TQString full;
    DocumentWindow* found;
};

// Returning FALSE ends the enumeration, so the first matching document wins; every mismatch
// returns TRUE to go on to the next child.
BOOL CALLBACK FindDocumentChild(HWND child, LPARAM context)
{
    OpenDocumentSearch* search = reinterpret_cast<OpenDocumentSearch*>(context);
    TQWin32Window* object = TQWin32Window::FromHandle(child);
    // The null test must come first, since typeid on a dereferenced null pointer throws. Comparing
    // type ids lets only the exact class through, which the static_cast below relies on.
    if (!object || typeid(*object) != typeid(DocumentWindow)) return TRUE;
    DocumentWindow* document = static_cast<DocumentWindow*>(object);
    const TQString& path = document->filePath;
    if (path.length <= 0) return TRUE;
    // filePath is compared as stored, without regard to case, while the searched path went through
    // GetFullPath. A document is found only if its own path is held in that full form.
    if (CompareCharsNoCase(path.data, path.length, search->full.data, search->full.length) != 0) return TRUE;
    search->found = document;
    return FALSE;
}

} // namespace

// ---- format registry ---------------------------------------------------------------

void MainWindow::RegisterImageFormat(FileImageLoader* loader, FileImageSaver* saver)
{
    // Stays -1 for a loader that has no saver, or whose saver could not be added.
    int32_t id = -1;
    if (saver) {
        // The saver goes in first because its index becomes the id of both objects: with two
        // savers present, the third gets index 2 and its loader is given 2 as well.
        if (savers.Add(saver) < 0) {
            delete saver;
            saver = nullptr;
        } else {
            id = savers.GetCount() - 1;
            saver->SetId(id);
        }
    }
    if (loader) {
        loader->SetId(id);
        // Both pointers are handed over to this method: one that cannot be added is deleted here,
        // so the caller must not use it afterwards.
        if (loaders.Add(loader) < 0) delete loader;
    }
}

// A loader of -1 is what callers pass when no format was chosen. A null result is how the batch
// code recognises a file to leave out.
FileImageLoader* MainWindow::FindLoader(const char* path, int32_t loader)
{
    return FindFormatFor(loaders, TQString(path), loader);
}

FileImageSaver* MainWindow::FindSaver(const char* path, int32_t saver)
{
    return FindFormatFor(savers, TQString(path), saver);
}

// Fills two parallel lists in which headings and blank separators carry id 0. Two categories with
// one command each give five lines: heading, command, blank, heading, command, with ids 0, a, 0,
// 0, b. Each line added needs its id, or all later rows shift.
void MainWindow::BuildBatchCommandList(TQArray<TQString>* lines, TQArray<int32_t>* ids)
{
    if (!lines || !ids) return;
    for (int32_t category = 0; category < kCategoryCount; ++category) {
        bool first = true;
        for (int32_t i = 0; i < commands.GetCount(); ++i) {
            CommandProcess* process = commands.Get(i);
            if (!process || process->GetCategory() != category || !process->IsBatchEnabled()) continue;
            // The heading waits for the first batch-enabled command, so a category without one
            // leaves neither a heading nor a blank line.
            if (first) {
                if (lines->GetCount() > 0) {
                    lines->Add(TQString());
                    ids->Add(0);
                }
                lines->Add(TQString::Concat(TQString("■"), GetCommandCategoryName(category)));
                ids->Add(0);
                first = false;
            }
            TQString name;
            process->GetName(name);
            lines->Add(TQString::Concat(TQString("　"), name));
            ids->Add(process->GetCommandId());
        }
    }
}

void MainWindow::BuildBatchSaverList(TQArray<TQString>* lines, TQArray<int32_t>* saverIndices)
{
    BuildBatchSaverLines(savers, lines, saverIndices);
}

// ---- recent lists ---------------------------------------------------------------------

void MainWindow::AddRecentFile(bool saved, const char* path)
{
    const TQString text(path);
    // The lists keep what the settings file can keep.
    if (text.length <= 0 || text.length > kSettingsPathLimit) return;
    // A saved path enters the opened list too; the saved list takes it only when the flag is set.
    AddToRecentList(&recentOpened, text);
    if (saved) AddToRecentList(&recentSaved, text);
    const TQString folder = RecentFolderOf(text);
    if (folder.length > 0) AddToRecentList(&recentFolders, folder);
}

// Submenus are found by position, so a change to the File menu's layout must be matched here. The
// bases 160, 170, 180 and 190 must agree with the ranges that RunRecentCommand decodes.
bool MainWindow::RefreshRecentMenus(HMENU fileMenu, bool documentMenu)
{
    if (!fileMenu) return false;
    bool changed = false;
    // The |= operator evaluates its right side even when changed is already true, so no menu is
    // skipped as it would be with ||.
    changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 2), recentFolders, 32995, 180);
    if (documentMenu) {
        changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 6), recentFolders, 32998, 190);
        changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 13), recentOpened, 32990, 160);
        changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 14), recentSaved, 32992, 170);
    } else {
        changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 6), recentOpened, 32990, 160);
        changed |= RefreshRecentMenu(GetSubMenu(fileMenu, 7), recentSaved, 32992, 170);
    }
    return changed;
}

// Decodes an id into a list and a position: 172 is entry 2 of recentSaved, 193 is entry 3 of
// recentFolders with first at 190. Files are opened directly, while folders lead to an open dialog
// (180 to 189) or a save dialog (190 to 199).
int32_t MainWindow::RunRecentCommand(int32_t commandId, DocumentWindow* document)
{
    const TQArray<TQString>* list = nullptr;
    int32_t first = 0;
    if (commandId >= 160 && commandId <= 169) {
        list = &recentOpened;
        first = 160;
    } else if (commandId >= 170 && commandId <= 179) {
        list = &recentSaved;
        first = 170;
    } else if (commandId >= 180 && commandId <= 199) {
        list = &recentFolders;
        first = commandId < 190 ? 180 : 190;
    } else {
        return kCommandNotHandled;
    }
    const int32_t position = commandId - first;
    // An id can lie in a valid range and still point past the end of a shorter list.
    if (position >= list->GetCount()) return kCommandNotHandled;
    TQString entry = (*list)[position];
    if (!entry.NullTerminate() || !entry.data) return kCommandNotHandled;

    if (first == 160 || first == 170) {
        const int32_t result = OpenDocumentByPath(entry.data, -1);
        // Only 0 is translated; other results go back to the caller unchanged, with the path added
        // as detail for a read failure.
        if (result == 0) return kCommandDocumentChanged;
        if (result == kErrorReadFailed) errors.SetDetail(entry);
        return result;
    }
    // The folder as a dialog's starting folder ("C:" alone would be the
    // drive's current folder, not its root).
    TQString folder = AddTrailingBackslash(entry);
    if (!folder.NullTerminate()) return kCommandNotHandled;
    if (first == 180) {
        char path[kPathBufferBytes] = {};
        int32_t loader = -1;
        if (!ChooseOpenFile(path, &loader, folder.data, nullptr)) return kCommandNotHandled;
        const int32_t result = OpenDocumentByPath(path, loader);
        if (result == 0) return kCommandDocumentChanged;
        if (result == kErrorReadFailed) errors.SetDetail(TQString(path));
        return result;
    }
    if (!document) return kCommandNotHandled;
    char path[kPathBufferBytes] = {};
    const TQString name = GetPathFileName(document->filePath);
    // Offers the document's present file name in the dialog. A name of 259 bytes or more is not
    // copied, so the dialog then starts with an empty one.
    if (document->filePath.length > 0 && name.length < 259) name.CopyTo(path, sizeof(path));
    int32_t saver = -1;
    if (!ChooseSavePath(document, path, &saver, folder.data, nullptr)) return kCommandNotHandled;
    const int32_t result = SaveDocument(document, path, saver);
    if (result == kErrorWriteFailed) errors.SetDetail(TQString(path));
    return result;
}

// ---- opening by path ---------------------------------------------------------------------

DocumentWindow* MainWindow::FindOpenDocument(const char* path)
{
    if (!path || !path[0] || !control) return nullptr;
    // Makes a relative path comparable with the full paths the documents hold.
    OpenDocumentSearch search = {GetFullPath(TQString(path)), nullptr};
    if (search.full.length <= 0) return nullptr;
    // The enumeration finishes before the call returns, so the callback may write into this local
    // struct.
    EnumChildWindows(control, FindDocumentChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Memory is relieved first, then an open copy is looked for, and only then is the file loaded. If
// the file is already open its window is brought forward and the loader argument plays no part.
int32_t MainWindow::OpenDocumentByPath(const char* path, int32_t loader)
{
    if (!FreeMemory(true)) return kErrorMemoryLimit;
    if (!path || !path[0]) return kErrorReadFailed;
    if (DocumentWindow* open = FindOpenDocument(path)) {
        if (control && open->handle) SendMessageW(control, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(open->handle), 0);
        if (open->handle) SetFocus(open->handle);
        return kCommandDone;
    }
    // Must be read before the new window is made, because afterwards the active document may be
    // the new one.
    const bool hadActive = GetActiveDocumentWindow() != nullptr;
    // Preset so that a failure which leaves the code untouched is still reported as a read
    // failure.
    int32_t error = kErrorReadFailed;
    TQWin32MDIDocumentCreateInfo* info = OpenDocumentInfo(&error, path, loader);
    if (!info) {
        WriteLog("[MainWindow::OpenDocumentByPath]開けませんでした(エラー%d): %s\n", static_cast<int>(error), path);
        return error;
    }
    return ShowDocumentWindow(info, hadActive, true, kErrorReadFailed);
}

void MainWindow::StartBatchConversion(const TQArray<TQString>& files)
{
    RunBatchConversion(this, files);
}

// Appends to the batch without clearing it, so several dropped folders and loose files can gather
// in one list.
void MainWindow::AddFolderToBatch(const std::wstring& folder, TQArray<TQString>* batch)
{
    TQArray<TQString> files;
    ListDroppedFolder(folder, &files);
    for (int32_t k = 0; k < files.GetCount(); ++k) {
        TQString file = files[k];
        if (file.NullTerminate() && FindLoader(file.data, -1)) batch->Add(file);
    }
}

int32_t MainWindow::ConvertFolder()
{
    char chosen[kPathBufferBytes] = {};
    if (!GetShellDialogCalls().chooseFolder(chosen, handle, "一括変換するフォルダ") || !chosen[0]) return kCommandDone;
    // With -1 as input length the count includes the terminator: a four-character path gives 5, an
    // empty one 1, and a failed conversion 0.
    const int length = MultiByteToWideChar(932, 0, chosen, -1, nullptr, 0);
    if (length <= 1) return kCommandDone;
    std::vector<wchar_t> wide(static_cast<size_t>(length), 0);
    MultiByteToWideChar(932, 0, chosen, -1, wide.data(), length);
    TQArray<TQString> batch;
    AddFolderToBatch(std::wstring(wide.data()), &batch);
    if (batch.GetCount() > 0) StartBatchConversion(batch);
    return kCommandDone;
}

// ---- dropped files ---------------------------------------------------------------------------

int32_t MainWindow::OnDropFiles(HWND hwnd, WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    SetForegroundWindow(hwnd);
    // The names as the shell has them (UTF-16): a name outside the ANSI code
    // page would come back from the narrow call as another path.
    std::vector<std::wstring> items;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length excludes the terminator, so a name of 12 characters needs a buffer of 13.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<wchar_t> name(static_cast<size_t>(length) + 1, 0);
        if (length > 0 && DragQueryFileW(drop, i, name.data(), length + 1) > 0) {
            items.emplace_back(name.data());
        } else {
            // An unreadable name keeps an empty place, so items.size() still equals the number of
            // dropped items, which later decides between opening and batch conversion.
            items.emplace_back();
        }
    }
    // Releases the drop's memory, so the names must have been copied out before this point.
    DragFinish(drop);

    TQArray<TQString> batch;
    std::wstring refused;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::wstring& item = items[i];
        if (item.empty()) continue;
        const DWORD attributes = GetFileAttributesW(item.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            AddFolderToBatch(item, &batch);
            continue;
        }
        TQString path;
        const int32_t converted = ToShiftJisPath(item, &path);
        if (converted == kPathTooLong && items.size() == 1) {
            // Too long to be opened: the file cannot be read.
            errors.SetDetail(ShowableName(item));
            ShowErrorMessage(kErrorReadFailed);
            continue;
        }
        if (converted != kPathConverted) {
            // Only the first refused name is kept, giving one message after the loop however many
            // names were refused.
            if (converted == kPathNoShiftJis && refused.empty()) refused = item;
            WriteLog("[MainWindow::OnDropFiles]扱えないファイル名のため開きません。\n");
            continue;
        }
        // A lone file is opened without the FindLoader test, so OpenFileAndReport deals with an
        // unknown format. The test counts all dropped items: one file dropped with one folder goes
        // to the batch.
        if (items.size() == 1) {
            path.NullTerminate();
            OpenFileAndReport(path.data);
        } else if (path.NullTerminate() && FindLoader(path.data, -1)) {
            batch.Add(path);
        }
    }
    if (!refused.empty()) {
        TQString name = ShowableName(refused);
        name.NullTerminate();
        TQString text = FormatString("ファイル名に扱えない文字が含まれているため開けません。\n\n%s\n", name.data ? name.data : "");
        if (text.NullTerminate()) ShowMessageBox(this, true, text.data, "エラー", -999, 0, nullptr, nullptr, 1);
    }
    if (batch.GetCount() > 0) StartBatchConversion(batch);
    return 0;
}
