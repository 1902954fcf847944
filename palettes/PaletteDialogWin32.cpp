// The palette window (see PaletteDialog.h).
#include "palettes/PaletteDialog.h"

#include <new>

#include "core/TQLog.h"
#include "core/text/TQWideString.h"
#include "palettes/ColorDialog.h"
#include "palettes/PaletteHost.h"
#include "raster/surface/TQWin32DIB.h"
#include "resources/lists.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemText.h"

namespace {

// Connects the palette window's controls to the colour data and to the colour window. A click on
// an add button goes through OnCommand to a name prompt and then to AppendColor, which stores the
// colour before telling the base class. In the other direction, choosing a cell sends its colour
// to the colour window, and hovering puts its description in the text item. The overrides look
// entries up by tab and index and accept that none is found.
const TabbedListSetup kPaletteSetup = {
    IDC_PALETTE_LIST, IDR_MENU_PALETTE_TAB, IDR_MENU_PALETTE,
    IDM_PALETTE_TAB_RENAME, IDM_PALETTE_TAB_LEFT, IDM_PALETTE_TAB_RIGHT, IDM_PALETTE_TAB_DELETE,
    IDM_PALETTE_TAB_ADD, IDM_PALETTE_TAB_IMPORT, IDM_PALETTE_TAB_EXPORT, IDM_PALETTE_RENAME, IDM_PALETTE_DELETE,
    "Palette.dat", "パレットデータ", "pld", "変更するパレットの名前を入力してください", -1,
    kPaletteColorNameLimit, nullptr, nullptr,
};

const TabbedListWindowForm kPaletteWindow = {IDD_PALETTE, L"パレット", L"TQPalette%d",
                                              RECT{500, 420, 500 + 220, 420 + 220}};

const int32_t kCellSide = 16;
// Vertical bar, dragging, hover events.
const int32_t kListStyle = TQ_PLS_VSCROLL | TQ_PLS_DRAG_ITEMS | TQ_PLS_HOVER;
const int32_t kListNotify = TQ_PLN_CLICK | TQ_PLN_RIGHT_CLICK;

} // namespace

PaletteDialog::PaletteDialog(HINSTANCE instance, PaletteHost* paletteHost)
    : TabbedDataListDialog(instance, paletteHost, kPaletteSetup)
{
}

PaletteDialog::~PaletteDialog() {}

bool PaletteDialog::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    // Shared by every PaletteDialog and kept between calls; it goes to CreateListWindow together
    // with the form whose pattern holds "%d".
    static int32_t serial = 0;
    // A failed allocation leaves a null entry, which is passed on to CreateListWindow unchecked.
    // The count given there must match this array.
    TQWin32DialogItem* items[4] = {
        new (std::nothrow) TQWin32DialogItemPictureList(IDC_PALETTE_LIST, kCellSide, kCellSide, kListStyle,
                                                        kListNotify),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_PALETTE_ADD_ACTIVE, IDB_PALETTE_ADD_ACTIVE,
                                                         TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_PALETTE_ADD_OTHER, IDB_PALETTE_ADD_OTHER,
                                                         TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemStaticText(IDC_PALETTE_TEXT, false, "", TQ_ITEM_MOVE_DOWN | TQ_ITEM_STRETCH_RIGHT),
    };
    return CreateListWindow(kPaletteWindow, serial, items, 4, owner, rect, visible);
}

int32_t PaletteDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, the same high word a menu command has. Only the non-zero lParam, the
    // control's handle, tells a button click from a menu choice.
    if (ready && lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_PALETTE_ADD_ACTIVE || LOWORD(wParam) == IDC_PALETTE_ADD_OTHER) {
            AddFromColorWindow(LOWORD(wParam) == IDC_PALETTE_ADD_ACTIVE);
            return 0;
        }
    }
    return TabbedListDialog::OnCommand(hwnd, wParam, lParam);
}

void PaletteDialog::AddFromColorWindow(bool active)
{
    ColorDialog* colours = host->GetColorDialog();
    // Taken before the name prompt, so the colour added is the one current at the click. Without a
    // colour window it is 0, which data.AppendColor turns into opaque black.
    const uint32_t colour = !colours ? 0 : active ? colours->GetColor() : colours->GetBackColor();
    // The name entry answers nothing when cancelled: then nothing is added.
    const TQString name = host->AskName(this, nullptr, "名前を入力してください", -1, kPaletteColorNameLimit);
    if (name.IsEmpty()) return;
    RegisterPalette entry;
    entry.name = name;
    entry.colour = colour;
    AppendColor(entry, -1);
}

// The base class is told only after the data has accepted the colour, so it never gets the index
// of a failed append.
int32_t PaletteDialog::AppendColor(const RegisterPalette& colour, int32_t tab)
{
    tab = ResolveTab(tab);
    if (!ready || tab < 0) return -1;
    const int32_t index = data.AppendColor(tab, colour.name, colour.colour);
    if (index >= 0) OnEntryAppended(tab, index);
    return index;
}

// 0xFFFF9933 named "x" gives "#FF9933：x". Alpha is left out, and the digits are upper case here
// but lower case in the text file.
TQString PaletteDialog::DescribeColor(const RegisterPalette& colour)
{
    const uint32_t c = colour.colour;
    TQString text = FormatString("#%02X%02X%02X", static_cast<unsigned>((c >> 16) & 0xFF),
                                 static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>(c & 0xFF));
    if (!colour.name.IsEmpty()) {
        text.Append(TQString("："));
        text.Append(colour.name);
    }
    return text;
}

void PaletteDialog::DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x,
                              int32_t y, int32_t cellWidth, int32_t cellHeight)
{
    const RegisterPalette* colour = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    if (!colour || !frameBuffer) return;
    frameBuffer->FillRect(x, y, cellWidth, cellHeight, colour->colour | 0xFF000000u);
    // Drawn after the fill, which would otherwise cover it. FillRect takes a size but FrameRect
    // takes the far corner, hence the -1: a 16-pixel cell at x = 32 is framed from 32 to 47.
    if (selected) frameBuffer->FrameRect(x, y, x + cellWidth - 1, y + cellHeight - 1, 0xFF000000u);
}

void PaletteDialog::SetHoverText(const TQString& text)
{
    HWND control = dialogHandle ? GetDlgItem(dialogHandle, IDC_PALETTE_TEXT) : nullptr;
    if (!control) return;
    TQWideString wide = TQWideString::FromAnsi(text.GetData(), text.GetLength());
    // An empty text must still be set, since that is what clears the previous colour's
    // description.
    SetWindowTextW(control, wide.IsEmpty() ? L"" : wide.GetData());
}

int32_t PaletteDialog::OnOtherListEvent(int32_t kind, int32_t index)
{
    if (kind == 8) {  // the hovered cell changed
        // The event carries no tab, so the index is looked up in the tab shown. A negative index
        // or a missing entry gives an empty text.
        const RegisterPalette* colour = index >= 0 ? data.GetEntry(GetShownTab(), index) : nullptr;
        SetHoverText(colour ? DescribeColor(*colour) : TQString());
    }
    return 1;
}

void PaletteDialog::AddDefaultTabs()
{
    if (data.AddDefaultTab() < 0) WriteLog("[PaletteDialog::AddDefaultTabs]初期パレットを作成できません。\n");
}

void PaletteDialog::OnEntryChosen(int32_t tab, int32_t index)
{
    const RegisterPalette* colour = data.GetEntry(tab, index);
    ColorDialog* colours = host->GetColorDialog();
    // Does nothing when either the entry or the colour window is missing.
    if (colour && colours) colours->SetColor(colour->colour);
}

TQString PaletteDialog::GetEntryName(int32_t tab, int32_t index)
{
    const RegisterPalette* colour = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    // A missing entry and a nameless colour both give an empty string, so the caller cannot tell
    // them apart.
    return colour ? colour->name : TQString();
}

bool PaletteDialog::SetEntryName(int32_t tab, int32_t index, const TQString& name)
{
    RegisterPalette* colour = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    // The limit counts bytes, so 32 bytes hold 16 double-byte characters. A longer name is refused
    // rather than cut, and the old one stays; WritePaletteTab would fail on it. An empty name is
    // accepted.
    if (!colour || name.GetLength() > kPaletteColorNameLimit) return false;
    colour->name = name;
    return true;
}
