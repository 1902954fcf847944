// The MDI frame: menus, the document class, document creation, the Window
// menu commands, activation of the documents and the frame's message loop.
#include "win32/TQWin32MDIWindow.h"

#include "core/TQLog.h"
#include "win32/TQWin32Window_p.h"

namespace {

// Marks a document cursor that nobody has set. Null cannot serve for that, since it is a valid
// choice for a class (no cursor of its own), which PreCreate passes on unchanged.
const intptr_t kDefaultCursor = -1;

int ResourceNumber(LPCSTR resource)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(resource));
}

} // namespace

// ---------------------------------------------------------------------------
// Create infos
// ---------------------------------------------------------------------------

TQWin32MDIWindowCreateInfo::TQWin32MDIWindowCreateInfo()
    : frameMenuResource(nullptr),
      frameMenu(nullptr),
      documentMenuResource(nullptr),
      documentMenu(nullptr),
      windowMenuPosition(-1),
      documentClassStyle(CS_HREDRAW | CS_VREDRAW),
      documentIcon(nullptr),
      documentSmallIcon(nullptr),
      documentCursor(reinterpret_cast<HCURSOR>(kDefaultCursor)),
      documentBackground(reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1))),
      documentDoubleClicks(false),
      firstDocumentId(2000)
{
}

TQWin32MDIWindowCreateInfo::~TQWin32MDIWindowCreateInfo() {}

// Position and size left as they are here are chosen by the MDI client. The window must be filled
// in, as CreateDocument refuses an info without one.
TQWin32MDIDocumentCreateInfo::TQWin32MDIDocumentCreateInfo()
    : window(nullptr), style(0), x(CW_USEDEFAULT), y(CW_USEDEFAULT), width(CW_USEDEFAULT), height(CW_USEDEFAULT)
{
}

TQWin32MDIDocumentCreateInfo::~TQWin32MDIDocumentCreateInfo() {}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TQWin32MDIWindow::TQWin32MDIWindow(HINSTANCE instance)
    : TQWin32ControlWindow(instance),
      frameMenu(nullptr),
      frameWindowMenu(nullptr),
      documentMenu(nullptr),
      documentWindowMenu(nullptr),
      documentClassRegistered(false),
      firstDocumentId(2000),
      clientCreate{nullptr, 0},
      mdiSysAccel(true)
{
}

TQWin32MDIWindow::~TQWin32MDIWindow()
{
    // The document class goes once its last window has gone.
    if (documentClassRegistered) {
        // Windows refuses to unregister a class that still has windows. The name is then handed to
        // ReleaseClassLater, which has to happen before it is cleared below.
        if (!UnregisterClassW(documentClassName.GetData(), instance)) {
            tqwin32window::ReleaseClassLater(documentClassName.GetData(), instance);
        }
        documentClassRegistered = false;
    }
    // The menus are only forgotten here, not destroyed: that is done at the end of RunMessageLoop,
    // unless it was told to keep them.
    frameMenu = nullptr;
    frameWindowMenu = nullptr;
    documentMenu = nullptr;
    documentWindowMenu = nullptr;
    documentClassName = TQWideString();
    firstDocumentId = 2000;
    clientCreate = CLIENTCREATESTRUCT{nullptr, 0};
    mdiSysAccel = true;
}

// ---------------------------------------------------------------------------
// Creation steps
// ---------------------------------------------------------------------------

bool TQWin32MDIWindow::PreCreate(TQWin32WindowCreateInfo* info)
{
    TQWin32MDIWindowCreateInfo* mdi = dynamic_cast<TQWin32MDIWindowCreateInfo*>(info);
    if (!mdi) {
        WriteLog("[TQWin32MDIWindow::PreCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    if (!mdi->frameMenuResource && !mdi->frameMenu) {
        WriteLog("[TQWin32MDIWindow::PreCreate]フレームメニューが指定されていません。\n");
        return false;
    }
    if (!mdi->documentMenuResource && !mdi->documentMenu) {
        WriteLog("[TQWin32MDIWindow::PreCreate]ドキュメントメニューが指定されていません。\n");
        return false;
    }

    // A handle in the info goes before the resource. Either way the menu passes to the frame:
    // RunMessageLoop destroys it at its end unless told to keep it, even when the caller made it.
    HMENU frame = mdi->frameMenu ? mdi->frameMenu : LoadMenuA(instance, mdi->frameMenuResource);
    if (!frame) {
        WriteLog("[TQWin32MDIWindow::PreCreate]フレームメニューの読み込みに失敗した。リソースID=%d\n",
                 ResourceNumber(mdi->frameMenuResource));
        return false;
    }
    HMENU document = mdi->documentMenu ? mdi->documentMenu : LoadMenuA(instance, mdi->documentMenuResource);
    if (!document) {
        WriteLog("[TQWin32MDIWindow::PreCreate]ドキュメントメニューの読み込みに失敗した。リソースID=%d\n",
                 ResourceNumber(mdi->documentMenuResource));
        // A menu loaded here is nobody else's.
        if (!mdi->frameMenu) DestroyMenu(frame);
        return false;
    }
    frameMenu = frame;
    frameWindowMenu = GetSubMenu(frameMenu, 0);
    documentMenu = document;
    int32_t position = mdi->windowMenuPosition;
    if (position < 0) {
        // Counts from the right, where the Window menu usually stands just before Help: 6 items
        // give position 4. With a single item the result is -1, which becomes 0.
        position = GetMenuItemCount(documentMenu) - 2;
        if (position < 0) position = 0;
    }
    documentWindowMenu = GetSubMenu(documentMenu, position);

    info->style |= WS_CLIPCHILDREN;
    info->menu = frameMenu;
    // Defaults are written back into the caller's info, from which Regist takes them for the
    // document class.
    if (!mdi->documentIcon) mdi->documentIcon = LoadIconA(nullptr, IDI_APPLICATION);
    if (mdi->documentCursor == reinterpret_cast<HCURSOR>(kDefaultCursor)) {
        mdi->documentCursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    firstDocumentId = mdi->firstDocumentId;
    return TQWin32ControlWindow::PreCreate(info);
}

bool TQWin32MDIWindow::Regist(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32ControlWindow::Regist(info)) return false;
    // The frame has a menu bar: its window rectangle is computed with it.
    hasMenu = true;
    TQWin32MDIWindowCreateInfo* mdi = dynamic_cast<TQWin32MDIWindowCreateInfo*>(info);
    if (!mdi) return false;

    if (!mdi->documentClassName.IsEmpty()) {
        documentClassName = mdi->documentClassName;
    } else {
        // A frame class named Editor gives Editor_MDIChild, so frames of different classes do not
        // meet on one document class.
        documentClassName = FormatWideString(TQ_WTEXT("%s_MDIChild"),
                                             className.GetData() ? className.GetData() : TQ_WTEXT(""));
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = mdi->documentClassStyle | (mdi->documentDoubleClicks ? CS_DBLCLKS : 0);
    wc.lpfnWndProc = TQWin32MDIChildProc;
    wc.hInstance = instance;
    wc.hIcon = mdi->documentIcon;
    wc.hCursor = mdi->documentCursor;
    wc.hbrBackground = mdi->documentBackground;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = documentClassName.GetData();
    wc.hIconSm = mdi->documentSmallIcon ? mdi->documentSmallIcon : mdi->documentIcon;
    if (!RegisterClassExW(&wc)) {
        WriteLog("[TQWin32MDIWindow::Regist]ウィンドウクラスの登録ができませんでした。\n");
        return false;
    }
    // Tells Unregist and the destructor that there is a class to remove; whichever comes first
    // clears it.
    documentClassRegistered = true;
    return true;
}

void TQWin32MDIWindow::Unregist()
{
    if (documentClassRegistered) {
        UnregisterClassW(documentClassName.GetData(), instance);
        documentClassRegistered = false;
    }
    TQWin32ControlWindow::Unregist();
}

TQWin32ControlCreateInfo* TQWin32MDIWindow::CreateClient(TQWin32WindowCreateInfo*)
{
    // A member rather than a local, because the returned info carries its address and is used
    // after this call has ended.
    clientCreate.hWindowMenu = frameWindowMenu;
    // The MDI client numbers its documents upwards from here, 2000, 2001 and so on, and gives
    // these numbers to their entries in the Window menu. Other commands must keep out of that
    // range.
    clientCreate.idFirstChild = static_cast<UINT>(firstDocumentId);
    return new TQWin32ControlCreateInfo("MDICLIENT", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, &clientCreate);
}

void TQWin32MDIWindow::OnPostDestroy()
{
    // DestroyWindow would destroy the menu in the bar, and the end of the
    // loop destroys both menus: the bar lets go of it first.
    if (handle) SetMenu(handle, nullptr);
    TQWin32ControlWindow::OnPostDestroy();
}

bool TQWin32MDIWindow::QueryDestroy()
{
    return CloseAllDocuments();
}

// ---------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------

HWND TQWin32MDIWindow::GetActiveDocumentHandle()
{
    if (!control) return nullptr;
    return reinterpret_cast<HWND>(SendMessageW(control, WM_MDIGETACTIVE, 0, 0));
}

TQWin32Window* TQWin32MDIWindow::GetActiveDocument()
{
    return FromHandle(GetActiveDocumentHandle());
}

TQWin32MDIDocumentCreateInfo* TQWin32MDIWindow::NewDocumentInfo()
{
    TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
    info->window = new TQWin32Window(instance);
    info->title.Assign(TQ_WTEXT("Document"));
    return info;
}

// Takes over the info and its window object on every path. The info is deleted here; the window
// object lives on only if the document is created, and TQWin32MDIChildProc then deletes it with
// its window. A null info is replaced by one from NewDocumentInfo. Returns null on failure.
TQWin32Window* TQWin32MDIWindow::CreateDocument(TQWin32MDIDocumentCreateInfo* info)
{
    if (!control) {
        // The info and its window were handed over: they go here too.
        if (info) {
            delete info->window;
            delete info;
        }
        return nullptr;
    }
    if (!info) {
        info = NewDocumentInfo();
        if (!info) {
            WriteLog("[TQWin32MDIWindow::CreateDocument]MDIドキュメント生成情報が取得できません。\n");
            return nullptr;
        }
    }
    TQWin32Window* window = info->window;
    if (!window) {
        WriteLog("[TQWin32MDIWindow::CreateDocument]ウィンドウオブジェクトが設定されてません。\n");
        delete info;
        return nullptr;
    }
    // Has to be set before the object is attached: an MDI child's unhandled messages belong to
    // DefMDIChildProcW, which does the MDI work of maximizing, activating and the like.
    window->defaultProc = DefMDIChildProcW;

    uint32_t style = info->style;
    HWND active = GetActiveDocumentHandle();
    if (active && IsZoomed(active)) style |= WS_MAXIMIZE;

    int32_t x = info->x;
    int32_t y = info->y;
    int32_t width = info->width;
    int32_t height = info->height;
    if (width != CW_USEDEFAULT && height != CW_USEDEFAULT) {
        // The info gives the client size; the MDI client takes the window size.
        // A position given only in part is no position: the MDI client
        // places the document.
        const bool defaultPosition = x == CW_USEDEFAULT || y == CW_USEDEFAULT;
        RECT rect = defaultPosition ? RECT{0, 0, width, height} : RECT{x, y, x + width, y + height};
        // AdjustWindowRect takes no account of scroll bars, so their room is added first.
        if (style & WS_HSCROLL) rect.bottom += GetSystemMetrics(SM_CYHSCROLL);
        if (style & WS_VSCROLL) rect.right += GetSystemMetrics(SM_CXVSCROLL);
        // The last argument says there is no menu: a document's menu stands in the frame's bar. If
        // the borders took 8 on each side and the caption with its border 31, a client area of 300
        // by 200 at 10, 20 would become a window of 316 by 239 at 2, -11.
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        if (defaultPosition) {
            x = CW_USEDEFAULT;
            y = CW_USEDEFAULT;
        } else {
            x = rect.left;
            y = rect.top;
        }
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    }

    MDICREATESTRUCTW create = {};
    create.szClass = documentClassName.GetData();
    create.szTitle = info->title.GetData() ? info->title.GetData() : TQ_WTEXT("");
    create.hOwner = instance;
    create.x = x;
    create.y = y;
    create.cx = width;
    create.cy = height;
    create.style = style;
    create.lParam = 0;
    // SendMessageW returns only when the creation has succeeded or failed, so the structure on the
    // stack and the title inside info last long enough, and info can go right after. Messages sent
    // meanwhile reach TQWin32MDIChildProc with no object attached and get the default handling.
    HWND created = reinterpret_cast<HWND>(SendMessageW(control, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    delete info;
    if (!created) {
        WriteLog("[TQWin32MDIWindow::CreateDocument]MDIドキュメントウィンドウの作成に失敗しました。\n");
        delete window;
        return nullptr;
    }

    if (!window->AttachAndShow(created, this, SW_SHOW)) {
        // The document procedure deletes an attached object with its
        // window; one that never got attached is deleted here.
        const bool attached = FromHandle(created) == window;
        // Whether the object was attached is read before this, as the destruction deletes an
        // attached one and ends the handle.
        SendMessageW(control, WM_MDIDESTROY, reinterpret_cast<WPARAM>(created), 0);
        if (!attached) delete window;
        return nullptr;
    }
    // A WM_MDIACTIVATE sent during the creation found no object to tell, so the document hears of
    // its activation here.
    window->OnDocumentActivateApp(true, nullptr, false);
    window->OnDocumentActivate(true, nullptr, false);
    return window;
}

namespace {

BOOL CALLBACK CollectDescendant(HWND child, LPARAM parameter)
{
    reinterpret_cast<TQArray<HWND>*>(parameter)->Add(child);
    return TRUE;
}

} // namespace

bool TQWin32MDIWindow::CloseAllDocuments()
{
    if (!control) return true;
    TQArray<HWND> windows;
    // The windows are collected first and closed afterwards, since closing changes the very list
    // being enumerated. Controls inside the documents are collected too, as EnumChildWindows goes
    // down all levels.
    EnumChildWindows(control, CollectDescendant, reinterpret_cast<LPARAM>(&windows));
    for (int32_t i = 0; i < windows.GetCount(); ++i) {
        HWND window = windows[i];
        // Gone with a document closed before it.
        if (!IsWindow(window)) continue;
        TQWin32Window* object = FromHandle(window);
        if (!object) {
            // Without an object there is nobody to ask: the window itself decides on WM_CLOSE, and
            // the loop goes on whatever it decides.
            SendMessageW(window, WM_CLOSE, 0, 0);
            continue;
        }
        // A document asks its own questions (the save prompt) and goes
        // through the MDI client; its object is deleted with its window.
        if (!object->Destroy()) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Window menu operations
// ---------------------------------------------------------------------------

void TQWin32MDIWindow::NextDocument()
{
    if (control) SendMessageW(control, WM_MDINEXT, 0, 0);
}

void TQWin32MDIWindow::PreviousDocument()
{
    if (control) SendMessageW(control, WM_MDINEXT, 0, 1);
}

void TQWin32MDIWindow::Cascade()
{
    if (control) SendMessageW(control, WM_MDICASCADE, 0, 0);
}

void TQWin32MDIWindow::Tile()
{
    if (control) SendMessageW(control, WM_MDITILE, 0, 0);
}

void TQWin32MDIWindow::ArrangeIcons()
{
    if (control) SendMessageW(control, WM_MDIICONARRANGE, 0, 0);
}

bool TQWin32MDIWindow::EnableMDISysAccel(bool on)
{
    // RunMessageLoop reads the flag for each message, so a change works from the next one on.
    const bool previous = mdiSysAccel;
    mdiSysAccel = on;
    return previous;
}

void TQWin32MDIWindow::OnMenuChange(bool documentActive)
{
    if (!control) return;
    if (documentActive) {
        // Sets the bar and, with the second handle, the popup in which the MDI client lists the
        // documents; the two have to come from the same menu.
        SendMessageW(control, WM_MDISETMENU, reinterpret_cast<WPARAM>(documentMenu),
                     reinterpret_cast<LPARAM>(documentWindowMenu));
    } else {
        SendMessageW(control, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu),
                     reinterpret_cast<LPARAM>(frameWindowMenu));
    }
    // WM_MDISETMENU does not repaint the bar.
    DrawMenuBar(handle);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

int32_t TQWin32MDIWindow::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    // Handled without looking at the client, because CreateDocument copes with its absence itself.
    // A result of 0 means handled, 1 that nobody took the command.
    if (id == TQ_COMMAND_NEW_DOCUMENT) {
        CreateDocument(nullptr);
        return 0;
    }
    if (control) {
        switch (id) {
        case TQ_COMMAND_CLOSE_ALL: CloseAllDocuments(); return 0;
        case TQ_COMMAND_CASCADE: Cascade(); return 0;
        case TQ_COMMAND_TILE: Tile(); return 0;
        case TQ_COMMAND_ARRANGE_ICONS: SendMessageW(control, WM_MDIICONARRANGE, 0, 0); return 0;
        case TQ_COMMAND_PREVIOUS_WINDOW: SendMessageW(control, WM_MDINEXT, 0, 0); return 0;
        case TQ_COMMAND_NEXT_WINDOW: SendMessageW(control, WM_MDINEXT, 0, 1); return 0;
        default: break;
        }
    }
    // The active document first; its own handle is the handler's window.
    TQWin32Window* document = GetActiveDocument();
    if (document && document->OnCommand(document->handle, wParam, lParam) == 0) return 0;
    // Reached only if the active document left the command alone; then it is the frame that is
    // closed.
    if (id == TQ_COMMAND_CLOSE) {
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    if (id == TQ_COMMAND_ABOUT) {
        ShowAbout(103, 0, 0, 0);
        return 0;
    }
    return 1;
}

int32_t TQWin32MDIWindow::OnActivateApp(HWND, WPARAM wParam, LPARAM lParam)
{
    TQWin32Window* document = GetActiveDocument();
    // The last argument tells a document where the news comes from: true from the frame's own
    // activation, false from the MDI client or CreateDocument.
    if (document) document->OnDocumentActivateApp(wParam != 0, reinterpret_cast<HWND>(lParam), true);
    return 0;
}

int32_t TQWin32MDIWindow::OnActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    TQWin32ControlWindow::OnActivate(hwnd, wParam, lParam);
    TQWin32Window* document = GetActiveDocument();
    if (document) document->OnDocumentActivate(active, reinterpret_cast<HWND>(lParam), true);
    return 0;
}

LRESULT TQWin32MDIWindow::DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProcW does the frame's share of MDI, such as fitting the client to the frame and
    // activating a document picked in the Window menu, and needs the client's handle for it. Until
    // there is one, the ordinary procedure serves.
    if (control) return DefFrameProcW(hwnd, control, message, wParam, lParam);
    return defaultProc(hwnd, message, wParam, lParam);
}

// Finds the object for a screen point: this frame, one of its documents, the main window or one of
// ownedWindows, and null where none of these fits. A point on a control inside a document gives
// the main window, not the document.
TQWin32Window* TQWin32MDIWindow::WindowFromPoint(const POINT* point)
{
    if (!point) return nullptr;
    HWND hit = ::WindowFromPoint(*point);
    if (!hit) return nullptr;
    if (hit == handle) return this;
    TQWin32Window* main = TQWin32MainWindow;
    if (!main) return nullptr;
    HWND root = GetAncestor(hit, GA_ROOT);
    if (!root) return nullptr;
    if (root == main->handle) {
        if (!control) return main;
        POINT clientPoint = *point;
        ScreenToClient(control, &clientPoint);
        HWND child = ChildWindowFromPoint(control, clientPoint);
        if (!child || child == control) return main;
        // A document of this frame that is itself the window under the
        // point (not one of its own child windows).
        TQWin32Window* document = FromHandle(child);
        if (document && GetParent(child) == control && child == hit) return document;
        return main;
    }
    if (root == handle) return this;
    // A window in another tree counts only if the main window owns it. Comparing roots means that
    // a point on a control inside it finds it too.
    if (GetWindow(root, GW_OWNER) != main->handle) return nullptr;
    for (int32_t i = 0; i < ownedWindows.GetCount(); ++i) {
        if (ownedWindows[i] && ownedWindows[i]->handle == root) return ownedWindows[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Message loop
// ---------------------------------------------------------------------------

int32_t TQWin32MDIWindow::RunMessageLoop(bool keepMenus)
{
    MSG message = {};
    int32_t code = 0;
    // MDI system keys (Ctrl+F4, Ctrl+F6 ...), dialog keys, then accelerators.
    auto translated = [this](MSG* m) {
        if (mdiSysAccel && control && TranslateMDISysAccel(control, m)) return true;
        if (PreTranslateMessage(m)) return true;
        return acceleratorTable && acceleratorsEnabled && TranslateAcceleratorW(handle, acceleratorTable, m) != 0;
    };
    if (idleLoop) {
        // Does not wait for messages: the queue is emptied first, then the idle procedures and
        // OnIdle run once and the queue is looked at again.
        for (;;) {
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // PeekMessageW reports WM_QUIT like any other message, where GetMessageW answers
                // 0.
                if (message.message == WM_QUIT) break;
                if (translated(&message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            } else {
                const int32_t milliseconds = static_cast<int32_t>(GetTickCount());
                for (int32_t i = 0; i < idleProcs.GetCount(); ++i) {
                    // A copy, so that a procedure that changes the list while it runs does not
                    // pull the record from under the call.
                    const TQWin32IdleProcReg idle = idleProcs[i];
                    if (idle.function) idle.function(idle.context, milliseconds);
                }
                OnIdle(milliseconds);
            }
        }
        code = static_cast<int32_t>(message.wParam);
    } else {
        BOOL got;
        // Greater than 0 rather than nonzero: a failure gives -1, which would otherwise count as a
        // message. It ends the loop with the exit code -1.
        while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
            if (translated(&message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        code = got == 0 ? static_cast<int32_t>(message.wParam) : -1;
    }
    if (!keepMenus) {
        // A menu still in a window's bar goes with that window.
        HMENU inBar = (handle && IsWindow(handle)) ? GetMenu(handle) : nullptr;
        // Once OnPostDestroy has emptied the bar, both menus go here. IsMenu passes over one that
        // has already gone with its window.
        if (frameMenu && frameMenu != inBar && IsMenu(frameMenu)) DestroyMenu(frameMenu);
        if (documentMenu && documentMenu != inBar && IsMenu(documentMenu)) DestroyMenu(documentMenu);
        frameMenu = nullptr;
        frameWindowMenu = nullptr;
        documentMenu = nullptr;
        documentWindowMenu = nullptr;
    }
    return code;
}

// ---------------------------------------------------------------------------
// The document class's window procedure
// ---------------------------------------------------------------------------

LRESULT CALLBACK TQWin32MDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MDIACTIVATE) {
        // wParam: the document losing activation, lParam: the one gaining it.
        HWND client = GetParent(hwnd);
        // The parent of a document is the MDI client, and the client's parent is the frame. The
        // cast gives null when that is not an MDI frame of this class.
        TQWin32MDIWindow* frame =
            dynamic_cast<TQWin32MDIWindow*>(TQWin32Window::FromHandle(client ? GetParent(client) : nullptr));
        // The first document activated, or the last one deactivated.
        if (frame && (wParam == 0 || lParam == 0)) frame->OnMenuChange(lParam != 0);
        TQWin32Window* document = TQWin32Window::FromHandle(hwnd);
        if (document) {
            // Both documents get this message: going from A to B, A sees lParam differ from its
            // own handle and B sees it match. wParam and lParam are both set then, so the menu
            // stays.
            const bool activated = reinterpret_cast<HWND>(lParam) == hwnd;
            document->OnDocumentActivateApp(activated, reinterpret_cast<HWND>(lParam), false);
            document->OnDocumentActivate(activated, reinterpret_cast<HWND>(lParam), false);
        }
        return 0;
    }
    TQWin32Window* document = TQWin32Window::FromHandle(hwnd);
    // Windows sends the first messages before CreateDocument has attached the object, and the last
    // ones after WM_DESTROY has removed it.
    if (!document) return DefMDIChildProcW(hwnd, message, wParam, lParam);
    const LRESULT result = document->HandleMessage(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY && TQWin32Window::FromHandle(hwnd) == document) {
        // The document belongs to its window.
        tqwin32window::ForgetObject(hwnd);
        delete document;
    }
    return result;
}
