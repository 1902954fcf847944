// The text editor object and its owner protocol, as recorded sequences of
// owner codes: binding, focus and the caret (13, 15, 16, 14, 17), redrawing
// (7, 8, 0), glyphs (10), selection marks (11), the caret's place, and the
// glyphs drawn into the target.
#include <gtest/gtest.h>

#include <string>

#include "TQWin32ImeTestSupport.h"
#include "core/TQLog.h"

using namespace imetest;

namespace {

// Each test drives the fixture's editor through its handlers or simulated typing, then compares
// the notices the owner recorded with the expected ones. The editor already has the focus when a
// test begins, so a test that needs a real focus change calls OnKillFocus first. The recording
// piles up until Forget empties it, so it is called just before the step under test. Tests that
// draw attach a local surface as the target and detach it before the surface goes out of scope.
class ImeOwnerTest : public ImeFixture {
protected:
    // Some tests point this global at the fixture's owner; resetting it keeps a later test from
    // binding to an owner that no longer exists.
    void TearDown() override { TQWin32MainWindow = nullptr; }
};

// The context is the string given to SetLogObserver. Messages are appended without a separator, so
// callers search for a part of the text instead of comparing the whole.
void CollectLog(const char* message, void* context)
{
    static_cast<std::string*>(context)->append(message);
}

// Rows are taken as exactly GetWidth() 32-bit pixels with no padding: on a 200 pixel wide surface,
// (150, 70) is element 70 * 200 + 150 = 14150. The coordinates are not checked, so they must lie
// inside the surface.
uint32_t PixelAt(TQWin32DIB& dib, int32_t x, int32_t y)
{
    return static_cast<const uint32_t*>(dib.GetBits())[y * dib.GetWidth() + x];
}

} // namespace

TEST_F(ImeOwnerTest, FocusCreatesShowsHidesAndDestroysTheCaretOnce)
{
    ime.OnKillFocus();
    ExpectNotices(owner.notices, {{kImeNotifyCaretHide, 0, 0, 0, 0, 0}, {kImeNotifyCaretDestroy, 0, 0, 0, 0, 0}},
                  "losing focus without a composition");
    owner.Forget();
    ime.OnKillFocus();
    EXPECT_TRUE(owner.notices.empty()) << "an inactive editor sends nothing";

    ime.OnSetFocus();
    // The hide, move and show in the middle are what UpdateCaret sends on its own; taking focus
    // adds the create before them and a second show after them.
    ExpectNotices(owner.notices,
                  {{kImeNotifyCaretCreate, kA | kB, 1, 16, 0, 0},
                   {kImeNotifyCaretHide, 0, 0, 0, 0, 0},
                   {kImeNotifyCaretMove, kA | kB, 0, 0, 0, 0},
                   {kImeNotifyCaretShow, 0, 0, 0, 0, 0},
                   {kImeNotifyCaretShow, 0, 0, 0, 0, 0}},
                  "taking focus");
    owner.Forget();
    ime.OnSetFocus();
    EXPECT_TRUE(owner.notices.empty()) << "an active editor sends nothing";

    ime.OnKillFocus();
    Data().SetVertical(true);
    owner.Forget();
    // The caret's size is given only when it is created, so the direction is changed while the
    // editor is inactive. A vertical caret swaps 1 by 16 for 16 by 1.
    ime.OnSetFocus();
    ASSERT_FALSE(owner.notices.empty());
    ExpectNotices({owner.notices.front()}, {{kImeNotifyCaretCreate, kA | kB, 16, 1, 0, 0}}, "vertical caret");
}

TEST_F(ImeOwnerTest, InitializeNeedsAnOwnerWindowAndFallsBackToTheMainWindow)
{
    std::string log;
    SetLogObserver(CollectLog, &log);
    TQWin32Ime unbound(nullptr, nullptr, 0, 0);
    EXPECT_EQ(nullptr, unbound.owner);
    EXPECT_FALSE(unbound.Initialize(nullptr, nullptr));
    // The observer holds a pointer to the local string, so it is removed as soon as the message
    // has been collected.
    SetLogObserver(nullptr, nullptr);
    EXPECT_NE(std::string::npos, log.find("[TQWin32Ime::Initialize]"));
    // Unbound, every operation does nothing.
    unbound.Layout();
    unbound.UpdateCaret();
    unbound.Redraw(0, 0);
    EXPECT_EQ(-1, unbound.HandleMessage(owner.handle, WM_CHAR, 'a', 0));
    EXPECT_EQ(0, unbound.ownData.lines.GetCount());

    const int32_t hooks = owner.hooks.GetCount();
    TQWin32MainWindow = &owner;
    {
        // The inner scope destroys this editor before the hooks are counted again, which shows
        // that its destructor removes the hook.
        TQWin32Ime bound(nullptr, nullptr, 0, 0);
        EXPECT_TRUE(bound.Initialize(nullptr, nullptr));
        EXPECT_EQ(&owner, bound.owner);
        EXPECT_EQ(hooks + 1, owner.hooks.GetCount());
        EXPECT_EQ(1, bound.ownData.lines.GetCount()) << "Initialize lays the data out";
    }
    EXPECT_EQ(hooks, owner.hooks.GetCount()) << "the editor's hook goes with it";

    RecordingOwner windowless;
    // The failed call still releases the old binding: the fixture's editor ends with no owner, and
    // the owner has one hook fewer than before.
    EXPECT_FALSE(ime.Initialize(&windowless, nullptr));
    EXPECT_EQ(nullptr, ime.owner);
    EXPECT_EQ(hooks - 1, owner.hooks.GetCount()) << "binding again leaves the previous owner";
}

TEST_F(ImeOwnerTest, FocusSwitchesTheMainWindowsAcceleratorsOffAndBack)
{
    // Focus is dropped while there is no main window yet, so the OnSetFocus below is a real change
    // and saves the enabled state set just before it.
    ime.OnKillFocus();
    TQWin32MainWindow = &owner;
    owner.EnableAccelerators(true);
    ime.OnSetFocus();
    EXPECT_FALSE(owner.acceleratorsEnabled);
    EXPECT_TRUE(ime.savedAcceleratorState);
    ime.OnKillFocus();
    EXPECT_TRUE(owner.acceleratorsEnabled);
}

TEST_F(ImeOwnerTest, TheCaretStandsAfterTheCharacterBeforeIt)
{
    ime.OnKillFocus();
    Data().position = VMPoint(30, 40);
    ime.Layout();
    owner.Forget();
    ime.UpdateCaret();
    ExpectNotices(owner.notices,
                  {{kImeNotifyCaretHide, 0, 0, 0, 0, 0},
                   {kImeNotifyCaretMove, kA | kB, 30, 40, 0, 0},
                   {kImeNotifyCaretShow, 0, 0, 0, 0, 0}},
                  "an empty text: at the position");
    ime.OnSetFocus();

    Type(u"あい");
    const TQWin32ImeStatus& second = Data().characters[1];
    const intptr_t x = second.box.right;
    // The glyph's bottom less the descent is the baseline, and 16 more is the top of the caret.
    // With a bottom of 60.5 and a descent of 2, y is 60 - 2 - 16 = 42 and the caret ends at 58.
    const intptr_t y = intptr_t(floorf(second.glyphY + second.glyphHeight)) - second.descent - 16;
    ExpectNotices({owner.Of(kImeNotifyCaretMove).back()}, {{kImeNotifyCaretMove, kA | kB, x, y, 0, 0}},
                  "after two characters: the second's right edge, ending on the baseline");

    Type(u"\r");
    const TQWin32ImeStatus& cr = Data().characters[2];
    ExpectNotices({owner.Of(kImeNotifyCaretMove).back()},
                  {{kImeNotifyCaretMove, kA | kB, 30, intptr_t(cr.box.bottom), 0, 0}}, "after a CR: the next line");
    EXPECT_EQ(Data().lines[0].box.bottom, cr.box.bottom);

    // Vertical: 16 pixels left of the finished column, at the position's y.
    Data().SetVertical(true);
    ime.Layout();
    owner.Forget();
    ime.UpdateCaret();
    ExpectNotices({owner.Of(kImeNotifyCaretMove).back()},
                  {{kImeNotifyCaretMove, kA | kB, intptr_t(Data().characters[2].box.left - 16), 40, 0, 0}},
                  "vertical, after a CR");
    Key(VK_UP);  // up the column: after い, then after あ
    Key(VK_UP);
    const TQWin32ImeStatus& first = Data().characters[0];
    ExpectNotices({owner.Of(kImeNotifyCaretMove).back()},
                  {{kImeNotifyCaretMove, kA | kB, intptr_t(floorf(first.glyphX + first.glyphWidth)) - first.ascent,
                    intptr_t(first.box.bottom + 1), 0, 0}},
                  "vertical, after a character");
}

TEST_F(ImeOwnerTest, RedrawClearsThroughTheOwnerThenDrawsAndReportsTheArea)
{
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(200, 80));
    surface.Clear(0xFF00FF00);
    ime.target = &surface;
    // A target replaces the position as the text's origin, so the text must be laid out again
    // after it is set.
    ime.Layout();

    // Nothing drawn yet and an empty text: the area is empty, no code 0.
    owner.Forget();
    ime.Redraw(0, 0);
    ExpectNotices(owner.notices, {{kImeNotifyClear, 0, 0, 0, 0, 0}, {kImeNotifyFillValue, 0, 0, 0, 0, 0}},
                  "an empty redraw");
    EXPECT_TRUE(owner.notices[0].rect.IsEmpty());
    EXPECT_TRUE(owner.invalidated.empty());

    // One character: cleared, filled, drawn, reported with the caller's
    // value and flag, and invalidated since the owner left it.
    owner.fillValue = int32_t(0xFF102030);
    Type(u"字");
    owner.Forget();
    // The second argument, 77, comes back as the first value of the redraw notice, and the first
    // argument, 1, as its third.
    ime.Redraw(1, 77);
    ExpectNotices(owner.notices,
                  {{kImeNotifyClear, 0, 0, 0, 0, 0},
                   {kImeNotifyFillValue, 0, 0, 0, 0, 0},
                   {kImeNotifyGlyph, kB | kC, 0, intptr_t(owner.defaultColour), 1, 0},
                   {kImeNotifyRedraw, kA | kC, 77, 0, 1, 0}},
                  "a character");
    const VMRect area = owner.notices[0].rect;
    EXPECT_FALSE(area.IsEmpty());
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(area.right, owner.notices[3].rect.right);
    ASSERT_EQ(1u, owner.invalidated.size());
    EXPECT_EQ(area.right, owner.invalidated[0].right);
    // The glyph is white on the cleared box.
    const VMRect glyph = owner.notices[2].rect;
    bool white = false;
    bool green = false;
    for (int32_t y = glyph.top; y < glyph.bottom; ++y) {
        for (int32_t x = glyph.left; x < glyph.right; ++x) {
            const uint32_t p = PixelAt(surface, x, y);
            // A leftover 0xFF00FF00 pixel would also reach 0xC0 here, so this test proves a drawn
            // glyph only together with the check that no such pixel remains.
            white = white || ((p >> 8) & 0xFF) >= 0xC0;
            green = green || p == 0xFF00FF00u;
        }
    }
    EXPECT_TRUE(white) << "the glyph is drawn in white";
    EXPECT_FALSE(green) << "over a cleared box";
    EXPECT_EQ(0xFF00FF00u, PixelAt(surface, 150, 70)) << "outside the area nothing changed";

    // An owner that clears and redraws itself: no fill value, no invalidation.
    owner.clearAnswer = 1;
    owner.redrawAnswer = 1;
    owner.Forget();
    ime.Redraw(0, 0);
    EXPECT_EQ((std::vector<int32_t>{kImeNotifyClear, kImeNotifyGlyph, kImeNotifyRedraw}), owner.Codes());
    EXPECT_TRUE(owner.invalidated.empty());
    ime.target = nullptr;
}

TEST_F(ImeOwnerTest, ARedrawAfterDeletingReportsWhatThePreviousDrawingLeft)
{
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(200, 80));
    ime.target = &surface;
    owner.fillValue = int32_t(0xFF336699);
    Type(u"あいう");
    // The bounds are copied before the deletions because the layout shrinks with the text.
    const VMRect drawn = Data().bounds;
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    ASSERT_TRUE(Data().IsEmpty());
    // No Redraw is called here: typing and deleting redraw by themselves, and the last of these
    // notices belongs to the deletion that emptied the text.
    const std::vector<Notice> redraws = owner.Of(kImeNotifyRedraw);
    ASSERT_FALSE(redraws.empty());
    const Notice last = redraws.back();
    EXPECT_FALSE(last.rect.IsEmpty()) << "the last character's area is reported once more";
    // The area the text left is filled with the owner's value.
    EXPECT_EQ(0xFF336699u, PixelAt(surface, drawn.right - 2, (drawn.top + drawn.bottom) / 2));
    owner.Forget();
    ime.Redraw(0, 0);
    EXPECT_TRUE(owner.Of(kImeNotifyRedraw).empty()) << "and then nothing is left";
    ime.target = nullptr;
}

TEST_F(ImeOwnerTest, EverySelectedCharacterIsMarked)
{
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(200, 80));
    ime.target = &surface;
    Type(u"abcd");
    // The caret goes from 4 to 3, then the two shifted steps take it to 1 with the anchor at 3.
    // That selects characters 1 and 2, and their marks arrive in text order.
    Key(VK_LEFT);
    ShiftKey(VK_LEFT);
    ShiftKey(VK_LEFT);
    owner.Forget();
    ime.Redraw(0, 0);
    const std::vector<Notice> marks = owner.Of(kImeNotifySelectedBox);
    ASSERT_EQ(2u, marks.size());
    EXPECT_EQ(Data().characters[1].box.left, marks[0].rect.left);
    EXPECT_EQ(Data().characters[2].box.right, marks[1].rect.right);
    // The marks follow the glyphs and come before the area is reported.
    const std::vector<int32_t> codes = owner.Codes();
    EXPECT_EQ(kImeNotifyRedraw, codes.back());
    EXPECT_EQ(kImeNotifySelectedBox, codes[codes.size() - 2]);
    EXPECT_EQ(4u, owner.Of(kImeNotifyGlyph).size());
    ime.target = nullptr;
}

TEST_F(ImeOwnerTest, RefreshForgetsThePendingAreaAndLaysOut)
{
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(200, 80));
    ime.target = &surface;
    Type(u"ab");
    const int32_t right = Data().characters[1].box.right;
    // A pending area wider than the text stands for an earlier drawing. A plain Redraw would
    // include it, so a clear rectangle that stays short of 190 shows that Refresh dropped it.
    Data().pendingArea = VMRect(0, 0, 190, 70);
    // The offset is written straight into the record, so the box moves only if Refresh lays the
    // text out. The cell of b still starts where a ends and grows by 5 on the right.
    Data().characters[1].alongOffset = 5.0f;
    owner.Forget();
    ime.Refresh(0, 0);
    const std::vector<Notice> clears = owner.Of(kImeNotifyClear);
    ASSERT_EQ(1u, clears.size());
    EXPECT_LT(clears[0].rect.right, 190) << "only the current bounds";
    EXPECT_EQ(right + 5, Data().characters[1].box.right) << "laid out again with the offset";
    ime.target = nullptr;
}

TEST_F(ImeOwnerTest, DataWhoseRecordsDoNotMatchTheTextIsLeftAlone)
{
    Type(u"abc");
    // The text keeps three units but only two records remain. Input, layout and caret updates must
    // then change nothing and send nothing.
    Data().characters.RemoveAt(1);
    owner.Forget();
    EXPECT_EQ(-1, Answer(WM_CHAR, 'x'));
    Key(VK_BACK);
    ime.Layout();
    ime.UpdateCaret();
    EXPECT_EQ(u"abc", Current());
    EXPECT_TRUE(owner.notices.empty());

    // And a caret beyond the text is brought back before use.
    Data().characters.SetSize(3);
    Data().caret = 40;
    Data().anchor = 50;
    Key(VK_LEFT);
    EXPECT_EQ(2, Data().caret);
    EXPECT_EQ(-1, Data().anchor);
}

TEST_F(ImeOwnerTest, WithoutCurrentDataEveryOperationIsANoOp)
{
    Type(u"ab");
    // If the editor were still active, OnSetFocus would be silent for that reason alone. Dropping
    // the focus first makes the silence below depend on the missing data.
    ime.OnKillFocus();
    ime.currentData = nullptr;
    owner.Forget();
    ime.OnSetFocus();
    ime.Layout();
    ime.Redraw(0, 0);
    ime.SelectAll();
    EXPECT_EQ(0, ime.DeleteSelection(nullptr));
    EXPECT_EQ(0, ime.DeleteForward());
    EXPECT_EQ(-1, Answer(WM_CHAR, 'x'));
    EXPECT_TRUE(owner.notices.empty());
    ime.currentData = &ime.ownData;
}
