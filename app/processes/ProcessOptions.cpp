// Process options over the registered store (see ProcessOptions.h).
#include "app/processes/ProcessOptions.h"

#include <string.h>

#include "app/processes/ProcessGeometry_p.h"

namespace {

// Reads and writes the processes' options through one registered store, checking each value on the
// way in. ReadProcessOption and ReadProcessOptionDouble do the range checks, and the resample,
// scale and rotate readers are built on them. The store pointer is shared by all of these
// functions and may be null, in which case reads fall back and writes do nothing.
ProcessOptionStore* registeredStore = nullptr;

} // namespace

ProcessOptionStore::~ProcessOptionStore() = default;

ProcessOptionStore* GetProcessOptionStore()
{
    return registeredStore;
}

void SetProcessOptionStore(ProcessOptionStore* store)
{
    // The previous store is not deleted; whoever registered it still owns it and must keep it
    // alive while it is set.
    registeredStore = store;
}

int32_t ReadProcessOption(const char* key, const char* value, int32_t minimum, int32_t maximum, int32_t fallback)
{
    uint32_t data = 0;
    if (!registeredStore || !registeredStore->ReadDword(key, value, data)) return fallback;
    // The cast restores negative numbers that WriteProcessOption stored as unsigned: 0xFFFFFFFF
    // comes back as -1.
    const int32_t v = static_cast<int32_t>(data);
    return v >= minimum && v <= maximum ? v : fallback;
}

bool ReadProcessOptionBool(const char* key, const char* value, bool fallback)
{
    // Only 0 and 1 are accepted; a stored 2 gives the fallback, not true.
    return ReadProcessOption(key, value, 0, 1, fallback ? 1 : 0) != 0;
}

bool ReadProcessOptionDouble(const char* key, const char* value, double minimum, double maximum, double& out)
{
    uint64_t data = 0;
    if (!registeredStore || !registeredStore->ReadQword(key, value, data)) return false;
    double v = 0.0;
    // The qword carries the double's bit pattern, so it is copied bytewise rather than converted
    // as a number.
    memcpy(&v, &data, sizeof v);
    // Written so that a NaN fails too.
    if (!(v >= minimum && v <= maximum)) return false;
    out = v;
    return true;
}

void WriteProcessOption(const char* key, const char* value, int32_t data)
{
    if (registeredStore) registeredStore->WriteDword(key, value, static_cast<uint32_t>(data));
}

void WriteProcessOptionDouble(const char* key, const char* value, double data)
{
    if (!registeredStore) return;
    uint64_t bits = 0;
    memcpy(&bits, &data, sizeof bits);
    registeredStore->WriteQword(key, value, bits);
}

void ReadResampleOptions(const char* key, ResampleOptions& o)
{
    o.bilinear = ReadProcessOptionBool(key, "Bilinear", o.bilinear);
    o.antiAlias = ReadProcessOptionBool(key, "AntiAlias", o.antiAlias);
    o.boundaryType = ReadProcessOption(key, "BoundaryType", 0, 2, o.boundaryType);
    o.boundaryAlpha = ReadProcessOptionBool(key, "BoundAlpha", o.boundaryAlpha);
}

void WriteResampleOptions(const char* key, const ResampleOptions& o)
{
    WriteProcessOption(key, "Bilinear", o.bilinear ? 1 : 0);
    WriteProcessOption(key, "AntiAlias", o.antiAlias ? 1 : 0);
    WriteProcessOption(key, "BoundaryType", o.boundaryType);
    WriteProcessOption(key, "BoundAlpha", o.boundaryAlpha ? 1 : 0);
}

void ScaleOptions::ReadOptions(const char* key)
{
    // Each member is its own fallback, so one bad entry leaves just that member unchanged.
    sizeByRatio = ReadProcessOptionBool(key, "RatioSize", sizeByRatio);
    ratioWidth = ReadProcessOption(key, "RatioWidth", 1, 512000, ratioWidth);
    ratioHeight = ReadProcessOption(key, "RatioHeight", 1, 512000, ratioHeight);
    fixRatio = ReadProcessOptionBool(key, "FixRatio", fixRatio);
    ReadResampleOptions(key, resample);
    changeBrush = ReadProcessOptionBool(key, "ChangeBrush", changeBrush);
}

void ScaleOptions::WriteOptions(const char* key) const
{
    WriteProcessOption(key, "RatioSize", sizeByRatio ? 1 : 0);
    WriteProcessOption(key, "RatioWidth", ratioWidth);
    WriteProcessOption(key, "RatioHeight", ratioHeight);
    WriteProcessOption(key, "FixRatio", fixRatio ? 1 : 0);
    WriteResampleOptions(key, resample);
    WriteProcessOption(key, "ChangeBrush", changeBrush ? 1 : 0);
}

void ScaleOptions::ApplyRatio(int32_t width, int32_t height)
{
    if (!sizeByRatio) return;
    // The product is taken in 64 bits because 512000 * 5120 exceeds the int32_t range. Division
    // truncates: 150 percent of 333 gives 499, and 1 percent of 50 gives 0, which the clamp raises
    // to 1.
    newWidth = processgeometry::ClampSide(static_cast<int64_t>(ratioWidth) * width / 100);
    newHeight = processgeometry::ClampSide(static_cast<int64_t>(ratioHeight) * height / 100);
}

void ScaleOptions::GetBrushScale(int32_t width, int32_t height, double* scaleX, double* scaleY) const
{
    // The factors are left untouched here, so the caller must set them beforehand. Otherwise
    // newWidth and newHeight must be final: 200 scaled to 300 gives 1.5.
    if (!changeBrush || width <= 0 || height <= 0) return;
    *scaleX = static_cast<double>(newWidth) / width;
    *scaleY = static_cast<double>(newHeight) / height;
}

double RotateOptions::DefaultAngle(int32_t mode)
{
    return mode == 1 ? 90.0 : (mode == 2 ? -90.0 : (mode == 3 ? 180.0 : 45.0));
}

void RotateOptions::ReadOptions(const char* key)
{
    double stored = 0.0;
    if (ReadProcessOptionDouble(key, "AngleD", -360.0, 360.0, stored)) {
        angle = stored;
    } else {
        // The fallback is a fixed 45, not the current angle, so a value set before this call is
        // lost.
        angle = ReadProcessOption(key, "Angle", -360, 360, 45);
    }
    ReadResampleOptions(key, resample);
}

void RotateOptions::WriteOptions(const char* key) const
{
    // The older "Angle" entry is not updated; ReadOptions ignores it as long as a valid "AngleD"
    // exists.
    WriteProcessOptionDouble(key, "AngleD", angle);
    WriteResampleOptions(key, resample);
}
