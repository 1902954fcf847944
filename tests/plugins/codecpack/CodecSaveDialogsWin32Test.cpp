// Tests of the save-option dialogs, shown for real on the test display and
// driven by messages from a timer inside their modal loop, with their
// remembered values under a throw-away registry root: what each dialog
// shows of the stored values (out-of-range ones replaced by the defaults),
// what OK stores and gives back, that OK is refused without a pixel format,
// that Cancel and closing write nothing, and the owner's messages (disabled
// while the dialog is open, enabled again when it closes).
//
// With TQ_SHOWCASE_HOLD_MS set, each dialog stays up that long before it is
// worked, for a screenshot.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecSaveDialogs.h"
#include "plugins/codecpack/SaveOptions.h"
#include "plugins/codecpack/SaveSettings.h"
#include "resources/codecpack.h"
#include "tests/support/DialogDriverWin32.h"

using namespace codecpack;

namespace {

// ---- the owner and its messages ------------------------------------------------

struct Message {
    UINT message;
    WPARAM wParam;
    bool operator==(const Message& o) const { return message == o.message && wParam == o.wParam; }
};
std::vector<Message> g_ownerMessages;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENABLE) g_ownerMessages.push_back({message, wParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"codecpack dialog owner";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND owner = CreateWindowExW(0, L"codecpack dialog owner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 600, 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return owner;
}

// ---- the dialogs run for real, worked from a timer inside their loop ------

const wchar_t* Caption(int32_t format)
{
    switch (format) {
    case kFormatBmp: return L"ビットマップで保存";
    case kFormatPng: return L"PNGで保存";
    case kFormatGif: return L"GIFで保存";
    default: return L"JPEGで保存";
    }
}

// Runs the format's dialog through RunSaveDialog; once it shows, the steps
// get its frame (the window class of the plug-in dialogs and the format's
// caption) and its page, and end by closing it.
bool RunScripted(int32_t format, HWND owner, SaveOptions* options, std::function<void(HWND, HWND)> steps)
{
    tqtest::DialogDriver driver(
        Caption(format),
        {[&](HWND page) {
            steps(GetParent(page), page);
            return true;
        }},
        L"tequo2 plugin");
    const bool ok = RunSaveDialog(format, owner, options);
    EXPECT_TRUE(driver.Finished()) << "the dialog did not come up";
    return ok;
}

void Click(HWND dialog, int32_t id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool Checked(HWND dialog, int32_t id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

std::string Text(HWND dialog, int32_t id)
{
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

int ComboSelection(HWND dialog)
{
    return int(SendDlgItemMessageW(dialog, IDC_SAVE_DITHER, CB_GETCURSEL, 0, 0));
}

// The checked buttons of a range.
std::vector<int32_t> CheckedButtons(HWND dialog, int32_t first, int32_t last)
{
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        if (Checked(dialog, id)) ids.push_back(id);
    return ids;
}

// ---- the registry under a throw-away root ----------------------------------------

class CodecSaveDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        char library[64];
        wsprintfA(library, "codecpack-test-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        library_ = library;
        SetSaveSettingsLibrary(library_.c_str());
        owner_ = MakeOwner();
        ASSERT_TRUE(owner_);
        g_ownerMessages.clear();
    }
    void TearDown() override
    {
        DestroyWindow(owner_);
        SetSaveSettingsLibrary(nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\vomel\\tequo2\\plugin\\" + library_).c_str());
    }

    std::string KeyPath(int32_t format)
    {
        char path[256];
        return MakePluginSettingsKey(path, sizeof(path), library_.c_str(), GetFormatInfo(format)->key) ? path : "";
    }
    void Store(int32_t format, const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(format).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    // Every value of the format's key (name to DWORD; a missing key is an
    // empty map).
    std::map<std::string, DWORD> Stored(int32_t format)
    {
        std::map<std::string, DWORD> values;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(format).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
        for (DWORD i = 0;; ++i) {
            char name[64];
            DWORD nameSize = sizeof(name), type = 0, value = 0, size = sizeof(value);
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS)
                break;
            values[name] = value;
        }
        RegCloseKey(key);
        return values;
    }

    std::string library_;
    HWND owner_ = nullptr;
};

TEST_F(CodecSaveDialogs, BmpShowsTheStoredChoiceAndStoresTheConfirmedOne)
{
    Store(kFormatBmp, "BitDepth", 4);
    Store(kFormatBmp, "AlphaThreshold", 30);
    Store(kFormatBmp, "DitherType", 1);
    SaveOptions o;
    const bool ok = RunScripted(kFormatBmp, owner_, &o, [&](HWND frame, HWND dialog) {
        // The owner is disabled while the dialog is open.
        EXPECT_FALSE(IsWindowEnabled(owner_));
        EXPECT_EQ(GetWindow(frame, GW_OWNER), owner_);
        EXPECT_EQ(CheckedButtons(dialog, IDC_SAVE_BMP_FIRST, IDC_SAVE_BMP_LAST), std::vector<int32_t>{1004});
        EXPECT_EQ(Text(dialog, IDC_SAVE_THRESHOLD_EDIT), "30");
        EXPECT_EQ(ComboSelection(dialog), 1);
        Click(dialog, 1008);  // 1-5-5-5 with transparency
        SetDlgItemTextA(dialog, IDC_SAVE_THRESHOLD_EDIT, "64");
        SendDlgItemMessageW(dialog, IDC_SAVE_DITHER, CB_SETCURSEL, 2, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SAVE_DITHER, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SAVE_DITHER)));
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(o.formatIndex, 8);
    EXPECT_EQ(o.bitDepth, 16);
    EXPECT_TRUE(o.alpha);
    EXPECT_TRUE(o.transparent);
    EXPECT_EQ(o.alphaThreshold, 64);
    EXPECT_EQ(o.dither, 2);
    EXPECT_EQ(Stored(kFormatBmp),
              (std::map<std::string, DWORD>{{"AlphaThreshold", 64}, {"BitDepth", 8}, {"DitherType", 2}}));
    // The owner got disabled once and enabled once, in that order.
    EXPECT_EQ(g_ownerMessages, (std::vector<Message>{{WM_ENABLE, FALSE}, {WM_ENABLE, TRUE}}));
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(CodecSaveDialogs, OutOfRangeValuesShowTheDefaults)
{
    struct Case {
        const char* name;
        DWORD threshold, dither;
        const char* shownThreshold;
        int shownDither;
    };
    const Case cases[] = {
        {"threshold 150", 150, 1, "50", 1},
        {"dither 7", 20, 7, "20", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(kFormatGif, "AlphaThreshold", c.threshold);
        Store(kFormatGif, "DitherType", c.dither);
        Store(kFormatGif, "BitDepth", 9);
        SaveOptions o;
        EXPECT_TRUE(RunScripted(kFormatGif, owner_, &o, [&](HWND, HWND dialog) {
            EXPECT_EQ(CheckedButtons(dialog, IDC_SAVE_GIF_FIRST, IDC_SAVE_GIF_LAST), std::vector<int32_t>{1232});
            EXPECT_EQ(Text(dialog, IDC_SAVE_THRESHOLD_EDIT), c.shownThreshold);
            EXPECT_EQ(ComboSelection(dialog), c.shownDither);
            Click(dialog, IDOK);
        }));
        EXPECT_EQ(o.bitDepth, 8);
    }
    // A value of another type counts as missing.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(kFormatGif).c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "DitherType", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
    SaveOptions o;
    EXPECT_TRUE(RunScripted(kFormatGif, owner_, &o, [&](HWND, HWND dialog) {
        EXPECT_EQ(ComboSelection(dialog), 3);
        Click(dialog, IDOK);
    }));
}

TEST_F(CodecSaveDialogs, ABmpIndexWithoutAButtonRefusesOkUntilOneIsChosen)
{
    Store(kFormatBmp, "BitDepth", 12);
    SaveOptions o;
    const bool ok = RunScripted(kFormatBmp, owner_, &o, [&](HWND frame, HWND dialog) {
        EXPECT_TRUE(CheckedButtons(dialog, IDC_SAVE_BMP_FIRST, IDC_SAVE_BMP_LAST).empty());
        Click(dialog, IDOK);
        // Still open.
        EXPECT_TRUE(IsWindow(frame));
        EXPECT_TRUE(IsWindowVisible(frame));
        Click(dialog, 1011);
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(o.formatIndex, 11);
    EXPECT_EQ(o.bitDepth, 32);
    EXPECT_EQ(Stored(kFormatBmp)["BitDepth"], 11u);
}

TEST_F(CodecSaveDialogs, CancelAndClosingWriteNothing)
{
    // With a key and values, and without any key.
    Store(kFormatPng, "BitDepth", 0);
    Store(kFormatPng, "NonZeroBlack", 1);
    const std::map<std::string, DWORD> before = Stored(kFormatPng);
    SaveOptions o;
    EXPECT_FALSE(RunScripted(kFormatPng, owner_, &o, [&](HWND, HWND dialog) {
        EXPECT_EQ(CheckedButtons(dialog, IDC_SAVE_PNG_FIRST, IDC_SAVE_PNG_LAST), std::vector<int32_t>{1224});
        EXPECT_TRUE(Checked(dialog, IDC_SAVE_NONZERO_BLACK));
        Click(dialog, 1226);
        Click(dialog, IDC_SAVE_NONZERO_BLACK);
        SetDlgItemTextA(dialog, IDC_SAVE_THRESHOLD_EDIT, "9");
        Click(dialog, IDCANCEL);
    }));
    EXPECT_EQ(Stored(kFormatPng), before);
    EXPECT_FALSE(RunScripted(kFormatPng, owner_, &o, [&](HWND frame, HWND dialog) {
        Click(dialog, 1225);
        SendMessageW(frame, WM_CLOSE, 0, 0);
    }));
    EXPECT_EQ(Stored(kFormatPng), before);
    EXPECT_FALSE(RunScripted(kFormatJpeg, owner_, &o, [&](HWND, HWND dialog) {
        SetDlgItemTextA(dialog, IDC_SAVE_QUALITY_EDIT, "33");
        Click(dialog, IDCANCEL);
    }));
    EXPECT_TRUE(Stored(kFormatJpeg).empty());
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(CodecSaveDialogs, PngDefaultsAndItsCheckBox)
{
    // No key: index 3 (32 bits with alpha), threshold 50, large diffusion,
    // non-zero black off.
    SaveOptions o;
    ASSERT_TRUE(RunScripted(kFormatPng, owner_, &o, [&](HWND, HWND dialog) {
        EXPECT_EQ(CheckedButtons(dialog, IDC_SAVE_PNG_FIRST, IDC_SAVE_PNG_LAST), std::vector<int32_t>{1227});
        EXPECT_EQ(Text(dialog, IDC_SAVE_THRESHOLD_EDIT), "50");
        EXPECT_EQ(ComboSelection(dialog), 3);
        EXPECT_FALSE(Checked(dialog, IDC_SAVE_NONZERO_BLACK));
        Click(dialog, 1225);
        Click(dialog, IDC_SAVE_NONZERO_BLACK);
        Click(dialog, IDOK);
    }));
    EXPECT_EQ(o.formatIndex, 1);
    EXPECT_EQ(o.bitDepth, 8);
    EXPECT_TRUE(o.transparent);
    EXPECT_TRUE(o.nonZeroBlack);
    EXPECT_EQ(Stored(kFormatPng), (std::map<std::string, DWORD>{
                                      {"AlphaThreshold", 50}, {"BitDepth", 1}, {"DitherType", 3}, {"NonZeroBlack", 1}}));
}

TEST_F(CodecSaveDialogs, JpegQualityStaysWithinItsRange)
{
    struct Case {
        DWORD stored;
        const char* shown;
        const char* typed;
        int32_t quality;
    };
    for (const Case& c : {Case{0, "80", "150", 100}, Case{101, "80", "0", 1}, Case{55, "55", "72", 72}}) {
        SCOPED_TRACE(c.stored);
        Store(kFormatJpeg, "ImageQuality", c.stored);
        SaveOptions o;
        ASSERT_TRUE(RunScripted(kFormatJpeg, owner_, &o, [&](HWND, HWND dialog) {
            EXPECT_EQ(Text(dialog, IDC_SAVE_QUALITY_EDIT), c.shown);
            SetDlgItemTextA(dialog, IDC_SAVE_QUALITY_EDIT, c.typed);
            Click(dialog, IDOK);
        }));
        EXPECT_EQ(o.quality, c.quality);
        EXPECT_EQ(o.bitDepth, 32);
        EXPECT_EQ(Stored(kFormatJpeg), (std::map<std::string, DWORD>{{"ImageQuality", DWORD(c.quality)}}));
    }
}

} // namespace
