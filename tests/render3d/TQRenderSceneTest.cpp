// The render scene built from generated model files: objects, shapes and
// meshes with their names, materials and textures, the camera chosen, the
// lights, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModelMesh.h"
#include "render3d/TQRenderScene.h"
#include "tests/render3d/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace modeltest;

namespace {

// Writes small models in memory, loads them and builds render scenes from them, then checks the
// objects, materials, textures, camera and lights that come out. The helpers make the triangle,
// the model and its named camera and light records, and the Scene struct holds the outputs that
// the builder fills. A build resets these outputs first, so tests put stale values into them or
// build twice to see that nothing is left over. The last test goes through a file path as well and
// covers loads that fail.
Mesh Triangle()
{
    Mesh mesh;
    for (int32_t i = 0; i < 3; ++i) {
        Vertex v;
        v.position[i] = 1.0f;
        AddVertex(mesh, v);
    }
    mesh.indices = {0, 1, 2};
    return mesh;
}

// One object "Body" of three parts over one triangle (materials 0, none
// and 1), a hidden object "Hidden" of one part.
Model SceneModel()
{
    Model m;
    m.meshes = {Triangle()};
    // The stored colours have red in the low byte: 0xFF0000FF is opaque red, and 0xFE00FF00 is
    // green with alpha 254.
    m.materials = {Material{"Red", 0xFF0000FFu}, Material{"Half", 0xFE00FF00u}};
    m.objects = {Object{"Body", 1, {Part{0, 3, 0, 3, 0, 0}, Part{0, 3, 0, 3, 0, -1}, Part{0, 3, 0, 3, 0, 1}}},
                 Object{"Hidden", 0, {Part{0, 3, 0, 3, 0, -1}}}};
    return m;
}

// Each inner vector is one element, written as floats and filled up with zero words to the element
// size of the record type. The elements follow one another without gaps.
NamedData CameraRecord(const char* name, int32_t type, std::vector<std::vector<float>> elements)
{
    NamedData d{name, type, int32_t(elements.size()), Bytes()};
    for (const std::vector<float>& e : elements) {
        Out o;
        for (float f : e) o.F32(f);
        while (o.Size() < size_t(NamedDataElementBytes(type))) o.I32(0);
        d.elements.insert(d.elements.end(), o.bytes.begin(), o.bytes.end());
    }
    return d;
}

// Four directions and four colours are written whatever count says, so a test can state a count of
// 0 or 6 over the same data.
NamedData LightRecord(int32_t count)
{
    Out o;
    o.I32(count);
    for (int32_t i = 0; i < 4; ++i) {
        o.F32(0);
        o.F32(float(-1 - i));
        o.F32(0);
    }
    // Only blue differs between the lights, from 0x10 for light 0 to 0x40 for light 3, which lets
    // a test tell them apart.
    for (int32_t i = 0; i < 4; ++i) o.U32(0xFF000000u | uint32_t(0x10 * (i + 1)));
    return NamedData{"Sun", kModelDataDirLights, 1, o.bytes};
}

NamedData AmbientRecord(uint32_t argb)
{
    Out o;
    o.U32(argb);
    return NamedData{"Sky", kModelDataAmbient, 1, o.bytes};
}

struct Scene {
    TQRenderScene objects;
    TQRenderCamera camera;
    TQRenderLightSet lights;

    // Builds from the written model; answers what the builder answered.
    bool Build(const Model& m, TQRenderSceneImageDecoder decoder = nullptr)
    {
        // LoadedModel hands over a reference, given back below once the scene has been built. The
        // scene's meshes then keep the model alive through their instance.
        TQModelObject* model = LoadedModel(m);
        if (!model) return false;
        const bool built = BuildRenderScene(objects, camera, lights, model, "scene", decoder);
        model->Release();
        return built;
    }
    // Indexes without checks, so it is meant for use after a successful build and with places that
    // exist.
    TQRenderModelMeshObject* Mesh(int32_t object, int32_t mesh) const
    {
        return objects[object]->shapeData[0]->GetShapeObject()->meshes[mesh];
    }
};

std::string Name(const TQObject* object)
{
    // The string is kept in a local so that its characters stay valid while they are copied. A
    // null data pointer gives an empty name.
    const TQString name = object->GetName();
    return std::string(name.GetData() ? name.GetData() : "", size_t(name.GetLength()));
}

void ExpectDefaultLights(const TQRenderLightSet& lights)
{
    EXPECT_EQ(1, lights.directionalLights.GetCount());
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(1, lights.ambientLights.GetCount());
    EXPECT_NEAR(0.25, lights.ambientLights[0].color.r, 1e-12);
}

} // namespace

TEST(RenderScene, OneRenderObjectPerModelObjectAndOneMeshPerPart)
{
    Scene scene;
    ASSERT_TRUE(scene.Build(SceneModel()));
    ASSERT_EQ(2, scene.objects.GetCount());
    TQRenderModelObject* body = scene.objects[0];
    EXPECT_EQ("Body", Name(body));
    EXPECT_TRUE(body->visible);
    EXPECT_FALSE(scene.objects[1]->visible) << "the instance's visibility bit of the hidden object";
    ASSERT_EQ(1, body->shapeData.GetCount());
    TQRenderModelShapeData* data = body->shapeData[0];
    EXPECT_EQ("Body", Name(data));
    EXPECT_EQ("Body", Name(data->GetShapeObject()));
    ASSERT_EQ(3, data->GetShapeObject()->meshes.GetCount());
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ("Body Mesh" + std::to_string(p), Name(scene.Mesh(0, p)));
    // Each of the three parts counts its own 3 vertices, although they all lie over the same
    // triangle.
    EXPECT_EQ(9, body->vertexTotal);
    EXPECT_EQ(3, body->faceTotal);
    EXPECT_EQ(3, body->faceOrder.GetCount());
    ASSERT_EQ(3, data->meshData.GetCount());
    EXPECT_EQ(3, data->meshData[1]->positions.GetCount()) << "mesh data updated at build";

    // Materials: part 0 red, part 1 none, part 2 half.
    ASSERT_EQ(1, scene.Mesh(0, 0)->GetMaterialCount());
    EXPECT_EQ(0, scene.Mesh(0, 1)->GetMaterialCount());
    EXPECT_EQ(0, scene.Mesh(1, 0)->GetMaterialCount());
    TQRenderModelMaterialObject* red = scene.Mesh(0, 0)->GetMaterial(0);
    EXPECT_EQ("Red", Name(red));
    EXPECT_EQ(1.0, red->GetColour()[0]) << "red in the stored colour's low byte";
    EXPECT_EQ(0.0, red->GetColour()[2]);
    EXPECT_FALSE(red->IsTransparent());
    // The builder asks for wrapping, where a newly made material clamps.
    EXPECT_EQ(kRenderAddressWrap, red->GetAddressU());
    EXPECT_EQ(kRenderAddressWrap, red->GetAddressV());
    // Compared as floats, because the model stores these values as floats.
    EXPECT_FLOAT_EQ(0.8f, float(red->GetDiffuse()));
    EXPECT_FLOAT_EQ(0.2f, float(red->GetAmbient()));
    EXPECT_TRUE(scene.Mesh(0, 2)->GetMaterial(0)->IsTransparent()) << "alpha 254";

    // The meshes hold the instance, the instance the model.
    TQModelInstance* instance = static_cast<TQRenderModelTQMMeshObject*>(scene.Mesh(0, 0))->GetInstance();
    ASSERT_NE(nullptr, instance);
    // Three parts of Body and one of Hidden share a single instance, one reference for each mesh.
    EXPECT_EQ(4, instance->GetRefCount()) << "the four meshes, not the builder";
    EXPECT_EQ(0, instance->GetModel()->GetFileCount()) << "the embedded files are freed";

    // A second build releases the first scene.
    TQRenderModelObject* kept = scene.objects[0];
    // Holds the old object past the second build so that its count can still be read. A count of 1
    // then means that only this hold is left and the scene has let go.
    kept->Acquire();
    ASSERT_TRUE(scene.Build(SceneModel()));
    EXPECT_EQ(1, kept->GetRefCount());
    kept->Release();
}

TEST(RenderScene, TheCameraRecordChosen)
{
    struct Case {
        const char* what;
        std::vector<NamedData> data;
        TQVector3Dbl eye, target;
    };
    // The floats start with the eye and the view direction, and the last one is the distance to
    // the target. For the first record this gives (1, 2, 3) + 4 * (0, 0, -1) = (1, 2, -1).
    const std::vector<float> first = {1, 2, 3, 0, 0, -1, 0, 1, 0, 4};
    const std::vector<float> second = {5, 0, 0, -1, 0, 0, 0, 1, 0, 2};
    // The record's name is matched without regard to case but as a whole, so "camera" is taken and
    // "Camera1" is not. Without a usable record the camera keeps its defaults, looking from the
    // origin along -z.
    const Case cases[] = {
        {"two elements: the first", {CameraRecord("Camera", 0, {first, second})}, {1, 2, 3}, {1, 2, -1}},
        {"a first record of type 2 is skipped",
         {CameraRecord("CAMERA", 2, {first}), CameraRecord("camera", 0, {second})},
         {5, 0, 0},
         {3, 0, 0}},
        {"another name is not a camera", {CameraRecord("Camera1", 0, {first})}, {0, 0, 0}, {0, 0, -1}},
        {"no camera record", {}, {0, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Model m = SceneModel();
        m.namedData = c.data;
        Scene scene;
        // Values that no case expects, so a camera that was not reset would show.
        scene.camera.eye = TQVector3Dbl(9, 9, 9);
        scene.camera.viewScale = TQVector2Dbl(7, 7);
        ASSERT_TRUE(scene.Build(m)) << c.what;
        EXPECT_NEAR(c.eye.x, scene.camera.eye.x, 1e-6) << c.what;
        EXPECT_NEAR(c.eye.y, scene.camera.eye.y, 1e-6) << c.what;
        EXPECT_NEAR(c.eye.z, scene.camera.eye.z, 1e-6) << c.what;
        EXPECT_NEAR(c.target.x, scene.camera.target.x, 1e-6) << c.what;
        EXPECT_NEAR(c.target.z, scene.camera.target.z, 1e-6) << c.what;
        EXPECT_EQ(2.0, scene.camera.viewScale.x) << c.what << ": reset first";
        EXPECT_EQ(0.1, scene.camera.nearZ) << c.what;
        EXPECT_EQ(1000.0, scene.camera.farZ) << c.what;
    }
}

TEST(RenderScene, TheLightsOfTheFirstRecords)
{
    struct Case {
        const char* what;
        std::vector<NamedData> data;
        int32_t directional;
        int32_t ambient;
        double ambientRed;
    };
    // Any directional light record removes both defaults, even with a count of 0. An ambient
    // record by itself replaces only the ambient light and leaves the default directional one.
    // Counts above 4 stop at 4, the number of lights that a record holds.
    const Case cases[] = {
        {"no light records: the defaults", {}, 1, 1, 0.25},
        {"count 0: no lights", {LightRecord(0)}, 0, 0, 0},
        {"count 0 and an ambient record", {LightRecord(0), AmbientRecord(0x80FF0000u)}, 0, 1, 255.0 * 128.0 / 65025.0},
        {"count 6: four lights", {LightRecord(6)}, 4, 0, 0},
        {"count 2, the second record ignored", {LightRecord(2), LightRecord(3)}, 2, 0, 0},
        {"ambient alone overwrites the default", {AmbientRecord(0xFFFFFFFFu)}, 1, 1, 1.0},
    };
    for (const Case& c : cases) {
        Model m = SceneModel();
        m.namedData = c.data;
        Scene scene;
        ASSERT_TRUE(scene.Build(m)) << c.what;
        EXPECT_EQ(c.directional, scene.lights.directionalLights.GetCount()) << c.what;
        // Stops the test on a wrong count, because the next lines index into the list.
        ASSERT_EQ(c.ambient, scene.lights.ambientLights.GetCount()) << c.what;
        if (c.ambient) {
            EXPECT_NEAR(c.ambientRed, scene.lights.ambientLights[0].color.r, 1e-9) << c.what;
        }
        if (c.directional == 4) {
            // Light i travels along (0, -1 - i, 0): stored reversed, as written.
            EXPECT_NEAR(4.0, scene.lights.directionalLights[3].direction.y, 1e-9) << c.what;
            // Light 3 has blue 0x40 with alpha 255, which leaves 64 / 255.
            EXPECT_NEAR(0x40 / 255.0, scene.lights.directionalLights[3].color.b, 1e-9) << c.what;
        }
    }
}

namespace {

// The decoder is handed nothing but the file, so its calls are counted in a global, which a test
// sets to 0 before it builds.
int32_t gDecodes = 0;

// Decodes "BM" files of at least 6 bytes into a 1 x 1 bitmap of the file's
// sixth byte as alpha; refuses shorter ones.
TQBitmap* FakeDecoder(TQMemoryFile* file)
{
    // Counted before the length check, so refused files count as well.
    ++gDecodes;
    uint8_t bytes[6] = {};
    // A shorter file cannot give all six bytes, and null then tells the builder that there is no
    // image.
    if (file->Read(bytes, 0, 6) != 6) return nullptr;
    TQBitmap* bitmap = new TQBitmap;
    if (!bitmap->Create(1, 1)) {
        delete bitmap;
        return nullptr;
    }
    // A sixth byte of 0xFE gives the texel 0xFEFFFFFF, just short of opaque; 0xFF gives opaque
    // white.
    bitmap->pixels[0] = (uint32_t(bytes[5]) << 24) | 0x00FFFFFFu;
    return bitmap;
}

} // namespace

TEST(RenderScene, EmbeddedImagesBecomeTexturesAndAFailedOneStaysEmpty)
{
    Texture layered;
    layered.kind = 1;
    layered.width = 2;
    layered.height = 1;
    layered.pixelType = 11;
    layered.pixels = Rows32(2, 1, {0xFF102030u, 0xFF405060u});
    Model m = SceneModel();
    // File 0 is a layered texture, files 1, 2 and 4 begin with the letters BM, and file 3 has no
    // known beginning. File 2 is too short for the decoder.
    m.files = {WriteTexture(layered), Bytes{'B', 'M', 0, 0, 0, 0xFE}, Bytes{'B', 'M', 0, 0}, Bytes{1, 2, 3, 4, 5, 6},
               Bytes{'B', 'M', 0, 0, 0, 0xFF}};
    m.materials = {Material{"Layered", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 0},
                   Material{"Translucent texel", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 1},
                   Material{"Refused image", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 2},
                   Material{"Unknown bytes", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 3},
                   Material{"Opaque", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 4}};
    std::vector<Part> parts;
    // Part i uses material i, and material i uses file i, so one index follows a file through to
    // its texture.
    for (int32_t i = 0; i < 5; ++i) parts.push_back(Part{0, 3, 0, 3, 0, i});
    m.objects = {Object{"Textured", 1, parts}};

    struct Expect {
        bool textured;
        bool transparent;
    };
    // The material colours are opaque white, so transparency can come only from a texture. That is
    // the case for file 1, whose texel has alpha 254.
    const Expect withDecoder[] = {{true, false}, {true, true}, {false, false},
                                  {false, false}, {true, false}};
    gDecodes = 0;
    Scene scene;
    ASSERT_TRUE(scene.Build(m, FakeDecoder));
    // Files 1, 2 and 4; the refused file 2 is among them.
    EXPECT_EQ(3, gDecodes) << "only the files detected as images reach the decoder";
    for (int32_t i = 0; i < 5; ++i) {
        TQRenderModelMaterialObject* material = scene.Mesh(0, i)->GetMaterial(0);
        ASSERT_NE(nullptr, material) << i;
        EXPECT_EQ(withDecoder[i].textured, material->GetTexture() != nullptr) << Name(material);
        EXPECT_EQ(withDecoder[i].transparent, material->IsTransparent()) << Name(material);
    }
    TQRenderModelTextureObject* texture = scene.Mesh(0, 0)->GetMaterial(0)->GetTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(2, texture->GetWidth(0));
    EXPECT_EQ(0xFF405060u, texture->GetPixel(1, 0, 0)) << "the layered texture is read here";

    // Without a decoder only the layered texture is decoded.
    gDecodes = 0;
    Scene plain;
    // A missing decoder is no failure: the build succeeds and the image files just leave their
    // materials without a texture.
    ASSERT_TRUE(plain.Build(m));
    EXPECT_EQ(0, gDecodes);
    EXPECT_NE(nullptr, plain.Mesh(0, 0)->GetMaterial(0)->GetTexture());
    EXPECT_EQ(nullptr, plain.Mesh(0, 1)->GetMaterial(0)->GetTexture());
}

TEST(RenderScene, FailuresAndEmptyModels)
{
    const std::string folder = tqtest::TempFolder("render_scene");
    const std::string path = folder + "/scene.tqm";
    ASSERT_TRUE(SaveModel(path, SceneModel()));
    Scene scene;
    ASSERT_TRUE(LoadRenderScene(scene.objects, scene.camera, scene.lights, path.c_str(), nullptr));
    EXPECT_EQ(2, scene.objects.GetCount());

    // A missing file and a damaged one: false, an empty scene, defaults.
    Model lit = SceneModel();
    // A camera away from the origin and a light count of 0 both differ from the defaults, so any
    // use of these records would show in the checks below.
    lit.namedData = {LightRecord(0), CameraRecord("Camera", 0, {{1, 2, 3, 0, 0, -1, 0, 1, 0, 4}})};
    Bytes damaged = WriteModel(lit);
    // Changes some bits of a single byte in the middle, which is enough for the load to be
    // refused.
    damaged[damaged.size() / 2] ^= 0x5A;
    const std::string damagedPath = folder + "/damaged.tqm";
    ASSERT_TRUE(SaveBytes(damagedPath, damaged));
    for (const std::string& bad : {path + ".missing", damagedPath}) {
        // A stale eye for each round, so that the 0 below proves a reset. In the first round the
        // two objects of the good load must go as well.
        scene.camera.eye = TQVector3Dbl(4, 4, 4);
        EXPECT_FALSE(LoadRenderScene(scene.objects, scene.camera, scene.lights, bad.c_str(), nullptr)) << bad;
        EXPECT_EQ(0, scene.objects.GetCount()) << bad;
        EXPECT_EQ(0.0, scene.camera.eye.x) << bad;
        ExpectDefaultLights(scene.lights);
    }
    // A null path is answered with false, like a file that cannot be loaded.
    EXPECT_FALSE(LoadRenderScene(scene.objects, scene.camera, scene.lights, nullptr, nullptr));

    // No objects: true, nothing built, the model's camera and lights unused.
    Model empty;
    empty.namedData = lit.namedData;
    ASSERT_TRUE(scene.Build(empty));
    EXPECT_EQ(0, scene.objects.GetCount());
    // The model's own record would have put the eye at x = 1.
    EXPECT_EQ(0.0, scene.camera.eye.x);
    ExpectDefaultLights(scene.lights);
}
