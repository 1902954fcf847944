// The extended layer base and the scene layer: the extended header byte by
// byte for each kind, what its reader takes and refuses, the scene layer's
// empty body and copies, and the layer factory of the extended kinds.
#include <gtest/gtest.h>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "tests/render3d/ExLayerTestSupport.h"

using namespace render3dtest;

namespace {

// The factory the tests install: the scene and camera kinds of one fake
// document and kind.
class TestFactory : public ExtendedLayerFactory {
public:
    LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* owner) override
    {
        ++calls;
        if (tag == kLayerTagScene) return new SceneLayerObject(owner, document, "", &scene);
        if (tag == kLayerTagCamera) return new CameraLayerObject(owner, document, "", &camera);
        return nullptr;
    }
    FakeExDocument* document = nullptr;
    FakeKind scene{kLayerTagScene};
    FakeKind camera{kLayerTagCamera};
    int32_t calls = 0;
};

class ScopedFactory {
public:
    explicit ScopedFactory(ExtendedLayerFactory* factory) { SetExtendedLayerFactory(factory); }
    ~ScopedFactory() { SetExtendedLayerFactory(nullptr); }
};

// A record read back through the factory (kind 6) and the kind's body
// reader, as the clipboard and the native file read it; null when refused.
LayerObject* ReadRecord(const Bytes& bytes, LayerOwner* owner)
{
    TQMemoryFile* file = new TQMemoryFile;
    static const uint8_t kNothing = 0;
    file->Attach(bytes.empty() ? &kNothing : bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    TQInflate stream(kTQContainerId);
    if (stream.Open(file) == 0) return nullptr;
    LayerObject* layer = CreateLayerObject(kLayerKindExtended, owner, &stream);
    if (!layer) return nullptr;
    if (!layer->ReadBody(owner, &stream, 0, kLayerDataVersion)) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// Tag and header of an extended record, field by field.
Bytes Header(uint32_t tag, int32_t blend, int32_t opacity, int32_t flags, int32_t group, const std::string& name,
             int32_t nameLength = -1)
{
    RecordWriter w;
    w.U32(tag).I32(blend).I32(opacity).I32(flags).I32(group);
    w.I32(nameLength < 0 ? static_cast<int32_t>(name.size()) : nameLength);
    for (char c : name) w.Byte(static_cast<uint8_t>(c));
    return w.bytes;
}

std::string NameOf(LayerObject& layer)
{
    const TQString name = layer.GetName();
    return std::string(name.data ? name.data : "", static_cast<size_t>(name.data ? name.length : 0));
}

} // namespace

TEST(LayerObjectEx, HeaderBytesOfEachKind)
{
    FakeExDocument document;
    FakeKind kind(kLayerTagScene);
    // A hidden, unlocked scene layer with the default scene name: tag, then
    // blend 0, opacity 100, flags 0, group 0, the name's length and bytes.
    SceneLayerObject scene(&document, &document, "シーンレイヤー1", &kind);
    scene.visible = 0;
    const std::string name = NameOf(scene);
    ASSERT_EQ(15u, name.size());
    Bytes expected = {0x4D, 0x45, 0x6A, 0x3D};
    const Bytes fields = Header(0, 0, 100, 0, 0, name);
    expected.insert(expected.end(), fields.begin() + 4, fields.end());
    EXPECT_EQ(expected, LayerRecord(scene));

    // A visible, locked camera layer: flags 9, then its body follows.
    FakeKind camera;
    CameraLayerObject layer(&document, &document, "カメラレイヤー1", &camera);
    layer.locked = 1;
    const Bytes record = LayerRecord(layer);
    const Bytes head = Header(kLayerTagCamera, 0, 100, 9, 0, NameOf(layer));
    ASSERT_GT(record.size(), head.size());
    EXPECT_EQ(head, Bytes(record.begin(), record.begin() + head.size()));
    EXPECT_EQ((Bytes{0x48, 0xFB, 0x93, 0x55}), Bytes(record.begin(), record.begin() + 4));

    // The model kind's tag, written the same way, starts its records with
    // these bytes.
    const Bytes model = Header(kLayerTagModel, 0, 100, 0, 0, "");
    EXPECT_EQ((Bytes{0x4E, 0xD8, 0x86, 0x33}), Bytes(model.begin(), model.begin() + 4));
}

TEST(LayerObjectEx, HeaderReaderTakesFlagsAndNameOnly)
{
    FakeExDocument document;
    TestFactory factory;
    factory.document = &document;
    ScopedFactory installed(&factory);
    struct Case {
        int32_t blend, opacity, flags, group;
        const char* name;
        bool visible, locked;
    };
    const Case cases[] = {
        {0, 100, 9, 0, "a", true, true},
        {0, 100, 8, 0, "b", false, true},
        {0, 100, 1, 0, "", true, false},
        // Valid values the header does not apply, and flag bits it ignores.
        {13, 0, 0xF6, 7, "c", false, false},
    };
    for (const Case& c : cases) {
        LayerObject* layer = ReadRecord(Header(kLayerTagScene, c.blend, c.opacity, c.flags, c.group, c.name), &document);
        ASSERT_NE(nullptr, layer) << c.name;
        EXPECT_EQ(std::string(c.name), NameOf(*layer));
        EXPECT_EQ(c.visible ? 1 : 0, layer->visible) << c.flags;
        EXPECT_EQ(c.locked ? 1 : 0, layer->locked) << c.flags;
        EXPECT_EQ(0, layer->blendMode);
        EXPECT_EQ(100, layer->opacity);
        EXPECT_EQ(0, layer->maskWithBelow);
        EXPECT_EQ(0, layer->protectOpacity);
        EXPECT_EQ(kLayerKindExtended, layer->GetKind());
        EXPECT_EQ(kLayerTagScene, layer->GetTag());
        delete layer;
    }
}

TEST(LayerObjectEx, HeaderReaderRefusesOutOfRangeAndShortRecords)
{
    FakeExDocument document;
    TestFactory factory;
    factory.document = &document;
    ScopedFactory installed(&factory);
    const Bytes whole = Header(kLayerTagScene, 0, 100, 1, 0, "");
    const Bytes refused[] = {
        Header(kLayerTagScene, 14, 100, 1, 0, ""),  // blend mode
        Header(kLayerTagScene, -1, 100, 1, 0, ""),
        Header(kLayerTagScene, 0, 101, 1, 0, ""),   // opacity
        Header(kLayerTagScene, 0, 100, 1, -1, ""),  // group id
        Header(kLayerTagScene, 0, 100, 1, 0, std::string(61, 'x')),  // name length
        Header(kLayerTagScene, 0, 100, 1, 0, "ab", 3),               // a short name
        Bytes(whole.begin(), whole.end() - 1),      // a short header
        Header(0x12345678u, 0, 100, 1, 0, ""),      // no such kind
        Bytes{0x4D, 0x45},                          // a short tag
    };
    for (const Bytes& bytes : refused) {
        LayerObject* layer = ReadRecord(bytes, &document);
        EXPECT_EQ(nullptr, layer) << bytes.size();
        delete layer;
    }
    // A name of the full 60 bytes is taken.
    LayerObject* layer = ReadRecord(Header(kLayerTagScene, 0, 100, 1, 0, std::string(60, 'n')), &document);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(std::string(60, 'n'), NameOf(*layer));
    delete layer;
}

TEST(LayerObjectEx, FactoryWithoutKindsRefusesEveryTag)
{
    FakeExDocument document;
    SetExtendedLayerFactory(nullptr);
    EXPECT_EQ(nullptr, ReadRecord(Header(kLayerTagScene, 0, 100, 1, 0, "s"), &document));

    // A factory that answers with a layer of another tag is not believed.
    class WrongFactory : public ExtendedLayerFactory {
    public:
        LayerObject* CreateExtendedLayer(uint32_t, LayerOwner* owner) override
        {
            return new SceneLayerObject(owner, nullptr, "", nullptr);
        }
    } wrong;
    ScopedFactory installed(&wrong);
    EXPECT_EQ(nullptr, ReadRecord(Header(kLayerTagCamera, 0, 100, 1, 0, "c"), &document));
}

TEST(LayerObjectEx, BoundOnlyWithAProcess)
{
    FakeKind kind(kLayerTagScene);
    SceneLayerObject bound(nullptr, nullptr, "s", &kind);
    SceneLayerObject unbound(nullptr, nullptr, "s", nullptr);
    EXPECT_TRUE(bound.IsExtended(true));
    EXPECT_TRUE(bound.IsExtended(false));
    EXPECT_FALSE(unbound.IsExtended(true));
    EXPECT_TRUE(unbound.IsExtended(false));
    // The extended base keeps the raster answers of LayerObject.
    EXPECT_FALSE(bound.IsRaster(false));
    EXPECT_FALSE(bound.HoldsSubLayers(true));
    EXPECT_EQ(0, bound.GetSubLayerCount());
    EXPECT_EQ(-1, bound.InsertSubLayer(0, &unbound));
    VMRect bounds;
    bound.GetContentBounds(bounds, true, false);
    EXPECT_TRUE(bounds.IsEmpty());
    TQString label;
    bound.GetDisplayName(label);
    EXPECT_EQ(0, label.Compare(TQString("【シーン】")));
}

TEST(LayerObjectEx, BaseOperationsAnswerTheDefaults)
{
    SceneLayerObject layer(nullptr, nullptr, "s", nullptr);
    TabletStatus event;
    EXPECT_FALSE(layer.OnPointerDown(event, 1, 0, false));
    EXPECT_EQ(-1, layer.OnPointerUp(event));
    EXPECT_EQ(0, layer.GetStatusText(event).GetLength());
    EXPECT_EQ(0, layer.OnRightButtonDown(event));
    EXPECT_EQ(0, layer.HandleNotification(0, 0, 0, 0, 0, 0, false));
    EXPECT_FALSE(layer.ApplyEdit(0, 0, nullptr, nullptr, false));
    EXPECT_FALSE(layer.TransformPointsForImage(nullptr, nullptr));
    EXPECT_FALSE(layer.TransformPointsForLayer(nullptr, nullptr));
    EXPECT_FALSE(layer.AfterTransform());
}

TEST(SceneLayerObject, EmptyBodyAndForeignTags)
{
    FakeExDocument document;
    FakeKind kind(kLayerTagScene);
    SceneLayerObject layer(&document, &document, "シーンレイヤー1", &kind);
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(8192, false));
    EXPECT_TRUE(layer.WriteBody(&file));
    EXPECT_EQ(0, file.GetSize());
    EXPECT_TRUE(layer.ReadBody(&document, nullptr, 0, kLayerDataVersion));
    EXPECT_TRUE(layer.ReadBody(&document, nullptr, kLayerTagScene, kLayerDataVersion));
    EXPECT_FALSE(layer.ReadBody(&document, nullptr, kLayerTagCamera, kLayerDataVersion));
    EXPECT_FALSE(layer.ReadBody(&document, nullptr, kLayerTagDraw, kLayerDataVersion));
}

TEST(SceneLayerObject, CloneKeepsDocumentNameAndProcessNotTheSwitches)
{
    FakeExDocument document;
    FakeKind kind(kLayerTagScene);
    SceneLayerObject layer(&document, &document, "シーンレイヤー3", &kind);
    layer.visible = 0;
    layer.locked = 1;
    LayerObject* clone = layer.CloneResized(true, true, true, 800, 600);
    ASSERT_NE(nullptr, clone);
    SceneLayerObject* scene = dynamic_cast<SceneLayerObject*>(clone);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(NameOf(layer), NameOf(*clone));
    EXPECT_EQ(&kind, scene->process);
    EXPECT_EQ(static_cast<ExLayerDocument*>(&document), scene->document);
    EXPECT_EQ(static_cast<LayerOwner*>(&document), scene->owner);
    EXPECT_EQ(1, clone->visible);
    EXPECT_EQ(0, clone->locked);
    delete clone;
}
