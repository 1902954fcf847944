// DocumentWindow: pending edits, the work folder and the memory guard.
//
// The work folder receives the pixels of layers paged out while the
// program heap is over the memory limit of the preferences. Its name comes
// from a time stamp and a try number (geometry/WorkFolderName.h), joined to
// the base folder with a separator; it is created exclusively, so a name
// that someone else made in between is never taken over (its files would
// be deleted with the document's).
//
// The memory guard runs on the interface thread and, inside the stroke's
// composites, on the stroke worker. There it only pages out layers of this
// document that are already composited: no memory relief through the main
// window, no folder creation, no message; a stroke that starts near the
// limit makes the folder first, on the interface thread. A background
// document that a worker built and uses alone (a batch run's) pages its
// layers out on that worker into a folder of its own, made there without
// a message; it never asks the main window for memory either, since the
// relief works on the interface thread's documents.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"
#include "document/LayerObject.h"
#include "docwindow/geometry/WorkFolderName.h"
#include "win32/TQWin32MessageBox.h"

namespace {

void SystemLocalTime(SYSTEMTIME& now)
{
    GetLocalTime(&now);
}

DocumentWindow::WorkFolderClock workFolderClock = &SystemLocalTime;

// The base of the work folders: the shell's (the preferences' temporary
// folder), else the system's temporary folder.
TQString WorkFolderBase(ShellServices* shell)
{
    TQString base;
    shell->GetWorkFolderBase(base);
    if (!base.IsEmpty()) return base;
    return QueryPath(&GetTempDirectory);
}

// Creates the folder when it does not exist yet; false when it exists
// already (whoever made it) or cannot be made. Missing parents are made.
enum class FolderResult { Created, Taken, Failed };

FolderResult CreateFolderExclusively(TQString path)
{
    if (!path.NullTerminate() || !path.data) return FolderResult::Failed;
    if (CreateDirectoryA(path.data, nullptr)) return FolderResult::Created;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return FolderResult::Taken;
    if (error != ERROR_PATH_NOT_FOUND) return FolderResult::Failed;
    // The base itself is missing: make it, then try the name once more.
    if (!CreateFolderTree(GetParentPath(path))) return FolderResult::Failed;
    if (CreateDirectoryA(path.data, nullptr)) return FolderResult::Created;
    const DWORD again = GetLastError();
    return again == ERROR_ALREADY_EXISTS || again == ERROR_FILE_EXISTS ? FolderResult::Taken : FolderResult::Failed;
}

} // namespace

void DocumentWindow::SetWorkFolderClock(WorkFolderClock clock)
{
    workFolderClock = clock ? clock : &SystemLocalTime;
}

bool DocumentWindow::FinishPendingEdits()
{
    // A failed commit keeps the floating region and its pending step: the
    // caller stops, and nothing after it runs on a half-finished edit.
    if (IsTransformShown() && !CommitTransform()) return false;
    EndTextEdit(false);
    HidePathOverlays(true);
    EndLayerObjectTool(true);
    return true;
}

bool DocumentWindow::CreateWorkFolder()
{
    if (!workFolder.IsEmpty()) return true;
    const TQString base = WorkFolderBase(shell);
    SYSTEMTIME now;
    memset(&now, 0, sizeof(now));
    workFolderClock(now);
    const TQString stamp = FormatWorkFolderStamp(now);
    bool made = false;
    if (!base.IsEmpty() && !stamp.IsEmpty()) {
        for (int32_t attempt = 0; attempt < kWorkFolderTries; ++attempt) {
            const TQString candidate = JoinWorkFolderName(base, WorkFolderKeyCrc(stamp, attempt));
            if (candidate.IsEmpty()) break;
            const FolderResult result = CreateFolderExclusively(candidate);
            if (result == FolderResult::Created) {
                workFolder = candidate;
                made = true;
                break;
            }
            if (result == FolderResult::Failed) break;
        }
    }
    if (!made) {
        WriteLog("[DocumentWindow::CreateWorkFolder]作業用のパスが確保できません。\n");
        // A worker shows no box: its caller reports the failure.
        if (GetCurrentThreadId() == interfaceThread) {
            ShowMessageBox(TQWin32MainWindow, false, "作業用のパスが確保できません。", "エラー", -999, 0, nullptr,
                           nullptr, 2);
        }
        workFolder = TQString();
        return false;
    }
    return true;
}

bool DocumentWindow::IsOverMemoryLimit()
{
    const int64_t limit = shell->GetMemoryLimit();
    return limit > 0 && GetMainHeap()->GetUsedBytes() > limit;
}

bool DocumentWindow::PrepareStrokeMemory()
{
    const int64_t limit = shell->GetMemoryLimit();
    if (limit <= 0 || !workFolder.IsEmpty()) return true;
    if (GetMainHeap()->GetUsedBytes() <= limit - limit / 4) return true;
    return CreateWorkFolder();
}

int32_t DocumentWindow::EnsureMemory(bool& asked, int32_t count, int32_t firstIndex, int32_t layerCount, int32_t,
                                     int32_t skippedIndex, bool onWorker)
{
    if (!IsOverMemoryLimit()) return 0;
    // Whatever the caller says, a call off the interface thread is the
    // worker's. A background document there is the worker's own; any other
    // is shared with the interface thread (the stroke worker's).
    const bool worker = onWorker || GetCurrentThreadId() != interfaceThread;
    const bool shared = worker && !background;

    if (!asked) {
        asked = true;
        // Asked once per operation; the relief may page out other documents
        // and drop undo steps, which only the interface thread may do.
        if (!worker && shell->FreeMemory(this, false) && !IsOverMemoryLimit()) return 0;
    }

    if (workFolder.IsEmpty()) {
        // The stroke worker makes no folder: paging waits for the interface
        // thread.
        if (shared) return 0;
        if (!CreateWorkFolder()) return 17;
    }
    // The stroke worker pages out with its own copy of the name: the
    // document's string is shared with the interface thread, and copies of
    // it count references without a lock.
    const TQString folder = shared ? TQString(workFolder.data, workFolder.length, 0) : workFolder;
    if (folder.IsEmpty()) return 0;

    const int32_t total = layers.GetCount();
    int32_t index = firstIndex < 0 ? 0 : firstIndex;
    if (index > total) index = total;
    int32_t n = count < 0 ? total - index : count;
    if (n > total - index) n = total - index;
    int32_t upTo = layerCount < 0 ? total : layerCount;
    if (upTo > total) upTo = total;

    // A page-out that fails while the heap stays over the limit is a
    // failure of the guard, not a success.
    const auto failed = [this]() { return IsOverMemoryLimit() ? 2 : 0; };

    // First the sub-layers, then the layers' own pixels. On the stroke
    // worker only the range, which the compositor has done already.
    const int32_t subFirst = shared ? index : 0;
    const int32_t subEnd = shared ? index + n : upTo;
    for (int32_t i = subFirst; i < subEnd; ++i) {
        if (i == skippedIndex) continue;
        LayerObject* layer = layers[i];
        if (!layer) continue;
        if (!layer->PageOut(folder, false, true)) return failed();
        if (!IsOverMemoryLimit()) return 0;
    }
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = index + j;
        if (i == skippedIndex) continue;
        LayerObject* layer = layers[i];
        if (!layer) continue;
        if (!layer->PageOut(folder, true, false)) return failed();
        if (!IsOverMemoryLimit()) return 0;
    }
    return IsOverMemoryLimit() ? 2 : 0;
}

TQString DocumentWindow::ReadSidecarIni(TQString text)
{
    if (filePath.IsEmpty()) return text;
    TQString name = TQString::ConcatText(filePath, ".ini");
    if (!name.NullTerminate() || !name.data) return text;
    const DWORD attributes = GetFileAttributesA(name.data);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return text;
    TQWin32File* file = OpenWin32File(name.data, kTQFileShareRead);
    if (!file) return text;
    // Options text only: a few tens of KB at most, read as bytes up to the
    // first zero; a larger file is not an options text and adds nothing.
    const int64_t size = file->GetSize();
    if (size <= 0 || size > kSidecarLimit) {
        if (size > kSidecarLimit) WriteLog("[DocumentWindow::ReadSidecarIni]設定ファイルが大きすぎます。\n");
        file->Close(true);
        delete file;
        return text;
    }
    char buffer[kSidecarLimit];
    memset(buffer, 0, sizeof(buffer));
    const int32_t wanted = static_cast<int32_t>(size);
    const int32_t read = file->ReadBytes(buffer, wanted);
    file->Close(true);
    delete file;
    if (read != wanted) return text;
    const int32_t length = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(read)));
    if (length == 0) return text;
    const TQString options(buffer, length, 0);
    if (text.IsEmpty()) return options;
    return TQString::Concat(text, options);
}
