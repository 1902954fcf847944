// The render model: what the software renderer draws. A scene is a list
// of TQRenderModelObject; each holds shape data (a placement and the posed
// buffers of its meshes) over a shared shape object (a named group of mesh
// objects, TQRenderModelMesh.h), and each mesh object holds the materials
// of its texture layers, which hold their textures.
//
// Every class but the plain records is a TQObject: holders take and give
// back references, and an object goes with its last one. Releasing a render
// object releases its shape data, whose destructor deletes its mesh data
// and releases its shape object, which releases its meshes, their
// materials and their textures. Arrays that cannot grow stay smaller and
// every reader bounds its loops by their counts. User-interface thread
// only.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQPtrArray.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"
#include "raster/pixels/TQBlend.h"

class TQBitmap;
class TQRenderModelMeshObject;
class TQRenderModelShapeData;

// Texture layers a mesh can carry.
const int32_t kRenderModelMaxLayers = 8;
// The blend code of a new material (normal blending of the layer).
const int32_t kRenderModelDefaultBlendCode = static_cast<int32_t>(0x80001054u);
// Texture addressing of a material's u and v.
const uint16_t kRenderAddressBorder = 0;  // a texel outside the image is skipped
const uint16_t kRenderAddressClamp = 1;
const uint16_t kRenderAddressWrap = 2;

// ---------------------------------------------------------------------------
// Placement of a shape (or of a whole scene)

struct TQRenderModelTransform {
    TQVector3Dbl position;
    TQVector3Dbl rotation;  // radians about x, y and z
    TQVector3Dbl scale;
    TQMatrix4Dbl local;
    TQMatrix4Dbl world;
    TQMatrix4Dbl inverseWorld;
    // CRC-32 of the local matrix's 128 bytes (rows in order, doubles
    // little-endian): equal local matrices give equal fingerprints.
    uint32_t fingerprint;

    // Position and rotation 0, scale 1, the three matrices the identity.
    TQRenderModelTransform();

    // local = S x Ry x Rx x Rz x T (scale first, then the turns about y, x
    // and z, then the move); refreshes the fingerprint.
    void UpdateLocal();
    // world = local x parent's world (local alone without a parent), and
    // its inverse (the identity for a singular world).
    void UpdateWorld(const TQRenderModelTransform* parent);
};

// ---------------------------------------------------------------------------
// The renderer's per-face records

// One face of a render object in the renderer's drawing order.
struct TQRenderModelFaceOrder {
    int32_t shape;  // shape data index in the render object
    int32_t mesh;   // mesh data index in the shape data
    int32_t face;   // face index in the mesh
    double depth;   // sort key: the mean clip z of the face's corners
    bool front;     // the face looks towards the eye

    TQRenderModelFaceOrder() : shape(-1), mesh(-1), face(-1), depth(0.0), front(false) {}
};

// A face after clipping against the near plane, in normalised device
// coordinates: x/w and y/w with the camera's view offset, z/w and 1/w, and
// the texture coordinates of the first two layers times 1/w.
struct TQRenderHomoPolygon {
    int32_t count;  // 0 to 4
    float vertex[4][4];
    float uv[4][2][2];

    TQRenderHomoPolygon() : count(0), vertex(), uv() {}
};

// ---------------------------------------------------------------------------
// Textures and materials

class TQRenderModelTextureObject : public TQObject {
public:
    explicit TQRenderModelTextureObject(const char* name = nullptr) : TQObject(name) {}

    // A level of 0 or less is the main image; levels 1 .. GetLevelCount are
    // the sub-images (a palettised main image reads as one row of its
    // palette).
    virtual int32_t GetWidth(int32_t level) = 0;
    virtual int32_t GetHeight(int32_t level) = 0;
    // The ARGB texel, 0 outside the level.
    virtual uint32_t GetPixel(int32_t x, int32_t y, int32_t level) = 0;
    virtual bool HasTransparency() = 0;
    virtual int32_t GetLevelCount() = 0;
    // The level for a footprint (texels per pixel) and the fraction towards
    // the next one.
    virtual int32_t ChooseLevel(double footprint, double* fraction) = 0;
    // The texture's own blend code, or -1 for none.
    virtual int32_t GetBlendCode() = 0;
};

// A texture over one bitmap, which it owns.
class TQRenderModelBitmapTextureObject : public TQRenderModelTextureObject {
public:
    // Takes the bitmap over (null: an empty texture).
    explicit TQRenderModelBitmapTextureObject(TQBitmap* bitmap, const char* name = nullptr);
    ~TQRenderModelBitmapTextureObject() override;

    int32_t GetWidth(int32_t level) override;
    int32_t GetHeight(int32_t level) override;
    uint32_t GetPixel(int32_t x, int32_t y, int32_t level) override;
    bool HasTransparency() override;
    int32_t GetLevelCount() override;
    int32_t ChooseLevel(double footprint, double* fraction) override;
    int32_t GetBlendCode() override { return -1; }

    TQBitmap* GetBitmap() const { return bitmap_; }

private:
    TQRenderModelBitmapTextureObject(const TQRenderModelBitmapTextureObject&) = delete;
    TQRenderModelBitmapTextureObject& operator=(const TQRenderModelBitmapTextureObject&) = delete;

    // The texels of a level and its row width, or null.
    const uint32_t* LevelPixels(int32_t level, int32_t* width, int32_t* height);

    TQBitmap* bitmap_;
};

class TQRenderModelMaterialObject : public TQObject {
public:
    explicit TQRenderModelMaterialObject(const char* name = nullptr) : TQObject(name) {}

    // A new material with the same values, holding no reference yet.
    virtual TQRenderModelMaterialObject* Clone() = 0;
    virtual TQRenderModelTextureObject* GetTexture() = 0;
    virtual void SetTexture(TQRenderModelTextureObject* texture) = 0;
    virtual int32_t GetBlendCode() = 0;
    virtual uint16_t GetAddressU() = 0;
    virtual uint16_t GetAddressV() = 0;
    virtual bool IsTwoSided() = 0;
    virtual bool IsTransparent() = 0;
    virtual bool IsLit() = 0;
    // r, g, b, a on 0..1.
    virtual const double* GetColour() = 0;
    virtual double GetDiffuse() = 0;
    virtual double GetSpecular() = 0;
    virtual double GetPower() = 0;
    virtual double GetAmbient() = 0;
    virtual double GetEmissive() = 0;
};

class TQRenderModelTextureMaterialObject : public TQRenderModelMaterialObject {
public:
    // The defaults: normal blending, clamped addressing, white, diffuse 0.6,
    // specular 0.5, power 5, ambient 0.3, emissive 0.1, one-sided, opaque,
    // lit, no texture.
    explicit TQRenderModelTextureMaterialObject(const char* name = nullptr);
    ~TQRenderModelTextureMaterialObject() override;

    TQRenderModelMaterialObject* Clone() override;
    TQRenderModelTextureObject* GetTexture() override { return texture; }
    // Takes a reference to the new texture, then gives the old one back;
    // transparency is recomputed from alpha and the texture.
    void SetTexture(TQRenderModelTextureObject* newTexture) override;
    int32_t GetBlendCode() override;
    uint16_t GetAddressU() override { return addressU; }
    uint16_t GetAddressV() override { return addressV; }
    bool IsTwoSided() override { return twoSided; }
    bool IsTransparent() override { return transparent; }
    bool IsLit() override { return lit; }
    const double* GetColour() override { return colour; }
    double GetDiffuse() override { return diffuse; }
    double GetSpecular() override { return specular; }
    double GetPower() override { return power; }
    double GetAmbient() override { return ambient; }
    double GetEmissive() override { return emissive; }

    // transparent = alpha at most 254.5 / 255, or a texture with
    // transparency.
    void UpdateTransparency();

    int32_t blendCode;
    uint16_t addressU;
    uint16_t addressV;
    double colour[4];
    double diffuse;
    double specular;
    double power;
    double ambient;
    double emissive;
    bool twoSided;
    bool transparent;
    bool lit;

private:
    TQRenderModelTextureObject* texture;
};

// ---------------------------------------------------------------------------
// Shapes and their posed buffers

// The posed buffers of one mesh object.
class TQRenderModelMeshData {
public:
    // Takes a reference to the mesh (null: nothing to pose).
    explicit TQRenderModelMeshData(TQRenderModelMeshObject* mesh);
    virtual ~TQRenderModelMeshData();

    // Sizes the buffers to the mesh and poses it without a world matrix.
    void Update();
    // Poses the mesh into the buffers with the world matrix (may be null).
    void Pose(const TQMatrix4Dbl* world);
    // The colour of a face corner: the posed or stored vertex colour on
    // the 0..65280 scale with alpha 0..1, white without a colour.
    void GetCornerColour(int32_t corner, TQColorDbl* out) const;

    TQRenderModelMeshObject* GetMesh() const { return mesh; }

    TQArray<TQVector3> positions;
    TQArray<TQVector4> clipPositions;
    TQArray<TQVector3> normals;
    TQArray<uint32_t> colours;
    TQArray<TQVector2> uvs[kRenderModelMaxLayers];
    TQArray<TQVector3> faceNormals;
    TQArray<TQRenderHomoPolygon> polygons;

private:
    TQRenderModelMeshData(const TQRenderModelMeshData&) = delete;
    TQRenderModelMeshData& operator=(const TQRenderModelMeshData&) = delete;

    TQRenderModelMeshObject* mesh;
};

// A named group of mesh objects, shared by the shape data that draw it.
class TQRenderModelShapeObject : public TQObject {
public:
    explicit TQRenderModelShapeObject(const char* name = nullptr);
    // Releases the meshes.
    ~TQRenderModelShapeObject() override;

    TQObjectArray<TQRenderModelMeshObject*> meshes;
};

class TQRenderModelShapeData : public TQObject {
public:
    // Default transform, empty screen box, visible; takes a reference to
    // the shape object (may be null).
    TQRenderModelShapeData(const char* name, TQRenderModelShapeObject* shape);
    ~TQRenderModelShapeData() override;

    // One mesh data per mesh of the shape object, each updated, and the
    // four totals summed over the meshes. Nothing without a shape object.
    void Build();
    // Deletes every mesh data.
    void ClearMeshData();
    // Makes the screen box empty: minimum (1, 1, 1, 1), maximum 0.
    void ResetScreenBox();
    // Grows the box over a projected vertex (an empty box becomes it).
    void GrowScreenBox(const TQVector4& v);

    TQRenderModelShapeObject* GetShapeObject() const { return shape; }

    TQRenderModelTransform transform;
    float boxMin[4];
    float boxMax[4];
    int32_t vertexTotal;
    int32_t normalTotal;
    int32_t faceTotal;
    int32_t edgeTotal;
    bool visible;
    TQArray<TQRenderModelMeshData*> meshData;

private:
    TQRenderModelShapeObject* shape;
};

class TQRenderModelObject : public TQObject {
public:
    explicit TQRenderModelObject(const char* name = nullptr);
    ~TQRenderModelObject() override;

    // Releases every shape data, empties the face order list and the
    // totals.
    virtual void Clear();

    // Inserts the shape data at the front (taking a reference), adds its
    // totals and sizes the face order list to the face total. False when
    // the list cannot grow.
    bool AddShapeData(TQRenderModelShapeData* data);
    // Both draw ranges empty: (0, 0, -1, -1).
    void ResetDrawRanges();

    int32_t vertexTotal;
    int32_t normalTotal;
    int32_t faceTotal;
    int32_t edgeTotal;
    TQArray<TQRenderModelFaceOrder> faceOrder;
    // Start of range 0, start of range 1, end of range 0, end of range 1
    // (inclusive indexes into the face order list).
    int32_t drawRanges[4];
    bool visible;
    TQObjectArray<TQRenderModelShapeData*> shapeData;
};

typedef TQObjectArray<TQRenderModelObject*> TQRenderScene;
