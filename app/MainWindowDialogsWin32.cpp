// MainWindow: the open and save dialogs over the registered formats (see
// MainWindow.h). The dialogs themselves are the class library's common
// dialogs, reached through the shell's dialog table (ShellDialogsWin32.h).
#include "app/MainWindow.h"

#include <string.h>

#include <vector>

#include "app/FileFormats.h"
#include "app/ShellDialogsWin32.h"
#include "core/io/TQWin32FileDialog.h"
#include "docwindow/DocumentWindow.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// A message about the chosen path ("%s" is the path), answered with OK.
void ShowPathMessage(TQWin32Window* owner, const char* format, const char* path)
{
    // The message is dropped without notice when the text can't be terminated, so callers must not
    // depend on it having been shown.
    TQString text = FormatString(format, path);
    if (text.NullTerminate() && text.data) ShowMessageBox(owner, true, text.data, "エラー", -999, 0, nullptr, nullptr, 1);
}

} // namespace

// Falls back to the frame's own handle when no owner is given or the owner has no window yet.
HWND MainWindow::OwnerHandle(TQWin32Window* owner)
{
    return owner && owner->handle ? owner->handle : handle;
}

// Either output may be null. The count is what the callers use to translate between loader indexes
// and the dialog's 1-based filter positions.
void MainWindow::BuildOpenFilter(TQString* filter, int32_t* count)
{
    int32_t entries = 0;
    const TQString text = BuildOpenFilterText(loaders, &entries);
    if (filter) *filter = text;
    if (count) *count = entries;
}

// The path buffer must hold at least kPathBufferBytes, as its last byte is written here. The
// loader is read as the preselection and replaced only when a file is chosen; a cancel leaves it
// alone.
bool MainWindow::ChooseOpenFile(char* path, int32_t* loader, const char* initialFolder, TQWin32Window* owner)
{
    if (!path) return false;
    TQString filter;
    int32_t count = 0;
    BuildOpenFilter(&filter, &count);
    if (count <= 0 || !filter.NullTerminate()) return false;
    const int32_t start = loader ? *loader : -1;
    // With 5 loaders, loader 2 selects filter 3, while -1 or 7 selects filter 6, the position
    // after the loaders' own.
    int32_t index = start < 0 || start >= count ? count + 1 : start + 1;
    EnableOwned(false, nullptr);
    const bool chosen =
        GetShellDialogCalls().openFile(path, "画像を開く", &index, filter.data, nullptr, initialFolder, OwnerHandle(owner));
    // Runs before the result is tested, so that a cancel enables the owned windows again too.
    EnableOwned(true, nullptr);
    if (!chosen) return false;
    path[kPathBufferBytes - 1] = 0;
    // The reverse step: with 5 loaders, filter 3 gives loader 2, and filter 6 or 0 gives -1,
    // meaning no particular loader.
    if (loader) *loader = index - 1 >= 0 && index - 1 < count ? index - 1 : -1;
    return true;
}

// The list is emptied first, so a cancel or failure doesn't leave earlier paths in it. True means
// the dialog was accepted and at least one path came out of it.
bool MainWindow::ChooseOpenFiles(TQArray<TQString>* paths, int32_t* loader, const char* initialFolder,
                                 TQWin32Window* owner)
{
    if (!paths) return false;
    paths->SetSize(0);
    TQString filter;
    int32_t count = 0;
    BuildOpenFilter(&filter, &count);
    if (count <= 0 || !filter.NullTerminate()) return false;
    // GMEM_FIXED makes the handle itself the address, which permits the cast below; the zero fill
    // hands the dialog an empty name.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kOpenImagesBufferBytes);
    if (!block) return false;
    char* buffer = static_cast<char*>(block);
    const int32_t start = loader ? *loader : -1;
    int32_t index = start < 0 || start >= count ? count + 1 : start + 1;
    EnableOwned(false, nullptr);
    const bool chosen = GetShellDialogCalls().openImages(buffer, &index, filter.data, initialFolder, OwnerHandle(owner));
    EnableOwned(true, nullptr);
    if (chosen) {
        if (loader) *loader = index - 1 >= 0 && index - 1 < count ? index - 1 : -1;
        // The result always ends with its empty string inside the buffer.
        buffer[kOpenImagesBufferBytes - 2] = 0;
        buffer[kOpenImagesBufferBytes - 1] = 0;
        SplitMultiSelectResult(buffer, kOpenImagesBufferBytes, paths);
    }
    // Reached on a cancel as well; the split above reads the block, so it can't be freed earlier.
    GlobalFree(block);
    return chosen && paths->GetCount() > 0;
}

// The path must hold a string on entry, possibly empty: its extension goes into the filter's
// making. Path and saver are updated on each accepted round, so they may have changed even when a
// later cancel returns false.
bool MainWindow::ChooseSavePath(DocumentWindow* document, char* path, int32_t* saver, const char* initialFolder,
                                TQWin32Window* owner)
{
    if (!path) return false;
    path[kPathBufferBytes - 1] = 0;
    int32_t chosenSaver = saver ? *saver : -1;
    const TQString extension = path[0] ? GetPathExtension(TQString(path)) : TQString();
    TQArray<TQString> firstExtensions;
    int32_t count = 0;
    TQString filter = BuildSaveFilterText(savers, extension, &chosenSaver, &firstExtensions, &count);
    if (count <= 0 || !filter.NullTerminate()) return false;
    if (chosenSaver >= count) chosenSaver = -1;
    TQWin32Window* box = owner ? owner : this;

    // Each refusal reopens the dialog with the name and type of the last round. The way out is a
    // cancel or a name that passes the checks below.
    for (;;) {
        int32_t index = chosenSaver < 0 ? 1 : chosenSaver + 1;
        EnableOwned(false, nullptr);
        // OFN_OVERWRITEPROMPT is left out because the overwrite question is asked below, once the
        // extension is settled.
        const bool accepted = GetShellDialogCalls().saveFile(path, "画像を保存", &index, filter.data, nullptr,
                                                             initialFolder, OwnerHandle(owner),
                                                             OFN_EXPLORER | OFN_HIDEREADONLY, &firstExtensions);
        EnableOwned(true, nullptr);
        if (!accepted) return false;
        path[kPathBufferBytes - 1] = 0;
        // Unlike the open dialogs, an unknown filter falls back to the first saver, not to -1.
        chosenSaver = index - 1 >= 0 && index - 1 < count ? index - 1 : 0;
        // A name typed with another type's extension is written in that
        // type (the file is read back by its extension).
        chosenSaver = SaverForSaveName(savers, TQString(path), chosenSaver);
        if (saver) *saver = chosenSaver;
        if (chosenSaver < firstExtensions.GetCount()) AppendDefaultExtension(path, firstExtensions[chosenSaver]);
        // Without a document the name is returned as it is, with no folder, open-document or
        // overwrite check.
        if (!document) return true;

        const DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) return true;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            ShowPathMessage(box, "「%s」はフォルダです。\n書き込みはできません。", path);
            continue;
        }
        // The document's own file passes this test and goes on to the overwrite question.
        DocumentWindow* shown = FindOpenDocument(path);
        if (shown && shown != document) {
            ShowPathMessage(box, "「%s」は既に開いています。\n書き込みはできません。", path);
            continue;
        }
        TQString question = FormatString("「%s」は既に存在します。\n上書きしますか？", path);
        // If the question can't be built, the dialog comes back; an existing file isn't accepted
        // unasked.
        if (!question.NullTerminate()) continue;
        // "いいえ" is the default button.
        if (ShowMessageBox(box, true, question.data, "上書きの確認", -997, 2, nullptr, nullptr, 2) == 6) return true;
    }
}
