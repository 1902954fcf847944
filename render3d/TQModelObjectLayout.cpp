// The layout of a loaded model's blocks and the checks that make every
// offset and index in them safe to follow (see TQModelObject.h).
//
// Each block is walked in the file's order with a cursor; every table, name
// and array takes its bytes from what is left of its block (count x size in
// 64 bits, counts not negative) and gets its offset written into its
// record. Once every block lies out, the references between the tables are
// checked. Any failure refuses the whole file.
#include "render3d/TQModelObject.h"

namespace {

// A cursor over one block.
struct Walk {
    uint8_t* block;
    int64_t size;
    int64_t at;

    Walk(uint8_t* b, int32_t s) : block(b), size(s > 0 ? s : 0), at(0) {}

    // Reserves count items of bytes each: their start offset, or -1 when a
    // count or size is negative or the items do not fit.
    int32_t Take(int64_t count, int64_t bytes)
    {
        if (count < 0 || bytes < 0) return -1;
        const int64_t total = count * bytes;  // both below 2^31
        if (total > size - at) return -1;
        const int32_t start = static_cast<int32_t>(at);
        at += total;
        return start;
    }

    // A name of length bytes and its zero, which is written here so that
    // every name is a terminated text whatever the file stored.
    int32_t TakeName(int32_t length)
    {
        if (length < 0) return -1;
        const int32_t start = Take(int64_t(length) + 1, 1);
        if (start >= 0) block[start + length] = 0;
        return start;
    }
};

template <typename T>
T Get(const uint8_t* block, int64_t table, int64_t i)
{
    return ModelLoad<T>(block + table + i * static_cast<int64_t>(sizeof(T)));
}

template <typename T>
void Put(uint8_t* block, int64_t table, int64_t i, const T& record)
{
    ModelStore<T>(block + table + i * static_cast<int64_t>(sizeof(T)), record);
}

int32_t PositionKeyBytes(const TQModelAnimationRecord& a)
{
    return a.positionKind == kModelKeyKindCubic ? kModelKeyCubic3Bytes : kModelKeyLinear3Bytes;
}

int32_t RotationKeyBytes(const TQModelAnimationRecord& a)
{
    return a.rotationKind == kModelKeyKindCubic ? kModelKeySpline4Bytes : kModelKeySlerp4Bytes;
}

int32_t ScaleKeyBytes(const TQModelAnimationRecord& a)
{
    return a.scaleKind == kModelKeyKindCubic ? kModelKeyCubic3Bytes : kModelKeyLinear3Bytes;
}

int32_t ParameterKeyBytes(const TQModelAnimationRecord& a)
{
    return a.parameterKind == kModelKeyKindCubic ? kModelKeyCubic1Bytes : kModelKeyLinear1Bytes;
}

// An optional index (negative: none) inside a table of count entries.
bool OptionalIndex(int32_t index, int32_t count)
{
    return index < count;
}

bool Index(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

} // namespace

class TQModelLayout {
public:
    explicit TQModelLayout(TQModelObject& model) : m_(model) {}

    bool Structure();
    bool Meshes();
    bool Morphs();
    bool Files();
    bool References() const;

private:
    // Names of count records of bytes each at table, whose name offset and
    // length are their first two fields.
    template <typename T>
    bool Names(Walk& w, int32_t table, int32_t count);
    bool Animations(Walk& w);
    bool Parts() const;
    bool SkinnedVertices(const TQModelMeshRecord& mesh) const;
    bool Tracks() const;

    TQModelObject& m_;
};

bool TQModelObject::LayOut(const TQModelHeader& header)
{
    materialCount_ = header.materialCount;
    objectCount_ = header.objectCount;
    boneCount_ = header.boneCount;
    paletteCount_ = header.paletteCount;
    animationCount_ = header.animationCount;
    parameterCount_ = header.parameterCount;
    namedDataCount_ = header.namedDataCount;
    meshCount_ = header.meshCount;
    keptMeshCount_ = header.keptMeshCount;
    keptMeshBytes_ = header.keptMeshBytes;
    fileCount_ = header.fileCount;
    const int32_t counts[] = {materialCount_, objectCount_,    boneCount_, paletteCount_, animationCount_,
                              parameterCount_, namedDataCount_, meshCount_, fileCount_};
    for (int32_t count : counts) {
        if (count < 0) return false;
    }
    // No table holds the parameters: each instance allocates them.
    if (parameterCount_ > kModelMaxParameters) return false;

    TQModelLayout layout(*this);
    return layout.Structure() && layout.Meshes() && layout.Morphs() && layout.Files() && layout.References();
}

template <typename T>
bool TQModelLayout::Names(Walk& w, int32_t table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        T record = Get<T>(w.block, table, i);
        record.nameOffset = w.TakeName(record.nameLength);
        if (record.nameOffset < 0) return false;
        Put(w.block, table, i, record);
    }
    return true;
}

bool TQModelLayout::Structure()
{
    Walk w(m_.structure_, m_.structureBytes_);
    // 1. Materials and their names.
    if (w.Take(m_.materialCount_, kModelMaterialBytes) < 0) return false;
    if (!Names<TQModelMaterialRecord>(w, 0, m_.materialCount_)) return false;
    // 2. Objects, their names, then each object's parts.
    m_.objectTable_ = w.Take(m_.objectCount_, kModelObjectBytes);
    if (m_.objectTable_ < 0 || !Names<TQModelObjectRecord>(w, m_.objectTable_, m_.objectCount_)) return false;
    for (int32_t i = 0; i < m_.objectCount_; ++i) {
        TQModelObjectRecord object = Get<TQModelObjectRecord>(w.block, m_.objectTable_, i);
        object.partsOffset = w.Take(object.partCount, kModelPartBytes);
        if (object.partsOffset < 0) return false;
        Put(w.block, m_.objectTable_, i, object);
    }
    // 3. Bones and their names.
    m_.boneTable_ = w.Take(m_.boneCount_, kModelBoneBytes);
    if (m_.boneTable_ < 0 || !Names<TQModelBoneRecord>(w, m_.boneTable_, m_.boneCount_)) return false;
    // 4. Palettes, then each palette's entries.
    m_.paletteTable_ = w.Take(m_.paletteCount_, kModelPaletteBytes);
    if (m_.paletteTable_ < 0) return false;
    for (int32_t i = 0; i < m_.paletteCount_; ++i) {
        TQModelPaletteRecord palette = Get<TQModelPaletteRecord>(w.block, m_.paletteTable_, i);
        palette.entriesOffset = w.Take(palette.entryCount, kModelPaletteEntryBytes);
        if (palette.entriesOffset < 0) return false;
        Put(w.block, m_.paletteTable_, i, palette);
    }
    // 5. Animations with their tracks and keys.
    if (!Animations(w)) return false;
    // 6. Named data, their names, then the elements of the types that have
    //    them (the others keep their stored offset and count).
    m_.namedDataTable_ = w.Take(m_.namedDataCount_, kModelNamedDataBytes);
    if (m_.namedDataTable_ < 0 || !Names<TQModelNamedDataRecord>(w, m_.namedDataTable_, m_.namedDataCount_))
        return false;
    for (int32_t i = 0; i < m_.namedDataCount_; ++i) {
        TQModelNamedDataRecord data = Get<TQModelNamedDataRecord>(w.block, m_.namedDataTable_, i);
        const int32_t bytes = ModelNamedDataElementBytes(data.type);
        if (bytes == 0) continue;
        data.elementsOffset = w.Take(data.elementCount, bytes);
        if (data.elementsOffset < 0) return false;
        Put(w.block, m_.namedDataTable_, i, data);
    }
    return true;
}

bool TQModelLayout::Animations(Walk& w)
{
    const int32_t count = m_.animationCount_;
    const int32_t table = m_.animationTable_ = w.Take(count, kModelAnimationBytes);
    if (table < 0 || !Names<TQModelAnimationRecord>(w, table, count)) return false;
    for (int32_t a = 0; a < count; ++a) {
        TQModelAnimationRecord animation = Get<TQModelAnimationRecord>(w.block, table, a);
        animation.boneTracksOffset = w.Take(animation.boneTrackCount, kModelBoneTrackBytes);
        if (animation.boneTracksOffset < 0) return false;
        Put(w.block, table, a, animation);
    }
    // Position keys of every bone track, then all rotation keys, then all
    // scale keys, animation by animation and track by track.
    for (int32_t channel = 0; channel < 3; ++channel) {
        for (int32_t a = 0; a < count; ++a) {
            const TQModelAnimationRecord animation = Get<TQModelAnimationRecord>(w.block, table, a);
            for (int32_t t = 0; t < animation.boneTrackCount; ++t) {
                TQModelBoneTrackRecord track = Get<TQModelBoneTrackRecord>(w.block, animation.boneTracksOffset, t);
                int32_t* offset;
                if (channel == 0) {
                    offset = &track.positionKeysOffset;
                    *offset = w.Take(track.positionKeyCount, PositionKeyBytes(animation));
                } else if (channel == 1) {
                    offset = &track.rotationKeysOffset;
                    *offset = w.Take(track.rotationKeyCount, RotationKeyBytes(animation));
                } else {
                    offset = &track.scaleKeysOffset;
                    *offset = w.Take(track.scaleKeyCount, ScaleKeyBytes(animation));
                }
                if (*offset < 0) return false;
                Put(w.block, animation.boneTracksOffset, t, track);
            }
        }
    }
    // Visibility tracks, their keys; parameter tracks, their keys.
    for (int32_t kind = 0; kind < 2; ++kind) {
        for (int32_t a = 0; a < count; ++a) {
            TQModelAnimationRecord animation = Get<TQModelAnimationRecord>(w.block, table, a);
            int32_t& tracks = kind == 0 ? animation.visibilityTracksOffset : animation.parameterTracksOffset;
            tracks = w.Take(kind == 0 ? animation.visibilityTrackCount : animation.parameterTrackCount,
                            kModelTrackBytes);
            if (tracks < 0) return false;
            Put(w.block, table, a, animation);
        }
        for (int32_t a = 0; a < count; ++a) {
            const TQModelAnimationRecord animation = Get<TQModelAnimationRecord>(w.block, table, a);
            const int32_t tracks = kind == 0 ? animation.visibilityTracksOffset : animation.parameterTracksOffset;
            const int32_t trackCount = kind == 0 ? animation.visibilityTrackCount : animation.parameterTrackCount;
            const int32_t keyBytes = kind == 0 ? kModelKeyIntBytes : ParameterKeyBytes(animation);
            for (int32_t t = 0; t < trackCount; ++t) {
                TQModelTrackRecord track = Get<TQModelTrackRecord>(w.block, tracks, t);
                track.keysOffset = w.Take(track.keyCount, keyBytes);
                if (track.keysOffset < 0) return false;
                Put(w.block, tracks, t, track);
            }
        }
    }
    return true;
}

bool TQModelLayout::Meshes()
{
    Walk w(m_.mesh_, m_.meshBytes_);
    if (w.Take(m_.meshCount_, kModelMeshBytes) < 0) return false;
    // The kept part of the block: the mesh table and the data of the first
    // kept-count meshes.
    const bool keeps = m_.keptMeshBytes_ > 0;
    if (keeps && (m_.keptMeshCount_ < 0 || m_.keptMeshCount_ > m_.meshCount_)) return false;
    int64_t keptEnd = w.at;
    for (int32_t i = 0; i < m_.meshCount_; ++i) {
        TQModelMeshRecord mesh = Get<TQModelMeshRecord>(w.block, 0, i);
        // A vertex holds at least what its flags say it holds.
        if (mesh.vertexCount > 0 && mesh.stride < ModelVertexBytes(mesh.vertexFlags)) return false;
        mesh.verticesOffset = w.Take(mesh.vertexCount, mesh.stride);
        mesh.trianglesOffset = w.Take(mesh.triangleCount, kModelTriangleBytes);
        if (mesh.verticesOffset < 0 || mesh.trianglesOffset < 0) return false;
        Put(w.block, 0, i, mesh);
        if (i < m_.keptMeshCount_) keptEnd = w.at;
    }
    if (keeps && (m_.keptMeshBytes_ < keptEnd || m_.keptMeshBytes_ > m_.meshBytes_)) return false;
    return true;
}

bool TQModelLayout::Morphs()
{
    Walk w(m_.morph_, m_.morphBytes_);
    for (int32_t i = 0; i < m_.meshCount_; ++i) {
        TQModelMeshRecord mesh = Get<TQModelMeshRecord>(m_.mesh_, 0, i);
        if (mesh.morphCount < 0) return false;
        if (mesh.morphCount == 0) continue;
        mesh.morphListOffset = w.Take(mesh.morphCount, kModelMorphEntryBytes);
        if (mesh.morphListOffset < 0) return false;
        Put(m_.mesh_, 0, i, mesh);
    }
    for (int32_t i = 0; i < m_.meshCount_; ++i) {
        const TQModelMeshRecord mesh = Get<TQModelMeshRecord>(m_.mesh_, 0, i);
        const int32_t needed = ModelMorphElementBytes(mesh.morphFlags);
        for (int32_t k = 0; k < mesh.morphCount; ++k) {
            TQModelMorphEntry entry = Get<TQModelMorphEntry>(w.block, mesh.morphListOffset, k);
            if (entry.elementCount > 0 && mesh.morphElementBytes < needed) return false;
            entry.elementsOffset = w.Take(entry.elementCount, mesh.morphElementBytes);
            if (entry.elementsOffset < 0) return false;
            Put(w.block, mesh.morphListOffset, k, entry);
            if (mesh.morphFlags == 0) continue;
            // Elements after the first (the base values) weight their deltas
            // by a parameter.
            for (int32_t e = 1; e < entry.elementCount; ++e) {
                const int64_t at = entry.elementsOffset + int64_t(e) * mesh.morphElementBytes;
                if (!Index(ModelLoad<int32_t>(w.block + at), m_.parameterCount_)) return false;
            }
        }
    }
    return true;
}

bool TQModelLayout::Files()
{
    Walk w(m_.file_, m_.fileBytes_);
    if (w.Take(m_.fileCount_, kModelFileEntryBytes) < 0) return false;
    for (int32_t i = 0; i < m_.fileCount_; ++i) {
        TQModelFileEntry entry = Get<TQModelFileEntry>(w.block, 0, i);
        entry.bytesOffset = w.Take(entry.byteLength, 1);
        if (entry.bytesOffset < 0) return false;
        Put(w.block, 0, i, entry);
    }
    return true;
}

bool TQModelLayout::References() const
{
    const uint8_t* s = m_.structure_;
    for (int32_t i = 0; i < m_.materialCount_; ++i) {
        if (!OptionalIndex(Get<TQModelMaterialRecord>(s, 0, i).texture, m_.fileCount_)) return false;
    }
    for (int32_t i = 0; i < m_.boneCount_; ++i) {
        if (!OptionalIndex(Get<TQModelBoneRecord>(s, m_.boneTable_, i).parent, m_.boneCount_)) return false;
    }
    for (int32_t i = 0; i < m_.paletteCount_; ++i) {
        const TQModelPaletteRecord palette = Get<TQModelPaletteRecord>(s, m_.paletteTable_, i);
        for (int32_t k = 0; k < palette.entryCount; ++k) {
            const uint32_t entry = ModelLoad<uint32_t>(s + palette.entriesOffset + int64_t(k) * 4);
            if (!Index(static_cast<int32_t>(entry & 0xFFFFu), m_.boneCount_)) return false;
        }
    }
    for (int32_t i = 0; i < m_.meshCount_; ++i) {
        const TQModelMeshRecord mesh = Get<TQModelMeshRecord>(m_.mesh_, 0, i);
        if ((mesh.vertexFlags & kModelVertexBones) && !SkinnedVertices(mesh)) return false;
    }
    return Parts() && Tracks();
}

// Every vertex of a skinned mesh holds four positions in its palette.
bool TQModelLayout::SkinnedVertices(const TQModelMeshRecord& mesh) const
{
    if (!Index(mesh.palette, m_.paletteCount_)) return false;
    const TQModelPaletteRecord palette = Get<TQModelPaletteRecord>(m_.structure_, m_.paletteTable_, mesh.palette);
    const uint8_t* vertex = m_.mesh_ + mesh.verticesOffset + ModelVertexBonesOffset(mesh.vertexFlags);
    for (int32_t v = 0; v < mesh.vertexCount; ++v, vertex += mesh.stride) {
        for (int32_t k = 0; k < 4; ++k) {
            if (ModelLoad<uint16_t>(vertex + k * 2) >= palette.entryCount) return false;
        }
    }
    return true;
}

bool TQModelLayout::Parts() const
{
    for (int32_t o = 0; o < m_.objectCount_; ++o) {
        const TQModelObjectRecord object = Get<TQModelObjectRecord>(m_.structure_, m_.objectTable_, o);
        for (int32_t p = 0; p < object.partCount; ++p) {
            const TQModelPartRecord part = Get<TQModelPartRecord>(m_.structure_, object.partsOffset, p);
            if (!Index(part.mesh, m_.meshCount_) || !OptionalIndex(part.material, m_.materialCount_)) return false;
            const TQModelMeshRecord mesh = Get<TQModelMeshRecord>(m_.mesh_, 0, part.mesh);
            // The part's vertices, counted in vertices, lie inside its mesh's.
            if (part.vertexCount < 0 || part.firstVertex < 0 ||
                int64_t(part.firstVertex) + part.vertexCount > mesh.vertexCount)
                return false;
            // Its indices lie inside the mesh's triangle data and each names
            // one of the part's vertices.
            if (part.indexCount < 0 || part.firstIndex < 0 ||
                int64_t(part.firstIndex) + part.indexCount > int64_t(mesh.triangleCount) * 3)
                return false;
            const uint8_t* index = m_.mesh_ + mesh.trianglesOffset + int64_t(part.firstIndex) * 2;
            for (int32_t k = 0; k < part.indexCount; ++k) {
                if (ModelLoad<uint16_t>(index + k * 2) >= part.vertexCount) return false;
            }
        }
    }
    return true;
}

bool TQModelLayout::Tracks() const
{
    const uint8_t* s = m_.structure_;
    for (int32_t a = 0; a < m_.animationCount_; ++a) {
        const TQModelAnimationRecord animation = Get<TQModelAnimationRecord>(s, m_.animationTable_, a);
        for (int32_t t = 0; t < animation.boneTrackCount; ++t) {
            const TQModelBoneTrackRecord track = Get<TQModelBoneTrackRecord>(s, animation.boneTracksOffset, t);
            if (!Index(track.bone, m_.boneCount_)) return false;
        }
        for (int32_t t = 0; t < animation.visibilityTrackCount; ++t) {
            const TQModelTrackRecord track = Get<TQModelTrackRecord>(s, animation.visibilityTracksOffset, t);
            if (!Index(track.target, m_.objectCount_)) return false;
        }
        for (int32_t t = 0; t < animation.parameterTrackCount; ++t) {
            const TQModelTrackRecord track = Get<TQModelTrackRecord>(s, animation.parameterTracksOffset, t);
            if (!Index(track.target, m_.parameterCount_)) return false;
        }
    }
    return true;
}
