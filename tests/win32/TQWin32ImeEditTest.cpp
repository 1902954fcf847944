// The text editor's editing, driven by real messages to its owner window:
// typing and the records new characters take, keys and caret movement with
// the goal column, selection, deletion, surrogate pairs, clipboard text,
// nudging, the pointer, and inline composition from a scripted input
// method.
#include <gtest/gtest.h>

#include <memory>

#include "TQWin32ImeTestSupport.h"

using namespace imetest;

namespace {

class ImeEditTest : public ImeFixture {
protected:
    // The text typed in the owner's default font and colour, then records
    // coloured 0x10 * i so that each can be told apart.
    void TypeMarked(const std::u16string& text)
    {
        Type(text);
        for (int32_t i = 0; i < Data().characters.GetCount(); ++i) Data().characters[i].color = 0x10u * uint32_t(i);
    }

    // Puts text on the clipboard as it stands (no terminator added).
    // The display driver's clipboard thread may hold the clipboard for a
    // moment after an earlier case's copy (it answers the X selection):
    // opening is retried for up to a second.
    static bool OpenClipboardSoon()
    {
        for (int32_t i = 0; i < 50; ++i) {
            if (OpenClipboard(nullptr)) return true;
            Sleep(20);
        }
        return false;
    }

    static bool PutClipboardUnits(const std::u16string& units, size_t blockUnits)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockUnits * 2);
        if (!block) return false;
        WCHAR* p = static_cast<WCHAR*>(GlobalLock(block));
        memset(p, 0, blockUnits * 2);
        memcpy(p, units.data(), std::min(units.size(), blockUnits) * 2);
        GlobalUnlock(block);
        if (!OpenClipboardSoon()) {
            GlobalFree(block);
            return false;
        }
        EmptyClipboard();
        const bool taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        if (!taken) GlobalFree(block);
        return taken;
    }

    static std::u16string ClipboardText()
    {
        std::u16string text;
        if (!OpenClipboardSoon()) return text;
        HANDLE block = GetClipboardData(CF_UNICODETEXT);
        const char16_t* p = block ? static_cast<const char16_t*>(GlobalLock(block)) : nullptr;
        if (p) {
            text = p;
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Typing

TEST_F(ImeEditTest, TypingTakesTheOwnersDefaultsAtTheEndAndCopiesTheRecordBeforeTheCaret)
{
    owner.defaultColour = 0x00112233;
    Type(u"ab");
    EXPECT_EQ(u"ab", Current());
    EXPECT_EQ(2, Data().caret);
    ASSERT_EQ(2, Data().characters.GetCount());
    EXPECT_EQ(0x00112233u, Data().characters[1].color);
    EXPECT_EQ(font16.get(), Data().characters[1].font);

    // Between the two: a copy of the record before the caret.
    Data().characters[0].color = 0x00ABCDEF;
    Data().characters[0].alongOffset = 2.0f;
    Key(VK_LEFT);
    owner.defaultColour = 0;
    Type(u"x");
    EXPECT_EQ(u"axb", Current());
    EXPECT_EQ(2, Data().caret);
    EXPECT_EQ(0x00ABCDEFu, Data().characters[1].color);
    EXPECT_EQ(2.0f, Data().characters[1].alongOffset);

    // At the start the defaults apply again.
    ControlKey(VK_HOME);
    Type(u"y");
    EXPECT_EQ(0u, Data().characters[0].color);
    EXPECT_EQ(0.0f, Data().characters[0].alongOffset);
}

TEST_F(ImeEditTest, NewCharactersWithoutAnOwnerFontTakeTheDefaultFont)
{
    owner.defaultFont = nullptr;
    Type(u"字");
    ASSERT_EQ(1, Data().characters.GetCount());
    TQImeFontSettings settings;
    ASSERT_TRUE(GetImeFontSettings(Data().characters[0].font, &settings));
    EXPECT_TRUE(settings.SameAs(GetImeDefaultFontSettings(GetImeFontSource())));
    EXPECT_TRUE(IsImeFontUsable(Data().characters[0].font));
}

TEST_F(ImeEditTest, TypingOverASelectionHandsTheFirstRecordOn)
{
    TypeMarked(u"abcde");
    Data().characters[1].alongOffset = 3.0f;
    Key(VK_HOME);
    Key(VK_RIGHT);
    ShiftKey(VK_RIGHT);
    ShiftKey(VK_RIGHT);
    ShiftKey(VK_RIGHT);
    ASSERT_EQ(1, Data().anchor);
    ASSERT_EQ(4, Data().caret);
    Type(u"Z");
    EXPECT_EQ(u"aZe", Current());
    EXPECT_EQ(2, Data().caret);
    EXPECT_EQ(-1, Data().anchor);
    EXPECT_EQ(0x10u, Data().characters[1].color);
    EXPECT_EQ(3.0f, Data().characters[1].alongOffset);
    EXPECT_EQ(0x40u, Data().characters[2].color);
}

TEST_F(ImeEditTest, ControlCharactersOtherThanCrAndTabAreIgnored)
{
    Type(u"a\x02\x07\x1b\tb\r\n");
    EXPECT_EQ(u"a\tb\r", Current());
    EXPECT_EQ(4, Data().characters.GetCount());
}

// ---------------------------------------------------------------------------
// Keys and caret movement

TEST_F(ImeEditTest, HomeEndAndTheirControlForms)
{
    Type(u"first\rsecond\rthird");
    Key(VK_UP);  // into "second", column 5
    EXPECT_EQ(11, Data().caret);
    EXPECT_EQ(0, Answer(WM_KEYDOWN, VK_END));
    EXPECT_EQ(12, Data().caret) << "End stops before the line's CR";
    Key(VK_HOME);
    EXPECT_EQ(6, Data().caret);
    ControlKey(VK_END);
    EXPECT_EQ(18, Data().caret);
    ControlKey(VK_HOME);
    EXPECT_EQ(0, Data().caret);
    EXPECT_EQ(0, Answer(WM_KEYDOWN, VK_HOME)) << "a movement key answers 0 also when nothing moves";
    EXPECT_EQ(0, Data().caret);
    EXPECT_EQ(-1, Answer(WM_KEYDOWN, VK_F5));
    EXPECT_EQ(-1, Answer(WM_KEYDOWN, VK_SHIFT));
    EXPECT_EQ(0, Answer(WM_CHAR, 2)) << "every character answers 0";
    EXPECT_EQ(-1, Answer(WM_MOUSEMOVE, 0));
    ime.OnKillFocus();
    EXPECT_EQ(-1, Answer(WM_KEYDOWN, VK_HOME)) << "an inactive editor takes nothing";
    EXPECT_EQ(-1, Answer(WM_CHAR, 'a'));
    EXPECT_EQ(-1, Answer(WM_IME_STARTCOMPOSITION, 0));
}

TEST_F(ImeEditTest, UpAndDownKeepTheGoalColumnAcrossShortLines)
{
    Type(u"long line one\rab\rlong line three");
    // Column 5 of the last line.
    Key(VK_HOME);
    for (int i = 0; i < 5; ++i) Key(VK_RIGHT);
    ASSERT_EQ(22, Data().caret);
    Key(VK_UP);
    EXPECT_EQ(16, Data().caret) << "the two-character line's end";
    EXPECT_EQ(5, Data().goalColumn);
    Key(VK_UP);
    EXPECT_EQ(5, Data().caret) << "column 5 again";
    EXPECT_EQ(0, Answer(WM_KEYDOWN, VK_UP)) << "Up on the first line";
    EXPECT_EQ(5, Data().caret);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(22, Data().caret);
    EXPECT_EQ(0, Answer(WM_KEYDOWN, VK_DOWN)) << "Down on the last line";
    EXPECT_EQ(22, Data().caret);
    Key(VK_RIGHT);
    EXPECT_EQ(-1, Data().goalColumn);
}

TEST_F(ImeEditTest, ShiftExtendsThePlainArrowClearsAndRedraws)
{
    Type(u"abcd");
    ControlKey(VK_HOME);
    owner.Forget();
    ShiftKey(VK_RIGHT);
    ShiftKey(VK_RIGHT);
    EXPECT_EQ(0, Data().anchor);
    EXPECT_EQ(2, Data().caret);
    ExpectNotices(owner.notices.size() > 0 ? std::vector<Notice>{owner.notices.front()} : std::vector<Notice>{},
                  {{kImeNotifySelection, 0, 0, 0, 0, 0}}, "the first Shift+Right starts with code 3");
    owner.Forget();
    Key(VK_LEFT);
    EXPECT_EQ(-1, Data().anchor);
    EXPECT_EQ(1, Data().caret);
    const std::vector<int32_t> codes = owner.CodesWithoutGlyphs();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(kImeNotifySelection, codes.front());
    EXPECT_EQ(kImeNotifyRedraw, codes.back()) << "the cleared selection is redrawn";

    // Without a selection a plain move does not redraw.
    owner.Forget();
    Key(VK_LEFT);
    EXPECT_EQ((std::vector<int32_t>{kImeNotifyCaretHide, kImeNotifyCaretMove, kImeNotifyCaretShow}), owner.Codes());
}

TEST_F(ImeEditTest, VerticalWritingMovesAlongColumnsWithUpAndDownAndBetweenThemWithLeftAndRight)
{
    Data().SetVertical(true);
    Type(u"あいう\rえお");
    ControlKey(VK_HOME);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(2, Data().caret);
    Key(VK_LEFT);  // the next column, to the left
    EXPECT_EQ(6, Data().caret);
    EXPECT_EQ(2, Data().goalColumn);
    Key(VK_RIGHT);  // back to the first column: the goal column holds
    EXPECT_EQ(2, Data().caret);
    Key(VK_UP);
    EXPECT_EQ(1, Data().caret);
    EXPECT_EQ(-1, Data().goalColumn);
}

TEST_F(ImeEditTest, BackspaceAndDeleteRemoveCodePointsAndSelections)
{
    const std::u16string pair = u"\U00020B9F";
    Type(u"a" + pair + u"b");
    ASSERT_EQ(4, Data().characters.GetCount());
    Key(VK_LEFT);
    EXPECT_EQ(3, Data().caret);
    Key(VK_LEFT);
    EXPECT_EQ(1, Data().caret) << "a pair is one step";
    Key(VK_RIGHT);
    EXPECT_EQ(3, Data().caret);
    owner.Forget();
    Key(VK_BACK);
    EXPECT_EQ(u"ab", Current());
    EXPECT_EQ(1, Data().caret);
    EXPECT_EQ(2, Data().characters.GetCount()) << "both records of the pair go";
    EXPECT_EQ(1, int32_t(owner.Of(kImeNotifyRemoved).size()));

    Type(pair);
    ControlKey(VK_HOME);
    Key(VK_RIGHT);
    Key(VK_DELETE);
    EXPECT_EQ(u"ab", Current());
    EXPECT_EQ(2, Data().characters.GetCount());

    Type(u"cdef");
    Key(VK_HOME);
    Key(VK_RIGHT);
    ShiftKey(VK_END);
    Key(VK_DELETE);
    EXPECT_EQ(u"a", Current());
    EXPECT_EQ(1, Data().caret);
    EXPECT_EQ(-1, Data().anchor);

    owner.Forget();
    ControlKey(VK_HOME);
    Key(VK_BACK);  // nothing before the caret
    EXPECT_EQ(u"a", Current());
    EXPECT_TRUE(owner.Of(kImeNotifyRemoved).empty());

    // A pair at the very start of the text: Backspace after it removes the
    // pair, both units and both records.
    ControlKey(VK_HOME);
    Type(pair);
    ASSERT_EQ(2, Data().caret);
    ASSERT_EQ(3, Data().characters.GetCount());
    Key(VK_BACK);
    EXPECT_EQ(u"a", Current());
    EXPECT_EQ(0, Data().caret);
    EXPECT_EQ(1, Data().characters.GetCount());
}

TEST_F(ImeEditTest, SelectAllAndEscape)
{
    Type(u"abc");
    owner.Forget();
    Type(u"\x01");
    EXPECT_EQ(0, Data().anchor);
    EXPECT_EQ(3, Data().caret);
    owner.Forget();
    Type(u"\x1b");
    EXPECT_EQ(-1, Data().anchor);
    const std::vector<Notice> redraws = owner.Of(kImeNotifyRedraw);
    ASSERT_EQ(1u, redraws.size());
    EXPECT_EQ(1, redraws[0].c) << "Escape redraws with flag 1";
    EXPECT_EQ(kImeNotifyEscape, owner.notices.back().code);
    EXPECT_EQ(kImeNotifySelection, owner.notices.front().code);
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(ImeEditTest, CopyWritesCrLfAndCutRemovesOnlyWhatTheClipboardTook)
{
    Type(u"a\rb");
    Type(u"\x01");
    Type(u"\x03");
    EXPECT_EQ(u"a\r\nb", ClipboardText());
    EXPECT_EQ(u"a\rb", Current());
    Key(VK_HOME);
    ShiftKey(VK_RIGHT);
    Type(u"\x18");
    EXPECT_EQ(u"b", ClipboardText());
    EXPECT_EQ(u"a\r", Current());
    EXPECT_EQ(2, Data().caret);
}

TEST_F(ImeEditTest, PasteTurnsCrLfIntoCrAndDropsLoneLineFeeds)
{
    const struct {
        std::u16string clipboard;
        std::u16string inserted;
    } cases[] = {{u"x\r\ny", u"x\ry"}, {u"x\ny", u"xy"}, {u"\n\n", u""}, {u"\r\r\n", u"\r\r"}};
    for (const auto& c : cases) {
        Type(u"\x01");
        Key(VK_DELETE);
        ASSERT_TRUE(PutClipboardUnits(c.clipboard, c.clipboard.size() + 1));
        Type(u"\x16");
        EXPECT_EQ(c.inserted, Current());
        EXPECT_EQ(int32_t(c.inserted.size()), Data().caret);
        EXPECT_EQ(int32_t(c.inserted.size()), Data().characters.GetCount());
    }
}

TEST(ImeClipboardText, EndsAtTheZeroOrTheBlockAndDropsLineFeeds)
{
    // Blocks of exactly their size, no terminator unless one is given.
    const struct {
        std::u16string units;
        size_t bytes;
        std::u16string text;
    } cases[] = {
        {u"xyz", 6, u"xyz"},         // no zero: the block's end
        {u"xyz", 5, u"xy"},          // an odd byte count: whole units only
        {u"ab\0cd", 10, u"ab"},      // the zero ends it
        {u"a\r\nb\n", 10, u"a\rb"},  // CR LF becomes CR, a lone LF goes
        {u"\n\n", 4, u""},
        {u"", 0, u""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<WCHAR[]> block(new WCHAR[c.units.size() + 1]);
        memcpy(block.get(), c.units.data(), c.units.size() * 2);
        EXPECT_EQ(c.text, Text(ImeTextFromClipboard(block.get(), c.bytes))) << c.bytes;
    }
    EXPECT_TRUE(ImeTextFromClipboard(nullptr, 8).IsEmpty());
}

TEST_F(ImeEditTest, PasteOverASelectionHandsTheRemovedRecordsOn)
{
    Type(u"xyz");
    Data().characters[0].color = 0x00010203;
    Type(u"\x01");
    ASSERT_TRUE(PutClipboardUnits(u"QR", 3));
    Type(u"\x16");
    EXPECT_EQ(u"QR", Current());
    EXPECT_EQ(2, Data().caret);
    EXPECT_EQ(0x00010203u, Data().characters[0].color);
}

// ---------------------------------------------------------------------------
// Style and nudges

TEST_F(ImeEditTest, NudgeMovesOnlyTheSelectedCharacters)
{
    Type(u"abcdefg");
    ControlKey(VK_HOME);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    for (int i = 0; i < 3; ++i) ShiftKey(VK_RIGHT);
    ASSERT_EQ(2, Data().anchor);
    ASSERT_EQ(5, Data().caret);
    EXPECT_EQ(0, Answer(WM_SYSKEYDOWN, VK_RIGHT, 0x20000000));
    AltKey(VK_DOWN);
    for (int32_t i = 0; i < 7; ++i) {
        const bool moved = i >= 2 && i < 5;
        EXPECT_EQ(moved ? 1.0f : 0.0f, Data().characters[i].alongOffset) << i;
        EXPECT_EQ(moved ? 1.0f : 0.0f, Data().characters[i].acrossOffset) << i;
    }
    EXPECT_EQ(-1, Answer(WM_SYSKEYDOWN, VK_HOME, 0x20000000));

    // Without a selection: the character after the caret, and nothing at
    // the end of the text.
    Key(VK_LEFT);
    ASSERT_EQ(4, Data().caret);
    AltKey(VK_LEFT);
    EXPECT_EQ(0.0f, Data().characters[4].alongOffset);
    EXPECT_EQ(0.0f, Data().characters[5].alongOffset);
    ControlKey(VK_END);
    owner.Forget();
    AltKey(VK_RIGHT);
    EXPECT_TRUE(owner.notices.empty());
    EXPECT_FALSE(Data().characters[6].alongOffset != 0.0f);

    // Vertical writing turns the arrows: Down runs along the column, Right
    // against the across direction.
    Data().SetVertical(true);
    ControlKey(VK_HOME);
    AltKey(VK_DOWN);
    AltKey(VK_RIGHT);
    EXPECT_EQ(1.0f, Data().characters[0].alongOffset);
    EXPECT_EQ(-1.0f, Data().characters[0].acrossOffset);
}

TEST_F(ImeEditTest, SelectionStyleSetsColourAndFontOrTheDefaultFont)
{
    HeldFont big(FontSettings(40, true));
    Type(u"abc");
    owner.Forget();
    ime.SetSelectionStyle(big.get(), 0x00FF00);
    EXPECT_TRUE(owner.notices.empty()) << "nothing without a selection";
    Key(VK_LEFT);
    ShiftKey(VK_LEFT);
    ime.SetSelectionStyle(big.get(), 0x00FF00);
    EXPECT_EQ(big.get(), Data().characters[1].font);
    EXPECT_EQ(0x00FF00u, Data().characters[1].color);
    EXPECT_EQ(font16.get(), Data().characters[0].font);
    ime.SetSelectionStyle(nullptr, 0x0000FF);
    EXPECT_TRUE(IsImeFontUsable(Data().characters[1].font));
    EXPECT_NE(big.get(), Data().characters[1].font);
}

// ---------------------------------------------------------------------------
// The pointer

TEST_F(ImeEditTest, ClicksFindLinesAndCharacters)
{
    Type(u"abc\rde");
    const TQWin32ImeData& d = Data();
    ASSERT_EQ(2, d.lines.GetCount());
    const VMRect b = d.characters[1].box;
    const int32_t midY = (b.top + b.bottom) / 2;

    EXPECT_TRUE(ime.MoveCaretToPoint(b.left + 1, midY, false));
    EXPECT_EQ(1, d.caret);
    EXPECT_FALSE(ime.MoveCaretToPoint(d.lines[0].box.right + 50, midY, false));
    EXPECT_EQ(3, d.caret) << "right of the line's last box: before its CR";
    EXPECT_FALSE(ime.MoveCaretToPoint(b.left, d.lines[0].box.top - 5, false));
    EXPECT_EQ(0, d.caret) << "above the first line";
    EXPECT_FALSE(ime.MoveCaretToPoint(b.left, d.lines[1].box.bottom + 40, false));
    EXPECT_EQ(6, d.caret) << "below the last line: the end of the last line";
    EXPECT_FALSE(ime.MoveCaretToPoint(d.characters[0].box.left - 30, midY, false));
    EXPECT_EQ(0, d.caret) << "left of the line's first box";

    // A drag moves the anchor; the caret stays where it started.
    owner.Forget();
    EXPECT_TRUE(ime.MoveCaretToPoint(d.characters[2].box.left, midY, true));
    EXPECT_EQ(0, d.caret);
    EXPECT_EQ(2, d.anchor);
    EXPECT_EQ(kImeNotifySelection, owner.notices.front().code);
    owner.Forget();
    ime.MoveCaretToPoint(d.characters[2].box.left, midY, true);
    EXPECT_TRUE(owner.notices.empty()) << "the same anchor again changes nothing";
    // A plain click clears the selection and redraws.
    ime.MoveCaretToPoint(d.characters[1].box.left, midY, false);
    EXPECT_EQ(-1, d.anchor);
    EXPECT_EQ(kImeNotifyRedraw, owner.CodesWithoutGlyphs().back());
}

TEST_F(ImeEditTest, VerticalClicksRunRightToLeftAcrossColumns)
{
    Data().SetVertical(true);
    Data().position = VMPoint(300, 10);
    Type(u"あい\rう");
    ime.Layout();
    const TQWin32ImeData& d = Data();
    ASSERT_EQ(2, d.lines.GetCount());
    ASSERT_LT(d.lines[1].box.right, d.lines[0].box.right);
    const VMRect second = d.characters[1].box;
    const int32_t midX = (second.left + second.right) / 2;
    EXPECT_TRUE(ime.MoveCaretToPointVertical(midX, second.top + 1, false));
    EXPECT_EQ(1, d.caret);
    const VMRect third = d.characters[3].box;
    EXPECT_TRUE(ime.MoveCaretToPointVertical((third.left + third.right) / 2, third.top + 1, false));
    EXPECT_EQ(3, d.caret);
    EXPECT_FALSE(ime.MoveCaretToPointVertical(d.lines[0].box.right + 20, second.top, false));
    EXPECT_EQ(0, d.caret) << "right of the first column: before it";
    EXPECT_FALSE(ime.MoveCaretToPointVertical(d.lines[1].box.left - 20, second.top, false));
    EXPECT_EQ(4, d.caret) << "left of the last column: the end of the text";
    EXPECT_FALSE(ime.MoveCaretToPointVertical(midX, second.bottom + 200, false));
    EXPECT_EQ(2, d.caret) << "below a column's last box: before its CR";
}

// ---------------------------------------------------------------------------
// Composition

TEST_F(ImeEditTest, ACompositionIsLaidOutAtTheCaretAndItsResultInserted)
{
    Type(u"ab");
    Key(VK_LEFT);
    const int32_t bRight = Data().characters[1].box.right;
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_TRUE(ime.composing);
    input.composition = u"かな";
    input.attributes = {0, 0};
    input.clauses = {0, 2};
    input.cursor = 2;
    EXPECT_EQ(0, SendMessageW(owner.handle, WM_IME_COMPOSITION, 0,
                              GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS | GCS_COMPCLAUSE));
    EXPECT_EQ(u"かな", Text(ime.compositionString));
    ASSERT_EQ(2, ime.compositionRecords.GetCount());
    EXPECT_EQ(2, ime.compositionCursor);
    EXPECT_EQ(2, ime.attributeCount);
    EXPECT_GT(Data().characters[1].box.right, bRight) << "the text after the caret makes room";
    EXPECT_EQ(ime.compositionRecords[1].box.right, Data().characters[1].box.left);
    EXPECT_EQ(u"ab", Current()) << "the composition is not text yet";
    const std::vector<Notice> moves = owner.Of(kImeNotifyCaretMove);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(intptr_t(ime.compositionRecords[1].box.right), moves.back().a) << "the caret at the input cursor";

    // Typed characters are ignored while composing.
    Type(u"z");
    EXPECT_EQ(u"ab", Current());

    // Clearing the string closes the gap at once.
    input.composition.clear();
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_EQ(bRight, Data().characters[1].box.right);

    input.result = u"仮名";
    input.composition = u"ignored";
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_COMPSTR);
    SendMessageW(owner.handle, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_FALSE(ime.composing);
    EXPECT_EQ(u"a仮名b", Current());
    EXPECT_EQ(3, Data().caret);
    EXPECT_TRUE(ime.compositionString.IsEmpty());
    EXPECT_EQ(4, Data().characters.GetCount());
}

TEST_F(ImeEditTest, AResultReplacingASelectionTakesTheRemovedRecordsFirst)
{
    TypeMarked(u"abcd");
    Data().characters[3].color = 0x00777777;
    Key(VK_HOME);
    Key(VK_RIGHT);
    ShiftKey(VK_RIGHT);
    ShiftKey(VK_RIGHT);  // b and c selected
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    input.result = u"xyz";
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(u"axyzd", Current());
    EXPECT_EQ(4, Data().caret);
    EXPECT_EQ(0x10u, Data().characters[1].color);
    EXPECT_EQ(0x20u, Data().characters[2].color);
    EXPECT_EQ(0x00u, Data().characters[3].color) << "the third takes the style at the caret, a's";
}

TEST_F(ImeEditTest, ThreeClausesAreMarkedByKindWithAdjacentStarts)
{
    Type(u"x");
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    input.composition = u"あいうえお";
    input.attributes = {0, 1, 1, 2, 2};
    input.clauses = {0, 1, 3, 5};
    owner.Forget();
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE);
    // The clauses are marked when the editor draws: draw into a memory DC.
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(300, 100));
    owner.Forget();
    ime.Draw(surface.GetDC());
    const std::vector<Notice> clauses = owner.Of(kImeNotifyClause);
    ASSERT_EQ(3u, clauses.size());
    EXPECT_EQ(0, clauses[0].c);
    EXPECT_EQ(1, clauses[1].c);
    EXPECT_EQ(2, clauses[2].c);
    for (const Notice& n : clauses) EXPECT_EQ(0, n.d);
    EXPECT_EQ(clauses[0].end.x + 1, clauses[1].start.x);
    EXPECT_EQ(clauses[1].end.x + 1, clauses[2].start.x);
    EXPECT_LT(clauses[0].start.x, clauses[0].end.x);
    EXPECT_EQ(clauses[0].start.y, clauses[2].end.y);
    EXPECT_FALSE(ime.targetClauseArea.IsEmpty());
    EXPECT_LE(ime.compositionArea.left, ime.targetClauseArea.left);
    EXPECT_GE(ime.compositionArea.right, ime.targetClauseArea.right);

    // Clause offsets that run past the string stop the marking.
    input.clauses = {0, 1, 9};
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPCLAUSE);
    owner.Forget();
    ime.Draw(surface.GetDC());
    EXPECT_EQ(1u, owner.Of(kImeNotifyClause).size());
}

TEST_F(ImeEditTest, SelectedCharactersFollowTheCompositionBetweenCaretAndAnchor)
{
    Type(u"abcd");
    ControlKey(VK_HOME);
    Key(VK_RIGHT);
    Data().anchor = 3;  // b and c, after the caret
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    input.composition = u"かなで";
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(300, 100));
    owner.Forget();
    ime.Draw(surface.GetDC());
    const std::vector<Notice> marked = owner.Of(kImeNotifySelectedBox);
    ASSERT_EQ(2u, marked.size());
    EXPECT_EQ(Data().characters[1].box.left, marked[0].rect.left);
    EXPECT_EQ(Data().characters[2].box.left, marked[1].rect.left);
    EXPECT_EQ(ime.compositionRecords[2].box.right, marked[0].rect.left);
}

TEST_F(ImeEditTest, TheCandidateWindowAvoidsTheTargetClause)
{
    Type(u"x");
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    input.composition = u"あいう";
    input.attributes = {0, 1, 1};
    input.clauses = {0, 1, 3};
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE);
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(300, 100));
    ime.Draw(surface.GetDC());
    owner.candidateOffset = POINT{100, 50};
    owner.Forget();
    SendMessageW(owner.handle, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    const std::vector<Notice> placed = owner.Of(kImeNotifyCandidate);
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(ime.targetClauseArea.left, placed[0].rect.left);
    EXPECT_EQ(ime.targetClauseArea.right, placed[0].rect.right);
    EXPECT_EQ(1, input.candidatesPlaced);
    EXPECT_EQ(DWORD(CFS_EXCLUDE), input.candidate.dwStyle);
    EXPECT_EQ(0u, input.candidate.dwIndex);
    EXPECT_EQ(ime.targetClauseArea.left + 100, input.candidate.rcArea.left) << "in the owner's coordinates";
    EXPECT_EQ(ime.targetClauseArea.top + 50, input.candidate.rcArea.top);
}

TEST_F(ImeEditTest, LosingFocusCancelsACompositionAndRemembersTheOpenState)
{
    Type(u"ab");
    Key(VK_LEFT);
    const int32_t bRight = Data().characters[1].box.right;
    SendMessageW(owner.handle, WM_IME_STARTCOMPOSITION, 0, 0);
    input.composition = u"かな";
    SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    ASSERT_NE(bRight, Data().characters[1].box.right);
    input.open = true;
    input.cancels = 0;
    owner.Forget();
    ime.OnKillFocus();
    EXPECT_FALSE(ime.composing);
    EXPECT_EQ(1, input.cancels);
    EXPECT_TRUE(ime.compositionString.IsEmpty());
    EXPECT_EQ(bRight, Data().characters[1].box.right) << "laid out without the composition";
    const std::vector<int32_t> codes = owner.CodesWithoutGlyphs();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(kImeNotifyCaretHide, codes[0]);
    EXPECT_EQ(kImeNotifyCaretDestroy, codes[1]);
    EXPECT_EQ(kImeNotifyRedraw, codes.back());
    EXPECT_TRUE(ime.imeOpenState);
    EXPECT_FALSE(input.open) << "the input method closes while the editor is away";
    ASSERT_FALSE(input.openStates.empty());

    // Back in focus: the input method opens as it was left.
    ime.OnSetFocus();
    EXPECT_TRUE(input.open);
    // Other input-method notices are left to the owner.
    input.candidatesPlaced = 0;
    SendMessageW(owner.handle, WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 0);
    EXPECT_EQ(0, input.candidatesPlaced);
}

TEST_F(ImeEditTest, WithoutAnInputContextCompositionMessagesChangeNothing)
{
    Type(u"ab");
    input.hasContext = false;
    input.result = u"xyz";
    EXPECT_EQ(0, SendMessageW(owner.handle, WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
    EXPECT_EQ(u"ab", Current());
    owner.Forget();
    ime.OnKillFocus();
    EXPECT_EQ((std::vector<int32_t>{kImeNotifyCaretHide, kImeNotifyCaretDestroy}), owner.Codes());
}
