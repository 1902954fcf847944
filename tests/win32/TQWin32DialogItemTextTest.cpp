// Tests of the text, list and button items, driven through real control
// messages in a dialog of the test templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TQWin32DialogTestSupport.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemText.h"

using namespace tqdialogtest;
using tqwin32test::DrainQuit;
using tqwin32test::TimerScript;
using tqwin32test::Watchdog;

namespace {

// Fixture for tests that create items with new and hand them to a dialog through ShowDialog. Tests
// go on reading an item's fields after binding, and even after a failed ShowDialog, so an item has
// to stay alive as long as its dialog is in use.
class DialogItemTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may have closed the dialog already or never shown it, so Close runs only while
        // the handle still names a window.
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        // The modal test points this global at an owner window local to its body. That object is
        // gone by the time TearDown runs, so the pointer must be cleared before another test can
        // use it.
        TQWin32MainWindow = nullptr;
        DrainQuit();
    }

    // Null data becomes an empty string, because std::string must not be built from a null
    // pointer. As a result a null text and an empty one compare equal in these tests.
    std::string Text(const TQString& text)
    {
        return text.GetData() ? std::string(text.GetData(), static_cast<size_t>(text.GetLength())) : std::string();
    }

    // Declared before the dialog, so it is constructed first and destroyed last, and still exists
    // while the dialog's destructor runs.
    Watchdog watchdog;
    RecordingDialog dialog;
};

// Compares with BST_CHECKED exactly, so an indeterminate button would count as not checked.
bool IsChecked(HWND button)
{
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace

// ---------------------------------------------------------------------------
// Static text and edit box
// ---------------------------------------------------------------------------

TEST_F(DialogItemTest, ValidatingEditBoxHonoursItsLengthLimits)
{
    // The limits 1 and 40 are what the cases below probe from both sides: 0 and 1 bytes at the
    // lower end, 40 and 41 (or 42 in double-byte text) at the upper.
    TQWin32DialogItemEditBox* name = new TQWin32DialogItemEditBox(IDC_DLGTEST_NAME, "レイヤー1", true, 1, 40);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {name}));
    HWND edit = name->controlHandle;
    EXPECT_EQ(TextOf(edit), "レイヤー1");
    // The start text is selected whole.
    DWORD from = 1;
    // Both variables start at values other than the expected ones, 1 against 0 and 0 against the
    // text length, so an EM_GETSEL that wrote nothing would fail the checks.
    DWORD to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthW(edit)));

    struct Case {
        const char* typed;
        bool valid;
    };
    const std::string forty(40, 'a');
    const std::string fortyOne(41, 'a');
    // 20 double-byte characters are 40 bytes; 21 are 42.
    std::string twentyKanji;
    for (int i = 0; i < 20; ++i) twentyKanji += "筆";
    const std::string twentyOneKanji = twentyKanji + "筆";
    // The rows keep c_str() pointers into the strings above, so those strings must be complete
    // here and stay unchanged until the loop has ended.
    const Case cases[] = {
        {"", false}, {"a", true}, {forty.c_str(), true}, {fortyOne.c_str(), false},
        {twentyKanji.c_str(), true}, {twentyOneKanji.c_str(), false},
    };
    for (const Case& c : cases) {
        SetWindowTextA(edit, c.typed);
        // A text outside the limits comes back empty from the validating call; it is not shortened
        // to fit. The 41 letters give "", not the first 40.
        EXPECT_EQ(Text(name->GetText(true)), c.valid ? std::string(c.typed) : std::string()) << c.typed;
        // Without validation the text comes back whatever its length.
        EXPECT_EQ(Text(name->GetText(false)), std::string(c.typed));
        // The length counts bytes, not characters: the twenty kanji give 40.
        EXPECT_EQ(name->GetTextLength(), static_cast<int32_t>(strlen(c.typed)));
    }
    // Every change of the text is reported as kind 0.
    dialog.events.clear();
    // Clearing the field is one change and each typed character another, which makes the three
    // events expected below.
    SetWindowTextA(edit, "");
    TypeChars(edit, "ab");
    ExpectEvents(dialog.events, {{IDC_DLGTEST_NAME, 0, 0}, {IDC_DLGTEST_NAME, 0, 0}, {IDC_DLGTEST_NAME, 0, 0}},
                 "typing");
    // CommitValue copies the control's text into the item's own text field.
    name->CommitValue();
    EXPECT_EQ(Text(name->text), "ab");
    // With the caret at the end and nothing selected, ReplaceSelection inserts: "ab" becomes
    // "abc". The range 0 to 1 set afterwards covers just the "a", so the same call then replaces
    // it and gives "xbc".
    name->MoveCaretToEnd();
    name->ReplaceSelection("c");
    EXPECT_EQ(TextOf(edit), "abc");
    name->SetSelection(0, 1);
    name->ReplaceSelection("x");
    EXPECT_EQ(TextOf(edit), "xbc");

    // Unbound, the item answers its stored text.
    TQWin32DialogItemEditBox unbound(IDC_DLGTEST_NAME, nullptr, false, -1, -1);
    EXPECT_TRUE(unbound.GetText(true).IsEmpty());
    // The length is -1 without a control, whereas a bound but empty field answers 0, as the first
    // case above shows.
    EXPECT_EQ(unbound.GetTextLength(), -1);
    unbound.SetText("保存", false);
    EXPECT_EQ(Text(unbound.GetText(false)), "保存");
}

TEST_F(DialogItemTest, StaticTextSetsItsTextAndALinkReportsClicks)
{
    // The second argument makes the text a link. The label passes false and must come out with
    // neither the notify style nor a click event.
    TQWin32DialogItemStaticText* label = new TQWin32DialogItemStaticText(IDC_DLGTEST_LABEL, false, "線の太さ", 0);
    TQWin32DialogItemStaticText* link = new TQWin32DialogItemStaticText(IDC_DLGTEST_LINK, true, nullptr, 0);
    // The first unnamed label of the template, through id 0xFFFF.
    TQWin32DialogItemStaticText* unnamed = new TQWin32DialogItemStaticText(TQ_DIALOG_UNNAMED_ID, false, "色:", 0);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_VALUES, {unnamed}));
    EXPECT_EQ(TextOf(unnamed->controlHandle), "色:");
    // The first dialog is closed before the second is shown; label and link have not been bound
    // yet and go into the second one.
    dialog.Close(true);
    DrainQuit();

    RecordingDialog textDialog;
    ASSERT_TRUE(ShowDialog(textDialog, IDD_DLGTEST_TEXT, {label, link}));
    EXPECT_EQ(TextOf(label->controlHandle), "線の太さ");
    // A null text keeps the template's.
    EXPECT_EQ(TextOf(link->controlHandle), "詳しくはこちら");
    // A static control sends click notifications to its parent only with SS_NOTIFY, so the link
    // depends on this style.
    EXPECT_NE(GetWindowLongW(link->controlHandle, GWL_STYLE) & SS_NOTIFY, 0);
    EXPECT_EQ(GetWindowLongW(label->controlHandle, GWL_STYLE) & SS_NOTIFY, 0);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(link->controlHandle, WM_GETFONT, 0, 0));
    LOGFONTW described = {};
    ASSERT_EQ(GetObjectW(font, sizeof(described), &described), static_cast<int>(sizeof(described)));
    EXPECT_TRUE(described.lfUnderline);
    // WM_SETFONT does not hand the font over to the control, so the item has to keep the handle
    // itself in order to take it out again when it unbinds.
    EXPECT_EQ(font, link->underlinedFont);

    Click(link->controlHandle);
    Click(label->controlHandle);
    ExpectEvents(textDialog.events, {{IDC_DLGTEST_LINK, 0, 0}}, "clicks");

    // Unbinding puts the template's font back.
    HWND control = link->controlHandle;
    // The control and its former font are noted before RestoreWindowProc, which resets fields of
    // the item; underlinedFont is null afterwards.
    const HFONT previous = link->previousFont;
    link->RestoreWindowProc();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), previous);
    EXPECT_EQ(link->underlinedFont, nullptr);
    textDialog.Close(true);
}

// ---------------------------------------------------------------------------
// List box and combo box
// ---------------------------------------------------------------------------

TEST_F(DialogItemTest, ListBoxStartIndexOutsideItsTextsShowsNoSelection)
{
    TQWin32DialogItemListBox* outside = new TQWin32DialogItemListBox(IDC_DLGTEST_LIST, 0);
    outside->texts.Add(TQString("背景"));
    outside->texts.Add(TQString("線画"));
    outside->texts.Add(TQString("影"));
    // Index 5 lies past the three texts. Binding neither fails nor corrects it: the list box shows
    // no selection while the field keeps 5 until a click or CommitValue overwrites it.
    outside->selectedIndex = 5;
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {outside}));
    HWND list = outside->controlHandle;
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Binding moves the texts into the control, so the item's own array is empty afterwards and
    // the control holds the rows.
    EXPECT_EQ(outside->texts.GetCount(), 0);
    EXPECT_EQ(outside->selectedIndex, 5);

    // The user picks the second row: reported with its index.
    RECT row;
    // The row's rectangle is asked from the control, so the click lands in the middle of row 1
    // whatever the font height is.
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    ClickAt(list, row.left + 4, (row.top + row.bottom) / 2);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_LIST, 0, 1}}, "selection");
    EXPECT_EQ(outside->selectedIndex, 1);

    // Reading the value takes the control's selection.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // LB_SETCURSEL sends no selection notification, so the item still holds 1 from the click. Only
    // this call brings the field in line with the control, where no selection reads as -1.
    outside->CommitValue();
    EXPECT_EQ(outside->selectedIndex, -1);
    dialog.Close(true);
    DrainQuit();

    RecordingDialog inside;
    TQWin32DialogItemListBox* second = new TQWin32DialogItemListBox(IDC_DLGTEST_LIST, 0);
    second->texts.Add(TQString("一"));
    second->texts.Add(TQString("二"));
    second->selectedIndex = 1;
    ASSERT_TRUE(ShowDialog(inside, IDD_DLGTEST_TEXT, {second}));
    EXPECT_EQ(SendMessageW(second->controlHandle, LB_GETCURSEL, 0, 0), 1);
    inside.Close(true);
}

TEST_F(DialogItemTest, ComboBoxEventsAndTextOperations)
{
    // The null entry does not end the list. It becomes an empty row, so the count is 4 and "スクリーン"
    // stays at index 3.
    const char* modes[] = {"通常", "乗算", nullptr, "スクリーン"};
    TQWin32DialogItemComboBox* combo = new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO, 4, modes, 9,
                                                                     TQ_FOCUS_RETURN_DIALOG);
    TQArray<TQString> papers;
    papers.Add(TQString("A4"));
    papers.Add(TQString("B5"));
    // This combo takes its texts from an array and has no edit field, hence the null editHandle
    // below. It passes 0 where the other asks for the focus to return to the dialog.
    TQWin32DialogItemComboBox* list = new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO_LIST, &papers, 0, 0);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {combo, list}));
    ASSERT_NE(combo->editHandle, nullptr);
    EXPECT_EQ(list->editHandle, nullptr);
    // An index outside the texts: no selection shown, the index kept until
    // the value is read.
    EXPECT_EQ(SendMessageW(combo->controlHandle, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(combo->selectedIndex, 9);
    EXPECT_EQ(combo->GetSelection(), -1);
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(Text(combo->GetItemText(2)), "");

    // Typing, dropping down, closing, selecting.
    TypeChars(combo->editHandle, "x");
    SendMessageW(combo->controlHandle, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(combo->controlHandle, CB_SHOWDROPDOWN, FALSE, 0);
    // Closing the drop-down sends the focus back to the dialog frame, as TQ_FOCUS_RETURN_DIALOG
    // asks. The other combo therefore needs its own SetFocus before it is given a key.
    EXPECT_EQ(GetFocus(), dialog.handle);
    SetFocus(list->controlHandle);
    SendMessageW(list->controlHandle, WM_KEYDOWN, VK_DOWN, 0);
    // Typing gives kind 2, opening and closing together give a single kind 3, and the Down key
    // gives kind 0 with the new index 1.
    ExpectEvents(dialog.events,
                 {{IDC_DLGTEST_COMBO, 2, 0}, {IDC_DLGTEST_COMBO, 3, 0}, {IDC_DLGTEST_COMBO_LIST, 0, 1}}, "events");
    EXPECT_EQ(list->selectedIndex, 1);

    // Text operations.
    combo->SetEditText("乗算");
    EXPECT_EQ(Text(combo->GetEditText()), "乗算");
    char small[4];
    // The text takes 4 bytes plus a terminator, and the buffer has 4 in all. Three bytes would
    // fit, but the third is the first half of "算", so the copy stops after "乗" and never splits a
    // character.
    combo->GetTextInto(small, sizeof(small));
    EXPECT_STREQ(small, "乗");
    // A null buffer must be tolerated even when the size given is not zero.
    combo->GetTextInto(nullptr, 10);
    // The search matches the beginning of a row, and -1 starts it at the top of the list.
    EXPECT_EQ(combo->FindString("スク", -1), 3);
    // The row goes in at index 1, which is also the result, and moves "乗算" down to index 2. The
    // list now has five rows.
    EXPECT_EQ(combo->AddString("比較(暗)", 1), 1);
    EXPECT_EQ(Text(combo->GetItemText(1)), "比較(暗)");
    EXPECT_TRUE(combo->ReplaceString(1, "比較(明)"));
    EXPECT_EQ(Text(combo->GetItemText(1)), "比較(明)");
    char room[32];
    // The result is the length in bytes without the terminator: three double-byte characters and
    // two brackets make 8.
    EXPECT_EQ(combo->GetItemTextInto(1, room, sizeof(room)), 8);
    EXPECT_STREQ(room, "比較(明)");
    // Eight bytes of room cannot hold 8 bytes and the terminator, so the result is the needed
    // length negated. An index outside the list gives 0, so the two failures can be told apart.
    EXPECT_EQ(combo->GetItemTextInto(1, room, 8), -8);
    EXPECT_EQ(combo->GetItemTextInto(42, room, sizeof(room)), 0);
    // Removes two rows starting at index 0, "通常" and "比較(明)". Five rows become three and "乗算" is
    // first.
    combo->DeleteStrings(0, 2);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(Text(combo->GetItemText(0)), "乗算");
    combo->CommitValue();
    EXPECT_EQ(Text(combo->text), "乗算");
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_FALSE(combo->ReplaceString(0, "無"));

    // The edit field's own procedure comes back with the combo's.
    HWND edit = combo->editHandle;
    // While bound, the edit field is subclassed as well as the combo, with its own procedure and
    // user data. Both must be undone here, or the field would go on calling into an item that has
    // let go of it.
    combo->RestoreWindowProc();
    EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(TQWin32DialogItemWindowProc));
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), 0);
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    // Still the three events from the start: neither the text operations above nor this Enter
    // added one.
    EXPECT_TRUE(dialog.events.size() == 3u) << Describe(dialog.events);
}

TEST_F(DialogItemTest, EnterInAnEditableComboGivesKindOneAndNeverTheDefaultButton)
{
    // Modeless: the key reaches the field directly.
    TQWin32DialogItemComboBox* combo = new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO, 0, nullptr, -1, 0);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {combo}));
    SetFocus(combo->editHandle);
    // SendMessageW goes straight to the field's procedure, past any dialog key handling. The down,
    // character and up messages of the one key press must together give a single event and leave
    // no text in the field.
    SendMessageW(combo->editHandle, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    SendMessageW(combo->editHandle, WM_CHAR, 13, 0x001C0001);
    SendMessageW(combo->editHandle, WM_KEYUP, VK_RETURN, 0xC01C0001);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_COMBO, 1, 0}}, "modeless");
    EXPECT_EQ(TextOf(combo->editHandle), "");
    dialog.Close(true);
    DrainQuit();

    // Modal: the dialog manager sees the key first and still leaves it to
    // the field; Escape afterwards cancels as usual.
    EventWindow owner;
    ASSERT_TRUE(owner.Make());
    // The modal run uses this window as its parent. TearDown resets the global after the test.
    TQWin32MainWindow = &owner;
    RecordingDialog modal;
    TQWin32DialogItemComboBox* modalCombo = new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO, 0, nullptr, -1, 0);
    // The array and the info that refers to it live on the stack; both stay in scope until
    // RunModal has returned.
    TQWin32DialogItem* items[] = {modalCombo};
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_TEXT, true, 1, items);
    info.parent = &owner;
    // RunModal does not return until the dialog ends, so the keys come from this script, set up
    // beforehand. Returning false asks for another step and true ends the script.
    TimerScript script([&](int32_t step) {
        if (step == 0) {
            SetFocus(modalCombo->editHandle);
            // Posted rather than sent, so that the key passes through the modal message loop,
            // where the dialog manager gets to look at it before the field does.
            PostMessageW(modalCombo->editHandle, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            PostMessageW(modalCombo->editHandle, WM_KEYUP, VK_RETURN, 0xC01C0001);
            return false;
        }
        // Escape comes in a later step than Enter, so the Enter messages are already in the queue
        // ahead of it.
        PostMessageW(modalCombo->editHandle, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        return true;
    });
    EXPECT_EQ(modal.RunModal(&info), TQ_DIALOG_RESULT_CANCEL);
    ExpectEvents(modal.events, {{IDC_DLGTEST_COMBO, 1, 0}}, "modal");
    // IDCANCEL from Escape is the only command. Had Enter reached the default button, its command
    // would stand before it.
    EXPECT_EQ(modal.commands, std::vector<int32_t>{IDCANCEL});
}

// ---------------------------------------------------------------------------
// Check box and radio groups
// ---------------------------------------------------------------------------

TEST_F(DialogItemTest, CheckBoxReportsOnlyChangedStates)
{
    TQWin32DialogItemCheckBox* check = new TQWin32DialogItemCheckBox(IDC_DLGTEST_CHECK, true);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {check}));
    HWND button = check->controlHandle;
    EXPECT_TRUE(IsChecked(button));
    Click(button);
    Click(button);
    // A double click toggles twice, each toggle a change.
    DoubleClick(button);
    // The last value is the state after the toggle. From checked, the two clicks give 0 and 1, and
    // the double click gives 0 and 1 again.
    ExpectEvents(dialog.events,
                 {{IDC_DLGTEST_CHECK, 0, 0}, {IDC_DLGTEST_CHECK, 0, 1}, {IDC_DLGTEST_CHECK, 0, 0},
                  {IDC_DLGTEST_CHECK, 0, 1}},
                 "clicks");
    // A click notification that finds the state unchanged (the state went
    // there and back before it arrived) reports nothing.
    dialog.events.clear();
    // BM_SETCHECK sends no click notification, so the item does not hear of these two changes. The
    // WM_COMMAND sent by hand then makes it compare the control's state with its stored one, and
    // both are checked.
    SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(dialog.dialogHandle, WM_COMMAND, MAKEWPARAM(IDC_DLGTEST_CHECK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    EXPECT_TRUE(dialog.events.empty()) << Describe(dialog.events);
    EXPECT_TRUE(check->checked);
}

TEST_F(DialogItemTest, RadioGroupSelectionUncheckingAndSetSelection)
{
    // One item stands for the whole id range and creates an entry in buttons for each id. Events
    // carry the first id of the range and the index of the button: a click on the second gives
    // RADIO_1 with 1.
    TQWin32DialogItemAutoRadioButton* sizes =
        new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_RADIO_1, IDC_DLGTEST_RADIO_3, 0, false, 0);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {sizes}));
    ASSERT_EQ(sizes->buttons.GetCount(), 3);
    HWND small = sizes->buttons[0]->controlHandle;
    HWND medium = sizes->buttons[1]->controlHandle;
    HWND large = sizes->buttons[2]->controlHandle;
    EXPECT_TRUE(IsChecked(small));
    EXPECT_TRUE(sizes->IsId(IDC_DLGTEST_RADIO_2));
    EXPECT_FALSE(sizes->IsId(IDC_DLGTEST_RADIO_3 + 1));
    EXPECT_TRUE(sizes->IsHandle(large));
    // The handle of a single button leads to the group item, not to the entry in its buttons
    // array.
    EXPECT_EQ(dialog.FindItemByHandle(medium), sizes);

    Click(medium);
    // The checked button again: without unchecking nothing happens.
    Click(medium);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_RADIO_1, 0, 1}}, "no unchecking");
    EXPECT_TRUE(IsChecked(medium));
    EXPECT_FALSE(IsChecked(small));

    // Setting the selection from code reports nothing; the event count is still 1 after both
    // calls. An index outside the group, such as 7, unchecks every button and is stored as -1.
    sizes->SetSelection(2);
    EXPECT_TRUE(IsChecked(large));
    EXPECT_FALSE(IsChecked(medium));
    EXPECT_EQ(sizes->selectedIndex, 2);
    sizes->SetSelection(7);
    EXPECT_FALSE(IsChecked(large));
    EXPECT_EQ(sizes->selectedIndex, -1);
    EXPECT_EQ(dialog.events.size(), 1u);

    sizes->Enable(false);
    EXPECT_FALSE(sizes->IsEnabled());
    // Only one of the three buttons is enabled again, and that is enough for the group to count as
    // enabled.
    EnableWindow(large, TRUE);
    EXPECT_TRUE(sizes->IsEnabled());
    dialog.Close(true);
    DrainQuit();

    // With unchecking: a click on the checked button leaves none checked.
    RecordingDialog second;
    // The fourth argument allows unchecking. The group starts at index 1, so the first click on
    // the middle button already clears it and is reported as -1.
    TQWin32DialogItemAutoRadioButton* optional =
        new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_RADIO_1, IDC_DLGTEST_RADIO_3, 1, true, 0);
    ASSERT_TRUE(ShowDialog(second, IDD_DLGTEST_TEXT, {optional}));
    HWND middle = optional->buttons[1]->controlHandle;
    Click(middle);
    ExpectEvents(second.events, {{IDC_DLGTEST_RADIO_1, 0, -1}}, "unchecking");
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(IsChecked(optional->buttons[i]->controlHandle)) << i;
    EXPECT_EQ(optional->selectedIndex, -1);
    Click(optional->buttons[2]->controlHandle);
    ExpectEvents(second.events, {{IDC_DLGTEST_RADIO_1, 0, -1}, {IDC_DLGTEST_RADIO_1, 0, 2}}, "reselect");
    second.Close(true);
    DrainQuit();

    // A start index outside the group selects nothing.
    RecordingDialog third;
    TQWin32DialogItemAutoRadioButton* none =
        new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_RADIO_1, IDC_DLGTEST_RADIO_3, 3, false, 0);
    ASSERT_TRUE(ShowDialog(third, IDD_DLGTEST_TEXT, {none}));
    // 3 is the first index past the group. Unlike the list box and the combo box, which keep such
    // an index, the radio group turns it into -1 when it binds.
    EXPECT_EQ(none->selectedIndex, -1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(IsChecked(none->buttons[i]->controlHandle)) << i;
    third.Close(true);
}

TEST_F(DialogItemTest, RadioGroupOfAButtonThatIsNoAutoRadioFailsToBind)
{
    LogCollector log;
    // The range starts with a real auto radio button and ends with a button of another kind.
    // Binding goes in id order and stops at the second, so one entry is left in buttons and the
    // log names the id that was refused.
    TQWin32DialogItemAutoRadioButton* wrong =
        new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_BRADIO_3, IDC_DLGTEST_NOT_RADIO, 0, false, 0);
    EXPECT_FALSE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {wrong}));
    EXPECT_TRUE(log.Contains("[TQWin32DialogItemAutoRadioButton::OnInitDialog]アイテムID21048は自動ラジオボタンではありません。"))
        << log.All();
    EXPECT_EQ(wrong->buttons.GetCount(), 1);
}

// ---------------------------------------------------------------------------
// Bitmap buttons
// ---------------------------------------------------------------------------

TEST_F(DialogItemTest, BitmapButtonsLoadTheirImagesAndGiveThemBack)
{
    const int32_t tools[] = {IDB_DLGTEST_PEN, IDB_DLGTEST_ERASER, IDB_DLGTEST_FILL};
    TQWin32DialogItemBitmapButton* button = new TQWin32DialogItemBitmapButton(IDC_DLGTEST_BITMAP_BUTTON, IDB_DLGTEST_PEN);
    TQWin32DialogItemBitmapCheckBox* check =
        new TQWin32DialogItemBitmapCheckBox(IDC_DLGTEST_BITMAP_CHECK, IDB_DLGTEST_ERASER, true);
    // The bitmap ids are matched to the buttons by position, and the group starts with index 2
    // checked.
    TQWin32DialogItemBitmapAutoRadioButton* radios =
        new TQWin32DialogItemBitmapAutoRadioButton(IDC_DLGTEST_BRADIO_1, IDC_DLGTEST_BRADIO_3, 3, tools, 2, false);
    ASSERT_TRUE(ShowDialog(dialog, IDD_DLGTEST_TEXT, {button, check, radios}));
    // The button must show the very handle the item keeps, since the item needs it to take the
    // image back later. GetObjectW then shows that the handle is a live bitmap.
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(button->controlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0)),
              button->image.bitmap);
    BITMAP described = {};
    ASSERT_NE(GetObjectW(button->image.bitmap, sizeof(described), &described), 0);
    EXPECT_EQ(described.bmWidth, 16);
    EXPECT_TRUE(IsChecked(check->controlHandle));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(radios->buttons[i]->controlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0)),
                  radios->images[i].bitmap)
            << i;
    }
    EXPECT_TRUE(IsChecked(radios->buttons[2]->controlHandle));
    // The palettes' focus return: the frame takes the focus after a click.
    Click(check->controlHandle);
    EXPECT_EQ(GetFocus(), dialog.handle);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_BITMAP_CHECK, 0, 0}}, "bitmap check");

    // The window handles are copied first because the buttons are still asked for their image
    // after the items have let go of them.
    HWND pushButton = button->controlHandle;
    // Unbinding has to take the image off the button as well as drop the item's own handle;
    // otherwise the button would still refer to a bitmap the item no longer holds.
    button->RestoreWindowProc();
    EXPECT_EQ(SendMessageW(pushButton, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(button->image.bitmap, nullptr);
    HWND firstTool = radios->buttons[0]->controlHandle;
    radios->RestoreWindowProc();
    EXPECT_EQ(SendMessageW(firstTool, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(radios->images.GetCount(), 0);
}

TEST_F(DialogItemTest, BitmapRadioGroupWithTooFewBitmapsOrAMissingBitmapFails)
{
    const int32_t two[] = {IDB_DLGTEST_PEN, IDB_DLGTEST_ERASER};
    {
        LogCollector log;
        RecordingDialog mismatch;
        // Two bitmaps for a range of three buttons: the counts must agree, and the log message
        // gives both numbers.
        TQWin32DialogItemBitmapAutoRadioButton* radios =
            new TQWin32DialogItemBitmapAutoRadioButton(IDC_DLGTEST_BRADIO_1, IDC_DLGTEST_BRADIO_3, 2, two, 0, false);
        EXPECT_FALSE(ShowDialog(mismatch, IDD_DLGTEST_TEXT, {radios}));
        EXPECT_TRUE(log.Contains("ビットマップの数2とボタンの数3が一致しません")) << log.All();
        // Nothing was loaded into the buttons.
        EXPECT_EQ(SendMessageW(radios->buttons[0]->controlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    }
    {
        LogCollector log;
        RecordingDialog missing;
        // The id without a bitmap stands between two good ones, so the group must fail even though
        // its first image loads, and the message must name 21199.
        const int32_t withMissing[] = {IDB_DLGTEST_PEN, 21199, IDB_DLGTEST_FILL};
        TQWin32DialogItemBitmapAutoRadioButton* radios = new TQWin32DialogItemBitmapAutoRadioButton(
            IDC_DLGTEST_BRADIO_1, IDC_DLGTEST_BRADIO_3, 3, withMissing, 0, false);
        EXPECT_FALSE(ShowDialog(missing, IDD_DLGTEST_TEXT, {radios}));
        EXPECT_TRUE(log.Contains("[TQWin32DialogItemBitmapAutoRadioButton::OnInitDialog]ビットマップリソース21199が読み込めません。"))
            << log.All();
    }
    {
        LogCollector log;
        RecordingDialog missing;
        TQWin32DialogItemBitmapButton* button = new TQWin32DialogItemBitmapButton(IDC_DLGTEST_BITMAP_BUTTON, 21198);
        EXPECT_FALSE(ShowDialog(missing, IDD_DLGTEST_TEXT, {button}));
        EXPECT_TRUE(log.Contains("[TQWin32DialogItemBitmapButton::OnInitDialog]ビットマップリソース21198が読み込めません。"))
            << log.All();
    }
    // Without a dialog window the bitmap button refuses to bind.
    LogCollector log;
    TQWin32DialogItemBitmapButton alone(IDC_DLGTEST_BITMAP_BUTTON, IDB_DLGTEST_PEN);
    // OnInitDialog is called directly with a null dialog window but a real window handle, so the
    // refusal is due to the missing dialog alone. The item was never handed to a dialog and can
    // live on the stack.
    EXPECT_FALSE(alone.OnInitDialog(nullptr, GetDesktopWindow(), nullptr));
    EXPECT_TRUE(log.Contains("[TQWin32DialogItemBitmapButton::OnInitDialog]ダイアログウィンドウが必要です。")) << log.All();
}
