// The scaling process (ScalingImageProcess.h).
#include "plugins/adjustpack/ScalingImageProcess.h"

#include "core/vm/VMIntSeq.h"
#include "plugins/adjustpack/AdjustResample.h"

namespace adjustpack {

namespace {

// The row order is the setting index used by GetSetting and SetSetting. The new pixel size has no
// row, so CopyBatchSettings has to carry it separately.
const PluginSettingRule kScalingRules[8] = {
    {"RatioSize", 0, 1, 0},        {"RatioWidth", 1, 512000, 100}, {"RatioHeight", 1, 512000, 100},
    {"FixRatio", 0, 1, 1},         {"InterType", 0, 2, 2},         {"BoundaryType", 0, 2, 0},
    {"BoundAlpha", 0, 1, 1},       {"ChangeBrush", 0, 1, 1},
};

// The side of a batch set-up's image.
const int32_t kBatchSide = 512;

} // namespace

// Takes 64 bits so that callers can pass a product before it is narrowed; limiting after a cast to
// 32 bits could let a wrapped value through.
int32_t LimitSide(int64_t side)
{
    if (side < 1) return 1;
    if (side > kMaxCanvasSide) return kMaxCanvasSide;
    return static_cast<int32_t>(side);
}

int32_t RatioSide(int32_t side, int32_t percent)
{
    // The division rounds down: 333 at 50 percent gives 166. A side of 30 at 3 percent gives 0,
    // which LimitSide raises to 1.
    return LimitSide(static_cast<int64_t>(side) * percent / 100);
}

int32_t MinimumRatio(int32_t side)
{
    if (side < 1) side = 1;
    // This is 100 / side rounded up. For a side of 30 it is 129 / 30 = 4, and 4 percent of 30 is
    // 1.2, cut to one pixel, where 3 percent would give none.
    return static_cast<int32_t>((static_cast<int64_t>(side) + 99) / side);
}

int32_t MaximumRatio(int32_t side)
{
    if (side < 1) side = 1;
    // Also rounded up: a side of 512 gives 512511 / 512 = 1000 percent, or 5120 pixels. A side of
    // 1 gives 512000, the upper bound of the ratio rows in kScalingRules.
    return static_cast<int32_t>((static_cast<int64_t>(side) + 511999) / side);
}

int32_t FollowAspect(int32_t value, int32_t numerator, int32_t denominator)
{
    if (denominator <= 0) return value;
    // For a 640 x 480 canvas, a width of 800 gives 800 * 480 / 640 = 600. The result is held to
    // the 32-bit range only, so it can be 0 for a small value; the limit to a canvas side comes
    // later, in Confirm.
    const int64_t v = static_cast<int64_t>(value) * numerator / denominator;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

const PluginSettingRule* ScalingImageProcess::GetSettingRules() const
{
    return kScalingRules;
}

int32_t ScalingImageProcess::GetSetting(int32_t index) const
{
    switch (index) {
    case 0: return ratioMode ? 1 : 0;
    case 1: return ratioWidth;
    case 2: return ratioHeight;
    case 3: return fixedAspect ? 1 : 0;
    case 4: return interpolation;
    case 5: return boundary;
    case 6: return fade ? 1 : 0;
    case 7: return scaleBrushes ? 1 : 0;
    default: return 0;
    }
}

void ScalingImageProcess::SetSetting(int32_t index, int32_t value)
{
    if (index < 0 || index >= 8) return;
    const int32_t v = CorrectPluginSetting(kScalingRules[index], value);
    switch (index) {
    case 0: ratioMode = v != 0; break;
    case 1: ratioWidth = v; break;
    case 2: ratioHeight = v; break;
    case 3: fixedAspect = v != 0; break;
    case 4: interpolation = v; break;
    case 5: boundary = v; break;
    case 6: fade = v != 0; break;
    default: scaleBrushes = v != 0; break;
    }
}

void ScalingImageProcess::CopyBatchSettings(const ImageProcess& from)
{
    for (int32_t i = 0; i < 8; ++i) SetSetting(i, from.GetSetting(i));
    // The pixel size is not reachable through GetSetting, so it needs the concrete type. From
    // another kind of process the size here stays as it was.
    if (const ScalingImageProcess* scaling = dynamic_cast<const ScalingImageProcess*>(&from)) {
        newWidth = LimitSide(scaling->newWidth);
        newHeight = LimitSide(scaling->newHeight);
    }
}

int32_t ScalingImageProcess::BatchPrepare()
{
    // Without a callback Confirm only stores the values and applies nothing.
    applyCallback = nullptr;
    // Ratios in the dialog need a canvas to refer to, so the set-up pretends to have one of this
    // size.
    width = kBatchSide;
    height = kBatchSide;
    newWidth = kBatchSide;
    newHeight = kBatchSide;
    return static_cast<int32_t>(RunSettingsDialog(*this)) > 0 ? 1 : -1;
}

int32_t ScalingImageProcess::Dialog(ImageApplyCallback callback)
{
    applyCallback = callback;
    if (batchProcess) {
        // The copy must come first, because it sets the mode and ratios read below. In ratio mode
        // the size is then worked out again for this file: 50 percent makes a 1000 pixel side 500,
        // whatever pixel size the set-up held.
        CopyBatchSettings(*batchProcess);
        if (ratioMode) {
            newWidth = RatioSide(width, ratioWidth);
            newHeight = RatioSide(height, ratioHeight);
        }
        return CallApply() ? 1 : 0;
    }
    newWidth = LimitSide(width);
    newHeight = LimitSide(height);
    return static_cast<int32_t>(RunSettingsDialog(*this));
}

DialogOutcome ScalingImageProcess::Confirm(const ScalingDialogValues& values)
{
    // The mode is stored before the branch that reads it. In pixel mode the stored ratios keep
    // their earlier values.
    SetSetting(0, values.ratioMode ? 1 : 0);
    if (ratioMode) {
        SetSetting(1, values.ratioWidth);
        SetSetting(2, values.ratioHeight);
        // Uses the members, not the dialog's values, so the size follows the ratios as corrected
        // by SetSetting.
        newWidth = RatioSide(width, ratioWidth);
        newHeight = RatioSide(height, ratioHeight);
    } else {
        newWidth = LimitSide(values.pixelWidth);
        newHeight = LimitSide(values.pixelHeight);
    }
    SetSetting(3, values.fixedAspect ? 1 : 0);
    SetSetting(4, values.interpolation);
    SetSetting(5, values.boundary);
    SetSetting(6, values.fade ? 1 : 0);
    SetSetting(7, values.scaleBrushes ? 1 : 0);
    if (!applyCallback || CallApply()) return kDialogConfirmed;
    return kDialogFailed;
}

int32_t ScalingImageProcess::Phase(int32_t, int32_t* w, int32_t* h, const TQColor64* image, const uint8_t*,
                                   const int32_t*, int32_t* readOnly)
{
    if (!TakeCanvasSize(w, h, readOnly)) return 0;
    composite = image;
    // The sizes are public members that may have been set directly, so they are limited again
    // before the host is told of them.
    newWidth = LimitSide(newWidth);
    newHeight = LimitSide(newHeight);
    // The comparison follows the limiting, so a size that only becomes equal to the canvas once
    // limited is skipped too.
    if (newWidth == width && newHeight == height) return -1;
    *w = newWidth;
    *h = newHeight;
    return 1;
}

bool ScalingImageProcess::Execute(int32_t, int32_t, int32_t, int32_t, TQColor64* destination, int32_t* outRect,
                                  const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                                  int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*)
{
    // A layer without a content rectangle succeeds untouched. This comes before the pointer
    // checks, so such a layer is not refused for lacking buffers.
    if (!contentRect) return true;
    if (!destination || !outRect || !source || width <= 0 || height <= 0) {
        NoteRefusal();
        return false;
    }
    // Vector layers get no pixels here, but still report the full new canvas below.
    if (!vectorContent) {
        const VMRect clip(contentRect[0], contentRect[1], contentRect[2], contentRect[3]);
        const double w = newWidth;
        const double h = newHeight;
        bool done;
        // All three forms map the whole old canvas onto the whole new one, with the content
        // rectangle passed as the clip. Only the bilinear form takes the boundary mode and the
        // fade.
        switch (interpolation) {
        case kInterpolationNearest:
            done = ResampleNearest(destination, newWidth, newHeight, source, width, height, &clip, 0, 0, w, h, 0, 0,
                                   width, height, resampleHeap);
            break;
        case kInterpolationAverage:
            done = ResampleAverage(destination, newWidth, newHeight, source, width, height, &clip, 0, 0, w, h, 0, 0,
                                   width, height, resampleHeap);
            break;
        default:
            done = ResampleBilinear(destination, newWidth, newHeight, source, width, height, &clip, 0, 0, w, h, 0,
                                    0, width, height, boundary, fade, resampleHeap);
            break;
        }
        if (!done) {
            NoteRefusal();
            return false;
        }
    }
    // The rectangle reported is the whole new canvas, not the scaled content.
    outRect[0] = 0;
    outRect[1] = 0;
    outRect[2] = newWidth;
    outRect[3] = newHeight;
    return true;
}

void ScalingImageProcess::AdjustScale(int32_t, int32_t, double* scaleX, double* scaleY)
{
    // Returning here leaves the host's scale factors as they came in.
    if (!scaleBrushes || width <= 0 || height <= 0) return;
    *scaleX = static_cast<double>(newWidth) / width;
    *scaleY = static_cast<double>(newHeight) / height;
}

// Scales a point in place by the same ratio as the canvas: from 1000 to 500 wide, x = 300 becomes
// 150. The arithmetic is in doubles, so fractions of a pixel survive.
bool ScalingImageProcess::AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y)
{
    if (width <= 0 || height <= 0) return false;
    *x = newWidth * *x / width;
    *y = newHeight * *y / height;
    return true;
}

} // namespace adjustpack
