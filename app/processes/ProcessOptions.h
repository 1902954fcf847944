// Where the processes keep their options between runs: values below the
// program's registry key (for example "\\Option\\Image\\Scale"), read when
// a process object is made and written when it goes.
//
// Stored values are outside input: every reader takes a value only when
// it has the expected size and lies in its range, and keeps the default
// otherwise. Without a store (none set) nothing is read or written.
#pragma once

#include <stdint.h>

class ProcessOptionStore {
public:
    virtual ~ProcessOptionStore();
    // False when the key or value is missing or the data has another size
    // (4 bytes for a dword, 8 for a qword).
    virtual bool ReadDword(const char* key, const char* value, uint32_t& out) = 0;
    virtual bool ReadQword(const char* key, const char* value, uint64_t& out) = 0;
    // Creates the key when needed; a failure loses the write silently.
    virtual void WriteDword(const char* key, const char* value, uint32_t data) = 0;
    virtual void WriteQword(const char* key, const char* value, uint64_t data) = 0;
};

// The store the processes use (not owned; null: none).
ProcessOptionStore* GetProcessOptionStore();
void SetProcessOptionStore(ProcessOptionStore* store);

// A dword read as a signed value in minimum..maximum; fallback otherwise.
int32_t ReadProcessOption(const char* key, const char* value, int32_t minimum, int32_t maximum, int32_t fallback);
bool ReadProcessOptionBool(const char* key, const char* value, bool fallback);
// A qword holding a double in minimum..maximum (not a NaN); false otherwise.
bool ReadProcessOptionDouble(const char* key, const char* value, double minimum, double maximum, double& out);
void WriteProcessOption(const char* key, const char* value, int32_t data);
void WriteProcessOptionDouble(const char* key, const char* value, double data);

// ---- the options the image and the layer forms of a process share ----------

// The resampling options of scaling and rotation.
struct ResampleOptions {
    bool bilinear = true;
    bool antiAlias = true;
    int32_t boundaryType = 0;  // 0 clip, 1 clamp, 2 repeat
    bool boundaryAlpha = true;
};

// "Bilinear", "AntiAlias", "BoundaryType" (0..2) and "BoundAlpha" below key.
void ReadResampleOptions(const char* key, ResampleOptions& o);
void WriteResampleOptions(const char* key, const ResampleOptions& o);

// What a scale asks for (the image scale and the layer scale derive from
// it, so that the dialog's values copy in and out as one).
struct ScaleOptions {
    int32_t newWidth = 1;
    int32_t newHeight = 1;
    bool sizeByRatio = false;
    int32_t ratioWidth = 100;   // percent, 1..512000
    int32_t ratioHeight = 100;
    bool fixRatio = true;
    ResampleOptions resample;
    bool changeBrush = true;

    // "RatioSize", "RatioWidth", "RatioHeight", "FixRatio", the resampling
    // values and "ChangeBrush" below key (the new size is not kept).
    void ReadOptions(const char* key);
    void WriteOptions(const char* key) const;
    // The batch form's size: in ratio mode the percentages of width x
    // height, each side clamped to 1..5120; otherwise nothing changes.
    void ApplyRatio(int32_t width, int32_t height);
    // The path brush factors for a width x height source when the brushes
    // follow the scale; otherwise (or without a size) they stay.
    void GetBrushScale(int32_t width, int32_t height, double* scaleX, double* scaleY) const;
};

// What a free rotation asks for.
struct RotateOptions {
    double angle = 45.0;  // degrees
    ResampleOptions resample;

    // The angle of a rotate mode: 1 right (90), 2 left (-90), 3 half turn
    // (180), 0 any angle (45 until one is stored).
    static double DefaultAngle(int32_t mode);
    // "AngleD" (a double in -360..360), else the older whole-degree "Angle",
    // else 45; then the resampling values below key.
    void ReadOptions(const char* key);
    // "AngleD" and the resampling values.
    void WriteOptions(const char* key) const;
};
