// MainWindow: the plug-in host over the frame. The libraries of plugin.ini
// register their formats in the loader and saver tables, their processes
// in the command table, and their items at the end of the document menu's
// Image (third) and Filter (sixth) pop-ups.
#include "app/MainWindow.h"

#include <new>

#include "app/plugins/PluginHost.h"
#include "app/plugins/PluginUtilitiesWin32.h"
#include "core/io/TQWin32File.h"

namespace {

// The document menu's pop-ups that take the plug-in items.
const int32_t kImageMenuPosition = 2;
const int32_t kFilterMenuPosition = 5;

// The frame's tables as the host registers into them.
class FrameRegistrar : public PluginRegistrar {
public:
    explicit FrameRegistrar(MainWindow& frame) : frame_(frame) {}

    void RegisterPluginFormat(FileImageLoader* loader, FileImageSaver* saver) override
    {
        frame_.RegisterImageFormat(loader, saver);
    }
    bool AddPluginCommand(CommandProcess* process) override { return frame_.commands.Append(process); }

private:
    MainWindow& frame_;
};

bool AppendItem(HMENU menu, UINT flags, UINT_PTR id, const TQString& text)
{
    TQString shown = text;
    if (!shown.NullTerminate() || !shown.GetData()) return false;
    return AppendMenuA(menu, flags, id, shown.GetData()) != FALSE;
}

} // namespace

bool MainWindow::LoadPlugins()
{
    if (pluginHost) return false;
    pluginHost = new (std::nothrow) PluginHost();
    if (!pluginHost) return false;
    InstallPluginUtilities();
    TQString listPath = TQString::ConcatText(pluginFolder, "plugin.ini");
    if (!listPath.NullTerminate()) return false;
    // A missing list loads nothing and shows nothing.
    TQWin32File* list = OpenWin32File(listPath.GetData(), kTQFileShareRead);
    FrameRegistrar registrar(*this);
    if (!pluginHost->Load(pluginFolder, list, &registrar, handle)) return false;
    if (documentMenu) {
        AddPluginMenuItems(GetSubMenu(documentMenu, kImageMenuPosition), pluginHost->GetImageMenu());
        AddPluginMenuItems(GetSubMenu(documentMenu, kFilterMenuPosition), pluginHost->GetFilterMenu());
    }
    return true;
}

void MainWindow::UnloadPlugins()
{
    delete pluginHost;
    pluginHost = nullptr;
    RemovePluginUtilities();
}

void MainWindow::AddPluginMenuItems(HMENU menu, const TQArray<PluginMenuGroup*>& groups)
{
    if (!menu) return;
    for (int32_t g = 0; g < groups.GetCount(); ++g) {
        const PluginMenuGroup* group = groups[g];
        if (!group->folder) {
            for (int32_t i = 0; i < group->items.GetCount(); ++i) {
                AppendItem(menu, MF_STRING | MF_ENABLED, static_cast<UINT_PTR>(group->items[i]->id),
                           group->items[i]->text);
            }
            continue;
        }
        HMENU popup = CreatePopupMenu();
        if (!popup) continue;
        for (int32_t i = 0; i < group->items.GetCount(); ++i) {
            AppendItem(popup, MF_STRING | MF_ENABLED, static_cast<UINT_PTR>(group->items[i]->id),
                       group->items[i]->text);
        }
        // The menu owns the pop-up once it holds it.
        if (GetMenuItemCount(popup) <= 0 ||
            !AppendItem(menu, MF_POPUP | MF_STRING | MF_ENABLED, reinterpret_cast<UINT_PTR>(popup), group->text)) {
            DestroyMenu(popup);
        }
    }
}

void MainWindow::EnablePluginMenuItems(HMENU popup, DocumentWindow* document, int32_t category)
{
    if (!pluginHost || !popup) return;
    const TQArray<PluginMenuGroup*>& groups =
        category == kCategoryFilter ? pluginHost->GetFilterMenu() : pluginHost->GetImageMenu();
    for (int32_t g = 0; g < groups.GetCount(); ++g) {
        for (int32_t i = 0; i < groups[g]->items.GetCount(); ++i) {
            const int32_t id = groups[g]->items[i]->id;
            EnableMenuItem(popup, static_cast<UINT>(id),
                           MF_BYCOMMAND | (IsCommandEnabled(document, category, id) ? MF_ENABLED : MF_GRAYED));
        }
    }
}
