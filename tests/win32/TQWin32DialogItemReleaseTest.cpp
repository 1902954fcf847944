// A dialog item whose event handler destroys the dialog: the item's code
// that the event returns into finds the item whole (it is deleted once the
// dispatch is over), for a probe that checks its own members after the
// event and for every item kind driven through its real control messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TQWin32DialogTestSupport.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogItemText.h"

using namespace tqdialogtest;
using tqwin32test::DrainQuit;
using tqwin32test::Watchdog;

namespace {

// What happened, in order.
std::vector<std::string> journal;

// A dialog made with new that deletes itself at the first item event, as a
// palette might when one of its buttons closes it.
class SelfDeletingDialog : public TQWin32DialogWindow {
public:
    explicit SelfDeletingDialog(bool* gone) : TQWin32DialogWindow(tqwin32test::Instance()), gone_(gone) {}
    ~SelfDeletingDialog() override { *gone_ = true; }

    // Events while the dialog comes up (start values) are not the user's.
    bool armed = false;

    int32_t OnItemEvent(HWND, int32_t controlId, int32_t, intptr_t, intptr_t, intptr_t, intptr_t) override
    {
        journal.push_back("event " + std::to_string(controlId));
        if (!armed) return 1;
        delete this;
        return 0;  // not handled: the item must not walk on into the windows above
    }

private:
    bool* gone_;
};

// A button item that reads its own members once its event returns.
class CheckingItem : public TQWin32DialogItem {
public:
    explicit CheckingItem(int32_t id) : TQWin32DialogItem(id) {}
    ~CheckingItem() override
    {
        journal.push_back("deleted");
        magic = 0xDEADu;
    }
    int32_t OnCommand(int32_t id, int32_t code, LPARAM) override
    {
        if (id != controlId || code != BN_CLICKED) return 1;
        SendItemEvent(0, 0, 0, 0);
        journal.push_back(magic == 0x1234u ? "returned whole" : "returned into a deleted item");
        journal.push_back(controlHandle == nullptr && dialogWindow == nullptr ? "unbound" : "still bound");
        return 0;
    }
    uint32_t magic = 0x1234u;
};

class DialogItemRelease : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void TearDown() override
    {
        if (!gone && dialog) delete dialog;
        TQWin32MainWindow = nullptr;
        DrainQuit();
    }
    bool Show(int32_t resourceId, std::vector<TQWin32DialogItem*> items)
    {
        dialog = new SelfDeletingDialog(&gone);
        if (!ShowDialog(*dialog, resourceId, items)) return false;
        journal.clear();
        dialog->armed = true;
        return true;
    }

    Watchdog watchdog;
    SelfDeletingDialog* dialog = nullptr;
    bool gone = false;
};

} // namespace

TEST_F(DialogItemRelease, TheItemIsDeletedOnlyAfterItsEventReturned)
{
    CheckingItem* item = new CheckingItem(IDOK);
    ASSERT_TRUE(Show(IDD_DLGTEST_PLAIN, {item}));
    HWND button = item->controlHandle;
    ASSERT_NE(nullptr, button);
    Click(button);
    EXPECT_TRUE(gone);
    const std::vector<std::string> expected = {"event " + std::to_string(IDOK), "returned whole", "unbound",
                                               "deleted"};
    EXPECT_EQ(expected, journal);
}

// Every kind whose event comes out of its control's messages, each driven
// as a user would, with a handler that deletes the dialog.
TEST_F(DialogItemRelease, EveryKindSurvivesAHandlerThatDestroysItsDialog)
{
    struct Case {
        const char* kind;
        int32_t resource;
        std::function<TQWin32DialogItem*()> make;
        std::function<void(TQWin32DialogItem*)> drive;
    };
    const char* modes[] = {"通常", "乗算"};
    const Case cases[] = {
        {"check box", IDD_DLGTEST_TEXT, [] { return new TQWin32DialogItemCheckBox(IDC_DLGTEST_CHECK, false); },
         [](TQWin32DialogItem* i) { Click(i->controlHandle); }},
        {"radio group", IDD_DLGTEST_TEXT,
         [] { return new TQWin32DialogItemAutoRadioButton(IDC_DLGTEST_RADIO_1, IDC_DLGTEST_RADIO_3, 0, false, 0); },
         [](TQWin32DialogItem* i) {
             Click(static_cast<TQWin32DialogItemAutoRadioButton*>(i)->buttons[1]->controlHandle);
         }},
        {"combo box", IDD_DLGTEST_TEXT,
         [&] { return new TQWin32DialogItemComboBox(IDC_DLGTEST_COMBO, 2, modes, 0, TQ_FOCUS_RETURN_DIALOG); },
         [](TQWin32DialogItem* i) {
             // Enter in the editable field: the edit box's own procedure
             // sends the event.
             HWND edit = static_cast<TQWin32DialogItemComboBox*>(i)->editHandle;
             SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
         }},
        {"list box", IDD_DLGTEST_TEXT,
         [] {
             TQWin32DialogItemListBox* list = new TQWin32DialogItemListBox(IDC_DLGTEST_LIST, 0);
             list->texts.Add(TQString("一"));
             list->texts.Add(TQString("二"));
             return list;
         },
         [](TQWin32DialogItem* i) {
             RECT row;
             SendMessageW(i->controlHandle, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
             ClickAt(i->controlHandle, row.left + 4, (row.top + row.bottom) / 2);
         }},
        // The edit kinds: their change notifications as the dialog receives
        // them (an edit control destroyed inside its own WM_CHAR is the
        // control's matter, not the item's).
        {"edit box", IDD_DLGTEST_TEXT, [] { return new TQWin32DialogItemEditBox(IDC_DLGTEST_NAME, "a", false, 0, 20); },
         [](TQWin32DialogItem* i) {
             SendMessageW(i->dialogHandle, WM_COMMAND, MAKEWPARAM(IDC_DLGTEST_NAME, EN_CHANGE),
                          reinterpret_cast<LPARAM>(i->controlHandle));
         }},
        {"spin", IDD_DLGTEST_VALUES,
         [] { return new TQWin32DialogItemSpin(IDC_DLGTEST_SPIN, 10, 0, 100, IDC_DLGTEST_SPIN_EDIT); },
         [](TQWin32DialogItem* i) {
             HWND edit = static_cast<TQWin32DialogItemSpin*>(i)->editHandle;
             i->EnableEvent(false);
             SetWindowTextA(edit, "15");
             i->EnableEvent(true);
             static_cast<TQWin32DialogItemSpin*>(i)->lastWritten = 10;
             SendMessageW(i->dialogHandle, WM_COMMAND, MAKEWPARAM(IDC_DLGTEST_SPIN_EDIT, EN_CHANGE),
                          reinterpret_cast<LPARAM>(edit));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        gone = false;
        TQWin32DialogItem* item = c.make();
        ASSERT_TRUE(Show(c.resource, {item}));
        c.drive(item);
        EXPECT_TRUE(gone) << "the handler ran and deleted the dialog";
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(0u, journal[0].find("event "));
        DrainQuit();
    }
}
