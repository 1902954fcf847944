// A visible window in which two editors show what an owner makes of the
// editor's output: horizontal and vertical Japanese text, coloured from the
// white glyphs the editors draw, with a selection and a caret each. The
// owner composites the glyphs in their colours (code 10), tints the
// selected boxes (11), underlines clauses (12) and draws the caret (13 to
// 17). The test checks the composited pixels; with TQ_SHOWCASE_HOLD_MS set
// it keeps the window up that long so that a screenshot can be taken.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "TQWin32ImeTestSupport.h"

using namespace imetest;

namespace {

const uint32_t kPaper = 0xFFFFFFFFu;
const uint32_t kTint = 0xFFB8D8FFu;  // selection: a light blue

uint32_t Mix(uint32_t under, uint32_t r, uint32_t g, uint32_t b, uint32_t coverage)
{
    const uint32_t ur = (under >> 16) & 0xFF, ug = (under >> 8) & 0xFF, ub = under & 0xFF;
    const uint32_t nr = (ur * (255 - coverage) + r * coverage) / 255;
    const uint32_t ng = (ug * (255 - coverage) + g * coverage) / 255;
    const uint32_t nb = (ub * (255 - coverage) + b * coverage) / 255;
    return 0xFF000000u | nr << 16 | ng << 8 | nb;
}

// An owner child window with its own editor, drawing target and display.
class ShowcaseOwner : public RecordingOwner {
public:
    static const int32_t kMargin = 12;

    bool Open(TQWin32Window* frame, const RECT& rect)
    {
        TQWin32WindowCreateInfo info;
        info.parent = frame;
        info.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
        info.showCommand = SW_SHOW;
        info.rect = rect;
        if (!CreateAndShow(&info)) return false;
        const int32_t w = rect.right - rect.left - 2 * kMargin;
        const int32_t h = rect.bottom - rect.top - 2 * kMargin;
        if (!target.Create(w, h) || !display.Create(w, h)) return false;
        target.Clear(0);
        display.Clear(kPaper);
        hook = [this](int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t& answer) {
            return Answer(code, a, b, c, d, answer);
        };
        return ime.Initialize(this, &target);
    }

    bool Answer(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t, intptr_t& answer)
    {
        switch (code) {
        case kImeNotifyClear: {
            const VMRect& r = *reinterpret_cast<const VMRect*>(a);
            if (!r.IsEmpty()) display.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, kPaper);
            answer = 0;  // the editor clears its target too
            return true;
        }
        case kImeNotifyFillValue:
            *reinterpret_cast<int32_t*>(a) = 0;
            return true;
        case kImeNotifyGlyph: {
            const VMRect& r = *reinterpret_cast<const VMRect*>(a);
            const uint32_t colour = uint32_t(b);
            Composite(r, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            ++glyphs;
            return true;
        }
        case kImeNotifySelectedBox: {
            const VMRect& r = *reinterpret_cast<const VMRect*>(a);
            Tint(r);
            return true;
        }
        case kImeNotifyCaretCreate:
            caretWidth = int32_t(a);
            caretHeight = int32_t(b);
            return true;
        case kImeNotifyCaretMove:
            caret = VMPoint(int32_t(a), int32_t(b));
            return true;
        case kImeNotifyCaretShow:
            caretShown = true;
            return true;
        case kImeNotifyCaretHide:
            caretShown = false;
            return true;
        case kImeNotifyRedraw:
            InvalidateRect(handle, nullptr, FALSE);
            answer = 1;
            return true;
        default:
            (void)c;
            return false;
        }
    }

    // The glyph's coverage (the white the editor drew) in the colour.
    void Composite(const VMRect& r, uint32_t red, uint32_t green, uint32_t blue)
    {
        uint32_t* t = static_cast<uint32_t*>(target.GetBits());
        uint32_t* p = static_cast<uint32_t*>(display.GetBits());
        for (int32_t y = std::max(0, r.top); y < std::min(display.GetHeight(), r.bottom); ++y) {
            for (int32_t x = std::max(0, r.left); x < std::min(display.GetWidth(), r.right); ++x) {
                const size_t i = size_t(y) * size_t(display.GetWidth()) + size_t(x);
                const uint32_t coverage = (t[i] >> 8) & 0xFF;
                if (coverage) p[i] = Mix(p[i], red, green, blue, coverage);
            }
        }
    }

    void Tint(const VMRect& r)
    {
        uint32_t* p = static_cast<uint32_t*>(display.GetBits());
        for (int32_t y = std::max(0, r.top); y < std::min(display.GetHeight(), r.bottom); ++y) {
            for (int32_t x = std::max(0, r.left); x < std::min(display.GetWidth(), r.right); ++x) {
                uint32_t& q = p[size_t(y) * size_t(display.GetWidth()) + size_t(x)];
                q = Mix(q, (kTint >> 16) & 0xFF, (kTint >> 8) & 0xFF, kTint & 0xFF, 110);
            }
        }
    }

    int32_t OnPaint(HWND hwnd, WPARAM, LPARAM) override
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        display.BltTo(dc, kMargin, kMargin, display.GetWidth(), display.GetHeight(), 0, 0);
        if (caretShown) {
            RECT bar = {kMargin + caret.x, kMargin + caret.y, kMargin + caret.x + std::max(caretWidth, 2),
                        kMargin + caret.y + std::max(caretHeight, 2)};
            FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd, &paint);
        return 0;
    }

    // Text in the font, each run of the colours given per character.
    void SetText(const std::u16string& text, TQWin32FontObject* font, const std::vector<uint32_t>& colours)
    {
        TQWin32ImeData& d = *ime.currentData;
        d.Clear();
        d.text.Assign(reinterpret_cast<const WCHAR*>(text.c_str()));
        d.characters.SetSize(d.text.GetLength());
        for (int32_t i = 0; i < d.characters.GetCount(); ++i) {
            d.characters[i].SetFont(font);
            d.characters[i].color = colours[size_t(i) % colours.size()];
        }
    }

    uint32_t PixelAt(int32_t x, int32_t y) { return static_cast<uint32_t*>(display.GetBits())[y * display.GetWidth() + x]; }

    TQWin32DIB32 target;
    TQWin32DIB32 display;
    TQWin32Ime ime{nullptr, nullptr, 0, 0};
    VMPoint caret;
    int32_t caretWidth = 0;
    int32_t caretHeight = 0;
    bool caretShown = false;
    int32_t glyphs = 0;
};

class ImeShowcaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new GdiplusSession; }
    static void TearDownTestSuite() { delete session_; }
    static GdiplusSession* session_;
};

GdiplusSession* ImeShowcaseTest::session_ = nullptr;

// Whether some pixel of the rectangle is of the colour's hue: dark enough
// and with the colour's strongest channel clearly above the others.
bool HasInkOf(ShowcaseOwner& o, const VMRect& r, int channel)
{
    for (int32_t y = std::max(0, r.top); y < std::min(o.display.GetHeight(), r.bottom); ++y) {
        for (int32_t x = std::max(0, r.left); x < std::min(o.display.GetWidth(), r.right); ++x) {
            const uint32_t p = o.PixelAt(x, y);
            const int32_t c[3] = {int32_t((p >> 16) & 0xFF), int32_t((p >> 8) & 0xFF), int32_t(p & 0xFF)};
            const int32_t others = std::max(c[(channel + 1) % 3], c[(channel + 2) % 3]);
            if (c[channel] > others + 60) return true;
        }
    }
    return false;
}

} // namespace

TEST_F(ImeShowcaseTest, HorizontalAndVerticalTextWithSelectionAndCaret)
{
    ASSERT_TRUE(session_ && session_->started());
    RecordingOwner frame;
    ASSERT_TRUE(frame.Create(780, 440, true, L"テキスト編集"));
    ShowcaseOwner horizontal;
    ShowcaseOwner vertical;
    ASSERT_TRUE(horizontal.Open(&frame, RECT{10, 10, 470, 390}));
    ASSERT_TRUE(vertical.Open(&frame, RECT{480, 10, 760, 390}));

    HeldFont font(FontSettings(30));
    const uint32_t navy = 0x00802000;   // COLORREF: blue-ish
    const uint32_t red = 0x002020D0;
    const uint32_t green = 0x00309020;

    // Horizontal: two lines, "テキスト" selected, the caret after it.
    horizontal.SetText(u"横書きのテキスト\r選択とキャレット", font.get(), {navy, navy, navy, navy, red, red, red, red, navy});
    for (int32_t i = 9; i < 17; ++i) horizontal.ime.currentData->characters[i].color = green;
    horizontal.ime.currentData->anchor = 4;
    horizontal.ime.currentData->caret = 8;
    horizontal.ime.Layout();
    horizontal.ime.OnSetFocus();
    horizontal.ime.Refresh(0, 0);

    // Vertical: two columns right to left, "日本語" selected.
    vertical.ime.currentData->SetVertical(true);
    vertical.SetText(u"縦書きの\r日本語テキスト", font.get(), {red});
    for (int32_t i = 5; i < 12; ++i) vertical.ime.currentData->characters[i].color = navy;
    vertical.ime.currentData->anchor = 5;
    vertical.ime.currentData->caret = 8;
    vertical.ime.Layout();
    vertical.ime.OnSetFocus();
    vertical.ime.Refresh(0, 0);

    tqwin32test::PumpUntil([] { return false; }, 300);
    const char* hold = getenv("TQ_SHOWCASE_HOLD_MS");
    if (hold && atoi(hold) > 0) tqwin32test::PumpUntil([] { return false; }, atoi(hold));

    EXPECT_TRUE(IsWindowVisible(horizontal.handle));
    EXPECT_EQ(16, horizontal.glyphs) << "every character but the CR";
    EXPECT_EQ(11, vertical.glyphs);

    const TQWin32ImeData& h = *horizontal.ime.currentData;
    // Navy ink in the first characters, red in the selected ones (tinted),
    // green on the second line.
    EXPECT_TRUE(HasInkOf(horizontal, h.characters[0].box, 2));
    EXPECT_TRUE(HasInkOf(horizontal, h.characters[5].box, 0));
    EXPECT_TRUE(HasInkOf(horizontal, h.characters[10].box, 1));
    EXPECT_GT(h.characters[10].box.top, h.characters[0].box.top);
    // The selection's tint between the glyph strokes.
    const VMRect s = h.characters[6].box;
    EXPECT_EQ(Mix(kPaper, 0xB8, 0xD8, 0xFF, 110), horizontal.PixelAt(s.left, s.bottom - 1));
    EXPECT_EQ(kPaper, horizontal.PixelAt(h.characters[1].box.left, h.characters[1].box.bottom - 1));
    // The caret after the selection, on the first line.
    EXPECT_TRUE(horizontal.caretShown);
    EXPECT_EQ(h.characters[7].box.right, horizontal.caret.x);
    EXPECT_EQ(1, horizontal.caretWidth);

    const TQWin32ImeData& v = *vertical.ime.currentData;
    ASSERT_EQ(2, v.lines.GetCount());
    EXPECT_GT(v.lines[0].box.left, v.lines[1].box.left) << "the first column on the right";
    EXPECT_TRUE(HasInkOf(vertical, v.characters[0].box, 0));
    EXPECT_TRUE(HasInkOf(vertical, v.characters[9].box, 2));
    EXPECT_EQ(v.characters[1].box.left, v.characters[0].box.left);
    EXPECT_GT(v.characters[1].box.top, v.characters[0].box.top);
    const VMRect vs = v.characters[6].box;
    EXPECT_EQ(Mix(kPaper, 0xB8, 0xD8, 0xFF, 110), vertical.PixelAt(vs.right - 1, vs.top));
    EXPECT_TRUE(vertical.caretShown);
    EXPECT_EQ(16, vertical.caretWidth);
    EXPECT_EQ(v.characters[7].box.bottom + 1, vertical.caret.y);

    horizontal.ime.OnKillFocus();
    vertical.ime.OnKillFocus();
    DestroyWindow(horizontal.handle);
    DestroyWindow(vertical.handle);
}
