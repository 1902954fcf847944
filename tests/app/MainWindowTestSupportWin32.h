// Helpers of the main window's file tests: message boxes answered by a
// script, a main window that records its batch conversions, the frame made
// and closed as the program does, synthetic drops, small native documents
// on disk, and a driver that works a modal dialog from a timer while its
// loop runs.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "docwindow/DocumentWindow.h"
#include "document/Tq2ImageSaver.h"
#include "resources/resource.h"
#include "tests/support/DialogDriverWin32.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32MessageBox.h"

#include <shlobj.h>

namespace tqapptest {

// The message boxes answered instead of shown: answers in turn from the
// script, then the fixed answer (0: the first button).
struct ScriptedBoxes {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<int32_t> script;
    int32_t answer = 0;

    void Clear()
    {
        texts.clear();
        captions.clear();
    }

    static int32_t Answer(void* context, const char* text, const char* caption, int32_t, const int32_t* ids,
                          int32_t)
    {
        ScriptedBoxes* boxes = static_cast<ScriptedBoxes*>(context);
        boxes->texts.push_back(text ? text : "");
        boxes->captions.push_back(caption ? caption : "");
        if (!boxes->script.empty()) {
            const int32_t next = boxes->script.front();
            boxes->script.erase(boxes->script.begin());
            return next;
        }
        return boxes->answer > 0 ? boxes->answer : ids[0];
    }
};

// The main window of the file tests: no command-line document, batch
// conversions recorded.
class FileTestMainWindow : public MainWindow {
public:
    explicit FileTestMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    void AfterShow() override { TQWin32MDIWindow::AfterShow(); }
    void StartBatchConversion(const TQArray<TQString>& files) override
    {
        std::vector<std::string> list;
        for (int32_t i = 0; i < files.GetCount(); ++i) {
            list.push_back(std::string(files[i].data, static_cast<size_t>(files[i].length)));
        }
        batches.push_back(list);
    }
    std::vector<std::vector<std::string>> batches;
};

// Creates the frame as the program does (menus, title), shown, with the
// window class of the test file.
inline bool CreateTestFrame(MainWindow* main, const wchar_t* className = L"tequo2 files test frame")
{
    TQWin32MDIWindowCreateInfo info;
    info.className.Assign(className);
    info.title.Assign(kMainWindowTitle);
    info.showCommand = SW_SHOW;
    info.frameMenuResource = MAKEINTRESOURCEA(IDR_MENU_FRAME);
    info.documentMenuResource = MAKEINTRESOURCEA(IDR_MENU_DOCUMENT);
    return main->CreateAndShow(&info);
}

// Makes main the program's main window (the shell's pointer and the window
// library's) and creates its frame as the program does; false when the
// frame was not made.
inline bool StartTestMainWindow(MainWindow* main, const wchar_t* className = L"tequo2 files test frame")
{
    SetMainWindow(main);
    TQWin32MainWindow = main;
    const bool created = CreateTestFrame(main, className);
    tqwin32test::PumpMessages();
    return created;
}

// Closes the frame's documents (up to 8), each marked unchanged first so
// that none asks to be saved.
inline void CloseTestDocuments(MainWindow* main)
{
    for (int32_t i = 0; i < 8; ++i) {
        DocumentWindow* d = main->GetActiveDocumentWindow();
        if (!d) break;
        d->modified = false;
        SendMessageW(d->handle, WM_CLOSE, 0, 0);
        tqwin32test::PumpMessages();
    }
}

inline void CloseTestFrame(MainWindow* main)
{
    if (main->handle && IsWindow(main->handle)) {
        SendMessageW(main->handle, WM_CLOSE, 0, 0);
        tqwin32test::PumpMessages();
        if (main->handle && IsWindow(main->handle)) DestroyWindow(main->handle);
    }
    tqwin32test::DrainQuit();
}

// Closes the frame, clears both main-window pointers and deletes main
// (nothing when it is null).
template <class Window>
inline void EndTestMainWindow(Window*& main)
{
    if (!main) return;
    CloseTestFrame(main);
    TQWin32MainWindow = nullptr;
    SetMainWindow(nullptr);
    delete main;
    main = nullptr;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A native document of one opaque layer written through the native saver.
inline bool WriteNativeDocument(const std::string& path, int32_t width, int32_t height, uint32_t color)
{
    Tq2ImageSaver saver;
    int32_t mode = 1, keepAlpha = 0, threshold = 0;
    if (saver.Prepare(path.c_str(), &mode, &keepAlpha, &threshold, "") != 1) return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, color);
    const bool ok = saver.SetInfo(width, height, 1, 0xFFFFFFFFu, nullptr, 0) &&
                    saver.SetLayerInfo(0, "レイヤー", 0, 100, 1, 0, 0, 0, 0, -1) &&
                    saver.SetLayerPixel(0, -1, pixels.data());
    return saver.Finish(ok) && ok;
}

// Sends the frame a drop of the wide paths, as the shell delivers one.
inline void DropFiles(HWND frame, const std::vector<std::wstring>& paths)
{
    size_t units = 1;
    for (const std::wstring& p : paths) units += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
    ASSERT_NE(nullptr, block);
    DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& p : paths) {
        memcpy(names, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
        names += p.size() + 1;
    }
    *names = 0;
    GlobalUnlock(block);
    // The handler releases the drop.
    SendMessageW(frame, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

inline std::wstring Wide(const std::string& text)
{
    std::wstring out;
    const int n = MultiByteToWideChar(932, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n - 1));
    MultiByteToWideChar(932, 0, text.c_str(), -1, &out[0], n);
    return out;
}

// Works a modal dialog from a timer (tests/support/DialogDriverWin32.h).
using tqtest::DialogDriver;

inline void SetItemText(HWND page, int32_t id, const char* text)
{
    SetDlgItemTextA(page, id, text);
}

inline void Click(HWND page, int32_t id)
{
    HWND button = GetDlgItem(page, id);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

} // namespace tqapptest
