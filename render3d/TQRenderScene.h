// A render scene from a model file: the render objects with their shapes,
// meshes, materials and textures (TQRenderModel.h, TQRenderModelMesh.h),
// the camera of the model's "Camera" record and the lights of its first
// light records.
//
// One render object per model object, one shape object and shape data per
// render object, one mesh per part (named "<object> Mesh<part>"), one
// material per material record and one texture per embedded image file.
// The scene keeps the model instance through its meshes and the instance
// keeps the model; the embedded files are freed once decoded.
//
// Embedded images are outside input too: they reach a decoder only through
// the model's checked file table, and an image that does not decode leaves
// its texture empty (the materials that use it are untextured) without
// failing the scene. The layered texture image is decoded here; BMP, JPEG,
// GIF, TIFF and PNG go to the platform decoder the caller hands in (the
// program passes the raster library's GDI+ bridge); without one they stay
// empty. User-interface thread only.
#pragma once

#include <stdint.h>

#include "render3d/TQRenderCamera.h"
#include "render3d/TQRenderLight.h"
#include "render3d/TQRenderModel.h"

class TQBitmap;
class TQMemoryFile;
class TQModelObject;

// A new 32-bit bitmap decoded from the memory file (which the caller keeps
// and deletes), or null. DecodeImageGdiplus has this form.
typedef TQBitmap* (*TQRenderSceneImageDecoder)(TQMemoryFile* file);

// The camera of a scene without a camera record: eye at the origin looking
// along -z, angles 0, view scale (2, 2), no offset, planes 0.1 and 1000;
// the mode stays.
void ResetRenderSceneCamera(TQRenderCamera& camera);

// Empties the scene, resets the camera and the lights (the default ones),
// then loads the model file at path and builds the scene from it. False
// only when the file cannot be loaded (the scene stays empty, camera and
// lights at their defaults); true also for a model without objects.
bool LoadRenderScene(TQRenderScene& scene, TQRenderCamera& camera, TQRenderLightSet& lights, const char* path,
                     TQRenderSceneImageDecoder decoder);

// The same over a model already loaded (held by the caller, which may
// release it afterwards: the scene takes its own references); title names
// the model instance. Frees the model's file block.
bool BuildRenderScene(TQRenderScene& scene, TQRenderCamera& camera, TQRenderLightSet& lights, TQModelObject* model,
                      const char* title, TQRenderSceneImageDecoder decoder);
