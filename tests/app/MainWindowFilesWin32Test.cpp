// The main window's files in the test process: Config.dat and Window.dat
// across a restart, damaged and unwritable settings, documents saved and
// opened through the format registry, a failed save, the save question's
// loop, the save dialog's path checks, the recent lists in the File menu
// and their commands, the preferences and new-image dialogs, dropped files
// and folders, and a path handed over by a second start.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/CommandProcess.h"
#include "app/EnvironmentDialogWin32.h"
#include "app/FileCreateDialogWin32.h"
#include "app/FileFormats.h"
#include "app/MainHeapWin32.h"
#include "app/MainWindow.h"
#include "app/MemoryLimits.h"
#include "app/ProgramServicesWin32.h"
#include "core/io/TQWin32File.h"
#include "docwindow/DocumentWindow.h"
#include "document/DocumentFileIO.h"
#include "resources/resource.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqapptest::ReadBytes;
using tqapptest::WriteBytes;
using tqapptest::Exists;
using tqwin32test::PumpMessages;

std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

std::vector<std::string> Texts(const TQArray<TQString>& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(Text(list[i]));
    return out;
}

std::wstring MenuText(HMENU menu, int32_t position)
{
    wchar_t text[300] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 300, MF_BYPOSITION);
    return text;
}

// A saver or loader pair of another format: it writes nothing of its own,
// it only lets the dialogs list more than one type.
class OtherSaver : public FileImageSaver {
public:
    OtherSaver(const char* name, const char* extensions) : name_(name), extensions_(extensions) {}
    TQString GetName() override { return TQString(name_); }
    TQString GetExtensions() override { return TQString(extensions_); }
    int32_t Prepare(const char*, int32_t*, int32_t*, int32_t*, const char*) override { return 0; }
    bool Finish(bool) override { return false; }

private:
    const char* name_;
    const char* extensions_;
};

class OtherLoader : public FileImageLoader {
public:
    OtherLoader(const char* name, const char* extensions) : name_(name), extensions_(extensions) {}
    TQString GetName() override { return TQString(name_); }
    TQString GetExtensions() override { return TQString(extensions_); }
    int32_t Open(const char*, bool) override { return 0; }
    bool Close() override { return true; }

private:
    const char* name_;
    const char* extensions_;
};

// The document file swap refused: a save fails at its very last step.
bool RefuseReplace(const char*, const char*)
{
    return false;
}

BOOL RefuseMove(const char*, const char*, DWORD)
{
    return FALSE;
}

class MainWindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        TQWin32Tablet::SetLoadingEnabled(false);
        settings = tqtest::TempFolder("files_settings");
        documents = tqtest::TempFolder("files_documents");
        GetCurrentDirectoryA(sizeof(savedDirectory), savedDirectory);
        Start();
    }

    void TearDown() override
    {
        Stop();
        SetCurrentDirectoryA(savedDirectory);
        SetDocumentReplaceFunction(nullptr);
        SetReplaceFileFunction(nullptr);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
    }

    // The main window and its frame, with the test's settings folder.
    void Start()
    {
        main = new tqapptest::FileTestMainWindow(GetModuleHandleW(nullptr));
        main->settingsFolder = TQString((settings + "\\").c_str());
        created = tqapptest::StartTestMainWindow(main);
    }

    void Stop() { tqapptest::EndTestMainWindow(main); }

    void Restart()
    {
        Stop();
        Start();
    }

    DocumentWindow* NewDocument()
    {
        if (main->NewDocument() != 0) return nullptr;
        PumpMessages();
        return main->GetActiveDocumentWindow();
    }

    int32_t DocumentCount()
    {
        int32_t count = 0;
        for (HWND child = GetWindow(main->control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (dynamic_cast<DocumentWindow*>(TQWin32Window::FromHandle(child))) ++count;
        }
        return count;
    }

    // A saved native document in the documents folder; its full path.
    std::string SavedDocument(const std::string& name, int32_t width = 40, int32_t height = 30)
    {
        const std::string path = documents + "\\" + name;
        EXPECT_TRUE(tqapptest::WriteNativeDocument(path, width, height, 0xFF336699u));
        return Text(GetFullPath(TQString(path.c_str())));
    }

    int32_t Command(int32_t id)
    {
        return static_cast<int32_t>(SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0));
    }

    tqapptest::ScriptedBoxes boxes;
    tqapptest::ShellDialogScript dialogs;
    tqapptest::FileTestMainWindow* main = nullptr;
    bool created = false;
    std::string settings;
    std::string documents;
    char savedDirectory[MAX_PATH] = {};
};

// ---- settings files ------------------------------------------------------------------

TEST_F(MainWindowFilesTest, SettingsAndPlacementComeBackAfterARestart)
{
    ASSERT_TRUE(created);
    EXPECT_FALSE(Exists(settings + "\\Config.dat"));
    main->undoSteps = 44;
    main->grid.on = true;
    main->grid.width = 20;
    main->grid.color = 0x7F00FF00u;
    main->newWidth = 300;
    main->newHeight = 200;
    main->newLayerKind = 2;
    main->showPaths = false;
    main->documentsMaximized = true;
    main->AddRecentFile(true, "C:\\絵\\a.tq2");
    main->workFolderBase = TQString((documents + "\\").c_str());
    main->toolPlacements[3].rect = RECT{10, 20, 200, 120};
    main->toolPlacements[3].visible = false;
    SetWindowPos(main->handle, nullptr, 50, 60, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    RECT before;
    GetWindowRect(main->handle, &before);

    Restart();
    ASSERT_TRUE(created);
    EXPECT_TRUE(Exists(settings + "\\Config.dat"));
    EXPECT_TRUE(Exists(settings + "\\Window.dat"));
    EXPECT_EQ(44, main->undoSteps);
    EXPECT_TRUE(main->grid.on);
    EXPECT_EQ(20, main->grid.width);
    EXPECT_EQ(0x7F00FF00u, main->grid.color);
    EXPECT_EQ(300, main->newWidth);
    EXPECT_EQ(200, main->newHeight);
    EXPECT_EQ(2, main->newLayerKind);
    EXPECT_FALSE(main->showPaths);
    EXPECT_TRUE(main->documentsMaximized);
    EXPECT_EQ(std::vector<std::string>{"C:\\絵\\a.tq2"}, Texts(main->recentOpened));
    EXPECT_EQ(std::vector<std::string>{"C:\\絵\\a.tq2"}, Texts(main->recentSaved));
    EXPECT_EQ(std::vector<std::string>{"C:\\絵"}, Texts(main->recentFolders));
    EXPECT_EQ(documents + "\\", Text(main->workFolderBase));
    EXPECT_EQ(documents + "\\", Text(main->GetWorkFolderBase()));
    EXPECT_EQ(10, main->toolPlacements[3].rect.left);
    EXPECT_FALSE(main->toolPlacements[3].visible);
    EXPECT_TRUE(main->toolPlacements[2].visible);
    RECT after;
    GetWindowRect(main->handle, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);
    // A new document takes the stored new-image values (a first raster
    // layer: path layers come with the vector paths).
    main->newLayerKind = 0;
    ASSERT_EQ(0, main->NewDocument());
    PumpMessages();
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(300, d->width);
    EXPECT_EQ(200, d->height);
}

TEST_F(MainWindowFilesTest, DamagedSettingsGiveTheDefaultsAndTheFileIsKept)
{
    Stop();
    // Undo steps 4 in a version-5 file: nothing is taken.
    std::string damaged = std::string("TQa2COnf") + std::string("\x05\0\0\0", 4) + std::string("\x04\0\0\0", 4) +
                          std::string("\x00\x04\0\0", 4) + std::string(40, '\x01');
    WriteBytes(settings + "\\Config.dat", damaged);
    // A frame far off every screen is not taken either.
    std::string placement = std::string("TQa2COnf") + std::string(4, '\0');
    for (int32_t v : {90000, 90000, 90700, 90500}) placement += std::string(reinterpret_cast<const char*>(&v), 4);
    WriteBytes(settings + "\\Window.dat", placement);
    Start();
    ASSERT_TRUE(created);
    EXPECT_EQ(30, main->undoSteps);
    EXPECT_EQ(512, main->newWidth);
    EXPECT_EQ(0, main->recentOpened.GetCount());
    EXPECT_EQ(damaged, ReadBytes(settings + "\\Config.dat"));
    RECT frame;
    GetWindowRect(main->handle, &frame);
    EXPECT_LT(frame.left, 90000);
}

TEST_F(MainWindowFilesTest, ARefusedConfigIsTakenNotAtAllAndKeptUntilASettingChanges)
{
    Stop();
    // A sound start (undo steps 50, a recent file), then a recent-list
    // count of 11: the damage comes after values that could be taken.
    std::string late = std::string("TQa2COnf") + std::string("\x05\0\0\0", 4) + std::string("\x32\0\0\0", 4) +
                       std::string("\x00\x04\0\0", 4) + std::string(1, '\0') + std::string("\x10\0\0\0", 4) +
                       std::string("\x10\0\0\0", 4) + std::string("\0\0\xFF\x3F", 4) + std::string("\x01\x00", 2) +
                       std::string("\x00\x02\0\0\x00\x02\0\0", 8) + std::string("\xFF\xFF\xFF\xFF", 4) +
                       std::string(1, '\x01') + std::string(4, '\0') + std::string(4, '\0') +
                       std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) +
                       std::string("\x0B\0\0\0", 4);
    // A file of a newer version.
    std::string newer = late;
    newer[8] = '\x06';
    for (const std::string& file : {late, newer}) {
        WriteBytes(settings + "\\Config.dat", file);
        Start();
        ASSERT_TRUE(created);
        EXPECT_EQ(30, main->undoSteps) << "nothing of a refused file is taken";
        EXPECT_EQ(0, main->recentOpened.GetCount());
        // Starting and closing changes nothing: the file stays as it was.
        Stop();
        EXPECT_EQ(file, ReadBytes(settings + "\\Config.dat"));
        Start();
        ASSERT_TRUE(created);
        EXPECT_EQ(30, main->undoSteps);
        // A setting changed: the next exit writes the file.
        main->undoSteps = 44;
        Stop();
        EXPECT_NE(file, ReadBytes(settings + "\\Config.dat"));
        Start();
        ASSERT_TRUE(created);
        EXPECT_EQ(44, main->undoSteps);
        Stop();
    }
    Start();
}

TEST_F(MainWindowFilesTest, OnlyAnExistingAbsoluteFolderBecomesTheWorkFolderBase)
{
    const std::string temp = Text(AddTrailingBackslash(QueryPath(GetTempDirectory)));
    struct Case {
        std::string base;
        std::string expected;  // the base taken
    } cases[] = {
        {documents, documents + "\\"},
        {documents + "\\", documents + "\\"},
        {documents + "\\missing\\", ""},
        {"relative\\folder\\", ""},
        {"..\\", ""},
        {"C:folder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        main->workFolderBase = TQString(c.base.c_str());
        Restart();
        EXPECT_EQ(c.expected, Text(main->workFolderBase));
        const std::string used = Text(main->GetWorkFolderBase());
        EXPECT_EQ(c.expected.empty() ? temp : c.expected, Text(AddTrailingBackslash(TQString(used.c_str()))));
    }
    // A base that disappears while the program runs is not used either.
    const std::string gone = tqtest::TempFolder("files_gone_base");
    main->workFolderBase = TQString((gone + "\\").c_str());
    RemoveDirectoryA(gone.c_str());
    EXPECT_EQ(temp, Text(AddTrailingBackslash(main->GetWorkFolderBase())));
}

TEST_F(MainWindowFilesTest, AFailedSettingsWriteKeepsTheOldFiles)
{
    ASSERT_TRUE(main->WriteConfig());
    ASSERT_TRUE(main->WriteWindowPlacement());
    const std::string config = ReadBytes(settings + "\\Config.dat");
    const std::string window = ReadBytes(settings + "\\Window.dat");
    ASSERT_FALSE(config.empty());
    main->undoSteps = 99;
    SetWindowPos(main->handle, nullptr, 80, 90, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    SetReplaceFileFunction(RefuseMove);
    EXPECT_FALSE(main->WriteConfig());
    EXPECT_FALSE(main->WriteWindowPlacement());
    SetReplaceFileFunction(nullptr);
    EXPECT_EQ(config, ReadBytes(settings + "\\Config.dat"));
    EXPECT_EQ(window, ReadBytes(settings + "\\Window.dat"));
    // No temporary file stays behind.
    WIN32_FIND_DATAA found;
    int32_t files = 0;
    HANDLE search = FindFirstFileA((settings + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(2, files);
}

// ---- documents through the registry -------------------------------------------------------

TEST_F(MainWindowFilesTest, SavedDocumentsOpenOnceFoundByCaseAndRelativePath)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const std::string path = documents + "\\a.tq2";
    EXPECT_EQ(0, main->SaveDocument(d, path.c_str(), -1));
    ASSERT_TRUE(Exists(path));
    EXPECT_EQ(path, Text(d->filePath));
    EXPECT_FALSE(d->modified);
    EXPECT_EQ(0, d->formatId);
    EXPECT_EQ(std::vector<std::string>{path}, Texts(main->recentOpened));
    EXPECT_EQ(std::vector<std::string>{path}, Texts(main->recentSaved));
    EXPECT_EQ(std::vector<std::string>{documents}, Texts(main->recentFolders));

    // The same file in other letter cases and relative to the current folder
    // is the open document: it gets the focus, nothing else opens.
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    EXPECT_EQ(d, main->FindOpenDocument(upper.c_str()));
    ASSERT_TRUE(SetCurrentDirectoryA(documents.c_str()));
    EXPECT_EQ(d, main->FindOpenDocument("a.tq2"));
    EXPECT_EQ(d, main->FindOpenDocument(".\\A.TQ2"));
    EXPECT_EQ(nullptr, main->FindOpenDocument("b.tq2"));
    EXPECT_EQ(-1, main->OpenDocumentByPath("A.tq2", -1));
    EXPECT_EQ(1, DocumentCount());
    EXPECT_EQ(1, main->recentOpened.GetCount());

    // Closed and opened again: a new window titled with the file name, the
    // document read with the native format's id.
    d->Destroy();
    PumpMessages();
    ASSERT_EQ(0, DocumentCount());
    const std::string other = SavedDocument("other.tq2", 70, 50);
    EXPECT_EQ(0, main->OpenDocumentByPath(other.c_str(), -1));
    PumpMessages();
    DocumentWindow* opened = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(70, opened->width);
    EXPECT_EQ(50, opened->height);
    EXPECT_EQ(0, opened->formatId);
    EXPECT_EQ(other, Text(opened->filePath));
    wchar_t title[64] = {};
    GetWindowTextW(opened->handle, title, 64);
    EXPECT_EQ(std::wstring(L"other.tq2"), std::wstring(title).substr(0, 9));
    EXPECT_EQ(other, Text(main->recentOpened[0]));
    EXPECT_EQ(path, Text(main->recentSaved[0]));

    // What cannot be read opens nothing and enters no list.
    const std::string missing = documents + "\\missing.tq2";
    const std::string text = documents + "\\note.txt";
    WriteBytes(text, "text");
    const std::string noExtension = documents + "\\noextension";
    WriteBytes(noExtension, "TQa2");
    const std::string broken = documents + "\\broken.tq2";
    WriteBytes(broken, "not a document");
    for (const std::string& p : {missing, text, noExtension, broken}) {
        EXPECT_EQ(3, main->OpenDocumentByPath(p.c_str(), -1)) << p;
    }
    EXPECT_EQ(1, DocumentCount());
    EXPECT_EQ(2, main->recentOpened.GetCount());
    EXPECT_TRUE(boxes.texts.empty());
}

// A native document whose container fails its own check (its data
// checksum altered, its end cut off, a size longer than the data) is read
// as far as it goes, and then the user is asked: yes opens what was read,
// marked modified; no opens nothing.
TEST_F(MainWindowFilesTest, AFileThatFailsItsCheckOpensOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(created);
    const std::string sound = SavedDocument("sound.tq2", 40, 30);
    const std::string bytes = ReadBytes(sound);
    ASSERT_GT(bytes.size(), 40u);
    auto word = [](std::string b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
        return b;
    };
    auto get = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return v;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"data checksum altered", word(bytes, 12, get(12) ^ 0x00010000u)},
        {"a size longer than the data", word(bytes, 4, get(4) + 64)},
    };
    int32_t serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t answer : {7, 6}) {
            const std::string path = documents + "\\damaged" + std::to_string(++serial) + ".tq2";
            WriteBytes(path, c.bytes);
            boxes.Clear();
            boxes.script = {answer};
            const int32_t documentsBefore = DocumentCount();
            const int32_t result = main->OpenDocumentByPath(path.c_str(), -1);
            ASSERT_EQ(1u, boxes.texts.size()) << "the question comes once";
            EXPECT_NE(std::string::npos, boxes.texts[0].find("壊れている可能性があります"));
            if (answer == 7) {
                EXPECT_NE(0, result);
                EXPECT_EQ(documentsBefore, DocumentCount()) << "refused as other damaged files are";
                continue;
            }
            ASSERT_EQ(0, result);
            EXPECT_EQ(documentsBefore + 1, DocumentCount());
            DocumentWindow* d = main->FindOpenDocument(path.c_str());
            ASSERT_NE(nullptr, d);
            EXPECT_TRUE(d->modified) << "saving writes a sound file";
            EXPECT_EQ(40, d->width);
            wchar_t title[80] = {};
            GetWindowTextW(d->handle, title, 80);
            EXPECT_NE(std::wstring::npos, std::wstring(title).find(L'*'));
        }
    }
    // Cut in the container's closing bytes only, the data is whole and
    // passes its checksum: it opens as it is. Cut into the data, it is
    // refused as a damaged file, without a question.
    const std::string trailer = documents + "\\trailer.tq2";
    WriteBytes(trailer, bytes.substr(0, bytes.size() - 5));
    boxes.Clear();
    EXPECT_EQ(0, main->OpenDocumentByPath(trailer.c_str(), -1));
    EXPECT_TRUE(boxes.texts.empty());
    const std::string cut = documents + "\\cut.tq2";
    WriteBytes(cut, bytes.substr(0, bytes.size() - 40));
    EXPECT_GT(main->OpenDocumentByPath(cut.c_str(), -1), 0);
    EXPECT_TRUE(boxes.texts.empty());
    // The sound file asks nothing.
    boxes.Clear();
    EXPECT_EQ(0, main->OpenDocumentByPath(sound.c_str(), -1));
    EXPECT_TRUE(boxes.texts.empty());
    DocumentWindow* d = main->FindOpenDocument(sound.c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_FALSE(d->modified);
}

TEST_F(MainWindowFilesTest, AFailedSaveKeepsTheOldFileAndTheUnsavedDocument)
{
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const std::string path = documents + "\\keep.tq2";
    ASSERT_EQ(0, main->SaveDocument(d, path.c_str(), 0));
    const std::string saved = ReadBytes(path);
    main->recentSaved.SetSize(0);
    d->modified = true;
    SetDocumentReplaceFunction(RefuseReplace);
    // Save (32808) writes the same path in the same format: it fails at the
    // swap, says so with the path, and changes nothing.
    EXPECT_EQ(0, Command(32808));
    SetDocumentReplaceFunction(nullptr);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("ファイルの保存に失敗しました。\n\n" + path + "\n", boxes.texts[0]);
    EXPECT_EQ("エラー", boxes.captions[0]);
    EXPECT_EQ(saved, ReadBytes(path));
    EXPECT_TRUE(d->modified);
    EXPECT_EQ(path, Text(d->filePath));
    EXPECT_EQ(0, main->recentSaved.GetCount());
    EXPECT_TRUE(dialogs.fileCalls.empty());

    // A saver that cannot be found: 4 as well.
    EXPECT_EQ(4, main->SaveDocument(d, (documents + "\\x.unknown").c_str(), -1));
    EXPECT_FALSE(Exists(documents + "\\x.unknown"));
}

// The save question: a cancelled save dialog asks again; a failed save
// shows its error and keeps the document open; only a save or
// "保存しないで閉じる" lets the document go.
TEST_F(MainWindowFilesTest, TheSaveQuestionNeverLetsGoOfADocumentWhoseSaveFailed)
{
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    d->modified = true;
    const std::string path = documents + "\\asked.tq2";

    // "上書き保存する" on a document never saved: Save as, whose dialog is
    // cancelled; asked again; the save then fails at its swap: the error is
    // shown and the close is refused.
    boxes.script = {1, 1, 1 /* the error's OK */};
    tqapptest::FileAnswer accept;
    accept.accept = true;
    accept.path = path;
    dialogs.fileAnswers = {tqapptest::FileAnswer(), accept};
    SetDocumentReplaceFunction(RefuseReplace);
    EXPECT_FALSE(main->QuerySaveDocument(d));
    SetDocumentReplaceFunction(nullptr);
    // Question, question, the failure.
    ASSERT_EQ(3u, boxes.texts.size());
    EXPECT_EQ("保存の確認", boxes.captions[0]);
    EXPECT_EQ("保存の確認", boxes.captions[1]);
    EXPECT_EQ("ファイルの保存に失敗しました。\n\n" + path + "\n", boxes.texts[2]);
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(d->modified);
    // Two dialogs: cancelled, accepted (the save failed).
    ASSERT_EQ(2u, dialogs.fileCalls.size());
    EXPECT_EQ("save", dialogs.fileCalls[0].kind);
    EXPECT_EQ("画像を保存", dialogs.fileCalls[0].title);
    EXPECT_EQ("", dialogs.fileCalls[0].startPath);

    // "名前を付けて保存する" with a working save: the document may close.
    boxes.Clear();
    boxes.script = {6};
    dialogs.fileAnswers = {accept};
    EXPECT_TRUE(main->QuerySaveDocument(d));
    EXPECT_EQ(1u, boxes.texts.size());
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(d->modified);
    EXPECT_EQ(path, Text(d->filePath));

    // "保存しないで閉じる".
    boxes.Clear();
    boxes.script = {7};
    EXPECT_TRUE(main->QuerySaveDocument(d));
    EXPECT_EQ(1u, boxes.texts.size());
}

// Every box answered "上書き保存する" for the user while the save keeps
// failing: closing the document asks once, shows the failure once and keeps
// the window with its changes and the file on disk as it was.
TEST_F(MainWindowFilesTest, AFailingSaveWithEveryBoxAnsweredRefusesTheClose)
{
    const std::string path = SavedDocument("kept.tq2");
    ASSERT_EQ(0, main->OpenDocumentByPath(path.c_str(), -1));
    PumpMessages();
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(path, Text(d->filePath));
    const std::string saved = ReadBytes(path);
    d->modified = true;
    boxes.Clear();
    boxes.answer = 1;
    SetDocumentReplaceFunction(RefuseReplace);
    Command(32778);
    PumpMessages();
    SetDocumentReplaceFunction(nullptr);
    boxes.answer = 0;
    ASSERT_EQ(2u, boxes.texts.size());
    EXPECT_EQ("保存の確認", boxes.captions[0]);
    EXPECT_EQ("ファイルの保存に失敗しました。\n\n" + path + "\n", boxes.texts[1]);
    EXPECT_EQ(d, main->GetActiveDocumentWindow());
    EXPECT_EQ(1, DocumentCount());
    EXPECT_TRUE(d->modified);
    EXPECT_EQ(saved, ReadBytes(path));
    d->modified = false;
}

TEST_F(MainWindowFilesTest, TheSaveDialogCompletesTheNameAndGuardsWhatItWritesOver)
{
    main->RegisterImageFormat(new OtherLoader("PNG", "png"), new OtherSaver("PNG", "png"));
    main->RegisterImageFormat(new OtherLoader("JPEG", "jpg;jpeg"), new OtherSaver("JPEG", "jpg;jpeg"));
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    auto answer = [](const std::string& path, int32_t index) {
        tqapptest::FileAnswer a;
        a.accept = true;
        a.path = path;
        a.filterIndex = index;
        return a;
    };

    // The starting name's extension chooses the type, letter case aside.
    char name[kPathBufferBytes] = "A.JPEG";
    int32_t saver = -1;
    dialogs.fileAnswers = {answer(documents + "\\b", 2)};
    ASSERT_TRUE(main->ChooseSavePath(d, name, &saver, documents.c_str(), nullptr));
    ASSERT_EQ(1u, dialogs.fileCalls.size());
    EXPECT_EQ(3, dialogs.fileCalls[0].filterIndex);
    EXPECT_EQ("A.JPEG", dialogs.fileCalls[0].startPath);
    EXPECT_EQ(documents, dialogs.fileCalls[0].initialFolder);
    EXPECT_EQ((std::vector<std::string>{"tq2", "png", "jpg"}), dialogs.fileCalls[0].extensions);
    EXPECT_EQ("てくお２ファイル(*.tq2)|*.tq2|PNG(*.png)|*.png|JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|",
              dialogs.fileCalls[0].filter);
    // "b" with the PNG type chosen becomes b.png; b.txt stays as it is.
    EXPECT_EQ(documents + "\\b.png", std::string(name));
    EXPECT_EQ(1, saver);
    dialogs.fileAnswers = {answer(documents + "\\b.txt", 2)};
    ASSERT_TRUE(main->ChooseSavePath(d, name, &saver, nullptr, nullptr));
    EXPECT_EQ(documents + "\\b.txt", std::string(name));
    EXPECT_EQ(1, saver);
    // A name with the extension of another type is written in that type:
    // "c.jpeg" typed while the native type shows is a JPEG.
    dialogs.fileAnswers = {answer(documents + "\\c.jpeg", 1)};
    ASSERT_TRUE(main->ChooseSavePath(d, name, &saver, nullptr, nullptr));
    EXPECT_EQ(documents + "\\c.jpeg", std::string(name));
    EXPECT_EQ(2, saver);

    // A folder, and the file another document shows, are refused with their
    // message and the dialog comes again.
    const std::string shown = SavedDocument("shown.tq2");
    ASSERT_EQ(0, main->OpenDocumentByPath(shown.c_str(), -1));
    // (A folder name without an extension would get one first.)
    const std::string folder = documents + "\\folder.tq2";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    boxes.Clear();
    dialogs.fileCalls.clear();
    dialogs.fileAnswers = {answer(folder, 1), answer(shown, 1), tqapptest::FileAnswer()};
    saver = -1;
    name[0] = 0;
    EXPECT_FALSE(main->ChooseSavePath(d, name, &saver, nullptr, nullptr));
    ASSERT_EQ(2u, boxes.texts.size());
    EXPECT_EQ("「" + folder + "」はフォルダです。\n書き込みはできません。", boxes.texts[0]);
    EXPECT_EQ("「" + shown + "」は既に開いています。\n書き込みはできません。", boxes.texts[1]);
    EXPECT_EQ("エラー", boxes.captions[1]);
    EXPECT_EQ(3u, dialogs.fileCalls.size());
    // The dialog comes back with what the user chose last.
    EXPECT_EQ(shown, dialogs.fileCalls[2].startPath);

    // An existing file that no document shows: "いいえ" shows the dialog
    // again, "はい" takes it.
    const std::string existing = SavedDocument("existing.tq2");
    boxes.Clear();
    boxes.script = {7, 6};
    dialogs.fileAnswers = {answer(existing, 1), answer(existing, 1)};
    ASSERT_TRUE(main->ChooseSavePath(d, name, &saver, nullptr, nullptr));
    ASSERT_EQ(2u, boxes.texts.size());
    EXPECT_EQ("「" + existing + "」は既に存在します。\n上書きしますか？", boxes.texts[0]);
    EXPECT_EQ("上書きの確認", boxes.captions[0]);
    EXPECT_EQ(0, saver);

    // Saving a document onto its own file only asks the question.
    DocumentWindow* own = main->FindOpenDocument(shown.c_str());
    ASSERT_NE(nullptr, own);
    boxes.Clear();
    boxes.script = {6};
    dialogs.fileAnswers = {answer(shown, 1)};
    ASSERT_TRUE(main->ChooseSavePath(own, name, &saver, nullptr, nullptr));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("上書きの確認", boxes.captions[0]);

    // Without a document the name is taken as it is.
    boxes.Clear();
    dialogs.fileAnswers = {answer(documents, 1)};
    EXPECT_TRUE(main->ChooseSavePath(nullptr, name, &saver, nullptr, nullptr));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainWindowFilesTest, SaveAsStartsInTheDocumentsFolderWithItsNameAndType)
{
    main->RegisterImageFormat(new OtherLoader("PNG", "png"), new OtherSaver("PNG", "png"));
    const std::string path = SavedDocument("named.tq2");
    ASSERT_EQ(0, main->OpenDocumentByPath(path.c_str(), -1));
    // Cancelled: -1, nothing written.
    EXPECT_EQ(0, Command(32807));
    ASSERT_EQ(1u, dialogs.fileCalls.size());
    EXPECT_EQ("named.tq2", dialogs.fileCalls[0].startPath);
    EXPECT_EQ(documents + "\\", dialogs.fileCalls[0].initialFolder);
    EXPECT_EQ(1, dialogs.fileCalls[0].filterIndex);
    // A new document: Save goes to Save as with no name.
    ASSERT_NE(nullptr, NewDocument());
    EXPECT_EQ(0, Command(32808));
    ASSERT_EQ(2u, dialogs.fileCalls.size());
    EXPECT_EQ("", dialogs.fileCalls[1].startPath);
    EXPECT_EQ("", dialogs.fileCalls[1].initialFolder);
}

// ---- recent lists ---------------------------------------------------------------------

TEST_F(MainWindowFilesTest, RecentFilesAndFoldersShowInTheFileMenuAndOpen)
{
    ASSERT_TRUE(created);
    HMENU bar = GetMenu(main->handle);
    HMENU file = GetSubMenu(bar, 0);
    auto openFileMenu = [&] {
        HMENU menu = GetSubMenu(GetMenu(main->handle), 0);
        SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
        return menu;
    };
    // Before any file: only the disabled placeholders.
    openFileMenu();
    EXPECT_EQ(32990u, GetMenuItemID(GetSubMenu(file, 6), 0));
    EXPECT_TRUE(GetMenuState(GetSubMenu(file, 6), 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(32992u, GetMenuItemID(GetSubMenu(file, 7), 0));
    EXPECT_EQ(32995u, GetMenuItemID(GetSubMenu(file, 2), 0));

    const std::string a = SavedDocument("a&b.tq2");
    const std::string b = SavedDocument("b.tq2");
    main->AddRecentFile(false, a.c_str());
    main->AddRecentFile(true, b.c_str());
    file = openFileMenu();
    HMENU opened = GetSubMenu(file, 6);
    ASSERT_EQ(2, GetMenuItemCount(opened));
    EXPECT_EQ(160u, GetMenuItemID(opened, 0));
    EXPECT_EQ(tqapptest::Wide(b), MenuText(opened, 0));
    // The '&' of a path is shown, not taken as a mnemonic.
    std::wstring shownA = tqapptest::Wide(a);
    shownA.insert(shownA.find(L'&'), L"&");
    EXPECT_EQ(shownA, MenuText(opened, 1));
    EXPECT_EQ(161u, GetMenuItemID(opened, 1));
    EXPECT_FALSE(GetMenuState(opened, 1, MF_BYPOSITION) & MF_GRAYED);
    HMENU saved = GetSubMenu(file, 7);
    ASSERT_EQ(1, GetMenuItemCount(saved));
    EXPECT_EQ(170u, GetMenuItemID(saved, 0));
    HMENU folders = GetSubMenu(file, 2);
    ASSERT_EQ(1, GetMenuItemCount(folders));
    EXPECT_EQ(180u, GetMenuItemID(folders, 0));
    EXPECT_EQ(tqapptest::Wide(documents), MenuText(folders, 0));

    // Item 161 opens a&b.tq2; with a document the document menu shows the
    // lists at its own places.
    EXPECT_EQ(0, Command(161));
    PumpMessages();
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(a, Text(d->filePath));
    EXPECT_EQ(a, Text(main->recentOpened[0]));
    file = openFileMenu();
    EXPECT_EQ(shownA, MenuText(GetSubMenu(file, 13), 0));
    EXPECT_EQ(170u, GetMenuItemID(GetSubMenu(file, 14), 0));
    EXPECT_EQ(190u, GetMenuItemID(GetSubMenu(file, 6), 0));
    EXPECT_EQ(180u, GetMenuItemID(GetSubMenu(file, 2), 0));

    // An entry whose file is gone stays and reports error 3 with its path;
    // a position beyond the list does nothing.
    DeleteFileA(b.c_str());
    EXPECT_EQ(0, Command(170));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\n" + b + "\n", boxes.texts[0]);
    EXPECT_EQ(2, main->recentOpened.GetCount());
    EXPECT_EQ(0, Command(169));
    EXPECT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(1, DocumentCount());

    // The folder items start the dialogs there.
    EXPECT_EQ(0, Command(180));
    ASSERT_EQ(1u, dialogs.fileCalls.size());
    EXPECT_EQ("open", dialogs.fileCalls[0].kind);
    EXPECT_EQ(documents + "\\", dialogs.fileCalls[0].initialFolder);
    EXPECT_EQ(2, dialogs.fileCalls[0].filterIndex);  // "全ての画像"
    EXPECT_EQ(0, Command(190));
    ASSERT_EQ(2u, dialogs.fileCalls.size());
    EXPECT_EQ("save", dialogs.fileCalls[1].kind);
    EXPECT_EQ(documents + "\\", dialogs.fileCalls[1].initialFolder);
    EXPECT_EQ("a&b.tq2", dialogs.fileCalls[1].startPath);

    // Eleven files keep ten entries.
    for (int i = 0; i < 11; ++i) main->AddRecentFile(false, ("C:\\f" + std::to_string(i) + ".tq2").c_str());
    file = openFileMenu();
    EXPECT_EQ(10, GetMenuItemCount(GetSubMenu(file, 13)));
    EXPECT_EQ(L"C:\\f10.tq2", MenuText(GetSubMenu(file, 13), 0));
    EXPECT_EQ(169u, GetMenuItemID(GetSubMenu(file, 13), 9));
}

TEST_F(MainWindowFilesTest, OpenCommandUsesTheChosenTypeOrTheExtension)
{
    main->RegisterImageFormat(new OtherLoader("PNG", "png"), nullptr);
    const std::string path = SavedDocument("chosen.tq2");
    tqapptest::FileAnswer answer;
    answer.accept = true;
    answer.path = path;
    // The dialog starts on "全ての画像" (three entries: tq2, png, all).
    dialogs.fileAnswers = {answer};
    EXPECT_EQ(0, Command(32776));
    ASSERT_EQ(1u, dialogs.fileCalls.size());
    EXPECT_EQ(3, dialogs.fileCalls[0].filterIndex);
    EXPECT_EQ("てくお２ファイル(*.tq2)|*.tq2|PNG(*.png)|*.png|全ての画像|*.tq2;*.png|", dialogs.fileCalls[0].filter);
    EXPECT_EQ("画像を開く", dialogs.fileCalls[0].title);
    ASSERT_NE(nullptr, main->FindOpenDocument(path.c_str()));
    // The PNG type chosen for a native file: that loader cannot read it.
    const std::string second = SavedDocument("second.tq2");
    answer.path = second;
    answer.filterIndex = 2;
    dialogs.fileAnswers = {answer};
    EXPECT_EQ(0, Command(32776));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\n" + second + "\n", boxes.texts[0]);
    EXPECT_EQ(nullptr, main->FindOpenDocument(second.c_str()));

    // The multi-select form: three names joined to their folder.
    dialogs.fileAnswers = {answer};
    dialogs.imagesAnswers = {"C:\\img|a.png|b.tq2|c.png||"};
    TQArray<TQString> paths;
    int32_t loader = -1;
    ASSERT_TRUE(main->ChooseOpenFiles(&paths, &loader, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"C:\\img\\a.png", "C:\\img\\b.tq2", "C:\\img\\c.png"}), Texts(paths));
    EXPECT_EQ(1, loader);
}

TEST_F(MainWindowFilesTest, BatchListsHoldTheBatchCapableCommandsAndSavers)
{
    // Of the built commands fill, the canvas colour, the Image menu's
    // processes and the Layer menu's layer processes may be steps of a
    // batch: the other Edit commands (erase among them) and the Layer
    // menu's commands (merge, duplicate, ...) may not. Each category is a
    // block under its heading, blocks parted by a blank line; headings and
    // blank lines have id 0.
    TQArray<TQString> lines;
    TQArray<int32_t> ids;
    main->BuildBatchCommandList(&lines, &ids);
    const std::vector<std::string> imageLines = {"■イメージ", "　サイズ変更", "　拡大・縮小", "　回転：右に９０度",
                                                 "　回転：左に９０度", "　回転：１８０度", "　回転：角度を指定",
                                                 "　反転：水平方向", "　反転：垂直方向", "　切り抜き"};
    const std::vector<int32_t> imageIds = {0, 32939, 32946, 32959, 32960, 32961, 32954, 32952, 32953, 32944};
    const std::vector<std::string> layerLines = {"■レイヤー",        "　拡大・縮小",     "　回転：右に９０度",
                                                 "　回転：左に９０度", "　回転：１８０度", "　回転：角度を指定",
                                                 "　反転：水平方向",   "　反転：垂直方向"};
    const std::vector<int32_t> layerIds = {0, 32962, 32963, 32964, 32965, 32966, 32967, 32968};
    std::vector<std::string> expectedLines = {"■編集", "　塗りつぶし", "　キャンバス色の設定", ""};
    expectedLines.insert(expectedLines.end(), imageLines.begin(), imageLines.end());
    expectedLines.push_back("");
    expectedLines.insert(expectedLines.end(), layerLines.begin(), layerLines.end());
    EXPECT_EQ(expectedLines, Texts(lines));
    std::vector<int32_t> builtIds = {0, 32882, 33090, 0};
    builtIds.insert(builtIds.end(), imageIds.begin(), imageIds.end());
    builtIds.push_back(0);
    builtIds.insert(builtIds.end(), layerIds.begin(), layerIds.end());
    ASSERT_EQ(static_cast<int32_t>(builtIds.size()), ids.GetCount());
    for (int32_t i = 0; i < ids.GetCount(); ++i) EXPECT_EQ(builtIds[i], ids[i]) << i;

    // Batch-capable processes appended to the table join their categories'
    // blocks in table order.
    class BatchProcess : public CommandProcess {
    public:
        BatchProcess(int32_t id, int32_t category, const char* name)
            : CommandProcess(id), category_(category), name_(name)
        {
        }
        CommandProcess* Clone() override { return new BatchProcess(commandId, category_, name_); }
        void GetName(TQString& name) override { name = name_; }
        int32_t GetCategory() override { return category_; }
        bool IsBatchEnabled() override { return true; }
        int32_t Execute(DocumentWindow*) override { return -1; }

    private:
        int32_t category_;
        const char* name_;
    };
    main->commands.Append(new BatchProcess(60001, kCategoryLayer, "一括Ａ"));
    main->commands.Append(new BatchProcess(60002, kCategoryEdit, "一括Ｂ"));
    main->commands.Append(new BatchProcess(60003, kCategoryLayer, "一括Ｃ"));
    lines.SetSize(0);
    ids.SetSize(0);
    main->BuildBatchCommandList(&lines, &ids);
    expectedLines = {"■編集", "　塗りつぶし", "　キャンバス色の設定", "　一括Ｂ", ""};
    expectedLines.insert(expectedLines.end(), imageLines.begin(), imageLines.end());
    expectedLines.push_back("");
    expectedLines.insert(expectedLines.end(), layerLines.begin(), layerLines.end());
    expectedLines.insert(expectedLines.end(), {"　一括Ａ", "　一括Ｃ"});
    EXPECT_EQ(expectedLines, Texts(lines));
    std::vector<int32_t> expectedIds = {0, 32882, 33090, 60002, 0};
    expectedIds.insert(expectedIds.end(), imageIds.begin(), imageIds.end());
    expectedIds.push_back(0);
    expectedIds.insert(expectedIds.end(), layerIds.begin(), layerIds.end());
    expectedIds.insert(expectedIds.end(), {60001, 60003});
    ASSERT_EQ(static_cast<int32_t>(expectedIds.size()), ids.GetCount());
    for (int32_t i = 0; i < ids.GetCount(); ++i) EXPECT_EQ(expectedIds[i], ids[i]) << i;

    TQArray<int32_t> savers;
    main->BuildBatchSaverList(&lines, &savers);
    EXPECT_EQ(std::vector<std::string>{"てくお２ファイル(*.tq2)"}, Texts(lines));
    ASSERT_EQ(1, savers.GetCount());
    EXPECT_EQ(0, savers[0]);
}

// ---- preferences and new image --------------------------------------------------------------

TEST_F(MainWindowFilesTest, PreferencesApplyTheirRulesAndTheHeapBudgetFollowsTheLimit)
{
    ASSERT_NE(nullptr, main->heap);
    EnvironmentSettings chosen;
    chosen.undoSteps = 45;
    chosen.memoryLimitMB = main->memoryLimitMB == 64 ? main->largestMemoryLimitMB : 64;
    chosen.gridWidth = main->grid.width;
    chosen.gridHeight = main->grid.height;
    chosen.gridColor = 0xFF00FF00u;
    chosen.workFolder = TQString((documents + "\\").c_str());
    main->grid.on = false;
    main->ApplyEnvironmentSettings(chosen);
    EXPECT_EQ(45, main->undoSteps);
    EXPECT_EQ(chosen.memoryLimitMB, main->memoryLimitMB);
    // The hard limit moves with the preference.
    EXPECT_EQ(HeapBudgetForLimit(chosen.memoryLimitMB), main->heap->GetBudget());
    // Only the colour's red, green and blue are taken; the alpha stays.
    EXPECT_EQ(0x3F00FF00u, main->grid.color);
    EXPECT_EQ(documents + "\\", Text(main->workFolderBase));

    // The system's temporary folder typed in, in any letter case, means the
    // default: the base is emptied.
    std::string temp = Text(AddTrailingBackslash(QueryPath(GetTempDirectory)));
    std::transform(temp.begin(), temp.end(), temp.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    chosen.workFolder = TQString(temp.c_str());
    main->ApplyEnvironmentSettings(chosen);
    EXPECT_EQ("", Text(main->workFolderBase));
    chosen.workFolder = TQString();
    main->ApplyEnvironmentSettings(chosen);
    EXPECT_EQ("", Text(main->workFolderBase));
}

TEST_F(MainWindowFilesTest, PreferencesDialogRefusesAFolderThatDoesNotExist)
{
    // The real dialog, worked while its loop runs: a folder that does not
    // exist is refused with the message and the dialog stays; an empty text
    // is accepted.
    std::vector<std::function<bool(HWND)>> steps = {
        [](HWND page) {
            tqapptest::SetItemText(page, IDC_ENV_UNDO_EDIT, "45");
            tqapptest::SetItemText(page, IDC_ENV_GRID_WIDTH_EDIT, "64");
            tqapptest::SetItemText(page, IDC_ENV_TEMP_FOLDER, "C:\\no such folder\\here");
            tqapptest::Click(page, IDOK);
            return true;
        },
        [this](HWND page) {
            EXPECT_EQ(1u, boxes.texts.size());
            tqapptest::SetItemText(page, IDC_ENV_TEMP_FOLDER, "");
            tqapptest::Click(page, IDOK);
            return true;
        },
    };
    dialogs.modal = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info) {
        tqapptest::DialogDriver driver(L"環境設定", steps);
        return dialog->RunModal(info);
    };
    main->workFolderBase = TQString((documents + "\\").c_str());
    main->grid.on = true;
    Command(32931);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("存在するパスを指定してください。\nシステムの一時ディレクトリを使用する場合は空白にしてください。",
              boxes.texts[0]);
    EXPECT_EQ(45, main->undoSteps);
    EXPECT_EQ(64, main->grid.width);
    EXPECT_EQ("", Text(main->workFolderBase));
}

TEST_F(MainWindowFilesTest, NewImageDialogStoresItsValuesOnlyWhenCreateIsPressed)
{
    // Cancelled: nothing changes, no document.
    dialogs.modal = [](TQWin32DialogWindow*, TQWin32DialogWindowCreateInfo*) { return 2; };
    Command(32773);
    EXPECT_EQ(0, DocumentCount());
    EXPECT_EQ(512, main->newWidth);

    // The real dialog: it starts with the stored values; a size, the
    // transparency, a colour and the text layer are chosen.
    main->newWidth = 123;
    dialogs.colorAnswers = {0x00FF00};
    std::vector<std::function<bool(HWND)>> steps = {
        [](HWND page) {
            char text[16] = {};
            GetDlgItemTextA(page, IDC_NEW_WIDTH_EDIT, text, 16);
            EXPECT_STREQ("123", text);
            EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(page, IDC_NEW_TRANSPARENT, BM_GETCHECK, 0, 0));
            EXPECT_EQ(3, SendDlgItemMessageW(page, IDC_NEW_LAYER_TYPE, CB_GETCOUNT, 0, 0));
            tqapptest::SetItemText(page, IDC_NEW_WIDTH_EDIT, "300");
            tqapptest::SetItemText(page, IDC_NEW_HEIGHT_EDIT, "200");
            SendDlgItemMessageW(page, IDC_NEW_TRANSPARENT, BM_SETCHECK, BST_UNCHECKED, 0);
            SendDlgItemMessageW(page, IDC_NEW_LAYER_TYPE, CB_SETCURSEL, 1, 0);
            tqapptest::Click(page, IDC_NEW_CANVAS_COLOR);
            return true;
        },
        [](HWND page) {
            tqapptest::Click(page, IDOK);
            return true;
        },
    };
    dialogs.modal = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info) {
        tqapptest::DialogDriver driver(L"新規作成", steps);
        return dialog->RunModal(info);
    };
    Command(32773);
    EXPECT_EQ(1, dialogs.colorCalls);
    EXPECT_EQ(300, main->newWidth);
    EXPECT_EQ(200, main->newHeight);
    EXPECT_FALSE(main->newTransparent);
    EXPECT_EQ(0xFF00FF00u, main->newCanvasColor);
    EXPECT_EQ(1, main->newLayerKind);
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(300, d->width);
    EXPECT_EQ(200, d->height);
}

// ---- dropped files and handed-over paths -------------------------------------------------------

TEST_F(MainWindowFilesTest, ADroppedFileOpensAndAFolderBuildsTheFilteredBatchList)
{
    const std::string single = SavedDocument("dropped.tq2");
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(single)});
    PumpMessages();
    ASSERT_NE(nullptr, main->FindOpenDocument(single.c_str()));
    EXPECT_TRUE(main->batches.empty());
    EXPECT_TRUE(boxes.texts.empty());

    // A folder: its supported files, sub-folders included; "..data" is a
    // real folder; a text file is left out; nothing below 32 levels.
    const std::string root = tqtest::TempFolder("files_dropped_folder");
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    CreateDirectoryA((root + "\\..data").c_str(), nullptr);
    WriteBytes(root + "\\a.tq2", "x");
    WriteBytes(root + "\\sub\\b.TQ2", "x");
    WriteBytes(root + "\\..data\\d.tq2", "x");
    WriteBytes(root + "\\note.txt", "x");
    std::string deep = root;
    for (int i = 0; i < 34; ++i) {
        deep += "\\d";
        CreateDirectoryA(deep.c_str(), nullptr);
    }
    WriteBytes(deep + "\\deep.tq2", "x");
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(root)});
    ASSERT_EQ(1u, main->batches.size());
    std::set<std::string> listed(main->batches[0].begin(), main->batches[0].end());
    EXPECT_EQ((std::set<std::string>{root + "\\a.tq2", root + "\\sub\\b.TQ2", root + "\\..data\\d.tq2"}), listed);
    EXPECT_EQ(1, DocumentCount());

    // One unsupported file is opened and reports error 3; with a supported
    // file beside it only the supported one goes to the batch.
    const std::string text = root + "\\note.txt";
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(text)});
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\n" + text + "\n", boxes.texts[0]);
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(text), tqapptest::Wide(root + "\\a.tq2")});
    ASSERT_EQ(2u, main->batches.size());
    EXPECT_EQ(std::vector<std::string>{root + "\\a.tq2"}, main->batches[1]);

    // Items that are gone, and a folder without a supported file, do nothing.
    const std::string empty = tqtest::TempFolder("files_dropped_empty");
    WriteBytes(empty + "\\x.txt", "x");
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(root + "\\gone1.tq2"), tqapptest::Wide(root + "\\gone2.tq2")});
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(empty)});
    EXPECT_EQ(2u, main->batches.size());
    EXPECT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(1, DocumentCount());
}

TEST_F(MainWindowFilesTest, ADroppedNameWithoutAShiftJisFormIsRefusedWithAMessage)
{
    const std::wstring folder = tqapptest::Wide(documents);
    // Hangul and a Latin letter with an accent have no Shift-JIS form; the
    // narrow call would turn them into '?' or another letter.
    const std::wstring name = folder + L"\\\uD55C\u00E9.tq2";
    ASSERT_TRUE(tqapptest::WriteNativeDocument(documents + "\\plain.tq2", 8, 8, 0xFF000000u));
    ASSERT_TRUE(CopyFileW(tqapptest::Wide(documents + "\\plain.tq2").c_str(), name.c_str(), FALSE));
    tqapptest::DropFiles(main->handle, {name});
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(0u, boxes.texts[0].find("ファイル名に扱えない文字が含まれているため開けません。"));
    EXPECT_EQ("エラー", boxes.captions[0]);
    EXPECT_EQ(0, DocumentCount());
    // Inside a dropped folder such a file is left out silently.
    tqapptest::DropFiles(main->handle, {folder});
    ASSERT_EQ(1u, main->batches.size());
    EXPECT_EQ(std::vector<std::string>{documents + "\\plain.tq2"}, main->batches[0]);
    EXPECT_EQ(1u, boxes.texts.size());
}

TEST_F(MainWindowFilesTest, AJunctionInADroppedFolderIsNotFollowed)
{
    const std::string root = tqtest::TempFolder("files_dropped_links");
    const std::string target = tqtest::TempFolder("files_link_target");
    WriteBytes(target + "\\far.tq2", "x");
    WriteBytes(root + "\\near.tq2", "x");
    // A link back to the folder itself and one to elsewhere.
    const bool linked =
        CreateSymbolicLinkW(tqapptest::Wide(root + "\\loop").c_str(), tqapptest::Wide(root).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        CreateSymbolicLinkW(tqapptest::Wide(root + "\\far").c_str(), tqapptest::Wide(target).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (!linked) GTEST_SKIP() << "folder links cannot be made here";
    const DWORD attributes = GetFileAttributesA((root + "\\loop").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "the file system shows the link as a plain folder";
    }
    tqapptest::DropFiles(main->handle, {tqapptest::Wide(root)});
    ASSERT_EQ(1u, main->batches.size());
    EXPECT_EQ(std::vector<std::string>{root + "\\near.tq2"}, main->batches[0]);
}

TEST_F(MainWindowFilesTest, AHandedOverPathOpensTheFile)
{
    const std::string path = SavedDocument("handed over.tq2");
    COPYDATASTRUCT record;
    FillHandOverRecord(&record, path.c_str());
    EXPECT_EQ(0, SendMessageW(main->handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
    PumpMessages();
    EXPECT_TRUE(boxes.texts.empty());
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(path, Text(d->filePath));
    // Handed over again: the same window, no second one.
    SendMessageW(main->handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(1, DocumentCount());
}

} // namespace
