// The extended layers in a document window: a camera layer's edits are
// undo steps of the document's own history, and a camera layer keeps its
// cameras through a native document saved and opened again and through the
// private clipboard block.
#include <gtest/gtest.h>

#include <string>

#include "DocumentFixtureWin32.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentExLayerSite.h"
#include "document/LayerObject.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/LayerObjectEx.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The camera and scene kinds as the shell's commands would be, without a
// tool window.
class TestKind : public ExLayerKind {
public:
    explicit TestKind(uint32_t kindTag) : tag(kindTag) {}
    uint32_t GetLayerTag() override { return tag; }
    int32_t GetToolState(ExLayerDocument*, LayerObjectEx*) override { return 0; }
    void AttachLayer(ExLayerDocument*, LayerObjectEx*) override {}
    void DetachLayer(ExLayerDocument*) override {}
    void ShowToolWindow(bool) override {}
    void RefreshActiveDocument(int32_t, int32_t) override {}

    uint32_t tag;
};

// Makes the layers of both kinds for a document window, as the shell's
// factory does.
class TestFactory : public ExtendedLayerFactory {
public:
    LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* owner) override
    {
        DocumentWindow* window = owner ? dynamic_cast<DocumentWindow*>(owner) : nullptr;
        ExLayerDocument* site = window ? window->GetExLayerSite() : nullptr;
        if (tag == kLayerTagCamera) return new CameraLayerObject(owner, site, "", &camera);
        if (tag == kLayerTagScene) return new SceneLayerObject(owner, site, "", &scene);
        return nullptr;
    }

    TestKind camera{kLayerTagCamera};
    TestKind scene{kLayerTagScene};
};

docsupport::Bytes Body(LayerObject* layer)
{
    TQMemoryFile file;
    if (!layer || !file.Create(8192, false) || !layer->WriteBody(&file)) return docsupport::Bytes();
    return docsupport::ContentOf(file);
}

class ExLayerDocumentTest : public docwindowtest::WindowlessDocument {
protected:
    void SetUp() override
    {
        docwindowtest::WindowlessDocument::SetUp();
        SetExtendedLayerFactory(&factory);
    }
    void TearDown() override
    {
        SetExtendedLayerFactory(nullptr);
        docwindowtest::WindowlessDocument::TearDown();
    }

    // A camera layer of two sets (the second current, with a moved grid of
    // three planes) added above the first layer.
    CameraLayerObject* AddCameraLayer()
    {
        CameraLayerObject* layer =
            new CameraLayerObject(&doc(), doc().GetExLayerSite(), "カメラレイヤー1", &factory.camera);
        if (doc().InsertLayer(0, layer, false) != 0) return nullptr;
        if (!layer->AddCamera(false)) return nullptr;
        CameraSet* set = layer->GetCameraSet();
        set->gridMoved = true;
        set->gridPlanes = 3;
        set->gridInterval = 0.25;
        set->gridOrigins[2] = TQVector3Dbl(1, 2, 3);
        set->SetNameText("横から");
        return layer;
    }

    TestFactory factory;
};

// The layer's edits go through the document's history: undo and redo give
// back the same set, and a refused record leaves the document as it was.
TEST_F(ExLayerDocumentTest, CameraEditsAreStepsOfTheDocument)
{
    ASSERT_TRUE(MakeCanvas(200, 150));
    CameraLayerObject* layer = AddCameraLayer();
    ASSERT_NE(nullptr, layer);
    const docsupport::Bytes before = Body(layer);
    ASSERT_TRUE(layer->SetGridPlanes(7));
    ASSERT_TRUE(layer->ResetCameraGrid(-1));
    EXPECT_EQ(1, layer->GetCameraSet()->gridPlanes);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(7, layer->GetCameraSet()->gridPlanes);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Body(layer));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(7, layer->GetCameraSet()->gridPlanes);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, layer->GetCameraSet()->gridPlanes);

    // The list commands: the new set and its removal, undone.
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(layer->AddCamera(false));
    EXPECT_EQ(3, layer->GetCameraCount());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(2, layer->GetCameraCount());
    EXPECT_EQ(before, Body(layer));
}

// A native document keeps the camera layer's own record: it opens again as
// a camera layer with every set, its name and its switches; a scene layer
// comes back as a scene layer.
TEST_F(ExLayerDocumentTest, CameraLayerSavedAndReopenedIsACameraLayer)
{
    ASSERT_TRUE(MakeCanvas(200, 150));
    CameraLayerObject* camera = AddCameraLayer();
    ASSERT_NE(nullptr, camera);
    camera->visible = false;
    SceneLayerObject* scene = new SceneLayerObject(&doc(), doc().GetExLayerSite(), "シーン", &factory.scene);
    ASSERT_EQ(0, doc().InsertLayer(0, scene, false));
    const docsupport::Bytes body = Body(camera);
    const int32_t count = doc().layers.GetCount();
    const std::string path = tqtest::TempFolder("DocumentExLayerFile") + "\\camera.tq2";

    Tq2ImageSaver saver;
    saver.SetId(0);
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
    ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
    ASSERT_TRUE(saver.Finish(true));

    DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    ASSERT_EQ(0, loaded.LoadFromImageLoader(&loader));
    EXPECT_TRUE(loader.Close());
    ASSERT_EQ(count, loaded.layers.GetCount());
    int32_t cameras = 0, scenes = 0;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc().layers[i]->GetName(), loaded.layers[i]->GetName());
        EXPECT_EQ(doc().layers[i]->visible, loaded.layers[i]->visible);
        if (CameraLayerObject* read = dynamic_cast<CameraLayerObject*>(loaded.layers[i])) {
            ++cameras;
            EXPECT_EQ(body, Body(read));
            EXPECT_EQ(1, read->GetCurrentIndex());
            EXPECT_EQ(static_cast<ExLayerDocument*>(loaded.GetExLayerSite()), read->document);
            EXPECT_EQ(&factory.camera, read->process);
        }
        if (dynamic_cast<SceneLayerObject*>(loaded.layers[i])) ++scenes;
    }
    EXPECT_EQ(1, cameras);
    EXPECT_EQ(1, scenes);
}

// Copied to the clipboard and pasted, a camera layer is a camera layer of
// the same sets, bound to this document.
TEST_F(ExLayerDocumentTest, CameraLayerThroughTheClipboard)
{
    ASSERT_TRUE(MakeCanvas(200, 150));
    CameraLayerObject* camera = AddCameraLayer();
    ASSERT_NE(nullptr, camera);
    const int32_t index = doc().layers.Find(camera);
    ASSERT_GE(index, 0);
    ASSERT_EQ(0, doc().CopyLayerToClipboard(index, -1));
    const int32_t count = doc().layers.GetCount();
    ASSERT_EQ(0, doc().Paste());
    ASSERT_EQ(count + 1, doc().layers.GetCount());
    CameraLayerObject* pasted = dynamic_cast<CameraLayerObject*>(doc().layers[doc().currentLayer]);
    ASSERT_NE(nullptr, pasted);
    EXPECT_NE(camera, pasted);
    EXPECT_EQ(Body(camera), Body(pasted));
    EXPECT_EQ(static_cast<ExLayerDocument*>(doc().GetExLayerSite()), pasted->document);
}

} // namespace
