// The tool bar.
#include "win32/TQWin32ToolBar.h"

#include "core/TQLog.h"
#include "win32/TQWin32Bar_p.h"
#include "win32/TQWin32Window_p.h"

// Builds a tool bar control whose button images are cut from one bitmap strip, and docks it to its
// parent. The constructor below turns the id, style and state arrays into button records,
// PreCreate sets the class and style, and PostCreate subclasses the control, makes the image list
// and adds the buttons. The control only borrows the image list, so OnPostDestroy detaches it
// before destroying it. That cleanup runs from ControlProc on WM_DESTROY, or from the destructor
// when the object goes first.
TQWin32ToolBarCreateInfo::TQWin32ToolBarCreateInfo(uint16_t bitmapId, int32_t count, int32_t buttonCount,
                                                   const int32_t* commandIds, const uint8_t* styles,
                                                   const uint8_t* states)
    : vertical(false), flat(true), wrapable(true), bitmap(bitmapId), imageCount(count)
{
    if (!commandIds) return;
    int32_t image = 0;
    for (int32_t i = 0; i < buttonCount; ++i) {
        TBBUTTON button = {};
        // An id below 1 makes a separator, which uses no image of the strip: the ids 101, 0, 102
        // give images 0 and 1 to the two buttons, while their string indexes are 0 and 2.
        if (commandIds[i] < 1) {
            button.iBitmap = 0;
            button.idCommand = 0;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_SEP;
            button.iString = 0;
        } else {
            button.iBitmap = image++;
            button.idCommand = commandIds[i];
            // Both arrays are optional: without states a button is enabled, and without styles it
            // is a plain push button.
            button.fsState = states ? states[i] : static_cast<BYTE>(TBSTATE_ENABLED);
            button.fsStyle = styles ? styles[i] : 0;
            button.iString = i;
        }
        button.dwData = 0;
        buttons.Add(button);
    }
}

TQWin32ToolBarCreateInfo::~TQWin32ToolBarCreateInfo() {}

TQWin32ToolBar::TQWin32ToolBar(HINSTANCE instance) : TQWin32Window(instance), imageList(nullptr), previousProc(nullptr)
{
}

TQWin32ToolBar::~TQWin32ToolBar()
{
    // Runs only while the control still belongs to this object, which would otherwise leave it
    // with a freed image list and a procedure leading to a dead object. The image list is null
    // afterwards, so the next line acts only when this step was skipped.
    if (handle && IsWindow(handle) && FromHandle(handle) == this) TQWin32ToolBar::OnPostDestroy();
    if (imageList) ImageList_Destroy(imageList);
    imageList = nullptr;
    previousProc = nullptr;
}

bool TQWin32ToolBar::PreCreate(TQWin32WindowCreateInfo* info)
{
    TQWin32ToolBarCreateInfo* toolInfo = dynamic_cast<TQWin32ToolBarCreateInfo*>(info);
    if (!toolInfo) {
        WriteLog("[TQWin32ToolBar::PreCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    if (!info->parent) {
        WriteLog("[TQWin32ToolBar::PreCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    info->className.Assign(TOOLBARCLASSNAMEW);
    info->useExistingClass = true;
    info->style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (toolInfo->wrapable) info->style |= TBSTYLE_WRAPABLE;
    if (toolInfo->vertical) info->style |= CCS_NOMOVEY | CCS_VERT;
    info->exStyle = 0;
    info->background = nullptr;
    info->rectIsWindowRect = true;
    // An empty rectangle is enough, because the control works out its own size when FitToParent
    // sends it WM_SIZE.
    info->rect = RECT{0, 0, 0, 0};
    // Replaces whatever dock kind the creator gave.
    info->dockKind = 1;
    return TQWin32Window::PreCreate(info);
}

bool TQWin32ToolBar::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!parent) {
        WriteLog("[TQWin32ToolBar::PostCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    TQWin32ToolBarCreateInfo* toolInfo = dynamic_cast<TQWin32ToolBarCreateInfo*>(info);
    if (!toolInfo) {
        WriteLog("[TQWin32ToolBar::PostCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    parent->dockedChildren.Add(this);
    previousProc = tqwin32bar::Subclass(handle);
    if (toolInfo->flat) SetWindowLongW(handle, GWL_STYLE, GetWindowLongW(handle, GWL_STYLE) | TBSTYLE_FLAT);
    // The record size of this build (20 bytes on 32-bit Windows, 32 on 64-bit).
    SendMessageW(handle, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);

    HBITMAP strip = reinterpret_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(toolInfo->bitmap), IMAGE_BITMAP,
                                                         0, 0, LR_DEFAULTCOLOR));
    if (!strip) {
        WriteLog("[TQWin32ToolBar::PostCreate]アイコン画像が読み込めません。\n");
        return false;
    }
    BITMAP size = {};
    if (!GetObjectW(strip, sizeof(size), &size)) {
        WriteLog("[TQWin32ToolBar::PostCreate]アイコン画像のサイズが取得できません。\n");
        DeleteObject(strip);
        return false;
    }
    // The image width is the strip width divided by the count: a count
    // below 1, or more images than pixels, leaves nothing to cut.
    if (toolInfo->imageCount < 1 || size.bmWidth / toolInfo->imageCount < 1) {
        WriteLog("[TQWin32ToolBar::PostCreate]アイコン画像の数が正しくありません。\n");
        DeleteObject(strip);
        return false;
    }
    // The ILC_COLOR flags have the value of their bit depth, so the strip's depth can serve
    // directly as the flag.
    imageList = ImageList_Create(size.bmWidth / toolInfo->imageCount, size.bmHeight,
                                 static_cast<UINT>(size.bmBitsPixel) | ILC_MASK, toolInfo->imageCount, 0);
    if (!imageList) {
        WriteLog("[TQWin32ToolBar::PostCreate]アイコン画像が読み込めません。\n");
        DeleteObject(strip);
        return false;
    }
    // Cuts the strip into images and makes its light grey pixels transparent. The list keeps its
    // own copy, so the strip can be deleted right after.
    ImageList_AddMasked(imageList, strip, RGB(0xC0, 0xC0, 0xC0));
    DeleteObject(strip);
    SendMessageW(handle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imageList));

    const int32_t count = toolInfo->buttons.GetCount();
    if (count > 0) {
        SendMessageW(handle, TB_ADDBUTTONSW, static_cast<WPARAM>(count),
                     reinterpret_cast<LPARAM>(toolInfo->buttons.GetData()));
    }
    // The arrow style applies to the whole bar, so the first drop-down button settles it.
    for (int32_t i = 0; i < count; ++i) {
        if (toolInfo->buttons[i].fsStyle & BTNS_DROPDOWN) {
            SendMessageW(handle, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
            break;
        }
    }
    return true;
}

void TQWin32ToolBar::OnPostDestroy()
{
    // Detaches the list only if the control still uses this one; a list set by someone else is
    // left in place.
    if (handle && IsWindow(handle) && imageList &&
        reinterpret_cast<HIMAGELIST>(SendMessageW(handle, TB_GETIMAGELIST, 0, 0)) == imageList) {
        SendMessageW(handle, TB_SETIMAGELIST, 0, 0);
    }
    if (imageList) ImageList_Destroy(imageList);
    imageList = nullptr;
    if (parent) parent->RemoveDockedWindow(this);
    tqwin32bar::Unsubclass(handle, previousProc);
    previousProc = nullptr;
    TQWin32Window::OnPostDestroy();
}

LRESULT TQWin32ToolBar::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Saved first because OnPostDestroy clears previousProc; otherwise WM_DESTROY would go to
    // DefWindowProcW and the control would miss its own cleanup.
    WNDPROC previous = previousProc;
    if (message == WM_DESTROY) {
        OnPostDestroy();
        tqwin32window::ForgetObject(hwnd);
    } else if (message == WM_INITMENUPOPUP && parent) {
        // The parent prepares menus opened from the bar, and the control's own procedure does not
        // see the message.
        parent->OnInitMenuPopup(hwnd, wParam, lParam);
        return 0;
    }
    if (!previous) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void TQWin32ToolBar::FitToParent(WPARAM wParam, LPARAM lParam)
{
    // A tool bar control answers WM_SIZE by fitting itself to its parent, so no rectangle is
    // computed here.
    if (handle) SendMessageW(handle, WM_SIZE, wParam, lParam);
}
