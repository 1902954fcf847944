// The four-lane blend loops of normal mode, erase and the alpha-only modes,
// and the table of every four-lane loop joined from the parts the other
// TQBlendAvx2*.cpp files build (see TQBlendAvx2_p.h).
#include "raster/pixels/TQBlendAvx2_p.h"

#if TQ_BLEND_AVX2

void tqpixels::AddAvx2SpansNormal(BlendSpanTable& table)
{
    AddSpanPart(table, Avx2SpanPart<0, 13, 14>::kTable);
}

const tqpixels::BlendSpanTable* tqpixels::GetAvx2BlendSpans()
{
    static const BlendSpanTable* const spans = []() -> const BlendSpanTable* {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") == 0)
            return nullptr;
        static BlendSpanTable table = {};
        AddAvx2SpansNormal(table);
        AddAvx2SpansMultiply(table);
        AddAvx2SpansOverlay(table);
        AddAvx2SpansDodge(table);
        AddAvx2SpansLighten(table);
        return &table;
    }();
    return spans;
}

#else

const tqpixels::BlendSpanTable* tqpixels::GetAvx2BlendSpans()
{
    return nullptr;
}

#endif
