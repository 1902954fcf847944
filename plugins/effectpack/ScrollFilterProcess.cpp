// The scroll and mosaic jobs (ScrollFilterProcess.h).
#include "plugins/effectpack/ScrollFilterProcess.h"

#include <new>

namespace effectpack {

namespace {

// A side usable as a range's end: the image's, at least 1.
int32_t Side(int32_t side)
{
    // An image size of 0 counts as 1, which makes the scroll range 0 .. 0 and keeps the mosaic
    // maximum from falling below 1.
    return side < 1 ? 1 : side;
}

int32_t Clamp(int32_t value, const PluginSettingRule& rule)
{
    return value < rule.minimum ? rule.minimum : (value > rule.maximum ? rule.maximum : value);
}

} // namespace

ScrollFilterProcess::ScrollFilterProcess() : FilterProcess(kFilterScroll) {}

PluginSettingRule ScrollFilterProcess::GetSettingRule(int32_t index) const
{
    PluginSettingRule rule = FilterProcess::GetSettingRule(index);
    // Indexes 0 and 1 are the shifts; the KeepPath setting at index 2 keeps the base class's rule.
    if (index < 2) {
        const int32_t side = Side(index == 0 ? imageWidth : imageHeight);
        // A side of 100 gives -99 .. 99; a shift by the full side would wrap round to the
        // unshifted picture.
        rule.minimum = 1 - side;
        rule.maximum = side - 1;
    }
    return rule;
}

int32_t ScrollFilterProcess::CorrectStoredSetting(int32_t index, int32_t value) const
{
    // The range follows the job's current image, so a stored 150 becomes 99 at a side of 100 but
    // stays 150 at 200.
    if (index < 2) return Clamp(value, GetSettingRule(index));
    return FilterProcess::CorrectStoredSetting(index, value);
}

bool ScrollFilterProcess::CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const
{
    // Clamping here would change the picture: at a side of 100, a shift of 250 wraps like 50, not
    // like 99.
    if (index < 2) {
        *used = value;
        return true;
    }
    return FilterProcess::CheckHandedSetting(index, value, used);
}

int32_t ScrollFilterProcess::GetInitialLastRun(int32_t) const
{
    return 0;
}

bool ScrollFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                  const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    // Zero ends the run as a success and a negative result as a failure; only a positive one goes
    // on to the pixels.
    if (begin <= 0) return begin == 0;
    // Both shifts are reduced first, so the output rectangle and the pixels are worked out from
    // the same values.
    const int32_t dx = ReduceScrollShift(MoveX(), imageWidth);
    const int32_t dy = ReduceScrollShift(MoveY(), imageHeight);
    const FilterRect o = ScrollFilterRect(s, dx, dy, imageWidth, imageHeight);
    WriteRect(outputRect, o);
    ScrollPixels(output, source, imageWidth, imageHeight, s, o, dx, dy);
    return true;
}

bool ScrollFilterProcess::AdjustLocate(double* x, double* y)
{
    // The shift is added to the caller's position, so a second call on the same position would
    // move it twice.
    if (!KeepPath()) return false;
    *x += ReduceScrollShift(MoveX(), imageWidth);
    *y += ReduceScrollShift(MoveY(), imageHeight);
    return true;
}

MosaicFilterProcess::MosaicFilterProcess() : FilterProcess(kFilterMosaic) {}

PluginSettingRule MosaicFilterProcess::GetSettingRule(int32_t index) const
{
    PluginSettingRule rule = FilterProcess::GetSettingRule(index);
    // Only the upper end follows the image; the lower end stays the base rule's.
    rule.maximum = Side(index == 0 ? imageWidth : imageHeight);
    return rule;
}

int32_t MosaicFilterProcess::CorrectStoredSetting(int32_t index, int32_t value) const
{
    return Clamp(value, GetSettingRule(index));
}

bool MosaicFilterProcess::CheckHandedSetting(int32_t, int32_t value, int32_t* used) const
{
    // On refusal the caller's value is left unwritten.
    if (value < 1) return false;
    *used = value;
    return true;
}

bool MosaicFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                  const int32_t* sourceRect, const TQColor64*, int32_t*, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    if (begin <= 0) return begin == 0;
    // A job that never had its cells set (or a confused host) has no
    // grid to cut.
    if (ParamX() < 1 || ParamY() < 1) return false;
    // Set only after the cell check, but before the cells are computed, so it is already filled in
    // if MosaicCells fails.
    WriteRect(outputRect, s);
    return MosaicCells(output, source, imageWidth, s, ParamX(), ParamY(), nullptr);
}

FilterProcess* CreateScrollFilterProcess()
{
    // Null when memory runs out, instead of an exception, so the caller has to test the result.
    return new (std::nothrow) ScrollFilterProcess();
}

FilterProcess* CreateMosaicFilterProcess()
{
    return new (std::nothrow) MosaicFilterProcess();
}

} // namespace effectpack
