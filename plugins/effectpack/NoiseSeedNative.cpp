// The noise seed natively: milliseconds of a monotonic clock, as the tick
// count would give them.
#include <chrono>

#include "plugins/effectpack/NoiseFilterProcess.h"

namespace effectpack {

uint32_t GetNoiseTickSeed()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace effectpack
