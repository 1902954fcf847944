// The inputs of the blend table: every blend mode (and one above 13) with
// six source and target pixel pairs under six sets of options (protect
// alpha, protect colour, opacity, mask byte). The expected pixels are in
// data/BlendTable.inc, in the same order.
#pragma once

#include <stdint.h>

#include <vector>

#include "raster/pixels/TQColor64.h"

namespace tqtest {

struct BlendCase {
    uint32_t mode;
    uint8_t flags;
    int32_t opacity;
    int32_t mask;  // -1: no mask plane
    TQColor64 source;
    TQColor64 target;
};

inline std::vector<BlendCase> BlendTableCases()
{
    static const TQColor64 pairs[6][2] = {
        {{52224, 26112, 6656, 65280}, {13056, 39168, 58624, 65280}},  // opaque over opaque
        {{52224, 26112, 6656, 32640}, {13056, 39168, 58624, 65280}},  // half over opaque
        {{65280, 0, 32640, 45056}, {20000, 65280, 0, 16384}},         // translucent over translucent
        {{1234, 50000, 65280, 256}, {40000, 300, 12345, 0}},          // faint over transparent
        {{0, 65280, 30000, 65280}, {65280, 0, 30000, 40000}},         // extreme channels, dodge and burn branches
        {{16384, 49152, 8192, 20480}, {49152, 8192, 57344, 50176}},   // both branches of overlay and hard light
    };
    struct Options {
        uint8_t flags;
        int32_t opacity;
        int32_t mask;
    };
    static const Options options[6] = {{0, 100, -1}, {4, 100, -1}, {16, 100, -1},
                                       {0, 50, -1},  {0, 100, 128}, {4, 73, 200}};
    std::vector<BlendCase> cases;
    for (uint32_t mode = 0; mode <= 14; mode++)
        for (const auto& p : pairs)
            for (const auto& o : options)
                cases.push_back(BlendCase{mode, o.flags, o.opacity, o.mask, p[0], p[1]});
    return cases;
}

} // namespace tqtest
