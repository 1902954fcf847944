// The plug-in host: loading, binding and registration (see PluginHost.h).
#include "app/plugins/PluginHost.h"

#include <string.h>

#include <new>

#include "app/plugins/PluginAdapters.h"
#include "app/plugins/PluginList.h"
#include "core/TQLog.h"

namespace {

// Null here stands for the system's own loader: GetPluginModuleLoader substitutes it whenever
// nothing has been installed.
PluginModuleLoader* installedLoader = nullptr;
const PluginUtility* hostUtilities = nullptr;

// The length of a library's text when it has 1 to limit bytes, else 0
// (null, empty or longer: the count stops one byte past the limit).
int32_t BoundedLength(const char* text, int32_t limit)
{
    if (!text) return 0;
    const size_t n = strnlen(text, static_cast<size_t>(limit) + 1);
    // With a limit of 4, "abcd" counts 4 and is accepted, while "abcde" stops the count at 5 and
    // gives 0. At most limit + 1 bytes are read, so a text without a terminator is not followed
    // further.
    return n >= 1 && n <= static_cast<size_t>(limit) ? static_cast<int32_t>(n) : 0;
}

// Exports answer with an integer flag, so every nonzero value counts as success, not just 1.
bool Yes(PluginBool value)
{
    return value != 0;
}

// Emptying the list after the deletes leaves no dangling pointers behind, so a second call on the
// same list does nothing.
template <typename T>
void DeleteAll(TQArray<T*>& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i) delete list[i];
    list.SetSize(0);
}

} // namespace

// ---- module loader seam ---------------------------------------------------------

PluginModuleLoader::~PluginModuleLoader() = default;

// PluginBase::Load asks for this once per load and keeps the answer, so installing another loader
// affects later loads only.
PluginModuleLoader* GetPluginModuleLoader()
{
    return installedLoader ? installedLoader : GetSystemPluginModuleLoader();
}

void SetPluginModuleLoader(PluginModuleLoader* loader)
{
    // Only the pointer is kept, so the loader object must outlive its installation and every
    // plug-in loaded through it. Passing null goes back to the system loader.
    installedLoader = loader;
}

// ---- utility table ------------------------------------------------------------------

void SetPluginHostUtilities(const PluginUtility* functions)
{
    // The table is kept by pointer, not copied, and is read at each later load. Libraries loaded
    // before this call keep the functions they were given.
    hostUtilities = functions;
}

const PluginUtility* GetPluginHostUtilities()
{
    return hostUtilities;
}

// Copies the host's functions into the table a library hands out, as far as the library's declared
// size reaches. False comes only from a null table or a size above the full layout, and makes
// PluginBase::Load give the library up. A size below the basic layout is accepted with nothing
// written.
bool FillPluginUtility(PluginUtility* table, const PluginUtility* functions)
{
    if (!table) return false;
    // Only the size field is read before the size is known to cover more.
    const uint32_t size = table->size;
    if (size > kPluginUtilitySizeFull) return false;
    if (size < kPluginUtilitySizeBasic) return true;
    // A set first pointer marks a table that is already filled. A library that returns the same
    // table for several entries therefore gets it filled once and keeps its first set of
    // functions.
    if (table->GetDocumentImage) return true;
    // Without host functions the fields are written as null. The first pointer then stays null as
    // well, so a later load can still fill the table.
    const PluginUtility none = {};
    const PluginUtility& f = functions ? *functions : none;
    table->GetDocumentImage = f.GetDocumentImage;
    table->FreeResult = f.FreeResult;
    // Each further block is written only when the declared size covers it; otherwise the writes
    // would land in library memory beyond its table.
    if (size >= kPluginUtilitySizeDialogs) {
        table->ChooseOpenFiles = f.ChooseOpenFiles;
        table->ChooseSavePath = f.ChooseSavePath;
        table->ListOpenDocuments = f.ListOpenDocuments;
        // The larger layout has a second slot for the release function, and both slots receive the
        // same one.
        table->FreeResultAgain = f.FreeResult;
    }
    if (size >= kPluginUtilitySizeFull) table->GetWorkFolder = f.GetWorkFolder;
    return true;
}

// ---- levels -----------------------------------------------------------------------------

int32_t ComputeLoaderLevel(const PluginLoaderExports& e)
{
    // The levels build on each other, and the first missing requirement decides. Level 1 needs the
    // image info, the layer info and the layer pixels, each in either form.
    if (!(e.getInfo || e.getInfo2) || !(e.getLayerInfo || e.getLayerInfo2) || !(e.getLayerPixel || e.getLayerPixel2)) {
        return 0;
    }
    // Level 2 needs the forms that know sub-layers: the layer info that reports their count, any
    // sub-layer info, and the pixel call that takes a sub-layer index.
    if (!e.getLayerInfo2 || !(e.getSubLayerInfo || e.getSubLayerInfo2 || e.getSubLayerInfo3) || !e.getLayerPixel2) {
        return 1;
    }
    // Level 3 adds paths, so it needs the info form with the brush count and a sub-layer form with
    // the point count. A library with every level 2 export but only the first info form stops here
    // with 2, even if its path calls are complete.
    if (!e.getInfo2 || !e.getPathBrush || !(e.getSubLayerInfo2 || e.getSubLayerInfo3) || !e.getPathCp ||
        !e.getPathFill) {
        return 2;
    }
    return 3;
}

// The same ladder as ComputeLoaderLevel, over the Set exports. The two must stay in step so that a
// level means the same abilities on both sides.
int32_t ComputeSaverLevel(const PluginSaverExports& e)
{
    // Level 1: whole layers, where either form of each call will do.
    if (!(e.setInfo || e.setInfo2) || !(e.setLayerInfo || e.setLayerInfo2) || !(e.setLayerPixel || e.setLayerPixel2)) {
        return 0;
    }
    // Level 2: sub-layers, which the first forms of the layer and pixel calls cannot express.
    if (!e.setLayerInfo2 || !(e.setSubLayerInfo || e.setSubLayerInfo2 || e.setSubLayerInfo3) || !e.setLayerPixel2) {
        return 1;
    }
    // Level 3: paths, which need the brush count and the point count besides the path calls
    // themselves.
    if (!e.setInfo2 || !e.setPathBrush || !(e.setSubLayerInfo2 || e.setSubLayerInfo3) || !e.setPathCp ||
        !e.setPathFill) {
        return 2;
    }
    return 3;
}

// ---- PluginBase -------------------------------------------------------------------------

PluginBase::~PluginBase()
{
    // The families unload in their own destructors; this only catches a
    // module they left.
    if (module && moduleLoader) moduleLoader->UnloadModule(module);
    module = nullptr;
}

// Without a loaded module the answer is null, the same as for a name the library does not export.
void* PluginBase::Find(const char* exportName)
{
    return module && moduleLoader ? moduleLoader->FindExport(module, exportName) : nullptr;
}

// Maps the library, then checks its name, offers it the host functions and lets the family bind
// its exports. Every failure after the module is mapped goes through Unload, so the object ends up
// either fully loaded or empty.
bool PluginBase::Load(const char* path, const char* pluginKey)
{
    // Loading again replaces the current library; without this its module would never be released.
    if (module) Unload();
    if (!path) return false;
    // The loader is remembered with the module, because the module must be released by the same
    // loader that mapped it even if another has been installed since.
    moduleLoader = GetPluginModuleLoader();
    int32_t error = 0;
    module = moduleLoader ? moduleLoader->LoadModule(path, &error) : nullptr;
    if (!module) {
        WriteLog("LoadLibrary failed. dll:%s error:%d\n", path, error);
        return false;
    }
    // The key goes along with each export call, so it has to be in place and terminated before the
    // first one below.
    key = TQString(pluginKey ? pluginKey : "");
    if (!key.NullTerminate()) {
        Unload();
        return false;
    }

    // The name is mandatory: a missing export, a null or empty text, or one longer than the limit
    // rejects the library.
    PluginGetNameProc getName = nullptr;
    Bind(getName, "PluginGetName");
    const char* text = getName ? getName(Key()) : nullptr;
    const int32_t length = BoundedLength(text, kPluginNameMaxBytes);
    if (length == 0) {
        Unload();
        return false;
    }
    name = TQString(text, length, 0);
    if (!name.NullTerminate()) {
        Unload();
        return false;
    }

    // This export is optional. It is handled before BindFamily, so the host functions are already
    // in the table when the family's own exports are first called.
    PluginGetUtilityProc getUtility = nullptr;
    Bind(getUtility, "PluginGetUtility");
    if (getUtility && !FillPluginUtility(getUtility(), GetPluginHostUtilities())) {
        Unload();
        return false;
    }

    // The family has the last word: it rejects a library that lacks the exports its kind cannot
    // work without.
    if (!BindFamily()) {
        Unload();
        return false;
    }
    return true;
}

// Returns the object to its empty state; calling it again is harmless. The family's pointers lead
// into the module, so they are dropped before it goes, and the levels return to 0 so that no
// adapter is created for it.
void PluginBase::Unload()
{
    ClearFamily();
    if (module && moduleLoader) moduleLoader->UnloadModule(module);
    module = nullptr;
    moduleLoader = nullptr;
    name = TQString();
    key = TQString();
    loader = PluginLoaderExports();
    saver = PluginSaverExports();
    loaderLevel = 0;
    saverLevel = 0;
}

// The families decide when this runs. Until it does, the loader level stays 0 and the Get calls
// below answer false.
void PluginBase::BindLoaderExports()
{
    Bind(loader.getInfo, "LoaderPluginGetInfo");
    Bind(loader.getInfo2, "LoaderPluginGetInfo2");
    Bind(loader.getPathBrush, "LoaderPluginGetPathBrush");
    Bind(loader.getLayerInfo, "LoaderPluginGetLayerInfo");
    Bind(loader.getLayerInfo2, "LoaderPluginGetLayerInfo2");
    Bind(loader.getSubLayerInfo, "LoaderPluginGetSubLayerInfo");
    Bind(loader.getSubLayerInfo2, "LoaderPluginGetSubLayerInfo2");
    Bind(loader.getSubLayerInfo3, "LoaderPluginGetSubLayerInfo3");
    Bind(loader.getLayerPixel, "LoaderPluginGetLayerPixel");
    Bind(loader.getLayerPixel2, "LoaderPluginGetLayerPixel2");
    Bind(loader.getPathCp, "LoaderPluginGetPathCp");
    Bind(loader.getPathFill, "LoaderPluginGetPathFill");
    // The level is derived from what was actually bound, so it has to come after the last Bind.
    loaderLevel = ComputeLoaderLevel(loader);
}

// Called by FilePlugin only when a saver can be both prepared and disposed; otherwise the saver
// level stays 0.
void PluginBase::BindSaverExports()
{
    Bind(saver.setInfo, "SaverPluginSetInfo");
    Bind(saver.setInfo2, "SaverPluginSetInfo2");
    Bind(saver.setPathBrush, "SaverPluginSetPathBrush");
    Bind(saver.setLayerInfo, "SaverPluginSetLayerInfo");
    Bind(saver.setLayerInfo2, "SaverPluginSetLayerInfo2");
    Bind(saver.setSubLayerInfo, "SaverPluginSetSubLayerInfo");
    Bind(saver.setSubLayerInfo2, "SaverPluginSetSubLayerInfo2");
    Bind(saver.setSubLayerInfo3, "SaverPluginSetSubLayerInfo3");
    Bind(saver.setLayerPixel, "SaverPluginSetLayerPixel");
    Bind(saver.setLayerPixel2, "SaverPluginSetLayerPixel2");
    Bind(saver.setPathCp, "SaverPluginSetPathCp");
    Bind(saver.setPathFill, "SaverPluginSetPathFill");
    saverLevel = ComputeSaverLevel(saver);
}

// The second form is preferred. The first has no brush count and leaves pathBrushCount untouched,
// so the caller must preset it.
bool PluginBase::LoaderGetInfo(PluginHandle handle, int32_t* width, int32_t* height, int32_t* layerCount,
                               uint32_t* canvasColour, int32_t* pathBrushCount)
{
    if (loader.getInfo2) return Yes(loader.getInfo2(Key(), handle, width, height, layerCount, canvasColour, pathBrushCount));
    if (loader.getInfo) return Yes(loader.getInfo(Key(), handle, width, height, layerCount, canvasColour));
    return false;
}

// A library without this export answers false, just like one whose call fails.
bool PluginBase::LoaderGetPathBrush(PluginHandle handle, int32_t index, PathBrushInfo* brush)
{
    return loader.getPathBrush && Yes(loader.getPathBrush(Key(), handle, index, brush));
}

// With the first form, groupId and subLayerCount keep the caller's values, so they must be preset
// to mean no group and no sub-layers.
bool PluginBase::LoaderGetLayerInfo(PluginHandle handle, int32_t layer, char* layerName, int32_t* blendMode,
                                    int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                                    int32_t* protectOpacity, int32_t* groupId, int32_t* subLayerCount)
{
    if (loader.getLayerInfo2) {
        return Yes(loader.getLayerInfo2(Key(), handle, layer, layerName, blendMode, opacity, visible, maskWithBelow,
                                        protectOpacity, groupId, subLayerCount));
    }
    if (loader.getLayerInfo) {
        return Yes(loader.getLayerInfo(Key(), handle, layer, layerName, blendMode, opacity, visible, maskWithBelow,
                                       protectOpacity));
    }
    return false;
}

// Tries the newest form first. The third reports points and pixels, the second points only, the
// first neither; outputs a form does not know keep the caller's preset values.
bool PluginBase::LoaderGetSubLayerInfo(PluginHandle handle, int32_t layer, int32_t subLayer, char* layerName,
                                       int32_t* blendMode, int32_t* opacity, int32_t* visible,
                                       int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* groupId,
                                       int32_t* pointCount, int32_t* hasPixels)
{
    if (loader.getSubLayerInfo3) {
        return Yes(loader.getSubLayerInfo3(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                           maskWithBelow, protectOpacity, groupId, pointCount, hasPixels));
    }
    if (loader.getSubLayerInfo2) {
        return Yes(loader.getSubLayerInfo2(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                           maskWithBelow, protectOpacity, groupId, pointCount));
    }
    if (loader.getSubLayerInfo) {
        return Yes(loader.getSubLayerInfo(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                          maskWithBelow, protectOpacity, groupId));
    }
    return false;
}

bool PluginBase::LoaderGetLayerPixel(PluginHandle handle, int32_t layer, int32_t subLayer, uint32_t* pixels)
{
    // The second form takes the sub-layer index as it is, including a negative one for the whole
    // layer.
    if (loader.getLayerPixel2) return Yes(loader.getLayerPixel2(Key(), handle, layer, subLayer, pixels));
    // The first form knows whole layers only.
    if (loader.getLayerPixel && subLayer < 0) return Yes(loader.getLayerPixel(Key(), handle, layer, pixels));
    // A sub-layer asked of a library with only the first form fails here, rather than returning
    // the whole layer's pixels in its place.
    return false;
}

bool PluginBase::LoaderGetPathCp(PluginHandle handle, int32_t layer, int32_t subLayer, int32_t point,
                                 PathPointInfo* record)
{
    return loader.getPathCp && Yes(loader.getPathCp(Key(), handle, layer, subLayer, point, record));
}

bool PluginBase::LoaderGetPathFill(PluginHandle handle, int32_t layer, int32_t subLayer, PathFillInfo* fill)
{
    return loader.getPathFill && Yes(loader.getPathFill(Key(), handle, layer, subLayer, fill));
}

// With only the first form the brush count is dropped, and the call can still succeed.
bool PluginBase::SaverSetInfo(PluginHandle handle, int32_t width, int32_t height, int32_t layerCount,
                              uint32_t canvasColour, int32_t pathBrushCount)
{
    if (saver.setInfo2) return Yes(saver.setInfo2(Key(), handle, width, height, layerCount, canvasColour, pathBrushCount));
    if (saver.setInfo) return Yes(saver.setInfo(Key(), handle, width, height, layerCount, canvasColour));
    return false;
}

bool PluginBase::SaverSetPathBrush(PluginHandle handle, int32_t index, const PathBrushInfo* brush)
{
    return saver.setPathBrush && Yes(saver.setPathBrush(Key(), handle, index, brush));
}

// The first form cannot carry the group or the sub-layer count. They are dropped without an error,
// so the saver level has to be checked before relying on them.
bool PluginBase::SaverSetLayerInfo(PluginHandle handle, int32_t layer, const char* layerName, int32_t blendMode,
                                   int32_t opacity, int32_t visible, int32_t maskWithBelow, int32_t protectOpacity,
                                   int32_t groupId, int32_t subLayerCount)
{
    if (saver.setLayerInfo2) {
        return Yes(saver.setLayerInfo2(Key(), handle, layer, layerName, blendMode, opacity, visible, maskWithBelow,
                                       protectOpacity, groupId, subLayerCount));
    }
    if (saver.setLayerInfo) {
        return Yes(saver.setLayerInfo(Key(), handle, layer, layerName, blendMode, opacity, visible, maskWithBelow,
                                      protectOpacity));
    }
    return false;
}

// Only the third form can answer through wantPixels; with the older ones it keeps the caller's
// value, which must therefore be set beforehand.
bool PluginBase::SaverSetSubLayerInfo(PluginHandle handle, int32_t layer, int32_t subLayer, const char* layerName,
                                      int32_t blendMode, int32_t opacity, int32_t visible, int32_t maskWithBelow,
                                      int32_t protectOpacity, int32_t groupId, int32_t pointCount,
                                      int32_t* wantPixels)
{
    if (saver.setSubLayerInfo3) {
        return Yes(saver.setSubLayerInfo3(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                          maskWithBelow, protectOpacity, groupId, pointCount, wantPixels));
    }
    if (saver.setSubLayerInfo2) {
        return Yes(saver.setSubLayerInfo2(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                          maskWithBelow, protectOpacity, groupId, pointCount));
    }
    if (saver.setSubLayerInfo) {
        return Yes(saver.setSubLayerInfo(Key(), handle, layer, subLayer, layerName, blendMode, opacity, visible,
                                         maskWithBelow, protectOpacity, groupId));
    }
    return false;
}

bool PluginBase::SaverSetLayerPixel(PluginHandle handle, int32_t layer, int32_t subLayer, const uint32_t* pixels)
{
    if (saver.setLayerPixel2) return Yes(saver.setLayerPixel2(Key(), handle, layer, subLayer, pixels));
    // The first form has no sub-layer argument, so a sub-layer is refused; passing it on would
    // store its pixels as those of the whole layer.
    if (saver.setLayerPixel && subLayer < 0) return Yes(saver.setLayerPixel(Key(), handle, layer, pixels));
    return false;
}

bool PluginBase::SaverSetPathCp(PluginHandle handle, int32_t layer, int32_t subLayer, int32_t point,
                                const PathPointInfo* record)
{
    return saver.setPathCp && Yes(saver.setPathCp(Key(), handle, layer, subLayer, point, record));
}

bool PluginBase::SaverSetPathFill(PluginHandle handle, int32_t layer, int32_t subLayer, const PathFillInfo* fill)
{
    return saver.setPathFill && Yes(saver.setPathFill(Key(), handle, layer, subLayer, fill));
}

// ---- the families -------------------------------------------------------------------------

bool FilePlugin::BindFamily()
{
    // The extension list is mandatory and held to its own length limit; without it the file
    // plug-in is rejected.
    FilePluginGetExtProc getExt = nullptr;
    Bind(getExt, "FilePluginGetExt");
    const char* text = getExt ? getExt(Key()) : nullptr;
    const int32_t length = BoundedLength(text, kPluginExtensionMaxBytes);
    if (length == 0) return false;
    extensions = TQString(text, length, 0);
    if (!extensions.NullTerminate()) return false;

    Bind(loaderPrepare, "LoaderPluginPrepare");
    Bind(loaderPrepareMemory, "LoaderPluginPrepareMemory");
    Bind(loaderDispose, "LoaderPluginDispose");
    // The Get exports are bound only when a handle can be both opened and disposed. Opening from
    // memory is an extra and does not replace the path form.
    if (loaderPrepare && loaderDispose) BindLoaderExports();
    Bind(saverPrepare, "SaverPluginPrepare");
    Bind(saverPrepare2, "SaverPluginPrepare2");
    Bind(saverDispose, "SaverPluginDispose");
    // Either form of Prepare will do for saving, but the Dispose export is required.
    if ((saverPrepare || saverPrepare2) && saverDispose) BindSaverExports();
    // One usable direction is enough: a library that only loads has saver level 0 and still
    // passes. With neither, it is rejected.
    if (loaderLevel < 1 && saverLevel < 1) return false;
    Bind(saverBatchPrepare, "SaverPluginBatchPrepare");
    Bind(saverBatchDispose, "SaverPluginBatchDispose");
    batchCapable = saverBatchPrepare && saverBatchDispose;
    // The batch calls count only as a pair, since a batch handle that could be prepared but not
    // disposed would leak. A lone one is cleared so that nobody calls it.
    if (!batchCapable) {
        saverBatchPrepare = nullptr;
        saverBatchDispose = nullptr;
    }
    return true;
}

// Covers this family's own fields only; PluginBase::Unload resets the shared loader and saver
// exports.
void FilePlugin::ClearFamily()
{
    extensions = TQString();
    loaderPrepare = nullptr;
    loaderPrepareMemory = nullptr;
    loaderDispose = nullptr;
    saverPrepare = nullptr;
    saverPrepare2 = nullptr;
    saverDispose = nullptr;
    saverBatchPrepare = nullptr;
    saverBatchDispose = nullptr;
    batchCapable = false;
}

bool ImagePlugin::BindFamily()
{
    ImagePluginGetPhaseProc getPhase = nullptr;
    Bind(getPhase, "ImagePluginGetPhase");
    if (!getPhase) return false;
    // The phase count is asked once, at load, and a value outside the permitted range rejects the
    // library.
    phaseCount = getPhase(Key());
    if (phaseCount < kPluginPhaseCountMin || phaseCount > kPluginPhaseCountMax) return false;
    ImagePluginIsSizeChangeProc isSizeChange = nullptr;
    Bind(isSizeChange, "ImagePluginIsSizeChange");
    // Without this export sizeChange keeps its value, which ClearFamily resets to true: a library
    // that does not say is treated as changing the size.
    if (isSizeChange) sizeChange = Yes(isSizeChange(Key()));

    Bind(prepare, "ImagePluginPrepare");
    Bind(prepare2, "ImagePluginPrepare2");
    Bind(dialog, "ImagePluginDialog");
    Bind(phase, "ImagePluginPhase");
    Bind(phase2, "ImagePluginPhase2");
    Bind(execute, "ImagePluginExecute");
    Bind(execute2, "ImagePluginExecute2");
    Bind(execute3, "ImagePluginExecute3");
    Bind(execute4, "ImagePluginExecute4");
    Bind(adjustScale, "ImagePluginAdjustScale");
    Bind(adjustLocate, "ImagePluginAdjustLocate");
    Bind(adjustLocate2, "ImagePluginAdjustLocate2");
    Bind(dispose, "ImagePluginDispose");
    // Where several forms exist, one of them is enough. The scale adjustment is missing from the
    // test because it is optional, while one of the locate forms is required.
    const bool complete = (prepare || prepare2) && dialog && (phase || phase2) &&
                          (execute || execute2 || execute3 || execute4) && (adjustLocate || adjustLocate2) && dispose;
    if (!complete) return false;

    Bind(batchPrepare, "ImagePluginBatchPrepare");
    Bind(batchDispose, "ImagePluginBatchDispose");
    if (batchPrepare && batchDispose) {
        ImagePluginIsBatchEnableProc isBatchEnable = nullptr;
        Bind(isBatchEnable, "ImagePluginIsBatchEnable");
        // A library with both batch calls but no export to ask counts as batch enabled. The
        // question is put only when the pair is complete.
        batchEnabled = isBatchEnable ? Yes(isBatchEnable(Key())) : true;
    } else {
        batchPrepare = nullptr;
        batchDispose = nullptr;
    }
    return true;
}

void ImagePlugin::ClearFamily()
{
    prepare = nullptr;
    prepare2 = nullptr;
    dialog = nullptr;
    phase = nullptr;
    phase2 = nullptr;
    execute = nullptr;
    execute2 = nullptr;
    execute3 = nullptr;
    execute4 = nullptr;
    adjustScale = nullptr;
    adjustLocate = nullptr;
    adjustLocate2 = nullptr;
    dispose = nullptr;
    batchPrepare = nullptr;
    batchDispose = nullptr;
    phaseCount = 0;
    // The cautious default: a size change is assumed until a library denies it.
    sizeChange = true;
    batchEnabled = false;
}

bool FilterPlugin::BindFamily()
{
    Bind(prepare, "FilterPluginPrepare");
    Bind(dialog, "FilterPluginDialog");
    Bind(execute, "FilterPluginExecute");
    Bind(execute2, "FilterPluginExecute2");
    Bind(adjustScale, "FilterPluginAdjustScale");
    Bind(adjustLocate, "FilterPluginAdjustLocate");
    Bind(dispose, "FilterPluginDispose");
    // Both adjust exports are optional for a filter, unlike the locate call of an image plug-in.
    if (!prepare || !dialog || !(execute || execute2) || !dispose) return false;
    // Bound without a condition, and the level is not tested: a filter need not export the loader
    // calls. Those that do let their result be read through the filter's own handle.
    BindLoaderExports();
    Bind(batchPrepare, "FilterPluginBatchPrepare");
    Bind(batchDispose, "FilterPluginBatchDispose");
    batchCapable = batchPrepare && batchDispose;
    // As with file plug-ins, half a batch pair is treated as none.
    if (!batchCapable) {
        batchPrepare = nullptr;
        batchDispose = nullptr;
    }
    return true;
}

void FilterPlugin::ClearFamily()
{
    prepare = nullptr;
    dialog = nullptr;
    execute = nullptr;
    execute2 = nullptr;
    adjustScale = nullptr;
    adjustLocate = nullptr;
    dispose = nullptr;
    batchPrepare = nullptr;
    batchDispose = nullptr;
    batchCapable = false;
}

// ---- entries, registration, menus ---------------------------------------------------------

PluginData::~PluginData()
{
    // A folder's entry owns its children and a single entry owns its plug-in. Deleting the plug-in
    // unloads its library, so no adapter may still be using it.
    DeleteAll(children);
    delete plugin;
    plugin = nullptr;
}

PluginRegistrar::~PluginRegistrar() = default;

PluginMenuGroup::~PluginMenuGroup()
{
    // The group owns its menu items only; the plug-ins behind them belong to the entry lists.
    DeleteAll(items);
}

// Deleting the entries unloads the libraries. Adapters hold plain pointers to these plug-in
// objects, so the registered formats and commands must be gone before this runs.
void PluginHost::Unload()
{
    DeleteAll(imageMenu);
    DeleteAll(filterMenu);
    DeleteAll(fileEntries);
    DeleteAll(imageGroups);
    DeleteAll(filterGroups);
}

// Creates the plug-in object for one list entry. The caller owns the result; null means that the
// entry is to be skipped.
template <typename Plugin>
Plugin* PluginHost::LoadEntry(const TQString& folder, const PluginEntry& entry)
{
    TQString path;
    // The path must be built successfully before anything is loaded; a name leading outside the
    // plug-in folder is logged and skipped.
    if (!MakePluginLibraryPath(folder, entry.library, &path) || !path.NullTerminate()) {
        TQString shown = entry.library;
        shown.NullTerminate();
        WriteLog("[PluginHost::Load]プラグインフォルダの外を指す名前は読み込みません。dll:%s\n",
                 shown.GetData() ? shown.GetData() : "");
        return nullptr;
    }
    TQString key = entry.key;
    if (!key.NullTerminate()) return nullptr;
    Plugin* plugin = new (std::nothrow) Plugin(path.GetData(), key.GetData() ? key.GetData() : "");
    // The constructor cannot return a failure, so the object is asked afterwards whether its
    // library was accepted.
    if (plugin && !plugin->IsLoaded()) {
        delete plugin;
        plugin = nullptr;
    }
    return plugin;
}

// Replaces all entries with those of the list. False means an unreadable list or no registrar, and
// by then the old entries are already gone. A single plug-in that fails to load is skipped and
// does not change the result.
bool PluginHost::Load(const TQString& folder, TQFile* listFile, PluginRegistrar* registrar, PluginWindow owner)
{
    Unload();
    PluginList list;
    if (!ReadPluginList(listFile, &list) || !registrar) return false;

    for (int32_t n = 0; n < kPluginFileEntryCount; ++n) {
        const PluginEntry& entry = list.files[n];
        if (!entry.present) continue;
        FilePlugin* plugin = LoadEntry<FilePlugin>(folder, entry);
        if (!plugin) continue;
        PluginData* data = new (std::nothrow) PluginData();
        // The entry does not own the plug-in until its pointer is stored below, so both have to be
        // deleted here.
        if (!data || fileEntries.Add(data) < 0) {
            delete data;
            delete plugin;
            continue;
        }
        data->library = entry.library;
        data->key = entry.key;
        data->plugin = plugin;
        // An adapter is created only for a direction the library supports; the other is passed to
        // the registrar as null.
        FileImageSaver* saver =
            plugin->GetSaverLevel() >= 1 ? new (std::nothrow) PluginImageSaver(plugin, owner) : nullptr;
        FileImageLoader* loader =
            plugin->GetLoaderLevel() >= 1 ? new (std::nothrow) PluginImageLoader(plugin, owner) : nullptr;
        registrar->RegisterPluginFormat(loader, saver);
    }
    // Absent groups are passed on too, because LoadGroup adds an entry for each index to keep the
    // positions aligned.
    for (int32_t g = 0; g < kPluginGroupCount; ++g) LoadGroup(folder, list.images[g], g, false, registrar, owner);
    for (int32_t g = 0; g < kPluginGroupCount; ++g) LoadGroup(folder, list.filters[g], g, true, registrar, owner);
    return true;
}

void PluginHost::LoadGroup(const TQString& folder, const PluginGroup& group, int32_t index, bool filter,
                           PluginRegistrar* registrar, PluginWindow owner)
{
    // The entry is added before the group is known to be present. If group 0 is absent and group 1
    // present, the latter's data is still found at position 1.
    PluginData* groupData = new (std::nothrow) PluginData();
    TQArray<PluginData*>& groups = filter ? filterGroups : imageGroups;
    if (!groupData || groups.Add(groupData) < 0) {
        delete groupData;
        return;
    }
    if (!group.present) return;
    // Each group has a block of ten command ids: entry 3 of group 2 gets the family's base + 23.
    // An entry index above 9 would run into the next group's block.
    const int32_t base = (filter ? kPluginFilterCommandBase : kPluginImageCommandBase) + 10 * index;

    // One entry: its plug-in object kept in data when its adapter joined
    // the command table; the menu item's text and id added to menu.
    auto loadOne = [&](PluginData* data, const PluginEntry& entry, int32_t id, int32_t digit,
                       PluginMenuGroup* menu) {
        // Recorded before loading, so the entry still tells which library and key it stands for
        // when the plug-in cannot be loaded.
        data->library = entry.library;
        data->key = entry.key;
        PluginBase* plugin = nullptr;
        CommandProcess* process = nullptr;
        // The adapters take the concrete plug-in type, hence the typed pointer in each branch; the
        // code after it needs only the base.
        if (filter) {
            FilterPlugin* p = LoadEntry<FilterPlugin>(folder, entry);
            plugin = p;
            if (p) process = new (std::nothrow) PluginFilterProcess(id, p, owner);
        } else {
            ImagePlugin* p = LoadEntry<ImagePlugin>(folder, entry);
            plugin = p;
            if (p) process = new (std::nothrow) PluginImageProcess(id, p, owner);
        }
        if (!plugin) return;
        PluginMenuItem* item = new (std::nothrow) PluginMenuItem();
        // On failure the adapter is deleted before the plug-in, because its destructor disposes
        // handles through the plug-in's exports.
        if (!process || !item || menu->items.Add(item) < 0) {
            delete item;
            delete process;
            delete plugin;
            return;
        }
        item->id = id;
        // A plug-in named Blur with digit 3 reads "Blur(&3)", where the ampersand makes 3 the
        // menu's access key.
        item->text = FormatString("%s(&%d)", plugin->GetName().GetData(), digit);
        // If the command is refused, everything is undone here. The item was the last one added,
        // so shortening the list by one removes exactly that item; it still has to be deleted
        // separately.
        if (!registrar->AddPluginCommand(process)) {
            menu->items.SetSize(menu->items.GetCount() - 1);
            delete item;
            delete process;
            delete plugin;
            return;
        }
        // Ownership passes to the entry only now that the adapter is registered; every earlier
        // exit has deleted the plug-in itself.
        data->plugin = plugin;
    };

    PluginMenuGroup* menu = new (std::nothrow) PluginMenuGroup();
    if (!menu) return;
    menu->group = index;
    if (group.hasFolder) {
        menu->folder = true;
        TQString folderText = group.folder;
        folderText.NullTerminate();
        menu->text = FormatString("%s(&%d)", folderText.GetData() ? folderText.GetData() : "", index);
        // Only present entries become children, so positions close up while ids do not: entries 0
        // and 3 become children 0 and 1 with ids base and base + 3.
        for (int32_t i = 0; i < kPluginGroupEntryCount; ++i) {
            if (!group.entries[i].present) continue;
            PluginData* child = new (std::nothrow) PluginData();
            if (!child || groupData->children.Add(child) < 0) {
                delete child;
                continue;
            }
            loadOne(child, group.entries[i], base + i, i, menu);
        }
    } else if (group.entries[0].present) {
        // Without a folder only entry 0 counts. It is kept in the group's own data, and the group
        // index serves as its access digit.
        loadOne(groupData, group.entries[0], base, index, menu);
    }
    TQArray<PluginMenuGroup*>& menus = filter ? filterMenu : imageMenu;
    // A group in which nothing loaded gets no menu. Its entry stays in the group list, so the
    // positions of later groups do not shift.
    if (menu->items.GetCount() == 0 || menus.Add(menu) < 0) delete menu;
}
