// The per-layer process family: LayerProcess, the base of the commands
// that scale, rotate or flip the current layer inside the unchanged canvas
// (filters derive from it too), run through the registered process runner
// (ProcessRunner.h).
//
// A process never touches a document itself. The runner calls Prepare with
// the canvas size, then ShowDialog with an apply callback, then Dispose.
// When ShowDialog calls the callback, the document hands the target's
// pixels to ProcessLayer (LayerProcessOperations, which the document sees),
// which writes the result into a canvas-sized buffer; AdjustLocate moves
// the target's vector points, AdjustScale gives the path brush factors.
//
// Portable: names, settings, options, geometry and pixel work
// (LayerProcess.cpp). The Windows side (LayerProcessWin32.cpp): Execute,
// ExecuteInBatch and the dialogs.
#pragma once

#include "app/CommandProcess.h"
#include "app/processes/ImageProcess.h"
#include "app/processes/ProcessCallbacks.h"
#include "app/processes/ProcessOptions.h"
#include "docwindow/LayerProcessOperations.h"
#include "raster/geometry/TQMatrix.h"

class LayerProcess : public CommandProcess, public LayerProcessOperations {
public:
    int32_t GetCategory() override { return kCategoryLayer; }
    bool NeedsCommit() override { return true; }
    bool IsBatchEnabled() override { return true; }
    // null -> -1; otherwise the registered runner's RunLayerProcess.
    int32_t Execute(DocumentWindow* document) override;
    // The batch form of the runner; a null document answers true.
    bool ExecuteInBatch(DocumentWindow* document) override;
    // Clears the batch-prepared flag; true.
    bool BatchDispose() override
    {
        batchPrepared = false;
        return true;
    }

    // The operations the runner calls (ProcessRunner.h), in calling order.
    // Prepare stores the canvas size and layer count and answers 1; the
    // last two arguments are the filters' stored settings (the layer
    // runner passes -1 and null).
    virtual int32_t Prepare(int32_t width, int32_t height, int32_t count, int32_t settingsLength,
                            const void* settings)
    {
        (void)settingsLength;
        (void)settings;
        imageWidth = width;
        imageHeight = height;
        layerCount = count;
        return 1;
    }
    // Unless batch-prepared, asks for the options (cancelled: -1); then
    // apply once: 1 when it answered true, else 0. store is the filters'
    // settings callback (null for the layer processes). The base has no
    // options: it applies at once.
    virtual int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store)
    {
        (void)store;
        return apply && apply() ? 1 : 0;
    }
    virtual bool Dispose() { return true; }
    // As ImageProcess::GetFailureCode: -1 for the built-in processes.
    virtual int32_t GetFailureCode() { return -1; }

    // LayerProcessOperations: the base leaves the target as it is.
    bool ProcessLayer(TQColor64*, VMRect*, const TQColor64*, const VMRect*, const TQColor64*, bool, int32_t*,
                      int32_t*, int32_t*) override
    {
        return false;
    }
    void AdjustScale(double*, double*) override {}
    bool AdjustLocate(double*, double*) override { return true; }
    // The built-in layer processes are no image sources.
    ImageAccess* GetImageSource() override { return nullptr; }

    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t layerCount = 0;

protected:
    explicit LayerProcess(int32_t id) : CommandProcess(id) {}
    LayerProcess(const LayerProcess& other) = default;
};

// 32962: scaling the layer, placed on the canvas by an anchor.
class ScaleLayerProcess : public LayerProcess, public ScaleOptions {
public:
    // Reads its options below "\\Option\\Layer\\Scale".
    explicit ScaleLayerProcess(int32_t id);
    ~ScaleLayerProcess() override;
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    // The dialog over a 512 x 512 canvas; -1 when cancelled, else 1.
    int32_t BatchPrepare(TQWin32Window* owner) override;

    int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store) override;
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override;
    void AdjustScale(double* scaleX, double* scaleY) override;
    bool AdjustLocate(double* x, double* y) override;
    // The modal dialog; true on OK with the values stored.
    bool RunDialog();
    // The offsets of the anchor for the new size on the canvas.
    void Place();

    int32_t anchor = 4;         // 0..8: left top .. right bottom, row by row
    int32_t offsetX = 0;        // where the scaled layer's top left lands
    int32_t offsetY = 0;

private:
    ScaleLayerProcess(const ScaleLayerProcess& other) = default;
};

// 32963 (mode 1, 90°), 32964 (2, -90°), 32965 (3, 180°), 32966 (0, any).
// Positive angles turn clockwise on the screen, about the canvas centre.
class RotateLayerProcess : public LayerProcess, public RotateOptions {
public:
    // Mode 0 reads its options below "\\Option\\Layer\\Rotate".
    RotateLayerProcess(int32_t id, int32_t rotateMode);
    ~RotateLayerProcess() override;
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store) override;
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override;
    bool AdjustLocate(double* x, double* y) override;
    bool RunDialog();
    // The matrices (and the quadrilateral) for the angle on the canvas.
    void ComputeGeometry();

    int32_t mode;
    // Computed by ComputeGeometry.
    bool whole = false;         // a whole number of degrees
    bool noTurn = false;        // a whole multiple of 360: nothing changes
    double quad[8] = {};        // free angles: where the canvas corners land
    TQMatrix3Int pixelMatrix;   // target pixel -> source pixel
    TQMatrix4Dbl pointMatrix;   // old -> new canvas coordinates

private:
    RotateLayerProcess(const RotateLayerProcess& other) = default;
};

// 32967 (0 horizontal), 32968 (1 vertical).
class FlipLayerProcess : public LayerProcess {
public:
    FlipLayerProcess(int32_t id, int32_t flipMode);
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store) override;
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override;
    bool AdjustLocate(double* x, double* y) override;
    void ComputeGeometry();

    int32_t mode;
    TQMatrix3Int pixelMatrix;
    TQMatrix4Dbl pointMatrix;

private:
    FlipLayerProcess(const FlipLayerProcess& other) = default;
};

// The dialog hook of the layer processes: when set, RunDialog asks it
// instead of showing its dialog (tests answer by script), true for OK
// after storing the values into the process.
typedef bool (*LayerProcessDialogHook)(LayerProcess* process);
void SetLayerProcessDialogHook(LayerProcessDialogHook hook);
LayerProcessDialogHook GetLayerProcessDialogHook();
