// The layer panel's row item: drawing a row and hit-testing its parts.
#include "palettes/LayerDialog.h"

#include "core/text/TQWideString.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"

namespace {

// Paints one row of the layer list into the frame buffer and later tells which part of that row a
// point falls on. Draw takes the row's look from the panel's rows, paints from it and stores the
// rectangles of the boxes it painted. HitTest compares points with those stored rectangles, so it
// answers for the last drawing and finds no box before the first one.
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kBlack = 0xFF000000u;
const uint32_t kMarkGrey = 0xFF202020u;

// Row geometry, from the cell's left x (after the indent) and top y.
const int32_t kThumbnailLeft = 4;
const int32_t kThumbnailTop = 4;
// With inclusive edges the thumbnail area is 59 - 4 + 1 = 56 pixels wide and 43 - 4 + 1 = 40 high.
// The frames in Draw are written as plain numbers around it, so they have to change with these.
const int32_t kThumbnailRight = 59;   // inclusive clip
const int32_t kThumbnailBottom = 43;
const int32_t kVisibleBoxLeft = 66;
const int32_t kLockBoxLeft = 84;
const int32_t kBoxTop = 7;
const int32_t kBoxSize = 15;          // 66..80 and 7..21 inclusive
const int32_t kLayerTextLeft = 102;
// Sub-layer rows have no lock box, so their text starts where that box would stand.
const int32_t kSubLayerTextLeft = 84;

RECT NoBox()
{
    return RECT{-1, -1, -1, -1};
}

bool InBox(const RECT& box, int32_t x, int32_t y)
{
    // The test of left comes first because the edges are inclusive: the point (-1, -1) would
    // otherwise lie inside the rectangle of NoBox.
    return box.left >= 0 && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

COLORREF ToColorRef(uint32_t argb)
{
    // COLORREF keeps red in its low byte, the reverse of the ARGB words: 0xFF102030 becomes
    // 0x00302010, and alpha is dropped.
    return RGB((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu);
}

// One line of Shift-JIS text, vertically centred, without prefixes, in the
// rectangle (right and bottom exclusive); nothing for an empty rectangle.
void DrawRowText(HDC dc, const TQString& text, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!dc || right <= left || bottom <= top || text.IsEmpty()) return;
    TQWideString wide = TQWideString::FromAnsi(text.GetData(), text.GetLength());
    if (wide.IsEmpty()) return;
    RECT r = {left, top, right, bottom};
    // DT_NOPREFIX keeps an ampersand in a layer name from becoming an underline; DT_VCENTER takes
    // effect only with DT_SINGLELINE. Text too long for the rectangle is clipped at its right
    // edge.
    DrawTextW(dc, wide.GetData(), wide.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

LayerRowKeys KeyboardKeys()
{
    LayerRowKeys keys;
    // The high bit means the key is down; the low bit is only the toggle state and is masked out.
    keys.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    keys.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    keys.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    return keys;
}

} // namespace

PictureListItemLayer::PictureListItemLayer(LayerDialog* owner, int32_t index)
    : panel(owner), row(index), visibleBox(NoBox()), lockBox(NoBox()), drawnValid(false)
{
}

PictureListItemLayer::~PictureListItemLayer() {}

void PictureListItemLayer::Draw(TQWin32DialogItemPictureList*, TQWin32DIB32* frameBuffer, int32_t x, int32_t y,
                                int32_t cellWidth, int32_t cellHeight, int32_t)
{
    // Cleared before any early return, so a row that could not be drawn keeps no boxes from an
    // earlier place.
    visibleBox = NoBox();
    lockBox = NoBox();
    if (!panel || !frameBuffer) return;
    ++panel->rowsDrawn;
    const LayerPanelRows& rows = panel->CurrentRows();
    drawnValid = true;
    if (!drawn.Describe(rows, row, selected)) return;
    // The pixels drawn now are the ones the next refresh compares with.
    drawn.KeepThumbnail();

    if (drawn.tint != kLayerTintNone) {
        // Painted before x moves by the indent, so the tint covers the full cell on indented rows
        // too.
        frameBuffer->FillRect(x, y, cellWidth, cellHeight, MixLayerTint(DialogColorTable[0], DialogColorTable[4], drawn.tint));
    }
    // Taken before the indent is added, so texts end at the same edge in every row: with x 0,
    // width 200 and indent 16 the name still ends at 195.
    const int32_t right = x + cellWidth;   // the cell's right edge (exclusive)
    x += drawn.indent;
    if (cellWidth - drawn.indent < 0) return;
    const uint32_t textColour = DialogColorTable[selected ? 7 : 6];

    if (drawn.thumbnail) {
        const VMRect clip(x + kThumbnailLeft, y + kThumbnailTop, x + kThumbnailRight, y + kThumbnailBottom);
        drawn.thumbnail->BlitToArgb32(static_cast<uint32_t*>(frameBuffer->GetBits()), frameBuffer->GetWidth(),
                                      frameBuffer->GetHeight(), x + kThumbnailLeft, y + kThumbnailTop, &clip);
        if (selected) {
            // The selected frame lies one pixel further out, 2..61 instead of 3..60 across,
            // leaving a gap around the thumbnail at 4..59.
            frameBuffer->FrameRect(x + 2, y + 2, x + 61, y + 45, textColour);
        } else {
            frameBuffer->FrameRect(x + 3, y + 3, x + 60, y + 44, textColour);
        }
    }

    // The visibility box, with a tick when the object is shown.
    const int32_t vl = x + kVisibleBoxLeft;
    const int32_t bt = y + kBoxTop;
    frameBuffer->FillRect(vl, bt, kBoxSize, kBoxSize, kWhite);
    frameBuffer->FrameRect(vl, bt, vl + kBoxSize - 1, bt + kBoxSize - 1, kBlack);
    visibleBox = RECT{vl, bt, vl + kBoxSize - 1, bt + kBoxSize - 1};
    if (drawn.visible) {
        // Half of 15 is 7, so the centre is pixel 73 of the box 66..80, and the tick spans 69..77,
        // clear of the border. The black strokes come after the grey ones and lie partly over
        // them, which thickens the tick.
        const int32_t cx = vl + kBoxSize / 2;
        const int32_t cy = bt + kBoxSize / 2;
        frameBuffer->DrawLine(cx - 4, cy - 2, cx - 1, cy + 4, kMarkGrey, nullptr);
        frameBuffer->DrawLine(cx - 1, cy + 4, cx + 4, cy - 4, kMarkGrey, nullptr);
        frameBuffer->DrawLine(cx - 4, cy - 2, cx - 2, cy + 3, kBlack, nullptr);
        frameBuffer->DrawLine(cx - 2, cy + 3, cx + 4, cy - 4, kBlack, nullptr);
    }

    // The lock box of a layer row, with an X when the layer is locked.
    if (!drawn.subLayerRow) {
        const int32_t ll = x + kLockBoxLeft;
        const int32_t lr = ll + kBoxSize - 1;
        const int32_t lb = bt + kBoxSize - 1;
        frameBuffer->FillRect(ll, bt, kBoxSize, kBoxSize, kWhite);
        frameBuffer->FrameRect(ll, bt, lr, lb, kBlack);
        lockBox = RECT{ll, bt, lr, lb};
        if (drawn.locked) {
            frameBuffer->DrawLine(ll + 1, bt + 1, lr - 1, lb - 1, kMarkGrey, nullptr);
            frameBuffer->DrawLine(ll + 2, bt + 1, lr - 1, lb - 2, kBlack, nullptr);
            frameBuffer->DrawLine(lr - 1, bt + 1, ll + 1, lb - 1, kMarkGrey, nullptr);
            frameBuffer->DrawLine(lr - 2, bt + 1, ll + 1, lb - 2, kBlack, nullptr);
        }
    }

    // The texts: name, opacity and the kind of layer with its blend mode.
    HDC dc = frameBuffer->GetDC();
    // Without a device context the row goes without texts, but its boxes are already stored and
    // can be hit.
    if (!dc) return;
    HGDIOBJ previous = panel->rowFont ? SelectObject(dc, panel->rowFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(textColour));
    const int32_t tx = x + (drawn.subLayerRow ? kSubLayerTextLeft : kLayerTextLeft);
    DrawRowText(dc, drawn.name, tx, y + 6, right - 5, y + 21);
    TQString opacity;
    opacity.Format("%d%%", static_cast<int>(drawn.opacity));
    // The opacity gets 47 pixels and the kind starts at tx + 48, so a wide value is clipped
    // instead of running into it.
    DrawRowText(dc, opacity, tx, y + 26, tx + 47, y + 41);
    DrawRowText(dc, drawn.displayName, tx + 48, y + 26, right - 5, y + 41);
    // The former font goes back so that rowFont, which the panel owns, is not left selected in the
    // context.
    if (previous) SelectObject(dc, previous);
    // GDI may batch its calls, while other drawing here writes the bitmap's bits directly;
    // flushing makes the text land before the pixels are touched again.
    GdiFlush();
}

int32_t PictureListItemLayer::HitTest(TQWin32DialogItemPictureList*, int32_t x, int32_t y, int32_t, bool dragging,
                                      int32_t)
{
    if (!panel) return kLayerPartNone;
    const LayerPanelRows& rows = panel->CurrentRows();
    int32_t layer;
    int32_t subLayer;
    // The order matters: layer and subLayer have no value until RowToLayer succeeds, and only then
    // may GetLayerObject use them. A row whose object is gone counts as unmapped.
    const bool mapped = rows.HasDocument() && rows.RowToLayer(row, &layer, &subLayer) &&
                        rows.GetLayerObject(layer, subLayer) != nullptr;
    const LayerRowKeys keys = panel->keyReader ? panel->keyReader() : KeyboardKeys();
    return LayerRowPart(mapped, dragging, InBox(visibleBox, x, y), InBox(lockBox, x, y), keys);
}

bool PictureListItemLayer::CanSelect(TQWin32DialogItemPictureList*, int32_t part)
{
    return LayerRowCanSelect(part, selected);
}
