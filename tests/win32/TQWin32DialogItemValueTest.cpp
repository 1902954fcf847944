// Tests of the value items (spins, sliders, progress bar) and of the typed
// number readers, driven through real control messages.
#include <gtest/gtest.h>

#include <float.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "TQWin32DialogTestSupport.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemProgress.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogItemText.h"
#include "win32/TQWin32DialogNumberText.h"

#include <commctrl.h>

using namespace tqdialogtest;
using tqwin32test::DrainQuit;
using tqwin32test::PumpUntil;
using tqwin32test::Watchdog;

namespace {

// The items a test hands to ShowDialog are made with new and never deleted by the test. Their
// control handles are read only after the dialog is shown.
class ValueItemTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed ASSERT, so a window left open by an aborted test is
    // still closed. The queue is drained after the close, the same order the tests use when they
    // close a dialog themselves.
    void TearDown() override
    {
        // A test may already have closed the dialog, or never have shown it, so both the stored
        // handle and the window behind it are checked.
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        DrainQuit();
    }

    // The other edit box of the values template takes the focus, so that
    // the edit box under test gets its kill-focus notification.
    HWND Elsewhere() { return dialog.Control(IDOK); }

    // Members are built in this order and destroyed in reverse, so the watchdog exists before the
    // dialog and outlives it.
    Watchdog watchdog;
    RecordingDialog dialog;
};

// A click on the upper (up) or lower (down) arrow of a vertical up-down.
void ClickArrow(HWND upDown, bool up)
{
    RECT client;
    GetClientRect(upDown, &client);
    ClickAt(upDown, client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4);
}

// Gives the control's rectangle in its parent's client coordinates, which makes it comparable with
// the initial rectangles that the items keep.
RECT RectInParent(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // The null source window means screen coordinates. The count is 2 because the RECT is passed
    // as two points, left-top and right-bottom.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

// ---------------------------------------------------------------------------
// Typed numbers
// ---------------------------------------------------------------------------

TEST(DialogNumberText, IntegerReadsTheLeadingNumberAndSaturates)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Reading skips leading blanks, takes a sign and stops at the first character that is not a
    // digit, so "1.5x" gives 1. Text without digits gives 0. Huge numbers stop at plus or minus
    // 2^62, while 2147483648 passes whole, which shows that the result is not cut to 32 bits.
    const Case cases[] = {
        {"6000", 6000},     {"  -12x", -12}, {"+7", 7},         {"1.5x", 1},
        {"abc", 0},         {"", 0},         {"-", 0},          {"\t 42", 42},
        {"99999999999999999999999999", int64_t(1) << 62},      {"-99999999999999999999", -(int64_t(1) << 62)},
        {"2147483648", 2147483648LL},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTypedInteger(c.text), c.value) << c.text;
    EXPECT_EQ(ParseTypedInteger(nullptr), 0);
    // The clamp receives the 64-bit value: 99999999999 does not fit an int32_t, yet it ends on the
    // upper bound.
    EXPECT_EQ(ClampInt32(ParseTypedInteger("99999999999"), 1, 5120), 5120);
    EXPECT_EQ(ClampInt32(-5, 1, 5120), 1);
}

TEST(DialogNumberText, DecimalAcceptsPlainNotationOnly)
{
    struct Case {
        const char* text;
        int32_t status;
        double value;
    };
    // The whole text has to be a number: leading blanks are accepted, but a trailing blank or
    // letter is not. Empty text has a status of its own, while blanks alone count as invalid. An
    // overflowing exponent, hexadecimal and a full-width digit are refused as well.
    const Case cases[] = {
        {"1.5", TQ_NUMBER_OK, 1.5},       {"  -0.25", TQ_NUMBER_OK, -0.25}, {".5", TQ_NUMBER_OK, 0.5},
        {"1.", TQ_NUMBER_OK, 1.0},        {"1e3", TQ_NUMBER_OK, 1000.0},    {"2.5E-1", TQ_NUMBER_OK, 0.25},
        {"", TQ_NUMBER_EMPTY, 0},         {"1.5x", TQ_NUMBER_INVALID, 0},   {"2 ", TQ_NUMBER_INVALID, 0},
        {"1e", TQ_NUMBER_INVALID, 0},     {".", TQ_NUMBER_INVALID, 0},      {"-", TQ_NUMBER_INVALID, 0},
        {"nan", TQ_NUMBER_INVALID, 0},    {"inf", TQ_NUMBER_INVALID, 0},    {"0x10", TQ_NUMBER_INVALID, 0},
        {"1e999", TQ_NUMBER_INVALID, 0},  {"  ", TQ_NUMBER_INVALID, 0},     {"１", TQ_NUMBER_INVALID, 0},
    };
    for (const Case& c : cases) {
        // The start value of -1 appears nowhere in the table, so the second check also proves that
        // a refused text sets the result to 0 instead of leaving it untouched. The accepted values
        // are exact in binary, so plain equality is enough.
        double value = -1;
        EXPECT_EQ(ParseTypedDecimal(c.text, &value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The prefix reader is the tolerant counterpart: it keeps the 1.5 of "1.5x", which the strict
    // reader refuses, and returns 0 where no number starts.
    EXPECT_EQ(ParseTypedDecimalPrefix("1.5x"), 1.5);
    EXPECT_EQ(ParseTypedDecimalPrefix("nan"), 0.0);
    EXPECT_EQ(ParseTypedDecimalPrefix("inf"), 0.0);
    // Overflow ends at the largest finite double, so no infinity reaches later arithmetic, whereas
    // the strict reader calls such text invalid.
    EXPECT_EQ(ParseTypedDecimalPrefix("-1e999"), -DBL_MAX);
    EXPECT_EQ(ParseTypedDecimalPrefix("x"), 0.0);
    EXPECT_EQ(ParseTypedDecimalPrefix(nullptr), 0.0);
    // NaN compares false with both bounds, so simple comparisons could let it through. The clamp
    // has to turn it into the lower bound.
    EXPECT_EQ(ClampDouble(strtod("nan", nullptr), 0.2, 100), 0.2);

    // Any fraction moves the result to the next whole number away from zero. The decimal slider's
    // trackbar shows the same pattern below: a minimum of 0.2 becomes 1, and 37.1 becomes 38.
    EXPECT_EQ(RoundAwayFromZero(0.2), 1);
    EXPECT_EQ(RoundAwayFromZero(-0.2), -1);
    EXPECT_EQ(RoundAwayFromZero(16.0), 16);
    // Converting a double outside the int32_t range is undefined in C++, so the helper has to
    // saturate before it converts.
    EXPECT_EQ(RoundAwayFromZero(1e300), INT32_MAX);
    EXPECT_EQ(RoundTowardZero(99.9), 99);
    EXPECT_EQ(RoundUp(0.5), 1);
    // NaN has no integer counterpart either, and comes out as 0.
    EXPECT_EQ(RoundUp(strtod("nan", nullptr)), 0);
}

TEST_F(ValueItemTest, ControlTextIsReadWithinItsBuffer)
{
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {}));
    HWND edit = dialog.Control(IDC_DLGTEST_SPIN_EDIT);
    SetWindowTextA(edit, "1,234,567,890,123,456");
    // The array is four bytes longer than the size passed to the reader, and the 'Z' fill makes a
    // write past that size visible at index 16. The first 15 characters are "1,234,567,890,1";
    // without the four commas, 11 digits remain.
    char buffer[20];
    memset(buffer, 'Z', sizeof(buffer));
    // 15 bytes of the text, separators removed, nothing written past them.
    EXPECT_EQ(ReadNumberText(edit, buffer, 16), 11);
    EXPECT_STREQ(buffer, "12345678901");
    EXPECT_EQ(buffer[16], 'Z');
    SetWindowTextA(edit, "");
    EXPECT_EQ(ReadNumberText(edit, buffer, 16), 0);
    EXPECT_STREQ(buffer, "");
    // A missing control or a missing buffer counts as nothing read.
    EXPECT_EQ(ReadNumberText(nullptr, buffer, 16), 0);
    EXPECT_EQ(ReadNumberText(edit, nullptr, 16), 0);
}

// ---------------------------------------------------------------------------
// Integer spin
// ---------------------------------------------------------------------------

TEST_F(ValueItemTest, SpinClampsTypedSixThousandAndCorrectsOnKillFocus)
{
    TQWin32DialogItemSpin* width = new TQWin32DialogItemSpin(IDC_DLGTEST_SPIN, 640, 1, 5120, IDC_DLGTEST_SPIN_EDIT);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {width}));
    HWND edit = width->editHandle;
    EXPECT_EQ(TextOf(edit), "640");
    // Both start at 0, which is neither expected limit, so the checks pass only if the message
    // really writes them.
    int32_t low = 0;
    int32_t high = 0;
    SendMessageW(width->controlHandle, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5120);
    // Reports raised while the dialog was being set up must not mix with those of the typing.
    dialog.events.clear();

    // The edit box needs the focus first, because the correction below is triggered by losing it.
    SetFocus(edit);
    ReplaceText(edit, "");
    // Five characters give four reports: after the comma the text "6," still reads as 6, so
    // nothing new is reported. The last zero makes 6000, which is reported as 5120.
    TypeChars(edit, "6,000");
    // Each accepted value as it was typed; 6000 is reported as 5120 at
    // once, while the edit box keeps what the user typed.
    ExpectEvents(dialog.events,
                 {{IDC_DLGTEST_SPIN, 0, 6}, {IDC_DLGTEST_SPIN, 0, 60}, {IDC_DLGTEST_SPIN, 0, 600},
                  {IDC_DLGTEST_SPIN, 0, 5120}},
                 "typing");
    EXPECT_EQ(TextOf(edit), "6,000");
    // The up-down cannot read its buddy now; the value accepted from the
    // edit box holds (read before the focus leaves, as Enter on OK does).
    BOOL unreadable = FALSE;
    // The up-down sets the flag behind lParam to a nonzero value when it cannot retrieve the
    // position, so the flag is checked here and not the returned number.
    SendMessageW(width->controlHandle, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&unreadable));
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(width->GetValue(), 5120);
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "5120");
    // Rewriting the text from "6,000" to "5120" adds no event, because 5120 was already reported
    // during the typing.
    EXPECT_EQ(dialog.events.size(), 4u);
    EXPECT_EQ(width->GetValue(), 5120);

    // An arrow click reports the up-down's new position.
    dialog.events.clear();
    ClickArrow(width->controlHandle, false);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_SPIN, 0, 5119}}, "arrow");
    EXPECT_EQ(width->GetValue(), 5119);

    // Emptied and left: the value becomes the minimum (0 clamped to 1).
    dialog.events.clear();
    // Emptying the box reports nothing at first, since the user may be about to type another
    // number. The minimum is written and reported only when the focus leaves.
    SetFocus(edit);
    ReplaceText(edit, "");
    EXPECT_TRUE(dialog.events.empty());
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "1");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_SPIN, 0, 1}}, "emptied");
}

TEST_F(ValueItemTest, SpinKeepsValuesBeyondSixteenBits)
{
    // 70000 needs more than 16 bits; cut to a 16-bit word it would turn into 4464.
    TQWin32DialogItemSpin* big = new TQWin32DialogItemSpin(IDC_DLGTEST_SPIN, 70000, 0, 100000, IDC_DLGTEST_SPIN_EDIT);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {big}));
    EXPECT_EQ(big->GetValue(), 70000);
    EXPECT_EQ(TextOf(big->editHandle), "70000");
    EXPECT_EQ(big->SetValue(99999, true, false), 99999);
    EXPECT_EQ(big->GetValue(), 99999);
    // SetValue returns the value it accepted after clamping, not the one it was given.
    EXPECT_EQ(big->SetValue(250000, true, false), 100000);
    EXPECT_EQ(TextOf(big->editHandle), "100000");
    // The 32-bit message is needed here, because the older UDM_GETPOS carries the position in a
    // 16-bit word.
    EXPECT_EQ(SendMessageW(big->controlHandle, UDM_GETPOS32, 0, 0), 100000);
    dialog.Close(true);
    DrainQuit();

    // Without an edit box of its own the item hears the up-down only: one
    // click, one report.
    RecordingDialog bare;
    // The last argument, 0, stands for no edit box.
    TQWin32DialogItemSpin* alone = new TQWin32DialogItemSpin(IDC_DLGTEST_SPIN, 10, 0, 20, 0);
    ASSERT_TRUE(ShowDialog(bare, IDD_DLGTEST_VALUES, {alone}));
    ClickArrow(alone->controlHandle, true);
    ExpectEvents(bare.events, {{IDC_DLGTEST_SPIN, 0, 11}}, "bare up-down");
    EXPECT_EQ(alone->GetValue(), 11);
    bare.Close(true);
    DrainQuit();

    // Unbound: the stored value.
    TQWin32DialogItemSpin unbound(IDC_DLGTEST_SPIN, 5, 0, 10, 0);
    // This item is never shown, so there is no control to ask: SetValue clamps 12 to 10 and
    // GetValue returns what was kept.
    EXPECT_EQ(unbound.SetValue(12, true, false), 10);
    EXPECT_EQ(unbound.GetValue(), 10);
}

// ---------------------------------------------------------------------------
// Decimal spin
// ---------------------------------------------------------------------------

TEST_F(ValueItemTest, DecimalSpinWithFourDecimalsStepsByTheSmallestUnit)
{
    // A step of 0 asks the item to derive one from the number of decimals: four decimals give
    // 0.0001.
    TQWin32DialogItemDecimalSpin* x =
        new TQWin32DialogItemDecimalSpin(IDC_DLGTEST_DSPIN, IDC_DLGTEST_DSPIN_EDIT, 4, 0.0, -500000, 500000, 0);
    EXPECT_DOUBLE_EQ(x->step, 0.0001);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {x}));
    HWND edit = x->editHandle;
    EXPECT_EQ(TextOf(edit), "0.0000");
    dialog.events.clear();
    ClickArrow(x->controlHandle, true);
    EXPECT_EQ(TextOf(edit), "0.0001");
    ClickArrow(x->controlHandle, true);
    EXPECT_EQ(TextOf(edit), "0.0002");
    ClickArrow(x->controlHandle, false);
    EXPECT_EQ(TextOf(edit), "0.0001");
    // The reports of a decimal spin carry 0 and not the number; in the next test a value of 10 is
    // reported as 0 too. A listener has to call GetValue to learn the new value.
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSPIN, 0, 0}, {IDC_DLGTEST_DSPIN, 0, 0}, {IDC_DLGTEST_DSPIN, 0, 0}},
                 "steps");
    int32_t status = -1;
    // 0.0001 has no exact binary form and was reached by adding and subtracting steps, hence the
    // comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(x->GetValue(&status), 0.0001);
    EXPECT_EQ(status, TQ_DECIMAL_VALID);

    // At the top of the range a step changes nothing and reports nothing.
    x->SetValue(500000);
    EXPECT_EQ(TextOf(edit), "500000.0000");
    // Cleared after SetValue, so that only the click can add an event. One step more would be
    // 500000.0001, which is outside the range.
    dialog.events.clear();
    ClickArrow(x->controlHandle, true);
    EXPECT_EQ(TextOf(edit), "500000.0000");
    EXPECT_TRUE(dialog.events.empty()) << Describe(dialog.events);
}

TEST_F(ValueItemTest, DecimalSpinIgnoresUnreadableTextUntilTheFocusLeaves)
{
    // Two decimals, a start value of 3.25, a range of -10 to 10 and an explicit step of 0.5.
    TQWin32DialogItemDecimalSpin* angle =
        new TQWin32DialogItemDecimalSpin(IDC_DLGTEST_DSPIN, IDC_DLGTEST_DSPIN_EDIT, 2, 3.25, -10, 10, 0.5);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {angle}));
    HWND edit = angle->editHandle;
    EXPECT_EQ(TextOf(edit), "3.25");
    dialog.events.clear();

    SetFocus(edit);
    ReplaceText(edit, "1.5x");
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_EQ(TextOf(edit), "1.5x");
    int32_t status = -1;
    // GetValue judges the text as it stands in the box. The tail makes all of "1.5x" unreadable,
    // so the result is 0 and the status tells it apart from a typed 0.
    EXPECT_EQ(angle->GetValue(&status), 0.0);
    EXPECT_EQ(status, TQ_DECIMAL_NOT_A_NUMBER);
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "0.00");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSPIN, 0, 0}}, "1.5x");
    EXPECT_EQ(angle->current, 0.0);

    // A number outside the range waits for the focus to leave too.
    dialog.events.clear();
    SetFocus(edit);
    // The comma is dropped as a separator and not read as a decimal point, so "2,0" means 20.
    // GetValue returns this number unclamped with an out-of-range status; the clamp to 10 comes
    // when the focus leaves.
    ReplaceText(edit, "2,0");
    EXPECT_EQ(angle->GetValue(&status), 20.0);
    EXPECT_EQ(status, TQ_DECIMAL_OUT_OF_RANGE);
    EXPECT_TRUE(dialog.events.empty());
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "10.00");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSPIN, 0, 0}}, "20");

    // A valid number is taken while typing and left as typed.
    dialog.events.clear();
    SetFocus(edit);
    // Three decimals are typed although the item shows two. The number is valid, so leaving the
    // box does not reformat it and the third decimal survives.
    ReplaceText(edit, "-1.125");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSPIN, 0, 0}}, "typed");
    EXPECT_EQ(angle->current, -1.125);
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "-1.125");
    // Emptied: 0 on leaving.
    SetFocus(edit);
    ReplaceText(edit, "");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "0.00");
    // Not a number nor infinity gets in.
    SetFocus(edit);
    ReplaceText(edit, "inf");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "0.00");
    // SetValue treats NaN as ClampDouble does and settles on the lower bound.
    EXPECT_EQ(angle->SetValue(strtod("nan", nullptr)), -10.0);
}

TEST_F(ValueItemTest, DecimalSpinWarnsAboutAnIntegerBuddyUpDown)
{
    // Created before either dialog is shown, so that it collects the messages of both
    // initialisations.
    LogCollector log;
    // 21062 in the expected message is IDC_DLGTEST_SPIN, the up-down of the integer pair. The
    // mismatch is only logged, and the dialog still opens.
    TQWin32DialogItemDecimalSpin* wrong =
        new TQWin32DialogItemDecimalSpin(IDC_DLGTEST_SPIN, IDC_DLGTEST_SPIN_EDIT, 1, 1, 0, 10, 0.1);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {wrong}));
    EXPECT_TRUE(log.Contains("ダイアログアイテム21062に整数連動フラグが設定されているので正しく動作しません。"))
        << log.All();
    dialog.Close(true);
    DrainQuit();
    RecordingDialog missing;
    // The resource header defines no control with the id 21599. Unlike the wrong flag above, a
    // missing edit box makes showing the dialog fail.
    TQWin32DialogItemDecimalSpin* noEdit = new TQWin32DialogItemDecimalSpin(IDC_DLGTEST_DSPIN, 21599, 1, 1, 0, 10, 0.1);
    EXPECT_FALSE(ShowDialog(missing, IDD_DLGTEST_VALUES, {noEdit}));
    EXPECT_TRUE(log.Contains("[TQWin32DialogItemDecimalSpin::OnInitDialog]ダイアログアイテム21599が取得できません。"))
        << log.All();
}

// ---------------------------------------------------------------------------
// Sliders
// ---------------------------------------------------------------------------

TEST_F(ValueItemTest, DecimalSliderShowsOneDecimalOverAWholeNumberTrackbar)
{
    TQWin32DialogItemDecimalSlider* size = new TQWin32DialogItemDecimalSlider(
        IDC_DLGTEST_DSLIDER, IDC_DLGTEST_DSLIDER_EDIT, 16, 0.2, 100, IDC_DLGTEST_DSLIDER_SPIN);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {size}));
    HWND trackbar = size->controlHandle;
    HWND edit = size->editHandle;
    EXPECT_EQ(TextOf(edit), "16.0");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 16);
    // The trackbar holds whole numbers only, so the minimum of 0.2 is rounded up to 1.
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 100);
    // The item also answers for its companions: the ids of the edit box and the up-down lead to
    // their window handles.
    EXPECT_EQ(size->GetHandle(IDC_DLGTEST_DSLIDER_EDIT), edit);
    EXPECT_EQ(size->GetHandle(IDC_DLGTEST_DSLIDER_SPIN), size->upDown->controlHandle);
    dialog.events.clear();

    // Typing 0.5 moves the trackbar to 1.
    SetFocus(edit);
    ReplaceText(edit, "0.5");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 1);
    // The item keeps the exact number, while the trackbar shows only the rounded position.
    EXPECT_EQ(size->current, 0.5);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSLIDER, 0, 0}}, "typed 0.5");

    // Moving the trackbar to 37 writes 37.0.
    dialog.events.clear();
    // A trackbar does not notify its parent of a position set by message. This only prepares 36;
    // the key press that follows makes the reported move to 37.
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 36);
    SetFocus(trackbar);
    SendMessageW(trackbar, WM_KEYDOWN, VK_RIGHT, 0x014D0001);
    SendMessageW(trackbar, WM_KEYUP, VK_RIGHT, 0xC14D0001);
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 37);
    EXPECT_EQ(TextOf(edit), "37.0");
    ASSERT_FALSE(dialog.events.empty());
    // A trackbar move reports its whole-number position, whereas changes through the edit box or
    // the up-down report 0. Only the first event is compared, which leaves room for a further one
    // from the key release.
    EXPECT_EQ(dialog.events.front(), (ItemEvent{IDC_DLGTEST_DSLIDER, 0, 37}));
    EXPECT_EQ(size->current, 37.0);

    // The up-down steps by 0.1.
    dialog.events.clear();
    ClickArrow(size->upDown->controlHandle, true);
    EXPECT_EQ(TextOf(edit), "37.1");
    // 37.1 lies between two positions and is rounded up to 38.
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 38);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_DSLIDER, 0, 0}}, "up-down");

    // Emptied and left: the minimum, with one decimal.
    SetFocus(edit);
    ReplaceText(edit, "");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "0.2");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 1);
    // Above the range: clamped on leaving; an unreadable tail is ignored
    // as atof ignores it.
    SetFocus(edit);
    ReplaceText(edit, "250.0");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "100.0");
    SetFocus(edit);
    // The exponent overflows, and the result still ends at the maximum instead of becoming
    // infinite.
    ReplaceText(edit, "1e999");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "100.0");
    int32_t length = -1;
    // The output argument here is the length of the text, 5 for "100.0", and not a status as in
    // the decimal spin.
    EXPECT_EQ(size->GetValue(&length), 100.0);
    EXPECT_EQ(length, 5);
}

TEST_F(ValueItemTest, SliderEmptiedReportsNothingUntilItIsLeft)
{
    TQWin32DialogItemSlider* opacity = new TQWin32DialogItemSlider(IDC_DLGTEST_SLIDER, 80, 5, 100,
                                                                   IDC_DLGTEST_SLIDER_EDIT, IDC_DLGTEST_SLIDER_SPIN);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {opacity}));
    HWND trackbar = opacity->controlHandle;
    HWND edit = opacity->editHandle;
    EXPECT_EQ(TextOf(edit), "80");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 80);
    dialog.events.clear();

    SetFocus(edit);
    ReplaceText(edit, "");
    EXPECT_TRUE(dialog.events.empty());
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "5");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 5);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_SLIDER, 0, 5}}, "emptied");

    // Typed values move the trackbar at once.
    dialog.events.clear();
    SetFocus(edit);
    // ReplaceText puts the text in as one change, so 1000 gives a single report, already clamped
    // to 100. Typing character by character would report the steps in between.
    ReplaceText(edit, "1,000");
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 100);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_SLIDER, 0, 100}}, "typed");
    SetFocus(Elsewhere());
    EXPECT_EQ(TextOf(edit), "100");
    // A trackbar move writes the edit box and reports once.
    dialog.events.clear();
    SetFocus(trackbar);
    // No key release is sent here, and the full event list is compared.
    SendMessageW(trackbar, WM_KEYDOWN, VK_LEFT, 0x014B0001);
    EXPECT_EQ(TextOf(edit), "99");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_SLIDER, 0, 99}}, "trackbar");
    EXPECT_EQ(opacity->GetValue(), 99);

    // A range beyond 16 bits reaches the trackbar and the up-down whole.
    opacity->SetRange(0, 200000, true);
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 200000);
    int32_t low = -1;
    int32_t high = 0;
    SendMessageW(opacity->upDown->controlHandle, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(high, 200000);
    EXPECT_EQ(opacity->SetValue(150000, true, false), 150000);
    EXPECT_EQ(opacity->GetValue(), 150000);
}

TEST_F(ValueItemTest, GrowingSliderStretchesTheTrackbarAndMovesItsCompanions)
{
    TQWin32DialogItemSlider* slider = new TQWin32DialogItemSlider(IDC_DLGTEST_SLIDER, 10, 0, 100,
                                                                  IDC_DLGTEST_SLIDER_EDIT, IDC_DLGTEST_SLIDER_SPIN);
    // The layout rule is set before the dialog is created.
    slider->layoutFlags = TQ_ITEM_STRETCH_RIGHT;
    TQWin32DialogItem* items[] = {slider};
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_VALUES, false, 1, items);
    info.resizable = true;
    info.style |= WS_THICKFRAME;
    // The width is 600 - 40 = 560, the figure used for the growth below; the two have to change
    // together.
    info.rect = RECT{40, 40, 600, 400};
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    const int32_t growth = 560 - dialog.baseWidth;
    // If the template were already 560 wide or wider, nothing would stretch and the position
    // checks would prove nothing.
    ASSERT_GT(growth, 0);
    const RECT track = RectInParent(slider->controlHandle);
    const RECT edit = RectInParent(slider->editHandle);
    const RECT spin = RectInParent(slider->upDown->controlHandle);
    EXPECT_EQ(track.left, slider->initialRect.left);
    // Only the right edge of the trackbar moves. The edit box and the up-down shift by the same
    // growth, so they keep their distance from it, and their top edges stay where they were.
    EXPECT_EQ(track.right, slider->initialRect.right + growth);
    EXPECT_EQ(edit.left, slider->editInitialRect.left + growth);
    EXPECT_EQ(edit.right - edit.left, slider->editInitialRect.right - slider->editInitialRect.left);
    EXPECT_EQ(edit.top, slider->editInitialRect.top);
    EXPECT_EQ(spin.left, slider->upDownInitialRect.left + growth);
    EXPECT_EQ(spin.top, slider->upDownInitialRect.top);
}

// ---------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------

TEST_F(ValueItemTest, ProgressBarClampsAndTakesAThirtyTwoBitRange)
{
    TQWin32DialogItemProgress* progress = new TQWin32DialogItemProgress(IDC_DLGTEST_PROGRESS, 30, 0, 100);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {progress}));
    EXPECT_EQ(progress->GetValue(), 30);
    EXPECT_EQ(progress->SetValue(150), 100);
    EXPECT_EQ(SendMessageW(progress->controlHandle, PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(progress->SetValue(-4), 0);
    EXPECT_EQ(progress->GetValue(), 0);
    progress->SetRange(0, 100000);
    // With FALSE as wParam the message returns the upper limit, with TRUE the lower one.
    EXPECT_EQ(SendMessageW(progress->controlHandle, PBM_GETRANGE, FALSE, 0), 100000);
    EXPECT_EQ(progress->SetValue(70000), 70000);
    EXPECT_EQ(progress->GetValue(), 70000);
}

// ---------------------------------------------------------------------------
// Every item kind in one dialog
// ---------------------------------------------------------------------------

TEST_F(ValueItemTest, OneDialogHoldsEveryItemKind)
{
    // One bitmap for each button from IDC_DLGTEST_BRADIO_1 to IDC_DLGTEST_BRADIO_3; the count of 3
    // passed with this array has to match its length.
    const int32_t tools[] = {IDB_DLGTEST_PEN, IDB_DLGTEST_ERASER, IDB_DLGTEST_FILL};
    // The combo boxes get their entry counts, 4 and 3, as separate arguments, so adding a text
    // here means changing the count as well.
    const char* modes[] = {"通常", "乗算", "スクリーン", "オーバーレイ"};
    const char* papers[] = {"A4", "B5", "はがき"};
    TQWin32DialogItemListBox* layers = new TQWin32DialogItemListBox(IDC_DLGTEST_LIST, 0);
    layers->texts.Add(TQString("線画"));
    layers->texts.Add(TQString("影"));
    layers->texts.Add(TQString("塗り"));
    layers->texts.Add(TQString("背景"));
    layers->selectedIndex = 2;
    TQWin32DialogItemSlider* opacity = new TQWin32DialogItemSlider(IDC_DLGTEST_SLIDER, 75, 0, 100,
                                                                   IDC_DLGTEST_SLIDER_EDIT, IDC_DLGTEST_SLIDER_SPIN);
    std::vector<TQWin32DialogItem*> items = {
        new TQWin32DialogItemEditBox(IDC_DLGTEST_NAME, "新規レイヤー", false, 1, 40),
        new TQWin32DialogItemStaticText(IDC_DLGTEST_LINK, true, nullptr, 0),
        layers,
        new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO, 4, modes, 1, 0),
        new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO_LIST, 3, papers, 0, 0),
        new TQWin32DialogItemCheckBox(IDC_DLGTEST_CHECK, true),
        new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_RADIO_1, IDC_DLGTEST_RADIO_3, 1, false, 0),
        new TQWin32DialogItemBitmapButton(IDC_DLGTEST_BITMAP_BUTTON, IDB_DLGTEST_FILL),
        new TQWin32DialogItemBitmapCheckBox(IDC_DLGTEST_BITMAP_CHECK, IDB_DLGTEST_ERASER, true),
        new TQWin32DialogItemBitmapAutoRadioButton(IDC_DLGTEST_BRADIO_1, IDC_DLGTEST_BRADIO_3, 3, tools, 0, false),
        new TQWin32DialogItemSpin(IDC_DLGTEST_SPIN, 1920, 1, 5120, IDC_DLGTEST_SPIN_EDIT),
        new TQWin32DialogItemDecimalSpin(IDC_DLGTEST_DSPIN, IDC_DLGTEST_DSPIN_EDIT, 4, 12.5, -360, 360, 0),
        opacity,
        new TQWin32DialogItemDecimalSlider(IDC_DLGTEST_DSLIDER, IDC_DLGTEST_DSLIDER_EDIT, 16, 0.2, 100,
                                           IDC_DLGTEST_DSLIDER_SPIN),
        new TQWin32DialogItemProgress(IDC_DLGTEST_PROGRESS, 40, 0, 100),
    };
    // The dialog description gets a bare pointer into the vector, so the vector must neither be
    // resized nor go away before the dialog is created.
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_ALL, false, static_cast<int32_t>(items.size()), items.data());
    info.title.Assign(L"すべての項目");
    info.placement = 4;
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    EXPECT_EQ(dialog.items.GetCount(), static_cast<int32_t>(items.size()));
    for (int32_t i = 0; i < dialog.items.GetCount(); ++i) {
        // A null handle would mean that an item found no control in the template; the index names
        // the item.
        EXPECT_NE(dialog.items[i]->controlHandle, nullptr) << i;
    }
    EXPECT_EQ(TextOf(dialog.Control(IDC_DLGTEST_SPIN_EDIT)), "1920");
    // The number of decimals decides the text: 12.5 with four decimals is shown as "12.5000",
    // while the decimal slider shows 16 as "16.0".
    EXPECT_EQ(TextOf(dialog.Control(IDC_DLGTEST_DSPIN_EDIT)), "12.5000");
    EXPECT_EQ(TextOf(dialog.Control(IDC_DLGTEST_SLIDER_EDIT)), "75");
    EXPECT_EQ(TextOf(dialog.Control(IDC_DLGTEST_DSLIDER_EDIT)), "16.0");
    SetFocus(dialog.Control(IDC_DLGTEST_NAME));

    // TQ_DIALOG_GALLERY_MS keeps the dialog on the screen for a screenshot.
    const char* hold = getenv("TQ_DIALOG_GALLERY_MS");
    // The condition never becomes true, so messages are pumped for the full time given in the
    // variable. If it is not set, the test ends at once.
    if (hold) PumpUntil([] { return false; }, atoi(hold));
}
