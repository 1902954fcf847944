// The program-wide random generator of the main window: brush dab jitter
// and the seeds of strokes and path brushes.
//
// One step is state = (NOT state) x multiplier modulo 2^32; a random number
// is the top 16 bits of the new state. The main window seeds the state with
// the tick count and advances it 10000 steps at start-up.
#pragma once

#include <stdint.h>

struct RandomGenerator {
    static const uint32_t kMultiplier = 157433;

    uint32_t state = 0;
    uint32_t multiplier = kMultiplier;

    // One step; answers the new state.
    uint32_t Step()
    {
        state = (~state) * multiplier;
        return state;
    }

    // A random number 0..65535: the top 16 bits after one step.
    uint32_t Next() { return Step() >> 16; }

    void Advance(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i) Step();
    }

    // The seed of a stroke: the state after ((state >> 16) AND 15) + 1 more
    // steps (1 to 16, so two strokes started one after the other never get
    // the same seed).
    uint32_t TakeStrokeSeed()
    {
        Advance(static_cast<int32_t>((state >> 16) & 15) + 1);
        return state;
    }
};
