// The text editor object: binding to the owner, focus, the caret, redrawing
// and drawing the glyphs and marks; the input method over imm32.
#include "win32/TQWin32Ime.h"

#include <math.h>

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32ImeFont.h"
#include "win32/TQWin32Ime_p.h"
#include "win32/TQWin32Window.h"

namespace G = Gdiplus::DllExports;
using tqime::CeilToInt;
using tqime::FloorToInt;
using tqime::Step;

// ---------------------------------------------------------------------------
// The input method over imm32

TQWin32ImeInput::~TQWin32ImeInput() {}

// A context obtained here goes back through ReleaseContext with the same window, as OnSetFocus and
// OnKillFocus do once they have finished with it.
HIMC TQWin32ImeInput::GetContext(HWND window)
{
    return ImmGetContext(window);
}

void TQWin32ImeInput::ReleaseContext(HWND window, HIMC context)
{
    ImmReleaseContext(window, context);
}

LONG TQWin32ImeInput::GetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bytes)
{
    // For text the answer counts bytes, not UTF-16 units, and a negative answer is an error code.
    return ImmGetCompositionStringW(context, index, buffer, bytes);
}

void TQWin32ImeInput::CancelComposition(HIMC context)
{
    // CPS_CANCEL throws the unfinished text away instead of committing it as a result.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

bool TQWin32ImeInput::GetOpenStatus(HIMC context)
{
    return ImmGetOpenStatus(context) != FALSE;
}

void TQWin32ImeInput::SetOpenStatus(HIMC context, bool open)
{
    ImmSetOpenStatus(context, open ? TRUE : FALSE);
}

void TQWin32ImeInput::SetCandidateWindow(HIMC context, CANDIDATEFORM* form)
{
    ImmSetCandidateWindow(context, form);
}

TQWin32ImeInput* TQWin32ImeInput::GetSystem()
{
    // One instance made at the first call serves all editors, which point to it without owning it.
    static TQWin32ImeInput system;
    return &system;
}

// ---------------------------------------------------------------------------
// Object and binding

namespace {

// The context is the editor that registered the hook. RemoveHook is given the same pair of
// function and editor, so both must stay as they were when the hook was added.
int32_t ImeHookProcedure(void* context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!context) return -1;
    return static_cast<TQWin32Ime*>(context)->HandleMessage(hwnd, message, wParam, lParam);
}

} // namespace

TQWin32Ime::TQWin32Ime(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget, int32_t, int32_t)
    : owner(nullptr),
      target(nullptr),
      active(false),
      currentData(&ownData),
      imeOpenState(false),
      composing(false),
      attributeCount(0),
      compositionCursor(0),
      savedAcceleratorState(false),
      input(TQWin32ImeInput::GetSystem())
{
    // Without an owner window nothing is bound here, and the fallback to the main window in
    // Initialize is not reached.
    if (ownerWindow) Initialize(ownerWindow, drawTarget);
}

TQWin32Ime::~TQWin32Ime()
{
    Release();
}

bool TQWin32Ime::Initialize(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget)
{
    // The hook leaves the old window first, so an editor bound again does not go on receiving that
    // window's messages. If a later step fails, the editor stays without an owner.
    if (owner) {
        owner->RemoveHook(ImeHookProcedure, this);
        owner = nullptr;
    }
    TQWin32Window* window = ownerWindow ? ownerWindow : TQWin32MainWindow;
    if (!window || !window->handle) {
        WriteLog("[TQWin32Ime::Initialize]オーナーウィンドウが指定されてない。\n");
        return false;
    }
    target = drawTarget;
    const TQWin32WindowProcReg hook = {ImeHookProcedure, this};
    if (window->hooks.Add(hook) < 0) return false;
    // The owner is set only once the hook is in place; when the hook cannot be added, the editor
    // remains unbound and its drawing and focus methods return early.
    owner = window;
    if (currentData) {
        currentData->pendingArea = VMRect();
        currentData->position = VMPoint(0, 0);
    }
    Layout();
    return true;
}

// Binds without a hook, so no window messages arrive through it, and without demanding a window
// handle. Unlike Initialize it has no fallback: a null owner fails.
bool TQWin32Ime::InitializeForDrawing(TQWin32Window* ownerWindow, TQWin32DIB* drawTarget)
{
    if (owner) {
        owner->RemoveHook(ImeHookProcedure, this);
        owner = nullptr;
    }
    if (!ownerWindow) return false;
    target = drawTarget;
    owner = ownerWindow;
    if (currentData) {
        // Areas drawn under the earlier binding mean nothing on the new target, so the next Redraw
        // must not clear them.
        currentData->pendingArea = VMRect();
        currentData->position = VMPoint(0, 0);
    }
    Layout();
    return true;
}

void TQWin32Ime::Release()
{
    ownData.Clear();
    compositionString = TQWideString();
    compositionRecords.Clear();
    attributes.Clear();
    attributeCount = 0;
    clauseOffsets.Clear();
    compositionCursor = 0;
    composing = false;
    // The hook comes off while the owner is still known; otherwise the window would keep calling
    // an editor that may be about to be destroyed.
    if (owner) owner->RemoveHook(ImeHookProcedure, this);
    owner = nullptr;
    active = false;
}

// More than a test: it also repairs the positions that UpdateCaret and Draw rely on. With a text
// of length 5, a caret of 9 becomes 5, while an anchor of 7 becomes -1, which drops the selection
// instead of shortening it.
bool TQWin32Ime::IsUsable()
{
    if (!owner || !currentData) return false;
    TQWin32ImeData& data = *currentData;
    if (!data.HasMatchingRecords()) return false;
    const int32_t length = data.text.GetLength();
    if (data.caret < 0) data.caret = 0;
    if (data.caret > length) data.caret = length;
    if (data.anchor < -1 || data.anchor > length) data.anchor = -1;
    return true;
}

intptr_t TQWin32Ime::Notify(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    // Without an owner the answer is 0, the same answer that makes Redraw carry out its own
    // clearing and invalidating.
    return owner ? owner->OnImeNotify(code, a, b, c, d) : 0;
}

bool TQWin32Ime::ClearAnchor()
{
    if (!currentData || currentData->anchor == -1) return false;
    currentData->anchor = -1;
    Notify(kImeNotifySelection);
    return true;
}

bool TQWin32Ime::HasSelection() const
{
    // An anchor equal to the caret is set but encloses nothing, so it does not count as a
    // selection.
    return currentData && currentData->anchor != -1 && currentData->anchor != currentData->caret;
}

// Leaves the composing flag to the caller; OnKillFocus clears it before coming here.
void TQWin32Ime::ResetComposition()
{
    compositionString = TQWideString();
    compositionRecords.Clear();
    compositionCursor = 0;
    compositionArea = VMRect();
    targetClauseArea = VMRect();
}

VMRect TQWin32Ime::ClippedBounds() const
{
    if (!currentData || currentData->bounds.IsEmpty()) return VMRect();
    VMRect r = currentData->bounds;
    // On a 100 x 100 target, bounds of (-4, 10, 50, 130) become (0, 10, 50, 100). Without a target
    // the bounds are returned unclipped.
    if (target) {
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
        if (r.right > target->GetWidth()) r.right = target->GetWidth();
        if (r.bottom > target->GetHeight()) r.bottom = target->GetHeight();
    }
    return r.IsEmpty() ? VMRect() : r;
}

// ---------------------------------------------------------------------------
// Focus

void TQWin32Ime::OnSetFocus()
{
    // An editor bound for drawing only (no window) never takes the keys.
    if (!owner || !owner->handle || !currentData || active) return;
    // There may be no input context; the caret and accelerator steps below still run. When there
    // is one, a leftover composition is cancelled before this editor's remembered open state is
    // put in force.
    HIMC context = input->GetContext(owner->handle);
    if (context) {
        input->CancelComposition(context);
        input->SetOpenStatus(context, imeOpenState);
        input->ReleaseContext(owner->handle, context);
    }
    if (currentData->vertical) {
        Notify(kImeNotifyCaretCreate, 16, 1);
    } else {
        Notify(kImeNotifyCaretCreate, 1, 16);
    }
    UpdateCaret();
    Notify(kImeNotifyCaretShow);
    // The answer is kept for OnKillFocus to hand back. The active test at the top matters here: a
    // second run would overwrite the saved state with the one set by this call.
    if (TQWin32MainWindow) savedAcceleratorState = TQWin32MainWindow->EnableAccelerators(false);
    active = true;
}

void TQWin32Ime::OnKillFocus()
{
    if (!active || !owner || !currentData) return;
    active = false;
    Notify(kImeNotifyCaretHide);
    HIMC context = input->GetContext(owner->handle);
    // Remembered because composing is cleared below, while the new layout and redraw have to wait
    // until the caret is gone and the context is released.
    const bool cancelled = composing;
    if (composing) {
        if (context) input->CancelComposition(context);
        composing = false;
        ResetComposition();
    }
    Notify(kImeNotifyCaretDestroy);
    if (context) {
        // Read before the input method is closed, or the next OnSetFocus would always restore a
        // closed state.
        imeOpenState = input->GetOpenStatus(context);
        input->SetOpenStatus(context, false);
        input->ReleaseContext(owner->handle, context);
    }
    if (TQWin32MainWindow) TQWin32MainWindow->EnableAccelerators(savedAcceleratorState);
    if (cancelled) {
        // The last layout still had room for the cancelled composition, so the text is laid out
        // again before it is drawn.
        Layout();
        Redraw(0, 0);
    }
}

// ---------------------------------------------------------------------------
// Caret

void TQWin32Ime::UpdateCaret()
{
    if (!IsUsable()) return;
    TQWin32ImeData& data = *currentData;
    Notify(kImeNotifyCaretHide);
    const int32_t composition = tqime::CompositionLength(*this);
    // The composition is laid out at the caret, so its own cursor is added to the caret position.
    // With caret 3 and cursor 2 in a composition of 4, k is 5. The cursor is first held to 0
    // through the composition's length.
    int32_t cursor = composing ? compositionCursor : 0;
    if (cursor < 0) cursor = 0;
    if (cursor > composition) cursor = composition;
    const int32_t k = data.caret + cursor;

    // The step that ends at k.
    TQArray<Step> steps;
    tqime::BuildSteps(*this, steps);
    // Searched by index because a step can cover more than one unit: with steps at 0, 1 and 3 and
    // k = 3, the step at 1 is the one wanted. When none lies before k, the caret stands at the
    // text's origin.
    const Step* before = nullptr;
    for (int32_t i = 0; i < steps.GetCount(); ++i) {
        if (steps[i].index >= k) break;
        before = &steps[i];
    }
    VMPoint point = data.position;
    if (before) {
        const TQWin32ImeStatus& r = *before->record;
        const bool lineBreak = before->chars[0] == 13;
        // After a line break the caret goes to the start of the next line, which lies below in
        // horizontal text and 16 pixels to the left in vertical text. Otherwise it follows the
        // glyph and is aligned by the font's descent or ascent: glyphY 10, glyphHeight 20 and
        // descent 4 put its top at 30 - 4 - 16 = 10.
        if (!data.vertical) {
            point = lineBreak ? VMPoint(data.position.x, r.box.bottom)
                              : VMPoint(r.box.right, FloorToInt(double(r.glyphY) + r.glyphHeight) - r.descent - 16);
        } else {
            point = lineBreak ? VMPoint(r.box.left - 16, data.position.y)
                              : VMPoint(FloorToInt(double(r.glyphX) + r.glyphWidth) - r.ascent, r.box.bottom + 1);
        }
    }
    Notify(kImeNotifyCaretMove, point.x, point.y);
    Notify(kImeNotifyCaretShow);
}

// ---------------------------------------------------------------------------
// Redrawing and drawing

void TQWin32Ime::Redraw(int32_t flag, int32_t value)
{
    if (!owner || !currentData) return;
    TQWin32ImeData& data = *currentData;
    VMRect area = ClippedBounds();
    // The pending area holds what earlier drawings covered. Joining it to the present bounds
    // erases the remains of text that has become shorter or moved.
    if (!data.pendingArea.IsEmpty()) {
        area.Union(data.pendingArea);
        data.pendingArea = VMRect();
    }
    if (target) {
        // An answer of 0 leaves the clearing to this method. The owner may then write a fill value
        // through the pointer; if it does not, the fill is all bits set.
        if (Notify(kImeNotifyClear, reinterpret_cast<intptr_t>(&area)) == 0) {
            int32_t fill = -1;
            Notify(kImeNotifyFillValue, reinterpret_cast<intptr_t>(&fill));
            if (!area.IsEmpty())
                target->FillRect(area.left, area.top, area.right - area.left, area.bottom - area.top,
                                 static_cast<uint32_t>(fill));
        }
        Draw(target->GetDC());
    }
    if (!area.IsEmpty()) {
        // The owner can take over the display by answering nonzero; otherwise the area is
        // invalidated. Without a target nothing has been drawn by this point, and this is the only
        // step that runs.
        if (Notify(kImeNotifyRedraw, value, reinterpret_cast<intptr_t>(&area), flag) == 0) {
            const RECT rect = {area.left, area.top, area.right, area.bottom};
            owner->Invalidate(&rect);
        }
    }
}

void TQWin32Ime::Refresh(int32_t flag, int32_t value)
{
    // Forgets the earlier area, so only the new bounds are cleared and redrawn. A caller that
    // needs the old place erased calls Layout and Redraw instead, as OnKillFocus does.
    if (currentData) currentData->pendingArea = VMRect();
    Layout();
    Redraw(flag, value);
}

namespace {

// GDI+ objects of one drawing.
struct DrawContext {
    // The pointers start null so that the destructor deletes just what was created, the graphics
    // object last.
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpSolidFill* brush = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;

    ~DrawContext()
    {
        if (format) G::GdipDeleteStringFormat(format);
        if (brush) G::GdipDeleteBrush(brush);
        if (graphics) G::GdipDeleteGraphics(graphics);
    }
};

} // namespace

// Works in passes: glyphs first, then selection boxes, then composition clauses. Glyphs are drawn
// in white whatever their colour; the owner receives each glyph's pixel rectangle with the
// record's colour and the anti-aliasing flag. The marks are likewise left to the owner through
// notifications.
void TQWin32Ime::Draw(HDC dc)
{
    if (!IsUsable() || !dc) return;
    TQWin32ImeData& data = *currentData;
    if (data.bounds.IsEmpty()) return;
    const bool vertical = data.vertical != 0;

    TQArray<Step> steps;
    if (!tqime::BuildSteps(*this, steps)) return;

    DrawContext c;
    G::GdipCreateFromHDC(dc, &c.graphics);
    // The DC belongs to the caller, so its background mode is put back after the glyphs.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    G::GdipCreateSolidFill(0xFFFFFFFFu, &c.brush);
    G::GdipCreateStringFormat(vertical ? 0x4002 : 0x4000, LANG_NEUTRAL, &c.format);
    if (c.format) {
        G::GdipSetStringFormatAlign(c.format, Gdiplus::StringAlignmentNear);
        G::GdipSetStringFormatLineAlign(c.format, Gdiplus::StringAlignmentNear);
    }

    // The selection in the laid-out sequence: a running composition stands
    // between caret and anchor when the anchor lies after the caret.
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    if (data.anchor != -1) {
        selectionStart = data.anchor < data.caret ? data.anchor : data.caret;
        selectionEnd = data.anchor < data.caret ? data.caret : data.anchor;
        // With caret 5, anchor 8 and a composition of 3, the selected characters move from 5..8 to
        // 8..11 in the sequence. With the anchor at 2 the range 2..5 lies before the composition
        // and stays.
        if (composing && data.anchor > data.caret) {
            selectionStart += tqime::CompositionLength(*this);
            selectionEnd += tqime::CompositionLength(*this);
        }
    }

    {
        tqime::FontSwitch fonts(dc, c.graphics);
        for (int32_t k = 0; k < steps.GetCount(); ++k) {
            const Step& step = steps[k];
            const TQWin32ImeStatus& r = *step.record;
            fonts.Select(r.font);
            // Line breaks and tabs have records but no picture. They are skipped here, yet still
            // get a box in the selection pass below.
            if (step.chars[0] == 13 || step.chars[0] == 9) continue;
            // Rounded outward so that no partly covered pixel is lost: glyphX 10.4 with width 12.3
            // gives 10 to 23.
            VMRect pixels(FloorToInt(r.glyphX), FloorToInt(r.glyphY), CeilToInt(double(r.glyphX) + r.glyphWidth),
                          CeilToInt(double(r.glyphY) + r.glyphHeight));
            if (target) target->FillRect(pixels.left, pixels.top, pixels.right - pixels.left,
                                         pixels.bottom - pixels.top, 0);
            // The font is made from the DC alone, so the record's font has to be selected first.
            Gdiplus::GpFont* font = tqime::CreateCharacterFont(dc);
            if (font && c.brush) {
                const Gdiplus::RectF rect(r.glyphX, r.glyphY, r.glyphWidth, r.glyphHeight);
                G::GdipDrawString(c.graphics, step.chars, step.units, font, &rect, c.format, c.brush);
            }
            if (font) G::GdipDeleteFont(font);
            Notify(kImeNotifyGlyph, reinterpret_cast<intptr_t>(&pixels), intptr_t(r.color),
                   fonts.IsAntiAliased() ? 1 : 0);
        }
        fonts.End();
    }
    SetBkMode(dc, previousMode);

    if (selectionEnd > selectionStart) {
        // A separate pass, because a neighbouring glyph's background fill could otherwise wipe out
        // part of a mark already made.
        for (int32_t k = 0; k < steps.GetCount(); ++k) {
            if (steps[k].index < selectionStart || steps[k].index >= selectionEnd) continue;
            VMRect box = steps[k].record->box;
            Notify(kImeNotifySelectedBox, reinterpret_cast<intptr_t>(&box));
        }
    }

    const int32_t composition = tqime::CompositionLength(*this);
    // The clause code indexes the records by composition position, so it runs only when there is
    // exactly one record for each position.
    if (composing && composition > 0 && compositionRecords.GetCount() == composition) {
        compositionArea = VMRect();
        targetClauseArea = VMRect();
        const TQWin32ImeStatus* C = compositionRecords.GetData();
        VMPoint start;
        if (!vertical) {
            // Horizontal marks run along the glyph's bottom pixel row (glyphY 10, height 20: y =
            // 29); vertical marks run down its rightmost column.
            start = VMPoint(FloorToInt(C[0].glyphX), FloorToInt(double(C[0].glyphY) + C[0].glyphHeight - 1));
        } else {
            start = VMPoint(FloorToInt(double(C[0].glyphX) + C[0].glyphWidth - 1), C[0].box.top);
        }
        VMRect clause(FloorToInt(C[0].glyphX), FloorToInt(C[0].glyphY),
                      FloorToInt(double(C[0].glyphX) + C[0].glyphWidth + 1),
                      FloorToInt(double(C[0].glyphY) + C[0].glyphHeight + 1));
        const int32_t clauses = clauseOffsets.GetCount();
        // Offsets are boundaries, one more than there are clauses: 0, 2, 5 describes positions
        // 0..1 and 2..4.
        for (int32_t i = 0; i + 1 < clauses; ++i) {
            const uint32_t first = clauseOffsets[i];
            const uint32_t next = clauseOffsets[i + 1];
            // Offsets come from outside this method, so marking stops at the first clause that has
            // no attribute, is empty or runs past the composition.
            if (first >= uint32_t(attributeCount) || first >= uint32_t(attributes.GetCount())) break;
            if (next <= first || next > uint32_t(composition)) break;
            const int32_t e = int32_t(next) - 1;
            const uint8_t attribute = attributes[int32_t(first)];
            // The clause's first attribute decides for the whole clause. Kind 1 marks the target
            // clause, whose rectangle is also gathered in targetClauseArea.
            const int32_t kind = attribute == 0 ? 0 : (attribute == 1 ? 1 : 2);
            VMPoint end;
            if (!vertical) {
                // The mark stops a pixel short, leaving a gap between neighbours: for a glyph edge
                // at 40 it ends at 38 and the next clause starts at 39.
                end = VMPoint(FloorToInt(double(C[e].glyphX) + C[e].glyphWidth - 1) - 1, start.y);
                clause.right = FloorToInt(double(C[e].glyphX) + C[e].glyphWidth);
            } else {
                end = VMPoint(start.x, C[e].box.bottom);
                clause.bottom = FloorToInt(double(C[e].glyphY) + C[e].glyphHeight);
            }
            if (kind == 1) targetClauseArea.Union(clause);
            if (!clause.IsEmpty()) compositionArea.Union(clause);
            Notify(kImeNotifyClause, reinterpret_cast<intptr_t>(&start), reinterpret_cast<intptr_t>(&end), kind,
                   vertical ? 1 : 0);
            if (!vertical) {
                start.x = end.x + 1;
                clause.left = clause.right + 1;
            } else {
                start.y = end.y + 1;
                clause.top = clause.bottom + 1;
            }
        }
    }

    // Kept for the next Redraw, which must erase what was drawn here. Redraw empties the area
    // before it calls Draw, whereas repeated direct calls add up.
    data.pendingArea.Union(ClippedBounds());
}
