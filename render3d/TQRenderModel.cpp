// The render model's objects: placement, textures, materials, shapes and
// their posed buffers.
#include "render3d/TQRenderModel.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/TQCrc32.h"
#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQRenderModelMesh.h"

namespace {

// Keeps a model's placement, textures, materials and posed geometry ready for drawing. A transform
// goes from scale, rotation and position to a local matrix, then through its parent to the world
// matrix, so parents must be updated before children. Shape data builds one buffer set per mesh of
// its shape, and each mesh poses itself into those buffers. Textures, meshes and shapes are shared
// through Acquire and Release, while bitmaps and mesh data are deleted by their holder. Build
// shape data before adding it to a render object, which copies its totals at that moment.
TQMatrix4Dbl Multiply(const TQMatrix4Dbl& a, const TQMatrix4Dbl& b)
{
    TQMatrix4Dbl r;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            double s = 0.0;
            // With row vectors the product applies a first, then b.
            for (int32_t k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    return r;
}

// Hashes the bytes, not the values: 0.0 and -0.0 compare equal but give different fingerprints.
uint32_t LocalFingerprint(const TQMatrix4Dbl& local)
{
    static_assert(sizeof local.m == 128, "a 4 x 4 double matrix is 128 bytes");
    return ComputeCrc32(local.m, sizeof local.m);
}

} // namespace

// ---------------------------------------------------------------------------
// Transform

TQRenderModelTransform::TQRenderModelTransform() : scale(1.0, 1.0, 1.0), fingerprint(LocalFingerprint(local)) {}

// Rebuilds the local matrix and its fingerprint only; world and inverseWorld stay as they were
// until UpdateWorld runs.
void TQRenderModelTransform::UpdateLocal()
{
    TQMatrix4Dbl s;
    s.SetScale(scale.x, scale.y, scale.z);
    TQMatrix4Dbl rx, ry, rz;
    const double cx = cos(rotation.x), sx = sin(rotation.x);
    // Only the four cells that turn are set, here and for y, so the matrices must start out as the
    // identity. A quarter turn about x takes +y to +z; one about y takes +z to +x.
    rx.m[1][1] = cx;
    rx.m[1][2] = sx;
    rx.m[2][1] = -sx;
    rx.m[2][2] = cx;
    const double cy = cos(rotation.y), sy = sin(rotation.y);
    ry.m[0][0] = cy;
    ry.m[0][2] = -sy;
    ry.m[2][0] = sy;
    ry.m[2][2] = cy;
    rz.SetRotationZ(rotation.z);
    TQMatrix4Dbl t;
    t.SetTranslation(position);
    // Applied from left to right: scale, turn about y, x, z, then move. Because the move comes
    // last, position is neither scaled nor turned: scale 2 and position (5, 0, 0) take (1, 0, 0)
    // to (7, 0, 0), not to (12, 0, 0).
    local = Multiply(Multiply(Multiply(Multiply(s, ry), rx), rz), t);
    fingerprint = LocalFingerprint(local);
}

void TQRenderModelTransform::UpdateWorld(const TQRenderModelTransform* parent)
{
    // The parent's world matrix is used as it stands, so it must be current. Without a parent,
    // local space is placed directly in the world.
    world = parent ? Multiply(local, parent->world) : local;
    world.GetInverse(inverseWorld);
}

// ---------------------------------------------------------------------------
// Bitmap texture

TQRenderModelBitmapTextureObject::TQRenderModelBitmapTextureObject(TQBitmap* bitmap, const char* name)
    : TQRenderModelTextureObject(name), bitmap_(bitmap)
{
}

TQRenderModelBitmapTextureObject::~TQRenderModelBitmapTextureObject()
{
    // The object owns the bitmap passed to its constructor; the caller must not delete it as well.
    delete bitmap_;
}

int32_t TQRenderModelBitmapTextureObject::GetWidth(int32_t level)
{
    if (!bitmap_) return 0;
    // A palettised bitmap is presented as a single row with one texel per palette entry; GetHeight
    // matches this with 1.
    if (level <= 0) return bitmap_->IsPalettised() ? bitmap_->paletteCount : bitmap_->width;
    // Level 0 is the bitmap itself, so level n is sub-image n - 1. A level past the last one has
    // size 0, which LevelPixels turns into null.
    return level <= bitmap_->subImageSizes.GetCount() ? bitmap_->subImageSizes.ElementAt(level - 1)->cx : 0;
}

int32_t TQRenderModelBitmapTextureObject::GetHeight(int32_t level)
{
    if (!bitmap_) return 0;
    if (level <= 0) return bitmap_->IsPalettised() ? 1 : bitmap_->height;
    return level <= bitmap_->subImageSizes.GetCount() ? bitmap_->subImageSizes.ElementAt(level - 1)->cy : 0;
}

const uint32_t* TQRenderModelBitmapTextureObject::LevelPixels(int32_t level, int32_t* width, int32_t* height)
{
    if (!bitmap_) return nullptr;
    // Compressed pixels are expanded on first use; if there are still none afterwards, the level
    // has no texels.
    if (!bitmap_->pixels && bitmap_->compressed) bitmap_->Expand();
    if (!bitmap_->pixels) return nullptr;
    *width = GetWidth(level);
    *height = GetHeight(level);
    if (*width <= 0 || *height <= 0) return nullptr;
    if (level <= 0) return bitmap_->pixels;
    // A sub-image must lie inside the pixel block.
    if (level > bitmap_->subImageOffsets.GetCount()) return nullptr;
    const int64_t offset = bitmap_->subImageOffsets[level - 1];
    const int64_t words = bitmap_->GetPixelBlockBytes() / 4;
    // Offsets count 32-bit words. A 64 x 64 sub-image at offset 65536 needs a block of at least
    // 69632 words. The product is taken in 64 bits so that large sides cannot overflow.
    if (offset < 0 || offset + int64_t(*width) * *height > words) return nullptr;
    return bitmap_->pixels + offset;
}

uint32_t TQRenderModelBitmapTextureObject::GetPixel(int32_t x, int32_t y, int32_t level)
{
    if (x < 0 || y < 0) return 0;
    int32_t w = 0, h = 0;
    const uint32_t* texels = LevelPixels(level, &w, &h);
    // Coordinates outside the level give 0, transparent black; wrapping or clamping is left to the
    // caller.
    if (!texels || x >= w || y >= h) return 0;
    return texels[int64_t(y) * w + x];
}

bool TQRenderModelBitmapTextureObject::HasTransparency()
{
    if (!bitmap_ || bitmap_->IsPalettised() || bitmap_->pixelType != -1) return false;
    if (!bitmap_->pixels && bitmap_->compressed) bitmap_->Expand();
    // Only the part covered by both the image and the stored bitmap is scanned, while rows are
    // still stepped by the full stored width below.
    const int32_t rows = bitmap_->imageHeight < bitmap_->height ? bitmap_->imageHeight : bitmap_->height;
    const int32_t columns = bitmap_->imageWidth < bitmap_->width ? bitmap_->imageWidth : bitmap_->width;
    // With nothing to examine the texture counts as transparent.
    if (!bitmap_->pixels || rows <= 0) return true;
    bool seen[256] = {};
    int32_t kinds = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* row = bitmap_->pixels + int64_t(y) * bitmap_->width;
        for (int32_t x = 0; x < columns; ++x) {
            const uint32_t a = row[x] >> 24;
            if (!seen[a]) {
                seen[a] = true;
                // Two different alpha values cannot both be 255, so a second one settles the
                // answer and ends the scan.
                if (++kinds > 1) return true;
            }
        }
    }
    // A single alpha value means opaque only if it is 255; a uniform 128 is transparent. With no
    // columns scanned, kinds is 0 and the answer is again true.
    return !(kinds == 1 && seen[255]);
}

int32_t TQRenderModelBitmapTextureObject::GetLevelCount()
{
    // Counts the sub-images without level 0, so the valid levels run from 0 up to and including
    // this number.
    return bitmap_ ? bitmap_->subImageSizes.GetCount() : 0;
}

// Picks the full-size level whatever the first argument is, with no blend towards another level.
// The fraction pointer may be null.
int32_t TQRenderModelBitmapTextureObject::ChooseLevel(double, double* fraction)
{
    if (fraction) *fraction = 0.0;
    return 0;
}

// ---------------------------------------------------------------------------
// Material

TQRenderModelTextureMaterialObject::TQRenderModelTextureMaterialObject(const char* name)
    : TQRenderModelMaterialObject(name),
      blendCode(kRenderModelDefaultBlendCode),
      addressU(kRenderAddressClamp),
      addressV(kRenderAddressClamp),
      colour{1.0, 1.0, 1.0, 1.0},
      diffuse(0.6),
      specular(0.5),
      power(5.0),
      ambient(0.3),
      emissive(0.1),
      twoSided(false),
      transparent(false),
      lit(true),
      texture(nullptr)
{
}

TQRenderModelTextureMaterialObject::~TQRenderModelTextureMaterialObject()
{
    if (texture) texture->Release();
}

TQRenderModelMaterialObject* TQRenderModelTextureMaterialObject::Clone()
{
    TQRenderModelTextureMaterialObject* copy = new (std::nothrow) TQRenderModelTextureMaterialObject(nullptr);
    if (!copy) return nullptr;
    copy->SetName(GetName());
    copy->blendCode = blendCode;
    copy->addressU = addressU;
    copy->addressV = addressV;
    memcpy(copy->colour, colour, sizeof colour);
    copy->diffuse = diffuse;
    copy->specular = specular;
    copy->power = power;
    copy->ambient = ambient;
    copy->emissive = emissive;
    copy->twoSided = twoSided;
    copy->lit = lit;
    // The clone shares the texture and takes its own reference. SetTexture also recomputes
    // transparent, so the stored flag is copied after it; otherwise a value set by hand would be
    // lost.
    copy->SetTexture(texture);
    copy->transparent = transparent;
    return copy;
}

void TQRenderModelTextureMaterialObject::SetTexture(TQRenderModelTextureObject* newTexture)
{
    // Acquire comes before Release so that setting the texture already held cannot drop its last
    // reference in between.
    if (newTexture) newTexture->Acquire();
    if (texture) texture->Release();
    texture = newTexture;
    UpdateTransparency();
}

void TQRenderModelTextureMaterialObject::UpdateTransparency()
{
    // The limit is where alpha in 0..255 steps would round below 255: 0.998 gives 254.49 and is
    // transparent, 0.999 gives 254.75 and is opaque. A transparent colour spares the texture scan.
    // Code that changes colour directly must call this again.
    transparent = colour[3] <= 254.5 / 255.0 || (texture && texture->HasTransparency());
}

int32_t TQRenderModelTextureMaterialObject::GetBlendCode()
{
    if (texture) {
        const int32_t own = texture->GetBlendCode();
        // A negative code means that the texture has no choice of its own, and the material's
        // applies.
        if (own >= 0) return own;
    }
    return blendCode;
}

// ---------------------------------------------------------------------------
// Mesh data

TQRenderModelMeshData::TQRenderModelMeshData(TQRenderModelMeshObject* meshObject) : mesh(meshObject)
{
    // Holds a reference for the lifetime of the buffers; the destructor gives it back.
    if (mesh) mesh->Acquire();
}

TQRenderModelMeshData::~TQRenderModelMeshData()
{
    if (mesh) mesh->Release();
}

void TQRenderModelMeshData::Update()
{
    if (!mesh) return;
    const int32_t vertices = mesh->GetVertexCount();
    const int32_t faces = mesh->GetFaceCount();
    positions.SetSize(vertices);
    clipPositions.SetSize(vertices);
    normals.SetSize(mesh->GetNormalCount());
    faceNormals.SetSize(faces);
    polygons.SetSize(faces);
    // Colours and texture coordinates get their own buffers only when the mesh changes them while
    // posing; GetCornerColour falls back to the mesh when the colour buffer is empty.
    if (mesh->IsMorphingColours()) colours.SetSize(mesh->GetColourCount());
    if (mesh->IsMorphingUvs()) {
        const int32_t layers = mesh->GetMaterialCount();
        for (int32_t i = 0; i < kRenderModelMaxLayers; ++i) uvs[i].SetSize(i < layers ? mesh->GetUvCount(i) : 0);
    }
    // The buffers must have their sizes before this first pose, which is made without a world
    // matrix.
    Pose(nullptr);
}

void TQRenderModelMeshData::Pose(const TQMatrix4Dbl* world)
{
    if (!mesh) return;
    // Layer 0 decides for all layers: if it is empty, no texture coordinate buffers are passed.
    mesh->Pose(&positions, &normals, &colours, uvs[0].GetCount() > 0 ? uvs : nullptr, &faceNormals, world);
}

void TQRenderModelMeshData::GetCornerColour(int32_t corner, TQColorDbl* out) const
{
    const int32_t index = mesh ? mesh->GetCornerColourIndex(corner) : -1;
    uint32_t c = 0xFFFFFFFFu;
    if (index >= 0) {
        if (colours.GetCount() > 0) {
            // Posed colours take precedence over the mesh's own; an index beyond them gives opaque
            // white.
            c = index < colours.GetCount() ? colours[index] : 0xFFFFFFFFu;
        } else {
            c = mesh->GetVertexColour(index);
        }
    } else {
        // 65280 is 255 x 256, the same full channel that the conversion below yields for white.
        out->r = out->g = out->b = 65280.0;
        out->a = 1.0;
        return;
    }
    // Colour channels are scaled by 256 but alpha to 0..1: 0x80FF4000 gives r 65280, g 16384, b 0
    // and a 0.502.
    out->r = double((c >> 16) & 0xFF) * 256.0;
    out->g = double((c >> 8) & 0xFF) * 256.0;
    out->b = double(c & 0xFF) * 256.0;
    out->a = double(c >> 24) / 255.0;
}

// ---------------------------------------------------------------------------
// Shape object

TQRenderModelShapeObject::TQRenderModelShapeObject(const char* name) : TQObject(name) {}

TQRenderModelShapeObject::~TQRenderModelShapeObject()
{
    meshes.Clear();
}

// ---------------------------------------------------------------------------
// Shape data

TQRenderModelShapeData::TQRenderModelShapeData(const char* name, TQRenderModelShapeObject* shapeObject)
    : TQObject(name),
      vertexTotal(0),
      normalTotal(0),
      faceTotal(0),
      edgeTotal(0),
      visible(true),
      shape(shapeObject)
{
    ResetScreenBox();
    if (shape) shape->Acquire();
}

TQRenderModelShapeData::~TQRenderModelShapeData()
{
    ClearMeshData();
    if (shape) shape->Release();
}

void TQRenderModelShapeData::ClearMeshData()
{
    for (int32_t i = 0; i < meshData.GetCount(); ++i) delete meshData[i];
    meshData.Clear();
}

void TQRenderModelShapeData::Build()
{
    if (!shape) return;
    // Old buffers and totals go first, so a failed SetSize leaves an empty shape with totals of 0.
    ClearMeshData();
    vertexTotal = normalTotal = faceTotal = edgeTotal = 0;
    const int32_t count = shape->meshes.GetCount();
    if (!meshData.SetSize(count)) return;
    for (int32_t i = 0; i < count; ++i) {
        TQRenderModelMeshObject* mesh = shape->meshes[i];
        TQRenderModelMeshData* data = mesh ? new (std::nothrow) TQRenderModelMeshData(mesh) : nullptr;
        // The slot is filled even with null, so that index i keeps matching mesh i of the shape.
        // Readers of meshData must expect null, and such a mesh is not counted in the totals.
        meshData[i] = data;
        if (!data) continue;
        data->Update();
        vertexTotal += mesh->GetVertexCount();
        normalTotal += mesh->GetNormalCount();
        faceTotal += mesh->GetFaceCount();
        edgeTotal += mesh->GetEdgeCount();
    }
}

void TQRenderModelShapeData::ResetScreenBox()
{
    for (int32_t i = 0; i < 4; ++i) {
        // A minimum above the maximum marks the box as empty, since no real point can produce
        // that.
        boxMin[i] = 1.0f;
        boxMax[i] = 0.0f;
    }
}

void TQRenderModelShapeData::GrowScreenBox(const TQVector4& v)
{
    const float c[4] = {v.x, v.y, v.z, v.w};
    bool empty = false;
    // Emptiness is decided before anything is written, because the loop below changes the very
    // values it is judged by. The first point (3, 2, 1, 1) becomes both corners; later ones only
    // widen the box.
    for (int32_t i = 0; i < 4; ++i) empty = empty || boxMax[i] < boxMin[i];
    for (int32_t i = 0; i < 4; ++i) {
        if (empty) {
            boxMin[i] = boxMax[i] = c[i];
        } else {
            if (c[i] < boxMin[i]) boxMin[i] = c[i];
            if (c[i] > boxMax[i]) boxMax[i] = c[i];
        }
    }
}

// ---------------------------------------------------------------------------
// Render object

TQRenderModelObject::TQRenderModelObject(const char* name)
    : TQObject(name), vertexTotal(0), normalTotal(0), faceTotal(0), edgeTotal(0), visible(true)
{
    ResetDrawRanges();
}

TQRenderModelObject::~TQRenderModelObject()
{
    TQRenderModelObject::Clear();
}

void TQRenderModelObject::Clear()
{
    shapeData.Clear();
    faceOrder.Clear();
    vertexTotal = normalTotal = faceTotal = edgeTotal = 0;
}

bool TQRenderModelObject::AddShapeData(TQRenderModelShapeData* data)
{
    // Inserted at the front, so the list runs in reverse order of adding: A then B gives B, A.
    // Nothing is counted if the insertion fails.
    if (!data || shapeData.InsertAt(0, data) < 0) return false;
    // The totals are copied now; a later Build of the same data does not change them here.
    vertexTotal += data->vertexTotal;
    normalTotal += data->normalTotal;
    faceTotal += data->faceTotal;
    edgeTotal += data->edgeTotal;
    // Makes room for one entry per face of all added shapes; the order itself is not filled in
    // here.
    faceOrder.SetSize(faceTotal);
    return true;
}

void TQRenderModelObject::ResetDrawRanges()
{
    drawRanges[0] = 0;
    drawRanges[1] = 0;
    drawRanges[2] = -1;
    drawRanges[3] = -1;
}
