// A library another test library needs (tp_needsdep.dll imports it).
#include <stdint.h>

extern "C" int32_t DependencyValue(void)
{
    return 42;
}
