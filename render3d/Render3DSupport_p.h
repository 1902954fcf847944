// Helpers of the 3D folder's own files: vector arithmetic the geometry
// library leaves out, row-vector products, lines in normal form, the
// little-endian byte images of the records and the heap blocks of the undo
// snapshots.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

namespace render3d {

const double kEpsilon = 1e-6;

inline TQVector3Dbl Add(const TQVector3Dbl& p, const TQVector3Dbl& q)
{
    return TQVector3Dbl(p.x + q.x, p.y + q.y, p.z + q.z);
}

inline double Dot(const TQVector3Dbl& p, const TQVector3Dbl& q)
{
    return p.x * q.x + p.y * q.y + p.z * q.z;
}

inline double Dot(const TQVector2Dbl& p, const TQVector2Dbl& q)
{
    return p.x * q.x + p.y * q.y;
}

inline TQVector3Dbl Cross(const TQVector3Dbl& p, const TQVector3Dbl& q)
{
    return TQVector3Dbl(p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x);
}

// |v|, 0 below 1e-6.
inline double Length(const TQVector3Dbl& v)
{
    const double length = sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length < kEpsilon ? 0.0 : length;
}

inline double Length(const TQVector2Dbl& v)
{
    const double length = sqrt(v.x * v.x + v.y * v.y);
    return length < kEpsilon ? 0.0 : length;
}

// v as a direction (no translation) times the upper 3 x 3 of m.
inline TQVector3Dbl TransformDirection(const TQVector3Dbl& v, const TQMatrix4Dbl& m)
{
    return TQVector3Dbl(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                        v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                        v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// (x, y, z, 1) times m, all four components.
inline TQVector4Dbl TransformPoint4(const TQVector3Dbl& v, const TQMatrix4Dbl& m)
{
    double out[4];
    for (int32_t c = 0; c < 4; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + m.m[3][c];
    return TQVector4Dbl(out[0], out[1], out[2], out[3]);
}

// The three elementary rotations of the camera (row vectors).
inline TQMatrix4Dbl RotationY(double b)
{
    TQMatrix4Dbl m;
    const double c = cos(b), s = sin(b);
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

inline TQMatrix4Dbl RotationX(double a)
{
    TQMatrix4Dbl m;
    const double c = cos(a), s = sin(a);
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

inline TQMatrix4Dbl RotationZ(double r)
{
    TQMatrix4Dbl m;
    m.SetRotationZ(r);
    return m;
}

// a x b (a applies first).
inline TQMatrix4Dbl Product(const TQMatrix4Dbl& a, const TQMatrix4Dbl& b)
{
    TQMatrix4Dbl out = b;
    out.PreMultiply(a);
    return out;
}

// The line a x + b y + c = 0 through p and q with (a, b) the unit normal
// (-d.y, d.x) / |d| of d = q - p and c through p; the zero line when the
// points are closer than 1e-6.
inline TQLine2Dbl LineThroughPoints(const TQVector2Dbl& p, const TQVector2Dbl& q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length = sqrt(dx * dx + dy * dy);
    if (length < kEpsilon) return TQLine2Dbl();
    const double a = -dy / length;
    const double b = dx / length;
    return TQLine2Dbl(a, b, -(a * p.x + b * p.y));
}

inline bool IsZeroLine(const TQLine2Dbl& line)
{
    return fabs(line.a) < kEpsilon && fabs(line.b) < kEpsilon && fabs(line.c) < kEpsilon;
}

// Little-endian byte images.
inline uint8_t* PutUInt32(uint8_t* out, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    return out + 4;
}

inline uint8_t* PutDouble(uint8_t* out, double v)
{
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    for (int32_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
    return out + 8;
}

inline double GetDouble(const uint8_t* in)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

// count doubles as one block of raw little-endian bytes (at most 32).
bool WriteDoubles(TQFile* file, const double* values, int32_t count);
// count doubles read as one block; false (values unchanged) on a short read.
bool ReadDoubles(TQFile* file, double* values, int32_t count);

// A snapshot block: the memory file's content copied into a block of
// exactly its size from the program heap (size into outLength); null when
// the heap refuses or the file holds nothing.
void* CopyToMainHeap(TQMemoryFile& file, int32_t* outLength);
// Opens file for reading over a block of the program heap, with the size
// the heap reports; false for a null block or one the heap cannot size.
bool AttachMainHeapBlock(TQMemoryFile& file, void* block);

} // namespace render3d
