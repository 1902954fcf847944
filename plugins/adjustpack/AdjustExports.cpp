// The adjustment plug-in's exports.
#include "plugins/adjustpack/AdjustExports.h"

#include "plugins/adjustpack/AdjustImageProcess.h"

using adjustpack::ImageProcess;

namespace {

// The live process of the key's operation behind the handle, or null.
ImageProcess* ProcessOf(const char* key, PluginHandle handle)
{
    // FindOperationKey answers a negative index for a key outside the table, so an unknown key and
    // a null handle both end here before the handle is dereferenced.
    const int32_t operation = adjustpack::FindOperationKey(key);
    if (operation < 0 || !handle) return nullptr;
    ImageProcess* process = static_cast<ImageProcess*>(handle);
    // The cast checks nothing by itself. The signature and operation comparison decides whether
    // the pointer is handed on, so a gray handle passed with the mono key comes back as null.
    return process->IsProcessOf(operation) ? process : nullptr;
}

} // namespace

extern "C" {

const char* TQ_PLUGIN_CALL PluginGetName(const char* key)
{
    const int32_t operation = adjustpack::FindOperationKey(key);
    // The negative index has to be caught before it is used as a subscript into the name table.
    return operation < 0 ? nullptr : adjustpack::kOperationNames[operation];
}

PluginBool TQ_PLUGIN_CALL ImagePluginIsSizeChange(const char* key)
{
    // The index is passed on untested, so IsSizeChangeOperation itself has to answer for the
    // negative index of an unknown key.
    return adjustpack::IsSizeChangeOperation(adjustpack::FindOperationKey(key)) ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginIsBatchEnable(const char* key)
{
    return adjustpack::IsBatchOperation(adjustpack::FindOperationKey(key)) ? 1 : 0;
}

int32_t TQ_PLUGIN_CALL ImagePluginGetPhase(const char* key)
{
    return adjustpack::GetOperationPhases(adjustpack::FindOperationKey(key));
}

PluginHandle TQ_PLUGIN_CALL ImagePluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled)
{
    const int32_t operation = adjustpack::FindOperationKey(key);
    if (operation < 0) return nullptr;
    ImageProcess* process = adjustpack::CreateImageProcess(operation);
    if (!process) return nullptr;
    process->owner = owner;
    // A batch set-up belongs to no layer; -1 stands for no sub-layer.
    process->currentSubLayer = -1;
    // Three outcomes follow: a positive result hands the object to the host, a negative one also
    // reports a cancel, and 0 gives a plain null. The cancelled flag is only ever set to 1 here,
    // never cleared, so the caller must initialise it.
    const int32_t result = process->BatchPrepare();
    if (result > 0) return process;
    if (result < 0 && cancelled) *cancelled = 1;
    // The host gets null and so has no handle to dispose of later; the object has to be deleted
    // here.
    delete process;
    return nullptr;
}

PluginBool TQ_PLUGIN_CALL ImagePluginBatchDispose(const char* key, PluginHandle handle)
{
    // The key is tested before the null handle: an unknown key answers 0 even with a null handle,
    // while a known key with a null handle counts as already disposed of and answers 1.
    if (adjustpack::FindOperationKey(key) < 0) return 0;
    if (!handle) return 1;
    ImageProcess* process = ProcessOf(key, handle);
    if (!process) return 0;
    // The answer of BatchDispose is ignored. Once the handle has been accepted, the object is
    // deleted and the export reports success.
    process->BatchDispose();
    delete process;
    return 1;
}

PluginHandle TQ_PLUGIN_CALL ImagePluginPrepare2(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t currentLayer, int32_t currentSubLayer, uint32_t drawColor,
                                                uint32_t backColor, int32_t, PluginWindow owner, int32_t*,
                                                PluginHandle batchHandle)
{
    const int32_t operation = adjustpack::FindOperationKey(key);
    if (operation < 0) return nullptr;
    // A batch handle must be a set-up object of the same operation: its
    // settings are copied as that class's.
    const ImageProcess* batch = nullptr;
    // The batch handle is checked before the run object is created, so a refusal here leaves
    // nothing to free.
    if (batchHandle) {
        batch = ProcessOf(key, batchHandle);
        if (!batch) return nullptr;
    }
    ImageProcess* process = adjustpack::CreateImageProcess(operation);
    if (!process) return nullptr;
    // For the target-rule classes this size is provisional: TakeCanvasSize overwrites it in Phase
    // with the size of the buffers handed over.
    process->width = width;
    process->height = height;
    process->layerCount = layerCount;
    process->currentLayer = currentLayer;
    process->currentSubLayer = currentSubLayer;
    process->drawColor = drawColor;
    process->backColor = backColor;
    process->owner = owner;
    // Only the pointer is kept. RunDialogSkeleton reads the settings through it later, when Dialog
    // runs, so the batch object must still be alive then.
    process->batchProcess = batch;
    return process;
}

int32_t TQ_PLUGIN_CALL ImagePluginDialog(const char* key, PluginHandle handle, ImageApplyCallback callback)
{
    ImageProcess* process = ProcessOf(key, handle);
    // A missing callback gives 0, the same answer as a failed apply, and the process keeps its
    // state.
    if (!process || !callback) return 0;
    return process->Dialog(callback);
}

int32_t TQ_PLUGIN_CALL ImagePluginPhase2(const char* key, PluginHandle handle, int32_t phase, int32_t* width,
                                         int32_t* height, const TQColor64* canvas, const uint8_t* selectionMask,
                                         const int32_t* selectionBounds, int32_t* readOnly)
{
    ImageProcess* process = ProcessOf(key, handle);
    if (!process) return 0;
    return process->Phase(phase, width, height, canvas, selectionMask, selectionBounds, readOnly);
}

PluginBool TQ_PLUGIN_CALL ImagePluginExecute4(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t subLayer, int32_t groupId, TQColor64* destination,
                                              int32_t* resultRect, const TQColor64* source, const int32_t* sourceBounds,
                                              int32_t vectorContent, int32_t* layerAction, int32_t* visible,
                                              int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow, char* name)
{
    ImageProcess* process = ProcessOf(key, handle);
    if (!process) return 0;
    return process->Execute(phase, layer, subLayer, groupId, destination, resultRect, source, sourceBounds,
                            vectorContent, layerAction, visible, blendMode, opacity, maskWithBelow, name)
               ? 1
               : 0;
}

void TQ_PLUGIN_CALL ImagePluginAdjustScale(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                           double* scaleX, double* scaleY)
{
    ImageProcess* process = ProcessOf(key, handle);
    // When a pointer is missing, neither factor is touched.
    if (!process || !scaleX || !scaleY) return;
    process->AdjustScale(phase, layer, scaleX, scaleY);
}

PluginBool TQ_PLUGIN_CALL ImagePluginAdjustLocate2(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                                   int32_t subLayer, double* x, double* y)
{
    ImageProcess* process = ProcessOf(key, handle);
    if (!process || !x || !y) return 0;
    return process->AdjustLocate(phase, layer, subLayer, x, y) ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginDispose(const char* key, PluginHandle handle)
{
    ImageProcess* process = ProcessOf(key, handle);
    if (!process) return 0;
    // Dispose has to run while the object exists, and its answer is saved because the object is
    // gone by the return. The object is deleted even when the answer is false, so the handle is
    // finished either way.
    const bool result = process->Dispose();
    delete process;
    return result ? 1 : 0;
}

}  // extern "C"
