// The window object of the framework: the base of every window of the
// program (frame, documents, dialogs, palettes, bars, preview).
//
// One TQWin32Window stands for one Windows window. Every class the framework
// registers uses one window procedure, TQWin32WindowProc, which finds the
// object through the window's GWLP_USERDATA slot (SetWindowLongPtrW; the
// same slot as GWL_USERDATA on 32-bit Windows), by the same rule as
// FromHandle (the framework's window property must agree with it), and
// calls HandleMessage.
// A window made by Create receives its object at WM_NCCREATE, so that the
// messages sent inside CreateWindowExW (WM_CREATE, the first WM_SIZE ...)
// reach its own handlers too; a window of these classes without an object
// (its object went first) gets DefWindowProcW. HandleMessage lets the hooks
// see the message first and then calls one virtual handler per message.
//
// Handler results: 0 means handled (HandleMessage answers 0); any other
// value lets the default procedure run as well, and HandleMessage answers
// what it returns. The base handlers answer 1 for input and command messages
// and 0 for WM_CREATE, WM_ACTIVATEAPP, WM_TIMER, WM_DRAWITEM and WM_COPYDATA.
//
// Creation runs PreCreate, Regist, Create, PostCreate in this order and
// stops at the first false result; then Show, Update and AfterShow. A failed
// step is not undone: a class or handle made before stays until the object
// goes.
//
// The virtual operations below are in their slot order. Window kinds that
// derive from this class append their own slots after these
// (TQWin32StandardWindow, then the control, MDI, frame-buffer and dialog
// windows; the bars directly after these). Keep the order when adding.
//
// Members are public: other windows, the tablet and the text editor reach
// the lists (hooks, owned windows, docked children) and the parent's child
// numbering directly. The window owns its arrays, never the windows or
// contexts they point to.
//
// The framework uses the wide-character API for classes, windows and
// messages; registry keys, menus and accelerator resources are narrow
// (Shift-JIS) text. User-interface thread only; nothing here is guarded.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "core/text/TQWideString.h"

class TQWin32Window;
// The pen sample of the tablet (win32/TabletStatus.h defines it).
struct TabletSample;

// A message hook: sees every message of the window before the handlers.
// Answers 0 when it handled the message (dispatch stops, the message result
// is 0) and anything else (by convention -1) otherwise.
typedef int32_t (*TQWin32WindowProcFunction)(void* context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

struct TQWin32WindowProcReg {
    TQWin32WindowProcFunction function;
    void* context;

    bool operator==(const TQWin32WindowProcReg& other) const
    {
        return function == other.function && context == other.context;
    }
};

// Idle work of a window whose loop polls: called with the loop's time in
// milliseconds whenever the queue is empty.
typedef void (*TQWin32IdleProcFunction)(void* context, int32_t milliseconds);

struct TQWin32IdleProcReg {
    TQWin32IdleProcFunction function;
    void* context;

    bool operator==(const TQWin32IdleProcReg& other) const
    {
        return function == other.function && context == other.context;
    }
};

// The creation parameters of a window. Kinds with more parameters derive
// from it (MDI frame and documents, controls, bars, dialogs).
class TQWin32WindowCreateInfo {
public:
    TQWin32WindowCreateInfo();
    virtual ~TQWin32WindowCreateInfo();

    TQWideString className;     // empty: derived in Regist
    uint32_t classStyle;        // CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT
    HICON icon;                 // 0 without parent: IDI_APPLICATION
    HICON smallIcon;            // 0: the icon
    HCURSOR cursor;             // (HCURSOR)-1: IDC_ARROW; 0: no class cursor
    HBRUSH background;          // COLOR_APPWORKSPACE + 1
    LPCWSTR classMenu;          // class menu resource; non-zero sets has menu
    HMENU menu;                 // menu handle for CreateWindowExW
    TQWideString title;         // window text
    TQString text;              // application name of a window without parent
    bool rectIsWindowRect;      // false: rect is the client area
    RECT rect;                  // 32, 48, 768, 462
    uint32_t style;             // WS_OVERLAPPEDWINDOW
    uint32_t exStyle;           // 0
    int32_t showCommand;        // SW_SHOW
    TQWin32Window* parent;      // framework parent or owner
    HWND parentHandle;          // parent used when no parent object is given
    int32_t childNumber;        // 0: take the parent's next number
    int32_t dockKind;           // 0 none, 1 top, 2 bottom, 3 fills the rest
    bool idleLoop;              // RunMessageLoop polls and runs idle work
    bool useExistingClass;      // skip registration (system control classes)
    bool doubleClicks;          // add CS_DBLCLKS
};

class TQWin32Window {
public:
    explicit TQWin32Window(HINSTANCE instance);

    // ---- virtual operations, in slot order --------------------------------

    // A window that outlives its object loses it (nothing reaches the
    // object any more) and the object leaves its parent's owned windows
    // and docked children. The class this window registered goes with the
    // window: at its WM_NCDESTROY (it is unregistered as soon as the window
    // has been freed), or here when there was no window. Then the members
    // are reset and the lists and strings freed.
    virtual ~TQWin32Window();

    // Takes an existing handle: Create (handle, parent), PostCreate (none),
    // then Show, Update, AfterShow. False when one of the first two fails.
    virtual bool AttachAndShow(HWND hwnd, TQWin32Window* parentWindow, int32_t showCommand);
    // The creation sequence (see the top of this file); no info: defaults.
    virtual bool CreateAndShow(TQWin32WindowCreateInfo* info);
    // QueryDestroy false: false. An MDI document goes through the MDI
    // client, a floating window that is not modal is only hidden, any other
    // window is destroyed. True otherwise. WM_QUERYENDSESSION (which runs
    // OnClose) refuses the end of the session only when a Destroy was
    // refused during OnClose or the window is still visible afterwards.
    virtual bool Destroy();
    // force: DestroyWindow; otherwise WM_CLOSE is sent.
    virtual bool Close(bool force);
    virtual bool Show(int32_t showCommand);
    virtual bool Update();
    // InvalidateRect with erase (none: the whole client area).
    virtual void Invalidate(const RECT* rect);
    // Nesting enable: the enable count moves by +1 (on) or -1 (off) and the
    // window is enabled while it is above 0; except is left alone. The same
    // call then goes to every owned window.
    virtual void Enable(bool on, TQWin32Window* except);
    virtual void EnableOwned(bool on, TQWin32Window* except);
    // Client size limits (below 0: none) and size steps (0: none).
    virtual void SetSizeLimits(int32_t minimumWidth, int32_t minimumHeight, int32_t maximumWidth,
                               int32_t maximumHeight, int32_t widthStepValue, int32_t heightStepValue);
    // Builds a table this window owns; count below 1: true, nothing built.
    virtual bool CreateAccelerators(ACCEL* entries, int32_t count);
    // A table from the instance's resources (not owned); false when missing.
    // (windows.h maps the name to LoadAcceleratorsA everywhere, this slot
    // included; callers write LoadAccelerators as usual.)
    virtual bool LoadAccelerators(const char* resourceName);
    virtual void DestroyAccelerators();
    // Both answer the previous value.
    virtual bool EnableAccelerators(bool on);
    virtual HACCEL SetAcceleratorTable(HACCEL table);
    // The framework window under a screen point among this window and the
    // floating windows owned by the main window; none otherwise.
    virtual TQWin32Window* WindowFromPoint(const POINT* point);
    // A parent object, a handle and no WS_CHILD style.
    virtual bool IsFloating();
    virtual bool IsModal();
    // OnSize with SIZE_RESTORED and the current client size.
    virtual void Relayout();
    // The text editor's owner protocol: code and four arguments (0 when a
    // code does not use them); the base answers 0.
    virtual intptr_t OnImeNotify(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    // Pen events of the tablet: kind 0 down, 1 move, 2 up; the base answers 0.
    virtual int32_t OnTabletEvent(int32_t kind, const TabletSample& sample);
    // Events of dialog items (dialog handle, control id, kind, a, b, c, d);
    // 0 when not handled (the event then goes on to the parent).
    virtual int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                intptr_t d);
    virtual void ReservedHook(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
    // Activation of MDI documents, called by the frame.
    virtual void OnDocumentActivateApp(bool active, HWND other, bool fromFrame);
    virtual void OnDocumentActivate(bool active, HWND other, bool fromFrame);
    // Idle work of a polling loop after the idle procedures; the base
    // sleeps 50 ms, which bounds the polling rate.
    virtual void OnIdle(int32_t milliseconds);
    // The thread's message loop; answers the wParam of the WM_QUIT that
    // ended it. The base ignores keepMenus (the MDI frame uses it).
    virtual int32_t RunMessageLoop(bool keepMenus);

    // Message handlers: (window handle, wParam, lParam) → 0 handled, other
    // values let the default procedure run.
    virtual int32_t OnCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnClose(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnKeyUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnChar(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnLButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnLButtonDblClk(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnRButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnRButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnRButtonDblClk(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMButtonDblClk(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // Passes the wheel to the floating palette under the cursor.
    virtual int32_t OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnNotify(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnDropFiles(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnPaint(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnActivateApp(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnActivate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // wParam and lParam by reference: the default procedure receives them as
    // the handler left them.
    virtual int32_t OnNcActivate(HWND hwnd, WPARAM& wParam, LPARAM& lParam);
    virtual int32_t OnSetFocus(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnKillFocus(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnHScroll(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnVScroll(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnEnterMenuLoop(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnExitMenuLoop(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMoving(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // lParam: the proposed window rectangle (RECT*), adjusted in place to
    // the size limits and steps; wParam: the dragged edge (WMSZ_...).
    virtual int32_t OnSizing(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // Geometry refresh and layout of the docked children.
    virtual int32_t OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnEnterSizeMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnExitSizeMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnTimer(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnDrawItem(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnCopyData(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // Messages WM_USER (0x400) .. 0x7FFF and 0x8000 .. 0xBFFF; the base
    // answers -1 (the default procedure runs).
    virtual int32_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int32_t OnAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Hooks, the two message ranges, then the handler table.
    virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Calls the default procedure member.
    virtual LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Creation steps.
    // Child number, registry key, icon and cursor defaults, dock kind and
    // idle flag.
    virtual bool PreCreate(TQWin32WindowCreateInfo* info);
    virtual bool PostCreate(TQWin32WindowCreateInfo* info);
    virtual void AfterShow();
    // False keeps the window (Destroy answers false).
    virtual bool QueryDestroy();
    // After WM_DESTROY: gives the child number back to the parent and
    // destroys the owned accelerators. Overrides end with the same steps.
    virtual void OnPostDestroy();
    // Derives the class name and registers the class.
    virtual bool Regist(TQWin32WindowCreateInfo* info);
    virtual void Unregist();
    // Takes an existing window.
    virtual bool Create(HWND hwnd, TQWin32Window* parentWindow);
    // Makes the window with CreateWindowExW.
    virtual bool Create(TQWin32WindowCreateInfo* info);
    // Places this window inside its parent's layout area (docked kinds).
    virtual void FitToParent(WPARAM wParam, LPARAM lParam);

    // ---- non-virtual operations -------------------------------------------

    // Removes the first hook registration with both values equal
    // (registration appends to `hooks` directly).
    void RemoveHook(TQWin32WindowProcFunction function, void* context);
    // Removes the first equal entry from the docked children.
    void RemoveDockedWindow(TQWin32Window* window);
    // Refreshes window rectangle, client rectangle, client and non-client
    // sizes; false (nothing changed) while the client area has no height.
    bool UpdateGeometry();
    // Shrinks the layout rectangle by one docked sibling (own handle none:
    // this window's; kind filter below 0: this window's dock kind).
    void ClipLayoutRect(HWND sibling, HWND own, int32_t kindFilter);
    // True when the message was consumed as a dialog message (modeless
    // dialogs and plain dialog handles of this window).
    bool PreTranslateMessage(MSG* message);
    // Sets every member to its initial value (the instance too: 0).
    void ResetMembers();

    // The object kept in a window's GWLP_USERDATA slot, or none. Create
    // marks the window with a property of the same value: a window whose
    // user data is not marked so (a dialog or control that uses its user
    // data for itself) names no object.
    static TQWin32Window* FromHandle(HWND hwnd);

    // ---- members ------------------------------------------------------------

    HINSTANCE instance;
    HWND handle;
    bool hasMenu;
    HACCEL acceleratorTable;
    HACCEL ownedAcceleratorTable;
    bool acceleratorsEnabled;
    // Key below HKEY_CURRENT_USER; set before creation to keep it.
    TQString registryKey;
    bool classRegistered;
    TQWideString className;
    int32_t childNumber;
    int32_t nextChildNumber;
    int32_t dockKind;
    bool idleLoop;
    bool active;
    bool inSizeMove;
    bool moved;
    bool sized;
    bool minimized;
    bool maximized;
    // In the parent's client coordinates: the area a docked child may take.
    RECT layoutRect;
    // Screen coordinates.
    RECT windowRect;
    RECT clientRect;
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t nonClientWidth;
    int32_t nonClientHeight;
    // Window edge minus client edge: left and top are negative for a framed
    // window, right and bottom positive.
    RECT frameInsets;
    int32_t minWidth;
    int32_t minHeight;
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t widthStep;
    int32_t heightStep;
    int32_t enableCount;
    TQString applicationName;
    TQWin32Window* parent;
    WNDPROC defaultProc;
    TQArray<TQWin32WindowProcReg> hooks;
    TQArray<TQWin32Window*> ownedWindows;
    TQArray<TQWin32Window*> dockedChildren;
    TQArray<TQWin32Window*> modelessDialogs;
    TQArray<HWND> dialogHandles;
    TQArray<TQWin32IdleProcReg> idleProcs;
};

// The process-wide main window: the program sets it to its frame at start-up
// and clears it at the end. Owner of floating windows, keeper of the
// modeless-dialog and dialog-handle lists, the window modal boxes disable.
extern TQWin32Window* TQWin32MainWindow;

// The window procedure of every class the framework registers.
LRESULT CALLBACK TQWin32WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A plain dialog window that gets dialog-key handling in the main window's
// loop; nothing without a main window. Remove takes the first equal entry.
void AddDialogHandle(HWND dialog);
void RemoveDialogHandle(HWND dialog);

// What the message loop asks of a modeless dialog window in the
// modelessDialogs list: its current dialog handle, and whether it takes
// Enter and Escape as dialog keys. The dialog window class answers them.
HWND GetModelessDialogHandle(TQWin32Window* dialog);
bool ModelessDialogWantsKeys(TQWin32Window* dialog, int32_t keyCode);

// Milliseconds of a performance-counter count at the given frequency,
// without overflowing 64 bits; truncated to 32 bits.
int32_t CounterToMilliseconds(int64_t count, int64_t frequency);
