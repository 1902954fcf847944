// TQWin32Ime: the framework's in-place text editor with inline input-method
// composition.
//
// The editor is not a window. It hooks its owner window's messages (the
// owner's hook list) and, while it is active, takes the keyboard and
// input-method messages: caret movement and selection, insertion and
// deletion that keep every character's font and colour, inline
// composition, clipboard text, style changes of the selection and the
// one-pixel nudging of characters. It lays out its current text data
// (TQImeData.h) with GDI+ and draws the glyphs in white into an off-screen
// target. Everything else that is visible is the owner's business, reached
// through one virtual hook, TQWin32Window::OnImeNotify (code, a, b, c, d);
// the codes are the kImeNotify constants below.
//
// Life: unbound (no owner) -> bound (Initialize; the hook is registered) ->
// active while it has focus (OnSetFocus .. OnKillFocus) -> composing within
// an active period while the input method composes. Losing focus cancels a
// composition. The owner may point currentData at its own data (or at none,
// which makes every operation a no-op) and replace target at any time;
// before switching the data it ends the focus and starts it again after.
//
// Data the editor works on must keep one character record per code unit;
// the editor checks this on entry and leaves data that breaks it alone.
// Caret and anchor are brought into the text before they are used.
//
// The input method is reached through TQWin32ImeInput, so that tests can
// script composition strings, attributes and clauses.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

#include <imm.h>

#include "core/containers/TQArray.h"
#include "core/text/TQWideString.h"
#include "core/vm/VMIntSeq.h"
#include "win32/TQImeData.h"

class TQWin32DIB;
class TQWin32Window;

// Owner codes of TQWin32Window::OnImeNotify. Rectangles and points are
// passed as pointers to VMRect and VMPoint (valid during the call); codes
// without arguments pass zeros.
enum : int32_t {
    // a: the caller's value, b: VMRect* area, c: the caller's flag. Non-zero
    // answer: dealt with; 0: the editor invalidates the area.
    kImeNotifyRedraw = 0,
    kImeNotifyInserted = 1,
    kImeNotifyRemoved = 2,
    kImeNotifySelection = 3,
    kImeNotifyEscape = 4,
    // Answer: the TQWin32FontObject* of new text, or 0.
    kImeNotifyDefaultFont = 5,
    // Answer: the COLORREF of new text.
    kImeNotifyDefaultColor = 6,
    // a: VMRect* area about to be drawn. Non-zero: the owner cleared it.
    kImeNotifyClear = 7,
    // a: int32_t* fill value, preset to -1.
    kImeNotifyFillValue = 8,
    // a: VMRect* pixel box, b: colour, c: anti-aliased (0 or 1).
    kImeNotifyGlyph = 10,
    // a: VMRect* character box.
    kImeNotifySelectedBox = 11,
    // a: VMPoint* start, b: VMPoint* end, c: kind (0 input, 1 target being
    // converted, 2 other), d: vertical (0 or 1).
    kImeNotifyClause = 12,
    // a: width, b: height.
    kImeNotifyCaretCreate = 13,
    kImeNotifyCaretDestroy = 14,
    kImeNotifyCaretShow = 15,
    kImeNotifyCaretHide = 16,
    // a: x, b: y in layout coordinates.
    kImeNotifyCaretMove = 17,
    // a: RECT* in layout coordinates, converted in place to the owner's
    // client coordinates.
    kImeNotifyCandidate = 18,
};

// The input method calls of the editor. The base class calls imm32; tests
// derive from it to script what the input method answers.
class TQWin32ImeInput {
public:
    virtual ~TQWin32ImeInput();
    virtual HIMC GetContext(HWND window);
    virtual void ReleaseContext(HWND window, HIMC context);
    // ImmGetCompositionStringW: the item's size in bytes with no buffer,
    // else the bytes copied; negative on error.
    virtual LONG GetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bytes);
    // ImmNotifyIME (NI_COMPOSITIONSTR, CPS_CANCEL).
    virtual void CancelComposition(HIMC context);
    virtual bool GetOpenStatus(HIMC context);
    virtual void SetOpenStatus(HIMC context, bool open);
    virtual void SetCandidateWindow(HIMC context, CANDIDATEFORM* form);

    // The shared instance over imm32.
    static TQWin32ImeInput* GetSystem();
};

// The text of a CF_UNICODETEXT block of blockBytes bytes: its units up to
// the first zero or to the end of the block, whichever comes first (a block
// from another program need not hold a zero), without line feeds, so that
// CR LF becomes CR and a lone LF goes. Empty when memory runs out.
TQWideString ImeTextFromClipboard(const WCHAR* units, size_t blockBytes);

class TQWin32Ime {
public:
    // Every field cleared, the current data the own data; with an owner,
    // Initialize (owner, target). The two integers are not used.
    TQWin32Ime(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget, int32_t unused1, int32_t unused2);
    TQWin32Ime(const TQWin32Ime&) = delete;
    TQWin32Ime& operator=(const TQWin32Ime&) = delete;

    // ---- virtual operations, in slot order --------------------------------

    // Release.
    virtual ~TQWin32Ime();
    // The owner's messages while the editor is bound: 0 handled (the
    // owner's dispatch stops), -1 otherwise (TQWin32ImeEdit.cpp).
    virtual int32_t HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- object, focus, caret, drawing (TQWin32Ime.cpp) -------------------

    // Binds the editor to the owner (none: the program's main window) and
    // the target (may be none), registers the hook and lays out. False, and
    // nothing bound, without a usable owner window. Binding again first
    // leaves the previous owner.
    bool Initialize(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget);
    // Binds the editor to an owner that has no window (a document of a batch
    // run, a document never shown) for layout and drawing only: no hook is
    // registered, so the editor takes no messages, and it never takes the
    // focus; it measures on the screen's device context and still tells the
    // owner everything it draws. False without an owner.
    bool InitializeForDrawing(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget);
    // Clears the own data and the composition, removes the hook; the editor
    // is unbound afterwards.
    void Release();
    void OnSetFocus();
    void OnKillFocus();
    // Places the caret after the character before it (owner codes 16, 17,
    // 15).
    void UpdateCaret();
    // Redraws the bounds and the area drawn last time (owner codes 7, 8, 0).
    void Redraw(int32_t flag, int32_t value);
    // Lays out and redraws, forgetting the area drawn last time.
    void Refresh(int32_t flag, int32_t value);
    // Draws the glyphs in white into the context, then the selection and
    // clause marks through the owner.
    void Draw(HDC dc);

    // ---- layout (TQWin32ImeLayout.cpp) ------------------------------------

    void Layout();
    void LayoutVertical();

    // ---- editing (TQWin32ImeEdit.cpp) -------------------------------------

    // The pointer: places the caret (extend false) or moves the anchor
    // (extend true) to the character at the layout point; true on a hit.
    bool MoveCaretToPoint(int32_t x, int32_t y, bool extend);
    bool MoveCaretToPointVertical(int32_t x, int32_t y, bool extend);
    void CopySelection(bool cut);
    void Paste();
    // Colour and font of the selected characters (none: the default font).
    void SetSelectionStyle(TQWin32FontObject* font, uint32_t colour);
    // Inserts at the caret; record i comes from kept (when it has one) or is
    // the style at the caret. The caret does not move.
    void InsertText(const TQArray<TQWin32ImeStatus>* kept, const TQWideString& string);
    // Removes the selection (copies of its records appended to removed when
    // given) and answers its start.
    int32_t DeleteSelection(TQArray<TQWin32ImeStatus>* removed);
    // Remove the code point after / before the caret; answer its units.
    int32_t DeleteForward();
    int32_t DeleteBackward();
    // The record new text at the caret takes.
    TQWin32ImeStatus GetStyleAtCaret();
    void SelectAll();
    // Moves the selected characters (or the one after the caret) by a pixel.
    void NudgeSelection(float dx, float dy);
    void PlaceCandidateWindow();

    // ---- members --------------------------------------------------------------

    TQWin32Window* owner;
    TQWin32DIB* target;
    bool active;
    TQWin32ImeData ownData;
    TQWin32ImeData* currentData;
    bool imeOpenState;
    bool composing;
    TQWideString compositionString;
    int32_t attributeCount;             // bytes of the last attribute list
    TQArray<uint8_t> attributes;        // one per composition unit
    int32_t compositionCursor;
    TQArray<uint32_t> clauseOffsets;    // clause starts; the last is the length
    TQArray<TQWin32ImeStatus> compositionRecords;
    VMRect compositionArea;
    VMRect targetClauseArea;
    bool savedAcceleratorState;
    // The input method (not owned); GetSystem() unless a test sets another.
    TQWin32ImeInput* input;

private:
    // Owner and current data present, and the data keeps one record per
    // code unit; caret and anchor are brought into the text.
    bool IsUsable();
    intptr_t Notify(int32_t code, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0);
    // The anchor becomes -1 (owner code 3) when it was set; true then.
    bool ClearAnchor();
    bool HasSelection() const;
    void ResetComposition();
    // Bounds clipped to the target; empty when nothing remains.
    VMRect ClippedBounds() const;
    int32_t HandleKeyDown(WPARAM key);
    int32_t HandleChar(WPARAM wParam);
    int32_t HandleComposition(LPARAM flags);
    bool MoveCaretToHit(int32_t along, int32_t across, bool extend, bool vertical);
    void LayoutAs(bool vertical);
};
