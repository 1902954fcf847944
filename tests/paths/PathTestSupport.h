// Helpers of the path tests: the tests' own fixture writer, which lays out
// control-point records, path object bodies, brush tables and path layer
// bodies of every version from the stored layouts (independent of the
// writers under test); a path document with a pattern look-up; and small
// builders of paths.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushPool.h"
#include "paths/PathObject.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/BrushRecordTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

namespace pathtest {

using docsupport::ByteStream;
using docsupport::Bytes;
using docsupport::ByteWriter;

inline void F32(ByteWriter& w, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    w.U32(bits);
}

// The fields of one stored control point.
struct PointFields {
    float coordinates[6] = {0, 0, 0, 0, 0, 0};  // anchor, prevHandle, nextHandle
    int32_t seed = 0;
    uint32_t colour = 0;
    uint8_t kinds[5] = {0, 0, 0, 0, 0};  // handle type, prev shape, prev extent, next shape, next extent
    uint8_t straight = 0;
    uint8_t hidden = 0;
    int32_t brush = 0;
    int32_t profileCount = -1;                     // -1: the profile's own count
    std::vector<std::pair<float, float>> profile;  // {position, value}
};

inline PointFields Point(float x, float y)
{
    PointFields p;
    p.coordinates[0] = p.coordinates[2] = p.coordinates[4] = x;
    p.coordinates[1] = p.coordinates[3] = p.coordinates[5] = y;
    return p;
}

// One control-point record of the format version: the current form from
// version 6, the four-byte group before that, no seed and colour below 5.
inline void WritePoint(ByteWriter& w, const PointFields& f, int32_t version)
{
    if (version < 6) w.U8(f.kinds[0]).U8(f.kinds[1]).U8(f.kinds[2]).U8(f.kinds[3]);
    for (float c : f.coordinates) F32(w, c);
    if (version >= 5) w.I32(f.seed).U32(f.colour);
    if (version >= 6) w.U8(f.kinds[0]).U8(f.kinds[1]).U8(f.kinds[2]).U8(f.kinds[3]).U8(f.kinds[4]);
    w.U8(f.straight).U8(f.hidden).I32(f.brush);
    w.I32(f.profileCount >= 0 ? f.profileCount : int32_t(f.profile.size()));
    for (const auto& p : f.profile) {
        F32(w, p.first);
        F32(w, p.second);
    }
}

inline Bytes PointRecord(const PointFields& f, int32_t version)
{
    ByteWriter w;
    WritePoint(w, f, version);
    return w.bytes;
}

// The stored layer header of a data version (group id from version 9).
inline void WriteLayerHeader(ByteWriter& w, const std::string& name, int32_t version, uint32_t flags = 1)
{
    w.I32(0).I32(100).U32(flags);
    if (version >= 9) w.I32(0);
    w.I32(int32_t(name.size())).Text(name.c_str());
}

// An empty raster body of a "2" tag: no blocks, no pivot.
inline void WriteEmptyRasterBody(ByteWriter& w)
{
    w.I32(0).U8(0);
    F32(w, 0.0f);
    F32(w, 0.0f);
}

// The fill part of a path object body.
struct FillFields {
    int32_t kind = 0;
    int32_t area = 2;
    int32_t seed = 0;
    uint32_t colour = 0;
    int32_t brush = 0;
    int32_t gradientType = 0;
    float gradient[6] = {0, 0, 0, 0, 0, 0};
    int32_t startOpacity = 100;
    uint32_t backColour = 0;
    int32_t endOpacity = 100;
    uint8_t reverse = 0;
};

struct BodyFields {
    std::string headerName = "";  // the version-7 header's name
    uint8_t converted = 0;
    std::vector<PointFields> points;
    FillFields fill;
};

// A path object body of the version as the readers meet it: the version-7
// header, the raster body, converted from version 10, the points and the
// fill (seed and colour above version 4, 16 gradient bytes up to 10).
inline void WritePathBody(ByteWriter& w, const BodyFields& f, int32_t version)
{
    if (version == 7) WriteLayerHeader(w, f.headerName, 7);
    WriteEmptyRasterBody(w);
    if (version > 9) w.U8(f.converted);
    w.I32(int32_t(f.points.size()));
    for (const PointFields& p : f.points) WritePoint(w, p, version);
    const FillFields& fill = f.fill;
    w.I32(fill.kind);
    if (fill.kind >= 1 && fill.kind <= 3) {
        w.I32(fill.area);
        if (version > 4) w.I32(fill.seed).U32(fill.colour);
    }
    const int32_t effective = version <= 4 && fill.kind >= 1 && fill.kind <= 3 ? 2 : fill.kind;
    if (effective == 2) w.I32(fill.brush);
    if (effective == 3) {
        w.I32(fill.gradientType);
        for (int32_t k = 0; k < (version <= 10 ? 4 : 6); ++k) F32(w, fill.gradient[k]);
        w.I32(fill.startOpacity).U32(fill.backColour).I32(fill.endOpacity).U8(fill.reverse);
    }
}

inline Bytes PathBody(const BodyFields& f, int32_t version)
{
    ByteWriter w;
    WritePathBody(w, f, version);
    return w.bytes;
}

// One brush of a table: the record fields and, for versions up to 4, the
// old extra fields.
struct TableBrush {
    brushtest::RecordFields record;
    int32_t seed = 0;
    int32_t colour = 0;
    int32_t percent = 0;
    uint8_t flags[2] = {0, 0};
};

inline void WriteBrushTable(ByteWriter& w, const std::vector<TableBrush>& brushes, int32_t version)
{
    w.I32(int32_t(brushes.size())).I32(version);
    for (const TableBrush& b : brushes) {
        const Bytes record = brushtest::BuildRecord(b.record, version);
        w.Raw(record.data(), record.size());
        if (version <= 4) w.I32(b.seed).I32(b.colour).I32(0).I32(b.percent).U8(b.flags[0]).U8(b.flags[1]);
    }
}

// A tagged sub-layer record: tag, length, header and body.
inline void WriteTagged(ByteWriter& w, const char* tag, const Bytes& headerAndBody)
{
    w.Raw(tag, 4).I32(int32_t(headerAndBody.size())).Raw(headerAndBody.data(), headerAndBody.size());
}

inline Bytes TaggedPath(const std::string& name, const BodyFields& f, int32_t version)
{
    ByteWriter w;
    WriteLayerHeader(w, name, version);
    WritePathBody(w, f, version);
    return w.bytes;
}

// A path layer body: raster body, converted, current sub-layer, the brush
// table (already written bytes), count and the sub-layer records.
inline Bytes PathLayerBody(uint8_t converted, int32_t current, const Bytes& table, int32_t count,
                           const Bytes& records)
{
    ByteWriter w;
    WriteEmptyRasterBody(w);
    w.U8(converted).I32(current).Raw(table.data(), table.size()).I32(count).Raw(records.data(), records.size());
    return w.bytes;
}

// A counted object held for one scope: Hold takes a reference, the end of
// the scope releases it.
struct Released {
    void operator()(TQObject* object) const
    {
        if (object) object->Release();
    }
};
template <typename T>
using Held = std::unique_ptr<T, Released>;

template <typename T>
Held<T> Hold(T* object)
{
    object->Acquire();
    return Held<T>(object);
}

// A document that finds pattern images by id.
class PatternDocument : public PathDocument {
public:
    ~PatternDocument() override
    {
        for (TQBitmapObject* image : images) image->Release();
    }
    TQBitmapObject* FindPathPattern(uint32_t id) override
    {
        ++lookUps;
        for (TQBitmapObject* image : images) {
            if (image->checksum == id) return image;
        }
        return nullptr;
    }
    // An 8-bit grey image of side x side with that id.
    TQBitmapObject* AddImage(uint32_t id, int32_t side)
    {
        TQBitmapObject* image = new TQBitmapObject("pattern");
        image->checksum = id;
        image->bitmap = brushtest::MakeGreyBitmap(side, side, [](int32_t, int32_t) { return uint8_t(0x80); });
        image->Acquire();
        images.push_back(image);
        return image;
    }
    std::vector<TQBitmapObject*> images;
    int32_t lookUps = 0;
};

// A stream over a memory file's content.
inline Bytes ContentOf(TQMemoryFile& file)
{
    return docsupport::ContentOf(file);
}

// The bytes a layer's header and body write.
inline Bytes RecordOf(LayerObject* layer)
{
    TQMemoryFile file;
    if (!file.Create(8192, false)) return Bytes();
    if (!layer->WriteHeader(&file) || !layer->WriteBody(&file)) return Bytes();
    return ContentOf(file);
}

// A closed or open path of straight or curved segments through the
// anchors (handles on the anchors: a curve degenerates to its chord).
inline PathObject* MakePath(LayerOwner* owner, const std::vector<TQVector2>& anchors, bool closed, bool straight,
                            PathBrushObject* brush = nullptr)
{
    PathObject* path = new PathObject(owner, "path", 64, 64);
    for (const TQVector2& a : anchors) {
        PathCPData point(a, a, a, kPathHandleSharp, 0, 0xFF000000u, straight, brush);
        path->points.Add(point);
    }
    if (!closed && path->points.GetCount() > 0) {
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
    }
    path->Flatten(0.0, true);
    return path;
}

} // namespace pathtest
