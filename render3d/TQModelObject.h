// TQModelObject: one loaded model file (TQModelRecords.h has its records).
//
// Load reads the container's content into four zero-filled blocks, one
// allocation and one read each, and lays the tables out in place: every
// record that refers to a name or an array gets that item's offset written
// into it, and every name gets its terminating zero, so that afterwards all
// users address the data as block start plus offset. The loaded object is
// read-only data shared by reference count between the model instances
// that pose it and the render meshes built over them.
//
// The file is outside input. Before anything is used, the loader checks
// every table, name and array against its block (counts not negative, count
// x size in 64 bits, each item inside what is left of the block), every
// index against its table (parts' meshes and materials, materials'
// textures, parents, palettes, palette entries, tracks' bones, objects and
// parameters, morph parameters), every part's vertex and index range
// against its mesh and every triangle index of a part against the part's
// vertex count, every skinned vertex's palette positions against its
// palette, vertex strides and morph element sizes against what their flags
// need, and the content's CRC at the end of the container. A file that
// breaks any of these is refused whole (the object stays empty). So every
// accessor below may read what an earlier check covered without checking
// again; the accessors still refuse indexes outside their tables.
//
// Vertex positions: a part's first vertex counts vertices from the mesh's
// first vertex (vertex i of the part is vertex first + i of the mesh), for
// every user alike.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/TQPlatform.h"
#include "render3d/TQModelRecords.h"

class TQFile;
class TQInflate;

// Most float parameters (morph weights) a model may ask each instance for.
const int32_t kModelMaxParameters = 1 << 16;

// Test seam: the allocator of the model's blocks and of the instances'
// working memory. It must answer zero-filled global memory (GlobalFree
// frees it) or null; null restores GlobalAlloc.
typedef void* (*TQModelAllocateFunction)(SIZE_T bytes);
void SetModelAllocateFunction(TQModelAllocateFunction function);
// A zero-filled block through the seam; null for 0 bytes or on failure.
void* AllocateModelBlock(int64_t bytes);

class TQModelObject : public TQObject {
public:
    // Empty (every count 0, no blocks). A null name gives the default name.
    explicit TQModelObject(const char* name = nullptr);
    // Frees the file block, releases the mesh block, frees the morph and
    // structure blocks.
    ~TQModelObject() override;

    // ---- operations after the TQObject ones, in slot order ----------------

    // Unload, then reads the container at path (id 0xFA41; password null
    // for none) and lays it out. True on success; on any failure the object
    // is empty. An unnamed (empty-named) object takes the path as its name.
    virtual bool Load(const char* path, const char* password);
    // Replaces every skinned vertex's four palette positions by the bone
    // indices its mesh's palette holds at them, once per vertex: a second
    // call changes nothing.
    virtual void RemapBoneIndices();
    // Frees every block; every count and table becomes 0.
    virtual void Unload();
    // Frees the morph block (the morph accessors then answer nothing).
    virtual void FreeMorphBlock();
    // With release false, a kept mesh block size above 0 and a mesh block:
    // the block is cut to the kept size (the mesh table and the first kept
    // meshes' data) and the mesh count becomes the kept count. Otherwise,
    // or when the block cannot be resized, the mesh block goes and the mesh
    // count becomes 0. The kept count and size become 0; answers the mesh
    // count.
    virtual int32_t ShrinkMeshBlock(bool release);
    // Frees the file block; the file count becomes 0.
    virtual void FreeFileBlock();
    // The first named data record at or after start (negative: 0) whose
    // name has the same length and equals name ignoring the case of ASCII
    // letters; -1 when none, for a null name or without named data.
    virtual int32_t FindDataByName(const char* name, int32_t start) const;
    // The first named data record at or after start (negative: 0) of that
    // type; -1 when none.
    virtual int32_t FindDataByType(int32_t type, int32_t start) const;

    // ---- loading from a stream --------------------------------------------

    // As Load over an open stream at its start (taken over and destroyed
    // on every path); name names the reader in log lines and is the name an
    // unnamed object takes.
    bool LoadFile(TQFile* file, const char* name, const char* password);

    bool IsLoaded() const { return structure_ || mesh_ || morph_ || file_; }
    bool AreBoneIndicesRemapped() const { return remapped_; }

    // ---- counts ------------------------------------------------------------

    int32_t GetMaterialCount() const { return materialCount_; }
    int32_t GetObjectCount() const { return objectCount_; }
    int32_t GetBoneCount() const { return boneCount_; }
    int32_t GetPaletteCount() const { return paletteCount_; }
    int32_t GetAnimationCount() const { return animationCount_; }
    int32_t GetParameterCount() const { return parameterCount_; }
    int32_t GetNamedDataCount() const { return namedDataCount_; }
    int32_t GetMeshCount() const { return meshCount_; }
    int32_t GetKeptMeshCount() const { return keptMeshCount_; }
    int32_t GetKeptMeshBytes() const { return keptMeshBytes_; }
    int32_t GetFileCount() const { return fileCount_; }

    // ---- records: false (out unchanged) for an index outside its table ----

    bool GetMaterialRecord(int32_t i, TQModelMaterialRecord* out) const;
    bool GetObjectRecord(int32_t i, TQModelObjectRecord* out) const;
    bool GetPartRecord(int32_t object, int32_t part, TQModelPartRecord* out) const;
    bool GetBoneRecord(int32_t i, TQModelBoneRecord* out) const;
    bool GetPaletteRecord(int32_t i, TQModelPaletteRecord* out) const;
    bool GetAnimationRecord(int32_t i, TQModelAnimationRecord* out) const;
    bool GetBoneTrackRecord(int32_t animation, int32_t track, TQModelBoneTrackRecord* out) const;
    bool GetVisibilityTrackRecord(int32_t animation, int32_t track, TQModelTrackRecord* out) const;
    bool GetParameterTrackRecord(int32_t animation, int32_t track, TQModelTrackRecord* out) const;
    bool GetNamedDataRecord(int32_t i, TQModelNamedDataRecord* out) const;
    bool GetMeshRecord(int32_t i, TQModelMeshRecord* out) const;
    // Entry k of a mesh's morph list; false without a morph block.
    bool GetMorphEntry(int32_t mesh, int32_t k, TQModelMorphEntry* out) const;

    // A name of the structure block as a zero-terminated text (its record
    // holds its length); null for an offset outside the block.
    const char* GetStructureName(int32_t offset) const;
    // Bytes of the structure block at offset (keys, palette entries, named
    // data elements), null outside it.
    const uint8_t* GetStructureBytes(int32_t offset) const;
    // A mesh's vertex data (stride x vertex count) and triangle data
    // (triangle count x 3 uint16); null for a mesh outside the table.
    const uint8_t* GetVertexData(int32_t mesh) const;
    const uint8_t* GetTriangleData(int32_t mesh) const;
    // The elements of a morph list entry; null without a morph block.
    const uint8_t* GetMorphElements(int32_t mesh, int32_t k) const;
    // An embedded file's bytes and length; false outside the table.
    bool GetFile(int32_t i, const uint8_t** bytes, int32_t* length) const;

    // The blocks as loaded (null when absent) and their sizes.
    const uint8_t* GetStructureBlock() const { return structure_; }
    const uint8_t* GetMorphBlock() const { return morph_; }
    const uint8_t* GetMeshBlock() const { return mesh_; }
    const uint8_t* GetFileBlock() const { return file_; }
    int32_t GetStructureBlockSize() const { return structureBytes_; }
    int32_t GetMorphBlockSize() const { return morphBytes_; }
    int32_t GetMeshBlockSize() const { return meshBytes_; }
    int32_t GetFileBlockSize() const { return fileBytes_; }

private:
    TQModelObject(const TQModelObject&) = delete;
    TQModelObject& operator=(const TQModelObject&) = delete;

    bool ReadContent(TQInflate& reader, const char* name);
    void FreeBlocks();

    // Lays the blocks out and checks them (TQModelObjectLayout.cpp, whose
    // TQModelLayout walks the blocks); false when anything is out of bounds.
    friend class TQModelLayout;
    bool LayOut(const TQModelHeader& header);

    uint8_t* structure_;
    uint8_t* morph_;
    uint8_t* mesh_;
    uint8_t* file_;
    int32_t structureBytes_;
    int32_t morphBytes_;
    int32_t meshBytes_;
    int32_t fileBytes_;

    int32_t materialCount_;
    int32_t objectCount_;
    int32_t boneCount_;
    int32_t paletteCount_;
    int32_t animationCount_;
    int32_t parameterCount_;
    int32_t namedDataCount_;
    int32_t meshCount_;
    int32_t keptMeshCount_;
    int32_t keptMeshBytes_;
    int32_t fileCount_;

    // Table starts in the structure block (the material table starts it;
    // the mesh and file tables start their blocks).
    int32_t objectTable_;
    int32_t boneTable_;
    int32_t paletteTable_;
    int32_t animationTable_;
    int32_t namedDataTable_;

    bool remapped_;
};
