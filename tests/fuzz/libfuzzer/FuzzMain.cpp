// libFuzzer's entry for one of the readers' targets, chosen when building
// (TQ_FUZZ_TARGET, the target's name). Built by scripts/fuzz.sh only.
#include "tests/fuzz/FuzzTargets.h"

#ifndef TQ_FUZZ_TARGET
#error "TQ_FUZZ_TARGET names the target"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTarget* const target = FindFuzzTarget(TQ_FUZZ_TARGET);
    return target ? target->run(data, size) : 0;
}
