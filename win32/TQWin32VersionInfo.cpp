// The version resource reader.
#include "win32/TQWin32VersionInfo.h"

#include <string.h>
#include <winver.h>

#include "core/io/TQWin32File.h"

bool TQWin32VersionInfo::Read()
{
    Free();
    TQString path = QueryPath(GetModulePath);
    if (path.IsEmpty() || !path.NullTerminate()) return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.GetData(), &ignored);
    if (size == 0) return false;
    block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!block) return false;
    if (!GetFileVersionInfoA(path.GetData(), 0, size, block)) {
        Free();
        return false;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO)) {
        Free();
        return false;
    }
    fixedInfo = static_cast<VS_FIXEDFILEINFO*>(value);
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &length) || !value || length < 4) {
        Free();
        return false;
    }
    const WORD* pair = static_cast<const WORD*>(value);
    TQString text = FormatString("%04x%04x", pair[0], pair[1]);
    text.CopyTo(language, sizeof(language));
    return true;
}

void TQWin32VersionInfo::GetString(TQString* text, const char* name)
{
    if (!text) return;
    *text = TQString();
    if (!block || !name) return;
    TQString path = FormatString("\\StringFileInfo\\%s\\%s", language, name);
    path.NullTerminate();
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, path.GetData(), &value, &length) || !value || length == 0) return;
    *text = VersionValueText(block, GlobalSize(block), value, length);
}

TQString VersionValueText(const void* block, size_t blockSize, const void* value, uint32_t reportedLength)
{
    if (!value) return TQString();
    // The length VerQueryValueA reports for a text value counts characters
    // (the resource holds UTF-16), not the bytes of its narrow copy: a
    // Shift-JIS value is longer than that. The copy is zero-terminated
    // inside the block; its end bounds the search.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t at = reinterpret_cast<uintptr_t>(value);
    size_t limit = reportedLength;
    if (block && at >= begin && at - begin < blockSize) limit = blockSize - (at - begin);
    const char* bytes = static_cast<const char*>(value);
    size_t length = strnlen(bytes, limit);
    if (length > static_cast<size_t>(INT32_MAX)) length = static_cast<size_t>(INT32_MAX);
    return TQString(bytes, static_cast<int32_t>(length), 0);
}

void TQWin32VersionInfo::Free()
{
    if (block) GlobalFree(block);
    block = nullptr;
    fixedInfo = nullptr;
    language[0] = 0;
}
