// The extended layers in a document window: a camera layer's edits are
// undo steps of the document's own history, and a camera layer keeps its
// cameras through a native document saved and opened again and through the
// private clipboard block.
#include <gtest/gtest.h>

#include <string>

#include "DocumentFixtureWin32.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentExLayerSite.h"
#include "docwindow/exchange/DocumentExchange.h"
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

// The camera layer's own tool through the document window's pointer
// handling: a press on a guide end with five moves is a click that changes
// nothing; a longer drag moves the end and is one undo step of the
// document, undone and redone there.
TEST_F(ExLayerDocumentTest, AGuideDragThroughTheDocumentIsOneStep)
{
    ASSERT_TRUE(MakeCanvas(400, 300));
    CameraLayerObject* layer =
        new CameraLayerObject(&doc(), doc().GetExLayerSite(), "カメラレイヤー1", &factory.camera);
    ASSERT_EQ(0, doc().InsertLayer(0, layer, false));
    doc().currentLayer = 0;
    CameraSet* set = layer->GetCameraSet();
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(kCameraSetPerspective, set->mode);
    const VMPoint origin(doc().canvasRect.left, doc().canvasRect.top);
    const double start[2] = {set->guideLines[0][0], set->guideLines[0][1]};
    const auto event = [&](double x, double y) {
        TabletStatus e;
        e.position = VMPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        e.windowPosition = VMPoint(static_cast<int32_t>(x) + origin.x, static_cast<int32_t>(y) + origin.y);
        return e;
    };
    const auto drag = [&](int32_t moves, double dx, double dy) {
        TabletStatus press = event(set->guideLines[0][0], set->guideLines[0][1]);
        doc().BeginTool(press, kDragMouse, -1, false);
        EXPECT_EQ(kToolExLayer, doc().toolInProgress);
        TabletStatus e = event(set->guideLines[0][0] + dx, set->guideLines[0][1] + dy);
        for (int32_t i = 0; i < moves; ++i) doc().DragTool(e);
        doc().EndTool(e);
        EXPECT_EQ(kToolIdle, doc().toolInProgress);
    };
    const docsupport::Bytes before = Body(layer);
    const int32_t steps = doc().history.steps.GetCount();
    drag(5, 25.0, 30.0);
    EXPECT_EQ(before, Body(layer));
    EXPECT_EQ(steps, doc().history.steps.GetCount());

    drag(6, 25.0, 30.0);
    EXPECT_EQ(steps + 1, doc().history.steps.GetCount());
    EXPECT_EQ(static_cast<int32_t>(start[0]) + 25.0, set->guideLines[0][0]);
    EXPECT_EQ(static_cast<int32_t>(start[1]) + 30.0, set->guideLines[0][1]);
    const docsupport::Bytes after = Body(layer);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Body(layer));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, Body(layer));
}

// Other layers ask for the camera through the document: the answer is the
// current set itself (a pointer, as wide as one), from the current layer or
// from the first camera layer of the list.
TEST_F(ExLayerDocumentTest, TheCameraAnswerIsTheCurrentSetWholeWidth)
{
    ASSERT_TRUE(MakeCanvas(64, 48));
    CameraLayerObject* layer = AddCameraLayer();
    ASSERT_NE(nullptr, layer);
    const intptr_t set = reinterpret_cast<intptr_t>(layer->GetCameraSet());
    doc().currentLayer = doc().layers.Find(layer);
    EXPECT_EQ(set, doc().QueryExLayers(kLayerTagCamera, 0, 0));
    EXPECT_EQ(set, doc().QueryExLayers(0, 1, 0));
    EXPECT_EQ(set, doc().QueryExLayers(kLayerTagCamera, -1, 0));
    EXPECT_EQ(0, doc().QueryExLayers(kLayerTagScene, 1, 0));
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

// A native document's extended record carries no length, so a layer of a
// kind this program does not make cannot be stepped over: the document is
// refused with the code of its own message (not the plug-in failure of a
// damaged record), and the window keeps no half-read layers.
TEST_F(ExLayerDocumentTest, AKindTheProgramDoesNotMakeRefusesTheDocumentWithItsOwnCode)
{
    ASSERT_TRUE(MakeCanvas(64, 48));
    ASSERT_NE(nullptr, AddCameraLayer());
    const std::string path = tqtest::TempFolder("DocumentExLayerUnknown") + "\\camera.tq2";
    Tq2ImageSaver saver;
    saver.SetId(0);
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
    ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
    ASSERT_TRUE(saver.Finish(true));

    // Scene layers only, as a program without the camera kind would be.
    class SceneOnly : public ExtendedLayerFactory {
    public:
        explicit SceneOnly(TestFactory& full) : full_(full) {}
        LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* owner) override
        {
            return tag == kLayerTagScene ? full_.CreateExtendedLayer(tag, owner) : nullptr;
        }
        bool MakesTag(uint32_t tag) override { return tag == kLayerTagScene; }

    private:
        TestFactory& full_;
    } sceneOnly(factory);
    struct Case {
        const char* what;
        ExtendedLayerFactory* factory;
        int32_t code;
    } cases[] = {
        {"the kind is not made", &sceneOnly, kUnknownLayerKindCode},
        {"no kinds at all", nullptr, kUnknownLayerKindCode},
        {"the kind is made", &factory, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetExtendedLayerFactory(c.factory);
        DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
        Tq2ImageLoader loader;
        loader.SetId(0);
        ASSERT_EQ(1, loader.Open(path.c_str(), false));
        EXPECT_EQ(c.code, loaded.LoadFromImageLoader(&loader));
        loader.Close();
        EXPECT_EQ(c.code == 0 ? doc().layers.GetCount() : 0, loaded.layers.GetCount());
    }
    SetExtendedLayerFactory(&factory);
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
