// The MDI frame: the control window whose control is the Windows MDI
// client, the frame of a multiple-document program.
//
// The frame owns two menus: the frame menu, shown while no document is
// active, and the document menu, shown while one is. Its first submenu (the
// frame menu's) and the document menu's Window submenu are where the MDI
// client lists the documents. The frame registers the class of its
// document windows, whose window procedure (TQWin32MDIChildProc) switches
// the menus when the first document is activated and when the last one is
// deactivated, and tells each document of its activation. Documents are
// made by CreateDocument and belong to their windows: a document's object
// is deleted when its window is destroyed.
//
// The frame's message loop (RunMessageLoop) translates MDI system keys,
// then dialog keys and accelerators; after it ends (unless it keeps them)
// both menus are destroyed. Commands the frame does not handle itself go to
// the active document first.
#pragma once

#include "win32/TQWin32ControlWindow.h"

// Frame commands answered by the MDI frame (the Window menu and New).
enum : int32_t {
    TQ_COMMAND_NEW_DOCUMENT = 32773,
    TQ_COMMAND_CLOSE_ALL = 32780,
    TQ_COMMAND_CASCADE = 32783,
    TQ_COMMAND_TILE = 32784,
    TQ_COMMAND_ARRANGE_ICONS = 32785,
    TQ_COMMAND_PREVIOUS_WINDOW = 33253,
    TQ_COMMAND_NEXT_WINDOW = 33254,
};

// The creation parameters of an MDI frame.
class TQWin32MDIWindowCreateInfo : public TQWin32WindowCreateInfo {
public:
    TQWin32MDIWindowCreateInfo();
    ~TQWin32MDIWindowCreateInfo() override;

    LPCSTR frameMenuResource;      // loaded when frameMenu is 0
    HMENU frameMenu;               // used directly when not 0
    LPCSTR documentMenuResource;
    HMENU documentMenu;
    // Index of the Window submenu in the document menu; below 0 (the
    // default): item count - 2, at least 0.
    int32_t windowMenuPosition;
    TQWideString documentClassName;    // empty: "<frame class>_MDIChild"
    uint32_t documentClassStyle;       // CS_HREDRAW | CS_VREDRAW
    HICON documentIcon;                // 0: IDI_APPLICATION
    HICON documentSmallIcon;           // 0: the icon
    HCURSOR documentCursor;            // (HCURSOR)-1 (the default): IDC_ARROW
    HBRUSH documentBackground;         // COLOR_WINDOW + 1
    bool documentDoubleClicks;         // add CS_DBLCLKS
    int32_t firstDocumentId;           // 2000: id of the first document in the Window menu
};

// What CreateDocument makes. x, y, width and height are client values;
// 0x80000000 (CW_USEDEFAULT) leaves the choice to the MDI client.
class TQWin32MDIDocumentCreateInfo {
public:
    TQWin32MDIDocumentCreateInfo();
    virtual ~TQWin32MDIDocumentCreateInfo();

    TQWin32Window* window;   // becomes the document; deleted when its window goes (or when creation fails)
    TQWideString title;
    uint32_t style;          // extra MDI child styles (WS_HSCROLL, WS_VSCROLL, WS_MAXIMIZE ...)
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class TQWin32MDIWindow : public TQWin32ControlWindow {
public:
    explicit TQWin32MDIWindow(HINSTANCE instance);
    // Resets the MDI members; the menus are not destroyed here (the loop
    // does it), the document class goes with its last window.
    ~TQWin32MDIWindow() override;

    // The document under a point of the frame, else as the base.
    TQWin32Window* WindowFromPoint(const POINT* point) override;
    // MDI system keys first, then dialog keys and accelerators; the idle
    // milliseconds are the tick count. Unless keepMenus, both menus are
    // destroyed after the loop.
    int32_t RunMessageLoop(bool keepMenus) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnActivateApp(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // DefFrameProcW once the MDI client exists.
    LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Needs a TQWin32MDIWindowCreateInfo with both menus.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // Closes every document; false at the first one that refuses.
    bool QueryDestroy() override;
    // Takes the current menu off the window, so that the destruction of the
    // window leaves both menus to the end of the loop.
    void OnPostDestroy() override;
    // The frame class, then the document class.
    bool Regist(TQWin32WindowCreateInfo* info) override;
    void Unregist() override;

    // The MDI client: class "MDICLIENT" listing the documents in the frame
    // window menu, numbered from the first document id.
    TQWin32ControlCreateInfo* CreateClient(TQWin32WindowCreateInfo* info) override;

    // ---- virtual operations appended, in slot order ----------------------
    // All of them do nothing without an MDI client.

    virtual void NextDocument();
    virtual void PreviousDocument();
    // The commands 32783 and 32784 call these (the client's own cascade and
    // tile unless a frame arranges its documents itself).
    virtual void Cascade();
    virtual void Tile();
    virtual void ArrangeIcons();
    // Answers the previous value.
    virtual bool EnableMDISysAccel(bool on);
    // The document menu while a document is active, else the frame menu.
    virtual void OnMenuChange(bool documentActive);
    // What CreateDocument makes when it is given nothing (owned by the
    // caller): a plain window titled "Document" at default positions.
    virtual TQWin32MDIDocumentCreateInfo* NewDocumentInfo();

    // ---- non-virtual operations -------------------------------------------

    // Makes a document from the info (none: NewDocumentInfo), which it
    // deletes. A document opens maximized when the active one is. Answers
    // the document's window object, or none (the object is deleted then).
    TQWin32Window* CreateDocument(TQWin32MDIDocumentCreateInfo* info);
    // The active document's framework object, or none.
    TQWin32Window* GetActiveDocument();
    // The handle of the active document, or 0.
    HWND GetActiveDocumentHandle();
    // Asks every document to close, in the MDI client's order; stops at the
    // first that refuses (false) and leaves it and the later ones open.
    bool CloseAllDocuments();

    // ---- members ------------------------------------------------------------

    HMENU frameMenu;
    HMENU frameWindowMenu;
    HMENU documentMenu;
    HMENU documentWindowMenu;
    bool documentClassRegistered;
    TQWideString documentClassName;
    int32_t firstDocumentId;
    CLIENTCREATESTRUCT clientCreate;
    bool mdiSysAccel;
};

// The window procedure of the document class.
LRESULT CALLBACK TQWin32MDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
