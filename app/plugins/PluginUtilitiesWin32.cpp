// The host utility functions (see PluginUtilitiesWin32.h).
#include "app/plugins/PluginUtilitiesWin32.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <new>

#include "app/MainWindow.h"
#include "app/plugins/PluginHost.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentWindow.h"

namespace {

// Set by InstallPluginUtilities and cleared by RemovePluginUtilities. Run compares the calling
// thread with it to choose between a direct Execute and a sent message; while it is 0, Run refuses
// on every thread and the call keeps its zeroed answer.
DWORD interfaceThread = 0;

// The call another thread waits for: one at a time (sendLock), named by a
// token that the sent message carries, so that a message of the same
// number from anywhere else runs nothing.
std::mutex sendLock;
// Points at a UtilityCall on the waiting thread's stack, so it may be used only while that thread
// is blocked inside SendMessageW.
std::atomic<void*> pendingCall{nullptr};
// 0 means that nothing is pending; Run never sends 0 as a token.
std::atomic<uint32_t> pendingToken{0};
// Changed only while sendLock is held, so it needs no atomic of its own.
uint32_t tokenCounter = 0;

// Selects the case in Execute, and with it which fields of UtilityCall are read.
enum UtilityKind : int32_t {
    kGetDocumentImage,
    kChooseOpenFiles,
    kChooseSavePath,
    kListOpenDocuments,
    kGetWorkFolder,
};

// One call and its answer, carried to the user-interface thread.
struct UtilityCall {
    // The path, owner and buffer are borrowed from the library and stay valid because its call
    // does not return before the answer is in. kGetWorkFolder answers through ok, the other kinds
    // through result.
    UtilityKind kind;
    const char* path;
    HWND owner;
    int32_t multiple;
    char* buffer;
    int32_t size;
    PluginUtilityResult* result;
    bool ok;
};

// A result record over a copy of the bytes in a zero-filled fixed global
// block (at least one byte); null when memory is refused.
PluginUtilityResult* MakeResult(int32_t first, int32_t second, const void* bytes, size_t length)
{
    PluginUtilityResult* result = new (std::nothrow) PluginUtilityResult();
    if (!result) return nullptr;
    // With GMEM_FIXED the returned handle is the memory's address itself, so the block is stored
    // and filled without GlobalLock.
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, length > 0 ? length : 1);
    if (!block) {
        delete result;
        return nullptr;
    }
    if (bytes && length > 0) memcpy(block, bytes, length);
    result->first = first;
    result->second = second;
    result->block = block;
    return result;
}

// The strings packed into one block, with first as their count. A join without bytes gives null,
// which is why OpenDocuments answers an empty list by itself.
PluginUtilityResult* JoinedResult(int32_t first, int32_t second, const TQArray<TQString>& strings)
{
    const TQString joined = JoinAsMultiString(strings.GetData(), strings.GetCount());
    if (joined.GetLength() <= 0 || !joined.GetData()) return nullptr;
    return MakeResult(first, second, joined.GetData(), static_cast<size_t>(joined.GetLength()));
}

// The composite of a document as {width, height, pixels}.
PluginUtilityResult* DocumentImage(MainWindow* frame, const char* path)
{
    // An open document is used as it stands, in its current state; only a path that is not open is
    // read from disk, and a failed read ends as a null answer.
    DocumentWindow* document = path && path[0] ? frame->FindOpenDocument(path) : nullptr;
    DocumentWindow* opened = nullptr;
    if (!document) {
        if (!path || !path[0]) return nullptr;
        int32_t error = 0;
        opened = frame->LoadDocument(&error, path, -1, true);
        document = opened;
    }
    PluginUtilityResult* result = nullptr;
    if (document && document->compositeBuffer && document->width > 0 && document->height > 0) {
        // Widened before multiplying: 70000 x 70000 is 4.9 billion pixels, already past the
        // 4294967295 that a 32-bit size_t holds. The positive checks above keep a negative size
        // from turning into a huge one here.
        const uint64_t bytes =
            static_cast<uint64_t>(document->width) * static_cast<uint64_t>(document->height) * sizeof(TQColor64);
        if (bytes <= SIZE_MAX) {
            result = MakeResult(document->width, document->height, document->compositeBuffer,
                                static_cast<size_t>(bytes));
        }
    }
    // Only a document loaded for this call is deleted; for one that was already open the pointer
    // is null and nothing happens. MakeResult has copied the pixels by now.
    delete opened;
    return result;
}

PluginUtilityResult* OpenFiles(MainWindow* frame, HWND owner, int32_t multiple)
{
    // The caller's window owns the dialog (a window of the library's own).
    TQWin32Window holder(frame->instance);
    holder.handle = owner;
    TQWin32Window* ownerWindow = owner ? &holder : nullptr;
    TQArray<TQString> paths;
    int32_t loader = -1;
    if (multiple) {
        const bool chosen = frame->ChooseOpenFiles(&paths, &loader, nullptr, ownerWindow);
        // The window belongs to the caller, so the borrowed handle is taken out before holder is
        // destroyed, on every way out.
        holder.handle = nullptr;
        if (!chosen || paths.GetCount() == 0) return nullptr;
    } else {
        char path[260] = {};
        const bool chosen = frame->ChooseOpenFile(path, &loader, nullptr, ownerWindow);
        holder.handle = nullptr;
        if (!chosen || !path[0] || paths.Add(TQString(path)) < 0) return nullptr;
    }
    // The -1 stands where OpenDocuments gives the active index: a choice of files has none.
    return JoinedResult(paths.GetCount(), -1, paths);
}

PluginUtilityResult* SavePath(MainWindow* frame, HWND owner)
{
    TQWin32Window holder(frame->instance);
    holder.handle = owner;
    char path[260] = {};
    int32_t saver = -1;
    const bool chosen = frame->ChooseSavePath(nullptr, path, &saver, nullptr, owner ? &holder : nullptr);
    holder.handle = nullptr;
    if (!chosen || !path[0]) return nullptr;
    // The terminating zero is copied too: an 8-character path makes a 9-byte block.
    return MakeResult(1, -1, path, strlen(path) + 1);
}

PluginUtilityResult* OpenDocuments(MainWindow* frame)
{
    DocumentWindow* active = frame->GetActiveDocumentWindow();
    const int32_t count = frame->GetDocumentCount();
    TQArray<TQString> paths;
    int32_t activeIndex = 0;
    for (int32_t i = 0; i < count; ++i) {
        DocumentWindow* document = frame->GetDocument(i);
        if (!document) continue;
        // The index counts listed paths, not frame positions: if document 0 is null and document 2
        // is active, the answer is 1. It stays 0 when no listed document is the active one.
        if (document == active) activeIndex = paths.GetCount();
        if (paths.Add(document->filePath.IsEmpty() ? TQString("無題") : document->filePath) < 0) return nullptr;
    }
    if (paths.GetCount() == 0) {
        // No document: the block holds the final zero alone.
        return MakeResult(0, 0, nullptr, 1);
    }
    return JoinedResult(paths.GetCount(), activeIndex, paths);
}

bool WorkFolder(MainWindow* frame, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return false;
    TQString folder = frame->GetWorkFolderBase();
    const int32_t length = folder.GetLength();
    // The terminator needs a byte as well: a folder of 10 bytes takes a size of at least 11. On
    // refusal the buffer is left untouched.
    if (length < 0 || length >= size) return false;
    if (length > 0) memcpy(buffer, folder.GetData(), static_cast<size_t>(length));
    buffer[length] = '\0';
    return true;
}

void Execute(UtilityCall& call)
{
    MainWindow* frame = GetMainWindow();
    // The call's zeroed result and ok then stand as the refusal.
    if (!frame) return;
    switch (call.kind) {
    case kGetDocumentImage:
        call.result = DocumentImage(frame, call.path);
        break;
    case kChooseOpenFiles:
        call.result = OpenFiles(frame, call.owner, call.multiple);
        break;
    case kChooseSavePath:
        call.result = SavePath(frame, call.owner);
        break;
    case kListOpenDocuments:
        call.result = OpenDocuments(frame);
        break;
    case kGetWorkFolder:
        call.ok = WorkFolder(frame, call.buffer, call.size);
        break;
    }
}

// Runs the call on the user-interface thread: here when this is it, else
// sent to the frame (the sending thread waits for the answer); refused when
// there is no frame to send it to.
void Run(UtilityCall& call)
{
    // This path takes no sendLock, so the user-interface thread never waits for a worker that is
    // itself waiting for it.
    if (interfaceThread != 0 && GetCurrentThreadId() == interfaceThread) {
        Execute(call);
        return;
    }
    MainWindow* frame = GetMainWindow();
    if (!frame || !frame->handle || interfaceThread == 0) return;
    std::lock_guard<std::mutex> lock(sendLock);
    // The products wrap modulo 2^32, which is harmless: the token only has to differ from call to
    // call, and the counter and the call's address help when the tick count has not moved.
    uint32_t token = (GetTickCount() * 2654435761u) ^ (++tokenCounter * 40503u) ^
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&call));
    if (token == 0) token = 1;
    // The call is stored before its token, so a handler that sees the token match also finds the
    // call.
    pendingCall.store(&call);
    pendingToken.store(token);
    SendMessageW(frame->handle, kPluginUtilityMessage, 0, static_cast<LPARAM>(token));
    // Cleared even if the message was never handled, so no pointer to this stack frame outlives
    // the call.
    pendingToken.store(0);
    pendingCall.store(nullptr);
}

UtilityCall NewCall(UtilityKind kind)
{
    // Zeroing everything makes null and false the answer unless Execute fills one in.
    UtilityCall call = {};
    call.kind = kind;
    return call;
}

PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL GetDocumentImage(const char* path)
{
    UtilityCall call = NewCall(kGetDocumentImage);
    call.path = path;
    Run(call);
    return call.result;
}

void TQ_PLUGIN_UTILITY_CALL FreeResult(PluginUtilityResult* result)
{
    // Only the host's memory: safe on any thread.
    if (!result) return;
    // Undoes MakeResult: GlobalFree for the block, delete for the record, which came from this
    // module's new.
    if (result->block) GlobalFree(result->block);
    delete result;
}

PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL ChooseOpenFiles(PluginWindow owner, int32_t multiple)
{
    UtilityCall call = NewCall(kChooseOpenFiles);
    call.owner = static_cast<HWND>(owner);
    call.multiple = multiple;
    Run(call);
    return call.result;
}

PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL ChooseSavePath(PluginWindow owner)
{
    UtilityCall call = NewCall(kChooseSavePath);
    call.owner = static_cast<HWND>(owner);
    Run(call);
    return call.result;
}

PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL ListOpenDocuments(void)
{
    UtilityCall call = NewCall(kListOpenDocuments);
    Run(call);
    return call.result;
}

PluginBool TQ_PLUGIN_UTILITY_CALL GetWorkFolder(char* buffer, int32_t size)
{
    UtilityCall call = NewCall(kGetWorkFolder);
    call.buffer = buffer;
    call.size = size;
    Run(call);
    return call.ok ? 1 : 0;
}

// The entries are positional and must follow the member order of PluginUtility; FreeResult fills
// two of the slots.
const PluginUtility kUtilities = {
    sizeof(PluginUtility), GetDocumentImage, FreeResult, ChooseOpenFiles, ChooseSavePath, ListOpenDocuments,
    FreeResult,            GetWorkFolder,
};

} // namespace

void InstallPluginUtilities()
{
    // Recorded before the table is handed out, so that a call made right afterwards already finds
    // its thread.
    interfaceThread = GetCurrentThreadId();
    SetPluginHostUtilities(&kUtilities);
}

void RemovePluginUtilities()
{
    // A table that someone else has installed since is left in place.
    if (GetPluginHostUtilities() == &kUtilities) SetPluginHostUtilities(nullptr);
    interfaceThread = 0;
}

bool HandlePluginUtilityMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message != kPluginUtilityMessage) return false;
    const uint32_t token = static_cast<uint32_t>(lParam);
    // A stale or foreign token still counts as handled, but runs nothing.
    if (token == 0 || token != pendingToken.load()) return true;
    // Token and call are both taken before Execute, so a repeat of the message, for instance while
    // a dialog pumps messages, cannot run the call twice.
    pendingToken.store(0);
    void* call = pendingCall.exchange(nullptr);
    if (call) Execute(*static_cast<UtilityCall*>(call));
    return true;
}
