// The noise and channel swap filters. Noise copies the layer and disturbs
// Coefficient percent (1..400) of its pixels by random offsets of up to
// half the 8-bit range, one offset for the three colour channels when
// GrayScale is set. Channel swap builds each output channel from a chosen
// source channel or a constant (FilterKernels.h's selectors).
#pragma once

#include <stdint.h>

#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

// Where the noise generator's seed comes from: the system's tick count in
// the program (two runs in the same tick give the same pattern); tests set
// a fixed seed. Null restores the tick count.
typedef uint32_t (*NoiseSeedSource)();
void SetNoiseSeedSource(NoiseSeedSource source);
// The tick count (NoiseSeedWin32.cpp; natively a monotonic clock).
uint32_t GetNoiseTickSeed();

class NoiseFilterProcess : public FilterProcess {
public:
    NoiseFilterProcess();
    // The output rectangle is the source rectangle; always true.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    int32_t Coefficient() const { return settings[0]; }
    bool GrayScale() const { return settings[1] != 0; }
};

class ChannelSwapFilterProcess : public FilterProcess {
public:
    ChannelSwapFilterProcess();
    // The output rectangle is the source rectangle, every pixel of it
    // written; always true.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    // SrcR, SrcG, SrcB, SrcA, then Link.
    int32_t Source(int32_t channel) const { return settings[channel]; }
    int32_t Link() const { return settings[4]; }
};

FilterProcess* CreateNoiseFilterProcess();
FilterProcess* CreateChannelSwapFilterProcess();

} // namespace effectpack
