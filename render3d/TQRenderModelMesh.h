// Mesh objects of the render model: one drawable triangle list with the
// materials of its texture layers.
//
// TQRenderModelMeshObject is the interface through which the shape data
// and the renderer read vertices, faces and corner attributes and pose the
// vertex buffers; it owns the material list and the derived geometry (face
// and vertex normals, welded edges). TQRenderModelTQMMeshObject is a view
// onto one part of one object of a loaded model file, posed through a
// model instance by morphs, bone skinning and a world matrix; it keeps no
// vertex data of its own and reads the model's blocks in place, which the
// model's loader has checked (every accessor still refuses indexes outside
// the part). Faces are triangles; corner c of face f is corner 3f + c.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQPtrArray.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"
#include "render3d/TQModelRecords.h"
#include "render3d/TQRenderModelMeshEdge.h"

class TQModelInstance;
class TQModelObject;
class TQRenderModelMaterialObject;

class TQRenderModelMeshObject : public TQObject {
public:
    explicit TQRenderModelMeshObject(const char* name = nullptr);
    // Releases the materials.
    ~TQRenderModelMeshObject() override;

    // ---- materials ----------------------------------------------------------

    virtual void ClearMaterials();
    // A new mesh (no reference held yet); deep copies the materials too.
    virtual TQRenderModelMeshObject* Clone(bool deep) = 0;
    virtual int32_t GetMaterialCount();
    // Null for an index outside the list.
    virtual TQRenderModelMaterialObject* GetMaterial(int32_t index);
    // Nothing for a null material; a negative index appends; an index past
    // the end grows the list with empty entries in between.
    virtual void SetMaterial(int32_t index, TQRenderModelMaterialObject* material);
    // The new last index, or -1 for a null material or a list that cannot
    // grow.
    virtual int32_t AddMaterial(TQRenderModelMaterialObject* material);
    // Any material two-sided / transparent.
    virtual bool IsTwoSided();
    virtual bool IsTransparent();

    // ---- vertices -----------------------------------------------------------

    virtual int32_t GetVertexCount() = 0;
    // Values, not pointers: the model's records lie at any alignment.
    // (0, 0, 0) outside the list.
    virtual TQVector3 GetVertexPosition(int32_t i) = 0;
    virtual int32_t GetNormalCount() = 0;
    virtual TQVector3 GetVertexNormal(int32_t i) = 0;
    virtual int32_t GetColourCount() = 0;
    // ARGB.
    virtual uint32_t GetVertexColour(int32_t i) = 0;
    virtual int32_t GetUvCount(int32_t layer) = 0;
    virtual TQVector2 GetVertexUv(int32_t layer, int32_t i) = 0;
    virtual bool IsMorphingPositions() { return false; }
    virtual bool IsMorphingNormals() { return false; }
    virtual bool IsMorphingColours() { return false; }
    virtual bool IsMorphingUvs() { return false; }
    // Writes the pose into whichever outputs are given (uvs: the layer
    // arrays, layer 0 written); face normals need positions too. world may
    // be null.
    virtual void Pose(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals, TQArray<uint32_t>* colours,
                      TQArray<TQVector2>* uvs, TQArray<TQVector3>* faceNormals, const TQMatrix4Dbl* world) = 0;

    // ---- faces and edges ----------------------------------------------------

    virtual int32_t GetFaceCount() = 0;
    virtual int32_t GetCornerVertex(int32_t corner) = 0;
    // Index or -1.
    virtual int32_t GetCornerNormalIndex(int32_t corner) = 0;
    virtual int32_t GetCornerColourIndex(int32_t corner) = 0;
    virtual int32_t GetCornerUvIndex(int32_t layer, int32_t corner) = 0;
    // The corner's edge index or -1 (also outside the list).
    virtual int32_t GetCornerEdge(int32_t corner);
    virtual int32_t GetEdgeCount();
    // Null outside the list.
    virtual const TQRenderModelMeshEdge* GetEdge(int32_t i);

    // Face normal f = unit((P1 - P0) x (P2 - P1)), (0, 0, 0) below 0.0001.
    virtual void ComputeFaceNormals();
    // Vertex normal = unit(sum of the distinct normals of the faces at the
    // vertex); needs the face normals.
    virtual void ComputeVertexNormals();
    // Welds positions within 0.0001 and lists each edge once (a degenerate
    // edge every time), with each corner's edge.
    virtual void BuildEdges();
    // other's derived lists become copies of these; its materials the
    // same materials (deep: clones of them).
    virtual void CopyTo(TQRenderModelMeshObject* other, bool deep);

    TQArray<TQVector3> vertexNormals;
    TQArray<TQVector3> faceNormals;
    TQArray<TQRenderModelMeshEdge> edges;
    TQArray<int32_t> cornerEdges;
    bool vertexNormalsValid;
    TQObjectArray<TQRenderModelMaterialObject*> materials;

private:
    TQRenderModelMeshObject(const TQRenderModelMeshObject&) = delete;
    TQRenderModelMeshObject& operator=(const TQRenderModelMeshObject&) = delete;
};

// One part of one object of a model file.
class TQRenderModelTQMMeshObject : public TQRenderModelMeshObject {
public:
    // Takes a reference to the instance (may be null: every count 0) and
    // reads the object, part and mesh records; an object, part or mesh
    // outside the model's tables also gives an empty mesh.
    TQRenderModelTQMMeshObject(const char* name, TQModelInstance* instance, int32_t object, int32_t part);
    ~TQRenderModelTQMMeshObject() override;

    TQRenderModelMeshObject* Clone(bool deep) override;

    int32_t GetVertexCount() override { return vertexCount_; }
    TQVector3 GetVertexPosition(int32_t i) override;
    int32_t GetNormalCount() override { return vertexCount_; }
    TQVector3 GetVertexNormal(int32_t i) override;
    int32_t GetColourCount() override;
    uint32_t GetVertexColour(int32_t i) override;
    int32_t GetUvCount(int32_t layer) override;
    TQVector2 GetVertexUv(int32_t layer, int32_t i) override;
    bool IsMorphingPositions() override { return (mesh_.morphFlags & kModelMorphPosition) != 0; }
    bool IsMorphingNormals() override { return (mesh_.morphFlags & kModelMorphNormal) != 0; }
    bool IsMorphingColours() override { return (mesh_.morphFlags & kModelMorphColour) != 0; }
    bool IsMorphingUvs() override { return (mesh_.morphFlags & kModelMorphUv) != 0; }
    void Pose(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals, TQArray<uint32_t>* colours,
              TQArray<TQVector2>* uvs, TQArray<TQVector3>* faceNormals, const TQMatrix4Dbl* world) override;

    int32_t GetFaceCount() override { return faceCount_; }
    int32_t GetCornerVertex(int32_t corner) override;
    int32_t GetCornerNormalIndex(int32_t corner) override;
    int32_t GetCornerColourIndex(int32_t corner) override;
    int32_t GetCornerUvIndex(int32_t layer, int32_t corner) override;

    TQModelInstance* GetInstance() const { return instance_; }
    int32_t GetObjectIndex() const { return object_; }
    int32_t GetPartIndex() const { return part_; }

private:
    // The vertex record of part vertex i, or null outside the part.
    const uint8_t* VertexRecord(int32_t i) const;
    void Morph(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals, TQArray<uint32_t>* colours,
               TQArray<TQVector2>* uvs, int32_t n);
    void Skin(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals, int32_t n);

    TQModelInstance* instance_;
    TQModelObject* model_;
    int32_t object_;
    int32_t part_;
    int32_t meshIndex_;
    TQModelMeshRecord mesh_;
    int32_t vertexCount_;  // 0 without a usable part
    int32_t faceCount_;
    int32_t firstVertex_;
    int32_t firstIndex_;
    // The vertices and triangles of the mesh, null without a usable part.
    const uint8_t* vertices_;
    const uint8_t* triangles_;
};
