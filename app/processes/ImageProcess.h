// The whole-image process family: ImageProcess, the base of the commands
// that change every layer and the canvas (canvas size, scaling, rotation,
// flips, trimming; plug-in adjustments derive from it too).
//
// A process never touches a document itself. The runner (ProcessRunner.h)
// calls Prepare with the document's figures, then ShowDialog with an apply
// callback, then Dispose. When ShowDialog calls the callback, the document
// walks the phases of the process (ImageProcessOperations, which the
// document sees): RunPhase gives the new canvas size, ProcessLayer rewrites
// each layer's pixels into a buffer of that size, AdjustLocate moves path
// points and text frames, AdjustScale the path brushes.
//
// Portable: names, settings, options, phases and pixel work
// (ImageProcess.cpp). The Windows side (ImageProcessWin32.cpp): Execute,
// ExecuteInBatch, ShowDialog, BatchPrepare and the dialogs.
#pragma once

#include "app/CommandProcess.h"
#include "app/processes/ProcessCallbacks.h"
#include "app/processes/ProcessOptions.h"
#include "docwindow/ImageProcessOperations.h"
#include "raster/geometry/TQMatrix.h"

class ImageProcess : public CommandProcess, public ImageProcessOperations {
public:
    int32_t GetCategory() override { return kCategoryImage; }
    bool NeedsCommit() override { return true; }
    bool IsBatchEnabled() override { return true; }
    // null -> -1; otherwise the registered runner's RunImageProcess.
    int32_t Execute(DocumentWindow* document) override;
    // The batch form of the runner; a null document answers true.
    bool ExecuteInBatch(DocumentWindow* document) override;
    // Clears the batch-prepared flag; true.
    bool BatchDispose() override
    {
        batchPrepared = false;
        return true;
    }

    // True when the process changes the canvas size.
    virtual bool IsSizeChange() = 0;
    // Stores the figures of the document being processed; 1 (go on).
    virtual int32_t Prepare(int32_t width, int32_t height, int32_t layerCount, int32_t currentLayer,
                            int32_t currentSubLayer, uint32_t activeColour, uint32_t otherColour, int32_t flag);
    // Unless batch-prepared, asks for the options (cancelled: -1 without
    // calling apply); then apply once: 1 when it answered true, else 0.
    virtual int32_t ShowDialog(ProcessApplyCallback apply) = 0;
    // End of a run, after every Prepare; true.
    virtual bool Dispose() { return true; }
    // The result code of a run whose Prepare or ShowDialog answered 0
    // without an apply's own error code: -1 for the built-in processes
    // (their 0 is a refused apply), an error code where 0 means the
    // process itself failed (the plug-in adapters: 15).
    virtual int32_t GetFailureCode() { return -1; }

    // Defaults of the built-in processes: brushes keep their size.
    void AdjustScale(int32_t, int32_t, double*, double*) override {}

    // Set by Prepare.
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t layerCount = 0;
    int32_t prepareFlag = 0;

protected:
    explicit ImageProcess(int32_t id) : CommandProcess(id) {}
    ImageProcess(const ImageProcess& other) = default;
};

// 32939: the canvas size, the image placed by an anchor.
class ResizeImageProcess : public ImageProcess {
public:
    // Reads "Origin" below "\\Option\\Image\\Resize".
    explicit ResizeImageProcess(int32_t id);
    // Writes the anchor back.
    ~ResizeImageProcess() override;
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    bool IsSizeChange() override { return true; }
    int32_t GetPhaseCount() override { return 1; }
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    // The modal dialog; true on OK with the values stored.
    bool RunDialog();

    int32_t anchor = 4;  // 0..8: left top .. right bottom, row by row
    int32_t newWidth = 1;
    int32_t newHeight = 1;
    int32_t offsetX = 0;  // computed by RunPhase
    int32_t offsetY = 0;

private:
    ResizeImageProcess(const ResizeImageProcess& other) = default;
};

// 32946: scaling every layer to a new canvas size.
class ScaleImageProcess : public ImageProcess, public ScaleOptions {
public:
    // Reads its options below "\\Option\\Image\\Scale".
    explicit ScaleImageProcess(int32_t id);
    ~ScaleImageProcess() override;
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    bool IsSizeChange() override { return true; }
    int32_t GetPhaseCount() override { return 1; }
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    void AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool RunDialog();
    // The batch form's size: in ratio mode the percentages of the image
    // size, each side clamped to 1..5120.
    void ApplyBatchRatio() { ApplyRatio(imageWidth, imageHeight); }

private:
    ScaleImageProcess(const ScaleImageProcess& other) = default;
};

// 32959 (mode 1, right), 32960 (2, left), 32961 (3, half turn), 32954 (0,
// any angle). Positive angles turn clockwise on the screen.
class RotateImageProcess : public ImageProcess, public RotateOptions {
public:
    // Mode 0 reads its options below "\\Option\\Image\\Rotate".
    RotateImageProcess(int32_t id, int32_t rotateMode);
    ~RotateImageProcess() override;
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    bool IsSizeChange() override { return false; }
    int32_t GetPhaseCount() override { return 1; }
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool RunDialog();

    int32_t mode;
    // Computed by RunPhase.
    int32_t newWidth = 0;
    int32_t newHeight = 0;
    bool exact = false;       // a whole multiple of 90: pixels move through the index matrix
    double quad[8] = {};      // free angles: where the source corners land
    TQMatrix3Int pixelMatrix; // target pixel -> source pixel
    TQMatrix4Dbl pointMatrix; // old -> new canvas coordinates

private:
    RotateImageProcess(const RotateImageProcess& other) = default;
};

// 32952 (mode 0, horizontal), 32953 (1, vertical).
class FlipImageProcess : public ImageProcess {
public:
    FlipImageProcess(int32_t id, int32_t flipMode);
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    bool IsSizeChange() override { return false; }
    int32_t GetPhaseCount() override { return 1; }
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;

    int32_t mode;
    TQMatrix3Int pixelMatrix;
    TQMatrix4Dbl pointMatrix;

private:
    FlipImageProcess(const FlipImageProcess& other) = default;
};

// 32944: trimming to the content, the selection or a rectangle the user
// edits. Phase 0 collects the content bounds, phase 1 asks and cuts.
class TrimImageProcess : public ImageProcess {
public:
    explicit TrimImageProcess(int32_t id);
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t BatchPrepare(TQWin32Window* owner) override;

    bool IsSizeChange() override { return true; }
    int32_t GetPhaseCount() override { return 2; }
    int32_t ShowDialog(ProcessApplyCallback apply) override;
    int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                     const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) override;
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect, bool vectorContent,
                      int32_t* layerAction, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                      int32_t* maskWithBelow, char* name) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    // The modal dialog over trimRect (inclusive corners); true on OK with
    // the edited corners stored (still inclusive).
    bool RunDialog();
    // After the dialog's OK: right and bottom become exclusive.
    void StoreDialogRect();

    // Inclusive while collected and edited, exclusive after the dialog.
    VMRect trimRect;
    const uint8_t* selectionMask = nullptr;  // seen in phase 0

private:
    TrimImageProcess(const TrimImageProcess& other) = default;
};

// The dialog hook of the processes: when set, RunDialog of the classes
// above asks it instead of showing its dialog (tests answer by script).
// The hook gets the process and answers true for OK after storing the
// values into it, false for cancel.
typedef bool (*ImageProcessDialogHook)(ImageProcess* process);
void SetImageProcessDialogHook(ImageProcessDialogHook hook);
ImageProcessDialogHook GetImageProcessDialogHook();

// Rotation geometry, shared with the layer rotation: fills new size,
// matrices and quadrilateral for angle (degrees) on a width x height
// canvas. -1 when the angle is a whole turn (nothing to do), else 1.
struct RotationGeometry {
    int32_t newWidth;
    int32_t newHeight;
    bool exact;
    double quad[8];
    TQMatrix3Int pixelMatrix;
    TQMatrix4Dbl pointMatrix;
};
int32_t ComputeRotation(double angle, int32_t width, int32_t height, RotationGeometry& out);
