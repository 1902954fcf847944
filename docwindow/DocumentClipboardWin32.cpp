// The Windows clipboard as documents use it (DocumentClipboard.h).
#include "docwindow/DocumentClipboard.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/ShellServices.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

DocumentClipboardSetFunction& SetFunction()
{
    static DocumentClipboardSetFunction function = nullptr;
    return function;
}

HANDLE SetData(UINT format, HANDLE data)
{
    DocumentClipboardSetFunction f = SetFunction();
    return f ? f(format, data) : SetClipboardData(format, data);
}

// A message-only window that owns the clipboard for documents without a
// shell (EmptyClipboard with no owner would make every set fail).
HWND OwnWindow()
{
    static HWND window = nullptr;
    if (window && IsWindow(window)) return window;
    static const wchar_t kClass[] = L"TQDocumentClipboardOwner";
    WNDCLASSW wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    window = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return window;
}

// Opens the clipboard, retrying briefly while another program holds it.
bool Open(HWND owner)
{
    for (int32_t attempt = 0; attempt < 5; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

UINT FirstFormat()
{
    UINT formats[2] = {GetDocumentClipboardFormat(), CF_DIB};
    const int32_t first = GetPriorityClipboardFormat(formats, 2);
    return first > 0 ? static_cast<UINT>(first) : 0;
}

} // namespace

UINT GetDocumentClipboardFormat()
{
    static UINT format = 0;
    if (!format) format = RegisterClipboardFormatA("tequo2 clipboard data");
    return format;
}

void SetDocumentClipboardSetFunction(DocumentClipboardSetFunction function)
{
    SetFunction() = function;
}

bool CommitDocumentClipboard(HWND owner, HGLOBAL block, int32_t format)
{
    if (!block) return false;
    const UINT id = format < 0 ? GetDocumentClipboardFormat() : static_cast<UINT>(format);
    if (!owner) owner = OwnWindow();
    if (!id || !Open(owner)) {
        WriteLog("[CommitDocumentClipboard]クリップボードを開けませんでした。\n");
        GlobalFree(block);
        return false;
    }
    if (!EmptyClipboard()) {
        CloseClipboard();
        GlobalFree(block);
        WriteLog("[CommitDocumentClipboard]クリップボードを空にできませんでした。\n");
        return false;
    }
    // The clipboard takes the block only when the set succeeds; a refused
    // set leaves it with the writer.
    const bool taken = SetData(id, block) != nullptr;
    CloseClipboard();
    if (!taken) {
        GlobalFree(block);
        WriteLog("[CommitDocumentClipboard]クリップボードにデータを置けませんでした。\n");
        return false;
    }
    return true;
}

int32_t PeekDocumentClipboardKind(HWND owner)
{
    const UINT format = FirstFormat();
    if (format == CF_DIB) return 7;
    if (!format || format != GetDocumentClipboardFormat()) return 0;
    if (!owner) owner = OwnWindow();
    if (!Open(owner)) return 0;
    int32_t kind = 0;
    HANDLE data = GetClipboardData(format);
    if (data && GlobalSize(data) >= 8) {
        const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(data));
        if (p) {
            int32_t value;
            memcpy(&value, p, 4);
            if (value >= 1 && value <= 6) kind = value;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return kind;
}

bool IsDocumentClipboardAvailable()
{
    return IsClipboardFormatAvailable(GetDocumentClipboardFormat()) || IsClipboardFormatAvailable(CF_DIB);
}

DocumentClipboardCopy::~DocumentClipboardCopy()
{
    Free();
}

void DocumentClipboardCopy::Free()
{
    if (bytes) GlobalFree(bytes);
    bytes = nullptr;
    size = 0;
    format = 0;
}

bool DocumentClipboardCopy::Take(HWND owner)
{
    Free();
    const UINT first = FirstFormat();
    if (!first) return false;
    if (!owner) owner = OwnWindow();
    if (!Open(owner)) return false;
    HANDLE data = GetClipboardData(first);
    const SIZE_T n = data ? GlobalSize(data) : 0;
    if (n > 0) {
        const void* source = GlobalLock(data);
        if (source) {
            bytes = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, n));
            if (bytes) {
                memcpy(bytes, source, n);
                size = n;
                format = first;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes != nullptr;
}

int32_t CopyBitmapToClipboard(TQBitmap* bitmap, ShellServices* shell)
{
    if (!shell) shell = GetShellServices();
    TQMemoryFile file;
    const bool written = bitmap && file.Create(8192, false) && bitmap->WriteDib(&file) && !file.HasWriteFailed();
    delete bitmap;
    if (!written || file.GetSize() <= 0) return 2;
    const size_t size = static_cast<size_t>(file.GetSize());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    if (!block) return 5;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return 5;
    }
    memcpy(p, file.GetBuffer(), size);
    GlobalUnlock(block);
    return shell->CommitClipboard(block, CF_DIB) ? 0 : 5;
}
