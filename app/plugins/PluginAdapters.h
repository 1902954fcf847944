// The adapters that make a loaded plug-in look like the program's own
// parts: PluginImageLoader and PluginImageSaver (the image exchange
// interface over a file plug-in), PluginImageProcess (an image process over
// an image plug-in) and PluginFilterProcess (a filter over a filter plug-in,
// whose result reads as a loader, PluginLoaderView, over its handle).
//
// Each forwards its operations to the bound exports with the entry's key
// and its current handle, and maps the exports' handle-or-null results to
// the interface's results: a handle gives 1; null with the cancel flag
// above 0 gives -1 (cancelled by the user); null otherwise 0 (failed). An
// adapter holds a plain pointer to its plug-in object (owned by the host's
// entry lists, which outlive every adapter) and at most one open handle of
// each kind; a clone starts without handles.
//
// The apply and record callbacks a Dialog export receives are plain
// functions of the protocol's calling conventions that forward to the
// runner's callbacks of the Dialog call running on this thread; outside it
// they answer false.
#pragma once

#include "app/plugins/PluginHost.h"
#include "app/processes/FilterProcess.h"
#include "app/processes/ImageProcess.h"
#include "document/ImageAccess.h"

class TQWin32Window;

// The window handle of a framework window (null for null), as the Prepare
// exports take owners.
PluginWindow PluginOwnerOf(TQWin32Window* window);

// A loader over a plug-in's loader Get exports and a handle that belongs
// to someone else: the open handle of a PluginImageLoader, or the job
// handle of a filter whose result is read as a new document. It opens
// and closes nothing itself.
class PluginLoaderView : public FileImageLoader {
public:
    PluginLoaderView(PluginBase* basePlugin, PluginHandle* currentHandle)
        : viewPlugin(basePlugin), viewHandle(currentHandle)
    {
    }

    // Level 1 of the library's loader side.
    bool IsLoader() override;
    bool HasSubLayers() override;
    bool HasPaths() override;
    bool HasLevel4() override { return false; }
    // The grid never crosses into a library; the locked switch neither (it
    // stays as preset).
    bool GetInfo(int32_t* width, int32_t* height, int32_t* layerCount, uint32_t* canvasColour, ImageGridInfo* grid,
                 int32_t* pathBrushCount) override;
    bool GetPathBrush(int32_t index, PathBrushInfo* brush) override;
    bool GetLayerInfo(int32_t layer, char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible,
                      int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked, int32_t* groupId,
                      int32_t* subLayerCount) override;
    bool GetSubLayerInfo(int32_t layer, int32_t subLayer, char* name, int32_t* blendMode, int32_t* opacity,
                         int32_t* visible, int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked,
                         int32_t* groupId, int32_t* pointCount, int32_t* hasPixels) override;
    bool GetLayerPixel(int32_t layer, int32_t subLayer, uint32_t* pixels) override;
    bool GetPathCp(int32_t layer, int32_t subLayer, int32_t point, PathPointInfo* record) override;
    bool GetPathFill(int32_t layer, int32_t subLayer, PathFillInfo* fill) override;

    // The display name; no extensions, nothing to open, nothing to close.
    TQString GetName() override;
    TQString GetExtensions() override { return TQString(); }
    int32_t Open(const char*, bool) override { return 0; }
    bool Close() override { return true; }

protected:
    PluginHandle Current() const { return viewHandle ? *viewHandle : nullptr; }

    PluginBase* viewPlugin;
    PluginHandle* viewHandle;
};

class PluginImageLoader : public PluginLoaderView {
public:
    PluginImageLoader(FilePlugin* filePlugin, PluginWindow ownerWindow)
        : PluginLoaderView(filePlugin, &handle), plugin(filePlugin), owner(ownerWindow)
    {
    }
    // Disposes an open handle.
    ~PluginImageLoader() override;

    TQString GetExtensions() override;
    bool CanOpenMemory() override;
    int32_t Open(const char* path, bool quiet) override;
    int32_t OpenMemory(const void* data, int32_t size, bool quiet) override;
    // Disposes the handle (also a null one after a failed Open).
    bool Close() override;

    FilePlugin* GetPlugin() const { return plugin; }
    PluginHandle GetHandle() const { return handle; }

private:
    FilePlugin* plugin;
    PluginWindow owner;
    PluginHandle handle = nullptr;
};

class PluginImageSaver : public FileImageSaver {
public:
    PluginImageSaver(FilePlugin* filePlugin, PluginWindow ownerWindow) : plugin(filePlugin), owner(ownerWindow) {}
    // Disposes open handles (a save without commit).
    ~PluginImageSaver() override;

    bool HasSubLayers() override;
    bool HasPaths() override;
    bool HasLevel4() override { return false; }
    bool SetInfo(int32_t width, int32_t height, int32_t layerCount, uint32_t canvasColour, const ImageGridInfo* grid,
                 int32_t pathBrushCount) override;
    bool WantsThumbnail() override { return false; }
    bool SetThumbnail(int32_t, int32_t, const uint32_t*) override { return false; }
    bool SetPathBrush(int32_t index, const PathBrushInfo* brush) override;
    bool SetLayerInfo(int32_t layer, const char* name, int32_t blendMode, int32_t opacity, int32_t visible,
                      int32_t maskWithBelow, int32_t protectOpacity, int32_t locked, int32_t groupId,
                      int32_t subLayerCount) override;
    bool SetSubLayerInfo(int32_t layer, int32_t subLayer, const char* name, int32_t blendMode, int32_t opacity,
                         int32_t visible, int32_t maskWithBelow, int32_t protectOpacity, int32_t locked,
                         int32_t groupId, int32_t pointCount, int32_t* wantPixels) override;
    bool SetLayerPixel(int32_t layer, int32_t subLayer, const uint32_t* pixels) override;
    bool SetPathCp(int32_t layer, int32_t subLayer, int32_t point, const PathPointInfo* record) override;
    bool SetPathFill(int32_t layer, int32_t subLayer, const PathFillInfo* fill) override;

    TQString GetName() override;
    TQString GetExtensions() override;
    bool IsBatchEnabled() override;
    int32_t BatchPrepare(void* ownerWindow) override;
    bool BatchDispose() override;
    // The library's answer for layer mode -1 (layers with sub-layers) is
    // taken only from a saver of level 2: otherwise 0 (the caller's Finish
    // disposes the handle).
    int32_t Prepare(const char* path, int32_t* layerMode, int32_t* keepAlpha, int32_t* alphaThreshold,
                    const char* sidecarText) override;
    bool Finish(bool commit) override;

    FilePlugin* GetPlugin() const { return plugin; }
    PluginHandle GetHandle() const { return handle; }
    PluginHandle GetBatchHandle() const { return batch; }

private:
    FilePlugin* plugin;
    PluginWindow owner;
    PluginHandle handle = nullptr;
    PluginHandle batch = nullptr;
};

class PluginImageProcess : public ImageProcess {
public:
    PluginImageProcess(int32_t id, ImagePlugin* imagePlugin, PluginWindow ownerWindow)
        : ImageProcess(id), plugin(imagePlugin), owner(ownerWindow)
    {
    }
    // Disposes open handles.
    ~PluginImageProcess() override;

    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    bool IsBatchEnabled() override;
    int32_t BatchPrepare(TQWin32Window* owner) override;
    bool BatchDispose() override;

    bool IsSizeChange() override;
    int32_t GetPhaseCount() override;
    int32_t Prepare(int32_t width, int32_t height, int32_t layerCount, int32_t currentLayer, int32_t currentSubLayer,
                    uint32_t activeColour, uint32_t otherColour, int32_t flag) override;
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    // Execute4, else Execute3; for a sub-layer (index 0 or above) false
    // without a call when only the first two forms exist; else Execute2 or
    // Execute.
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    void AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool Dispose() override;
    // A library's 0 is a failure of the library: error 15.
    int32_t GetFailureCode() override;

    ImagePlugin* GetPlugin() const { return plugin; }
    PluginHandle GetHandle() const { return handle; }
    PluginHandle GetBatchHandle() const { return batch; }

private:
    PluginImageProcess(const PluginImageProcess& other);

    ImagePlugin* plugin;
    PluginWindow owner;
    PluginHandle handle = nullptr;
    PluginHandle batch = nullptr;
};

class PluginFilterProcess : public FilterProcess {
public:
    PluginFilterProcess(int32_t id, FilterPlugin* filterPlugin, PluginWindow ownerWindow)
        : FilterProcess(id), plugin(filterPlugin), owner(ownerWindow), result(filterPlugin, &handle)
    {
    }
    ~PluginFilterProcess() override;

    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    bool IsBatchEnabled() override;
    int32_t BatchPrepare(TQWin32Window* owner) override;
    bool BatchDispose() override;

    int32_t Prepare(int32_t width, int32_t height, int32_t layerCount, int32_t settingsLength,
                    const void* settings) override;
    int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store) override;
    // Execute2, else Execute. A library that answers asNewDocument hands
    // its result over as a new document (the document's -1) when it
    // exports the loader calls; without them the call fails.
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override;
    void AdjustScale(double* scaleX, double* scaleY) override;
    bool AdjustLocate(double* x, double* y) override;
    bool Dispose() override;
    // The filter's result as a loader (the loader Get exports over the
    // filter's handle) when the library exports them, else null.
    ImageAccess* GetImageSource() override { return result.IsLoader() ? &result : nullptr; }
    int32_t GetFailureCode() override;

    FilterPlugin* GetPlugin() const { return plugin; }
    PluginHandle GetHandle() const { return handle; }
    PluginHandle GetBatchHandle() const { return batch; }

private:
    PluginFilterProcess(const PluginFilterProcess& other);

    FilterPlugin* plugin;
    PluginWindow owner;
    PluginHandle handle = nullptr;
    PluginHandle batch = nullptr;
    PluginLoaderView result;
};
