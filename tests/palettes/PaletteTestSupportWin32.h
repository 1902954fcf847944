// Helpers of the tool-window tests: a main window stand-in (PaletteHost)
// that records what the palettes ask, an owner window, settings files in a
// per-test folder, log lines, and real-message drivers for the controls.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "core/TQLog.h"
#include "core/TQPlatform.h"
#include "palettes/PaletteHost.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Window.h"
// After the Windows definitions.
#include <commctrl.h>

namespace palettetest {

using tqwin32test::Instance;
using tqwin32test::PumpMessages;

typedef std::vector<uint8_t> Bytes;

// The main window as the palettes see it.
class FakeHost : public PaletteHost {
public:
    TQString GetSettingsFolder() override { return TQString(folder.c_str()); }
    void RememberToolWindowRect(TQWin32Window* window, const RECT& rect) override
    {
        remembered.push_back(window);
        lastRect = rect;
    }
    DocumentWindow* GetActiveDocument() override { return active; }
    int32_t GetDocumentCount() override { return static_cast<int32_t>(documents.size()); }
    DocumentWindow* GetDocument(int32_t index) override
    {
        return index >= 0 && index < GetDocumentCount() ? documents[index] : nullptr;
    }
    void ShowErrorMessage(int32_t code) override { errors.push_back(code); }
    void EnableCommand(int32_t commandId, bool enabled) override
    {
        commands.push_back(std::make_pair(commandId, enabled));
    }
    ColorDialog* GetColorDialog() override { return colors; }
    TQBitmapObject* FindFirstTexturePattern() override { return texture; }
    TQString AskBrushName(TQWin32Window*, const TQString& proposed) override
    {
        proposedNames.push_back(proposed);
        return TQString(answerName.c_str());
    }
    bool AddBrushToList(const BrushObject&, const TQString& name) override
    {
        registered.push_back(name);
        return true;
    }

    std::string folder;  // with a trailing separator; empty: no files
    std::vector<TQWin32Window*> remembered;
    RECT lastRect = {0, 0, 0, 0};
    DocumentWindow* active = nullptr;
    std::vector<DocumentWindow*> documents;
    std::vector<int32_t> errors;
    std::vector<std::pair<int32_t, bool>> commands;
    ColorDialog* colors = nullptr;
    TQBitmapObject* texture = nullptr;
    std::vector<TQString> proposedNames;
    std::string answerName;
    std::vector<TQString> registered;
};

// A plain top-level window that owns the palettes.
class OwnerWindow : public TQWin32Window {
public:
    OwnerWindow() : TQWin32Window(Instance()) {}
    ~OwnerWindow() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        tqwin32test::DrainQuit();
    }
    bool Make()
    {
        static int32_t serial = 0;
        TQWin32WindowCreateInfo info;
        info.className = FormatWideString(L"TQPaletteTestOwner%d", static_cast<int>(++serial));
        info.title.Assign(L"パレットの親");
        info.rect = RECT{10, 10, 700, 600};
        info.showCommand = SW_SHOWNOACTIVATE;
        return CreateAndShow(&info);
    }
};

// Log lines written while it lives.
class LogLines {
public:
    LogLines() { SetLogObserver(Collect, this); }
    ~LogLines() { SetLogObserver(nullptr, nullptr); }
    bool Contains(const char* text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    static void Collect(const char* message, void* context)
    {
        static_cast<LogLines*>(context)->lines.push_back(message);
    }
};

inline std::string FolderOf(const char* name)
{
    return tqtest::TempFolder(std::string("palettes_") + name) + "\\";
}

inline Bytes ReadBytes(const std::string& path)
{
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    return ok;
}

inline bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- real-message drivers ---------------------------------------------------

inline std::string TextOf(HWND control)
{
    char text[256] = {0};
    if (control) GetWindowTextA(control, text, sizeof(text));
    return text;
}

// Replaces an edit box's text as typing over a selection does.
inline void TypeInto(HWND edit, const char* text)
{
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// A click in the middle of a button-like control.
inline void Click(HWND control)
{
    RECT client;
    GetClientRect(control, &client);
    const LPARAM point = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

// A click at a client point of a control with the cursor moved there
// first (controls that ask where the cursor is on their click notice).
inline void ClickAt(HWND control, int32_t x, int32_t y)
{
    POINT screen = {x, y};
    ClientToScreen(control, &screen);
    // Wine moves the cursor a little later: wait until it is there.
    SetCursorPos(screen.x, screen.y);
    EXPECT_TRUE(tqwin32test::PumpUntil([screen] {
        POINT now;
        return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
    }));
    const LPARAM point = MAKELPARAM(x, y);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

// A track bar moved to a position by the keyboard's End/Home or a set
// position and the notification the control sends.
inline void MoveTrackBar(HWND trackbar, int32_t position)
{
    SendMessageW(trackbar, TBM_SETPOS, TRUE, position);
    SendMessageW(GetParent(trackbar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(trackbar));
}

inline bool Visible(HWND control)
{
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

inline bool Enabled(HWND control)
{
    return control && IsWindowEnabled(control);
}

} // namespace palettetest
