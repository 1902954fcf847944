// The plug-in adapters (see PluginAdapters.h).
#include "app/plugins/PluginAdapters.h"

#include <new>

#include "app/ErrorMessages.h"

namespace {

// The runner's callbacks of the Dialog export running on this thread; the
// functions the library receives reach them only during that call.
thread_local ProcessApplyCallback currentApply = nullptr;
// Null while an image process shows its dialog, because PluginImageProcess::ShowDialog passes no
// store callback. Being thread_local, the pair set by a dialog on one thread is invisible to a
// dialog on another.
thread_local ProcessSettingsCallback currentStore = nullptr;

// The function handed to the library takes no context argument, so the callback has to be found
// through the thread's variable. With none set, as before or after a Dialog call, the answer is 0.
PluginBool TQ_PLUGIN_CALL ApplyTrampoline(void)
{
    ProcessApplyCallback apply = currentApply;
    // The conditional operator binds weaker than &&, so the test covers the whole conjunction: 1
    // only when a callback is set and it returned true.
    return apply && apply() ? 1 : 0;
}

// Hands the settings bytes on with length and data unchanged and unchecked; judging a length of 0
// or a null pointer is left to the callback. Without a callback nothing is stored and the library
// reads 0.
PluginBool TQ_PLUGIN_UTILITY_CALL StoreTrampoline(int32_t length, const void* data)
{
    ProcessSettingsCallback store = currentStore;
    return store && store(length, data) ? 1 : 0;
}

// Sets the callbacks for one Dialog call and puts the earlier ones back.
class DialogCallbacks {
public:
    // The old values are taken in the initialiser list, before the body overwrites them. This
    // makes dialogs nest: if A is set and an inner dialog sets B, the inner object holds A and
    // puts it back when it ends.
    DialogCallbacks(ProcessApplyCallback apply, ProcessSettingsCallback store)
        : oldApply(currentApply), oldStore(currentStore)
    {
        currentApply = apply;
        currentStore = store;
    }
    // In both ShowDialog methods this runs after the dialog export has returned, since the object
    // is a local of the method. The callbacks therefore stay reachable for the whole call.
    ~DialogCallbacks()
    {
        currentApply = oldApply;
        currentStore = oldStore;
    }

private:
    ProcessApplyCallback oldApply;
    ProcessSettingsCallback oldStore;
};

// The handle-or-null answer of a Prepare-like export.
int32_t MapPrepared(PluginHandle handle, int32_t cancelled)
{
    // A handle wins over the cancelled flag: a library that sets both is still counted as
    // prepared, and the handle has to be disposed of.
    if (handle) return 1;
    // Without a handle, a cancelled value of 1 gives -1, while 0 or a negative value gives 0.
    // Callers that test for a result above 0 thus treat cancelling and failing alike, and the
    // others can tell them apart.
    return cancelled > 0 ? -1 : 0;
}

// Any value other than 0 counts as yes, negative ones included, so a library need not answer
// exactly 1.
bool Yes(PluginBool value)
{
    return value != 0;
}

// The array order is left, top, right, bottom, and FromInts must keep the same one. The edges go
// over as they are: 10, 20, 110, 70 stays 10, 20, 110, 70, with no width or height worked out.
void ToInts(const VMRect& r, int32_t* out)
{
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
}

void FromInts(const int32_t* in, VMRect* r)
{
    r->left = in[0];
    r->top = in[1];
    r->right = in[2];
    r->bottom = in[3];
}

// The handles of an image or filter process adapter, over the same-named
// exports of its plug-in (ImagePlugin or FilterPlugin).
template <typename Plugin>
int32_t PrepareBatchOf(Plugin* plugin, PluginHandle& batch, TQWin32Window* window)
{
    // The batch export is optional. Without it the answer is 0, the same as a failure, and batch
    // keeps its value.
    if (!plugin || !plugin->batchPrepare) return 0;
    int32_t cancelled = 0;
    // The result overwrites batch, so a caller must dispose of an earlier handle first or lose it;
    // both BatchPrepare methods that use this do so.
    batch = plugin->batchPrepare(plugin->Key(), PluginOwnerOf(window), &cancelled);
    return MapPrepared(batch, cancelled);
}

template <typename Plugin>
bool DisposeBatchOf(Plugin* plugin, PluginHandle& batch)
{
    // This early return leaves batch set, which is why ReleaseHandles clears it once more.
    if (!plugin || !plugin->batchDispose) return false;
    PluginHandle closing = batch;
    // Cleared before the library is called, so that the adapter no longer shows a handle that is
    // being closed. It stays cleared when the library answers no, so a failed disposal is reported
    // but not repeated.
    batch = nullptr;
    return Yes(plugin->batchDispose(plugin->Key(), closing));
}

template <typename Plugin>
bool DisposeJobOf(Plugin* plugin, PluginHandle& handle)
{
    if (!plugin) return false;
    PluginHandle closing = handle;
    handle = nullptr;
    // Unlike batchDispose, dispose is called without a test, so a plug-in used here must have it.
    // A null handle is passed on as well; ReleaseHandles tests for one first, the Dispose methods
    // do not.
    return Yes(plugin->dispose(plugin->Key(), closing));
}

// What an adapter still holds when it goes.
template <typename Plugin>
void ReleaseHandles(Plugin* plugin, PluginHandle& handle, PluginHandle& batch)
{
    // The job goes before the batch options because Prepare gave it the batch handle; the reverse
    // order would take the options away from a job that still exists.
    if (handle) DisposeJobOf(plugin, handle);
    if (batch) DisposeBatchOf(plugin, batch);
    handle = nullptr;
    batch = nullptr;
}

} // namespace

// ---- PluginLoaderView --------------------------------------------------------------------

bool PluginLoaderView::IsLoader()
{
    // The loader levels build on each other: 1 reads layers, 2 adds sub-layers, 3 adds paths. A
    // plug-in of level 2 therefore answers yes here and in HasSubLayers, and no in HasPaths.
    return viewPlugin && viewPlugin->GetLoaderLevel() >= 1;
}

bool PluginLoaderView::HasSubLayers()
{
    return viewPlugin && viewPlugin->GetLoaderLevel() >= 2;
}

bool PluginLoaderView::HasPaths()
{
    return viewPlugin && viewPlugin->GetLoaderLevel() >= 3;
}

bool PluginLoaderView::GetInfo(int32_t* width, int32_t* height, int32_t* layerCount, uint32_t* canvasColour,
                               ImageGridInfo* /*grid*/, int32_t* pathBrushCount)
{
    // Current() is asked for the handle at each call, and nothing is kept from an earlier one. The
    // grid is not passed on, so the caller's record is left as it was and must hold usable values
    // beforehand.
    return viewPlugin && viewPlugin->LoaderGetInfo(Current(), width, height, layerCount, canvasColour, pathBrushCount);
}

bool PluginLoaderView::GetPathBrush(int32_t index, PathBrushInfo* brush)
{
    return viewPlugin && viewPlugin->LoaderGetPathBrush(Current(), index, brush);
}

bool PluginLoaderView::GetLayerInfo(int32_t layer, char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible,
                                    int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* /*locked*/,
                                    int32_t* groupId, int32_t* subLayerCount)
{
    // The plug-in call has no place for the locked state; the caller's variable is never written
    // here and keeps its earlier value.
    return viewPlugin && viewPlugin->LoaderGetLayerInfo(Current(), layer, name, blendMode, opacity, visible,
                                                        maskWithBelow, protectOpacity, groupId, subLayerCount);
}

bool PluginLoaderView::GetSubLayerInfo(int32_t layer, int32_t subLayer, char* name, int32_t* blendMode,
                                       int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                                       int32_t* protectOpacity, int32_t* /*locked*/, int32_t* groupId,
                                       int32_t* pointCount, int32_t* hasPixels)
{
    // As with whole layers, locked is left untouched.
    return viewPlugin && viewPlugin->LoaderGetSubLayerInfo(Current(), layer, subLayer, name, blendMode, opacity,
                                                           visible, maskWithBelow, protectOpacity, groupId,
                                                           pointCount, hasPixels);
}

bool PluginLoaderView::GetLayerPixel(int32_t layer, int32_t subLayer, uint32_t* pixels)
{
    return viewPlugin && viewPlugin->LoaderGetLayerPixel(Current(), layer, subLayer, pixels);
}

bool PluginLoaderView::GetPathCp(int32_t layer, int32_t subLayer, int32_t point, PathPointInfo* record)
{
    return viewPlugin && viewPlugin->LoaderGetPathCp(Current(), layer, subLayer, point, record);
}

bool PluginLoaderView::GetPathFill(int32_t layer, int32_t subLayer, PathFillInfo* fill)
{
    return viewPlugin && viewPlugin->LoaderGetPathFill(Current(), layer, subLayer, fill);
}

TQString PluginLoaderView::GetName()
{
    return viewPlugin ? viewPlugin->GetName() : TQString();
}

// ---- PluginImageLoader ------------------------------------------------------------------

PluginImageLoader::~PluginImageLoader()
{
    // Only an open handle is disposed of here, whereas Close calls the library even with a null
    // one.
    if (plugin && handle) plugin->loaderDispose(plugin->Key(), handle);
    handle = nullptr;
}

TQString PluginImageLoader::GetExtensions()
{
    return plugin ? plugin->GetExtensions() : TQString();
}

bool PluginImageLoader::CanOpenMemory()
{
    // Open needs no such question: only reading from memory depends on an optional export, and
    // OpenMemory makes the same test itself.
    return plugin && plugin->loaderPrepareMemory;
}

// Returns 1 when opened, -1 when the user cancelled and 0 on failure. The handle stays in the
// adapter, where the next open, Close or the destructor disposes of it.
int32_t PluginImageLoader::Open(const char* path, bool quiet)
{
    if (!plugin || !path) return 0;
    // A handle the caller did not close goes first.
    if (handle) Close();
    int32_t cancelled = 0;
    handle = plugin->loaderPrepare(plugin->Key(), path, owner, &cancelled, quiet ? 1 : 0);
    return MapPrepared(handle, cancelled);
}

int32_t PluginImageLoader::OpenMemory(const void* data, int32_t size, bool quiet)
{
    // A size of 0 is let through for the library to judge; a negative size or a null pointer is
    // refused before any open handle is closed.
    if (!plugin || !plugin->loaderPrepareMemory || !data || size < 0) return 0;
    if (handle) Close();
    int32_t cancelled = 0;
    handle = plugin->loaderPrepareMemory(plugin->Key(), data, size, owner, &cancelled, quiet ? 1 : 0);
    return MapPrepared(handle, cancelled);
}

bool PluginImageLoader::Close()
{
    if (!plugin) return false;
    PluginHandle closing = handle;
    handle = nullptr;
    return Yes(plugin->loaderDispose(plugin->Key(), closing));
}

// ---- PluginImageSaver --------------------------------------------------------------------

PluginImageSaver::~PluginImageSaver()
{
    // The last argument 0 is what Finish(false) passes, so a save still open when the adapter goes
    // is not committed. It is closed before the batch options it was prepared with.
    if (plugin && handle) plugin->saverDispose(plugin->Key(), handle, 0);
    handle = nullptr;
    if (plugin && batch && plugin->saverBatchDispose) plugin->saverBatchDispose(plugin->Key(), batch);
    batch = nullptr;
}

bool PluginImageSaver::HasSubLayers()
{
    // Savers use the same steps as loaders: from level 2 sub-layers, from level 3 paths as well.
    return plugin && plugin->GetSaverLevel() >= 2;
}

bool PluginImageSaver::HasPaths()
{
    return plugin && plugin->GetSaverLevel() >= 3;
}

bool PluginImageSaver::SetInfo(int32_t width, int32_t height, int32_t layerCount, uint32_t canvasColour,
                               const ImageGridInfo* /*grid*/, int32_t pathBrushCount)
{
    // The grid is dropped here, as the plug-in call has no parameter for it.
    return plugin && plugin->SaverSetInfo(handle, width, height, layerCount, canvasColour, pathBrushCount);
}

bool PluginImageSaver::SetPathBrush(int32_t index, const PathBrushInfo* brush)
{
    return plugin && plugin->SaverSetPathBrush(handle, index, brush);
}

bool PluginImageSaver::SetLayerInfo(int32_t layer, const char* name, int32_t blendMode, int32_t opacity,
                                    int32_t visible, int32_t maskWithBelow, int32_t protectOpacity,
                                    int32_t /*locked*/, int32_t groupId, int32_t subLayerCount)
{
    // The locked state has no parameter in the plug-in call and is lost in the saved file's layer
    // information.
    return plugin && plugin->SaverSetLayerInfo(handle, layer, name, blendMode, opacity, visible, maskWithBelow,
                                               protectOpacity, groupId, subLayerCount);
}

bool PluginImageSaver::SetSubLayerInfo(int32_t layer, int32_t subLayer, const char* name, int32_t blendMode,
                                       int32_t opacity, int32_t visible, int32_t maskWithBelow,
                                       int32_t protectOpacity, int32_t /*locked*/, int32_t groupId,
                                       int32_t pointCount, int32_t* wantPixels)
{
    return plugin && plugin->SaverSetSubLayerInfo(handle, layer, subLayer, name, blendMode, opacity, visible,
                                                  maskWithBelow, protectOpacity, groupId, pointCount, wantPixels);
}

bool PluginImageSaver::SetLayerPixel(int32_t layer, int32_t subLayer, const uint32_t* pixels)
{
    return plugin && plugin->SaverSetLayerPixel(handle, layer, subLayer, pixels);
}

bool PluginImageSaver::SetPathCp(int32_t layer, int32_t subLayer, int32_t point, const PathPointInfo* record)
{
    return plugin && plugin->SaverSetPathCp(handle, layer, subLayer, point, record);
}

bool PluginImageSaver::SetPathFill(int32_t layer, int32_t subLayer, const PathFillInfo* fill)
{
    return plugin && plugin->SaverSetPathFill(handle, layer, subLayer, fill);
}

TQString PluginImageSaver::GetName()
{
    return plugin ? plugin->GetName() : TQString();
}

TQString PluginImageSaver::GetExtensions()
{
    return plugin ? plugin->GetExtensions() : TQString();
}

bool PluginImageSaver::IsBatchEnabled()
{
    return plugin && plugin->IsBatchEnabled();
}

int32_t PluginImageSaver::BatchPrepare(void* ownerWindow)
{
    if (!plugin || !plugin->saverBatchPrepare) return 0;
    // The handle is overwritten below, so options prepared earlier are released first. If the user
    // then cancels, the earlier options are gone too.
    if (batch) BatchDispose();
    int32_t cancelled = 0;
    batch = plugin->saverBatchPrepare(plugin->Key(), ownerWindow, &cancelled);
    return MapPrepared(batch, cancelled);
}

bool PluginImageSaver::BatchDispose()
{
    if (!plugin || !plugin->saverBatchDispose) return false;
    PluginHandle closing = batch;
    batch = nullptr;
    return Yes(plugin->saverBatchDispose(plugin->Key(), closing));
}

int32_t PluginImageSaver::Prepare(const char* path, int32_t* layerMode, int32_t* keepAlpha, int32_t* alphaThreshold,
                                  const char* sidecarText)
{
    // All three option pointers must be given, since the library receives them directly; only
    // sidecarText may be null.
    if (!plugin || !path || !layerMode || !keepAlpha || !alphaThreshold) return 0;
    // A save left open is closed without committing before a new one starts.
    if (handle) Finish(false);
    int32_t cancelled = 0;
    // The newer export is preferred because it alone takes the sidecar text, and it is never
    // handed a null one. With the older export the text is ignored. Both receive the batch handle,
    // null when no batch options were prepared.
    if (plugin->saverPrepare2) {
        handle = plugin->saverPrepare2(plugin->Key(), path, layerMode, keepAlpha, alphaThreshold, owner, &cancelled,
                                       batch, sidecarText ? sidecarText : "");
    } else {
        handle = plugin->saverPrepare(plugin->Key(), path, layerMode, keepAlpha, alphaThreshold, owner, &cancelled,
                                      batch);
    }
    const int32_t result = MapPrepared(handle, cancelled);
    // From here on a live handle exists. When the level test below refuses, for example layerMode
    // -1 with a saver of level 1, the result is 0 but the handle stays set until Finish, the next
    // Prepare or the destructor disposes of it.
    if (result <= 0) return result;
    // Layers with their sub-layers only to a saver that takes them.
    if (*layerMode < 0 && plugin->GetSaverLevel() < 2) return 0;
    return 1;
}

bool PluginImageSaver::Finish(bool commit)
{
    if (!plugin) return false;
    PluginHandle closing = handle;
    handle = nullptr;
    // Commit is passed only together with a handle: Finish(true) after a failed Prepare reaches
    // the library as 0.
    return Yes(plugin->saverDispose(plugin->Key(), closing, commit && closing ? 1 : 0));
}

// ---- PluginImageProcess ------------------------------------------------------------------

PluginImageProcess::PluginImageProcess(const PluginImageProcess& other)
    : ImageProcess(other), plugin(other.plugin), owner(other.owner)
{
    // A clone starts without handles, so it is not batch-prepared either.
    batchPrepared = false;
}

PluginImageProcess::~PluginImageProcess()
{
    ReleaseHandles(plugin, handle, batch);
}

CommandProcess* PluginImageProcess::Clone()
{
    // Null when memory runs out, so the caller must test the result. The clone shares the plug-in
    // and owner but no handle, which keeps two objects from disposing of the same one.
    return new (std::nothrow) PluginImageProcess(*this);
}

void PluginImageProcess::GetName(TQString& name)
{
    name = plugin ? plugin->GetName() : TQString();
}

bool PluginImageProcess::IsBatchEnabled()
{
    return plugin && plugin->IsBatchEnabled();
}

int32_t PluginImageProcess::BatchPrepare(TQWin32Window* window)
{
    if (batch) BatchDispose();
    const int32_t result = PrepareBatchOf(plugin, batch, window);
    // Only a result of 1 sets the flag; a cancel (-1) and a failure (0) both leave the process
    // unprepared.
    batchPrepared = result > 0;
    return result;
}

bool PluginImageProcess::BatchDispose()
{
    batchPrepared = false;
    return DisposeBatchOf(plugin, batch);
}

bool PluginImageProcess::IsSizeChange()
{
    // Without a plug-in the answer is yes, unlike the other queries, which fall back to no or 0.
    return !plugin || plugin->IsSizeChange();
}

int32_t PluginImageProcess::GetPhaseCount()
{
    return plugin ? plugin->GetPhaseCount() : 0;
}

int32_t PluginImageProcess::Prepare(int32_t width, int32_t height, int32_t count, int32_t currentLayer,
                                    int32_t currentSubLayer, uint32_t activeColour, uint32_t otherColour,
                                    int32_t flag)
{
    // The base class receives the values first, even when there is no plug-in and the method then
    // returns 0.
    ImageProcess::Prepare(width, height, count, currentLayer, currentSubLayer, activeColour, otherColour, flag);
    if (!plugin) return 0;
    if (handle) Dispose();
    int32_t cancelled = 0;
    // The older export is not told the sub-layer, the colours or the flag; it gets the size, the
    // count and the current layer only.
    if (plugin->prepare2) {
        handle = plugin->prepare2(plugin->Key(), width, height, count, currentLayer, currentSubLayer, activeColour,
                                  otherColour, flag, owner, &cancelled, batch);
    } else {
        handle = plugin->prepare(plugin->Key(), width, height, count, currentLayer, owner, &cancelled, batch);
    }
    return MapPrepared(handle, cancelled);
}

int32_t PluginImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    if (!plugin) return 0;
    // Must be a named local: a temporary would end with this statement and take the callback away
    // before the dialog opens.
    DialogCallbacks callbacks(apply, nullptr);
    return plugin->dialog(plugin->Key(), handle, &ApplyTrampoline);
}

int32_t PluginImageProcess::RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly)
{
    if (!plugin) return 0;
    int32_t bounds[4];
    // bounds is filled only for a given selection. Otherwise passed is null, so the unset array
    // never reaches the library.
    if (selectionBounds) ToInts(*selectionBounds, bounds);
    const int32_t* passed = selectionBounds ? bounds : nullptr;
    if (plugin->phase2) {
        return plugin->phase2(plugin->Key(), handle, phase, width, height, composite, selectionMask, passed, readOnly);
    }
    // The older export has no readOnly parameter, so the caller's value stays as it was and should
    // be set before the call.
    return plugin->phase(plugin->Key(), handle, phase, width, height, composite, selectionMask, passed);
}

bool PluginImageProcess::ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId,
                                      TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                                      const VMRect* sourceRect, bool vectorContent, int32_t* layerAction,
                                      int32_t* visible, int32_t* blendMode, int32_t* opacity,
                                      int32_t* maskWithBelow, char* name)
{
    if (!plugin || !destinationRect) return false;
    int32_t out[4];
    // The array starts with the caller's rectangle, so a library that does not write to it leaves
    // the rectangle unchanged.
    ToInts(*destinationRect, out);
    int32_t in[4];
    if (sourceRect) ToInts(*sourceRect, in);
    const int32_t* bounds = sourceRect ? in : nullptr;
    const int32_t vector = vectorContent ? 1 : 0;
    const char* key = plugin->Key();
    bool ok;
    // The newest export present is taken. Only this form can change the blend mode, opacity,
    // masking and name; with the others those variables keep what the caller put in them.
    if (plugin->execute4) {
        ok = Yes(plugin->execute4(key, handle, phase, layer, subLayer, groupId, destination, out, source, bounds, vector,
                                  layerAction, visible, blendMode, opacity, maskWithBelow, name));
    } else if (plugin->execute3) {
        ok = Yes(plugin->execute3(key, handle, phase, layer, subLayer, groupId, destination, out, source, bounds, vector,
                                  layerAction, visible));
    } else if (subLayer >= 0) {
        // The first two forms know whole layers only.
        return false;
    } else if (plugin->execute2) {
        // Reached with a negative subLayer only, meaning the whole layer. For subLayer 0 a plug-in
        // with neither execute4 nor execute3 has already been refused above.
        ok = Yes(plugin->execute2(key, handle, phase, layer, groupId, destination, out, source, bounds, vector,
                                  layerAction, visible));
    } else if (plugin->execute) {
        ok = Yes(plugin->execute(key, handle, phase, layer, groupId, destination, out, source, bounds, vector,
                                 layerAction));
    } else {
        return false;
    }
    // Copied back even when the library answered no, so after false the rectangle may have
    // changed. The early returns above leave it alone.
    FromInts(out, destinationRect);
    return ok;
}

void PluginImageProcess::AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY)
{
    // Without the export both scales keep the caller's values.
    if (plugin && plugin->adjustScale) plugin->adjustScale(plugin->Key(), handle, phase, layer, scaleX, scaleY);
}

bool PluginImageProcess::AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y)
{
    if (!plugin) return false;
    if (plugin->adjustLocate2) return Yes(plugin->adjustLocate2(plugin->Key(), handle, phase, layer, subLayer, x, y));
    // The older form is not told the sub-layer, so the library cannot tell the sub-layers of one
    // layer apart.
    if (plugin->adjustLocate) return Yes(plugin->adjustLocate(plugin->Key(), handle, phase, layer, x, y));
    return false;
}

bool PluginImageProcess::Dispose()
{
    return DisposeJobOf(plugin, handle);
}

int32_t PluginImageProcess::GetFailureCode()
{
    return kErrorPluginFailed;
}

// ---- PluginFilterProcess -----------------------------------------------------------------

PluginFilterProcess::PluginFilterProcess(const PluginFilterProcess& other)
    : FilterProcess(other), plugin(other.plugin), owner(other.owner), result(other.plugin, &handle)
{
    // A clone holds no batch options, so it must not claim to be prepared. Its loader view was
    // built over its own handle, not the one of the process it was copied from, and so reads only
    // its own job.
    batchPrepared = false;
}

PluginFilterProcess::~PluginFilterProcess()
{
    ReleaseHandles(plugin, handle, batch);
}

CommandProcess* PluginFilterProcess::Clone()
{
    return new (std::nothrow) PluginFilterProcess(*this);
}

void PluginFilterProcess::GetName(TQString& name)
{
    name = plugin ? plugin->GetName() : TQString();
}

bool PluginFilterProcess::IsBatchEnabled()
{
    return plugin && plugin->IsBatchEnabled();
}

int32_t PluginFilterProcess::BatchPrepare(TQWin32Window* window)
{
    // Releases the earlier options before the handle is overwritten, as in the image process.
    if (batch) BatchDispose();
    const int32_t result = PrepareBatchOf(plugin, batch, window);
    batchPrepared = result > 0;
    return result;
}

bool PluginFilterProcess::BatchDispose()
{
    batchPrepared = false;
    return DisposeBatchOf(plugin, batch);
}

int32_t PluginFilterProcess::Prepare(int32_t width, int32_t height, int32_t count, int32_t settingsLength,
                                     const void* settings)
{
    if (!plugin) return 0;
    // A job left over from an earlier run is disposed of before its handle is replaced.
    if (handle) Dispose();
    int32_t cancelled = 0;
    // The stored settings go straight to the library with their length; this method checks
    // neither.
    handle = plugin->prepare(plugin->Key(), width, height, count, settingsLength, settings, owner, &cancelled, batch);
    return MapPrepared(handle, cancelled);
}

int32_t PluginFilterProcess::ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store)
{
    if (!plugin) return 0;
    // A filter's dialog can store settings as well as apply, so both trampolines have a callback
    // behind them until the dialog returns.
    DialogCallbacks callbacks(apply, store);
    return plugin->dialog(plugin->Key(), handle, &ApplyTrampoline, &StoreTrampoline);
}

bool PluginFilterProcess::ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                                       const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent,
                                       int32_t* asNewLayer, int32_t* targetIndex, int32_t* asNewDocument)
{
    if (!plugin || !destinationRect) return false;
    int32_t out[4];
    ToInts(*destinationRect, out);
    int32_t in[4];
    if (sourceRect) ToInts(*sourceRect, in);
    const int32_t* bounds = sourceRect ? in : nullptr;
    // Stays 0 with the older execute, which has no such parameter; that form can never ask for a
    // new document.
    int32_t newDocument = 0;
    bool ok;
    if (plugin->execute2) {
        ok = Yes(plugin->execute2(plugin->Key(), handle, destination, out, source, bounds, canvas, asNewLayer,
                                  targetIndex, &newDocument, vectorContent ? 1 : 0));
    } else {
        ok = Yes(plugin->execute(plugin->Key(), handle, destination, out, source, bounds, canvas, asNewLayer,
                                 targetIndex));
    }
    // Done before the new-document test, so the rectangle is updated even when that test or the
    // library refuses.
    FromInts(out, destinationRect);
    if (ok && newDocument > 0) {
        // Read through the loader calls, which a library must export for it.
        if (!result.IsLoader()) return false;
        // The caller gets this constant rather than the library's own number. The loader view
        // reads through this process's handle, so the job must not be disposed of before the new
        // document has been read.
        if (asNewDocument) *asNewDocument = kLayerResultNewDocument;
    }
    return ok;
}

void PluginFilterProcess::AdjustScale(double* scaleX, double* scaleY)
{
    if (plugin && plugin->adjustScale) plugin->adjustScale(plugin->Key(), handle, scaleX, scaleY);
}

bool PluginFilterProcess::AdjustLocate(double* x, double* y)
{
    // False, with x and y unchanged, when the export does not exist.
    return plugin && plugin->adjustLocate && Yes(plugin->adjustLocate(plugin->Key(), handle, x, y));
}

bool PluginFilterProcess::Dispose()
{
    // Clears the handle that the loader view reads through, so a new document has to be fetched
    // before this call.
    return DisposeJobOf(plugin, handle);
}

int32_t PluginFilterProcess::GetFailureCode()
{
    return kErrorPluginFailed;
}
