// The names and the folder listing of dropped files: the Shift-JIS form of
// a wide name (none for characters outside Shift-JIS, none beyond 259
// bytes), and the listing of a folder over a tree of the test's own, with a
// link back to the top (marked as a link, or shown as a plain folder), a
// folder named "..data", a chain of folders deeper than the bound and a
// folder with more files than a drop takes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/DroppedFilesWin32.h"

namespace {

std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

std::string Repeat(const char* piece, int32_t count)
{
    std::string out;
    for (int32_t i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(DroppedFilesTest, NamesHaveAShiftJisFormOrNone)
{
    struct Case {
        std::wstring wide;
        int32_t result;
        std::string narrow;
    } cases[] = {
        {L"C:\\絵\\表.tq2", kPathConverted, "C:\\絵\\表.tq2"},
        {L"C:\\half\\ｶﾅ.tq2", kPathConverted, "C:\\half\\ｶﾅ.tq2"},
        {L"C:\\\uD55C\\a.tq2", kPathNoShiftJis, ""},   // Hangul
        {L"C:\\caf\u00E9.tq2", kPathNoShiftJis, ""},   // a letter that would come back as 'e'
        {L"C:\\\U0001F600.tq2", kPathNoShiftJis, ""},  // beyond the basic plane
        {L"", kPathNoShiftJis, ""},
        {L"C:\\" + std::wstring(256, L'a'), kPathConverted, "C:\\" + std::string(256, 'a')},
        {L"C:\\" + std::wstring(257, L'a'), kPathTooLong, ""},
        {L"C:\\" + std::wstring(128, L'絵'), kPathConverted, "C:\\" + Repeat("絵", 128)},  // 259 bytes
        {L"C:\\" + std::wstring(129, L'絵'), kPathTooLong, ""},  // 132 characters, 261 bytes
    };
    for (const Case& c : cases) {
        TQString out;
        EXPECT_EQ(c.result, ToShiftJisPath(c.wide, &out)) << c.wide.size();
        if (c.result == kPathConverted) {
            EXPECT_EQ(c.narrow, Text(out));
        }
    }
    EXPECT_EQ("C:\\?\\a.tq2", Text(ShowableName(L"C:\\\uD55C\\a.tq2")));
}

// A tree of folders: each folder's entries in listing order.
struct Entry {
    std::wstring name;
    DWORD attributes;
};

std::map<std::wstring, std::vector<Entry>> tree;
struct Search {
    std::vector<Entry> entries;
    size_t next;
};
std::vector<Search> searches;
int32_t openSearches = 0;

void Fill(WIN32_FIND_DATAW* found, const Entry& entry)
{
    *found = WIN32_FIND_DATAW();
    found->dwFileAttributes = entry.attributes;
    wcsncpy(found->cFileName, entry.name.c_str(), MAX_PATH - 1);
}

HANDLE FakeFindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* found)
{
    std::wstring folder = pattern;
    folder = folder.substr(0, folder.size() - 2);  // "\\*"
    auto it = tree.find(folder);
    if (it == tree.end()) {
        // A link that is followed lands back at the top.
        const std::wstring link = L"\\loop";
        if (folder.size() < link.size() || folder.compare(folder.size() - link.size(), link.size(), link) != 0)
            return INVALID_HANDLE_VALUE;
        it = tree.find(L"C:\\drop");
    }
    std::vector<Entry> entries = {{L".", FILE_ATTRIBUTE_DIRECTORY}, {L"..", FILE_ATTRIBUTE_DIRECTORY}};
    entries.insert(entries.end(), it->second.begin(), it->second.end());
    searches.push_back(Search{entries, 1});
    ++openSearches;
    Fill(found, entries[0]);
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(searches.size()));
}

BOOL FakeFindNext(HANDLE handle, WIN32_FIND_DATAW* found)
{
    Search& s = searches[static_cast<size_t>(reinterpret_cast<intptr_t>(handle)) - 1];
    if (s.next >= s.entries.size()) return FALSE;
    Fill(found, s.entries[s.next++]);
    return TRUE;
}

BOOL FakeFindClose(HANDLE)
{
    --openSearches;
    return TRUE;
}

// A folder's identity: its name, with every way back to the top ("loop"
// anywhere in it) the top itself.
bool FakeIdentify(const wchar_t* folder, FolderIdentity* identity)
{
    std::wstring name = folder;
    const size_t loop = name.find(L"\\loop");
    if (loop != std::wstring::npos) name = L"C:\\drop" + name.substr(loop + 5);
    if (name.find(L"\\loop") != std::wstring::npos) return FakeIdentify(name.c_str(), identity);
    const uint32_t hash = static_cast<uint32_t>(std::hash<std::wstring>()(name));
    *identity = FolderIdentity{7, 0, hash};
    return true;
}

TEST(DroppedFilesTest, AFolderIsListedWithoutFollowingLinksAndOnlyToItsDepth)
{
    const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
    tree.clear();
    searches.clear();
    openSearches = 0;
    tree[L"C:\\drop"] = {{L"a.tq2", file},
                         {L"loop", folder | FILE_ATTRIBUTE_REPARSE_POINT},
                         {L"..data", folder},
                         {L"link.tq2", file | FILE_ATTRIBUTE_REPARSE_POINT},
                         {L"\uD55C.tq2", file},
                         {L"deep", folder},
                         {L"z.png", file}};
    tree[L"C:\\drop\\..data"] = {{L"b.tq2", file}};
    std::wstring deep = L"C:\\drop\\deep";
    for (int32_t level = 1; level <= 40; ++level) {
        tree[deep] = {{L"f" + std::to_wstring(level) + L".tq2", file}, {L"d", folder}};
        deep += L"\\d";
    }
    const FolderListingCalls calls = {FakeFindFirst, FakeFindNext, FakeFindClose, FakeIdentify};
    TQArray<TQString> files;
    ListDroppedFolder(L"C:\\drop", &files, &calls);
    EXPECT_EQ(0, openSearches);
    std::vector<std::string> listed;
    for (int32_t i = 0; i < files.GetCount(); ++i) listed.push_back(Text(files[i]));
    // "deep" is level 1; its chain reaches level 32 with f32.
    std::vector<std::string> expected = {"C:\\drop\\a.tq2", "C:\\drop\\..data\\b.tq2"};
    std::string path = "C:\\drop\\deep";
    for (int32_t level = 1; level <= kDropFolderDepth; ++level) {
        expected.push_back(path + "\\f" + std::to_string(level) + ".tq2");
        path += "\\d";
    }
    expected.push_back("C:\\drop\\z.png");
    EXPECT_EQ(expected, listed);

    // Without the link bit the loop is a folder already entered (the top
    // under another name): it is not walked again.
    tree[L"C:\\drop"][1].attributes = folder;
    TQArray<TQString> again;
    ListDroppedFolder(L"C:\\drop", &again, &calls);
    EXPECT_EQ(0, openSearches);
    std::vector<std::string> relisted;
    for (int32_t i = 0; i < again.GetCount(); ++i) relisted.push_back(Text(again[i]));
    EXPECT_EQ(expected, relisted);

    // Without identities (a file system that cannot tell), the depth bound
    // still ends the walk.
    const FolderListingCalls blind = {FakeFindFirst, FakeFindNext, FakeFindClose, nullptr};
    TQArray<TQString> blindly;
    ListDroppedFolder(L"C:\\drop", &blindly, &blind);
    EXPECT_EQ(0, openSearches);
    EXPECT_GT(blindly.GetCount(), files.GetCount());
}

TEST(DroppedFilesTest, ADropTakesABoundedNumberOfFilesAndFolders)
{
    const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
    tree.clear();
    searches.clear();
    openSearches = 0;
    // Two folders of more files than the bound together.
    std::vector<Entry> many;
    for (int32_t i = 0; i < kDropFileLimit / 2 + 10; ++i) many.push_back({L"f" + std::to_wstring(i) + L".bmp", file});
    tree[L"C:\\big"] = {{L"one", folder}, {L"two", folder}, {L"after.bmp", file}};
    tree[L"C:\\big\\one"] = many;
    tree[L"C:\\big\\two"] = many;
    const FolderListingCalls calls = {FakeFindFirst, FakeFindNext, FakeFindClose, FakeIdentify};
    TQArray<TQString> files;
    ListDroppedFolder(L"C:\\big", &files, &calls);
    EXPECT_EQ(kDropFileLimit, files.GetCount());
    EXPECT_EQ(0, openSearches);
    EXPECT_EQ("C:\\big\\two\\f" + std::to_string(kDropFileLimit / 2 - 11) + ".bmp",
              Text(files[kDropFileLimit - 1]));

    // A tree of more (empty) folders than the bound: the walk ends there.
    searches.clear();
    tree.clear();
    std::vector<Entry> folders;
    for (int32_t i = 0; i < 200; ++i) folders.push_back({L"d" + std::to_wstring(i), folder});
    tree[L"C:\\wide"] = folders;
    for (int32_t i = 0; i < 200; ++i) {
        tree[L"C:\\wide\\d" + std::to_wstring(i)] = folders;
        for (int32_t j = 0; j < 200; ++j) tree[L"C:\\wide\\d" + std::to_wstring(i) + L"\\d" + std::to_wstring(j)] = {};
    }
    TQArray<TQString> none;
    ListDroppedFolder(L"C:\\wide", &none, &calls);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(0, openSearches);
    EXPECT_EQ(static_cast<size_t>(kDropFolderLimit), searches.size());
}

} // namespace
