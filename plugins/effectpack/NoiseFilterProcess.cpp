// The noise and channel swap jobs (NoiseFilterProcess.h).
#include "plugins/effectpack/NoiseFilterProcess.h"

#include <new>

namespace effectpack {

namespace {

// Runs the two per-pixel filters that keep the layer's own rectangle. Both Execute methods start
// with BeginExecute, report the clipped rectangle and then call a kernel; noise works in place on
// a copy, while channel swap goes straight from source to output. The seed source is shared by all
// noise jobs.
NoiseSeedSource seedSource = nullptr;

} // namespace

void SetNoiseSeedSource(NoiseSeedSource source)
{
    seedSource = source;
}

NoiseFilterProcess::NoiseFilterProcess() : FilterProcess(kFilterNoise) {}

bool NoiseFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                 const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    // Zero means an empty layer and answers true; -1 means unusable input and answers false.
    if (begin <= 0) return begin == 0;
    WriteRect(outputRect, s);
    CopyFilterRect(output, source, imageWidth, s);
    const int32_t c = Coefficient();
    const uint32_t seed = seedSource ? seedSource() : GetNoiseTickSeed();
    // The coefficient is limited again at the point of use, since SetSetting stores values
    // unchecked: 0 becomes 1 and 500 becomes 400.
    AddNoise(output, imageWidth, s, c < 1 ? 1 : (c > 400 ? 400 : c), GrayScale(), seed);
    return true;
}

ChannelSwapFilterProcess::ChannelSwapFilterProcess() : FilterProcess(kFilterChannelSwap) {}

bool ChannelSwapFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                       const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    if (begin <= 0) return begin == 0;
    WriteRect(outputRect, s);
    // The whole settings array is passed, so its order of four sources followed by Link is part of
    // the kernel's contract.
    SwapChannels(output, source, imageWidth, s, settings);
    return true;
}

FilterProcess* CreateNoiseFilterProcess()
{
    return new (std::nothrow) NoiseFilterProcess();
}

FilterProcess* CreateChannelSwapFilterProcess()
{
    return new (std::nothrow) ChannelSwapFilterProcess();
}

} // namespace effectpack
