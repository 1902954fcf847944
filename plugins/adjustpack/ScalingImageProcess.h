// "scaling": every raster layer resampled to a new canvas size, given in
// pixels or as percentages of the canvas (dialog 209, no preview), with
// nearest-neighbour, pixel-average or bilinear resampling (AdjustResample.h)
// and the bilinear form's boundary modes and fade. Text and path layers
// keep their pixels to the host, which rebuilds them: their points move by
// AdjustLocate, and the brush sizes of paths follow the scale when asked
// (AdjustScale). The only adjustment that changes the canvas size.
//
// Sizes: a new side always lies in 1..kMaxCanvasSide, whichever way it
// comes (the dialog's pixels or ratios, a batch set-up's pixel size or its
// ratios applied to a file, a value in a set-up object), computed in 64
// bits and limited before anything is allocated for it; a canvas size from
// the host outside that range is refused.
#pragma once

#include <stdint.h>

#include "plugins/adjustpack/AdjustImageProcess.h"

class TQHeap;

namespace adjustpack {

// Interpolations of the scaling.
enum : int32_t {
    kInterpolationNearest = 0,
    kInterpolationAverage = 1,
    kInterpolationBilinear = 2,
};

// A side limited to 1..kMaxCanvasSide.
int32_t LimitSide(int64_t side);
// side x percent / 100 (integer division, 64 bits), limited to
// 1..kMaxCanvasSide.
int32_t RatioSide(int32_t side, int32_t percent);
// The ratio limits of the dialog for a side: the smallest percentage that
// still gives one pixel, (side + 99) / side, and the one that reaches
// kMaxCanvasSide pixels, (side + 511999) / side (a side below 1 counts as 1).
int32_t MinimumRatio(int32_t side);
int32_t MaximumRatio(int32_t side);
// The fixed aspect's partner value: value x numerator / denominator
// (integer division, 64 bits; the value itself without a denominator).
int32_t FollowAspect(int32_t value, int32_t numerator, int32_t denominator);

// What the dialog hands the process on "変更".
struct ScalingDialogValues {
    bool ratioMode;
    int32_t pixelWidth;
    int32_t pixelHeight;
    int32_t ratioWidth;
    int32_t ratioHeight;
    bool fixedAspect;
    int32_t interpolation;
    int32_t boundary;
    bool fade;
    bool scaleBrushes;
};

class ScalingImageProcess : public ImageProcess {
public:
    ScalingImageProcess() : ImageProcess(kOperationScaling) {}

    // A 512 x 512 image for the set-up dialog; 1 confirmed, -1 dropped.
    int32_t BatchPrepare() override;
    bool BatchDispose() override { return true; }
    int32_t Dialog(ImageApplyCallback callback) override;
    // -1 (skipped) when the new size is the canvas size; else the new size.
    int32_t Phase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                  const uint8_t* selectionMask, const int32_t* selectionRect, int32_t* readOnly) override;
    bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                 int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                 int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow,
                 char* name) override;
    void AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY) override;
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool Dispose() override { return true; }

    // The stored settings, in order: ratio mode, ratio width, ratio height,
    // fixed aspect, interpolation, boundary, fade, scale brushes. The pixel
    // size is not stored.
    int32_t GetSettingCount() const override { return 8; }
    const PluginSettingRule* GetSettingRules() const override;
    int32_t GetSetting(int32_t index) const override;
    void SetSetting(int32_t index, int32_t value) override;
    // All settings and the pixel size (limited).
    void CopyBatchSettings(const ImageProcess& from) override;

    // "変更": stores the dialog's values (in ratio mode the size from the
    // ratios of the canvas, limited), then applies when there is a
    // callback. kDialogConfirmed, or kDialogFailed when the apply failed.
    DialogOutcome Confirm(const ScalingDialogValues& values);

    int32_t newWidth = 0;
    int32_t newHeight = 0;
    bool ratioMode = false;
    int32_t ratioWidth = 100;
    int32_t ratioHeight = 100;
    bool fixedAspect = true;
    int32_t interpolation = kInterpolationBilinear;
    int32_t boundary = 0;
    bool fade = true;
    bool scaleBrushes = true;
    // Where the resampling takes its working rows (null: its own heap).
    TQHeap* resampleHeap = nullptr;
};

} // namespace adjustpack
