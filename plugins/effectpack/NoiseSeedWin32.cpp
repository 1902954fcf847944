// The noise seed of the program: the system's tick count.
#include "core/TQPlatform.h"
#include "plugins/effectpack/NoiseFilterProcess.h"

namespace effectpack {

uint32_t GetNoiseTickSeed()
{
    return GetTickCount();
}

} // namespace effectpack
