// Helpers of the 3D tests: the fixture writer that lays the camera,
// projection and camera-set records out field by field from their layout
// tables (independent of the code's writers), a document for camera sets
// with a recording frame buffer, a program heap that refuses, and camera
// builders.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"
#include "render3d/CameraSet.h"
#include "render3d/CameraSetDocument.h"
#include "render3d/TQRenderCamera.h"
#include "render3d/TQRenderCameraProjection.h"

namespace render3dtest {

typedef std::vector<uint8_t> Bytes;

// Little-endian fields appended one by one.
class RecordWriter {
public:
    RecordWriter& Tag(const char* four)
    {
        for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(four[i]));
        return *this;
    }
    RecordWriter& U32(uint32_t v)
    {
        for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    RecordWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    RecordWriter& F64(double v)
    {
        uint64_t bits;
        memcpy(&bits, &v, 8);
        for (int32_t i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    RecordWriter& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    RecordWriter& Text(const std::string& text)
    {
        I32(static_cast<int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    RecordWriter& Append(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    Bytes bytes;
};

// "CAi0", 132 bytes: tag, mode, eye, target, pitch, yaw, roll, view scale,
// view offset, near, far, fingerprint.
inline Bytes CameraRecord(const TQRenderCamera& c)
{
    RecordWriter w;
    w.Tag("CAi0").I32(c.mode);
    w.F64(c.eye.x).F64(c.eye.y).F64(c.eye.z);
    w.F64(c.target.x).F64(c.target.y).F64(c.target.z);
    w.F64(c.pitch).F64(c.yaw).F64(c.roll);
    w.F64(c.viewScale.x).F64(c.viewScale.y).F64(c.viewOffset.x).F64(c.viewOffset.y);
    w.F64(c.nearZ).F64(c.farZ).U32(c.fingerprint);
    return w.bytes;
}

// "CPs0", 406 bytes.
inline Bytes ProjectionRecord(const TQRenderCameraProjection& p)
{
    RecordWriter w;
    w.Tag("CPs0").U32(p.fingerprint).I32(p.mainAxis).I32(p.nextAxis).I32(p.previousAxis).I32(p.firstAxis);
    for (int32_t k = 0; k < 6; ++k) w.F64(p.axisDirections[k].x).F64(p.axisDirections[k].y).F64(p.axisDirections[k].z);
    w.F64(p.principalPoint.x).F64(p.principalPoint.y).I32(p.count);
    for (int32_t i = 0; i < 3; ++i) w.F64(p.vanishingPoints[i].x).F64(p.vanishingPoints[i].y);
    for (int32_t i = 0; i < 3; ++i) w.F64(p.guideLines[i].a).F64(p.guideLines[i].b).F64(p.guideLines[i].c);
    for (int32_t i = 0; i < 3; ++i) {
        w.F64(p.guideSegments[i][0].x).F64(p.guideSegments[i][0].y);
        w.F64(p.guideSegments[i][1].x).F64(p.guideSegments[i][1].y);
    }
    w.Byte(p.hasHorizontal ? 1 : 0).Byte(p.hasVertical ? 1 : 0);
    return w.bytes;
}

// The grid fields as "CSt0" and "CSG0" hold them.
inline void AppendGrid(RecordWriter& w, const CameraSet& s)
{
    w.I32(s.gridPlanes).Byte(s.gridFollows ? 1 : 0);
    for (int32_t i = 0; i < 3; ++i) w.F64(s.gridOrigins[i].x).F64(s.gridOrigins[i].y).F64(s.gridOrigins[i].z);
    w.I32(s.gridLineCounts[0]).I32(s.gridLineCounts[1]).I32(s.gridLineCounts[2]).F64(s.gridInterval);
}

inline void AppendGuides(RecordWriter& w, const CameraSet& s)
{
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t k = 0; k < 4; ++k) w.F64(s.guideLines[i][k]);
    }
    w.F64(s.cameraOffset.x).F64(s.cameraOffset.y).F64(s.cameraOffset.z).Byte(s.gridMoved ? 1 : 0);
}

// "CSt0": tag, name, mode, camera, projection, grid, guides, offset, the
// two flags.
inline Bytes CameraSetRecord(const CameraSet& s)
{
    const TQString name = s.GetName();
    RecordWriter w;
    w.Tag("CSt0").Text(std::string(name.data ? name.data : "", static_cast<size_t>(name.length))).I32(s.mode);
    w.Append(CameraRecord(s.camera)).Append(ProjectionRecord(s.projection));
    AppendGrid(w, s);
    AppendGuides(w, s);
    w.Byte(s.freeCameraEdited ? 1 : 0);
    return w.bytes;
}

inline Bytes GridSnapshotRecord(const CameraSet& s)
{
    RecordWriter w;
    w.Tag("CSG0");
    AppendGrid(w, s);
    return w.bytes;
}

inline Bytes PerspectiveSnapshotRecord(const CameraSet& s)
{
    RecordWriter w;
    w.Tag("CSP0").Append(ProjectionRecord(s.projection));
    AppendGuides(w, s);
    return w.bytes;
}

// What a writer wrote into a memory file.
template <typename T>
Bytes Written(const T& record)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !record.Write(&file)) return Bytes();
    const uint8_t* data = file.GetBuffer();
    return Bytes(data, data + file.GetSize());
}

// The bytes of a heap block (a snapshot).
inline Bytes BlockBytes(void* block)
{
    if (!block) return Bytes();
    const int32_t size = GetMainHeap()->GetBlockSize(block);
    const uint8_t* data = static_cast<const uint8_t*>(block);
    return Bytes(data, data + (size > 0 ? size : 0));
}

// A reader over bytes (kept by the caller).
class ByteReader {
public:
    explicit ByteReader(const Bytes& bytes)
    {
        static const uint8_t kNothing = 0;
        file.Attach(bytes.empty() ? &kNothing : bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    }
    TQMemoryFile file;
};

inline void Put32(Bytes& bytes, size_t offset, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutF64(Bytes& bytes, size_t offset, double v)
{
    uint64_t bits;
    memcpy(&bits, &v, 8);
    for (int32_t i = 0; i < 8; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Same bits (NaN payloads and signed zeros included).
inline bool SameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// A document of a canvas with the view mapping of the document window:
// centre (w / 2, h / 2), scale (w / 2, -h / 2); window pixels at a zoom and
// an origin; drawn lines recorded.
class FakeDocument : public CameraSetDocument {
public:
    struct Line {
        uint32_t color;
        TQVector4Dbl a, b;
        const RECT* clip;
    };

    FakeDocument(int32_t w = 400, int32_t h = 300) : width(w), height(h) {}

    int32_t GetCanvasWidth() override { return width; }
    int32_t GetCanvasHeight() override { return height; }
    void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) override
    {
        centre = TQVector2Dbl(width / 2.0, height / 2.0);
        scale = TQVector2Dbl(width / 2.0, -height / 2.0);
    }
    TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& p) override
    {
        const int32_t wx = static_cast<int32_t>(p.x * zoom / 100.0) + originX;
        const int32_t wy = static_cast<int32_t>(p.y * zoom / 100.0) + originY;
        return TQVector2Dbl((wx - originX) * 100 / zoom, (wy - originY) * 100 / zoom);
    }
    bool HasFrameBuffer() override { return frameBuffer; }
    void DrawProjectedLine(const TQRenderCamera&, uint32_t color, const RECT* clip, const TQVector4Dbl& a,
                           const TQVector4Dbl& b) override
    {
        lines.push_back(Line{color, a, b, clip});
    }

    int32_t width, height;
    int32_t zoom = 100;
    int32_t originX = 0, originY = 0;
    bool frameBuffer = true;
    std::vector<Line> lines;
};

// A program heap that refuses every block while refusing is set.
class RefusingHeap : public TQHeap {
public:
    void* Alloc(uint32_t bytes) override { return refusing ? nullptr : TQHeap::Alloc(bytes); }
    bool refusing = true;
};

class ScopedMainHeap {
public:
    explicit ScopedMainHeap(TQHeap* heap) { SetMainHeap(heap); }
    ~ScopedMainHeap() { SetMainHeap(nullptr); }
};

// A look camera at the origin turned to the angles, with the view values.
inline TQRenderCamera MakeCamera(double pitch, double yaw, double roll, double focal, double offsetX = 0.0,
                                 double offsetY = 0.0)
{
    TQRenderCamera c;
    c.pitch = pitch;
    c.yaw = yaw;
    c.roll = roll;
    c.viewScale = TQVector2Dbl(focal, focal);
    c.viewOffset = TQVector2Dbl(offsetX, offsetY);
    c.ApplyAngles();
    return c;
}

// The canvas of the tests: 400 x 300 with the document window's mapping.
const TQVector2Dbl kCanvasCentre(200.0, 150.0);
const TQVector2Dbl kCanvasScale(200.0, -150.0);

// What the camera makes of the world's axes on that canvas.
inline TQRenderCameraProjection ProjectionOf(const TQRenderCamera& camera)
{
    TQRenderCameraProjection projection;
    projection.Compute(400, 300, kCanvasCentre, kCanvasScale, camera);
    return projection;
}

// Sets guide pair g (vanishing point g) to two lines through p in
// different directions.
inline void GuidesThrough(CameraSet& set, int32_t g, const TQVector2Dbl& p)
{
    const double angles[2] = {0.3, 1.2};
    for (int32_t j = 0; j < 2; ++j) {
        double* line = set.guideLines[2 * g + j];
        line[0] = p.x;
        line[1] = p.y;
        line[2] = p.x + 100.0 * cos(angles[j] + g);
        line[3] = p.y + 100.0 * sin(angles[j] + g);
    }
}

// Sets guide pair g to two parallel lines (no vanishing point).
inline void ParallelGuides(CameraSet& set, int32_t g)
{
    const double lines[2][4] = {{10.0, 10.0, 110.0, 60.0}, {10.0, 40.0, 110.0, 90.0}};
    for (int32_t j = 0; j < 2; ++j) memcpy(set.guideLines[2 * g + j], lines[j], sizeof lines[j]);
}

} // namespace render3dtest
