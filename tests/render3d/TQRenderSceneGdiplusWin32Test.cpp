// The render scene's embedded images through the raster library's GDI+
// bridge, as the program builds it: a PNG becomes a texture, and a PNG
// that GDI+ cannot read leaves its texture empty while the scene is built.
#include <gtest/gtest.h>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQImageType.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModelMesh.h"
#include "render3d/TQRenderScene.h"
#include "tests/raster/bitmap/GdiplusTestSupportWin32.h"
#include "tests/render3d/ModelTestSupport.h"

using namespace modeltest;

// Encodes a small bitmap to PNG through GDI+, embeds it in a model together with a cut copy, and
// builds a scene with the GDI+ decoder. The good file has to come back texel for texel, while the
// cut one leaves a material without a texture and does not fail the build. The fixture comes from
// the shared GDI+ session test class.
class RenderSceneGdiplus : public gdiplustest::SessionTest {};

TEST_F(RenderSceneGdiplus, EmbeddedPngBecomesATextureAndABrokenOneStaysEmpty)
{
    TQBitmap image(2, 2);
    // Four different colours, so that swapped channels, rows or columns would show.
    const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int32_t i = 0; i < 4; ++i) image.pixels[i] = pixels[i];
    TQMemoryFile png;
    ASSERT_TRUE(png.Create(4096, false));
    ASSERT_TRUE(EncodeImageGdiplus(&image, &png, kTQImageTypePng));
    const Bytes good(png.GetBuffer(), png.GetBuffer() + png.GetSize());
    // The 24 bytes are the 8-byte signature, the chunk's length and type, and the width and
    // height; the rest of the header and the image data are cut.
    Bytes broken(good.begin(), good.begin() + 24);  // the signature and a cut header

    Model m;
    Mesh mesh;
    for (int32_t i = 0; i < 3; ++i) {
        Vertex v;
        v.position[i] = 1.0f;
        AddVertex(mesh, v);
    }
    mesh.indices = {0, 1, 2};
    m.meshes = {mesh};
    m.files = {good, broken};
    // The last number of each material is the index of its embedded file: 0 for the good one, 1
    // for the cut one.
    m.materials = {Material{"Png", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 0}, Material{"Broken", 0xFFFFFFFFu, 0.8f, 0.2f, 0, 1, 0, 1}};
    m.objects = {Object{"Body", 1, {Part{0, 3, 0, 3, 0, 0}, Part{0, 3, 0, 3, 0, 1}}}};
    TQModelObject* model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    TQRenderScene scene;
    TQRenderCamera camera;
    TQRenderLightSet lights;
    ASSERT_TRUE(BuildRenderScene(scene, camera, lights, model, "png", DecodeImageGdiplus));
    // The scene keeps what it needs of the model alive, so the test can give up its own reference
    // now.
    model->Release();
    ASSERT_EQ(1, scene.GetCount());
    TQRenderModelShapeObject* shape = scene[0]->shapeData[0]->GetShapeObject();
    ASSERT_EQ(2, shape->meshes.GetCount());
    TQRenderModelTextureObject* texture = shape->meshes[0]->GetMaterial(0)->GetTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(2, texture->GetWidth(0));
    EXPECT_EQ(2, texture->GetHeight(0));
    // Index i is column i % 2 in row i / 2.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(pixels[i], texture->GetPixel(i % 2, i / 2, 0)) << i;
    EXPECT_EQ(nullptr, shape->meshes[1]->GetMaterial(0)->GetTexture());
}
