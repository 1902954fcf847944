// The scroll and mosaic filters, whose ranges follow the image size.
//
// Scroll shifts the layer by MoveX, MoveY with wrap-around at the image's
// edges (a torus) and, with KeepPath, moves the layer's vector data along
// (AdjustLocate). The dialog offers shifts of 1 - side .. side - 1; a
// shift handed back by the host (a batch set-up offers those of the
// largest canvas to every document) is taken modulo the image's side,
// which gives the same picture.
//
// Mosaic replaces the layer by cells of ParamX x ParamY on a grid from the
// image's top-left corner, each of one colour (FilterKernels.h). The
// dialog offers 1 .. side; a larger cell handed back covers the whole
// content, and a cell side below 1 is refused (the run fails, nothing is
// divided by it).
#pragma once

#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

class ScrollFilterProcess : public FilterProcess {
public:
    ScrollFilterProcess();
    // The output rectangle is the source rectangle moved by the reduced
    // shift, wrapped (ScrollFilterRect); true for every shift.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;
    // With KeepPath: the position moved by the shift the pixels moved
    // (reduced to the image, not wrapped) and true; without: false, the
    // position kept.
    bool AdjustLocate(double* x, double* y) override;

    // MoveX and MoveY within 1 - side .. side - 1 of the job's image.
    PluginSettingRule GetSettingRule(int32_t index) const override;
    // A stored shift outside the range becomes the range's nearest end.
    int32_t CorrectStoredSetting(int32_t index, int32_t value) const override;
    // Handed-back shifts are taken whatever their size (reduced when run).
    bool CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const override;
    // The dialog's last run starts as no shift and no path kept.
    int32_t GetInitialLastRun(int32_t index) const override;

    int32_t MoveX() const { return settings[0]; }
    int32_t MoveY() const { return settings[1]; }
    bool KeepPath() const { return settings[2] != 0; }
};

class MosaicFilterProcess : public FilterProcess {
public:
    MosaicFilterProcess();
    // The output rectangle is the source rectangle. False for a cell side
    // below 1 (nothing written) or when the cells' sums cannot be had.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    // ParamX and ParamY within 1 .. side of the job's image.
    PluginSettingRule GetSettingRule(int32_t index) const override;
    // A stored cell side outside the range becomes the range's nearest end.
    int32_t CorrectStoredSetting(int32_t index, int32_t value) const override;
    // A handed-back cell side below 1 is refused; a larger one is taken.
    bool CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const override;

    int32_t ParamX() const { return settings[0]; }
    int32_t ParamY() const { return settings[1]; }
};

FilterProcess* CreateScrollFilterProcess();
FilterProcess* CreateMosaicFilterProcess();

} // namespace effectpack
