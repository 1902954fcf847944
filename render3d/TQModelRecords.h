// The records of the model file (extension tqm) as they lie in the loaded
// blocks of a TQModelObject, and the helpers that read them in place.
//
// A model file is a compressed container (id 0xFA41) whose content is a
// 68-byte header followed by up to four blocks: the structure block
// (materials, objects and their parts, bones, bone palettes, animations
// with their tracks and keys, named data), the morph block, the mesh block
// (mesh table, then each mesh's vertices and triangles) and the file block
// (embedded image files). Every record is a run of little-endian 32-bit
// fields, so each struct below is the record's exact image on the x86
// targets the program is built for; records are read and written with
// memcpy because names of any length sit between tables and leave them at
// any byte alignment. Offsets in records are byte offsets from the start
// of the block that holds the item; fields marked "set by the loader" are
// overwritten while the tables are laid out.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// "TQmd" read as a little-endian word.
const uint32_t kModelSignature = 0x646D5154u;
// Versions from 2 up are read alike.
const uint32_t kModelMinVersion = 2;

// Record sizes in bytes.
const int32_t kModelHeaderBytes = 68;
const int32_t kModelMaterialBytes = 36;
const int32_t kModelObjectBytes = 24;
const int32_t kModelPartBytes = 28;
const int32_t kModelBoneBytes = 36;
const int32_t kModelPaletteBytes = 8;
const int32_t kModelPaletteEntryBytes = 4;
const int32_t kModelAnimationBytes = 56;
const int32_t kModelBoneTrackBytes = 44;
const int32_t kModelTrackBytes = 20;  // visibility and parameter tracks
const int32_t kModelNamedDataBytes = 20;
const int32_t kModelMeshBytes = 48;
const int32_t kModelTriangleBytes = 6;  // three uint16 vertex indices
const int32_t kModelMorphEntryBytes = 8;
const int32_t kModelFileEntryBytes = 8;

// Key sizes by kind: kind 1 is the cubic (or spline) form, every other
// value the linear (or spherical linear) one.
const int32_t kModelKeyCubic3Bytes = 40;   // frame, value, outgoing, incoming tangent (3 floats each)
const int32_t kModelKeyLinear3Bytes = 16;  // frame, value (3 floats)
const int32_t kModelKeySpline4Bytes = 52;  // frame, q, control a, control b (4 floats each)
const int32_t kModelKeySlerp4Bytes = 20;   // frame, q (4 floats)
const int32_t kModelKeyCubic1Bytes = 16;   // frame, value, outgoing, incoming tangent
const int32_t kModelKeyLinear1Bytes = 8;   // frame, value
const int32_t kModelKeyIntBytes = 8;       // frame, int32 value (visibility)
const int32_t kModelKeyKindCubic = 1;

// Vertex flags of a mesh record.
const uint32_t kModelVertexNormals = 0x1;  // vertex normals are used
const uint32_t kModelVertexColour = 0x2;
const uint32_t kModelVertexUv = 0x4;
const uint32_t kModelVertexBones = 0x8;  // four uint16 bone indices, four float weights
// Morph flags of a mesh record (bit 2 texture coordinates, bit 3 colour).
const uint32_t kModelMorphPosition = 0x1;
const uint32_t kModelMorphNormal = 0x2;
const uint32_t kModelMorphUv = 0x4;
const uint32_t kModelMorphColour = 0x8;

// Object flags: visible in a newly created instance.
const uint32_t kModelObjectVisible = 0x1;

// Named data types with elements, and their element sizes.
const int32_t kModelDataCamera = 0;        // 40 bytes: eye, direction, up (3 floats each), distance
const int32_t kModelDataDirLights = 1;     // 68 bytes: int32 count, 4 directions, 4 ARGB colours
const int32_t kModelDataAmbient = 6;       // 4 bytes: ARGB colour

struct TQModelHeader {
    uint32_t signature;
    uint32_t version;
    int32_t materialCount;
    int32_t objectCount;
    int32_t boneCount;
    int32_t paletteCount;
    int32_t animationCount;
    int32_t parameterCount;
    int32_t namedDataCount;
    int32_t meshCount;
    int32_t keptMeshCount;
    int32_t fileCount;
    int32_t structureBytes;
    int32_t morphBytes;
    int32_t meshBytes;
    int32_t keptMeshBytes;
    int32_t fileBytes;
};

struct TQModelMaterialRecord {
    int32_t nameOffset;  // set by the loader
    int32_t nameLength;
    uint32_t colour;     // byte 0 red, 1 green, 2 blue, 3 alpha
    float diffuse;
    float ambient;
    float specular;
    float power;
    float emissive;
    int32_t texture;     // file table index; negative: none
};

struct TQModelObjectRecord {
    int32_t nameOffset;   // set by the loader
    int32_t nameLength;
    int32_t partCount;
    int32_t partsOffset;  // set by the loader
    uint32_t flags;       // kModelObjectVisible
    int32_t reserved;
};

struct TQModelPartRecord {
    int32_t mesh;
    int32_t vertexCount;
    int32_t firstVertex;  // in vertices from the mesh's first vertex
    int32_t indexCount;   // three per triangle
    int32_t firstIndex;   // in uint16 units from the mesh's triangle data
    int32_t reserved;
    int32_t material;     // negative: none
};

struct TQModelBoneRecord {
    int32_t nameOffset;  // set by the loader
    int32_t nameLength;
    int32_t parent;      // negative: a root bone
    float bindOffset[3];
    float jointOffset[3];
};

struct TQModelPaletteRecord {
    int32_t entryCount;
    int32_t entriesOffset;  // set by the loader; entries of 4 bytes, bone index in the low 16 bits
};

struct TQModelAnimationRecord {
    int32_t nameOffset;  // set by the loader
    int32_t nameLength;
    int32_t startFrame;
    int32_t endFrame;
    int32_t positionKind;
    int32_t rotationKind;
    int32_t scaleKind;
    int32_t parameterKind;
    int32_t boneTrackCount;
    int32_t boneTracksOffset;  // set by the loader
    int32_t visibilityTrackCount;
    int32_t visibilityTracksOffset;  // set by the loader
    int32_t parameterTrackCount;
    int32_t parameterTracksOffset;  // set by the loader
};

// The last four fields are working fields of an evaluation that the file
// reserves; model instances keep their own and never touch these.
struct TQModelBoneTrackRecord {
    int32_t bone;
    int32_t positionKeyCount;
    int32_t positionKeysOffset;  // set by the loader
    int32_t rotationKeyCount;
    int32_t rotationKeysOffset;  // set by the loader
    int32_t scaleKeyCount;
    int32_t scaleKeysOffset;  // set by the loader
    float lastTime;
    int32_t positionCursor;
    int32_t rotationCursor;
    int32_t scaleCursor;
};

// A visibility track (target: object index) or a parameter track (target:
// parameter index); the last two fields are reserved as in bone tracks.
struct TQModelTrackRecord {
    int32_t target;
    int32_t keyCount;
    int32_t keysOffset;  // set by the loader
    float lastTime;
    int32_t cursor;
};

struct TQModelNamedDataRecord {
    int32_t nameOffset;  // set by the loader
    int32_t nameLength;
    int32_t type;
    int32_t elementCount;
    int32_t elementsOffset;  // set by the loader for the types with elements
};

struct TQModelMeshRecord {
    int32_t palette;       // palette index, with kModelVertexBones
    int32_t reserved;
    uint32_t vertexFlags;  // kModelVertex...
    int32_t stride;        // bytes per vertex
    int32_t vertexCount;
    int32_t verticesOffset;   // set by the loader (mesh block)
    int32_t triangleCount;
    int32_t trianglesOffset;  // set by the loader (mesh block)
    uint32_t morphFlags;      // kModelMorph...
    int32_t morphElementBytes;
    int32_t morphCount;       // vertices with a morph list entry
    int32_t morphListOffset;  // set by the loader (morph block) when morphCount > 0
};

struct TQModelMorphEntry {
    int32_t elementCount;
    int32_t elementsOffset;  // set by the loader (morph block)
};

struct TQModelFileEntry {
    int32_t byteLength;
    int32_t bytesOffset;  // set by the loader (file block)
};

static_assert(sizeof(TQModelHeader) == kModelHeaderBytes, "header image");
static_assert(sizeof(TQModelMaterialRecord) == kModelMaterialBytes, "material image");
static_assert(sizeof(TQModelObjectRecord) == kModelObjectBytes, "object image");
static_assert(sizeof(TQModelPartRecord) == kModelPartBytes, "part image");
static_assert(sizeof(TQModelBoneRecord) == kModelBoneBytes, "bone image");
static_assert(sizeof(TQModelPaletteRecord) == kModelPaletteBytes, "palette image");
static_assert(sizeof(TQModelAnimationRecord) == kModelAnimationBytes, "animation image");
static_assert(sizeof(TQModelBoneTrackRecord) == kModelBoneTrackBytes, "bone track image");
static_assert(sizeof(TQModelTrackRecord) == kModelTrackBytes, "track image");
static_assert(sizeof(TQModelNamedDataRecord) == kModelNamedDataBytes, "named data image");
static_assert(sizeof(TQModelMeshRecord) == kModelMeshBytes, "mesh image");
static_assert(sizeof(TQModelMorphEntry) == kModelMorphEntryBytes, "morph entry image");
static_assert(sizeof(TQModelFileEntry) == kModelFileEntryBytes, "file entry image");

// A record or value read from (or written to) its place in a block, at any
// alignment.
template <typename T>
inline T ModelLoad(const uint8_t* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
inline void ModelStore(uint8_t* at, const T& value)
{
    memcpy(at, &value, sizeof value);
}

// Element size of a named data type: 0 for the types without elements.
inline int32_t ModelNamedDataElementBytes(int32_t type)
{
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

// The bytes of a vertex that its flags account for: position and normal,
// then colour, texture coordinates, bone indices and weights.
inline int32_t ModelVertexBytes(uint32_t vertexFlags)
{
    int32_t bytes = 24;
    if (vertexFlags & kModelVertexColour) bytes += 4;
    if (vertexFlags & kModelVertexUv) bytes += 8;
    if (vertexFlags & kModelVertexBones) bytes += 24;
    return bytes;
}

// Where a vertex's four uint16 bone indices start (the weights follow 8
// bytes later).
inline int32_t ModelVertexBonesOffset(uint32_t vertexFlags)
{
    int32_t offset = 24;
    if (vertexFlags & kModelVertexColour) offset += 4;
    if (vertexFlags & kModelVertexUv) offset += 8;
    return offset;
}

// The bytes of a morph element that its flags account for: the int32
// parameter index, then position, normal, colour and texture coordinates.
inline int32_t ModelMorphElementBytes(uint32_t morphFlags)
{
    int32_t bytes = 4;
    if (morphFlags & kModelMorphPosition) bytes += 12;
    if (morphFlags & kModelMorphNormal) bytes += 12;
    if (morphFlags & kModelMorphColour) bytes += 16;
    if (morphFlags & kModelMorphUv) bytes += 8;
    return bytes;
}
