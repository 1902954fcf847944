// The tests' own writer of model files and layered texture images (the
// program reads both and writes neither). A model or a texture is built as
// plain values and written field by field in the file's order; the writer
// also notes where each field it wrote lies in the content, so that tests
// can damage one field at a time. Fields that the loader sets are written
// as 0x7F7F7F7F to show that their stored value is ignored.
//
// Used by the model tests, the fuzz seeds and the model benchmark.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "core/TQPlatform.h"
#include "core/io/TQDeflate.h"

namespace modeltest {

typedef std::vector<uint8_t> Bytes;

// Read as a count or an offset this is 2,139,062,143, far outside the content of a fixture, so a
// reader that trusted the stored value would not get a plausible result by luck.
const int32_t kLoaderSets = 0x7F7F7F7F;

// ---------------------------------------------------------------------------
// Byte output with named field positions

class Out {
public:
    // With no map given, field names are ignored and the object is a plain byte buffer, as in
    // AddVertex and Floats.
    explicit Out(std::map<std::string, size_t>* fields = nullptr) : fields_(fields) {}

    // Writes the low byte first whatever the machine's own order; -2 becomes FE FF FF FF. The
    // value goes through uint32_t so that shifting a negative number is well defined.
    void I32(int32_t v, const std::string& field = std::string())
    {
        Note(field);
        const uint32_t u = static_cast<uint32_t>(v);
        for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Passes the name on rather than noting it here, so the position is recorded once, in I32. The
    // cast keeps the bit pattern.
    void U32(uint32_t v, const std::string& field = std::string()) { I32(static_cast<int32_t>(v), field); }
    void U16(uint16_t v, const std::string& field = std::string())
    {
        Note(field);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Copies the bits instead of converting the value, so 1.0f is written as 00 00 80 3F. memcpy
    // avoids reading a float through a pointer of another type.
    void F32(float v, const std::string& field = std::string())
    {
        uint32_t u;
        memcpy(&u, &v, 4);
        U32(u, field);
    }
    // The name is noted even when b is empty. MeshBlock relies on this to mark the start of data
    // that it then writes piece by piece.
    void Raw(const Bytes& b, const std::string& field = std::string())
    {
        Note(field);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // The closing zero is added after the text and is not part of the length fields the block
    // writers store: "Skin" has nameLength 4 but takes 5 bytes in a model.
    void Text(const std::string& s, bool zero, const std::string& field = std::string())
    {
        Note(field);
        bytes.insert(bytes.end(), s.begin(), s.end());
        if (zero) bytes.push_back(0);
    }
    size_t Size() const { return bytes.size(); }

    Bytes bytes;
    // Added to every noted position (a block's place in the content).
    size_t base = 0;

private:
    // Must run before the bytes are appended, since the position is that of the field's first
    // byte: with base 68 and 4 bytes already written, the next field is noted at 72. A name used
    // twice keeps its last position, so keys have to be unique within one content.
    void Note(const std::string& field)
    {
        if (fields_ && !field.empty()) (*fields_)[field] = base + bytes.size();
    }
    // Not owned, may be null. WriteContent hands one map to several Out objects, so it must
    // outlive them all.
    std::map<std::string, size_t>* fields_;
};

// Builds the names tests look up in Written::at, such as "material0.texture".
inline std::string Key(const char* kind, size_t i, const char* field)
{
    return std::string(kind) + std::to_string(i) + "." + field;
}

// The form for an item inside another, owner first: the second part of the first object has its
// mesh at "part0.1.mesh".
inline std::string Key(const char* kind, size_t i, size_t j, const char* field)
{
    return std::string(kind) + std::to_string(i) + "." + std::to_string(j) + "." + field;
}

// ---------------------------------------------------------------------------
// Model values

struct Material {
    std::string name;
    uint32_t colour = 0xFF808080u;
    float diffuse = 0.8f, ambient = 0.2f, specular = 0.0f, power = 1.0f, emissive = 0.0f;
    // Index into Model::files, -1 for no texture. RichModel's first material uses 0, its one
    // embedded file.
    int32_t texture = -1;
};

// A range of one mesh. The indices are relative to firstVertex, and firstIndex and indexCount
// count single indices, not triangles: with firstVertex 1, the indices 0, 2, 3 mean the mesh's
// vertices 1, 3, 4.
struct Part {
    int32_t mesh = 0;
    int32_t vertexCount = 0;
    int32_t firstVertex = 0;
    int32_t indexCount = 0;
    int32_t firstIndex = 0;
    int32_t material = -1;
};

// Parts are held here by their object, but in the file they form one list for the whole model,
// divided by each object's partCount. Flags 1 is a shown object; RichModel's hidden one has 0.
struct Object {
    std::string name;
    uint32_t flags = 1;
    std::vector<Part> parts;
};

// The parent is an index into Model::bones, -1 for a root. The fixtures put a parent before its
// children.
struct Bone {
    std::string name;
    int32_t parent = -1;
    float bind[3] = {0, 0, 0};
    float joint[3] = {0, 0, 0};
};

// Position and scale keys (cubic keys use all three vectors).
struct Vec3Key {
    int32_t frame;
    float v[3];
    float out[3];
    float in[3];
};

// Rotation keys (spline keys use the control quaternions a and b).
struct QuatKey {
    int32_t frame;
    float q[4];
    float a[4];
    float b[4];
};

struct FloatKey {
    int32_t frame;
    float v, out, in;
};

struct IntKey {
    int32_t frame;
    int32_t v;
};

// The three key lists are independent and may differ in length or be empty, since each has its own
// count in the track record.
struct BoneTrack {
    int32_t bone = 0;
    std::vector<Vec3Key> positions;
    std::vector<QuatKey> rotations;
    std::vector<Vec3Key> scales;
};

struct VisibilityTrack {
    int32_t object = 0;
    std::vector<IntKey> keys;
};

struct ParameterTrack {
    int32_t parameter = 0;
    std::vector<FloatKey> keys;
};

// The kinds hold for a whole animation, not for one track. Kind 1 writes the long key form and any
// other value the short one, so all tracks of an animation share one key size per channel.
struct Animation {
    std::string name;
    int32_t start = 0, end = 30;
    int32_t positionKind = 0, rotationKind = 0, scaleKind = 0, parameterKind = 0;
    std::vector<BoneTrack> boneTracks;
    std::vector<VisibilityTrack> visibilityTracks;
    std::vector<ParameterTrack> parameterTracks;
};

// elementCount is written as it stands and is not compared with the size of elements, so a test
// can make the two disagree.
struct NamedData {
    std::string name;
    int32_t type = 0;
    int32_t elementCount = 0;
    Bytes elements;  // written only for the types that have elements
};

struct MorphEntry {
    int32_t elementCount = 0;
    Bytes elements;
};

// Set vertexFlags and stride before the first AddVertex: they decide the layout of the bytes
// appended to vertices, and changing them later would leave earlier vertices in the old layout.
// AddVertex keeps vertexCount in step.
struct Mesh {
    int32_t palette = 0;
    uint32_t vertexFlags = 0;
    int32_t stride = 0;  // 0: what the flags need
    int32_t vertexCount = 0;
    Bytes vertices;
    std::vector<uint16_t> indices;  // three per triangle
    uint32_t morphFlags = 0;
    int32_t morphElementBytes = 0;
    std::vector<MorphEntry> morphs;
};

// Most header counts are taken from the sizes of these vectors when writing. parameterCount,
// keptMeshCount and keptMeshBytes have no vector behind them and are written as given.
struct Model {
    uint32_t version = 2;
    std::vector<Material> materials;
    std::vector<Object> objects;
    std::vector<Bone> bones;
    std::vector<std::vector<uint32_t>> palettes;
    std::vector<Animation> animations;
    int32_t parameterCount = 0;
    std::vector<NamedData> namedData;
    std::vector<Mesh> meshes;
    int32_t keptMeshCount = 0;
    int32_t keptMeshBytes = 0;
    std::vector<Bytes> files;
    Bytes trailer;  // after block 4 (ignored by readers)
};

// Position and normal take 24 bytes in any case, so bit 0 adds nothing. Flags 0 give 24, 0xD gives
// 24 + 8 + 24 = 56 and 0xF gives 24 + 4 + 8 + 24 = 60.
inline int32_t VertexBytes(uint32_t flags)
{
    return 24 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 8 : 0) + ((flags & 8) ? 24 : 0);
}

// One vertex in a mesh's layout for its flags.
struct Vertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    uint32_t colour = 0xFFFFFFFFu;
    float uv[2] = {0, 0};
    uint16_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
};

// Appends one vertex in the order position, normal, colour, texture coordinates, bones, leaving
// out what the mesh's flags do not ask for. Values set in v for an absent field are dropped
// silently.
inline void AddVertex(Mesh& mesh, const Vertex& v)
{
    Out o;
    for (float f : v.position) o.F32(f);
    for (float f : v.normal) o.F32(f);
    if (mesh.vertexFlags & 2) o.U32(v.colour);
    if (mesh.vertexFlags & 4) {
        o.F32(v.uv[0]);
        o.F32(v.uv[1]);
    }
    if (mesh.vertexFlags & 8) {
        // Four 16-bit bone numbers and four float weights, 8 + 16 bytes: the 24 that VertexBytes
        // adds for this flag.
        for (uint16_t b : v.bones) o.U16(b);
        for (float w : v.weights) o.F32(w);
    }
    // A stride larger than the fields need is filled up with 0xEE, so a reader that steps by the
    // field size instead of the stride meets odd values. A smaller one is not honoured here, as
    // nothing is cut off; keep an explicit stride at or above VertexBytes.
    const int32_t stride = mesh.stride > 0 ? mesh.stride : VertexBytes(mesh.vertexFlags);
    while (o.Size() < size_t(stride)) o.bytes.push_back(0xEE);
    mesh.vertices.insert(mesh.vertices.end(), o.bytes.begin(), o.bytes.end());
    ++mesh.vertexCount;
}

// ---------------------------------------------------------------------------
// Writing a model

inline size_t PositionKeyBytes(const Animation& a)
{
    // Matches what WriteVec3Key writes: the frame and three floats are 4 + 12 = 16 bytes, and the
    // cubic form has nine floats, 4 + 36 = 40. Change both together.
    return a.positionKind == 1 ? 40 : 16;
}

// For a key that is not cubic, out and in are left out of the file altogether rather than written
// as zeros.
inline void WriteVec3Key(Out& o, const Vec3Key& k, bool cubic)
{
    o.I32(k.frame);
    for (float f : k.v) o.F32(f);
    if (!cubic) return;
    for (float f : k.out) o.F32(f);
    for (float f : k.in) o.F32(f);
}

// A short key is 4 + 16 = 20 bytes, a spline key 4 + 48 = 52.
inline void WriteQuatKey(Out& o, const QuatKey& k, bool spline)
{
    o.I32(k.frame);
    for (float f : k.q) o.F32(f);
    if (!spline) return;
    for (float f : k.a) o.F32(f);
    for (float f : k.b) o.F32(f);
}

// Element size of each named data type, stated here apart from the
// reader's own table so that a wrong entry in either shows in the tests.
inline int32_t NamedDataElementBytes(int32_t type)
{
    // Types that end in the default, such as 4 and 5, have no elements in the file; StructureBlock
    // tests for 0 to skip their bytes. TriangleModel also uses the size of type 0.
    switch (type) {
    case 0: return 40;
    case 1: return 68;
    case 2: return 44;
    case 3: return 64;
    case 6: return 4;
    case 7: return 40;
    default: return 0;
    }
}

// Writes the first block as a run of flat tables, each table of fixed-size records followed by its
// names or its child records. No record says where its children lie, so the order of the loops is
// the format: moving one shifts what follows it. The base is the block's place in the content and
// makes the noted positions absolute.
inline Bytes StructureBlock(const Model& m, std::map<std::string, size_t>* f, size_t base)
{
    Out o(f);
    o.base = base;
    for (size_t i = 0; i < m.materials.size(); ++i) {
        // A material record is nine 4-byte fields, 36 bytes.
        const Material& x = m.materials[i];
        o.I32(kLoaderSets);
        o.I32(int32_t(x.name.size()), Key("material", i, "nameLength"));
        o.U32(x.colour);
        o.F32(x.diffuse);
        o.F32(x.ambient);
        o.F32(x.specular);
        o.F32(x.power);
        o.F32(x.emissive);
        o.I32(x.texture, Key("material", i, "texture"));
    }
    // The names follow the complete table, one after another in table order, so a name is found by
    // adding up the lengths before it plus one zero byte each.
    for (const Material& x : m.materials) o.Text(x.name, true);
    for (size_t i = 0; i < m.objects.size(); ++i) {
        const Object& x = m.objects[i];
        o.I32(kLoaderSets);
        o.I32(int32_t(x.name.size()), Key("object", i, "nameLength"));
        o.I32(int32_t(x.parts.size()), Key("object", i, "partCount"));
        o.I32(kLoaderSets);
        o.U32(x.flags);
        o.I32(0);
    }
    for (const Object& x : m.objects) o.Text(x.name, true);
    // Parts of object 0 come first, then those of object 1, with no object number stored. The
    // partCount fields above are the one link between the two tables.
    for (size_t i = 0; i < m.objects.size(); ++i) {
        for (size_t j = 0; j < m.objects[i].parts.size(); ++j) {
            const Part& p = m.objects[i].parts[j];
            o.I32(p.mesh, Key("part", i, j, "mesh"));
            o.I32(p.vertexCount, Key("part", i, j, "vertexCount"));
            o.I32(p.firstVertex, Key("part", i, j, "firstVertex"));
            o.I32(p.indexCount, Key("part", i, j, "indexCount"));
            o.I32(p.firstIndex, Key("part", i, j, "firstIndex"));
            o.I32(0);
            o.I32(p.material, Key("part", i, j, "material"));
        }
    }
    // Three integers and six floats, 36 bytes per bone.
    for (size_t i = 0; i < m.bones.size(); ++i) {
        const Bone& b = m.bones[i];
        o.I32(kLoaderSets);
        o.I32(int32_t(b.name.size()), Key("bone", i, "nameLength"));
        o.I32(b.parent, Key("bone", i, "parent"));
        for (float v : b.bind) o.F32(v);
        for (float v : b.joint) o.F32(v);
    }
    for (const Bone& b : m.bones) o.Text(b.name, true);
    for (size_t i = 0; i < m.palettes.size(); ++i) {
        o.I32(int32_t(m.palettes[i].size()), Key("palette", i, "entryCount"));
        o.I32(kLoaderSets);
    }
    // The entries of the palettes run on without a gap, so a palette's start is the sum of the
    // entry counts before it.
    for (size_t i = 0; i < m.palettes.size(); ++i) {
        for (size_t j = 0; j < m.palettes[i].size(); ++j) o.U32(m.palettes[i][j], Key("palette", i, j, "entry"));
    }
    // Animations: table, names, bone tracks, position / rotation / scale
    // keys, visibility tracks and keys, parameter tracks and keys.
    for (size_t i = 0; i < m.animations.size(); ++i) {
        // Fourteen 4-byte fields, 56 bytes. The kinds must stand here because a reader needs them
        // to know the size of the keys that come later.
        const Animation& a = m.animations[i];
        o.I32(kLoaderSets);
        o.I32(int32_t(a.name.size()), Key("animation", i, "nameLength"));
        o.I32(a.start);
        o.I32(a.end);
        o.I32(a.positionKind);
        o.I32(a.rotationKind);
        o.I32(a.scaleKind);
        o.I32(a.parameterKind);
        o.I32(int32_t(a.boneTracks.size()), Key("animation", i, "boneTrackCount"));
        o.I32(kLoaderSets);
        o.I32(int32_t(a.visibilityTracks.size()), Key("animation", i, "visibilityTrackCount"));
        o.I32(kLoaderSets);
        o.I32(int32_t(a.parameterTracks.size()), Key("animation", i, "parameterTrackCount"));
        o.I32(kLoaderSets);
    }
    for (const Animation& a : m.animations) o.Text(a.name, true);
    // A bone track record has eleven 4-byte fields, 44 bytes, and carries the counts of its three
    // key lists.
    for (size_t i = 0; i < m.animations.size(); ++i) {
        for (size_t j = 0; j < m.animations[i].boneTracks.size(); ++j) {
            const BoneTrack& t = m.animations[i].boneTracks[j];
            o.I32(t.bone, Key("bonetrack", i, j, "bone"));
            o.I32(int32_t(t.positions.size()), Key("bonetrack", i, j, "positionKeyCount"));
            o.I32(kLoaderSets);
            o.I32(int32_t(t.rotations.size()), Key("bonetrack", i, j, "rotationKeyCount"));
            o.I32(kLoaderSets);
            o.I32(int32_t(t.scales.size()), Key("bonetrack", i, j, "scaleKeyCount"));
            o.I32(kLoaderSets);
            // The file's working fields, which no reader relies on.
            o.F32(123.0f);
            o.I32(99);
            o.I32(99);
            o.I32(99);
        }
    }
    // Position keys of every animation come before the first rotation key, and those before the
    // first scale key. Writing all three lists track by track would give a different file.
    for (const Animation& a : m.animations)
        for (const BoneTrack& t : a.boneTracks)
            for (const Vec3Key& k : t.positions) WriteVec3Key(o, k, a.positionKind == 1);
    for (const Animation& a : m.animations)
        for (const BoneTrack& t : a.boneTracks)
            for (const QuatKey& k : t.rotations) WriteQuatKey(o, k, a.rotationKind == 1);
    for (const Animation& a : m.animations)
        for (const BoneTrack& t : a.boneTracks)
            for (const Vec3Key& k : t.scales) WriteVec3Key(o, k, a.scaleKind == 1);
    // Visibility records, 20 bytes each, start after the last scale key of the last animation, not
    // after the bone keys of their own animation.
    for (size_t i = 0; i < m.animations.size(); ++i) {
        for (size_t j = 0; j < m.animations[i].visibilityTracks.size(); ++j) {
            const VisibilityTrack& t = m.animations[i].visibilityTracks[j];
            o.I32(t.object, Key("visibilitytrack", i, j, "object"));
            o.I32(int32_t(t.keys.size()), Key("visibilitytrack", i, j, "keyCount"));
            o.I32(kLoaderSets);
            o.F32(55.0f);
            o.I32(99);
        }
    }
    for (const Animation& a : m.animations)
        for (const VisibilityTrack& t : a.visibilityTracks)
            for (const IntKey& k : t.keys) {
                o.I32(k.frame);
                o.I32(k.v);
            }
    for (size_t i = 0; i < m.animations.size(); ++i) {
        for (size_t j = 0; j < m.animations[i].parameterTracks.size(); ++j) {
            const ParameterTrack& t = m.animations[i].parameterTracks[j];
            o.I32(t.parameter, Key("parametertrack", i, j, "parameter"));
            o.I32(int32_t(t.keys.size()), Key("parametertrack", i, j, "keyCount"));
            o.I32(kLoaderSets);
            o.F32(55.0f);
            o.I32(99);
        }
    }
    for (const Animation& a : m.animations)
        for (const ParameterTrack& t : a.parameterTracks)
            for (const FloatKey& k : t.keys) {
                o.I32(k.frame);
                o.F32(k.v);
                // A parameter key is 8 bytes, or 16 with its two extra floats in the cubic form.
                if (a.parameterKind == 1) {
                    o.F32(k.out);
                    o.F32(k.in);
                }
            }
    for (size_t i = 0; i < m.namedData.size(); ++i) {
        const NamedData& d = m.namedData[i];
        o.I32(kLoaderSets);
        o.I32(int32_t(d.name.size()), Key("data", i, "nameLength"));
        o.I32(d.type);
        o.I32(d.elementCount, Key("data", i, "elementCount"));
        o.I32(kLoaderSets);
    }
    for (const NamedData& d : m.namedData) o.Text(d.name, true);
    // Elements of types without a size are left out even when the value holds some, while the
    // record above still carries their elementCount.
    for (const NamedData& d : m.namedData)
        if (NamedDataElementBytes(d.type) > 0) o.Raw(d.elements);
    return o.bytes;
}

// Writes a table of 48-byte mesh records, then each mesh's vertices directly followed by its
// indices. For RichModel the table takes 96 bytes, the first mesh 5 * 60 bytes of vertices and 6 *
// 2 of indices, so the second mesh starts at 96 + 300 + 12 = 408 in the block.
inline Bytes MeshBlock(const Model& m, std::map<std::string, size_t>* f, size_t base)
{
    Out o(f);
    o.base = base;
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const Mesh& x = m.meshes[i];
        o.I32(x.palette, Key("mesh", i, "palette"));
        o.I32(0);
        o.U32(x.vertexFlags, Key("mesh", i, "vertexFlags"));
        // The same rule as in AddVertex. The two must agree, or the stored stride would not match
        // the bytes in vertices.
        o.I32(x.stride > 0 ? x.stride : VertexBytes(x.vertexFlags), Key("mesh", i, "stride"));
        o.I32(x.vertexCount, Key("mesh", i, "vertexCount"));
        o.I32(kLoaderSets);
        // Whole triangles are counted, so indices should hold a multiple of three.
        o.I32(int32_t(x.indices.size() / 3), Key("mesh", i, "triangleCount"));
        o.I32(kLoaderSets);
        o.U32(x.morphFlags, Key("mesh", i, "morphFlags"));
        o.I32(x.morphElementBytes, Key("mesh", i, "morphElementBytes"));
        o.I32(int32_t(x.morphs.size()), Key("mesh", i, "morphCount"));
        o.I32(kLoaderSets);
    }
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        o.Raw(m.meshes[i].vertices, Key("mesh", i, "vertices"));
        // An empty write that just notes the position. The indices below go out one at a time and
        // have no names of their own.
        o.Raw(Bytes(), Key("mesh", i, "indices"));
        for (uint16_t k : m.meshes[i].indices) o.U16(k);
    }
    return o.bytes;
}

// One table of 8-byte records for the morphs of all meshes, then the elements in the same order. A
// mesh's share is known from the morphCount in its mesh record, which lies in a later block.
// RichModel gives 2 * 8 + 2 * 32 = 80 bytes.
inline Bytes MorphBlock(const Model& m, std::map<std::string, size_t>* f, size_t base)
{
    Out o(f);
    o.base = base;
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        for (size_t k = 0; k < m.meshes[i].morphs.size(); ++k) {
            o.I32(m.meshes[i].morphs[k].elementCount, Key("morph", i, k, "elementCount"));
            o.I32(kLoaderSets);
        }
    }
    for (size_t i = 0; i < m.meshes.size(); ++i)
        for (size_t k = 0; k < m.meshes[i].morphs.size(); ++k) o.Raw(m.meshes[i].morphs[k].elements, Key("morph", i, k, "elements"));
    return o.bytes;
}

// A table of 8 bytes per file, then the files' bytes end to end without padding.
inline Bytes FileBlock(const Model& m, std::map<std::string, size_t>* f, size_t base)
{
    Out o(f);
    o.base = base;
    for (size_t i = 0; i < m.files.size(); ++i) {
        o.I32(int32_t(m.files[i].size()), Key("file", i, "byteLength"));
        o.I32(kLoaderSets);
    }
    for (const Bytes& b : m.files) o.Raw(b);
    return o.bytes;
}

// The written content: header, blocks, and where each named field lies.
struct Written {
    Bytes content;
    // Positions count from the start of the uncompressed content, so a field has to be changed
    // there, before Container compresses it.
    std::map<std::string, size_t> at;
};

// Builds the blocks first, because the header stores their sizes, and then puts header and blocks
// together. Each block gets its final position beforehand so that the noted fields need no later
// correction.
inline Written WriteContent(const Model& m)
{
    Written w;
    // Seventeen 4-byte fields are written below. A header field added or removed must change this
    // number too, or the noted positions in the blocks would be off.
    const size_t header = 68;
    Bytes s = StructureBlock(m, &w.at, header);
    Bytes morph = MorphBlock(m, &w.at, header + s.size());
    // The bases follow the file's order: structure, morphs, meshes, files. The Raw calls at the
    // end must keep the same order.
    Bytes mesh = MeshBlock(m, &w.at, header + s.size() + morph.size());
    Bytes file = FileBlock(m, &w.at, header + s.size() + morph.size() + mesh.size());
    Out o(&w.at);
    o.U32(0x646D5154u, "signature");
    o.U32(m.version, "version");
    o.I32(int32_t(m.materials.size()), "materialCount");
    o.I32(int32_t(m.objects.size()), "objectCount");
    o.I32(int32_t(m.bones.size()), "boneCount");
    o.I32(int32_t(m.palettes.size()), "paletteCount");
    o.I32(int32_t(m.animations.size()), "animationCount");
    o.I32(m.parameterCount, "parameterCount");
    o.I32(int32_t(m.namedData.size()), "namedDataCount");
    o.I32(int32_t(m.meshes.size()), "meshCount");
    o.I32(m.keptMeshCount, "keptMeshCount");
    o.I32(int32_t(m.files.size()), "fileCount");
    o.I32(int32_t(s.size()), "structureBytes");
    o.I32(int32_t(morph.size()), "morphBytes");
    o.I32(int32_t(mesh.size()), "meshBytes");
    o.I32(m.keptMeshBytes, "keptMeshBytes");
    o.I32(int32_t(file.size()), "fileBytes");
    o.Raw(s);
    o.Raw(morph);
    o.Raw(mesh);
    o.Raw(file);
    // Not counted in any size field of the header, so a reader that goes by the header ends before
    // it.
    o.Raw(m.trailer);
    w.content = o.bytes;
    return w;
}

// ---------------------------------------------------------------------------
// Containers

// The content in a compressed container as the program's writer makes it
// (id 0xFA41, or another id patched in: the checks do not cover it).
inline Bytes Container(const Bytes& content, uint16_t id = kTQContainerId)
{
    int32_t size = 0;
    // For empty content a pointer to an empty string is passed with length 0, because data() of an
    // empty vector may be null.
    void* block = DeflateMemory(&size, content.empty() ? "" : reinterpret_cast<const char*>(content.data()),
                                int32_t(content.size()));
    // An empty result means that compression failed.
    if (!block) return Bytes();
    // The bytes are copied out before the block is freed; the block is this function's to release.
    Bytes out(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    GlobalFree(block);
    // The id is the container's first two bytes, low byte first, so 0xFA41 is stored as 41 FA.
    out[0] = uint8_t(id);
    out[1] = uint8_t(id >> 8);
    return out;
}

// Drops the field positions. A test that damages a field calls WriteContent, changes the content
// with Set32 or Set16 at a noted position and then passes it to Container itself.
inline Bytes WriteModel(const Model& m)
{
    return Container(WriteContent(m).content);
}

// Overwrites in the byte order of Out::I32. There is no bounds check: at + 3 must lie inside b.
inline void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline void Set16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// ---------------------------------------------------------------------------
// Fixture models

inline Bytes Floats(std::initializer_list<float> values)
{
    Out o;
    for (float f : values) o.F32(f);
    return o.bytes;
}

// A model with a bit of everything: two materials (one textured by the
// embedded file), a body of two parts sharing the vertices of one skinned,
// coloured, textured and morphed mesh (the second part starts at vertex 1),
// a plain second mesh, a hidden object, three bones in a chain over a
// palette that maps positions to bones in reverse, two animations (cubic
// and spline keys; linear and spherical linear keys) with visibility and
// parameter tracks, named data of every kind, and a trailer after block 4.
inline Model RichModel()
{
    Model m;
    // The first material names file 0 as its texture; the second keeps the defaults and so has
    // none.
    m.materials = {Material{"Skin", 0xFF3366CCu, 0.9f, 0.1f, 0.5f, 8.0f, 0.0f, 0}, Material{"Plain"}};
    Mesh skinned;
    // All four flag bits, which makes a vertex 60 bytes. Set before the loop, as AddVertex reads
    // it.
    skinned.vertexFlags = 0xF;
    skinned.palette = 0;
    // The values differ per vertex so that a mix-up shows. Vertex 4 is at (4, 0, 0) with colour
    // 0xFF0000A0, u 1.0 and bone numbers 1 and 2; the two weights add up to 1.
    for (int32_t i = 0; i < 5; ++i) {
        Vertex v;
        v.position[0] = float(i);
        v.position[1] = float(i % 2);
        v.colour = 0xFF000000u | uint32_t(i * 40);
        v.uv[0] = 0.25f * float(i);
        v.bones[0] = uint16_t(i % 3);
        v.bones[1] = uint16_t((i + 1) % 3);
        v.weights[0] = 0.75f;
        v.weights[1] = 0.25f;
        AddVertex(skinned, v);
    }
    // Triangles 0-1-2 and 1-3-4 (part-relative indices of the second part:
    // 0-2-3).
    skinned.indices = {0, 1, 2, 0, 2, 3};
    skinned.morphFlags = 0x1;
    // One int32 and three floats per element. Each morph below has two elements, 32 bytes.
    skinned.morphElementBytes = 16;
    for (int32_t i = 0; i < 2; ++i) {
        MorphEntry e;
        e.elementCount = 2;
        e.elements = Floats({0, float(i), 0, 0});
        Out p;
        p.I32(1);
        p.F32(1.0f);
        p.F32(0.0f);
        p.F32(0.0f);
        e.elements.insert(e.elements.end(), p.bytes.begin(), p.bytes.end());
        // Element 0's leading int32 is not read.
        e.elements[0] = 0x55;
        skinned.morphs.push_back(e);
    }
    // Flags stay 0, so its vertices are 24 bytes. Its three corners lie at 1 on the x, y and z
    // axis.
    Mesh plain;
    for (int32_t i = 0; i < 3; ++i) {
        Vertex v;
        v.position[i] = 1.0f;
        AddVertex(plain, v);
    }
    plain.indices = {0, 1, 2};
    m.meshes = {skinned, plain};

    // The second part covers the four vertices 1 to 4 and takes its three indices from index 3 on;
    // the first covers vertices 0 to 2 from index 0.
    Object body{"Body", 1, {Part{0, 3, 0, 3, 0, 0}, Part{0, 4, 1, 3, 3, 1}}};
    Object box{"Box", 0, {Part{1, 3, 0, 3, 0, -1}}};
    m.objects = {body, box};

    // Each child's bind is its parent's joint negated: the root's joint (1, 0, 0) and the arm's
    // bind (-1, 0, 0), then (0, 2, 0) and (0, -2, 0).
    Bone root{"Root", -1, {0, 0, 0}, {1, 0, 0}};
    Bone arm{"Arm", 0, {-1, 0, 0}, {0, 2, 0}};
    Bone hand{"Hand", 1, {0, -2, 0}, {0, 0, 3}};
    m.bones = {root, arm, hand};
    // Bone number 0 in a vertex stands for bone 2, the hand, and 2 for the root. A reader that
    // skipped the palette would move the wrong bones, with just number 1 coming out right.
    m.palettes = {{2, 1, 0}};
    m.parameterCount = 2;

    Animation walk;
    walk.name = "Walk";
    walk.start = 0;
    walk.end = 30;
    walk.positionKind = 1;
    walk.rotationKind = 1;
    walk.scaleKind = 1;
    walk.parameterKind = 1;
    BoneTrack t0;
    t0.bone = 0;
    // The last key is at frame 20 while the animation runs to 30, so the final ten frames lie past
    // the last key.
    t0.positions = {Vec3Key{0, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, Vec3Key{10, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                    Vec3Key{20, {10, 5, 0}, {0, 0, 0}, {0, 0, 0}}};
    // From no turn to a quarter turn about z (0.7071 is the sine and cosine of 45 degrees, half
    // the angle). The second key's control quaternions are a 60 degree turn.
    t0.rotations = {QuatKey{0, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
                    QuatKey{30, {0, 0, 0.70710678f, 0.70710678f}, {0, 0, 0.5f, 0.8660254f}, {0, 0, 0.5f, 0.8660254f}}};
    t0.scales = {Vec3Key{0, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}}};
    BoneTrack t1;
    t1.bone = 1;
    t1.positions = {Vec3Key{0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, Vec3Key{30, {0, 3, 0}, {0, 0, 0}, {0, 0, 0}}};
    walk.boneTracks = {t0, t1};
    // Object 1 is the box, whose own flags hide it; its track goes from 0 at frame 0 to 1 at frame
    // 10.
    walk.visibilityTracks = {VisibilityTrack{1, {IntKey{0, 0}, IntKey{10, 1}}}};
    walk.parameterTracks = {ParameterTrack{1, {FloatKey{0, 0, 0, 0}, FloatKey{20, 1, 0, 0}}}};

    // The kinds stay 0, so its keys are written in the short form. It starts at frame 5, which
    // tells a time counted from the animation's start from an absolute frame.
    Animation wave;
    wave.name = "Wave";
    wave.start = 5;
    wave.end = 15;
    BoneTrack t2;
    t2.bone = 2;
    t2.positions = {Vec3Key{5, {0, 0, 0}, {}, {}}, Vec3Key{15, {0, 0, 10}, {}, {}}};
    t2.rotations = {QuatKey{5, {0, 0, 0, 1}, {}, {}}, QuatKey{15, {0, 1, 0, 0}, {}, {}}};
    t2.scales = {Vec3Key{5, {1, 1, 1}, {}, {}}, Vec3Key{15, {3, 3, 3}, {}, {}}};
    wave.boneTracks = {t2};
    // Goes from 2 to 4 over frames 5 to 15, so linear interpolation gives 3 at frame 10.
    wave.parameterTracks = {ParameterTrack{0, {FloatKey{5, 2, 0, 0}, FloatKey{15, 4, 0, 0}}}};
    m.animations = {walk, wave};

    NamedData camera{"Camera", 0, 1, Floats({0, 1, 5, 0, 0, -1, 0, 1, 0, 5})};
    NamedData camera1{"Camera1", 0, 1, Floats({9, 9, 9, 0, 0, -1, 0, 1, 0, 1})};
    // One element of type 1: an int32, four vectors and four colours, 4 + 48 + 16 = 68 bytes.
    Out lights;
    lights.I32(1);
    for (int32_t i = 0; i < 4; ++i) {
        lights.F32(0);
        lights.F32(-1);
        lights.F32(0);
    }
    for (int32_t i = 0; i < 4; ++i) lights.U32(0xFFFFFFFFu);
    NamedData light{"Lights", 1, 1, lights.bytes};
    // The counts of this entry and the next, 12345 and -7, have no bytes behind them. They check
    // that a reader does not size or skip anything by the count of a type without elements.
    NamedData other{"Other", 4, 12345, Bytes()};
    NamedData other5{"Five", 5, -7, Bytes()};
    Out ambient;
    ambient.U32(0xFF202020u);
    NamedData amb{"Ambient", 6, 1, ambient.bytes};
    // Two elements of 40 bytes each.
    NamedData seven{"Seven", 7, 2, Bytes(80, 7)};
    m.namedData = {camera, camera1, light, other, other5, amb, seven};

    // An embedded "image": four bytes no reader of the model looks into.
    m.files = {Bytes{'B', 'M', 0, 0}};
    m.trailer = Bytes{1, 2, 3, 4, 5};
    return m;
}

// A generated model for the benchmark: one skinned mesh of vertexCount
// vertices in a chain of boneCount bones, parts of 1,000 vertices each, and
// one animation whose every bone has keyCount linear position keys and
// keyCount spherical linear rotation keys over frames 0 .. keyCount - 1.
inline Model LargeModel(int32_t vertexCount, int32_t boneCount, int32_t keyCount)
{
    // boneCount must be at least 1 when there are vertices, since the bone numbers are taken
    // modulo it.
    Model m;
    m.materials = {Material{"Material"}};
    Mesh mesh;
    mesh.vertexFlags = 0xD;  // normals, texture coordinates, bones
    std::vector<uint32_t> palette;
    // Reversed as in RichModel: four bones give 3, 2, 1, 0.
    for (int32_t b = 0; b < boneCount; ++b) palette.push_back(uint32_t(boneCount - 1 - b));
    m.palettes = {palette};
    // A fixed seed, so equal arguments give the same model on each run. Positions, texture
    // coordinates and position keys draw from one sequence; adding a draw changes the values after
    // it.
    uint32_t seed = 12345;
    auto next = [&]() {
        // Unsigned arithmetic wraps, which the generator needs. Bits 8 to 23 become a value from 0
        // up to but not including 1.
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vertex v;
        for (float& c : v.position) c = next() * 10.0f;
        v.uv[0] = next();
        v.uv[1] = next();
        v.bones[0] = uint16_t(i % boneCount);
        v.bones[1] = uint16_t((i + 1) % boneCount);
        v.weights[0] = 0.5f;
        v.weights[1] = 0.5f;
        AddVertex(mesh, v);
    }
    Object object;
    object.name = "Large";
    // 2,500 vertices make parts of 1,000, 1,000 and 500. Indices start again from 0 in each part,
    // which keeps them within 16 bits however large the mesh is.
    for (int32_t first = 0; first < vertexCount; first += 1000) {
        const int32_t n = vertexCount - first < 1000 ? vertexCount - first : 1000;
        Part part;
        part.vertexCount = n;
        part.firstVertex = first;
        part.firstIndex = int32_t(mesh.indices.size());
        // Each run of three neighbouring vertices is a triangle, so 1,000 vertices give 998
        // triangles and 2,994 indices. A last part of one or two vertices gets none and an
        // indexCount of 0.
        for (int32_t k = 0; k + 2 < n; ++k) {
            mesh.indices.push_back(uint16_t(k));
            mesh.indices.push_back(uint16_t(k + 1));
            mesh.indices.push_back(uint16_t(k + 2));
        }
        part.indexCount = int32_t(mesh.indices.size()) - part.firstIndex;
        part.material = 0;
        object.parts.push_back(part);
    }
    m.meshes = {mesh};
    m.objects = {object};
    Animation a;
    a.name = "Run";
    a.start = 0;
    a.end = keyCount - 1;
    for (int32_t b = 0; b < boneCount; ++b) {
        Bone bone;
        bone.name = "Bone" + std::to_string(b);
        // Bone 0 gets -1 and is the root; each later bone hangs from the one before it.
        bone.parent = b - 1;
        bone.joint[1] = 1.0f;
        m.bones.push_back(bone);
        BoneTrack t;
        t.bone = b;
        for (int32_t k = 0; k < keyCount; ++k) {
            // The calls in the braces run from left to right by the language's rules, so x, y and
            // z take their draws in a fixed order.
            t.positions.push_back(Vec3Key{k, {next(), next(), next()}, {}, {}});
            // The quaternion holds the half angle, so a step of 0.05 turns the bone by 0.1 radians
            // per frame about z. Adding b gives neighbouring bones different phases.
            const float angle = 0.05f * float(k + b);
            t.rotations.push_back(QuatKey{k, {0, 0, float(sin(angle)), float(cos(angle))}, {}, {}});
        }
        a.boneTracks.push_back(t);
    }
    m.animations = {a};
    return m;
}

// A red triangle around the view axis (one mesh of three positions, one
// material, one object of one part); with a camera record when asked: eye
// (0.5, 0, 3) looking along -z over distance 3.
inline Model TriangleModel(bool withCamera)
{
    Model m;
    // Flags 0, so a vertex is position and normal; the normal keeps its default along +z.
    Mesh mesh;
    const float corners[3][2] = {{-0.4f, -0.3f}, {0.4f, -0.3f}, {0.0f, 0.4f}};
    for (const auto& c : corners) {
        Vertex v;
        v.position[0] = c[0];
        v.position[1] = c[1];
        AddVertex(mesh, v);
    }
    mesh.indices = {0, 1, 2};
    m.meshes = {mesh};
    m.materials = {Material{"Red", 0xFFFF0000u}};
    m.objects = {Object{"Body", 1, {Part{0, 3, 0, 3, 0, 0}}}};
    if (withCamera) {
        Out o;
        // Eye, viewing direction, a third vector and the distance: ten floats, 40 bytes. The loop
        // after it adds zeros up to the size of a type 0 element, which at 40 bytes is already
        // reached.
        for (float f : {0.5f, 0.0f, 3.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 3.0f}) o.F32(f);
        while (o.Size() < size_t(NamedDataElementBytes(0))) o.I32(0);
        m.namedData = {NamedData{"Camera", 0, 1, o.bytes}};
    }
    return m;
}

// ---------------------------------------------------------------------------
// Files

// The bytes as the file at path (made anew); false when it cannot be
// written whole.
inline bool SaveBytes(const std::string& path, const Bytes& bytes)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    // Writing no bytes counts as whole, so an empty vector makes an empty file and returns true.
    const bool whole = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only then.
    return fclose(out) == 0 && whole;
}

// The written model as the file at path.
inline bool SaveModel(const std::string& path, const Model& m)
{
    return SaveBytes(path, WriteModel(m));
}

// ---------------------------------------------------------------------------
// Layered texture images

struct TextureLayer {
    std::string name;
    uint32_t blend = 0;
    uint32_t opacity = 100;
    uint32_t flags = 1;  // visible
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t pixelType = -1;  // a group
    uint32_t paletteCount = 0;
    // The palette entries, if any, and then the pixel rows, in one run. The file stores no byte
    // count for it; the size follows from the rectangle, pixelType and paletteCount.
    Bytes pixels;
    std::vector<TextureLayer> children;
};

struct Texture {
    // The low two bits choose the form in WriteTextureContent: 1 is a single image, anything else
    // a layered one. The fields of the other form are not written.
    uint32_t kind = 2;
    int32_t width = 1, height = 1;
    // Single image.
    int32_t pixelType = 11;
    uint32_t paletteCount = 0;
    Bytes pixels;
    // Layered image.
    uint32_t background = 0;
    std::vector<TextureLayer> layers;
};

// 32-bit rows (pixel type 11 or 14) as the BMP decoders read them: bottom
// row first, each pixel B, G, R, A; pixels given top row first as ARGB.
inline Bytes Rows32(int32_t w, int32_t h, const std::vector<uint32_t>& argb)
{
    // Writing an ARGB value low byte first gives the B, G, R, A order: 0xFFFF0000 becomes 00 00 FF
    // FF. argb must hold at least w * h values.
    Out o;
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = 0; x < w; ++x) o.U32(argb[size_t(y) * size_t(w) + size_t(x)]);
    return o.bytes;
}

// A raster layer of one colour over its rectangle (32-bit pixels).
inline TextureLayer SolidLayer(const std::string& name, int32_t left, int32_t top, int32_t w, int32_t h, uint32_t argb)
{
    TextureLayer l;
    l.name = name;
    l.left = left;
    l.top = top;
    // Right and bottom lie one past the last pixel, so the width is right - left.
    l.right = left + w;
    l.bottom = top + h;
    l.pixelType = 11;
    l.pixels = Rows32(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
    return l;
}

// A layered texture with a bit of everything: nested groups, a clipped
// layer, an invisible one, an empty raster layer with a child, and 8-, 24-
// and 32-bit pixels.
inline Texture RichTexture()
{
    Texture t;
    t.kind = 2;
    t.width = 4;
    t.height = 3;
    t.background = 0xFF101010u;
    TextureLayer clipped = SolidLayer("clipped", 0, 0, 4, 1, 0xFFFF0000u);
    clipped.flags = 1 | 0x4000 | 0x8000 | 0x12340000u;
    TextureLayer base = SolidLayer("base", 1, 0, 2, 2, 0x80FFFFFFu);
    TextureLayer hidden = SolidLayer("hidden", 0, 0, 4, 3, 0xFF00FF00u);
    // Clears the visible bit that SolidLayer's default sets.
    hidden.flags = 0;
    TextureLayer indexed;
    indexed.name = "indexed";
    indexed.left = 0;
    indexed.top = 2;
    indexed.right = 2;
    indexed.bottom = 3;
    indexed.pixelType = 3;
    indexed.paletteCount = 2;
    // Two palette entries of four bytes, red and blue in B, G, R order, then a single row with the
    // indices 0 and 1 and two bytes that pad it to a multiple of four.
    indexed.pixels = {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 1, 0, 0};
    TextureLayer rgb;
    rgb.name = "rgb";
    rgb.left = 2;
    rgb.top = 2;
    rgb.right = 4;
    rgb.bottom = 3;
    rgb.pixelType = 10;
    rgb.blend = 2;
    // One row of a green and a grey pixel, three bytes each, with two padding bytes to reach
    // eight.
    rgb.pixels = {0, 0xFF, 0, 0x40, 0x40, 0x40, 0, 0};
    TextureLayer empty = SolidLayer("empty", 3, 0, 1, 1, 0);
    // Zero width, but pixelType stays 11, so this is a raster layer without pixels and not a
    // group, even though it has a child.
    empty.right = empty.left;
    empty.pixels.clear();
    empty.children = {SolidLayer("child", 3, 1, 1, 1, 0xFF0000FFu)};
    TextureLayer inner;
    inner.name = "inner";
    inner.opacity = 50;
    inner.children = {indexed, rgb};
    TextureLayer outer;
    outer.name = "outer";
    outer.children = {inner, empty};
    // In the written content indexed is "layer3.0.0" and the empty layer's child "layer3.1.0".
    t.layers = {clipped, base, hidden, outer};
    return t;
}

// Writes eleven 4-byte fields (44 bytes), the name, the pixels and then each child in full before
// the next one. As no size of a whole layer is stored, a reader has to work through the children
// to reach the next sibling.
inline void WriteTextureLayer(Out& o, const TextureLayer& l, const std::string& key)
{
    o.U32(uint32_t(l.name.size()), key + ".nameLength");
    o.U32(l.blend, key + ".blend");
    o.U32(l.opacity, key + ".opacity");
    o.U32(l.flags, key + ".flags");
    o.I32(l.left, key + ".left");
    o.I32(l.top, key + ".top");
    o.I32(l.right, key + ".right");
    o.I32(l.bottom, key + ".bottom");
    o.I32(l.pixelType, key + ".pixelType");
    o.U32(l.paletteCount, key + ".paletteCount");
    o.I32(int32_t(l.children.size()), key + ".childCount");
    // Unlike the names in a model, this one has no closing zero; nameLength alone tells where the
    // pixels begin.
    o.Text(l.name, false);
    o.Raw(l.pixels, key + ".pixels");
    for (size_t i = 0; i < l.children.size(); ++i) WriteTextureLayer(o, l.children[i], key + "." + std::to_string(i));
}

// The content; layer fields are named "layer0.nameLength", the first
// child's "layer0.0.nameLength" and so on.
inline Written WriteTextureContent(const Texture& t)
{
    Written w;
    Out o(&w.at);
    o.U32(t.kind, "kind");
    o.I32(t.width, "width");
    o.I32(t.height, "height");
    // Tests two bits rather than the whole value, so a kind with higher bits set, such as 5, is
    // still written as a single image.
    if ((t.kind & 3) == 1) {
        o.I32(t.pixelType, "pixelType");
        o.U32(t.paletteCount, "paletteCount");
        o.Raw(t.pixels, "pixels");
    } else {
        o.U32(t.background, "background");
        o.I32(int32_t(t.layers.size()), "layerCount");
        for (size_t i = 0; i < t.layers.size(); ++i) WriteTextureLayer(o, t.layers[i], "layer" + std::to_string(i));
    }
    w.content = o.bytes;
    return w;
}

// Uses the same container as a model but with the id for layered textures in its first two bytes.
inline Bytes WriteTexture(const Texture& t)
{
    return Container(WriteTextureContent(t).content, kTQLayeredTextureId);
}

} // namespace modeltest
