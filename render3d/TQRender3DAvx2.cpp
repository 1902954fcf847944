// The four-lane row loop of the flat family's constant pixel
// (TQRender3DSpan_p.h) for processors with AVX2, chosen at run time by
// TQRender3D.cpp. Each lane computes its column's depth with the portable
// loop's double operations (never fused: AVX2 brings no fused multiply-add
// and the build never contracts); the conversion clamps into 0 ..
// 2147483647 before truncating, which gives the portable conversion's
// values (a NaN becomes 0 in the lower clamp).
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage.
#include <stdint.h>

#include "render3d/TQRender3DSpan_p.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_RENDER3D_AVX2 1
#include <immintrin.h>
#else
#define TQ_RENDER3D_AVX2 0
#endif

#if TQ_RENDER3D_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace render3d {
namespace {

void FillConstantSpan4(uint32_t* colourRow, int32_t* depthRow, int32_t first, int32_t last, double zRow,
                       double zStep, uint32_t pixel)
{
    const __m256d row = _mm256_set1_pd(zRow);
    const __m256d step = _mm256_set1_pd(zStep);
    const __m256d scale = _mm256_set1_pd(2147483647.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d four = _mm256_set1_pd(4.0);
    const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(pixel));
    __m256d columns = _mm256_set_pd(first + 3.0, first + 2.0, first + 1.0, first + 0.0);
    int32_t column = first;
    for (; column + 3 <= last; column += 4) {
        const __m256d d = _mm256_mul_pd(_mm256_add_pd(row, _mm256_mul_pd(columns, step)), scale);
        // max answers its second operand (0) for a NaN first one.
        const __m128i depth = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(d, zero), scale));
        columns = _mm256_add_pd(columns, four);
        __m128i* depthAt = reinterpret_cast<__m128i*>(depthRow + column);
        __m128i* colourAt = reinterpret_cast<__m128i*>(colourRow + column);
        const __m128i stored = _mm_loadu_si128(depthAt);
        const __m128i behind = _mm_cmpgt_epi32(depth, stored);
        const int32_t mask = _mm_movemask_ps(_mm_castsi128_ps(behind));
        if (mask == 0) {
            _mm_storeu_si128(depthAt, depth);
            _mm_storeu_si128(colourAt, colour);
        } else if (mask != 15) {
            _mm_storeu_si128(depthAt, _mm_blendv_epi8(depth, stored, behind));
            _mm_storeu_si128(colourAt, _mm_blendv_epi8(colour, _mm_loadu_si128(colourAt), behind));
        }
    }
    for (; column <= last; ++column) {
        const int32_t depth = DepthOf(zRow + column * zStep);
        if (depth > depthRow[column]) continue;
        colourRow[column] = pixel;
        depthRow[column] = depth;
    }
}

} // namespace
} // namespace render3d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif // TQ_RENDER3D_AVX2

namespace render3d {

ConstantSpanFill GetVectorConstantSpanFill()
{
#if TQ_RENDER3D_AVX2
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available ? &FillConstantSpan4 : nullptr;
#else
    return nullptr;
#endif
}

} // namespace render3d
