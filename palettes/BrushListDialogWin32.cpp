// The brush list window (see BrushListDialog.h).
#include "palettes/BrushListDialog.h"

#include <new>

#include "core/TQLog.h"
#include "core/text/TQWideString.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/PaletteHost.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "resources/lists.h"
#include "win32/TQWin32DialogColors.h"

namespace {

// Ties the general tabbed list window to the brush data and the brush settings palette. A chosen
// entry is loaded into the palette, and a new entry is made from the caller's brush or from the
// palette's current one. The base class gets the two tables here and calls the overrides to draw,
// name and rename single entries held in data. The table values are matched by position, so their
// order must stay.
const TabbedListSetup kBrushListSetup = {
    IDC_BRUSH_LIST, IDR_MENU_BRUSH_TAB, IDR_MENU_BRUSH,
    IDM_BRUSH_TAB_RENAME, IDM_BRUSH_TAB_LEFT, IDM_BRUSH_TAB_RIGHT, IDM_BRUSH_TAB_DELETE, IDM_BRUSH_TAB_ADD,
    IDM_BRUSH_TAB_IMPORT, IDM_BRUSH_TAB_EXPORT, IDM_BRUSH_RENAME, IDM_BRUSH_DELETE,
    "BrushList.dat", "ブラシタブデータ", "btd", "変更するブラシの名前を入力してください", 1, kBrushNameLimit,
    "「%s」ブラシを削除しますか？", "ブラシ削除の確認",
};

// The rectangle is written as corner plus size: 220 x 300 at (40, 420), so right is 260 and bottom
// 720.
const TabbedListWindowForm kBrushListWindow = {IDD_BRUSH_LIST, L"ブラシリスト", L"TQBrushList%d",
                                                RECT{40, 420, 40 + 220, 420 + 300}};

// Cells of 58 x 70: vertical bar, dragging to new places, the list clears
// the selection on release.
const int32_t kCellWidth = 58;
const int32_t kCellHeight = 70;
const int32_t kListStyle = 0x1C;
const int32_t kListNotify = TQ_PLN_CLICK | TQ_PLN_RIGHT_CLICK;

} // namespace

BrushListDialog::BrushListDialog(HINSTANCE instance, PaletteHost* paletteHost)
    : TabbedDataListDialog(instance, paletteHost, kBrushListSetup)
{
}

BrushListDialog::~BrushListDialog() {}

bool BrushListDialog::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    static int32_t serial = 0;
    TQWin32DialogItem* items[1] = {
        new (std::nothrow) TQWin32DialogItemPictureList(IDC_BRUSH_LIST, kCellWidth, kCellHeight, kListStyle,
                                                        kListNotify),
    };
    return CreateListWindow(kBrushListWindow, serial, items, 1, owner, rect, visible);
}

int32_t BrushListDialog::AddBrush(const TQString& name, const BrushObject* brush, int32_t tab)
{
    // Resolved first, so that the data and OnEntryAppended both get a real tab number instead of
    // -1.
    tab = ResolveTab(tab);
    if (!ready || tab < 0) return -1;
    // The same colour entry as in AddDefaultTabs, so added and first-start previews match.
    const uint32_t background = DialogColorTable[4];
    int32_t index;
    if (brush) {
        index = data.AddBrush(tab, *brush, name, nullptr, background);
    } else {
        BrushParamDialog* settings = host->GetBrushParamDialog();
        if (!settings || !settings->IsReady()) return -1;
        // A copy, so a change in the settings during GetBrush cannot reach the brush being added.
        const BrushObject current = settings->GetKindBrush();
        BrushTip* tip = settings->GetBrush(nullptr, -1);
        index = data.AddBrush(tab, current, name, tip, background);
    }
    if (index >= 0) OnEntryAppended(tab, index);
    return index;
}

void BrushListDialog::DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x,
                                int32_t y, int32_t cellWidth, int32_t)
{
    const BrushObject* brush = data.GetEntry(tab, index);
    // Elsewhere -1 stands for the tab's chosen brush; a cell needs a real index, so it is refused
    // here.
    if (!brush || index < 0) return;
    TQBitmap* preview = brush->preview ? brush->preview->bitmap : nullptr;
    DrawPreviewCell(frameBuffer, nameFont, preview, brush->GetName(), selected, x, y, cellWidth);
}

void BrushListDialog::AddDefaultTabs()
{
    if (!data.AddDefaultTabs(DialogColorTable[4])) {
        WriteLog("[BrushListDialog::AddDefaultTabs]初期ブラシを作成できません。\n");
    }
}

void BrushListDialog::OnEntryChosen(int32_t tab, int32_t index)
{
    BrushObject* brush = data.GetEntry(tab, index);
    BrushParamDialog* settings = host->GetBrushParamDialog();
    // LoadBrush does nothing until the palette is ready, so a null check is enough here.
    if (brush && settings) settings->LoadBrush(*brush);
}

TQString BrushListDialog::GetEntryName(int32_t tab, int32_t index)
{
    const BrushObject* brush = data.GetEntry(tab, index);
    return brush && index >= 0 ? brush->GetName() : TQString();
}

bool BrushListDialog::SetEntryName(int32_t tab, int32_t index, const TQString& name)
{
    BrushObject* brush = data.GetEntry(tab, index);
    // A name over the limit is refused whole, not cut, and the old one stays.
    if (!brush || index < 0 || name.GetLength() > kBrushNameLimit) return false;
    brush->SetName(name);
    return true;
}
