// The names of a document's work folder (WorkFolderName.h).
#include "docwindow/geometry/WorkFolderName.h"

#include "core/TQCrc32.h"

namespace {

// Whether the text ends with a path separator, walking from its start so
// that the second byte of a Shift-JIS character is never taken for one.
bool EndsWithSeparator(const TQString& text)
{
    bool separator = false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data);
    for (int32_t i = 0; bytes && i < text.length;) {
        if (IsShiftJisLeadByte(bytes[i]) && i + 1 < text.length) {
            separator = false;
            i += 2;
        } else {
            separator = bytes[i] == '\\' || bytes[i] == '/';
            ++i;
        }
    }
    return separator;
}

} // namespace

TQString FormatWorkFolderStamp(const SYSTEMTIME& time)
{
    return FormatString("%04d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                        time.wMinute, time.wSecond);
}

uint32_t WorkFolderKeyCrc(const TQString& stamp, int32_t attempt)
{
    const TQString attemptText = FormatString("%02x", static_cast<unsigned int>(attempt & 0xFF));
    uint32_t crc = UpdateCrc32(0xFFFFFFFFu, stamp.data, stamp.data ? static_cast<size_t>(stamp.length) : 0);
    crc = UpdateCrc32(crc, attemptText.data, attemptText.data ? static_cast<size_t>(attemptText.length) : 0);
    return ~crc;
}

TQString JoinWorkFolderName(const TQString& base, uint32_t crc)
{
    TQString copy(base);
    if (!copy.NullTerminate()) return TQString();
    const char* text = copy.data ? copy.data : "";
    const char* separator = copy.length == 0 || EndsWithSeparator(copy) ? "" : "\\";
    return FormatString("%s%s%08x", text, separator, static_cast<unsigned int>(crc));
}
