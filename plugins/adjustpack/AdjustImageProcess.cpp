// The adjustment plug-in's process objects and the target rule.
#include "plugins/adjustpack/AdjustImageProcess.h"

#include <string.h>

#include <new>

#include "plugins/adjustpack/ChannelImageProcess.h"
#include "plugins/adjustpack/ReduceColorImageProcess.h"
#include "plugins/adjustpack/ScalingImageProcess.h"

namespace adjustpack {

namespace {

// Marks a live process object of this library ("AdjP"); cleared when the
// object goes, so a stale or foreign handle is refused.
const uint32_t kProcessSignature = 0x506A6441u;

// Name, lowest value, highest value and default. The range 0 to 2 covers the three kTarget values,
// so a new target needs a higher limit here.
const PluginSettingRule kTargetRule = {"TargetType", 0, 2, 0};

// The position of a rule is the setting index that GetSetting and SetSetting use, so this order
// and their branches must change together, along with GetSettingCount.
const PluginSettingRule kGrayRules[3] = {
    {"CalcMode", 0, kGrayModeCount - 1, 0},
    {"ColorMode", 0, kGrayColouringCount - 1, 0},
    kTargetRule,
};

const PluginSettingRule kMonoRules[2] = {
    {"Threshold", 1, 255, 128},
    kTargetRule,
};

const PluginSettingRule kNegaRules[1] = {kTargetRule};

// Right and bottom are exclusive: the full canvas is 0, 0, width, height.
void SetRect(int32_t* rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
}

// The hooks are shared by all process objects of the library, not kept per object.
SettingsDialogHook dialogHook = nullptr;
void* dialogHookContext = nullptr;
ErrorMessageHook messageHook = nullptr;
void* messageHookContext = nullptr;

} // namespace

// ---- ImageProcess -------------------------------------------------------------

ImageProcess::ImageProcess(int32_t operationIndex) : operation(operationIndex), signature(kProcessSignature) {}

ImageProcess::~ImageProcess()
{
    signature = 0;
}

void ImageProcess::AdjustScale(int32_t, int32_t, double*, double*) {}

int32_t ImageProcess::GetSetting(int32_t) const
{
    return 0;
}

void ImageProcess::SetSetting(int32_t, int32_t) {}

void ImageProcess::CopyBatchSettings(const ImageProcess&) {}

bool ImageProcess::CallApply()
{
    if (!applyCallback) return false;
    // Phase and Execute run inside the callback and report through NoteRefusal. Clearing the flag
    // first keeps a refusal from before this apply out of the result. If the callback answers 1
    // but one Execute refused, ok is true, refused is true and the apply counts as failed.
    refused = false;
    const bool ok = applyCallback() != 0;
    const bool applied = ok && !refused;
    refused = false;
    return applied;
}

bool ImageProcess::IsProcessOf(int32_t operationIndex) const
{
    return signature == kProcessSignature && operation == operationIndex;
}

bool ImageProcess::TakeCanvasSize(const int32_t* w, const int32_t* h, const int32_t* readOnly)
{
    // The null tests come first because the later ones dereference. A side of 5120 passes and 5121
    // is refused. readOnly only has to be present; its value is neither read nor written.
    if (!w || !h || !readOnly || *w < 1 || *h < 1 || *w > kMaxCanvasSide || *h > kMaxCanvasSide) {
        NoteRefusal();
        return false;
    }
    // Both sides are stored only after every test has passed, so a refused phase leaves the former
    // size in place.
    width = *w;
    height = *h;
    return true;
}

bool ImageProcess::ClipContent(const int32_t* contentRect, PixelRect& content) const
{
    content = PixelRect{0, 0, 0, 0};
    if (!contentRect) return false;
    // On a 100 by 50 canvas, the rectangle -5, 10, 120, 40 becomes 0, 10, 100, 40.
    content.left = contentRect[0] < 0 ? 0 : contentRect[0];
    content.top = contentRect[1] < 0 ? 0 : contentRect[1];
    content.right = contentRect[2] > width ? width : contentRect[2];
    content.bottom = contentRect[3] > height ? height : contentRect[3];
    // A rectangle wholly off the canvas ends up inverted: left 120 and right 150 at width 100 give
    // left 120, right 100. Callers must go by the answer and not use the rectangle after false.
    return content.right > content.left && content.bottom > content.top;
}

void ImageProcess::KeepLayerPixels(const TQColor64* source, TQColor64* destination, const int32_t* contentRect,
                                   int32_t* outRect) const
{
    PixelRect content;
    // Without content nothing is copied and outRect keeps what the host put there.
    if (!ClipContent(contentRect, content)) return;
    for (int32_t y = content.top; y < content.bottom; ++y) {
        // Both buffers have rows of width pixels, so with width 100, y 2 and left 10 the copy
        // starts at pixel 210.
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        memcpy(destination + row + content.left, source + row + content.left,
               sizeof(TQColor64) * static_cast<size_t>(content.right - content.left));
    }
    SetRect(outRect, content.left, content.top, content.right, content.bottom);
}

int32_t ImageProcess::RunDialogSkeleton(ImageApplyCallback callback)
{
    applyCallback = callback;
    // A per-file run of a batch shows no dialog: it takes over the settings and applies exactly
    // once.
    if (batchProcess) {
        CopyBatchSettings(*batchProcess);
        return CallApply() ? 1 : 0;
    }
    // The DialogOutcome values equal the return codes of Dialog, so the cast is enough;
    // renumbering the enum would change what the host receives.
    return static_cast<int32_t>(RunSettingsDialog(*this));
}

// ---- the target rule ----------------------------------------------------------

int32_t TargetRuleImageProcess::BatchPrepare()
{
    // No dialog is shown and the object keeps its default settings. Without a callback, CallApply
    // on a set-up object answers false.
    applyCallback = nullptr;
    return 1;
}

int32_t TargetRuleImageProcess::Phase(int32_t, int32_t* w, int32_t* h, const TQColor64* image, const uint8_t*,
                                      const int32_t*, int32_t* readOnly)
{
    if (!TakeCanvasSize(w, h, readOnly)) return 0;
    // Only the pointer is kept, so the image must stay valid through the Execute calls that
    // follow. A null image is accepted here and refused in Execute, where the layer taking the
    // composite needs it.
    composite = image;
    return 1;
}

TargetChoice TargetRuleImageProcess::ChooseTarget(int32_t layer, int32_t subLayer, bool hasContent) const
{
    // Content plays no part for this target: layer 0 takes the composite even when it is empty
    // itself, layers above it are deleted, and sub-layers are refused.
    if (target == kTargetComposite) {
        if (subLayer >= 0) return kTargetRefuse;
        return layer > 0 ? kTargetDelete : kTargetTakeComposite;
    }
    if (!hasContent) return kTargetLeave;
    if (target == kTargetCurrentLayer) {
        if (layer != currentLayer) return kTargetLeave;
        // With current layer 2 and sub-layer 1, sub-layer 1 of layer 2 is worked on, sub-layer 0
        // is left, and the layer itself (-1) keeps its pixels. With current sub-layer -1, a
        // sub-layer of layer 2 that has content is refused.
        if (subLayer >= 0) {
            if (currentSubLayer == -1) return kTargetRefuse;
            if (subLayer != currentSubLayer) return kTargetLeave;
        } else if (currentSubLayer >= 0) {
            return kTargetKeepLayer;
        }
    }
    return kTargetWork;
}

bool TargetRuleImageProcess::Execute(int32_t, int32_t layer, int32_t subLayer, int32_t, TQColor64* destination,
                                     int32_t* outRect, const TQColor64* source, const int32_t* contentRect,
                                     int32_t, int32_t* action, int32_t* visible, int32_t*, int32_t*, int32_t*,
                                     char*)
{
    if (!destination || !outRect || !source || !action || !visible || width <= 0 || height <= 0) {
        NoteRefusal();
        return false;
    }
    PixelRect content;
    // A null contentRect is not an error; it counts as no content and goes through the target rule
    // like an empty layer.
    const bool hasContent = ClipContent(contentRect, content);
    switch (ChooseTarget(layer, subLayer, hasContent)) {
    case kTargetLeave:
        return true;
    case kTargetRefuse:
        NoteRefusal();
        return false;
    case kTargetKeepLayer:
        KeepLayerPixels(source, destination, contentRect, outRect);
        return true;
    case kTargetDelete:
        *action = 1;
        return true;
    case kTargetTakeComposite:
        // The result is one visible layer holding the adjusted composite.
        if (!composite) {
            // Phase accepted a null composite, so the refusal is noted here and the running apply
            // does not count as applied.
            NoteRefusal();
            return false;
        }
        *visible = 1;
        // The whole canvas is reported, not the layer's own content, because the pixels come from
        // the composite and not from source.
        SetRect(outRect, 0, 0, width, height);
        ProcessPixels(composite, destination, PixelRect{0, 0, width, height});
        return true;
    case kTargetWork:
        break;
    }
    // The clipped rectangle is both reported and processed, so the pixel routines stay within the
    // canvas-sized buffers.
    SetRect(outRect, content.left, content.top, content.right, content.bottom);
    ProcessPixels(source, destination, content);
    return true;
}

bool TargetRuleImageProcess::AdjustLocate(int32_t, int32_t layer, int32_t subLayer, double*, double*)
{
    // The positions are never moved. With current layer 2 and sub-layer -1, layer 3 answers true
    // and layer 2 answers false. The other two targets answer false throughout.
    return target == kTargetCurrentLayer && (layer != currentLayer || subLayer != currentSubLayer);
}

// ---- gray scale ---------------------------------------------------------------

const PluginSettingRule* GrayScaleImageProcess::GetSettingRules() const
{
    return kGrayRules;
}

int32_t GrayScaleImageProcess::GetSetting(int32_t index) const
{
    switch (index) {
    case 0: return calcMode;
    case 1: return colorMode;
    case 2: return target;
    default: return 0;
    }
}

void GrayScaleImageProcess::SetSetting(int32_t index, int32_t value)
{
    // The index is tested before it selects a rule, since it is also the array subscript.
    if (index < 0 || index >= 3) return;
    const int32_t v = CorrectPluginSetting(kGrayRules[index], value);
    if (index == 0) calcMode = v;
    if (index == 1) colorMode = v;
    if (index == 2) target = v;
}

void GrayScaleImageProcess::ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect)
{
    // The colouring is worked out on each call from the mode and the two colours of the run; width
    // serves as the row length.
    GrayScalePixels(source, destination, width, rect, calcMode, GetGrayColouring(colorMode, drawColor, backColor));
}

// ---- two-level ----------------------------------------------------------------

int32_t MonoImageProcess::BatchPrepare()
{
    applyCallback = nullptr;
    // The threshold is asked for once, before the files are run. A failed dialog is reported as -1
    // just like a dropped one, so ImagePluginBatchPrepare flags both as cancelled.
    return static_cast<int32_t>(RunSettingsDialog(*this)) > 0 ? 1 : -1;
}

const PluginSettingRule* MonoImageProcess::GetSettingRules() const
{
    return kMonoRules;
}

int32_t MonoImageProcess::GetSetting(int32_t index) const
{
    switch (index) {
    case 0: return threshold;
    case 1: return target;
    default: return 0;
    }
}

void MonoImageProcess::SetSetting(int32_t index, int32_t value)
{
    if (index < 0 || index >= 2) return;
    const int32_t v = CorrectPluginSetting(kMonoRules[index], value);
    if (index == 0) threshold = v;
    if (index == 1) target = v;
}

// The target stays at its default, kTargetComposite. Reading by index needs a set-up object of the
// same operation, which ImagePluginPrepare2 checks.
void MonoImageProcess::CopyBatchSettings(const ImageProcess& from)
{
    // The threshold only: a batch run works on the combined image.
    SetSetting(0, from.GetSetting(0));
}

void MonoImageProcess::ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect)
{
    MonoPixels(source, destination, width, rect, threshold);
}

// ---- negative -----------------------------------------------------------------

const PluginSettingRule* NegaImageProcess::GetSettingRules() const
{
    return kNegaRules;
}

int32_t NegaImageProcess::GetSetting(int32_t index) const
{
    return index == 0 ? target : 0;
}

void NegaImageProcess::SetSetting(int32_t index, int32_t value)
{
    // An index other than 0 is ignored, and the value is corrected by the rule before it is
    // stored.
    if (index == 0) target = CorrectPluginSetting(kNegaRules[0], value);
}

void NegaImageProcess::ProcessPixels(const TQColor64* source, TQColor64* destination, const PixelRect& rect)
{
    NegaPixels(source, destination, width, rect);
}

// ---- factory and dialog seam --------------------------------------------------

ImageProcess* CreateImageProcess(int32_t operation)
{
    // The nothrow form turns exhausted memory into null, which the exports test for, instead of an
    // exception leaving through their C interface. The caller owns the object and deletes it
    // through the virtual destructor.
    switch (operation) {
    case kOperationGray: return new (std::nothrow) GrayScaleImageProcess();
    case kOperationMono: return new (std::nothrow) MonoImageProcess();
    case kOperationNega: return new (std::nothrow) NegaImageProcess();
    case kOperationChannelDecompose: return new (std::nothrow) ChannelDecomposeImageProcess();
    case kOperationChannelMerge: return new (std::nothrow) ChannelMergeImageProcess();
    case kOperationReduceColor: return new (std::nothrow) ReduceColorImageProcess();
    case kOperationScaling: return new (std::nothrow) ScalingImageProcess();
    default: return nullptr;
    }
}

void SetErrorMessageHook(ErrorMessageHook hook, void* context)
{
    // Passing a null hook brings the real message window back.
    messageHook = hook;
    messageHookContext = context;
}

void ShowErrorMessage(const ImageProcess& process, const char* text)
{
    if (messageHook) {
        messageHook(messageHookContext, process, text);
        return;
    }
    ShowErrorMessageWindow(process, text);
}

void SetSettingsDialogHook(SettingsDialogHook hook, void* context)
{
    dialogHook = hook;
    dialogHookContext = context;
}

DialogOutcome RunSettingsDialog(ImageProcess& process)
{
    // Both the interactive run and the two-level batch set-up come through here, so one hook
    // replaces the dialog for both.
    if (dialogHook) return dialogHook(dialogHookContext, process);
    return RunSettingsDialogWindow(process);
}

} // namespace adjustpack
