// The blur and sharpen filters: a separable box blur of radius Coefficient
// (1..20) whose taps outside the image follow BoundaryType (0 clip,
// 1 clamp, 2 repeat), and a 3 x 3 sharpening kernel of strength Coefficient
// (1..20). Both mix the taps weighted by alpha (FilterKernels.h).
#pragma once

#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

class BlurFilterProcess : public FilterProcess {
public:
    BlurFilterProcess();
    // The output rectangle is the source rectangle grown by the radius
    // (limited to the image); an empty source leaves everything, the
    // output rectangle too. False when the working rows cannot be had.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    int32_t Coefficient() const { return settings[0]; }
    int32_t BoundaryType() const { return settings[1]; }
};

class SharpFilterProcess : public FilterProcess {
public:
    SharpFilterProcess();
    // The output rectangle is the source rectangle grown by Coefficient
    // (limited to the image), although only a one-pixel border around the
    // source changes. False when the working rows cannot be had.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    int32_t Coefficient() const { return settings[0]; }
};

FilterProcess* CreateBlurFilterProcess();
FilterProcess* CreateSharpFilterProcess();

} // namespace effectpack
