// TQModelObject: reading the container, the blocks' lifetime, the bone
// remap, the named data search and the record accessors (the layout and
// its checks are TQModelObjectLayout.cpp).
#include "render3d/TQModelObject.h"

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "render3d/TQContainerRead_p.h"

namespace {

// Null means GlobalAlloc. The pointer is shared by the whole process and read without a lock, so
// it has to be set before any other thread may allocate.
TQModelAllocateFunction g_allocate = nullptr;

// Largest block the model code allocates (also on 64-bit builds: no block
// of a model or an instance comes near it).
const int64_t kMaxModelBlock = INT32_MAX;

// Takes the pointer by reference so that the member itself becomes null. A second call on the same
// member then does nothing, which lets the separate free methods and FreeBlocks run in any
// combination.
void FreeBlock(uint8_t*& block)
{
    if (block) GlobalFree(block);
    block = nullptr;
}

// A short read counts as failure, so truncated content never passes as a complete header or block.
bool ReadExact(TQInflate& reader, uint8_t* buffer, int32_t count)
{
    return reader.Read(buffer, 0, count) == count;
}

// Changes only the bytes A to Z, whatever the locale: 'B' gives 'b', while digits, punctuation and
// bytes above 127 come back as they are.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Affects later allocations only. Blocks that already exist are still released correctly after a
// switch, because FreeBlock uses GlobalFree whatever allocator is set.
void SetModelAllocateFunction(TQModelAllocateFunction function)
{
    g_allocate = function;
}

void* AllocateModelBlock(int64_t bytes)
{
    // The range test has to come before the cast: where SIZE_T has 32 bits, a request for
    // 4294967312 bytes would otherwise shrink to 16 and succeed with a far too small block.
    if (bytes <= 0 || bytes > kMaxModelBlock) return nullptr;
    const SIZE_T size = static_cast<SIZE_T>(bytes);
    return g_allocate ? g_allocate(size) : GlobalAlloc(GPTR, size);
}

// ---------------------------------------------------------------------------
// Lifetime

TQModelObject::TQModelObject(const char* name)
    : TQObject(name), structure_(nullptr), morph_(nullptr), mesh_(nullptr), file_(nullptr), structureBytes_(0),
      morphBytes_(0), meshBytes_(0), fileBytes_(0), materialCount_(0), objectCount_(0), boneCount_(0),
      paletteCount_(0), animationCount_(0), parameterCount_(0), namedDataCount_(0), meshCount_(0),
      keptMeshCount_(0), keptMeshBytes_(0), fileCount_(0), objectTable_(0), boneTable_(0), paletteTable_(0),
      animationTable_(0), namedDataTable_(0), remapped_(false)
{
}

// Virtual calls made while a destructor runs resolve to this class, so an override of
// FreeFileBlock or FreeMorphBlock in a derived class does not take part here.
TQModelObject::~TQModelObject()
{
    FreeBlocks();
}

// Returns the object to its constructed state apart from its name. Counts and table offsets are
// cleared together with the blocks, since LoadRecord relies on the count to refuse an index.
// Clearing the remap flag lets the next loaded model be remapped once again.
void TQModelObject::FreeBlocks()
{
    FreeFileBlock();
    ShrinkMeshBlock(true);
    FreeMorphBlock();
    FreeBlock(structure_);
    structureBytes_ = 0;
    materialCount_ = objectCount_ = boneCount_ = paletteCount_ = animationCount_ = 0;
    parameterCount_ = namedDataCount_ = 0;
    objectTable_ = boneTable_ = paletteTable_ = animationTable_ = namedDataTable_ = 0;
    remapped_ = false;
}

void TQModelObject::Unload()
{
    FreeBlocks();
}

void TQModelObject::FreeMorphBlock()
{
    FreeBlock(morph_);
    morphBytes_ = 0;
}

void TQModelObject::FreeFileBlock()
{
    FreeBlock(file_);
    fileBytes_ = 0;
    fileCount_ = 0;
}

// The kept size and count are used up by the call, whichever way it ends. A second call with
// release false therefore finds a kept size of 0 and frees the mesh block that the first call had
// preserved. Pointers from GetVertexData and GetTriangleData are stale afterwards, as the block
// may have moved or gone.
int32_t TQModelObject::ShrinkMeshBlock(bool release)
{
    bool kept = false;
    if (!release && keptMeshBytes_ > 0 && mesh_) {
        // The load checked that the kept size covers the mesh table and the
        // first kept meshes' data and lies inside the block, so the kept
        // meshes' offsets stay valid; they are relative to the block, so a
        // moved block needs no new layout.
        void* moved = GlobalReAlloc(mesh_, static_cast<SIZE_T>(keptMeshBytes_), GMEM_MOVEABLE);
        // A failed GlobalReAlloc leaves the old block allocated and mesh_ still pointing to it, so
        // the branch below can free it normally.
        if (moved) {
            mesh_ = static_cast<uint8_t*>(moved);
            meshBytes_ = keptMeshBytes_;
            meshCount_ = keptMeshCount_;
            kept = true;
        }
    }
    if (!kept) {
        FreeBlock(mesh_);
        meshBytes_ = 0;
        meshCount_ = 0;
    }
    keptMeshCount_ = 0;
    keptMeshBytes_ = 0;
    return meshCount_;
}

// ---------------------------------------------------------------------------
// Loading

bool TQModelObject::Load(const char* path, const char* password)
{
    // Runs before the path is looked at, so even a null path or a file that cannot be opened
    // discards the previous model.
    Unload();
    if (!path) return false;
    TQInflate reader(kTQContainerId);
    if (reader.OpenPath(path, password) == 0) return false;
    return ReadContent(reader, path);
}

bool TQModelObject::LoadFile(TQFile* file, const char* name, const char* password)
{
    // The old content goes first, as in Load: a stream that fails to open leaves the object empty,
    // not holding the earlier model.
    Unload();
    TQInflate reader(kTQContainerId);
    if (reader.Open(file, password, name) == 0) return false;
    return ReadContent(reader, name);
}

// Expects the object to be empty already, which both callers ensure with Unload. The two header
// failures can therefore return directly, while every later failure must call Unload to drop the
// blocks read so far.
bool TQModelObject::ReadContent(TQInflate& reader, const char* name)
{
    uint8_t raw[kModelHeaderBytes];
    if (!ReadExact(reader, raw, kModelHeaderBytes)) return false;
    const TQModelHeader header = ModelLoad<TQModelHeader>(raw);
    if (header.signature != kModelSignature || header.version < kModelMinVersion) return false;

    // Each present block is allocated only when the data can still deliver
    // it (by the container's expansion bound for its body bytes left), and
    // read in one piece.
    struct Block {
        int32_t size;
        uint8_t** block;
        int32_t* bytes;
    };
    // The array order is the order of the blocks in the content, because the reader only moves
    // forward. Reordering the rows would fill each block with another one's bytes.
    const Block blocks[4] = {{header.structureBytes, &structure_, &structureBytes_},
                             {header.morphBytes, &morph_, &morphBytes_},
                             {header.meshBytes, &mesh_, &meshBytes_},
                             {header.fileBytes, &file_, &fileBytes_}};
    for (const Block& b : blocks) {
        // An absent block takes no bytes from the stream and its pointer stays null, which the
        // accessors treat as an empty table.
        if (b.size <= 0) continue;
        if (b.size > reader.GetRemainingBound()) {
            Unload();
            return false;
        }
        *b.block = static_cast<uint8_t*>(AllocateModelBlock(b.size));
        if (!*b.block) {
            Unload();
            return false;
        }
        *b.bytes = b.size;
        if (!ReadExact(reader, *b.block, b.size)) {
            Unload();
            return false;
        }
    }

    // The container's CRC covers the whole content: whatever follows the
    // last block is read too, and a content that does not match is refused.
    // Plain data (no container) has no check to make.
    if (!render3d::FinishContainer(reader, true)) {
        Unload();
        return false;
    }

    if (!LayOut(header)) {
        Unload();
        return false;
    }
    // Done last, so a refused file never leaves its name on the object. A name given earlier is
    // kept.
    if (this->name.IsEmpty()) SetNameText(name ? name : "");
    return true;
}

// ---------------------------------------------------------------------------
// Bone remap

void TQModelObject::RemapBoneIndices()
{
    // A second pass would take bone indices for palette positions and look them up again. The flag
    // is set even when no mesh is loaded, but Load and LoadFile clear it through Unload.
    if (remapped_) return;
    remapped_ = true;
    for (int32_t m = 0; m < meshCount_; ++m) {
        TQModelMeshRecord mesh;
        TQModelPaletteRecord palette;
        if (!GetMeshRecord(m, &mesh) || !(mesh.vertexFlags & kModelVertexBones)) continue;
        if (!GetPaletteRecord(mesh.palette, &palette)) continue;
        // Every vertex of a skinned mesh, once: parts that share vertices
        // see the same remapped indices.
        const uint8_t* entries = structure_ + palette.entriesOffset;
        uint8_t* vertex = mesh_ + mesh.verticesOffset + ModelVertexBonesOffset(mesh.vertexFlags);
        for (int32_t v = 0; v < mesh.vertexCount; ++v, vertex += mesh.stride) {
            for (int32_t k = 0; k < 4; ++k) {
                const uint16_t position = ModelLoad<uint16_t>(vertex + k * 2);
                // Palette entries are 4 bytes wide and vertex slots 2, so position 3 reads entry
                // bytes 12 to 15, and an entry of 0x00010005 is stored as 5. The position needs no
                // range test here because the load checked it against this palette.
                const uint32_t entry = ModelLoad<uint32_t>(entries + static_cast<size_t>(position) * 4);
                ModelStore<uint16_t>(vertex + k * 2, static_cast<uint16_t>(entry & 0xFFFFu));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Named data

int32_t TQModelObject::FindDataByName(const char* text, int32_t start) const
{
    if (!text || namedDataCount_ <= 0) return -1;
    const size_t length = strlen(text);
    for (int32_t i = start < 0 ? 0 : start; i < namedDataCount_; ++i) {
        TQModelNamedDataRecord record;
        if (!GetNamedDataRecord(i, &record)) break;
        // Comparing lengths first keeps the loop below inside both texts and stops "arm" from
        // matching "armor". An empty text matches a record whose name length is 0.
        if (static_cast<size_t>(record.nameLength) != length) continue;
        const char* name = GetStructureName(record.nameOffset);
        size_t k = 0;
        while (k < length && LowerAscii(name[k]) == LowerAscii(text[k])) ++k;
        if (k == length) return i;
    }
    return -1;
}

int32_t TQModelObject::FindDataByType(int32_t type, int32_t start) const
{
    for (int32_t i = start < 0 ? 0 : start; i < namedDataCount_; ++i) {
        TQModelNamedDataRecord record;
        if (!GetNamedDataRecord(i, &record)) break;
        if (record.type == type) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Accessors

namespace {

// All table reads pass through here. The record is copied out, so changing it does not alter the
// model, and the index is widened before the multiplication so that the byte offset is not
// computed in 32-bit int on 64-bit builds.
template <typename T>
bool LoadRecord(const uint8_t* block, int32_t table, int32_t i, int32_t count, T* out)
{
    if (!block || i < 0 || i >= count || !out) return false;
    *out = ModelLoad<T>(block + table + static_cast<size_t>(i) * sizeof(T));
    return true;
}

} // namespace

bool TQModelObject::GetMaterialRecord(int32_t i, TQModelMaterialRecord* out) const
{
    return LoadRecord(structure_, 0, i, materialCount_, out);
}

bool TQModelObject::GetObjectRecord(int32_t i, TQModelObjectRecord* out) const
{
    return LoadRecord(structure_, objectTable_, i, objectCount_, out);
}

bool TQModelObject::GetPartRecord(int32_t object, int32_t part, TQModelPartRecord* out) const
{
    // The owning record supplies both the start and the length of the inner table, so a part index
    // is limited by its own object's part count. The track accessors below work the same way with
    // their animation.
    TQModelObjectRecord record;
    if (!GetObjectRecord(object, &record)) return false;
    return LoadRecord(structure_, record.partsOffset, part, record.partCount, out);
}

bool TQModelObject::GetBoneRecord(int32_t i, TQModelBoneRecord* out) const
{
    return LoadRecord(structure_, boneTable_, i, boneCount_, out);
}

bool TQModelObject::GetPaletteRecord(int32_t i, TQModelPaletteRecord* out) const
{
    return LoadRecord(structure_, paletteTable_, i, paletteCount_, out);
}

bool TQModelObject::GetAnimationRecord(int32_t i, TQModelAnimationRecord* out) const
{
    return LoadRecord(structure_, animationTable_, i, animationCount_, out);
}

bool TQModelObject::GetBoneTrackRecord(int32_t animation, int32_t track, TQModelBoneTrackRecord* out) const
{
    TQModelAnimationRecord record;
    if (!GetAnimationRecord(animation, &record)) return false;
    return LoadRecord(structure_, record.boneTracksOffset, track, record.boneTrackCount, out);
}

bool TQModelObject::GetVisibilityTrackRecord(int32_t animation, int32_t track, TQModelTrackRecord* out) const
{
    TQModelAnimationRecord record;
    if (!GetAnimationRecord(animation, &record)) return false;
    return LoadRecord(structure_, record.visibilityTracksOffset, track, record.visibilityTrackCount, out);
}

bool TQModelObject::GetParameterTrackRecord(int32_t animation, int32_t track, TQModelTrackRecord* out) const
{
    TQModelAnimationRecord record;
    if (!GetAnimationRecord(animation, &record)) return false;
    return LoadRecord(structure_, record.parameterTracksOffset, track, record.parameterTrackCount, out);
}

bool TQModelObject::GetNamedDataRecord(int32_t i, TQModelNamedDataRecord* out) const
{
    return LoadRecord(structure_, namedDataTable_, i, namedDataCount_, out);
}

bool TQModelObject::GetMeshRecord(int32_t i, TQModelMeshRecord* out) const
{
    return LoadRecord(mesh_, 0, i, meshCount_, out);
}

// The list's position and length come from the mesh record, so this needs the mesh block as well
// as the morph block: once the mesh count is 0, no entry can be reached.
bool TQModelObject::GetMorphEntry(int32_t mesh, int32_t k, TQModelMorphEntry* out) const
{
    TQModelMeshRecord record;
    if (!morph_ || !GetMeshRecord(mesh, &record) || record.morphCount <= 0) return false;
    return LoadRecord(morph_, record.morphListOffset, k, record.morphCount, out);
}

const char* TQModelObject::GetStructureName(int32_t offset) const
{
    // An offset equal to the block size is refused, since a name needs at least its terminating
    // zero inside the block.
    if (!structure_ || offset < 0 || offset >= structureBytes_) return nullptr;
    return reinterpret_cast<const char*>(structure_ + offset);
}

const uint8_t* TQModelObject::GetStructureBytes(int32_t offset) const
{
    // An empty array may start at the block's end.
    if (!structure_ || offset < 0 || offset > structureBytes_) return nullptr;
    return structure_ + offset;
}

// Points into the live block, so it shows the bone slots as RemapBoneIndices left them.
const uint8_t* TQModelObject::GetVertexData(int32_t mesh) const
{
    TQModelMeshRecord record;
    if (!GetMeshRecord(mesh, &record)) return nullptr;
    return mesh_ + record.verticesOffset;
}

const uint8_t* TQModelObject::GetTriangleData(int32_t mesh) const
{
    TQModelMeshRecord record;
    if (!GetMeshRecord(mesh, &record)) return nullptr;
    return mesh_ + record.trianglesOffset;
}

const uint8_t* TQModelObject::GetMorphElements(int32_t mesh, int32_t k) const
{
    TQModelMorphEntry entry;
    if (!GetMorphEntry(mesh, k, &entry)) return nullptr;
    return morph_ + entry.elementsOffset;
}

bool TQModelObject::GetFile(int32_t i, const uint8_t** bytes, int32_t* length) const
{
    TQModelFileEntry entry;
    if (!LoadRecord(file_, 0, i, fileCount_, &entry)) return false;
    // Either output may be null when the caller wants only the other. The bytes stay owned by the
    // model and last until FreeFileBlock, Unload or the next load.
    if (bytes) *bytes = file_ + entry.bytesOffset;
    if (length) *length = entry.byteLength;
    return true;
}
