// Tests of the model file reader: the layout of a written model (tables,
// names, arrays, blocks), the refusal of damaged files field by field, the
// container's closing check, the named data search, the bone remap and the
// blocks' release.
#include <gtest/gtest.h>

#include <string>

#include "render3d/TQModelObject.h"
#include "tests/render3d/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace modeltest;

namespace {

// Every count, table and block of the model is gone.
void ExpectEmpty(const TQModelObject& model)
{
    // A failed load must leave an object in this same state, so the refusal tests below call this
    // after each refused file.
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_EQ(0, model.GetMaterialCount() + model.GetObjectCount() + model.GetBoneCount() + model.GetPaletteCount() +
                     model.GetAnimationCount() + model.GetParameterCount() + model.GetNamedDataCount() +
                     model.GetMeshCount() + model.GetFileCount() + model.GetKeptMeshCount());
    TQModelMeshRecord mesh;
    EXPECT_FALSE(model.GetMeshRecord(0, &mesh));
}

// Takes exactly length bytes from the name's offset, so a stored length that is too long or too
// short shows up as a different string. An offset without a name gives "(none)" instead of a null
// pointer for std::string.
std::string Name(const TQModelObject& model, int32_t offset, int32_t length)
{
    const char* text = model.GetStructureName(offset);
    return text ? std::string(text, size_t(length)) : std::string("(none)");
}

} // namespace

TEST(ModelFile, LaysOutEveryTableOfTheWrittenModel)
{
    const Model m = RichModel();
    TQModelObject* model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(2, model->GetMaterialCount());
    EXPECT_EQ(2, model->GetObjectCount());
    EXPECT_EQ(3, model->GetBoneCount());
    EXPECT_EQ(1, model->GetPaletteCount());
    EXPECT_EQ(2, model->GetAnimationCount());
    EXPECT_EQ(2, model->GetParameterCount());
    EXPECT_EQ(7, model->GetNamedDataCount());
    EXPECT_EQ(2, model->GetMeshCount());
    EXPECT_EQ(1, model->GetFileCount());

    TQModelMaterialRecord material;
    ASSERT_TRUE(model->GetMaterialRecord(0, &material));
    EXPECT_EQ("Skin", Name(*model, material.nameOffset, material.nameLength));
    EXPECT_EQ(0xFF3366CCu, material.colour);
    EXPECT_FLOAT_EQ(8.0f, material.power);
    // The texture is an index into the model's files; this model has one, so 0 is the only index
    // that names a file.
    EXPECT_EQ(0, material.texture);
    ASSERT_TRUE(model->GetMaterialRecord(1, &material));
    // The other names are compared through their stored length. Reading this one up to its zero
    // checks the terminator as well.
    EXPECT_STREQ("Plain", model->GetStructureName(material.nameOffset)) << "names end in a zero";
    EXPECT_FALSE(model->GetMaterialRecord(2, &material));
    EXPECT_FALSE(model->GetMaterialRecord(-1, &material));

    TQModelObjectRecord object;
    ASSERT_TRUE(model->GetObjectRecord(1, &object));
    EXPECT_EQ("Box", Name(*model, object.nameOffset, object.nameLength));
    EXPECT_EQ(0u, object.flags);
    TQModelPartRecord part;
    // The arguments are the object and then the part within it. This part covers vertices 1 to 4
    // and starts at index 3, right after the first part's single triangle.
    ASSERT_TRUE(model->GetPartRecord(0, 1, &part));
    EXPECT_EQ(1, part.firstVertex);
    EXPECT_EQ(4, part.vertexCount);
    EXPECT_EQ(3, part.firstIndex);
    EXPECT_EQ(1, part.material);
    EXPECT_FALSE(model->GetPartRecord(0, 2, &part));

    TQModelBoneRecord bone;
    ASSERT_TRUE(model->GetBoneRecord(2, &bone));
    EXPECT_EQ("Hand", Name(*model, bone.nameOffset, bone.nameLength));
    EXPECT_EQ(1, bone.parent);
    EXPECT_FLOAT_EQ(3.0f, bone.jointOffset[2]);
    TQModelPaletteRecord palette;
    ASSERT_TRUE(model->GetPaletteRecord(0, &palette));
    EXPECT_EQ(3, palette.entryCount);
    // The entries lie in the structure block, 32 bits each, and are reached through the record's
    // offset. Position 0 of the palette names bone 2.
    EXPECT_EQ(2u, ModelLoad<uint32_t>(model->GetStructureBytes(palette.entriesOffset)));

    // Animations: tracks and keys of both kinds, in the file's order.
    TQModelAnimationRecord animation;
    ASSERT_TRUE(model->GetAnimationRecord(1, &animation));
    EXPECT_EQ("Wave", Name(*model, animation.nameOffset, animation.nameLength));
    EXPECT_EQ(5, animation.startFrame);
    TQModelBoneTrackRecord track;
    ASSERT_TRUE(model->GetBoneTrackRecord(1, 0, &track));
    EXPECT_EQ(2, track.bone);
    const uint8_t* scales = model->GetStructureBytes(track.scaleKeysOffset);
    // One key further on is the second scale key: first its frame, 15, then its x scale, 3, four
    // bytes later.
    EXPECT_EQ(15, ModelLoad<int32_t>(scales + kModelKeyLinear3Bytes));
    EXPECT_FLOAT_EQ(3.0f, ModelLoad<float>(scales + kModelKeyLinear3Bytes + 4));
    ASSERT_TRUE(model->GetBoneTrackRecord(0, 0, &track));
    const uint8_t* rotations = model->GetStructureBytes(track.rotationKeysOffset);
    EXPECT_EQ(30, ModelLoad<int32_t>(rotations + kModelKeySpline4Bytes)) << "spline keys are 52 bytes";
    TQModelTrackRecord visibility, parameter;
    ASSERT_TRUE(model->GetVisibilityTrackRecord(0, 0, &visibility));
    // A visibility key is 8 bytes, a frame and a value, so 8 + 4 reaches the second key's value.
    // The parameter track below has keys of the same size, with a float as the value.
    EXPECT_EQ(1, ModelLoad<int32_t>(model->GetStructureBytes(visibility.keysOffset) + 8 + 4));
    ASSERT_TRUE(model->GetParameterTrackRecord(1, 0, &parameter));
    EXPECT_FLOAT_EQ(4.0f, ModelLoad<float>(model->GetStructureBytes(parameter.keysOffset) + 8 + 4));
    // The second animation has no visibility tracks, so even track 0 is refused.
    EXPECT_FALSE(model->GetVisibilityTrackRecord(1, 0, &visibility));

    // Named data: elements of the types that have them, the others left.
    TQModelNamedDataRecord data;
    ASSERT_TRUE(model->GetNamedDataRecord(0, &data));
    EXPECT_FLOAT_EQ(5.0f, ModelLoad<float>(model->GetStructureBytes(data.elementsOffset) + 8));
    ASSERT_TRUE(model->GetNamedDataRecord(3, &data));
    EXPECT_EQ(4, data.type);
    // Offsets are turned into places in the block only where there are elements to find. For this
    // type the number written into the file must come back unchanged.
    EXPECT_EQ(kLoaderSets, data.elementsOffset) << "type 4 has no elements: its offset stays as stored";
    ASSERT_TRUE(model->GetNamedDataRecord(6, &data));
    EXPECT_EQ(7, ModelLoad<uint8_t>(model->GetStructureBytes(data.elementsOffset) + 79));

    // Meshes: vertices and triangles one after the other, morphs, files.
    TQModelMeshRecord mesh;
    ASSERT_TRUE(model->GetMeshRecord(0, &mesh));
    EXPECT_EQ(60, mesh.stride);
    EXPECT_EQ(5, mesh.vertexCount);
    // The mesh block starts with the table of both mesh records, so the first vertex lies right
    // behind two of them. The offset counts from the start of the block.
    EXPECT_EQ(2 * kModelMeshBytes, mesh.verticesOffset);
    // Five vertices of 60 bytes put the triangles 300 bytes further on, with no gap.
    EXPECT_EQ(mesh.verticesOffset + 5 * 60, mesh.trianglesOffset);
    EXPECT_FLOAT_EQ(3.0f, ModelLoad<float>(model->GetVertexData(0) + 3 * 60));
    // Indices are 16-bit, so byte 10 holds the sixth and last one of the first mesh's two
    // triangles.
    EXPECT_EQ(3, ModelLoad<uint16_t>(model->GetTriangleData(0) + 5 * 2));
    TQModelMorphEntry morph;
    ASSERT_TRUE(model->GetMorphEntry(0, 1, &morph));
    EXPECT_EQ(2, morph.elementCount);
    EXPECT_FLOAT_EQ(1.0f, ModelLoad<float>(model->GetMorphElements(0, 1) + 4));
    // Entry 0 is the first one a mesh can have, so refusing it shows that an empty morph list is
    // handled by the count.
    EXPECT_FALSE(model->GetMorphEntry(1, 0, &morph)) << "the second mesh has no morphs";
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(model->GetFile(0, &bytes, &length));
    ASSERT_EQ(4, length);
    EXPECT_EQ('M', bytes[1]);

    EXPECT_EQ("test.tqm", std::string(model->GetName().GetData(), size_t(model->GetName().GetLength())))
        << "an unnamed object takes the file's name";
    model->Release();
}

TEST(ModelFile, LoadsFromAPathAndKeepsANameItHas)
{
    const std::string path = tqtest::TempFolder("model_path") + "/walk.tqm";
    ASSERT_TRUE(SaveModel(path, RichModel()));
    TQModelObject unnamed("");
    ASSERT_TRUE(unnamed.Load(path.c_str(), nullptr));
    // The name is the whole path as passed in, folder included, not just the file's own name.
    EXPECT_EQ(path, std::string(unnamed.GetName().GetData(), size_t(unnamed.GetName().GetLength())));
    TQModelObject named("Mine");
    ASSERT_TRUE(named.Load(path.c_str(), nullptr));
    EXPECT_EQ(0, strcmp("Mine", named.GetName().GetData()));
    // This object was loaded a moment ago. A load that fails, here because the file does not
    // exist, also drops the earlier content, while a null path is simply refused.
    EXPECT_FALSE(named.Load((path + ".missing").c_str(), nullptr));
    ExpectEmpty(named);
    EXPECT_FALSE(named.Load(nullptr, nullptr));
}

TEST(ModelFile, VersionsAndSignature)
{
    // Versions from 2 up load and 0 and 1 do not. The number is compared as unsigned: 0xFFFFFFFF
    // counts as a very high version, not as -1. The last case has a good version and a wrong
    // signature.
    struct Case {
        uint32_t signature;
        uint32_t version;
        bool loads;
    } cases[] = {
        {kModelSignature, 1, false},
        {kModelSignature, 0, false},
        {kModelSignature, 2, true},
        {kModelSignature, 3, true},
        {kModelSignature, 0xFFFFFFFFu, true},
        {0x646D5155u, 2, false},
    };
    for (const Case& c : cases) {
        Written w = WriteContent(RichModel());
        // The map gives the byte offset of each named field in the written content, so a test can
        // change one value without knowing the layout around it.
        Set32(w.content, w.at["signature"], c.signature);
        Set32(w.content, w.at["version"], c.version);
        TQModelObject model("");
        EXPECT_EQ(c.loads, LoadBytes(model, Container(w.content))) << c.version;
        if (!c.loads) ExpectEmpty(model);
    }
}

TEST(ModelFile, AbsentBlocksAreSkippedAndTheNextOneFollows)
{
    // No morphs and no files: their block sizes are 0; written as -5 the
    // mesh block is still read right after the structure block.
    Model m = RichModel();
    // The entries and the flags go together, so that neither mesh still claims to have morphs.
    for (Mesh& mesh : m.meshes) {
        mesh.morphs.clear();
        mesh.morphFlags = 0;
    }
    m.files.clear();
    // With the files gone a texture index of 0 would name no file and the loader would refuse the
    // model, so the material loses its texture as well.
    m.materials[0].texture = -1;
    for (int32_t size : {0, -5}) {
        Written w = WriteContent(m);
        ASSERT_EQ(0u, w.content[w.at["morphBytes"]]);
        Set32(w.content, w.at["morphBytes"], uint32_t(size));
        Set32(w.content, w.at["fileBytes"], uint32_t(size));
        TQModelObject model("");
        // Reading on by the size as stored would move back 5 bytes for -5. Loading at all shows
        // that a size of 0 or less counts as an absent block.
        ASSERT_TRUE(LoadBytes(model, Container(w.content))) << size;
        EXPECT_EQ(nullptr, model.GetMorphBlock());
        EXPECT_EQ(nullptr, model.GetFileBlock());
        EXPECT_FLOAT_EQ(1.0f, ModelLoad<float>(model.GetVertexData(1) + 60 * 0 + 0)) << "mesh 1, vertex 0, x";
    }
    // A model of nothing at all: a header and no blocks.
    TQModelObject empty("");
    // Load returns true because nothing in the file is wrong, yet IsLoaded stays false because
    // there is no block to hold. The two answers are not the same question.
    EXPECT_TRUE(LoadBytes(empty, WriteModel(Model())));
    EXPECT_FALSE(empty.IsLoaded());
}

TEST(ModelFile, FindsNamedDataByNameAndType)
{
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    // Records: 0 Camera, 1 Camera1, 2 Lights (type 1), 3 Other (4), 4 Five
    // (5), 5 Ambient (6), 6 Seven (7).
    struct ByName {
        const char* name;
        int32_t start;
        int32_t found;
    } names[] = {
        {"Camera", 0, 0}, {"camera", 0, 0}, {"CAMERA", -3, 0}, {"Camera", 1, -1}, {"camera1", 0, 1},
        {"Camer", 0, -1}, {"Ambient", 6, -1}, {"Seven", 6, 6}, {"Seven", 7, -1}, {"Seven", 100, -1},
        {"", 0, -1},      {nullptr, 0, -1},
    };
    for (const ByName& c : names) EXPECT_EQ(c.found, model->FindDataByName(c.name, c.start)) << (c.name ? c.name : "null");
    // The start record itself is part of the search, so type 0 from 1 gives 1. The result is the
    // record's index, not its type: type 6 is at 5.
    struct ByType {
        int32_t type;
        int32_t start;
        int32_t found;
    } types[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, -1}, {1, -1, 2}, {6, 0, 5}, {5, 0, 4}, {9, 0, -1}, {7, 7, -1}};
    for (const ByType& c : types) EXPECT_EQ(c.found, model->FindDataByType(c.type, c.start)) << c.type;
    model->Release();
    // An object that never loaded anything has no records, and both searches must cope with that.
    TQModelObject empty;
    EXPECT_EQ(-1, empty.FindDataByName("Camera", 0));
    EXPECT_EQ(-1, empty.FindDataByType(0, 0));
}

// Each field, damaged on its own, makes the loader refuse the whole file
// (and nothing crashes, leaks or reads outside a block).
TEST(ModelFile, RefusesEveryFieldPastItsBound)
{
    // Close to the largest int32_t, so multiplying it by a record size overflows 32 bits. A bound
    // computed that way could wrap to a small number and let the count through.
    const int32_t kHuge = 0x7FFFFFF0;
    // The bone indices of vertex 0 start at 24 + 4 (colour) + 8 (uv).
    const size_t kBones = 36;
    // plus is a byte offset within the field. Triangle indices are bounded by their part, not by
    // the mesh: the first part has 3 vertices, so an index of 3 is refused although the mesh has
    // 5. The second part has 4, so its last index may be 3 but not 4. Likewise a vertex may name
    // positions 0 to 2 of the three palette entries, which is why 3 and 0xFFFF are refused, and
    // why cutting the palette to 2 entries is refused too.
    struct Case {
        const char* field;
        size_t plus;
        uint32_t value;
    } cases[] = {
        {"materialCount", 0, uint32_t(-1)},        {"materialCount", 0, kHuge},
        {"objectCount", 0, kHuge},                 {"boneCount", 0, uint32_t(-2)},
        {"paletteCount", 0, 1000},                 {"animationCount", 0, kHuge},
        {"namedDataCount", 0, 1000},               {"meshCount", 0, 3},
        {"meshCount", 0, uint32_t(-1)},            {"fileCount", 0, 2},
        {"parameterCount", 0, 1},                  {"parameterCount", 0, uint32_t(-1)},
        {"parameterCount", 0, 65537},              {"structureBytes", 0, 100000},
        {"structureBytes", 0, 0},                  {"meshBytes", 0, 40},
        {"morphBytes", 0, uint32_t(-1)},           {"fileBytes", 0, 7},
        {"material0.nameLength", 0, uint32_t(-1)}, {"material1.nameLength", 0, kHuge},
        {"material0.texture", 0, 1},               {"object0.nameLength", 0, 100000},
        {"object0.partCount", 0, 1000},            {"object1.partCount", 0, uint32_t(-1)},
        {"part0.0.mesh", 0, 2},                    {"part0.0.mesh", 0, uint32_t(-1)},
        {"part0.0.material", 0, 2},                {"part0.0.vertexCount", 0, 2},
        {"part0.0.vertexCount", 0, uint32_t(-1)},  {"part0.1.vertexCount", 0, 5},
        {"part0.1.firstVertex", 0, 2},             {"part0.1.firstVertex", 0, uint32_t(-1)},
        {"part0.1.indexCount", 0, 6},              {"part0.1.indexCount", 0, uint32_t(-3)},
        {"part0.1.firstIndex", 0, 4},              {"part0.1.firstIndex", 0, uint32_t(-1)},
        {"part1.0.vertexCount", 0, 4},             {"bone0.nameLength", 0, kHuge},
        {"bone1.parent", 0, 3},                    {"palette0.entryCount", 0, 2},
        {"palette0.entryCount", 0, 100000},        {"palette0.entryCount", 0, uint32_t(-1)},
        {"palette0.1.entry", 0, 3},                {"animation0.nameLength", 0, uint32_t(-1)},
        {"animation0.boneTrackCount", 0, kHuge},   {"animation1.boneTrackCount", 0, uint32_t(-1)},
        {"animation0.visibilityTrackCount", 0, kHuge},{"animation1.parameterTrackCount", 0, uint32_t(-1)},
        {"bonetrack0.0.bone", 0, 3},               {"bonetrack0.1.bone", 0, uint32_t(-1)},
        {"bonetrack0.0.positionKeyCount", 0, kHuge},{"bonetrack0.0.rotationKeyCount", 0, uint32_t(-1)},
        {"bonetrack1.0.scaleKeyCount", 0, 3},      {"visibilitytrack0.0.object", 0, 2},
        {"visibilitytrack0.0.keyCount", 0, uint32_t(-1)}, {"parametertrack0.0.parameter", 0, 2},
        {"parametertrack1.0.keyCount", 0, 1000},   {"data0.nameLength", 0, 100000},
        {"data0.elementCount", 0, uint32_t(-1)},   {"data6.elementCount", 0, 3},
        {"mesh0.stride", 0, 56},                   {"mesh0.stride", 0, uint32_t(-60)},
        {"mesh0.vertexCount", 0, 1000},            {"mesh0.vertexCount", 0, uint32_t(-1)},
        {"mesh0.triangleCount", 0, 1000},          {"mesh1.triangleCount", 0, uint32_t(-1)},
        {"mesh0.palette", 0, 1},                   {"mesh0.palette", 0, uint32_t(-1)},
        {"mesh0.morphCount", 0, 100},              {"mesh0.morphCount", 0, uint32_t(-1)},
        {"mesh0.morphElementBytes", 0, 8},         {"mesh0.morphElementBytes", 0, uint32_t(-16)},
        {"morph0.0.elementCount", 0, 1000},        {"morph0.1.elementCount", 0, uint32_t(-1)},
        {"morph0.0.elements", 16, 2},              {"morph0.0.elements", 16, uint32_t(-1)},
        {"file0.byteLength", 0, 1000},             {"file0.byteLength", 0, uint32_t(-1)},
        {"mesh0.vertices", kBones, 3},             {"mesh0.vertices", 4 * 60 + kBones + 6, 0xFFFF},
        {"mesh0.indices", 2, 3},                   {"mesh0.indices", 6 * 2 - 2, 4},
        {"keptMeshBytes", 0, 10},                  {"keptMeshBytes", 0, 100000},
    };
    const Written good = WriteContent(RichModel());
    {
        // If the untouched file were refused, every case below would pass without testing its
        // field.
        TQModelObject model("");
        ASSERT_TRUE(LoadBytes(model, Container(good.content))) << "the undamaged file loads";
    }
    for (const Case& c : cases) {
        const std::string field = c.field;
        // A misspelt field name stops the test here with its name in the message, before at()
        // would throw.
        ASSERT_TRUE(good.at.count(field)) << field;
        // A fresh copy for each case, so that one change at a time is in the file.
        Bytes content = good.content;
        const size_t at = good.at.at(field) + c.plus;
        // Vertex bone indices and triangle indices are 16-bit.
        if (field == "mesh0.vertices" || field == "mesh0.indices")
            Set16(content, at, uint16_t(c.value));
        else
            Set32(content, at, c.value);
        TQModelObject model("");
        // Container computes its CRC over the changed content, so the closing check has nothing to
        // object to and the refusal has to come from the field.
        EXPECT_FALSE(LoadBytes(model, Container(content))) << field << " + " << c.plus << " = " << int32_t(c.value);
        // Some cases fail only after blocks were already read. None of that may stay behind in the
        // object.
        ExpectEmpty(model);
    }
}

TEST(ModelFile, KeepsWhatLiesInsideItsBounds)
{
    // Values at the edge of their bounds, and fields that do not count.
    struct Case {
        const char* field;
        uint32_t value;
    } cases[] = {
        {"material0.texture", uint32_t(-7)},  // no texture
        {"part0.0.material", uint32_t(-1)},   // no material
        {"bone0.parent", uint32_t(-9)},       // a root
        {"part0.0.firstVertex", 2},           // vertices 2..4 of 5
        {"palette0.1.entry", 0x12340001u},    // only the low 16 bits name a bone
        {"data3.elementCount", uint32_t(-1)}, // type 4 has no elements
    };
    const Written good = WriteContent(RichModel());
    for (const Case& c : cases) {
        Bytes content = good.content;
        Set32(content, good.at.at(c.field), c.value);
        TQModelObject model("");
        EXPECT_TRUE(LoadBytes(model, Container(content))) << c.field;
    }
}

TEST(ModelFile, TheClosingCheckCoversTheWholeContent)
{
    const Written w = WriteContent(RichModel());
    const Bytes good = Container(w.content);
    // The same object is used for the tries that follow, so the first refusal also has to clear a
    // model that was loaded.
    TQModelObject model("");
    ASSERT_TRUE(LoadBytes(model, good));

    // The data CRC (offset 12 of the container header) does not match.
    Bytes crc = good;
    // The content is whole and only the stored CRC is off by one bit, so the mismatch alone must
    // be enough.
    crc[12] ^= 0x01;
    EXPECT_FALSE(LoadBytes(model, crc));
    ExpectEmpty(model);

    // A container whose content differs from its CRC only in the trailer
    // after block 4, which the loader reads for the check alone.
    Bytes changed = w.content;
    changed.back() ^= 0x40;
    Bytes mixed = Container(changed);
    // Container gave the changed content a CRC that fits it. Putting back the four bytes of the
    // good file makes the two disagree, with the difference in the very last byte of the content.
    for (int32_t i = 0; i < 4; ++i) mixed[12 + i] = good[12 + i];
    EXPECT_FALSE(LoadBytes(model, mixed));

    // Every cut of the file is refused (the writer's closing empty block of
    // five bytes carries no data).
    for (size_t n = 0; n + 5 < good.size(); n += 7) {
        // Cuts at every seventh length, starting with an empty file, which covers the header, the
        // blocks and the trailer without trying each byte.
        Bytes cut(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(LoadBytes(model, cut)) << n;
    }
    // The same content stored plainly (no container) has no check to make.
    EXPECT_TRUE(LoadBytes(model, w.content));
    // Without a container no CRC can notice the loss, but the content ends six bytes early and the
    // loader still finds it too short.
    Bytes shortPlain(w.content.begin(), w.content.end() - 6);
    EXPECT_FALSE(LoadBytes(model, shortPlain));
}

TEST(ModelFile, RemapsEachSkinnedVertexOnce)
{
    // The palette maps positions 0, 1, 2 to bones 2, 1, 0; both parts of the
    // body share vertices 1 and 2 of the skinned mesh.
    TQModelObject* model = LoadedModel(RichModel());
    ASSERT_NE(nullptr, model);
    // The flags 0xF describe the vertex layout of the skinned mesh, which has strides of 60 bytes.
    const int32_t bones = ModelVertexBonesOffset(0xF);
    auto boneAt = [&](int32_t vertex, int32_t slot) {
        return ModelLoad<uint16_t>(model->GetVertexData(0) + vertex * 60 + bones + slot * 2);
    };
    // Before the remap the vertices hold palette positions: 0, 1, 2, 0, 1 in slot 0.
    for (int32_t v = 0; v < 5; ++v) EXPECT_EQ(v % 3, boneAt(v, 0));
    EXPECT_FALSE(model->AreBoneIndicesRemapped());
    model->RemapBoneIndices();
    EXPECT_TRUE(model->AreBoneIndicesRemapped());
    for (int32_t v = 0; v < 5; ++v) {
        SCOPED_TRACE(v);
        // The palette turns position p into bone 2 - p, and applying it twice gives p again.
        // Vertices 1 and 2 belong to both parts, so remapping them once per part would bring back
        // their old numbers. For vertex 4, position 1 becomes bone 1 in slot 0 and position 2
        // becomes bone 0 in slot 1.
        EXPECT_EQ(2 - v % 3, boneAt(v, 0));
        EXPECT_EQ(2 - (v + 1) % 3, boneAt(v, 1));
        // This slot holds position 0 in all five vertices, so a double remap would show as 0 in
        // any of them.
        EXPECT_EQ(2, boneAt(v, 2)) << "position 0 names bone 2";
    }
    // The flag set by the first call stops this one. Without that, vertex 0 would go from bone 2
    // back to 0.
    model->RemapBoneIndices();
    EXPECT_EQ(2, boneAt(0, 0)) << "a second call changes nothing";
    // The plain mesh has no bone indices: its bytes are untouched.
    EXPECT_FLOAT_EQ(1.0f, ModelLoad<float>(model->GetVertexData(1)));
    model->Release();
}

TEST(ModelFile, ReleasesItsBlocks)
{
    Model m = RichModel();
    // Keep the mesh table and the first mesh's data.
    m.keptMeshCount = 1;
    // The size counts from the start of the mesh block: the table of both meshes, five vertices of
    // 60 bytes and two triangles of 6. The table keeps its full length although only one mesh
    // stays.
    m.keptMeshBytes = 2 * kModelMeshBytes + 5 * 60 + 2 * 6;
    TQModelObject* model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    // The result is the number of meshes left. The first mesh's data must still be readable
    // afterwards, while the second mesh is now past the count and has no vertex data.
    EXPECT_EQ(1, model->ShrinkMeshBlock(false));
    EXPECT_EQ(1, model->GetMeshCount());
    EXPECT_EQ(m.keptMeshBytes, model->GetMeshBlockSize());
    // The kept count is used up by the call, which is why the same call again keeps nothing and
    // frees the whole block.
    EXPECT_EQ(0, model->GetKeptMeshCount());
    EXPECT_FLOAT_EQ(3.0f, ModelLoad<float>(model->GetVertexData(0) + 3 * 60));
    EXPECT_EQ(nullptr, model->GetVertexData(1));
    EXPECT_EQ(0, model->ShrinkMeshBlock(false)) << "nothing kept any more: the block goes";
    EXPECT_EQ(nullptr, model->GetMeshBlock());

    // The blocks go one by one. Losing the morphs and files leaves the structure block alone, as
    // the bone count further down shows; Unload then drops the rest.
    model->FreeMorphBlock();
    TQModelMorphEntry morph;
    EXPECT_FALSE(model->GetMorphEntry(0, 0, &morph));
    model->FreeFileBlock();
    EXPECT_EQ(0, model->GetFileCount());
    // With no files left the index is refused, so null may be passed for both results here.
    EXPECT_FALSE(model->GetFile(0, nullptr, nullptr));
    EXPECT_EQ(3, model->GetBoneCount());
    model->Unload();
    ExpectEmpty(*model);
    model->Release();

    // The kept size must cover the kept meshes' data and lie in the block.
    for (int32_t kept : {2 * kModelMeshBytes + 5 * 60, 100000}) {
        m.keptMeshBytes = kept;
        TQModelObject refused("");
        EXPECT_FALSE(LoadBytes(refused, WriteModel(m))) << kept;
    }
    // Keeping no mesh needs no more than the table, so this size loads. Shrinking then leaves zero
    // meshes.
    m.keptMeshBytes = 2 * kModelMeshBytes;
    m.keptMeshCount = 0;
    TQModelObject tableOnly("");
    ASSERT_TRUE(LoadBytes(tableOnly, WriteModel(m)));
    EXPECT_EQ(0, tableOnly.ShrinkMeshBlock(false));
}

TEST(ModelFile, RefusedBlockLeavesTheModelEmpty)
{
    const Bytes bytes = WriteModel(RichModel());
    // The model has four blocks: structure, meshes, morphs and files. With 0 to 3 allocations
    // granted a different one of them is the first to be refused, and the blocks read before it
    // must be given up again.
    for (int32_t granted = 0; granted < 4; ++granted) {
        AllocationsGranted allocations(granted);
        TQModelObject model("");
        EXPECT_FALSE(LoadBytes(model, bytes)) << granted;
        ExpectEmpty(model);
    }
    // Exactly four are enough, so the loader makes no further allocation of this kind beside its
    // blocks.
    AllocationsGranted allocations(4);
    TQModelObject model("");
    EXPECT_TRUE(LoadBytes(model, bytes)) << "one allocation per block";
}

TEST(ModelFile, DamagedBytesNeverCrashTheLoader)
{
    // Seeded single-byte changes anywhere in the content; whatever loads is
    // walked through its accessors.
    const Written w = WriteContent(RichModel());
    // The seed is fixed, so every run makes the same 600 changes and a failing round can be
    // repeated.
    uint32_t seed = 2024;
    for (int32_t round = 0; round < 600; ++round) {
        Bytes content = w.content;
        // Unsigned arithmetic wraps at 32 bits, which this generator needs. The place of the
        // change comes from the bits above the lowest eight, and the new byte is the top eight
        // bits.
        seed = seed * 1664525u + 1013904223u;
        const size_t at = (seed >> 8) % content.size();
        content[at] = uint8_t(seed >> 24);
        TQModelObject model("");
        // A refused file is a good outcome and ends the round. A file that loads may hold changed
        // names, keys or positions, but its indices and counts must still be in range.
        if (!LoadBytes(model, Container(content))) continue;
        // This writes through the bone indices and palette entries that were accepted, so a
        // position outside the palette would be used here.
        model.RemapBoneIndices();
        for (int32_t o = 0; o < model.GetObjectCount(); ++o) {
            TQModelObjectRecord object;
            ASSERT_TRUE(model.GetObjectRecord(o, &object));
            for (int32_t p = 0; p < object.partCount; ++p) {
                TQModelPartRecord part;
                TQModelMeshRecord mesh;
                ASSERT_TRUE(model.GetPartRecord(o, p, &part));
                ASSERT_TRUE(model.GetMeshRecord(part.mesh, &mesh));
                // The sum is taken in 64 bits, so two large values cannot wrap to a small one and
                // pass.
                ASSERT_LE(int64_t(part.firstVertex) + part.vertexCount, mesh.vertexCount);
            }
        }
    }
}
