// The blur and sharpen jobs (BlurFilterProcess.h).
#include "plugins/effectpack/BlurFilterProcess.h"

#include <new>

namespace effectpack {

namespace {

// The strength both filters take: 1..20 whatever the job holds.
int32_t BoundStrength(int32_t c)
{
    // A stored 0 or negative value becomes 1 and 35 becomes 20, so a blur radius is at least one
    // pixel.
    return c < 1 ? 1 : (c > 20 ? 20 : c);
}

} // namespace

BlurFilterProcess::BlurFilterProcess() : FilterProcess(kFilterBlur) {}

bool BlurFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    // Zero ends the call as a success with nothing blurred and a negative value ends it as a
    // failure; only a positive one goes on to use s.
    if (begin <= 0) return begin == 0;
    if (s.IsEmpty()) return true;
    const int32_t radius = BoundStrength(Coefficient());
    // The growth stops at the image's edges: with radius 5, a source starting at x = 3 gives an
    // output starting at 0, not -2.
    const FilterRect o = GrowFilterRect(s, radius, imageWidth, imageHeight);
    WriteRect(outputRect, o);
    return BoxBlur(output, source, imageWidth, imageHeight, s, o, radius, BoundaryType(), nullptr);
}

SharpFilterProcess::SharpFilterProcess() : FilterProcess(kFilterSharpen) {}

bool SharpFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                 const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    if (begin <= 0) return begin == 0;
    const int32_t c = BoundStrength(Coefficient());
    const FilterRect o = GrowFilterRect(s, c, imageWidth, imageHeight);
    // The rectangle is written before the kernel runs, so outputRect is already set even when the
    // convolution then returns false.
    WriteRect(outputRect, o);
    return ConvolveKernel3x3(output, imageWidth, imageHeight, o.left, o.top, source, imageWidth, imageHeight,
                             MakeSharpenKernel(c), o.Width(), o.Height(), &s);
}

FilterProcess* CreateBlurFilterProcess()
{
    // Null when memory runs out; otherwise the caller owns the job and must delete it.
    return new (std::nothrow) BlurFilterProcess();
}

FilterProcess* CreateSharpFilterProcess()
{
    return new (std::nothrow) SharpFilterProcess();
}

} // namespace effectpack
