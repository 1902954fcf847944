// The name-entry dialog (see NameEditDialogWin32.h).
#include "app/processes/NameEditDialogWin32.h"

#include <new>

#include <imm.h>

#include "app/processes/MenuDialogsWin32.h"
#include "core/text/TQWideString.h"
#include "resources/menu_dialogs.h"
#include "win32/TQWin32DialogItemText.h"
#include "win32/TQWin32MessageBox.h"

// Asks the user for a name in a modal dialog and hands back the accepted text, or an empty one.
// ShowNameEditDialog builds a NameEditDialog on the stack, lets MakeCreateInfo describe its single
// edit box and runs it through RunMenuDialog. OnCommand moves the text into the name member before
// closing, and ShowNameEditDialog reads it there afterwards. The input method's open state is
// carried from one dialog to the next in gImeOpen.
const char kDefaultNameCaption[] = "名前を入力してください";

namespace {

// The input method's open state the last name dialog ended with.
bool gImeOpen = true;

} // namespace

TQString NameLengthMessage(int32_t minimum, int32_t maximum)
{
    TQString text("名前を");
    // A full-width character takes two Shift-JIS bytes, so the minimum rounds up and the maximum
    // down to stay within the byte limits: 3 and 31 bytes give 2 and 15 characters (4 and 30
    // bytes). A negative limit drops out of the sentence.
    const int32_t m = (minimum + 1) / 2;
    const int32_t n = maximum / 2;
    if (minimum >= 0 && maximum >= 0) {
        text.Append(FormatString("全角%d～%d文字以内で", m, n));
    } else if (minimum >= 0) {
        text.Append(FormatString("全角%d文字以上で", m));
    } else if (maximum >= 0) {
        text.Append(FormatString("全角%d文字以下で", n));
    }
    return TQString::ConcatText(text, "入力してください。");
}

NameEditDialog::NameEditDialog(HINSTANCE instance, const char* start, int32_t minimumBytes, int32_t maximumBytes)
    : TQWin32DialogWindow(instance), minimum(minimumBytes), maximum(maximumBytes), initial(start ? start : "")
{
}

TQWin32DialogWindowCreateInfo* NameEditDialog::MakeCreateInfo(TQWin32Window* parent, const char* title)
{
    TQWin32DialogItem* items[1] = {
        new (std::nothrow) TQWin32DialogItemEditBox(IDC_NAME_EDIT, initial.GetData(), true, minimum, maximum)};
    if (!items[0]) return nullptr;
    TQWin32DialogWindowCreateInfo* info = new (std::nothrow) TQWin32DialogWindowCreateInfo(IDD_NAME_EDIT, true, 1, items);
    if (!info) {
        // The item still belongs to this method here, since no create information exists to take
        // it over.
        delete items[0];
        return nullptr;
    }
    const char* caption = title ? title : kDefaultNameCaption;
    info->title.Assign(TQWideString::FromAnsi(caption, -1).GetData());
    info->parent = parent ? parent : TQWin32MainWindow;
    info->placement = 4;
    return info;
}

int32_t NameEditDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        auto* edit = dynamic_cast<TQWin32DialogItemEditBox*>(FindItem(IDC_NAME_EDIT));
        // A text outside the limits reads as empty; an empty name is never
        // taken, whatever the minimum.
        const TQString text = edit ? edit->GetText(true) : TQString();
        if (!text.IsEmpty()) {
            name = text;
            modalResult = TQ_DIALOG_RESULT_OK;
            Close(false);
            return 0;
        }
        // Reached without Close, so the dialog stays open for another try once the message is
        // dismissed.
        const TQString message = NameLengthMessage(minimum, maximum);
        ShowMessageBox(this, true, message.GetData(), "エラー", -999, 0, nullptr, nullptr, 1);
        return 0;
    }
    if (id == IDCANCEL) {
        modalResult = TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

TQString ShowNameEditDialog(TQWin32Window* parent, const char* initial, const char* title, int32_t minimum,
                            int32_t maximum)
{
    HWND ime = TQWin32MainWindow ? TQWin32MainWindow->handle : nullptr;
    HIMC context = ime ? ImmGetContext(ime) : nullptr;
    if (context) ImmSetOpenStatus(context, gImeOpen ? TRUE : FALSE);

    NameEditDialog dialog(GetModuleHandleW(nullptr), initial, minimum, maximum);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo(parent, title);
    const int32_t result = RunMenuDialog(&dialog, info);
    delete info;

    if (context) {
        // The state must be read before the next call closes the input method, or the next dialog
        // would start closed every time.
        gImeOpen = ImmGetOpenStatus(context) != FALSE;
        ImmSetOpenStatus(context, FALSE);
        ImmReleaseContext(ime, context);
    }
    // A failure code gives the same empty text as a cancel; since OnCommand refuses empty names,
    // empty cannot be mistaken for an accepted one.
    return result == TQ_DIALOG_RESULT_OK ? dialog.name : TQString();
}
