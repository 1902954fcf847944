// Text helpers of the common dialogs; see TQWin32FileDialog.h.
#include "core/io/TQWin32FileDialog.h"

#include <string.h>

#include "core/io/TQFile.h"
#include "core/text/TQStringUtil.h"

namespace {

const int32_t kPathBuffer = 260;
// Name plus extension must stay below this (room for the dot and zero).
const int32_t kNameWithExtensionLimit = 258;

} // namespace

const char* const kFolderDialogPlaceholder = "フォルダを選択";

bool BuildTabDialogFilter(char* filter, int32_t size, const char* description, const char* extension)
{
    if (!filter || size < 2) return false;
    memset(filter, 0, static_cast<size_t>(size));
    if (!description || !extension) return false;
    const TQString entry = FormatString("%s(*.%s)", description, extension);
    const TQString pattern = FormatString("*.%s", extension);
    // entry, zero, pattern, zero, final zero.
    if (entry.length + 1 + pattern.length + 2 > size) return false;
    memcpy(filter, entry.data, static_cast<size_t>(entry.length));
    memcpy(filter + entry.length + 1, pattern.data, static_cast<size_t>(pattern.length));
    return true;
}

bool ReplaceFileNameExtension(char* name, const char* extension)
{
    if (!name || !extension) return false;
    const char* end = static_cast<const char*>(memchr(name, 0, kPathBuffer));
    if (!end) return false;
    int32_t length = static_cast<int32_t>(end - name);
    // Walk back from the end: a '.' cuts there; a '\' or the first byte ends
    // the walk without cutting.
    for (int32_t i = length - 1; i > 0; --i) {
        const int32_t found = FindCharInSet(name, ".\\", i);
        if (found == 0) {
            name[i] = 0;
            length = i;
            break;
        }
        if (found == 1) break;
    }
    const int32_t extensionLength = static_cast<int32_t>(strlen(extension));
    if (length + extensionLength >= kNameWithExtensionLimit) return length != static_cast<int32_t>(end - name);
    name[length] = '.';
    memcpy(name + length + 1, extension, static_cast<size_t>(extensionLength) + 1);
    return true;
}

bool ResolveFolderDialogResult(char* path, const char* returned)
{
    if (!path || !returned) return false;
    const TQString full(returned);
    const TQString last = GetPathFileName(full);
    const TQString result = last == TQString(kFolderDialogPlaceholder) ? GetPathDirectory(full) : full;
    result.CopyTo(path, kPathBuffer);
    if (result.length >= kPathBuffer) return false;
    return AddTrailingBackslashInPlace(path, kPathBuffer);
}
