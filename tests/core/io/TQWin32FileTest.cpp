// TQWin32File and the file-system functions: append and create, read
// ranges, buffered seeks, temporary names, the safe save with a failing
// replace, folder trees, listing, settings files end to end.
#include "core/io/TQSettingsFile.h"
#include "core/io/TQWin32File.h"
#include "core/TQLog.h"
#include "core/io/TQMemoryFile.h"

#include "tests/core/io/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns "<missing>" when the file cannot be opened, so comparing with "" tells an empty file
// from an absent one. Binary mode keeps "\r\n" as two bytes, which the copy test relies on.
std::string ReadAll(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) s.append(buffer, n);
    std::fclose(f);
    return s;
}

// Creates the file or truncates an existing one. The fatal assertion needs a void function and
// leaves only this helper, so the calling test runs on after a failed open.
void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool Exists(const std::string& path)
{
    // Attributes can be read for folders as well as files, so this is true for both.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Copies by length into a string of its own, so the result may outlive a temporary TQString, and a
// null data pointer becomes an empty string.
std::string Str(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

// Files in folder whose names start with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    // An empty prefix gives the pattern "*", which also returns "." and ".."; callers that pass
    // one must drop those two themselves. The names come back without the folder.
    HANDLE h = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already delivered the first entry, so it is stored before FindNextFileA
    // is asked for another.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

TEST(TQWin32File, CreateTruncatesAndAppendContinues)
{
    const std::string folder = tqtest::FreshFolder("win32file_append");
    const std::string path = folder + "\\a.txt";

    // Append to a missing file creates it and starts at 0.
    TQWin32File* f = OpenWin32File(path.c_str(), kTQFileWrite | kTQFileAppend);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->Tell());
    EXPECT_TRUE(f->WriteBytes("abc", 3));
    EXPECT_TRUE(f->Close(false));
    delete f;

    // Append to an existing one starts at its size.
    f = OpenWin32File(path.c_str(), 3);
    ASSERT_NE(nullptr, f);
    // Mode 3 has to act as write plus append: the position starts behind the three bytes of the
    // first round, so "de" lands at offsets 3 and 4 and Tell gives 5.
    EXPECT_EQ(3, f->Tell());
    EXPECT_EQ(3, f->GetSize());
    EXPECT_TRUE(f->WriteBytes("de", 2));
    EXPECT_EQ(5, f->Tell());
    delete f; // destruction closes (and flushes)
    EXPECT_EQ("abcde", ReadAll(path));

    // Mode 1 truncates.
    f = OpenWin32File(path.c_str(), kTQFileWrite);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->GetSize());
    EXPECT_TRUE(f->WriteBytes("X", 1));
    EXPECT_TRUE(f->Close(false));
    delete f;
    EXPECT_EQ("X", ReadAll(path));

    // Reading a missing file fails; create-new refuses an existing one.
    EXPECT_EQ(nullptr, OpenWin32File((folder + "\\missing").c_str(), 8));
    EXPECT_EQ(nullptr, OpenWin32File(path.c_str(), kTQFileWrite | kTQFileCreateNew));
    // The refused create-new must fail before it touches the file, so the single byte written
    // above is still there.
    EXPECT_EQ("X", ReadAll(path));
}

TEST(TQWin32File, LargeWritesGoThroughTheBufferAndReadBack)
{
    const std::string folder = tqtest::FreshFolder("win32file_large");
    const std::string path = folder + "\\big.bin";
    std::string data(50000, 0);
    // The byte pattern repeats only after 256 steps, so a block that is lost, doubled or shifted
    // by some other distance shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
    TQWin32File* f = OpenWin32File(path.c_str(), kTQFileWrite);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->WriteBytes(data.data(), 12345));
    // The two writes are 12,345 and 37,655 bytes, each larger than the 8,192-byte buffer and
    // neither a multiple of it, so the data crosses buffer borders at uneven places.
    EXPECT_TRUE(f->WriteBytes(data.data() + 12345, static_cast<int32_t>(data.size()) - 12345));
    // Size and position are asked for before Close, so they have to include bytes that may still
    // wait in the buffer.
    EXPECT_EQ(50000, f->GetSize());
    EXPECT_EQ(50000, f->Tell());
    EXPECT_TRUE(f->Close(false));
    delete f;

    f = OpenWin32File(path.c_str(), 8);
    ASSERT_NE(nullptr, f);
    std::string back(50000, 0);
    EXPECT_EQ(50000, f->ReadBytes(&back[0], 50000));
    EXPECT_EQ(data, back);
    // All 50,000 bytes are consumed, so the read returns the caller's default, -7, and the read
    // status turns false. The default alone could not be told from a stored -7.
    EXPECT_EQ(-7, f->ReadInt32(-7));
    EXPECT_FALSE(f->GetReadStatus());
    // A failed read must not block later seeks: four bytes before the end of 50,000 is 49,996.
    EXPECT_TRUE(f->Seek(-4, kTQSeekEnd));
    EXPECT_EQ(49996, f->Tell());
    delete f;
}

TEST(TQWin32File, SeekInsideTheBufferOnlyMovesThePointer)
{
    const std::string folder = tqtest::FreshFolder("win32file_seek");
    const std::string path = folder + "\\s.bin";
    std::string data(20000, 0);
    // Below offset 200 the byte value equals its offset, so a read there directly shows which
    // position it came from.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 200);
    WriteAll(path, data);

    TQWin32File* f = OpenWin32File(path.c_str(), 8);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->ReadUInt8(99)); // fills the 8,192-byte buffer
    // Moving by zero from the current position returns the handle's own pointer without changing
    // it. Tell gives the logical position instead, and the difference between the two shows
    // whether a seek stayed in the buffer.
    auto systemPointer = [f] {
        LARGE_INTEGER zero, now;
        zero.QuadPart = 0;
        SetFilePointerEx(f->GetHandle(), zero, &now, FILE_CURRENT);
        return now.QuadPart;
    };
    const int64_t before = systemPointer();
    EXPECT_EQ(8192, before);
    ASSERT_TRUE(f->Seek(100, kTQSeekCurrent));
    // One byte was read, so 1 + 100 = 101. The system pointer stays at 8,192 because offset 101 is
    // already in memory.
    EXPECT_EQ(101, f->Tell());
    EXPECT_EQ(before, systemPointer());
    EXPECT_EQ(101, f->ReadUInt8(0));
    ASSERT_TRUE(f->Seek(-50, kTQSeekCurrent)); // backwards, still buffered
    // The read at 101 moved the position to 102, and 102 - 50 = 52.
    EXPECT_EQ(52, f->Tell());
    EXPECT_EQ(before, systemPointer());
    EXPECT_EQ(52, f->ReadUInt8(0));
    // Out of the buffer: the system pointer moves, the buffer is emptied.
    ASSERT_TRUE(f->Seek(10000, kTQSeekCurrent));
    // The read at 52 left the position at 53, so the seek goes to 10,053, beyond the 8,192
    // buffered bytes. The byte there is 10,053 % 200 = 53.
    EXPECT_EQ(10053, f->Tell());
    EXPECT_EQ(10053 % 200, f->ReadUInt8(0));
    ASSERT_TRUE(f->Seek(5, kTQSeekSet));
    EXPECT_EQ(5, f->ReadUInt8(0));
    delete f;
}

TEST(TQWin32File, ReadRangeIsTheWholeStream)
{
    const std::string folder = tqtest::FreshFolder("win32file_range");
    const std::string path = folder + "\\r.bin";
    std::string data(1000, 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 250);
    WriteAll(path, data);

    TQWin32File* f = OpenWin32File(path.c_str(), 8);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->ReadUInt8(0));
    EXPECT_EQ(1, f->ReadUInt8(0));
    // The offset counts from the current position, not from the start of the file: two bytes are
    // read, so 2 + 198 = 200. From here on size, Tell and Seek are relative to the range, which
    // covers file offsets 200 to 299.
    ASSERT_TRUE(f->SetReadRange(198, 100)); // from position 200
    EXPECT_EQ(100, f->GetSize());
    EXPECT_EQ(0, f->Tell());
    std::string got(200, 0);
    // Asking for more than the range holds delivers the 100 bytes there are and still turns the
    // read status false.
    EXPECT_EQ(100, f->ReadBytes(&got[0], 200));
    EXPECT_EQ(data.substr(200, 100), got.substr(0, 100));
    EXPECT_FALSE(f->GetReadStatus());
    EXPECT_EQ(100, f->Tell());
    // The end itself, 100, is a valid position; one byte beyond it is refused.
    EXPECT_FALSE(f->Seek(101, kTQSeekSet));
    EXPECT_TRUE(f->Seek(100, kTQSeekSet));
    EXPECT_TRUE(f->Seek(10, kTQSeekSet));
    // Range offset 10 is file offset 210, whose byte is 210.
    EXPECT_EQ(210 % 250, f->ReadUInt8(0));
    EXPECT_TRUE(f->Seek(-1, kTQSeekEnd));
    // One before the end of the range is file offset 299, whose byte is 299 - 250 = 49.
    EXPECT_EQ(299 % 250, f->ReadUInt8(0));
    // The position is now at the end of the range, so nothing is read although the file goes on
    // for another 700 bytes.
    EXPECT_EQ(0, f->ReadBytes(&got[0], 1));
    EXPECT_FALSE(f->Seek(-1, kTQSeekSet));
    delete f;

    TQWin32File* w = OpenWin32File((folder + "\\w.bin").c_str(), kTQFileWrite);
    ASSERT_NE(nullptr, w);
    EXPECT_FALSE(w->SetReadRange(0, 10)); // writing streams have none
    delete w;
}

TEST(TQWin32File, FileTimes)
{
    const std::string folder = tqtest::FreshFolder("win32file_times");
    const std::string path = folder + "\\t.bin";
    WriteAll(path, "x");
    // Append is added because write mode alone would truncate the file; here only its times are to
    // change.
    TQWin32File* f = OpenWin32File(path.c_str(), kTQFileWrite | kTQFileAppend);
    ASSERT_NE(nullptr, f);
    FILETIME when;
    when.dwLowDateTime = 0x12345600; // 100 ns units, whole seconds
    when.dwHighDateTime = 0x01D00000;
    EXPECT_TRUE(f->SetFileTime(nullptr, nullptr, &when));
    FILETIME back;
    EXPECT_TRUE(f->GetFileTime(nullptr, nullptr, &back));
    // Only the high half is compared. One step of it is about 429 seconds and the chosen time lies
    // about 30 seconds into a step, so a file system that rounds times by a second or two gives
    // the same value.
    EXPECT_EQ(when.dwHighDateTime, back.dwHighDateTime);
    delete f;

    TQWin32File* dir = OpenWin32File(folder.c_str(), kTQFileDirectory);
    ASSERT_NE(nullptr, dir); // a folder handle: no buffer, but file times
    // IsOpen is false even for a usable folder handle, so success of a folder open has to be
    // judged by the returned pointer.
    EXPECT_FALSE(dir->IsOpen());
    EXPECT_TRUE(dir->GetFileTime(nullptr, nullptr, &back));
    EXPECT_FALSE(dir->Seek(0, kTQSeekSet));
    delete dir;
}

// ---------------------------------------------------------------------------
// Temporary names and the safe save
// ---------------------------------------------------------------------------

uint32_t g_tick = 0;
// Replaces the clock that temporary names are built from. It reads g_tick at each call, so a test
// can change the number after SetUp has run.
uint32_t FixedTick()
{
    return g_tick;
}

// Fixture for tests that depend on temporary names or swap the replace function. These hooks
// outlive a single test, so TearDown resets them, and googletest runs it even when a fatal
// assertion ended the test early.
class TempFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_tick = 0x00ABC000;
        SetTempFileTickSource(FixedTick);
    }
    void TearDown() override
    {
        SetTempFileTickSource(nullptr);
        SetReplaceFileFunction(nullptr);
        // The observer's context is a local string of the test that sets it, so the observer must
        // not stay registered after that test.
        SetLogObserver(nullptr, nullptr);
    }
};

TEST_F(TempFileTest, CollisionTakesTheNextNumberAndLeavesThePlantedFile)
{
    const std::string folder = tqtest::FreshFolder("temp_collision");
    const std::string target = folder + "\\Config.dat";
    // The suffix is the tick as eight lower-case hex digits, so this occupies the first name that
    // will be tried for tick 0x00ABC000.
    const std::string planted = target + ".tmp.00abc000";
    WriteAll(planted, "planted");

    TQString name = MakeTempFileName(TQString(target.c_str()));
    EXPECT_EQ(target + ".tmp.00abc001", Str(name));
    EXPECT_TRUE(Exists(Str(name))); // reserved: created empty
    EXPECT_EQ("", ReadAll(Str(name)));

    TQString second;
    TQWin32File* open = OpenTempFile(TQString(target.c_str()), &second);
    ASSERT_NE(nullptr, open);
    // The name ending in 001 still exists as the empty file reserved above, so the search passes
    // over 000 and 001 and takes 002.
    EXPECT_EQ(target + ".tmp.00abc002", Str(second));
    EXPECT_TRUE(open->WriteBytes("new", 3));
    EXPECT_TRUE(open->Close(false));
    delete open;
    EXPECT_EQ("planted", ReadAll(planted));
}

TEST_F(TempFileTest, TenNamesInUseGiveNoName)
{
    const std::string folder = tqtest::FreshFolder("temp_full");
    const std::string target = folder + "\\x.dat";
    // Occupies the suffixes 00abc000 to 00abc009. With all ten taken the search gives up and
    // returns an empty name, not an existing file.
    for (uint32_t i = 0; i < 10; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), ".tmp.%08x", g_tick + i);
        WriteAll(target + suffix, "p");
    }
    EXPECT_EQ(0, MakeTempFileName(TQString(target.c_str())).length);
    // A missing folder gives the same empty name, so callers have one failure value to check.
    EXPECT_EQ(0, MakeTempFileName(TQString((folder + "\\missing\\x.dat").c_str())).length);
}

// Writes a settings file the way every owner does: header and body in a
// safe save.
bool SaveSettings(const std::string& target, uint32_t tag, uint32_t version, int32_t value)
{
    // Begin hands out the temporary file and Commit puts it in place of the target. Until Commit
    // succeeds the target keeps its old content, so each early return leaves the previous settings
    // intact.
    TQSafeSave save;
    TQFile* file = save.Begin(TQString(target.c_str()));
    if (!file) return false;
    // The chain stops at the first failed write, and the save is then abandoned so that a partly
    // written file never replaces the target. Readers must take the fields in this same order:
    // header, integer, string.
    if (!WriteSettingsFileHeader(file, tag, version) || !file->WriteInt32(value) ||
        !file->WriteLengthString(TQString("名前"))) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}

TEST_F(TempFileTest, SettingsFileWrittenBySafeSaveReadsBack)
{
    const std::string folder = tqtest::FreshFolder("safe_save_settings");
    const std::string target = folder + "\\Color.dat";
    ASSERT_TRUE(SaveSettings(target, TQFourCC("COlr"), 0, 1234));
    ASSERT_TRUE(SaveSettings(target, TQFourCC("COlr"), 0, 5678)); // replaces an existing file
    EXPECT_TRUE(FilesStartingWith(folder, "Color.dat.tmp").empty());

    TQWin32File* f = OpenWin32File(target.c_str(), 8);
    ASSERT_NE(nullptr, f);
    // Starts at a value the file does not contain, so the 0 below proves that the header check
    // stored the version.
    uint32_t version = 9;
    EXPECT_TRUE(CheckSettingsFileHeader(f, TQFourCC("COlr"), 0, 0, &version));
    EXPECT_EQ(0u, version);
    // 5678 comes from the second save, which shows that it replaced the file of the first.
    EXPECT_EQ(5678, f->ReadInt32(0));
    EXPECT_EQ("名前", Str(f->ReadLengthString()));
    EXPECT_TRUE(f->GetReadStatus());
    // The header, integer and string have been read, so the position must return to the start
    // before the header can be checked again.
    f->Rewind();
    EXPECT_FALSE(CheckSettingsFileHeader(f, TQFourCC("COnf"), 0, 0, nullptr)); // another owner's tag
    delete f;
}

// Takes the place of the move call and fails as Win32 does: it returns FALSE with the reason in
// the last error. That code, 5, is the number expected in the log.
BOOL FailingMove(const char*, const char*, DWORD)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The context is the std::string given to SetLogObserver; messages are appended in the order they
// arrive.
void Collect(const char* message, void* context)
{
    static_cast<std::string*>(context)->append(message);
}

TEST_F(TempFileTest, FailedReplaceKeepsTheOldTargetAndRemovesTheTemporaryFile)
{
    const std::string folder = tqtest::FreshFolder("safe_save_fail");
    const std::string target = folder + "\\Layer.dat";
    WriteAll(target, "old content");
    std::string log;
    SetLogObserver(Collect, &log);
    SetReplaceFileFunction(FailingMove);

    EXPECT_FALSE(SaveSettings(target, TQFourCC("LAyr"), 1, 42));
    EXPECT_EQ("old content", ReadAll(target));
    EXPECT_TRUE(FilesStartingWith(folder, "Layer.dat.tmp").empty());
    // The whole log is compared, so the failed save must write exactly this one line. The number
    // is the last error, ERROR_ACCESS_DENIED, as eight hex digits.
    EXPECT_EQ("[TQWin32ReplaceFile]delete failure:00000005\n", log);
}

TEST_F(TempFileTest, TargetHeldOpenWithoutSharingIsNotLost)
{
    // The real file system refusing the replace: another process holds the
    // target open without sharing deletion.
    const std::string folder = tqtest::FreshFolder("safe_save_locked");
    const std::string target = folder + "\\Palette.dat";
    WriteAll(target, "old content");
    // Only reading is shared, so Windows refuses to replace the file while this handle is open.
    // Sharing is checked per handle, so one held by the test itself works like one held by another
    // process.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_FALSE(SaveSettings(target, TQFourCC("PAlt"), 0, 1));
    CloseHandle(held);
    EXPECT_EQ("old content", ReadAll(target));
    EXPECT_TRUE(FilesStartingWith(folder, "Palette.dat.tmp").empty());
}

TEST_F(TempFileTest, ReplacingAFolderFailsAndKeepsTheTemporaryFile)
{
    const std::string folder = tqtest::FreshFolder("replace_folder");
    const std::string target = folder + "\\sub";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    const std::string temp = folder + "\\t.tmp";
    WriteAll(temp, "t");
    // The target comes first, the temporary file second. Called directly, a failed replace leaves
    // the temporary file to the caller; in the failing saves above it is gone afterwards because
    // the safe save removes it.
    EXPECT_FALSE(TQWin32ReplaceFile(TQString(target.c_str()), TQString(temp.c_str())));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(TempFileTest, AbandonedSaveLeavesNothing)
{
    const std::string folder = tqtest::FreshFolder("safe_save_abandon");
    const std::string target = folder + "\\Option.dat";
    WriteAll(target, "old");
    {
        TQSafeSave save;
        TQFile* f = save.Begin(TQString(target.c_str()));
        ASSERT_NE(nullptr, f);
        EXPECT_TRUE(f->WriteBytes("partial", 7));
        // The temporary file is on disk while the save is open, so its absence after the block is
        // the work of the destructor.
        EXPECT_TRUE(Exists(Str(save.GetTempName())));
    } // destroyed without Commit
    EXPECT_EQ("old", ReadAll(target));
    EXPECT_TRUE(FilesStartingWith(folder, "Option.dat.tmp").empty());

    TQSafeSave nothing;
    // Commit without a Begin fails, and Begin in a folder that does not exist returns null.
    EXPECT_FALSE(nothing.Commit());
    EXPECT_EQ(nullptr, nothing.Begin(TQString((folder + "\\missing\\a.dat").c_str())));
}

// A folder below base whose path is exactly length bytes (nested folders of
// at most 200 bytes each); empty when it cannot be made.
std::string FolderOfLength(const std::string& base, size_t length)
{
    std::string path = base;
    while (path.size() < length) {
        const size_t left = length - path.size() - 1;  // after the backslash
        // Only the backslash would fit, with no room for a name, so this length cannot be reached.
        if (left == 0) return std::string();
        // Takes 200 bytes at a time but never leaves a remainder of one, which would be a
        // backslash without a name. With 201 left it takes 199; two bytes then remain, a backslash
        // and a one-letter name.
        const size_t part = left > 200 ? (left - 200 < 2 ? left - 2 : 200) : left;
        path += "\\" + std::string(part, 'd');
        // Without long-path support CreateDirectoryA refuses paths of 248 bytes or more, so a
        // longer request ends here with an empty result.
        if (!CreateDirectoryA(path.c_str(), nullptr)) return std::string();
    }
    return path.size() == length ? path : std::string();
}

TEST_F(TempFileTest, TargetsUpToTheLongestPathCanBeSafeSaved)
{
    // "<target>.tmp.%08x" adds 13 bytes: past the 259 bytes of an ANSI path
    // the temporary file gets a shorter name in the same folder instead.
    const std::string base = tqtest::FreshFolder("safe_save_long");
    // Lengths are those of the whole target path. The longest folder needed is 253 - 1 - 5 = 247
    // bytes, for "a.tq2", which CreateDirectoryA still accepts.
    const struct {
        size_t length;
        const char* name;
    } cases[] = {
        {246, "Settings.dat"},  // the usual name still fits
        {248, "Settings.dat"}, {253, "Settings.dat"}, {259, "Settings.dat"},
        {248, "a.tq2"},         {253, "a.tq2"},
        {259, "Window-placement.dat"},
    };
    int32_t index = 0;
    for (const auto& c : cases) {
        // Each case gets a numbered folder of its own, so the listing at the end sees only the
        // files of that case.
        const std::string root = base + "\\" + std::to_string(index++);
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
        const size_t name = strlen(c.name);
        const std::string folder = FolderOfLength(root, c.length - 1 - name);
        ASSERT_FALSE(folder.empty()) << c.length << " " << c.name;
        const std::string target = folder + "\\" + c.name;
        ASSERT_EQ(c.length, target.size());
        WriteAll(target, "old");
        ASSERT_EQ("old", ReadAll(target)) << "the target itself can be opened";
        {
            TQSafeSave save;
            TQFile* file = save.Begin(TQString(target.c_str()));
            ASSERT_NE(nullptr, file) << c.length << " " << c.name;
            const std::string temp = Str(save.GetTempName());
            EXPECT_LE(temp.size(), 259u);
            // A temporary file in the target's folder is on the same volume, so it can be put in
            // place by a rename instead of a copy.
            EXPECT_EQ(folder + "\\", temp.substr(0, folder.size() + 1)) << "beside the target";
            // Only the 246-byte case passes: 246 + 13 = 259. From 248 on the name has to be
            // shortened, and its exact form is not checked.
            if (c.length + 13 <= 259) {
                EXPECT_EQ(target + ".tmp.00abc000", temp);
            }
            EXPECT_TRUE(file->WriteBytes("new content", 11));
            EXPECT_TRUE(save.Commit()) << c.length << " " << c.name;
        }
        EXPECT_EQ("new content", ReadAll(target)) << c.length << " " << c.name;
        std::vector<std::string> left = FilesStartingWith(folder, "");
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [](const std::string& n) { return n == "." || n == ".."; }),
                   left.end());
        // The target must be the only entry, so a leftover is found whatever its name; a search
        // for the usual ".tmp" suffix would miss the shortened ones.
        EXPECT_EQ(std::vector<std::string>{c.name}, left) << "no temporary file stays";
    }
}

TEST_F(TempFileTest, ShortTemporaryNamesNeverTakeAnExistingFile)
{
    // A one-letter name in a folder that leaves no room for more: the
    // temporary name is one hex digit too, and a file of that name (the
    // target's own included) is passed over.
    const std::string base = tqtest::FreshFolder("safe_save_short");
    // 257 bytes plus a backslash and one letter make 259, the longest ANSI path. Where such a
    // folder cannot be made the helper returns an empty string and the test is skipped.
    const std::string folder = FolderOfLength(base, 257);
    if (folder.empty()) GTEST_SKIP() << "a folder of 257 bytes cannot be made here";
    const std::string target = folder + "\\0";
    WriteAll(target, "old");
    WriteAll(folder + "\\1", "planted");
    // Tick 0 makes "0" the first candidate, which is the target itself; "1" is planted, so "2" is
    // the first free name.
    g_tick = 0;
    TQString name;
    TQWin32File* file = OpenTempFile(TQString(target.c_str()), &name);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(folder + "\\2", Str(name));
    file->Close(true);
    delete file;
    EXPECT_EQ("old", ReadAll(target));
    EXPECT_EQ("planted", ReadAll(folder + "\\1"));
}

TEST_F(TempFileTest, MemoryFileSavesThroughTheSafeSave)
{
    const std::string folder = tqtest::FreshFolder("memory_file_safe_save");
    const std::string target = folder + "\\out.bin";
    WriteAll(target, "old content");
    TQMemoryFile memory;
    ASSERT_TRUE(memory.Create(16, false));
    ASSERT_TRUE(memory.WriteBytes("new", 3));
    SetReplaceFileFunction(FailingMove);
    // The first save fails at the replace step and must leave both the old target and the memory
    // content usable, because the same object is saved again below.
    EXPECT_FALSE(memory.SaveToFile(target.c_str()));
    EXPECT_EQ("old content", ReadAll(target));
    EXPECT_TRUE(FilesStartingWith(folder, "out.bin.tmp").empty());
    // Null brings back the real replace, so the second save succeeds.
    SetReplaceFileFunction(nullptr);
    EXPECT_TRUE(memory.SaveToFile(target.c_str()));
    EXPECT_EQ("new", ReadAll(target));
    EXPECT_TRUE(FilesStartingWith(folder, "out.bin.tmp").empty());
}

// ---------------------------------------------------------------------------
// Folders and paths
// ---------------------------------------------------------------------------

TEST(FileSystem, CreateFolderTreeThreeLevelsDeep)
{
    const std::string folder = tqtest::FreshFolder("folder_tree");
    const std::string deep = folder + "\\one\\two\\three";
    // The path is given with a trailing backslash, and the last folder must still be created.
    EXPECT_TRUE(CreateFolderTree((deep + "\\").c_str()));
    EXPECT_TRUE(GetFileAttributesA(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(CreateFolderPath(TQString(deep.c_str()))); // exists already
    WriteAll(folder + "\\file", "f");
    EXPECT_FALSE(CreateFolderTree((folder + "\\file").c_str())); // exists, not a folder
    // A file in the middle of the path cannot serve as a parent folder, so the call fails.
    EXPECT_FALSE(CreateFolderTree((folder + "\\file\\sub").c_str()));
}

TEST(FileSystem, CopyFileWithFolderCreatesTheFolderAndClearsReadOnly)
{
    const std::string folder = tqtest::FreshFolder("copy_with_folder");
    const std::string source = folder + "\\plugin_x32.ini";
    WriteAll(source, "[File]\r\n");
    // Windows copies attributes along with the content, so without clearing them the target would
    // be read-only and the second copy could not overwrite it.
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string target = folder + "\\plugin\\sub\\plugin.ini";
    EXPECT_TRUE(CopyFileWithFolder(target.c_str(), source.c_str()));
    EXPECT_EQ("[File]\r\n", ReadAll(target));
    EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(CopyFileToPath(target.c_str(), source.c_str())); // overwrites
    EXPECT_FALSE(CopyFileWithFolder(target.c_str(), (folder + "\\missing").c_str()));
    // A read-only file cannot be deleted, so the attribute is taken off for later clean-up.
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileSystem, ListFilesRecursiveSkipsOnlyDotAndDotDot)
{
    const std::string folder = tqtest::FreshFolder("list_files");
    ASSERT_TRUE(CreateFolderTree((folder + "\\sub\\deeper").c_str()));
    // Names that merely begin with two dots are ordinary entries; only the exact names "." and
    // ".." may be skipped, or this folder and "..foo" would be lost.
    ASSERT_TRUE(CreateFolderTree((folder + "\\..hidden").c_str()));
    WriteAll(folder + "\\a.txt", "");
    WriteAll(folder + "\\..foo", "");
    WriteAll(folder + "\\sub\\b.txt", "");
    WriteAll(folder + "\\sub\\deeper\\c.txt", "");
    WriteAll(folder + "\\..hidden\\d.txt", "");

    TQArray<TQString> list;
    EXPECT_TRUE(ListFilesRecursive(&list, folder.c_str()));
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(Str(list[i]));
    // The order of a folder listing depends on the file system, so both sides are compared in byte
    // order. Folders are not in the list, only the files inside them.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {
        folder + "\\..foo", folder + "\\..hidden\\d.txt", folder + "\\a.txt", folder + "\\sub\\b.txt",
        folder + "\\sub\\deeper\\c.txt",
    };
    EXPECT_EQ(expected, names);

    TQArray<TQString> none;
    // A missing folder counts as an empty one: the call succeeds and adds nothing.
    EXPECT_TRUE(ListFilesRecursive(&none, (folder + "\\missing").c_str()));
    EXPECT_EQ(0, none.GetCount());
}

TEST(FileSystem, ListFilesRecursiveLeavesOutPathsBeyondTheLimit)
{
    const std::string folder = tqtest::FreshFolder("list_long");
    // A folder name that brings the full path of the file inside beyond 259
    // bytes; the folder itself still fits.
    const size_t room = 259 - folder.size() - 1;
    // Keeps the subtraction of 8 below from wrapping around, since the sizes are unsigned.
    ASSERT_GT(room, 20u);
    // For a folder of 40 bytes, room is 218 and the name gets 200 letters, so the long folder is
    // 241 bytes. The 40-byte file name brings its path to 282, beyond 259, while "\s" ends at 243.
    const std::string longFolder = folder + "\\" + std::string(room - 8 > 200 ? 200 : room - 8, 'L');
    const std::string longName(40, 'n');
    // Widening byte by byte is right only for ASCII paths.
    const std::wstring wide(longFolder.begin(), longFolder.end());
    // The file is made through the wide call with the long-path prefix,
    // which is not bound by the 260-byte limit (and removed the same way,
    // since the folder clean-up cannot reach it).
    const std::wstring widePath = L"\\\\?\\" + wide + L"\\" + std::wstring(longName.begin(), longName.end());
    // A run that stopped early may have left the file behind. It has to go first, because its
    // folder cannot be removed while it is inside.
    DeleteFileW(widePath.c_str());
    tqtest::RemoveFolderTree(longFolder);
    ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
    HANDLE h = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "long paths cannot be made here";
    CloseHandle(h);
    WriteAll(longFolder + "\\s", "");
    WriteAll(folder + "\\short.txt", "");

    TQArray<TQString> list;
    // Leaving out a path that is too long does not count as a failure: the call still returns true
    // and lists the other files.
    EXPECT_TRUE(ListFilesRecursive(&list, folder.c_str()));
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(Str(list[i]));
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {longFolder + "\\s", folder + "\\short.txt"};
    EXPECT_EQ(expected, names);
    for (const std::string& n : names) EXPECT_LT(n.size(), 260u);
    DeleteFileW(widePath.c_str());
}

int g_getterCalls = 0;
int32_t g_getterSizes[8];
bool FailingGetter(char*, int32_t size)
{
    // The remainder keeps the store inside the array even if there are more calls than expected;
    // the count itself goes on, so the test still sees the true number.
    g_getterSizes[g_getterCalls++ % 8] = size;
    return false;
}
// Refuses the first size tried, 260, and accepts the last, 266, so QueryPath succeeds only if it
// goes on after a failure and returns the text of the later try.
bool LateGetter(char* buffer, int32_t size)
{
    if (size < 264) return false;
    std::strcpy(buffer, "C:\\late\\");
    return true;
}

TEST(FileSystem, QueryPathTriesFourSizes)
{
    g_getterCalls = 0;
    EXPECT_EQ(0, QueryPath(FailingGetter).length);
    EXPECT_EQ(4, g_getterCalls);
    EXPECT_EQ(260, g_getterSizes[0]);
    EXPECT_EQ(266, g_getterSizes[3]);
    EXPECT_EQ("C:\\late\\", Str(QueryPath(LateGetter)));
}

TEST(FileSystem, ProgramPaths)
{
    const std::string module = Str(QueryPath(GetModulePath));
    const std::string directory = Str(QueryPath(GetModuleDirectory));
    ASSERT_FALSE(module.empty());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ('\\', directory.back());
    // Found at position 0 means that the module path begins with the directory, backslash
    // included.
    EXPECT_EQ(0u, module.find(directory));
    const std::string temp = Str(QueryPath(GetTempDirectory));
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ('\\', temp.back());
    char small[4];
    // Four bytes cannot hold the path, and the getter must say so instead of returning a cut one;
    // that false is what makes QueryPath try a larger size.
    EXPECT_FALSE(GetModulePath(small, 4));
}

TEST(FileSystem, GetFullPathResolvesRelativePaths)
{
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    // "sub" is not created here; "sub\.." has to cancel out in the text of the path.
    const std::string full = Str(GetFullPath(TQString("sub\\..\\x.txt")));
    std::string expected = current;
    // The current directory ends in a backslash only at a drive root: "C:\work" needs one added,
    // "C:\" does not.
    if (expected.back() != '\\') expected += '\\';
    EXPECT_EQ(expected + "x.txt", full);
}

} // namespace
