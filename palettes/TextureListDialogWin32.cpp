// The texture list window (see TextureListDialog.h).
#include "palettes/TextureListDialog.h"

#include <new>

#include "core/TQLog.h"
#include "core/text/TQWideString.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/PaletteHost.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "resources/lists.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Fills a tabbed list window with grey textures and hands the chosen one to the brush settings.
// The constants describe menus, messages and placement to the shared list base. Both buttons end
// in RegisterImage, which checks the size, asks for a name, makes the grey object and gives it to
// AddTexture for the shown tab. Drawing, renaming and choosing find their entry in the data by tab
// and index. Registering needs a ready window and the host, which supplies the document, the
// prompts and the loaded image.
const TabbedListSetup kTextureListSetup = {
    IDC_TEXTURE_LIST, IDR_MENU_TEXTURE_TAB, IDR_MENU_TEXTURE,
    IDM_TEXTURE_TAB_RENAME, IDM_TEXTURE_TAB_LEFT, IDM_TEXTURE_TAB_RIGHT, IDM_TEXTURE_TAB_DELETE,
    IDM_TEXTURE_TAB_ADD, IDM_TEXTURE_TAB_IMPORT, IDM_TEXTURE_TAB_EXPORT, IDM_TEXTURE_RENAME, IDM_TEXTURE_DELETE,
    "Texture.dat", "テクスチャタブデータ", "ttd", "変更するテクスチャの名前を入力してください", 1,
    kTextureNameLimit, "「%s」テクスチャを削除しますか？", "テクスチャ削除の確認",
};

const TabbedListWindowForm kTextureListWindow = {IDD_TEXTURE_LIST, L"テクスチャリスト", L"TQTextureList%d",
                                                  RECT{270, 420, 270 + 220, 420 + 300}};

// The 50 x 50 preview leaves 8 pixels across and 20 down for the rest of the cell.
const int32_t kCellWidth = 58;
const int32_t kCellHeight = 70;
const int32_t kListStyle = 0x1C;
const int32_t kListNotify = TQ_PLN_CLICK | TQ_PLN_RIGHT_CLICK;
const char kNamePrompt[] = "テクスチャの名前を入力してください";

} // namespace

TextureListDialog::TextureListDialog(HINSTANCE instance, PaletteHost* paletteHost)
    : TabbedDataListDialog(instance, paletteHost, kTextureListSetup)
{
}

TextureListDialog::~TextureListDialog() {}

bool TextureListDialog::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    static int32_t serial = 0;
    // A failed nothrow allocation leaves a null entry in the array, which goes to CreateListWindow
    // as it is. The count passed there must match the array.
    TQWin32DialogItem* items[3] = {
        new (std::nothrow) TQWin32DialogItemPictureList(IDC_TEXTURE_LIST, kCellWidth, kCellHeight, kListStyle,
                                                        kListNotify),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_TEXTURE_FROM_SELECTION, IDB_TEXTURE_FROM_SELECTION,
                                                         TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_TEXTURE_FROM_FILE, IDB_TEXTURE_FROM_FILE,
                                                         TQ_ITEM_MOVE_DOWN),
    };
    return CreateListWindow(kTextureListWindow, serial, items, 3, owner, rect, visible);
}

int32_t TextureListDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, the same high word a menu command has. Only a control's notification
    // carries its window handle in lParam, so the lParam test keeps menu commands out of this
    // branch.
    if (ready && lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_TEXTURE_FROM_SELECTION) {
            RegisterFromSelection();
            return 0;
        }
        if (LOWORD(wParam) == IDC_TEXTURE_FROM_FILE) {
            RegisterFromFile();
            return 0;
        }
    }
    return TabbedListDialog::OnCommand(hwnd, wParam, lParam);
}

int32_t TextureListDialog::AddTexture(const TQString& name, TQBitmapObject* texture)
{
    const int32_t tab = GetShownTab();
    if (!ready || tab < 0) return -1;
    const int32_t index = data.AddTexture(tab, name, texture);
    // The window is told only after the data took the texture; on -1 there is no new cell to show.
    if (index >= 0) OnEntryAppended(tab, index);
    return index;
}

int32_t TextureListDialog::RegisterImage(TQBitmap* image, const char* initial)
{
    if (!ready || !image) return -1;
    // Checked before the prompt, so no name is asked for an image that cannot be registered: 512 x
    // 512 passes, 513 x 10 does not.
    if (!IsRegistrableTextureSize(image->width, image->height)) {
        const TQString text = FormatString("登録可能な画像サイズは%d×%dです。", static_cast<int>(kTextureSideLimit),
                                           static_cast<int>(kTextureSideLimit));
        TQString message(text);
        message.NullTerminate();
        ShowMessageBox(this, true, message.GetData(), "エラー", -999, 0, nullptr, nullptr, 1);
        return -1;
    }
    const TQString name = host->AskName(this, initial, kNamePrompt, 1, kTextureNameLimit);
    // An empty name counts as a cancelled prompt and ends without a message.
    if (name.IsEmpty()) return -1;
    TQBitmapObject* texture = MakeTextureObject(image, name);
    const int32_t index = texture ? AddTexture(name, texture) : -1;
    // Gives up the reference MakeTextureObject returned, whether or not the texture was added; a
    // registered entry lives on its own reference.
    if (texture) texture->Release();
    if (index < 0) {
        ShowMessageBox(this, true, "テクスチャの登録に失敗しました。", "エラー", -999, 0, nullptr, nullptr, 1);
    }
    return index;
}

void TextureListDialog::RegisterFromSelection()
{
    DocumentWindow* document = host->GetActiveDocument();
    if (!document) return;
    TQBitmap* selection = document->GetSelectionBitmap();
    if (!selection) {
        ShowMessageBox(this, true, "テクスチャに登録する範囲を選択してください。", "エラー", -999, 0, nullptr, nullptr,
                       1);
        return;
    }
    // RegisterImage does not take the bitmap over, so it is deleted here on success and failure
    // alike. The null means no name is proposed.
    RegisterImage(selection, nullptr);
    delete selection;
}

void TextureListDialog::RegisterFromFile()
{
    TQString title;
    TQBitmap* image = host->LoadTextureImage(this, &title);
    if (!image) return;
    title.NullTerminate();
    // The title from the loader becomes the proposed name; it is terminated first because it is
    // passed as a plain C string.
    RegisterImage(image, title.GetData());
    delete image;
}

void TextureListDialog::DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x,
                                  int32_t y, int32_t cellWidth, int32_t)
{
    const RegisterTexture* texture = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    if (!texture) return;
    // An entry may lack a preview object; its name is still passed on for drawing, with a null
    // bitmap.
    TQBitmap* preview = texture->preview ? texture->preview->bitmap : nullptr;
    DrawPreviewCell(frameBuffer, nameFont, preview, texture->name, selected, x, y, cellWidth);
}

void TextureListDialog::AddDefaultTabs()
{
    data.InsertTab(TQString("標準"), -1);
}

void TextureListDialog::OnEntryChosen(int32_t tab, int32_t index)
{
    RegisterTexture* texture = data.GetEntry(tab, index);
    BrushParamDialog* settings = host->GetBrushParamDialog();
    // An entry without a texture object leaves the current pattern alone.
    if (texture && texture->texture && settings) settings->SetPattern(texture->texture);
}

TQString TextureListDialog::GetEntryName(int32_t tab, int32_t index)
{
    const RegisterTexture* texture = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    return texture ? texture->name : TQString();
}

bool TextureListDialog::SetEntryName(int32_t tab, int32_t index, const TQString& name)
{
    RegisterTexture* texture = index >= 0 ? data.GetEntry(tab, index) : nullptr;
    // The same 1 to 12 bytes that a texture record allows; a name outside them could be saved but
    // would make the record fail when read.
    if (!texture || name.GetLength() < 1 || name.GetLength() > kTextureNameLimit) return false;
    texture->name = name;
    return true;
}

void TextureListDialog::AfterTabDeleted()
{
    // Brushes may have shown a deleted texture: their previews again.
    if (BrushParamDialog* settings = host->GetBrushParamDialog()) {
        // Marked before the redraw, and also while the settings window is not ready; only the
        // redraw waits for a ready window.
        settings->settings.tipDirty = true;
        if (settings->IsReady()) settings->RedrawPreview();
    }
    if (BrushListDialog* brushes = host->GetBrushListDialog()) brushes->Refresh();
}
