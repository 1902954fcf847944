// The window object core: members, the creation sequence, destruction,
// enabling, accelerators, hit-testing among floating windows and the base
// message handlers. The dispatcher and the message loop are in
// TQWin32WindowDispatch.cpp, geometry and docking in TQWin32WindowGeometry.cpp.
#include "win32/TQWin32Window.h"

#include "core/TQLog.h"
#include "win32/TQWin32Window_p.h"

TQWin32Window* TQWin32MainWindow = nullptr;

// ---------------------------------------------------------------------------
// The object in its window, released classes
// ---------------------------------------------------------------------------

namespace tqwin32window {

uint32_t destroyRefusals = 0;
TQWin32Window* creatingWindow = nullptr;

namespace {

// Set beside GWLP_USERDATA, with the same value, on every window that holds
// an object of this framework. Other windows use their user data as they
// like; only a window that carries both names an object.
const WCHAR kObjectProperty[] = TQ_WTEXT("TQWin32Window");

struct ReleasedClass {
    ATOM atom;
    HINSTANCE instance;

    bool operator==(const ReleasedClass& other) const
    {
        return atom == other.atom && instance == other.instance;
    }
};

TQArray<ReleasedClass>& ReleasedClasses()
{
    static TQArray<ReleasedClass> classes;
    return classes;
}

} // namespace

void StoreObject(HWND hwnd, TQWin32Window* window)
{
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetPropW(hwnd, kObjectProperty, reinterpret_cast<HANDLE>(window));
}

void ForgetObject(HWND hwnd)
{
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    RemovePropW(hwnd, kObjectProperty);
}

TQWin32Window* MarkedObject(HWND hwnd)
{
    const LONG_PTR stored = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    if (stored == 0) return nullptr;
    if (reinterpret_cast<LONG_PTR>(GetPropW(hwnd, kObjectProperty)) != stored) return nullptr;
    return reinterpret_cast<TQWin32Window*>(stored);
}

void ReleaseClassLater(const WCHAR* className, HINSTANCE instance)
{
    if (!className) return;
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    const ATOM atom = static_cast<ATOM>(GetClassInfoExW(instance, className, &info));
    if (!atom) return;
    const ReleasedClass released = {atom, instance};
    ReleasedClasses().AddUnique(released);
}

void FlushReleasedClasses()
{
    TQArray<ReleasedClass>& classes = ReleasedClasses();
    for (int32_t i = classes.GetCount() - 1; i >= 0; --i) {
        const ReleasedClass released = classes[i];
        // Kept only while a window of the class is still there.
        if (UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(released.atom)), released.instance) ||
            GetLastError() != ERROR_CLASS_HAS_WINDOWS) {
            classes.RemoveAt(i);
        }
    }
}

} // namespace tqwin32window

using namespace tqwin32window;

// ---------------------------------------------------------------------------
// Create info
// ---------------------------------------------------------------------------

TQWin32WindowCreateInfo::TQWin32WindowCreateInfo()
    : classStyle(CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT),
      icon(nullptr),
      smallIcon(nullptr),
      cursor(reinterpret_cast<HCURSOR>(static_cast<intptr_t>(-1))),
      background(reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_APPWORKSPACE + 1))),
      classMenu(nullptr),
      menu(nullptr),
      rectIsWindowRect(false),
      rect{32, 48, 768, 462},
      style(WS_OVERLAPPEDWINDOW),
      exStyle(0),
      showCommand(SW_SHOW),
      parent(nullptr),
      parentHandle(nullptr),
      childNumber(0),
      dockKind(0),
      idleLoop(false),
      useExistingClass(false),
      doubleClicks(false)
{
}

TQWin32WindowCreateInfo::~TQWin32WindowCreateInfo() {}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TQWin32Window::TQWin32Window(HINSTANCE instanceHandle)
{
    ResetMembers();
    instance = instanceHandle;
    if (!instanceHandle) WriteLog("[TQWin32Window::TQWin32Window]インスタンスが指定されていません。\n");
}

TQWin32Window::~TQWin32Window()
{
    if (handle && IsWindow(handle) && FromHandle(handle) == this) {
        // The window outlives its object: its messages must not reach the
        // object any more, and its parent must not list the object. (A
        // window that went has left the lists at its WM_DESTROY; its parent
        // object may be gone by now and is not touched.) The class goes
        // once the window has gone.
        ForgetObject(handle);
        if (parent) {
            while (parent->ownedWindows.RemoveValue(this) >= 0) {
            }
            while (parent->dockedChildren.RemoveValue(this) >= 0) {
            }
        }
        if (classRegistered) {
            ReleaseClassLater(className.GetData(), instance);
            classRegistered = false;
        }
    }
    if (classRegistered) TQWin32Window::Unregist();
    FlushReleasedClasses();
    ResetMembers();
}

void TQWin32Window::ResetMembers()
{
    instance = nullptr;
    handle = nullptr;
    hasMenu = false;
    acceleratorTable = nullptr;
    ownedAcceleratorTable = nullptr;
    acceleratorsEnabled = true;
    registryKey = TQString();
    classRegistered = false;
    className.Assign(TQ_WTEXT("TQApp"));
    childNumber = 0;
    nextChildNumber = 1000;
    dockKind = 0;
    idleLoop = false;
    active = false;
    inSizeMove = false;
    moved = false;
    sized = false;
    minimized = false;
    maximized = false;
    layoutRect = RECT{0, 0, 0, 0};
    windowRect = RECT{0, 0, 0, 0};
    clientRect = RECT{0, 0, 0, 0};
    clientWidth = 0;
    clientHeight = 0;
    nonClientWidth = 0;
    nonClientHeight = 0;
    frameInsets = RECT{0, 0, 0, 0};
    minWidth = -1;
    minHeight = -1;
    maxWidth = -1;
    maxHeight = -1;
    widthStep = 0;
    heightStep = 0;
    enableCount = 1;
    applicationName = TQString();
    parent = nullptr;
    defaultProc = DefWindowProcW;
    hooks.Clear();
    ownedWindows.Clear();
    dockedChildren.Clear();
    modelessDialogs.Clear();
    dialogHandles.Clear();
    idleProcs.Clear();
}

TQWin32Window* TQWin32Window::FromHandle(HWND hwnd)
{
    if (!hwnd) return nullptr;
    return tqwin32window::MarkedObject(hwnd);
}

// ---------------------------------------------------------------------------
// Creation sequence
// ---------------------------------------------------------------------------

bool TQWin32Window::AttachAndShow(HWND hwnd, TQWin32Window* parentWindow, int32_t showCommand)
{
    if (!Create(hwnd, parentWindow)) return false;
    if (!PostCreate(nullptr)) return false;
    Show(showCommand);
    Update();
    AfterShow();
    return true;
}

bool TQWin32Window::CreateAndShow(TQWin32WindowCreateInfo* info)
{
    TQWin32WindowCreateInfo defaults;
    if (!info) info = &defaults;
    if (!PreCreate(info)) return false;
    if (!Regist(info)) return false;
    if (!Create(info)) return false;
    if (!PostCreate(info)) return false;
    Show(info->showCommand);
    Update();
    AfterShow();
    return true;
}

bool TQWin32Window::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!info) return false;
    childNumber = info->childNumber;
    if (childNumber == 0 && info->parent) {
        childNumber = info->parent->nextChildNumber;
        ++info->parent->nextChildNumber;
    }
    if (registryKey.IsEmpty()) {
        if (info->parent) {
            TQString parentKey = info->parent->registryKey;
            parentKey.NullTerminate();
            registryKey.Format("%s\\%04x", parentKey.GetData() ? parentKey.GetData() : "",
                               static_cast<uint32_t>(childNumber));
        } else {
            registryKey = "Software\\vomel\\TQApp";
        }
    }
    if (!info->icon && !info->parent) info->icon = LoadIconA(nullptr, IDI_APPLICATION);
    if (info->cursor == reinterpret_cast<HCURSOR>(static_cast<intptr_t>(-1))) {
        info->cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    dockKind = info->dockKind;
    idleLoop = info->idleLoop;
    return true;
}

bool TQWin32Window::Regist(TQWin32WindowCreateInfo* info)
{
    if (!info) return false;
    if (!info->className.IsEmpty()) {
        className = info->className;
    } else if (info->parent) {
        className = FormatWideString(TQ_WTEXT("%s_Child%d"), info->parent->className.GetData()
                                         ? info->parent->className.GetData() : TQ_WTEXT(""),
                                     static_cast<int>(childNumber));
    }
    hasMenu = info->classMenu != nullptr;
    if (info->useExistingClass) return true;
    // A class given up by a window that has gone since may be this one.
    FlushReleasedClasses();

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = info->classStyle | (info->doubleClicks ? CS_DBLCLKS : 0);
    wc.lpfnWndProc = TQWin32WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = info->icon;
    wc.hCursor = info->cursor;
    wc.hbrBackground = info->background;
    wc.lpszMenuName = info->classMenu;
    wc.lpszClassName = className.GetData();
    wc.hIconSm = info->smallIcon ? info->smallIcon : info->icon;
    if (!RegisterClassExW(&wc)) {
        WriteLog("[TQWin32Window::Regist]ウィンドウクラスの登録ができませんでした。\n");
        return false;
    }
    classRegistered = true;
    return true;
}

void TQWin32Window::Unregist()
{
    if (!classRegistered) return;
    UnregisterClassW(className.GetData(), instance);
    classRegistered = false;
}

bool TQWin32Window::Create(TQWin32WindowCreateInfo* info)
{
    if (!info) return false;
    parent = info->parent;
    if (!parent && !info->text.IsEmpty()) applicationName = info->text;

    RECT rect = info->rect;
    if (!info->rectIsWindowRect) {
        if (info->style & WS_HSCROLL) rect.bottom += GetSystemMetrics(SM_CYHSCROLL);
        if (info->style & WS_VSCROLL) rect.right += GetSystemMetrics(SM_CXVSCROLL);
        AdjustWindowRectEx(&rect, info->style, hasMenu ? TRUE : FALSE, info->exStyle);
    }

    const HWND ownerHandle = parent ? parent->handle : info->parentHandle;
    HWND parentArgument = ownerHandle;
    HMENU menuArgument = nullptr;
    if (info->menu) {
        menuArgument = info->menu;
    } else if (parent && (info->style & WS_CHILD)) {
        // A child's control id is its child number.
        menuArgument = reinterpret_cast<HMENU>(static_cast<intptr_t>(childNumber));
        parentArgument = parent->handle;
    }

    // Known before the window exists, so that the geometry is right for the
    // size messages sent during creation.
    frameInsets.left = rect.left - info->rect.left;
    frameInsets.top = rect.top - info->rect.top;
    frameInsets.right = rect.right - info->rect.right;
    frameInsets.bottom = rect.bottom - info->rect.bottom;

    // A class of this framework takes the object at WM_NCCREATE, so that
    // every message of the new window reaches its own object. A system class
    // gets no create parameter (some read theirs) and the object afterwards.
    const WCHAR* title = info->title.GetData() ? info->title.GetData() : TQ_WTEXT("");
    TQWin32Window* const outerCreating = creatingWindow;
    creatingWindow = info->useExistingClass ? nullptr : this;
    handle = CreateWindowExW(info->exStyle, className.GetData(), title, info->style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parentArgument, menuArgument,
                             instance, info->useExistingClass ? nullptr : this);
    creatingWindow = outerCreating;
    if (!handle) {
        WriteLog("[TQWin32Window::Create]ウィンドウの作成に失敗しました。\n");
        return false;
    }
    StoreObject(handle, this);
    UpdateGeometry();
    return true;
}

bool TQWin32Window::Create(HWND hwnd, TQWin32Window* parentWindow)
{
    parent = parentWindow;
    if (!hwnd) {
        WriteLog("[TQWin32Window::Create]ウィンドウハンドルが指定されていません。\n");
        return false;
    }
    handle = hwnd;
    StoreObject(handle, this);
    RECT window;
    RECT client;
    GetWindowRect(handle, &window);
    GetClientRect(handle, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(handle, &topLeft);
    ClientToScreen(handle, &bottomRight);
    frameInsets.left = window.left - topLeft.x;
    frameInsets.top = window.top - topLeft.y;
    frameInsets.right = window.right - bottomRight.x;
    frameInsets.bottom = window.bottom - bottomRight.y;
    UpdateGeometry();
    return true;
}

bool TQWin32Window::PostCreate(TQWin32WindowCreateInfo*)
{
    return true;
}

void TQWin32Window::AfterShow() {}

bool TQWin32Window::QueryDestroy()
{
    return true;
}

// ---------------------------------------------------------------------------
// Destruction, showing, enabling
// ---------------------------------------------------------------------------

bool TQWin32Window::Destroy()
{
    if (!QueryDestroy()) {
        ++destroyRefusals;
        return false;
    }
    if (defaultProc == DefMDIChildProcW) {
        SendMessageW(GetParent(handle), WM_MDIDESTROY, reinterpret_cast<WPARAM>(handle), 0);
    } else if (IsFloating() && !IsModal()) {
        Show(SW_HIDE);
    } else {
        DestroyWindow(handle);
        FlushReleasedClasses();
    }
    return true;
}

bool TQWin32Window::Close(bool force)
{
    if (!handle) return false;
    if (force) {
        const bool destroyed = DestroyWindow(handle) != FALSE;
        FlushReleasedClasses();
        return destroyed;
    }
    SendMessageW(handle, WM_CLOSE, 0, 0);
    return true;
}

void TQWin32Window::OnPostDestroy()
{
    if (parent && childNumber != 0) {
        if (childNumber == parent->nextChildNumber - 1) parent->nextChildNumber = childNumber;
        childNumber = 0;
    }
    DestroyAccelerators();
}

bool TQWin32Window::Show(int32_t showCommand)
{
    if (!handle) {
        WriteLog("[TQWin32Window::Show]ウィンドウが作成されていません。\n");
        return false;
    }
    ShowWindow(handle, showCommand);
    return true;
}

bool TQWin32Window::Update()
{
    if (!handle) {
        WriteLog("[TQWin32Window::Update]ウィンドウが作成されていません。\n");
        return false;
    }
    UpdateWindow(handle);
    return true;
}

void TQWin32Window::Invalidate(const RECT* rect)
{
    if (handle) InvalidateRect(handle, rect, TRUE);
}

void TQWin32Window::Enable(bool on, TQWin32Window* except)
{
    if (!handle) WriteLog("[TQWin32Window::Enable]ウィンドウが作成されていません。\n");
    if (this != except) {
        enableCount += on ? 1 : -1;
        if (handle) EnableWindow(handle, enableCount > 0 ? TRUE : FALSE);
    }
    EnableOwned(on, except);
}

void TQWin32Window::EnableOwned(bool on, TQWin32Window* except)
{
    for (int32_t i = 0; i < ownedWindows.GetCount(); ++i) {
        if (ownedWindows[i]) ownedWindows[i]->Enable(on, except);
    }
}

bool TQWin32Window::IsFloating()
{
    return parent && handle && (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) == 0;
}

bool TQWin32Window::IsModal()
{
    return false;
}

// ---------------------------------------------------------------------------
// Accelerators
// ---------------------------------------------------------------------------

bool TQWin32Window::CreateAccelerators(ACCEL* entries, int32_t count)
{
    if (count < 1) return true;
    HACCEL table = CreateAcceleratorTableA(entries, count);
    if (!table) return false;
    DestroyAccelerators();
    acceleratorTable = table;
    ownedAcceleratorTable = table;
    return true;
}

bool TQWin32Window::LoadAccelerators(const char* resourceName)
{
    HACCEL table = ::LoadAcceleratorsA(instance, resourceName);
    // A table built before is this window's to destroy.
    if (ownedAcceleratorTable) DestroyAccelerators();
    acceleratorTable = table;
    ownedAcceleratorTable = nullptr;
    return table != nullptr;
}

void TQWin32Window::DestroyAccelerators()
{
    if (ownedAcceleratorTable) DestroyAcceleratorTable(ownedAcceleratorTable);
    ownedAcceleratorTable = nullptr;
    acceleratorTable = nullptr;
}

bool TQWin32Window::EnableAccelerators(bool on)
{
    const bool previous = acceleratorsEnabled;
    acceleratorsEnabled = on;
    return previous;
}

HACCEL TQWin32Window::SetAcceleratorTable(HACCEL table)
{
    HACCEL previous = acceleratorTable;
    acceleratorTable = table;
    return previous;
}

// ---------------------------------------------------------------------------
// Floating windows under a point
// ---------------------------------------------------------------------------

TQWin32Window* TQWin32Window::WindowFromPoint(const POINT* point)
{
    if (!point) return nullptr;
    HWND hit = ::WindowFromPoint(*point);
    if (!hit) return nullptr;
    if (hit == handle) return this;
    TQWin32Window* main = TQWin32MainWindow;
    if (!main) return nullptr;
    HWND root = GetAncestor(hit, GA_ROOT);
    if (!root) return nullptr;
    if (root == main->handle) return main;
    if (root == handle) return this;
    if (GetWindow(root, GW_OWNER) != main->handle) return nullptr;
    for (int32_t i = 0; i < ownedWindows.GetCount(); ++i) {
        if (ownedWindows[i] && ownedWindows[i]->handle == root) return ownedWindows[i];
    }
    return nullptr;
}

int32_t TQWin32Window::OnMouseWheel(HWND, WPARAM wParam, LPARAM lParam)
{
    // The wheel goes to the floating palette under the cursor, not to the
    // window with the focus.
    TQWin32Window* main = TQWin32MainWindow;
    if (!main) return 1;
    POINT point = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    HWND hit = ::WindowFromPoint(point);
    if (!hit) return 1;
    HWND root = GetAncestor(hit, GA_ROOT);
    if (!root || GetWindow(root, GW_OWNER) != main->handle) return 1;
    TQWin32Window* target = FromHandle(root);
    if (!target || target == this) return 1;
    return target->OnMouseWheel(hit, wParam, lParam) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Hook points of other components
// ---------------------------------------------------------------------------

intptr_t TQWin32Window::OnImeNotify(int32_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 0;
}

int32_t TQWin32Window::OnTabletEvent(int32_t, const TabletSample&)
{
    return 0;
}

int32_t TQWin32Window::OnItemEvent(HWND, int32_t, int32_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 0;
}

void TQWin32Window::ReservedHook(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TQWin32Window::OnDocumentActivateApp(bool, HWND, bool) {}

void TQWin32Window::OnDocumentActivate(bool, HWND, bool) {}

void TQWin32Window::OnIdle(int32_t)
{
    Sleep(50);
}

void TQWin32Window::RemoveHook(TQWin32WindowProcFunction function, void* context)
{
    hooks.RemoveValue(TQWin32WindowProcReg{function, context});
}

void AddDialogHandle(HWND dialog)
{
    if (TQWin32MainWindow) TQWin32MainWindow->dialogHandles.Add(dialog);
}

void RemoveDialogHandle(HWND dialog)
{
    if (TQWin32MainWindow) TQWin32MainWindow->dialogHandles.RemoveValue(dialog);
}

// ---------------------------------------------------------------------------
// Base message handlers
// ---------------------------------------------------------------------------

int32_t TQWin32Window::OnCreate(HWND, WPARAM, LPARAM)
{
    return 0;
}

int32_t TQWin32Window::OnClose(HWND, WPARAM, LPARAM)
{
    Destroy();
    return 0;
}

int32_t TQWin32Window::OnDestroy(HWND, WPARAM, LPARAM)
{
    const bool topLevel = parent == nullptr;
    OnPostDestroy();
    if (topLevel) PostQuitMessage(0);
    return 0;
}

int32_t TQWin32Window::OnKeyDown(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnKeyUp(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnChar(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnMouseMove(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnLButtonDown(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnLButtonUp(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnLButtonDblClk(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnRButtonDown(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnRButtonUp(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnRButtonDblClk(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnMButtonDown(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnMButtonUp(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnMButtonDblClk(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnCommand(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnSysCommand(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnNotify(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnDropFiles(HWND, WPARAM, LPARAM) { return 1; }

int32_t TQWin32Window::OnPaint(HWND hwnd, WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    return 0;
}

int32_t TQWin32Window::OnActivateApp(HWND, WPARAM, LPARAM) { return 0; }
int32_t TQWin32Window::OnNcActivate(HWND, WPARAM&, LPARAM&) { return 1; }
int32_t TQWin32Window::OnSetFocus(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnKillFocus(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnSetCursor(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnHScroll(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnVScroll(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnEnterMenuLoop(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnExitMenuLoop(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnInitMenuPopup(HWND, WPARAM, LPARAM) { return 1; }
int32_t TQWin32Window::OnTimer(HWND, WPARAM, LPARAM) { return 0; }
int32_t TQWin32Window::OnDrawItem(HWND, WPARAM, LPARAM) { return 0; }
int32_t TQWin32Window::OnCopyData(HWND, WPARAM, LPARAM) { return 0; }
int32_t TQWin32Window::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { return -1; }
int32_t TQWin32Window::OnAppMessage(HWND, UINT, WPARAM, LPARAM) { return -1; }

LRESULT TQWin32Window::DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultProc(hwnd, message, wParam, lParam);
}
