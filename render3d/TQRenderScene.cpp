// The render scene built from a model file.
#include "render3d/TQRenderScene.h"

#include <new>

#include "core/containers/TQPtrArray.h"
#include "core/io/TQMemoryFile.h"
#include "core/text/TQString.h"
#include "core/text/TQStringUtil.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQImageType.h"
#include "render3d/TQLayeredTexture.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModelMesh.h"

namespace {

// The directional light record has room for exactly this many directions ahead of its colours, so
// the number sets the layout in ApplyLights as well as the limit: the colours begin at byte 4 + 12
// * 4 = 52.
const int32_t kMaxSceneDirLights = 4;

// The bitmap of one embedded file, or null.
TQBitmap* DecodeEmbeddedFile(const TQModelObject& model, int32_t index, TQRenderSceneImageDecoder decoder)
{
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!model.GetFile(index, &bytes, &length) || !bytes || length <= 0) return nullptr;
    // The type comes from the bytes themselves. A layered texture is read without the decoder; the
    // platform types give null when no decoder was handed in.
    const int32_t type = DetectImageType(bytes, uint32_t(length));
    const bool platform = type == kTQImageTypeBmp || type == kTQImageTypeJpeg || type == kTQImageTypeGif ||
                          type == kTQImageTypeTiff || type == kTQImageTypePng;
    if (!(platform && decoder) && type != kTQImageTypeLayeredTexture) return nullptr;
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (!file) return nullptr;
    file->Attach(bytes, 0, length);
    if (type == kTQImageTypeLayeredTexture) return ReadLayeredTexture(file);  // takes the file over
    // The decoder leaves the file with its caller, unlike ReadLayeredTexture, so it is deleted
    // here whether or not a bitmap came back.
    TQBitmap* bitmap = decoder(file);
    delete file;
    return bitmap;
}

// Slot i of the array stands for embedded file i. An image that gives no bitmap leaves its slot
// empty instead of closing the gap, because the material records refer to textures by file index.
void BuildTextures(const TQModelObject& model, TQObjectArray<TQRenderModelTextureObject*>& textures,
                   TQRenderSceneImageDecoder decoder)
{
    const int32_t count = model.GetFileCount();
    if (!textures.SetSize(count)) return;
    for (int32_t i = 0; i < count; ++i) {
        TQBitmap* bitmap = DecodeEmbeddedFile(model, i, decoder);
        if (!bitmap) continue;
        TQRenderModelBitmapTextureObject* texture = new (std::nothrow) TQRenderModelBitmapTextureObject(bitmap);
        if (!texture) {
            // Without a texture object to take the bitmap, it still belongs to this function.
            delete bitmap;
            continue;
        }
        textures.SetAt(i, texture);
    }
}

// Slot i stands for material record i, and a record that cannot be read leaves a gap, so the
// material indexes in the part records stay right.
void BuildMaterials(const TQModelObject& model, const TQObjectArray<TQRenderModelTextureObject*>& textures,
                    TQObjectArray<TQRenderModelMaterialObject*>& materials)
{
    const int32_t count = model.GetMaterialCount();
    if (!materials.SetSize(count)) return;
    for (int32_t i = 0; i < count; ++i) {
        TQModelMaterialRecord record;
        if (!model.GetMaterialRecord(i, &record)) continue;
        const char* name = model.GetStructureName(record.nameOffset);
        TQRenderModelTextureMaterialObject* material =
            new (std::nothrow) TQRenderModelTextureMaterialObject(name ? name : "");
        if (!material) continue;
        // The packed colour is taken apart from the low byte up and scaled to 0..1. For 0x80FF0040
        // the four entries become 64/255 = 0.251, 0, 1 and 128/255 = 0.502.
        material->colour[0] = double(record.colour & 0xFF) / 255.0;
        material->colour[1] = double((record.colour >> 8) & 0xFF) / 255.0;
        material->colour[2] = double((record.colour >> 16) & 0xFF) / 255.0;
        material->colour[3] = double(record.colour >> 24) / 255.0;
        material->diffuse = record.diffuse;
        material->ambient = record.ambient;
        material->specular = record.specular;
        material->power = record.power;
        material->emissive = record.emissive;
        material->addressU = kRenderAddressWrap;
        material->addressV = kRenderAddressWrap;
        material->UpdateTransparency();
        // An index outside the table, such as -1, leaves the material untextured.
        if (record.texture >= 0 && record.texture < textures.GetCount()) material->SetTexture(textures[record.texture]);
        materials.SetAt(i, material);
    }
}

void BuildObjects(const TQModelObject& model, TQModelInstance* instance,
                  const TQObjectArray<TQRenderModelMaterialObject*>& materials, TQRenderScene& scene)
{
    for (int32_t k = 0; k < model.GetObjectCount(); ++k) {
        TQModelObjectRecord record;
        if (!model.GetObjectRecord(k, &record)) continue;
        const char* text = model.GetStructureName(record.nameOffset);
        const char* name = text ? text : "";
        TQRenderModelObject* object = new (std::nothrow) TQRenderModelObject(name);
        if (!object) continue;
        // Index -1 appends. Once this succeeds the scene holds the object, so the later exits of
        // this round just leave it there without shape data; before that it has to be deleted
        // here.
        if (!scene.SetAtGrow(-1, object)) {
            delete object;
            continue;
        }
        // Copied once from the instance, which BuildRenderScene has already advanced and
        // evaluated.
        object->visible = instance->IsObjectVisible(k);
        TQRenderModelShapeObject* shape = new (std::nothrow) TQRenderModelShapeObject(name);
        if (!shape) continue;
        // This reference keeps the shape alive while its meshes are added. The Release after the
        // shape data is created leaves the shape to that data, or frees it with its meshes if the
        // data could not be allocated.
        shape->Acquire();
        for (int32_t p = 0; p < record.partCount; ++p) {
            TQModelPartRecord part;
            // The first unreadable part ends the list for this object; the parts already added are
            // kept.
            if (!model.GetPartRecord(k, p, &part)) break;
            const TQString meshName = FormatString("%s Mesh%d", name, int(p));
            TQRenderModelTQMMeshObject* mesh =
                new (std::nothrow) TQRenderModelTQMMeshObject(meshName.GetData() ? meshName.GetData() : "", instance, k, p);
            if (!mesh) continue;
            if (part.material >= 0 && part.material < materials.GetCount()) mesh->AddMaterial(materials[part.material]);
            if (!shape->meshes.SetAtGrow(-1, mesh)) delete mesh;
        }
        TQRenderModelShapeData* data = new (std::nothrow) TQRenderModelShapeData(name, shape);
        shape->Release();
        if (!data) continue;
        data->Acquire();
        // Build comes after the loop because the shape data works from the meshes of the shape,
        // which must all be in place.
        data->Build();
        object->AddShapeData(data);
        data->Release();
    }
}

void ApplyCamera(const TQModelObject& model, TQRenderCamera& camera)
{
    // Tries each record named "Camera" in turn and uses the first with the right type, an element
    // and readable bytes. If none qualifies, the camera keeps the values from ResetScene.
    for (int32_t i = model.FindDataByName("Camera", 0); i >= 0; i = model.FindDataByName("Camera", i + 1)) {
        TQModelNamedDataRecord record;
        if (!model.GetNamedDataRecord(i, &record) || record.type != kModelDataCamera || record.elementCount < 1)
            continue;
        const uint8_t* element = model.GetStructureBytes(record.elementsOffset);
        if (!element) continue;
        float f[10];
        for (int32_t j = 0; j < 10; ++j) f[j] = ModelLoad<float>(element + 4 * j);
        // The target lies f[9] along the direction f[3..5] from the eye f[0..2]. Eye (0, 0, 5),
        // direction (0, 0, -1) and f[9] = 5 give the target (0, 0, 0).
        const float tx = f[0] + f[3] * f[9], ty = f[1] + f[4] * f[9], tz = f[2] + f[5] * f[9];
        camera.LookAt(TQVector3Dbl(f[0], f[1], f[2]), TQVector3Dbl(tx, ty, tz), TQVector3Dbl(f[6], f[7], f[8]));
        return;
    }
}

// The first qualifying record of the type, or -1.
int32_t FindDataWithElements(const TQModelObject& model, int32_t type, TQModelNamedDataRecord* out)
{
    // The out record may hold a rejected candidate when the result is -1, so callers must test the
    // result before using it.
    for (int32_t i = model.FindDataByType(type, 0); i >= 0; i = model.FindDataByType(type, i + 1)) {
        if (model.GetNamedDataRecord(i, out) && out->elementCount >= 1 && model.GetStructureBytes(out->elementsOffset))
            return i;
    }
    return -1;
}

void ApplyLights(const TQModelObject& model, TQRenderLightSet& lights)
{
    TQModelNamedDataRecord record;
    if (FindDataWithElements(model, kModelDataDirLights, &record) >= 0) {
        const uint8_t* element = model.GetStructureBytes(record.elementsOffset);
        // The default lights give way only when the model has a directional light record. This
        // runs before the ambient step so that the model's ambient light is added to the cleared
        // set.
        lights.Clear();
        int32_t n = ModelLoad<int32_t>(element);
        // A stored count of 6 is cut to 4, which keeps the reads inside the direction and colour
        // tables; zero or a negative count adds no light.
        if (n > kMaxSceneDirLights) n = kMaxSceneDirLights;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* d = element + 4 + 12 * i;
            // For light 1 the direction is at byte 4 + 12 = 16 and the colour at 4 + 48 + 4 = 56.
            const uint32_t argb = ModelLoad<uint32_t>(element + 4 + 12 * kMaxSceneDirLights + 4 * i);
            TQRenderDirLight light;
            light.Set(TQVector3Dbl(ModelLoad<float>(d), ModelLoad<float>(d + 4), ModelLoad<float>(d + 8)), argb);
            lights.directionalLights.Add(light);
        }
    }
    if (FindDataWithElements(model, kModelDataAmbient, &record) >= 0) {
        TQRenderAmbLight ambient;
        ambient.Set(ModelLoad<uint32_t>(model.GetStructureBytes(record.elementsOffset)));
        // Replaces the default ambient light if it is still there, so that the two do not add up.
        if (lights.ambientLights.GetCount() > 0) {
            lights.ambientLights[0] = ambient;
        } else {
            lights.ambientLights.Add(ambient);
        }
    }
}

void ResetScene(TQRenderScene& scene, TQRenderCamera& camera, TQRenderLightSet& lights)
{
    scene.Clear();
    ResetRenderSceneCamera(camera);
    lights.Clear();
    lights.SetDefault();
}

} // namespace

void ResetRenderSceneCamera(TQRenderCamera& camera)
{
    camera.eye = TQVector3Dbl(0.0, 0.0, 0.0);
    camera.target = TQVector3Dbl(0.0, 0.0, -1.0);
    camera.pitch = camera.yaw = camera.roll = 0.0;
    camera.viewScale = TQVector2Dbl(2.0, 2.0);
    camera.viewOffset = TQVector2Dbl(0.0, 0.0);
    camera.nearZ = 0.1;
    camera.farZ = 1000.0;
    camera.UpdateAngles();
}

bool BuildRenderScene(TQRenderScene& scene, TQRenderCamera& camera, TQRenderLightSet& lights, TQModelObject* model,
                      const char* title, TQRenderSceneImageDecoder decoder)
{
    // Done ahead of the null test, so a false result still leaves an empty scene with default
    // camera and lights.
    ResetScene(scene, camera, lights);
    if (!model) return false;
    if (model->GetObjectCount() <= 0) return true;
    // Comes before the meshes are made, since they read the model's records in place.
    model->RemapBoneIndices();
    TQModelInstance* instance = new (std::nothrow) TQModelInstance(model, title ? title : "");
    if (!instance) return true;
    instance->Acquire();
    // The instance must be evaluated before BuildObjects asks it which objects are visible.
    instance->SetAnimation(0, -1.0f);
    instance->Advance(0.0f);
    instance->Evaluate();
    {
        // The two arrays last only for this block; afterwards textures and materials live on
        // through the materials and meshes that use them.
        TQObjectArray<TQRenderModelTextureObject*> textures;
        TQObjectArray<TQRenderModelMaterialObject*> materials;
        BuildTextures(*model, textures, decoder);
        BuildMaterials(*model, textures, materials);
        BuildObjects(*model, instance, materials, scene);
    }
    ApplyCamera(*model, camera);
    ApplyLights(*model, lights);
    // The embedded images have been decoded by now, and the camera and light records are read from
    // the structure data, not from this block.
    model->FreeFileBlock();
    // The meshes hold their own references, so the instance outlives this call as long as one of
    // them does.
    instance->Release();
    return true;
}

bool LoadRenderScene(TQRenderScene& scene, TQRenderCamera& camera, TQRenderLightSet& lights, const char* path,
                     TQRenderSceneImageDecoder decoder)
{
    ResetScene(scene, camera, lights);
    if (!path) return false;
    TQModelObject* model = new (std::nothrow) TQModelObject("");
    if (!model) return false;
    model->Acquire();
    bool built = false;
    if (model->Load(path, nullptr)) {
        TQString title = GetPathTitle(TQString(path));
        // The title is passed on as a C string, so it needs its terminator first; a title without
        // data becomes "".
        title.NullTerminate();
        built = BuildRenderScene(scene, camera, lights, model, title.GetData() ? title.GetData() : "", decoder);
    }
    // After a successful build the instance held by the meshes keeps the model; otherwise this
    // frees it.
    model->Release();
    return built;
}
