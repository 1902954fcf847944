// Helpers of the text editor tests: a GDI+ session, a scripted input
// method, an owner window that records every owner code the editor sends
// (with copies of the rectangles and points it passes) and answers as a
// test asks, expected code tables in the style of Wine's message tests,
// key states, and the fonts of the tests.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TQWin32TestSupport.h"
#include "core/TQPlatform.h"

#include <objidl.h>
#include <gdiplus.h>

#include "raster/surface/TQWin32DIB.h"
#include "win32/TQImeFont.h"
#include "win32/TQWin32Ime.h"
#include "win32/TQWin32Window.h"

namespace imetest {

// The face every test lays out with: the Japanese font the test machines
// install (Wine finds it through the system's fonts).
const char* const kTestFace = "IPAGothic";

inline TQImeFontSettings FontSettings(int32_t size, bool bold = false, bool italic = false, bool anti = true)
{
    TQImeFontSettings s;
    s.faceName = kTestFace;
    s.pixelSize = size;
    s.bold = bold;
    s.italic = italic;
    s.antiAliased = anti;
    return s;
}

// GDI+ for one test suite.
class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (started_) Gdiplus::GdiplusShutdown(token_);
    }
    bool started() const { return started_; }

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

// An input method whose answers a test scripts: a context that always
// exists (unless switched off), a composition string, its attributes,
// clause offsets, cursor and a result string; the calls it received.
class ScriptedInput : public TQWin32ImeInput {
public:
    HIMC GetContext(HWND) override
    {
        if (!hasContext) return nullptr;
        ++contextsTaken;
        return reinterpret_cast<HIMC>(static_cast<intptr_t>(0x1234));
    }
    void ReleaseContext(HWND, HIMC) override { ++contextsReleased; }
    LONG GetCompositionString(HIMC, DWORD index, void* buffer, DWORD bytes) override
    {
        const void* data = nullptr;
        LONG size = 0;
        switch (index) {
        case GCS_RESULTSTR:
            data = result.data();
            size = LONG(result.size() * 2);
            break;
        case GCS_COMPSTR:
            data = composition.data();
            size = LONG(composition.size() * 2);
            break;
        case GCS_COMPATTR:
            data = attributes.data();
            size = LONG(attributes.size());
            break;
        case GCS_COMPCLAUSE:
            data = clauses.data();
            size = LONG(clauses.size() * 4);
            break;
        case GCS_CURSORPOS:
            return cursor;
        default:
            return IMM_ERROR_GENERAL;
        }
        if (!buffer || bytes == 0) return size;
        const LONG copied = LONG(bytes) < size ? LONG(bytes) : size;
        if (copied > 0) memcpy(buffer, data, size_t(copied));
        return copied;
    }
    void CancelComposition(HIMC) override { ++cancels; }
    bool GetOpenStatus(HIMC) override { return open; }
    void SetOpenStatus(HIMC, bool value) override
    {
        open = value;
        openStates.push_back(value);
    }
    void SetCandidateWindow(HIMC, CANDIDATEFORM* form) override
    {
        candidate = *form;
        ++candidatesPlaced;
    }

    bool hasContext = true;
    std::u16string composition;
    std::u16string result;
    std::vector<uint8_t> attributes;
    std::vector<uint32_t> clauses;
    LONG cursor = 0;
    bool open = false;
    std::vector<bool> openStates;
    int32_t cancels = 0;
    int32_t contextsTaken = 0;
    int32_t contextsReleased = 0;
    int32_t candidatesPlaced = 0;
    CANDIDATEFORM candidate = {};
};

// One owner code as the editor sent it, with copies of what its pointers
// showed.
struct Notice {
    int32_t code;
    intptr_t a, b, c, d;
    VMRect rect;     // codes 0 (b), 7, 10, 11 (a), 18 (a, as received)
    VMPoint start;   // code 12
    VMPoint end;     // code 12
};

// An owner window (top level, hidden unless shown) that records the owner
// codes and answers them as the test sets.
class RecordingOwner : public TQWin32Window {
public:
    RecordingOwner() : TQWin32Window(tqwin32test::Instance()) {}
    ~RecordingOwner() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        tqwin32test::DrainQuit();
    }

    bool Create(int32_t width = 400, int32_t height = 300, bool visible = false, const WCHAR* title = L"ime test")
    {
        TQWin32WindowCreateInfo info;
        info.style = WS_OVERLAPPEDWINDOW;
        info.showCommand = visible ? SW_SHOW : SW_HIDE;
        info.className.Assign(L"TQImeTestOwner");
        info.title.Assign(title);
        info.rect = RECT{20, 20, 20 + width, 20 + height};
        return CreateAndShow(&info);
    }

    intptr_t OnImeNotify(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override
    {
        Notice n{code, a, b, c, d, VMRect(), VMPoint(), VMPoint()};
        switch (code) {
        case kImeNotifyRedraw: n.rect = *reinterpret_cast<const VMRect*>(b); break;
        case kImeNotifyClear:
        case kImeNotifyGlyph:
        case kImeNotifySelectedBox: n.rect = *reinterpret_cast<const VMRect*>(a); break;
        case kImeNotifyClause:
            n.start = *reinterpret_cast<const VMPoint*>(a);
            n.end = *reinterpret_cast<const VMPoint*>(b);
            break;
        case kImeNotifyCandidate: {
            RECT* r = reinterpret_cast<RECT*>(a);
            n.rect = VMRect(r->left, r->top, r->right, r->bottom);
            OffsetRect(r, candidateOffset.x, candidateOffset.y);
            break;
        }
        default: break;
        }
        notices.push_back(n);
        if (hook) {
            intptr_t answer = 0;
            if (hook(code, a, b, c, d, answer)) return answer;
        }
        switch (code) {
        case kImeNotifyRedraw: return redrawAnswer;
        case kImeNotifyDefaultFont: return reinterpret_cast<intptr_t>(defaultFont);
        case kImeNotifyDefaultColor: return intptr_t(defaultColour);
        case kImeNotifyClear: return clearAnswer;
        case kImeNotifyFillValue:
            if (fillValue != -1) *reinterpret_cast<int32_t*>(a) = fillValue;
            return 0;
        default: return 0;
        }
    }

    void Invalidate(const RECT* rect) override
    {
        if (rect) invalidated.push_back(VMRect(rect->left, rect->top, rect->right, rect->bottom));
        TQWin32Window::Invalidate(rect);
    }

    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const Notice& n : notices) codes.push_back(n.code);
        return codes;
    }
    // The codes without the per-glyph code 10.
    std::vector<int32_t> CodesWithoutGlyphs() const
    {
        std::vector<int32_t> codes;
        for (const Notice& n : notices)
            if (n.code != kImeNotifyGlyph) codes.push_back(n.code);
        return codes;
    }
    std::vector<Notice> Of(int32_t code) const
    {
        std::vector<Notice> found;
        for (const Notice& n : notices)
            if (n.code == code) found.push_back(n);
        return found;
    }
    void Forget()
    {
        notices.clear();
        invalidated.clear();
    }

    std::vector<Notice> notices;
    std::vector<VMRect> invalidated;
    intptr_t redrawAnswer = 0;
    intptr_t clearAnswer = 0;
    int32_t fillValue = -1;
    TQWin32FontObject* defaultFont = nullptr;
    uint32_t defaultColour = 0x000000FF;
    POINT candidateOffset = {0, 0};
    // Answers a code first when it returns true.
    std::function<bool(int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t&)> hook;
};

// An expected owner code: the code and, where flags say so, its arguments.
enum : uint32_t { kA = 1, kB = 2, kC = 4, kD = 8 };
struct ExpectedNotice {
    int32_t code;
    uint32_t check;
    intptr_t a, b, c, d;
};

// Compares the recorded codes with the table, code by code and the
// arguments the table checks.
inline void ExpectNotices(const std::vector<Notice>& got, const std::vector<ExpectedNotice>& want, const char* what)
{
    std::string gotText;
    for (const Notice& n : got) gotText += std::to_string(n.code) + " ";
    ASSERT_EQ(want.size(), got.size()) << what << ": got " << gotText;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].code, got[i].code) << what << " #" << i << ": got " << gotText;
        if (want[i].check & kA) {
            EXPECT_EQ(want[i].a, got[i].a) << what << " #" << i << " a";
        }
        if (want[i].check & kB) {
            EXPECT_EQ(want[i].b, got[i].b) << what << " #" << i << " b";
        }
        if (want[i].check & kC) {
            EXPECT_EQ(want[i].c, got[i].c) << what << " #" << i << " c";
        }
        if (want[i].check & kD) {
            EXPECT_EQ(want[i].d, got[i].d) << what << " #" << i << " d";
        }
    }
}

// Holds Shift and Ctrl in the thread's key state (GetKeyState) while it
// lives.
class KeyState {
public:
    KeyState(bool shift, bool control)
    {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof(state));
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~KeyState() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// A font object held for one test.
class HeldFont {
public:
    explicit HeldFont(const TQImeFontSettings& settings) : font_(CreateImeFontObject(&settings))
    {
        AcquireImeFont(font_);
    }
    ~HeldFont() { ReleaseImeFont(font_); }
    TQWin32FontObject* get() const { return font_; }

private:
    TQWin32FontObject* font_;
};

inline std::u16string Text(const TQWideString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetData() ? text.GetData() : L""),
                          size_t(text.GetLength()));
}

// An editor bound to a hidden recording owner, with the scripted input
// method, the owner's default font IPAGothic 16 px and colour red, active;
// the recorded codes of the set-up are forgotten.
class ImeFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new GdiplusSession; }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(session_ && session_->started());
        ASSERT_TRUE(owner.Create());
        owner.defaultFont = font16.get();
        ime.input = &input;
        ASSERT_TRUE(ime.Initialize(&owner, nullptr));
        ime.OnSetFocus();
        owner.Forget();
    }

    TQWin32ImeData& Data() { return *ime.currentData; }

    // Typed characters (each a WM_CHAR).
    void Type(const std::u16string& text)
    {
        for (char16_t ch : text) SendMessageW(owner.handle, WM_CHAR, WPARAM(ch), 0);
    }
    LRESULT Key(WPARAM key) { return SendMessageW(owner.handle, WM_KEYDOWN, key, 0); }
    LRESULT ShiftKey(WPARAM key)
    {
        KeyState held(true, false);
        return Key(key);
    }
    LRESULT ControlKey(WPARAM key)
    {
        KeyState held(false, true);
        return Key(key);
    }
    LRESULT AltKey(WPARAM key) { return SendMessageW(owner.handle, WM_SYSKEYDOWN, key, 0x20000000); }
    // The editor's own answer to a message (SendMessage answers what the
    // owner's dispatch made of it).
    int32_t Answer(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        return ime.HandleMessage(owner.handle, message, wParam, lParam);
    }
    std::u16string Current() { return Text(Data().text); }

    HeldFont font16{FontSettings(16)};
    RecordingOwner owner;
    ScriptedInput input;
    TQWin32Ime ime{nullptr, nullptr, 0, 0};

private:
    static inline GdiplusSession* session_ = nullptr;
};

} // namespace imetest
