// The portable part of the file operations (see FileFormats.h).
#include "app/FileFormats.h"

#include <string.h>

#include "app/SettingsFiles.h"
#include "core/io/TQFile.h"

namespace {

// Turns the extension lists of the registered loaders and savers into dialog filter texts, picks a
// format by extension, and works on the paths that the dialogs return and on the recent lists. The
// filters, the batch lines and the lookups all cut their lists with SplitExtensionList, so they
// agree on what a token is. Registries are walked in registration order and null entries are
// skipped. No state is kept between calls: results go out through return values and the caller's
// arrays. Lengths count bytes, not characters, which matters for Shift_JIS text.
const int32_t kTokenLimit = 259;

// Appends text and its zero byte to a filter string.
void AppendEntry(TQString* filter, const TQString& text)
{
    filter->Append(text);
    // The explicit length 1 is what puts the zero byte into the string; measured as C text the
    // literal would be empty.
    filter->Append(TQString("\0", 1, 0));
}

// "name(patterns)" of a format.
TQString DisplayText(const TQString& name, const TQString& patterns)
{
    // "%s" needs terminated text, so a copy is terminated here; if that fails the name is left out
    // and only "(patterns)" remains.
    TQString nameText(name);
    if (!nameText.NullTerminate()) nameText = TQString();
    TQString text = FormatString("%s(", nameText.data ? nameText.data : "");
    text.Append(patterns);
    text.Append(TQString(")"));
    return text;
}

TQString PatternsOf(const TQString& list)
{
    TQArray<TQString> tokens;
    SplitExtensionList(list, &tokens);
    return JoinExtensionPatterns(tokens);
}

} // namespace

// Tokens are added to what the array already holds; it is not emptied here.
void SplitExtensionList(const TQString& list, TQArray<TQString>* tokens)
{
    if (!tokens || !list.data) return;
    int32_t start = 0;
    // The loop runs one step past the last byte so that the final token, which has no ';' after
    // it, is closed too: in "jpg;jpeg" i = 3 ends "jpg" and i = 8 ends "jpeg". Searching bytewise
    // for ';' works because it cannot be the second byte of a Shift_JIS character.
    for (int32_t i = 0; i <= list.length; ++i) {
        if (i < list.length && list.data[i] != ';') continue;
        const int32_t length = i - start;
        if (length > 0) {
            // A cut never splits a double-byte character.
            int32_t keep = length > kTokenLimit ? kTokenLimit : length;
            // Whether a byte leads a character depends on the bytes before it, so the cut walks
            // from the token's start. With only double-byte characters it stops at 258, as another
            // step of 2 would reach 260.
            if (keep < length) {
                const TQString token = list.Mid(start, length);
                keep = 0;
                while (keep < kTokenLimit) {
                    const int32_t step = IsShiftJisLeadByte(static_cast<uint8_t>(token.data[keep])) ? 2 : 1;
                    if (keep + step > kTokenLimit) break;
                    keep += step;
                }
            }
            tokens->Add(list.Mid(start, keep));
        }
        start = i + 1;
    }
}

TQString JoinExtensionPatterns(const TQArray<TQString>& tokens)
{
    TQString text;
    for (int32_t i = 0; i < tokens.GetCount(); ++i) {
        if (i > 0) text.Append(TQString(";"));
        text.Append(TQString("*."));
        text.Append(tokens[i]);
    }
    return text;
}

// Compares whole tokens, so "jp" does not match a list that holds "jpg".
bool ExtensionListHas(const TQString& list, const TQString& extension)
{
    if (extension.length <= 0) return false;
    TQArray<TQString> tokens;
    SplitExtensionList(list, &tokens);
    for (int32_t i = 0; i < tokens.GetCount(); ++i) {
        if (CompareCharsNoCase(tokens[i].data, tokens[i].length, extension.data, extension.length) == 0) return true;
    }
    return false;
}

TQString BuildOpenFilterText(const TQArray<FileImageLoader*>& loaders, int32_t* count)
{
    TQString filter;
    TQArray<TQString> firsts;
    int32_t entries = 0;
    for (int32_t i = 0; i < loaders.GetCount(); ++i) {
        FileImageLoader* loader = loaders[i];
        if (!loader) continue;
        TQArray<TQString> tokens;
        SplitExtensionList(loader->GetExtensions(), &tokens);
        const TQString patterns = JoinExtensionPatterns(tokens);
        AppendEntry(&filter, DisplayText(loader->GetName(), patterns));
        AppendEntry(&filter, patterns);
        // A loader without extensions still gets its own entry but adds nothing to the all-images
        // patterns.
        if (tokens.GetCount() > 0) firsts.Add(tokens[0]);
        ++entries;
    }
    // Without a loader the filter stays empty instead of offering an all-images entry with no
    // patterns.
    if (entries > 0) {
        AppendEntry(&filter, TQString("全ての画像"));
        AppendEntry(&filter, JoinExtensionPatterns(firsts));
    }
    if (count) *count = entries;
    return filter;
}

TQString BuildSaveFilterText(const TQArray<FileImageSaver*>& savers, const TQString& extension,
                             int32_t* saverIndex, TQArray<TQString>* firstExtensions, int32_t* count)
{
    TQString filter;
    int32_t entries = 0;
    for (int32_t i = 0; i < savers.GetCount(); ++i) {
        FileImageSaver* saver = savers[i];
        if (!saver) continue;
        const TQString list = saver->GetExtensions();
        TQArray<TQString> tokens;
        SplitExtensionList(list, &tokens);
        const TQString patterns = JoinExtensionPatterns(tokens);
        AppendEntry(&filter, DisplayText(saver->GetName(), patterns));
        AppendEntry(&filter, patterns);
        // An empty string is added for a saver without extensions, which keeps this array in step
        // with the filter's entries.
        if (firstExtensions) firstExtensions->Add(tokens.GetCount() > 0 ? tokens[0] : TQString());
        // A saverIndex that comes in at 0 or more is the caller's choice and stays. The first
        // match ends the search, since the value is then no longer negative. It is a position in
        // the registry, where null entries count too.
        if (saverIndex && *saverIndex < 0 && ExtensionListHas(list, extension)) *saverIndex = i;
        ++entries;
    }
    if (count) *count = entries;
    return filter;
}

// When both arrays are given, the same position in each describes the same saver; the indices are
// needed because skipped savers make a line's number differ from its registry index.
void BuildBatchSaverLines(const TQArray<FileImageSaver*>& savers, TQArray<TQString>* lines,
                          TQArray<int32_t>* indices)
{
    if (lines) lines->SetSize(0);
    if (indices) indices->SetSize(0);
    for (int32_t i = 0; i < savers.GetCount(); ++i) {
        FileImageSaver* saver = savers[i];
        if (!saver || !saver->IsBatchEnabled()) continue;
        if (lines) lines->Add(DisplayText(saver->GetName(), PatternsOf(saver->GetExtensions())));
        if (indices) indices->Add(i);
    }
}

int32_t SaverForSaveName(const TQArray<FileImageSaver*>& savers, const TQString& name, int32_t chosen)
{
    const TQString extension = GetPathExtension(name);
    if (extension.length <= 0) return chosen;
    // The chosen saver is asked before the others so that an extension listed by two savers stays
    // with the user's choice. The range check lets a negative or too large index through to the
    // search below.
    if (chosen >= 0 && chosen < savers.GetCount() && savers[chosen] &&
        ExtensionListHas(savers[chosen]->GetExtensions(), extension)) {
        return chosen;
    }
    for (int32_t i = 0; i < savers.GetCount(); ++i) {
        if (savers[i] && ExtensionListHas(savers[i]->GetExtensions(), extension)) return i;
    }
    return chosen;
}

bool AppendDefaultExtension(char* name, const TQString& extension)
{
    if (!name || extension.length <= 0) return false;
    const size_t nameLength = strnlen(name, kPathBufferBytes);
    // No zero byte within the buffer size means the name is not terminated, and it is left
    // untouched.
    if (nameLength >= static_cast<size_t>(kPathBufferBytes)) return false;
    if (GetPathExtension(TQString(name)).length > 0) return false;
    // The 2 counts the dot and the zero byte: a 10-byte name with "png" needs 15 bytes.
    if (nameLength + static_cast<size_t>(extension.length) + 2 >= static_cast<size_t>(kPathBufferBytes)) return false;
    name[nameLength] = '.';
    memcpy(name + nameLength + 1, extension.data, static_cast<size_t>(extension.length));
    // The dot has overwritten the old terminator and the copy brings none, so a new one is set.
    name[nameLength + 1 + extension.length] = 0;
    return true;
}

void SplitMultiSelectResult(const char* buffer, int32_t size, TQArray<TQString>* paths)
{
    if (!buffer || size <= 0 || !paths) return;
    // The strings of the result, up to the empty one.
    TQArray<TQString> parts;
    int32_t position = 0;
    bool ended = false;
    while (position < size) {
        const char* start = buffer + position;
        const void* zero = memchr(start, 0, static_cast<size_t>(size - position));
        // A string that runs to the buffer's end without a zero byte leaves ended false, and the
        // whole result is then dropped below.
        if (!zero) break;
        const int32_t length = static_cast<int32_t>(static_cast<const char*>(zero) - start);
        if (length == 0) {
            ended = true;
            break;
        }
        parts.Add(TQString(start, length, 0));
        position += length + 1;
    }
    if (!ended || parts.GetCount() == 0) return;
    // A single string is a full path; with two or more the first is the folder, so "C:\pic",
    // "a.png", "b.png" give "C:\pic\a.png" and "C:\pic\b.png".
    if (parts.GetCount() == 1) {
        if (parts[0].length <= kPathBufferBytes - 1) paths->Add(parts[0]);
        return;
    }
    const TQString& folder = parts[0];
    // A folder that AddTrailingBackslash leaves unchanged already ends in a separator, as "C:\"
    // does, and must not get a second one.
    const bool separated = folder.length > 0 && AddTrailingBackslash(folder) == folder;
    for (int32_t i = 1; i < parts.GetCount(); ++i) {
        TQString joined = separated ? TQString::Concat(folder, parts[i])
                                    : TQString::Concat(TQString::ConcatText(folder, "\\"), parts[i]);
        if (joined.length > kPathBufferBytes - 1) continue;
        paths->Add(joined);
    }
}

void AddToRecentList(TQArray<TQString>* list, const TQString& text)
{
    if (!list) return;
    for (int32_t k = 0; k < list->GetCount(); ++k) {
        if (!EqualsNoCase((*list)[k], text)) continue;
        // Moves the entries before k down by one, starting at the back so that none is overwritten
        // before it is copied: A, B, C with C chosen become C, A, B. text must not refer to an
        // element of this list, as the shift would change it.
        for (int32_t i = k; i > 0; --i) (*list)[i] = (*list)[i - 1];
        (*list)[0] = text;
        return;
    }
    // Room is made before the insertion, so the list does not grow past the limit; the entries at
    // the end go.
    if (list->GetCount() >= kRecentListLimit) list->SetSize(kRecentListLimit - 1);
    list->InsertAt(0, text);
}

TQString RecentFolderOf(const TQString& path)
{
    return RemoveTrailingBackslash(GetPathDirectory(path));
}

bool IsAbsolutePath(const TQString& path)
{
    // The minimum of 3 bytes also makes p[0] to p[2] readable for the tests below.
    if (!path.data || path.length < 3 || path.length > kPathBufferBytes - 1) return false;
    const char* p = path.data;
    const bool letter = (p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z');
    if (letter && p[1] == ':' && p[2] == '\\') return true;
    // A share: "\\server\share", both names present.
    if (p[0] == '\\' && p[1] == '\\' && p[2] != '\\' && p[2] != '?' && p[2] != '.') {
        // Skips the server name by whole characters, because the second byte of a Shift_JIS
        // character can have the value of '\'.
        int32_t i = 2;
        while (i < path.length && p[i] != '\\') i += IsShiftJisLeadByte(static_cast<uint8_t>(p[i])) ? 2 : 1;
        // A lead byte at the very end can carry i past the length, so the length is tested before
        // p[i] is read. "\\srv\a" stops at i = 5 and passes; "\\srv\" has nothing after the
        // separator and fails.
        return i + 1 < path.length && p[i] == '\\' && p[i + 1] != '\\';
    }
    return false;
}
