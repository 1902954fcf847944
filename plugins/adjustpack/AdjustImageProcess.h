// The adjustment plug-in's process objects: adjustpack::ImageProcess, the
// base of one run (or of one batch set-up) of an adjustment, the target
// rule, and the gray scale, two-level and negative processes (the others
// are in ChannelImageProcess.h, ReduceColorImageProcess.h and
// ScalingImageProcess.h).
//
// The host creates a run object through ImagePluginPrepare2, lets it show
// its dialog (Dialog, with the host's apply callback), drives it phase by
// phase (Phase) over every layer and sub-layer (Execute), asks it to move
// vector positions (AdjustLocate, AdjustScale) and disposes of it
// (Dispose, then the object is deleted). A batch set-up object
// (BatchPrepare) holds the settings that every per-file run of a batch
// copies from it.
//
// Settings: each class keeps its settings as int32 values with their
// rules (plugins/common/PluginSettings.h); the registry, the dialog and a
// batch set-up object reach them only through SetSetting, which corrects
// every value by its rule.
//
// An apply counts as applied only when the host's callback answered true
// and the process itself refused nothing in it (a Phase that stopped the
// run, an Execute that answered false): see CallApply.
//
// The dialogs are in AdjustDialogsWin32.cpp behind RunSettingsDialog.
// Portable; one thread at a time per object.
#pragma once

#include <stdint.h>

#include "plugins/adjustpack/AdjustOperations.h"
#include "plugins/PluginProtocol.h"
#include "plugins/adjustpack/AdjustPixels.h"
#include "plugins/common/PluginSettings.h"
#include "raster/pixels/TQColor64.h"

namespace adjustpack {

// The host's apply function (plugins/PluginProtocol.h): applies the
// process to the document once; non-zero on success.
using ::ImageApplyCallback;

// Targets of the processes that have the setting.
enum : int32_t {
    kTargetComposite = 0,
    kTargetAllLayers = 1,
    kTargetCurrentLayer = 2,
};

// Results of a settings dialog routine.
enum DialogOutcome : int32_t {
    kDialogFailed = 0,     // an apply failed: the dialog closed, the error stands
    kDialogConfirmed = 1,  // "実行"
    kDialogDropped = -1,   // "中止" or the window closed
};

// The most settings a class has.
const int32_t kMaxSettings = 12;

// The largest canvas side the processes accept (the host's limit too): a
// canvas size, and every size a process asks for, lies in 1..kMaxCanvasSide
// before anything is allocated for it.
const int32_t kMaxCanvasSide = 5120;

class ImageProcess {
public:
    virtual ~ImageProcess();

    // ---- virtual operations, in their order -----------------------------

    // Batch set-up: 1 accepted, -1 cancelled by the user, 0 not available.
    virtual int32_t BatchPrepare() = 0;
    // Before a batch set-up object is deleted.
    virtual bool BatchDispose() = 0;
    // Stores the callback, then runs: 1 applied, -1 cancelled, 0 failed.
    virtual int32_t Dialog(ImageApplyCallback callback) = 0;
    // Start of a phase: 1 run it, -1 skip it, 0 (or other negatives) abort.
    virtual int32_t Phase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                          const uint8_t* selectionMask, const int32_t* selectionRect, int32_t* readOnly) = 0;
    // One layer (subLayer -1) or sub-layer; false refuses it.
    virtual bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                         int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                         int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity,
                         int32_t* maskWithBelow, char* name) = 0;
    // Factors for the brush sizes of path layers; the base leaves them.
    virtual void AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY);
    // Moves one vector position, or false when the layer's vector data
    // cannot be kept.
    virtual bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) = 0;
    // End of the run.
    virtual bool Dispose() = 0;

    // ---- settings ---------------------------------------------------------

    // The number of settings and their rules (registry names, ranges).
    virtual int32_t GetSettingCount() const { return 0; }
    virtual const PluginSettingRule* GetSettingRules() const { return nullptr; }
    // Setting index: the value, or 0 outside the class's settings.
    virtual int32_t GetSetting(int32_t index) const;
    // Stores the value corrected by its rule; nothing outside the settings.
    virtual void SetSetting(int32_t index, int32_t value);
    // What a per-file run of a batch takes from the batch set-up object
    // (each value through SetSetting); nothing in the base.
    virtual void CopyBatchSettings(const ImageProcess& from);

    // ---- run state ----------------------------------------------------------

    // Calls the apply callback once: true only when it answered true and
    // no Phase or Execute of this process refused anything during it. False
    // without a callback.
    bool CallApply();
    // Whether the object is a live process of this library for the
    // operation (a handle the host hands back is checked with it).
    bool IsProcessOf(int32_t operationIndex) const;

    // Fields, in their order.
    int32_t width = 0;
    int32_t height = 0;
    int32_t layerCount = 0;
    int32_t currentLayer = 0;
    int32_t currentSubLayer = -1;
    uint32_t drawColor = 0;
    uint32_t backColor = 0;
    void* owner = nullptr;  // the owner window of dialogs
    ImageApplyCallback applyCallback = nullptr;
    const ImageProcess* batchProcess = nullptr;  // not owned
    int32_t target = kTargetComposite;
    const TQColor64* composite = nullptr;  // not owned; valid during the run

    const int32_t operation;

protected:
    explicit ImageProcess(int32_t operationIndex);
    ImageProcess(const ImageProcess&) = delete;
    ImageProcess& operator=(const ImageProcess&) = delete;

    // Called where a Phase or Execute refuses: the running apply, if any,
    // is not counted as applied.
    void NoteRefusal() { refused = true; }
    // A Phase's canvas: false (refused) unless the size arguments are there
    // and lie in 1..kMaxCanvasSide; otherwise width and height take them.
    bool TakeCanvasSize(const int32_t* w, const int32_t* h, const int32_t* readOnly);
    // The content rectangle as far as it lies on the canvas (the buffers
    // are canvas-sized, whatever the host reports); false when there is
    // none or nothing of it is left.
    bool ClipContent(const int32_t* contentRect, PixelRect& content) const;
    // For a layer whose sub-layer is the target: the layer reports its
    // content as written and hands its own pixels back unchanged, so that
    // the destination the host cleared never erases them.
    void KeepLayerPixels(const TQColor64* source, TQColor64* destination, const int32_t* contentRect,
                         int32_t* outRect) const;
    // The Dialog skeleton of the classes with a settings dialog: with a
    // batch set-up object, its settings and one apply (1 or 0); otherwise
    // the settings dialog (1 confirmed, -1 dropped, 0 an apply failed).
    int32_t RunDialogSkeleton(ImageApplyCallback callback);

private:
    uint32_t signature;
    bool refused = false;
};

// What the target rule decides for one layer or sub-layer.
enum TargetChoice : int32_t {
    kTargetLeave = 0,      // leave it unchanged (answer true)
    kTargetRefuse = 1,     // refuse it (answer false)
    kTargetKeepLayer = 2,  // a layer whose sub-layer is the target: KeepLayerPixels
    kTargetWork = 3,       // work on its content rectangle
    kTargetDelete = 4,     // combined image: delete this layer
    kTargetTakeComposite = 5,  // combined image: the layer that takes the adjusted composite
};

// The common part of the gray scale, two-level, negative and colour
// reduction processes: one phase that keeps the composite, the target
// rule in Execute and AdjustLocate, and the pixel work per class.
class TargetRuleImageProcess : public ImageProcess {
public:
    // The target rule for layer L, sub-layer S (-1 the layer itself) with or
    // without content.
    TargetChoice ChooseTarget(int32_t layer, int32_t subLayer, bool hasContent) const;

    int32_t BatchPrepare() override;
    bool BatchDispose() override { return true; }
    int32_t Dialog(ImageApplyCallback callback) override { return RunDialogSkeleton(callback); }
    // Keeps the composite and the canvas size the host hands (the size of
    // its buffers); 1. Missing arguments stop the run (0).
    int32_t Phase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                  const uint8_t* selectionMask, const int32_t* selectionRect, int32_t* readOnly) override;
    bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                 int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                 int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow,
                 char* name) override;
    // True (unchanged) exactly for a layer or sub-layer that a current-layer
    // run leaves alone; false for every layer the process changes.
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool Dispose() override { return true; }

    // The class's pixel work over the rectangle.
    virtual void ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect) = 0;

protected:
    explicit TargetRuleImageProcess(int32_t operationIndex) : ImageProcess(operationIndex) {}
};

// "gray": calculation mode, colouring, target.
class GrayScaleImageProcess : public TargetRuleImageProcess {
public:
    GrayScaleImageProcess() : TargetRuleImageProcess(kOperationGray) {}
    int32_t GetSettingCount() const override { return 3; }
    const PluginSettingRule* GetSettingRules() const override;
    int32_t GetSetting(int32_t index) const override;
    void SetSetting(int32_t index, int32_t value) override;
    void ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect) override;

    int32_t calcMode = 0;
    int32_t colorMode = 0;
};

// "mono": threshold, target. Its batch set-up asks for the threshold.
class MonoImageProcess : public TargetRuleImageProcess {
public:
    MonoImageProcess() : TargetRuleImageProcess(kOperationMono) {}
    int32_t BatchPrepare() override;
    int32_t GetSettingCount() const override { return 2; }
    const PluginSettingRule* GetSettingRules() const override;
    int32_t GetSetting(int32_t index) const override;
    void SetSetting(int32_t index, int32_t value) override;
    void CopyBatchSettings(const ImageProcess& from) override;
    void ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect) override;

    int32_t threshold = 128;
};

// "nega": target.
class NegaImageProcess : public TargetRuleImageProcess {
public:
    NegaImageProcess() : TargetRuleImageProcess(kOperationNega) {}
    int32_t GetSettingCount() const override { return 1; }
    const PluginSettingRule* GetSettingRules() const override;
    int32_t GetSetting(int32_t index) const override;
    void SetSetting(int32_t index, int32_t value) override;
    void ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect) override;
};

// A new object of the operation's class with its default settings, or null
// for an index outside the table or when memory runs out.
ImageProcess* CreateImageProcess(int32_t operation);

// An error message of a process over its owner window: the framework's
// message box with the caption "エラー" and an OK button
// (ShowErrorMessageWindow in AdjustDialogsWin32.cpp; the native build
// shows nothing). Tests replace it with a hook.
typedef void (*ErrorMessageHook)(void* context, const ImageProcess& process, const char* text);
void SetErrorMessageHook(ErrorMessageHook hook, void* context);
void ShowErrorMessage(const ImageProcess& process, const char* text);
void ShowErrorMessageWindow(const ImageProcess& process, const char* text);

// The settings dialog of the process's class (AdjustDialogsWin32.cpp):
// reads the registry, shows the dialog with preview and, confirmed in an
// interactive run, writes the registry. Tests replace it with a hook.
typedef DialogOutcome (*SettingsDialogHook)(void* context, ImageProcess& process);
void SetSettingsDialogHook(SettingsDialogHook hook, void* context);
DialogOutcome RunSettingsDialog(ImageProcess& process);
// The real routine (without hook); the native build has no dialogs and
// answers kDialogDropped.
DialogOutcome RunSettingsDialogWindow(ImageProcess& process);

} // namespace adjustpack
