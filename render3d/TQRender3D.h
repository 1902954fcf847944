// TQRender3D: the software renderer. It draws the faces of a render-model
// object (TQRenderModel.h) into a caller-owned buffer of 32-bit ARGB pixels
// with an int32 depth buffer beside it (smaller is nearer, cleared to
// 2147483647): world to camera to clip space, back-face culling, a depth
// order of the faces per object (the faces of transparent meshes last,
// each group far to near), clipping against the near plane and the view
// volume, and one of five rasteriser families per call:
//
//   selector 0  sampled: four sub-samples per pixel, bilinear textures,
//               all four light kinds (the model layer's family)
//   selector 1  shaded textured: per-pixel lighting, nearest texel
//   selector 2  flat textured, lit once per triangle; 3 the same unlit
//   selector 4  shaded: per-pixel lighting, no textures
//   selector 5  flat: lighting and colour once per triangle
//
// Coverage is decided at pixel centres by the triangle's three edge
// functions with a top-left rule: a pixel centre on an edge shared by two
// triangles belongs to exactly one of them, so transparent meshes show no
// seams and no pixel is blended twice; a degenerate triangle (area below
// 1e-6) covers nothing. A fragment passes the depth test when it is less
// than or equal to the stored depth.
//
// Drawing allocates nothing: a face's clipped polygon (at most 9
// vertices, 8 texture layers) and its triangles are fixed scratch. The
// cancel flag is polled between shapes, meshes, faces and rows.
// Single-threaded.
#pragma once

#include <stdint.h>

#include <atomic>

#include "raster/geometry/TQVector.h"
#include "raster/pixels/TQBlend.h"
#include "render3d/TQRenderCamera.h"
#include "render3d/TQRenderLight.h"
#include "render3d/TQRenderModel.h"

class TQRenderModelMaterialObject;

// The most texture layers a face carries through the pipeline.
const int32_t kRender3DMaxLayers = 8;
// The most vertices a clipped face can have.
const int32_t kRender3DMaxPolygon = 9;
// The depth value of an empty pixel.
const int32_t kRender3DDepthClear = 2147483647;

// One vertex of a polygon handed to a draw operation: the screen position
// in pixels (row 0 at the top), depth 0..1 and rhw = 1/w; the attributes
// are multiplied by rhw.
struct TQRenderPolygonVertex {
    double x, y, z, rhw;
    TQVector3Dbl position;
    TQVector3Dbl normal;
    TQColorDbl colour;
    double uv[kRender3DMaxLayers][2];
};

class TQRender3D {
public:
    // No target; the default camera and lights.
    TQRender3D();
    virtual ~TQRender3D();

    virtual bool HasTarget() const { return colour_ != nullptr; }
    // The buffers are the caller's: width x height words each.
    virtual void SetTarget(int32_t width, int32_t height, uint32_t* colour, int32_t* depth);
    // Null resets the camera to its defaults, keeping the mode.
    virtual void SetCamera(const TQRenderCamera* camera);
    // Null leaves no lights at all.
    virtual void SetLights(const TQRenderLightSet* lights);
    // Every pixel to value, every depth to kRender3DDepthClear.
    virtual void Clear(uint32_t value);
    // Draws the visible faces of the object placed by transform (may be
    // null) with the family of the selector. False when cancelled or a
    // draw failed; true also when nothing lay inside the target.
    virtual bool RenderObject(TQRenderModelObject* object, TQRenderModelTransform* transform, int32_t selector);

    // ---- draw operations: a convex polygon of 3 to 9 vertices ------------

    virtual bool DrawPolygonFlat(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                 TQRenderModelMaterialObject* const* materials);
    virtual bool DrawPolygonShaded(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                   TQRenderModelMaterialObject* const* materials);
    virtual bool DrawPolygonFlatTextured(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                         TQRenderModelMaterialObject* const* materials, bool unlit);
    virtual bool DrawPolygonShadedTextured(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                           TQRenderModelMaterialObject* const* materials);
    virtual bool DrawPolygonSampled(int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                                    TQRenderModelMaterialObject* const* materials);

    // ---- lighting: the lit colour of a material at a point, channels 0..1

    // Ambient and directional lights.
    virtual TQColorDbl* EvaluateLighting(TQColorDbl* out, const TQVector3Dbl* position, const TQVector3Dbl* normal,
                                         TQRenderModelMaterialObject* material);
    // All four light kinds; x and y (the pixel) take no part.
    virtual TQColorDbl* EvaluateLightingFull(int32_t x, int32_t y, TQColorDbl* out, const TQVector3Dbl* position,
                                             const TQVector3Dbl* normal, TQRenderModelMaterialObject* material);

    // Set from any thread to stop the drawing at its next check.
    void Cancel(bool cancel) { cancel_.store(cancel, std::memory_order_relaxed); }
    bool IsCancelled() const { return cancel_.load(std::memory_order_relaxed); }

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    const TQRenderCamera& GetCamera() const { return camera_; }
    const TQRenderLightSet& GetLights() const { return lights_; }
    const TQVector3Dbl& GetEye() const { return eye_; }

    // The families, for the draw operations (1 flat ... 5 sampled).
    enum Family { kFamilyFlat = 1, kFamilyShaded, kFamilyFlatTextured, kFamilyShadedTextured, kFamilySampled };

private:
    TQRender3D(const TQRender3D&) = delete;
    TQRender3D& operator=(const TQRender3D&) = delete;

    struct Triangle;
    bool DrawPolygon(Family family, int32_t count, const TQRenderPolygonVertex* vertices, int32_t layers,
                     TQRenderModelMaterialObject* const* materials, bool unlit);
    bool SetupTriangle(Triangle& t, const TQRenderPolygonVertex& a, const TQRenderPolygonVertex& b,
                       const TQRenderPolygonVertex& c, Family family, int32_t layers,
                       TQRenderModelMaterialObject* const* materials, bool unlit);
    bool FillTriangle(const Triangle& t, Family family, int32_t layers, TQRenderModelMaterialObject* const* materials);
    // Point light terms (direct and mirrored) into diffuse and specular.
    void AddPointLight(const TQVector3Dbl& q, double distanceFactor, const TQVector3Dbl& spotAxis, double spotBias,
                       const TQRenderLightColor& colour, double mirrorHeight, double mirrorIntensity,
                       const TQVector3Dbl& p, const TQVector3Dbl& n, const TQVector3Dbl& r, double power,
                       double specular, double diffuse[3], double* spec) const;
    TQColorDbl* Evaluate(TQColorDbl* out, const TQVector3Dbl* position, const TQVector3Dbl* normal,
                         TQRenderModelMaterialObject* material, bool full) const;

    int32_t width_;
    int32_t height_;
    uint32_t* colour_;
    int32_t* depth_;
    TQRenderCamera camera_;
    TQRenderLightSet lights_;
    TQVector2Dbl halfSize_;
    TQVector2Dbl ndcScale_;
    TQVector3Dbl eye_;
    std::atomic<bool> cancel_;
};
