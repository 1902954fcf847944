// The plug-in host: loads the libraries of the plug-in list, binds their
// exports by name, checks them against the protocol (plugins/PluginProtocol.h)
// and registers what they offer: file loaders and savers, and image and
// filter processes with their menu items (ids 200-299 and 300-399).
//
// A plug-in object (PluginBase and its three families) is one loaded
// library: constructing it loads and checks it; any failed check unloads
// it at once, so an object is either fully loaded with a complete required
// set or not loaded at all. It carries the bound export pointers that the
// adapters (PluginAdapters.h) call. Where a library offers several forms of
// one call, the richest bound form is used; values a form lacks are dropped.
//
// Loading goes through a module loader seam (PluginModuleLoader): the
// Windows one loads by full path with a search that never reaches the
// current folder (PluginModuleWin32.cpp); tests install their own, which
// hands out tables of functions linked into the test.
//
// User-interface thread: loading, binding, registration and unloading.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "plugins/PluginProtocol.h"

class CommandProcess;
class FileImageLoader;
class FileImageSaver;
class TQFile;
struct PluginEntry;
struct PluginGroup;

// ---- module loader seam -----------------------------------------------------

class PluginModuleLoader {
public:
    virtual ~PluginModuleLoader();
    // The module of the library at the full path, or null with *error the
    // system's error code.
    virtual void* LoadModule(const char* path, int32_t* error) = 0;
    // The export of that exact name, or null.
    virtual void* FindExport(void* module, const char* name) = 0;
    virtual void UnloadModule(void* module) = 0;
};

// The loader the host uses: the installed one, else the system's (natively
// one that loads nothing).
PluginModuleLoader* GetPluginModuleLoader();
// Installs a loader (tests); null puts the system's back.
void SetPluginModuleLoader(PluginModuleLoader* loader);
PluginModuleLoader* GetSystemPluginModuleLoader();

// ---- host utility table -------------------------------------------------------

// The functions the host hands to a library that asks for them (the shell
// sets them; without them the fields are filled with null).
void SetPluginHostUtilities(const PluginUtility* functions);
const PluginUtility* GetPluginHostUtilities();
// Fills a library's table as far as its declared size covers each field:
// the first two functions from kPluginUtilitySizeBasic, the next four from
// kPluginUtilitySizeDialogs, the last from kPluginUtilitySizeFull; a table
// whose GetDocumentImage is already set is left as it is. False (the
// library is refused) for a null table or a declared size above the
// table's.
bool FillPluginUtility(PluginUtility* table, const PluginUtility* functions);

// ---- plug-in objects ------------------------------------------------------------

// The loader or saver side's capability level from the names bound (0: not
// even level 1).
struct PluginLoaderExports {
    LoaderPluginGetInfoProc getInfo = nullptr;
    LoaderPluginGetInfo2Proc getInfo2 = nullptr;
    LoaderPluginGetPathBrushProc getPathBrush = nullptr;
    LoaderPluginGetLayerInfoProc getLayerInfo = nullptr;
    LoaderPluginGetLayerInfo2Proc getLayerInfo2 = nullptr;
    LoaderPluginGetSubLayerInfoProc getSubLayerInfo = nullptr;
    LoaderPluginGetSubLayerInfo2Proc getSubLayerInfo2 = nullptr;
    LoaderPluginGetSubLayerInfo3Proc getSubLayerInfo3 = nullptr;
    LoaderPluginGetLayerPixelProc getLayerPixel = nullptr;
    LoaderPluginGetLayerPixel2Proc getLayerPixel2 = nullptr;
    LoaderPluginGetPathCpProc getPathCp = nullptr;
    LoaderPluginGetPathFillProc getPathFill = nullptr;
};

struct PluginSaverExports {
    SaverPluginSetInfoProc setInfo = nullptr;
    SaverPluginSetInfo2Proc setInfo2 = nullptr;
    SaverPluginSetPathBrushProc setPathBrush = nullptr;
    SaverPluginSetLayerInfoProc setLayerInfo = nullptr;
    SaverPluginSetLayerInfo2Proc setLayerInfo2 = nullptr;
    SaverPluginSetSubLayerInfoProc setSubLayerInfo = nullptr;
    SaverPluginSetSubLayerInfo2Proc setSubLayerInfo2 = nullptr;
    SaverPluginSetSubLayerInfo3Proc setSubLayerInfo3 = nullptr;
    SaverPluginSetLayerPixelProc setLayerPixel = nullptr;
    SaverPluginSetLayerPixel2Proc setLayerPixel2 = nullptr;
    SaverPluginSetPathCpProc setPathCp = nullptr;
    SaverPluginSetPathFillProc setPathFill = nullptr;
};

// Levels from the bound names: 1 plain layers, 2 sub-layers, 3 path data.
int32_t ComputeLoaderLevel(const PluginLoaderExports& e);
int32_t ComputeSaverLevel(const PluginSaverExports& e);

// One loaded library.
class PluginBase {
public:
    virtual ~PluginBase();

    // Loads the library at path (full), checks its name and utility table
    // and runs the family's binding; false (unloaded) at the first failed
    // check. A library that cannot be loaded writes the log line
    // "LoadLibrary failed. dll:%s error:%d\n".
    virtual bool Load(const char* path, const char* key);
    // Frees the library and clears the name, every bound pointer and flag.
    virtual void Unload();
    bool IsLoaded() const { return module != nullptr; }
    virtual bool IsBatchEnabled() { return false; }

    // The display name (1..40 bytes) and the operation key, zero-terminated
    // (the key is "" when the entry has none).
    const TQString& GetName() const { return name; }
    const char* Key() const { return key.GetData() ? key.GetData() : ""; }

    // Loader side (file plug-ins and filters): capability level and the Get
    // calls of the exchange interface over a loader handle, through the
    // richest bound form; false when no form is bound.
    int32_t GetLoaderLevel() const { return loaderLevel; }
    bool LoaderGetInfo(PluginHandle handle, int32_t* width, int32_t* height, int32_t* layerCount,
                       uint32_t* canvasColour, int32_t* pathBrushCount);
    bool LoaderGetPathBrush(PluginHandle handle, int32_t index, PathBrushInfo* brush);
    bool LoaderGetLayerInfo(PluginHandle handle, int32_t layer, char* name, int32_t* blendMode, int32_t* opacity,
                            int32_t* visible, int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* groupId,
                            int32_t* subLayerCount);
    bool LoaderGetSubLayerInfo(PluginHandle handle, int32_t layer, int32_t subLayer, char* name, int32_t* blendMode,
                               int32_t* opacity, int32_t* visible, int32_t* maskWithBelow, int32_t* protectOpacity,
                               int32_t* groupId, int32_t* pointCount, int32_t* hasPixels);
    bool LoaderGetLayerPixel(PluginHandle handle, int32_t layer, int32_t subLayer, uint32_t* pixels);
    bool LoaderGetPathCp(PluginHandle handle, int32_t layer, int32_t subLayer, int32_t point, PathPointInfo* record);
    bool LoaderGetPathFill(PluginHandle handle, int32_t layer, int32_t subLayer, PathFillInfo* fill);

    // Saver side (file plug-ins): the same for the Set calls.
    int32_t GetSaverLevel() const { return saverLevel; }
    bool SaverSetInfo(PluginHandle handle, int32_t width, int32_t height, int32_t layerCount, uint32_t canvasColour,
                      int32_t pathBrushCount);
    bool SaverSetPathBrush(PluginHandle handle, int32_t index, const PathBrushInfo* brush);
    bool SaverSetLayerInfo(PluginHandle handle, int32_t layer, const char* name, int32_t blendMode, int32_t opacity,
                           int32_t visible, int32_t maskWithBelow, int32_t protectOpacity, int32_t groupId,
                           int32_t subLayerCount);
    bool SaverSetSubLayerInfo(PluginHandle handle, int32_t layer, int32_t subLayer, const char* name,
                              int32_t blendMode, int32_t opacity, int32_t visible, int32_t maskWithBelow,
                              int32_t protectOpacity, int32_t groupId, int32_t pointCount, int32_t* wantPixels);
    bool SaverSetLayerPixel(PluginHandle handle, int32_t layer, int32_t subLayer, const uint32_t* pixels);
    bool SaverSetPathCp(PluginHandle handle, int32_t layer, int32_t subLayer, int32_t point,
                        const PathPointInfo* record);
    bool SaverSetPathFill(PluginHandle handle, int32_t layer, int32_t subLayer, const PathFillInfo* fill);

    // The bound exports themselves (the adapters' and the tests' view).
    const PluginLoaderExports& LoaderExports() const { return loader; }
    const PluginSaverExports& SaverExports() const { return saver; }

protected:
    PluginBase() {}
    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;

    // The family's step after the name and the utility table; false
    // refuses the library.
    virtual bool BindFamily() = 0;
    // Clears the family's own pointers and flags (Unload).
    virtual void ClearFamily() = 0;
    // The export of that name, or null.
    void* Find(const char* exportName);
    template <typename F>
    void Bind(F& target, const char* exportName)
    {
        target = reinterpret_cast<F>(Find(exportName));
    }
    // The twelve names of a side and its level.
    void BindLoaderExports();
    void BindSaverExports();

    void* module = nullptr;
    PluginModuleLoader* moduleLoader = nullptr;  // the loader that loaded module
    TQString name;
    TQString key;
    PluginLoaderExports loader;
    PluginSaverExports saver;
    int32_t loaderLevel = 0;
    int32_t saverLevel = 0;
};

// A file plug-in: loaders and savers of one format.
class FilePlugin : public PluginBase {
public:
    FilePlugin() {}
    // Constructs and loads (IsLoaded tells the outcome).
    FilePlugin(const char* path, const char* pluginKey) { Load(path, pluginKey); }
    ~FilePlugin() override { Unload(); }

    bool IsBatchEnabled() override { return batchCapable; }
    // The extension list (1..8 bytes, without dots, joined by ';').
    const TQString& GetExtensions() const { return extensions; }

    LoaderPluginPrepareProc loaderPrepare = nullptr;
    LoaderPluginPrepareMemoryProc loaderPrepareMemory = nullptr;
    LoaderPluginDisposeProc loaderDispose = nullptr;
    SaverPluginPrepareProc saverPrepare = nullptr;
    SaverPluginPrepare2Proc saverPrepare2 = nullptr;
    SaverPluginDisposeProc saverDispose = nullptr;
    SaverPluginBatchPrepareProc saverBatchPrepare = nullptr;
    SaverPluginBatchDisposeProc saverBatchDispose = nullptr;
    bool batchCapable = false;

protected:
    bool BindFamily() override;
    void ClearFamily() override;

    TQString extensions;
};

// An image plug-in: one whole-image adjustment.
class ImagePlugin : public PluginBase {
public:
    ImagePlugin() {}
    ImagePlugin(const char* path, const char* pluginKey) { Load(path, pluginKey); }
    ~ImagePlugin() override { Unload(); }

    bool IsBatchEnabled() override { return batchEnabled; }
    virtual bool IsSizeChange() { return sizeChange; }
    int32_t GetPhaseCount() const { return phaseCount; }

    ImagePluginPrepareProc prepare = nullptr;
    ImagePluginPrepare2Proc prepare2 = nullptr;
    ImagePluginDialogProc dialog = nullptr;
    ImagePluginPhaseProc phase = nullptr;
    ImagePluginPhase2Proc phase2 = nullptr;
    ImagePluginExecuteProc execute = nullptr;
    ImagePluginExecute2Proc execute2 = nullptr;
    ImagePluginExecute3Proc execute3 = nullptr;
    ImagePluginExecute4Proc execute4 = nullptr;
    ImagePluginAdjustScaleProc adjustScale = nullptr;
    ImagePluginAdjustLocateProc adjustLocate = nullptr;
    ImagePluginAdjustLocate2Proc adjustLocate2 = nullptr;
    ImagePluginDisposeProc dispose = nullptr;
    ImagePluginBatchPrepareProc batchPrepare = nullptr;
    ImagePluginBatchDisposeProc batchDispose = nullptr;

protected:
    bool BindFamily() override;
    void ClearFamily() override;

    int32_t phaseCount = 0;
    bool sizeChange = true;
    bool batchEnabled = false;
};

// A filter plug-in: one filter on the current layer or sub-layer; its
// result may also be read through the loader Get exports.
class FilterPlugin : public PluginBase {
public:
    FilterPlugin() {}
    FilterPlugin(const char* path, const char* pluginKey) { Load(path, pluginKey); }
    ~FilterPlugin() override { Unload(); }

    bool IsBatchEnabled() override { return batchCapable; }

    FilterPluginPrepareProc prepare = nullptr;
    FilterPluginDialogProc dialog = nullptr;
    FilterPluginExecuteProc execute = nullptr;
    FilterPluginExecute2Proc execute2 = nullptr;
    FilterPluginAdjustScaleProc adjustScale = nullptr;
    FilterPluginAdjustLocateProc adjustLocate = nullptr;
    FilterPluginDisposeProc dispose = nullptr;
    FilterPluginBatchPrepareProc batchPrepare = nullptr;
    FilterPluginBatchDisposeProc batchDispose = nullptr;
    bool batchCapable = false;

protected:
    bool BindFamily() override;
    void ClearFamily() override;
};

// ---- the list's entries and the registration -----------------------------------

// One entry or group of the list: the library and key as written, the
// plug-in object (owned; null when the library could not be used) and, for
// a group with a folder, its entries (owned). Deleting it unloads.
struct PluginData {
    TQString library;
    TQString key;
    PluginBase* plugin = nullptr;
    TQArray<PluginData*> children;

    PluginData() {}
    PluginData(const PluginData&) = delete;
    PluginData& operator=(const PluginData&) = delete;
    ~PluginData();
};

// What the host registers: the main window's format registry and command
// table.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar();
    // A loader and a saver of one format (either may be null); the
    // registrar takes both.
    virtual void RegisterPluginFormat(FileImageLoader* loader, FileImageSaver* saver) = 0;
    // Takes the process when it answers true.
    virtual bool AddPluginCommand(CommandProcess* process) = 0;
};

// A menu item of a plug-in process, and a group's place in its menu: a
// pop-up ("Folder" text and mnemonic) holding its items, or its one item
// placed in the menu itself.
struct PluginMenuItem {
    int32_t id;
    TQString text;  // "%s(&%d)": the display name and the entry's digit
};

struct PluginMenuGroup {
    int32_t group = 0;
    bool folder = false;
    TQString text;  // the pop-up's text, "%s(&%d)": the folder and the group's digit
    TQArray<PluginMenuItem*> items;  // owned

    PluginMenuGroup() {}
    PluginMenuGroup(const PluginMenuGroup&) = delete;
    PluginMenuGroup& operator=(const PluginMenuGroup&) = delete;
    ~PluginMenuGroup();
};

class PluginHost {
public:
    PluginHost() {}
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;
    // Unloads everything (the adapters must be gone: see Unload).
    ~PluginHost() { Unload(); }

    // Reads the list that listFile delivers (taken over) and loads its
    // libraries from folder (with its trailing separator): the file
    // plug-ins first, then the ten image groups and the ten filter groups,
    // registering each loaded library's adapters with the registrar (owner:
    // the owner window of the adapters' Prepare calls). False when the list
    // cannot be read (nothing is registered). Called once.
    bool Load(const TQString& folder, TQFile* listFile, PluginRegistrar* registrar, PluginWindow owner);
    // Deletes every entry and so unloads every library. Whoever owns the
    // adapters deletes them first.
    void Unload();

    // The menu items of the image and the filter groups, in group order;
    // only groups with at least one loaded entry.
    const TQArray<PluginMenuGroup*>& GetImageMenu() const { return imageMenu; }
    const TQArray<PluginMenuGroup*>& GetFilterMenu() const { return filterMenu; }

    // The file plug-in entries that loaded, and every image and filter
    // group (also an empty one), for the tests' checks.
    const TQArray<PluginData*>& GetFileEntries() const { return fileEntries; }
    const TQArray<PluginData*>& GetImageGroups() const { return imageGroups; }
    const TQArray<PluginData*>& GetFilterGroups() const { return filterGroups; }

private:
    // A plug-in object of the family for the entry's library, loaded; null
    // when the name is refused or the library cannot be used.
    template <typename Plugin>
    Plugin* LoadEntry(const TQString& folder, const PluginEntry& entry);
    // One image or filter group: entries, adapters, menu items.
    void LoadGroup(const TQString& folder, const PluginGroup& group, int32_t index, bool filter,
                   PluginRegistrar* registrar, PluginWindow owner);

    TQArray<PluginData*> fileEntries;
    TQArray<PluginData*> imageGroups;
    TQArray<PluginData*> filterGroups;
    TQArray<PluginMenuGroup*> imageMenu;
    TQArray<PluginMenuGroup*> filterMenu;
};
