// The render model: placement maths, materials and textures, the mesh
// view onto a model file's part (pose by morphs, skinning and a world
// matrix, normals, edges, clones), shape data totals.
#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <vector>

#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModel.h"
#include "render3d/TQRenderModelMesh.h"
#include "tests/render3d/ModelTestSupport.h"

using namespace modeltest;

namespace {

// Checks the render model from the bottom up: transforms, materials with their textures, meshes
// over a model part, and the shape and object totals built on them. The mesh tests write a small
// model, load it and pose it through the Posed helper, which owns the model, the instance and the
// mesh for the length of a test. Objects are reference counted and start without a reference, so a
// test that keeps a pointer acquires it and releases it at the end. Several expectations read the
// count directly to show who holds what.
const double kHalfPi = 1.57079632679489661923;

// Points are row vectors: the translation sits in row 3 and the fourth coordinate is taken as 1.
// With a translation of (0, 5, 0) the origin gives (0, 5, 0). The fourth column is not read, so
// this fits affine matrices only.
TQVector3Dbl Apply(const TQMatrix4Dbl& m, double x, double y, double z)
{
    return TQVector3Dbl(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                        x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                        x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
}

void ExpectNear(const TQVector3Dbl& expected, const TQVector3Dbl& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6) << what;
}

// The tolerance is wider than in ExpectNear because posed vectors are floats and not doubles.
void ExpectVector(float x, float y, float z, const TQVector3& v, const char* what)
{
    EXPECT_NEAR(x, v.x, 1e-5f) << what;
    EXPECT_NEAR(y, v.y, 1e-5f) << what;
    EXPECT_NEAR(z, v.z, 1e-5f) << what;
}

// A plain mesh of the given positions and triangles (normals (0, 0, 1)).
Mesh PlainMesh(const std::vector<std::array<float, 3>>& positions, const std::vector<uint16_t>& indices,
               uint32_t flags = 0)
{
    Mesh mesh;
    mesh.vertexFlags = flags;
    for (const auto& p : positions) {
        Vertex v;
        v.position[0] = p[0];
        v.position[1] = p[1];
        v.position[2] = p[2];
        AddVertex(mesh, v);
    }
    mesh.indices = indices;
    return mesh;
}

// A model of one object with one part over the whole mesh.
Model OnePartModel(const Mesh& mesh)
{
    Model m;
    m.meshes = {mesh};
    // The part uses mesh 0 with all its vertices and indices, and -1 gives it no material.
    m.objects = {Object{"Body", 1, {Part{0, mesh.vertexCount, 0, int32_t(mesh.indices.size()), 0, -1}}}};
    return m;
}

// The loaded model's instance, evaluated at the start of animation 0, and
// the mesh over object 0, part 0. Holds the references it makes.
struct Posed {
    // If the model does not load, all three pointers stay null, so a test must check mesh before
    // it uses it.
    explicit Posed(const Model& m)
    {
        model = LoadedModel(m);
        if (!model) return;
        model->RemapBoneIndices();
        instance = new TQModelInstance(model, "posed");
        // The new instance has no reference yet; this one belongs to the struct and is given back
        // in the destructor.
        instance->Acquire();
        instance->SetAnimation(0, -1.0f);
        // A step of zero length keeps the animation at its start, and Evaluate then works out the
        // pose that the mesh reads.
        instance->Advance(0.0f);
        instance->Evaluate();
        mesh = new TQRenderModelTQMMeshObject("Body Mesh0", instance, 0, 0);
        mesh->Acquire();
    }
    // Releases in the reverse order of creation, as the mesh uses the instance and the instance
    // uses the model. The null checks cover a model that failed to load.
    ~Posed()
    {
        if (mesh) mesh->Release();
        if (instance) instance->Release();
        if (model) model->Release();
    }
    TQModelObject* model = nullptr;
    TQModelInstance* instance = nullptr;
    TQRenderModelTQMMeshObject* mesh = nullptr;
};

} // namespace

TEST(RenderModelTransform, ScalesTurnsAndMovesInThatOrder)
{
    TQRenderModelTransform t;
    ExpectNear(TQVector3Dbl(1, 1, 1), Apply(t.local, 1, 1, 1), "identity at creation");
    t.scale = TQVector3Dbl(2, 2, 2);
    t.position = TQVector3Dbl(1, 0, 0);
    t.UpdateLocal();
    // 1 * 2 + 1 = 3 in x. Moving first would give (1 + 1) * 2 = 4.
    ExpectNear(TQVector3Dbl(3, 2, 2), Apply(t.local, 1, 1, 1), "scale, then move");

    TQRenderModelTransform turn;
    turn.rotation.y = kHalfPi;
    turn.UpdateLocal();
    ExpectNear(TQVector3Dbl(0, 0, -1), Apply(turn.local, 1, 0, 0), "about y");
    TQRenderModelTransform order;
    order.rotation = TQVector3Dbl(kHalfPi, kHalfPi, 0);
    order.UpdateLocal();
    // About y first: (0, 1, 0) stays, then about x it becomes (0, 0, 1).
    ExpectNear(TQVector3Dbl(0, 0, 1), Apply(order.local, 0, 1, 0), "y before x");
    // About y, (1, 0, 0) becomes (0, 0, -1), and about x that becomes (0, 1, 0). In the other
    // order the result would be (0, 0, -1).
    ExpectNear(TQVector3Dbl(0, 1, 0), Apply(order.local, 1, 0, 0), "x after y");

    TQRenderModelTransform parent;
    parent.position = TQVector3Dbl(0, 5, 0);
    parent.UpdateLocal();
    // The parent's world matrix is made before the child's, because the child builds on it.
    parent.UpdateWorld(nullptr);
    TQRenderModelTransform child;
    child.UpdateLocal();
    child.UpdateWorld(&parent);
    ExpectNear(TQVector3Dbl(0, 5, 0), Apply(child.world, 0, 0, 0), "local identity under a moved parent");
    // The inverse takes the world position (0, 5, 0) back to the child's origin, so the world
    // origin lands at (0, -5, 0).
    ExpectNear(TQVector3Dbl(0, -5, 0), Apply(child.inverseWorld, 0, 0, 0), "inverse world");
    t.UpdateWorld(nullptr);
    ExpectNear(TQVector3Dbl(3, 2, 2), Apply(t.world, 1, 1, 1), "without a parent world is local");

    TQRenderModelTransform same;
    same.scale = TQVector3Dbl(2, 2, 2);
    same.position = TQVector3Dbl(1, 0, 0);
    same.UpdateLocal();
    // Equal scale, rotation and position give equal fingerprints, although the two transforms are
    // separate objects.
    EXPECT_EQ(t.fingerprint, same.fingerprint);
    const uint32_t before = same.fingerprint;
    same.UpdateWorld(&parent);
    EXPECT_EQ(before, same.fingerprint) << "the world matrix is not fingerprinted";
    same.position.x = 2;
    same.UpdateLocal();
    EXPECT_NE(before, same.fingerprint);
    // The child went through UpdateLocal with identity values and the other transform did not, so
    // the constructor must already set the fingerprint that UpdateLocal would give.
    EXPECT_EQ(TQRenderModelTransform().fingerprint, child.fingerprint) << "identity fingerprint at creation";
}

TEST(RenderModelMaterial, DefaultsTransparencyAndClones)
{
    TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("m");
    material->Acquire();
    EXPECT_TRUE(material->IsLit());
    EXPECT_FALSE(material->IsTwoSided());
    EXPECT_FALSE(material->IsTransparent());
    EXPECT_EQ(kRenderAddressClamp, material->GetAddressU());
    EXPECT_EQ(kRenderAddressClamp, material->GetAddressV());
    EXPECT_EQ(kRenderModelDefaultBlendCode, material->GetBlendCode());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(1.0, material->GetColour()[i]);

    // The value 254.5 / 255 lies between two byte steps and still counts as transparent, so alpha
    // is not rounded to a byte before the test.
    struct AlphaCase {
        double alpha;
        bool transparent;
    } const alphas[] = {{254.0 / 255.0, true}, {1.0, false}, {254.5 / 255.0, true}};
    for (const AlphaCase& c : alphas) {
        material->colour[3] = c.alpha;
        // The colour field is written directly, so the transparency has to be worked out again by
        // hand.
        material->UpdateTransparency();
        EXPECT_EQ(c.transparent, material->IsTransparent()) << c.alpha * 255.0;
    }
    // Alpha goes back to opaque so that the transparency seen below can come only from the
    // texture.
    material->colour[3] = 1.0;

    // A 32-bit texture: opaque while every texel is, transparent with one
    // texel of alpha 254.
    TQBitmap* bitmap = new TQBitmap;
    ASSERT_TRUE(bitmap->Create(2, 2));
    for (int32_t i = 0; i < 4; ++i) bitmap->pixels[i] = 0xFF102030u;
    TQRenderModelBitmapTextureObject* texture = new TQRenderModelBitmapTextureObject(bitmap);
    material->SetTexture(texture);
    EXPECT_FALSE(material->IsTransparent());
    // The material holds the only reference; the test takes none of its own.
    EXPECT_EQ(1, texture->GetRefCount());
    // The texture reads the same bitmap and not a copy, so this write through the old pointer
    // shows up in GetPixel(1, 1, 0): row 1 * width 2 + column 1 is index 3.
    bitmap->pixels[3] = 0xFE102030u;
    // Setting the texture again makes the material look at the changed texels. It must not add a
    // second reference for the same texture, which the count of 2 with the clone confirms.
    material->SetTexture(texture);
    EXPECT_TRUE(material->IsTransparent());
    EXPECT_EQ(0xFE102030u, texture->GetPixel(1, 1, 0));
    EXPECT_EQ(0u, texture->GetPixel(2, 0, 0)) << "outside the image";
    EXPECT_EQ(0u, texture->GetPixel(-1, 0, 0));
    EXPECT_EQ(0u, texture->GetPixel(0, 0, 1)) << "a level the bitmap does not have";

    TQRenderModelMaterialObject* copy = material->Clone();
    copy->Acquire();
    EXPECT_EQ(texture, copy->GetTexture()) << "a clone shares the texture";
    EXPECT_EQ(2, texture->GetRefCount());
    EXPECT_TRUE(copy->IsTransparent());
    copy->Release();
    // The clone is gone, so this drops the last reference, and the texture pointer must not be
    // used after it.
    material->SetTexture(nullptr);
    EXPECT_FALSE(material->IsTransparent());
    material->Release();
}

TEST(RenderModelMesh, NormalsAndEdgesOfAPart)
{
    // A quad of two triangles (0, 1, 2) and (0, 2, 3) in the z = 0 plane.
    Posed quad(OnePartModel(PlainMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3})));
    ASSERT_NE(nullptr, quad.mesh);
    TQRenderModelTQMMeshObject& mesh = *quad.mesh;
    EXPECT_EQ(4, mesh.GetVertexCount());
    EXPECT_EQ(2, mesh.GetFaceCount());
    // Face normals come first, since the vertex normals are made from them.
    mesh.ComputeFaceNormals();
    ASSERT_EQ(2, mesh.faceNormals.GetCount());
    ExpectVector(0, 0, 1, mesh.faceNormals[0], "face normal");
    mesh.ComputeVertexNormals();
    ASSERT_EQ(4, mesh.vertexNormals.GetCount());
    // Vertex 0 lies in both triangles, whose normals are both (0, 0, 1).
    ExpectVector(0, 0, 1, mesh.vertexNormals[0], "two equal face normals count once");
    EXPECT_TRUE(mesh.vertexNormalsValid);

    mesh.BuildEdges();
    EXPECT_EQ(5, mesh.GetEdgeCount()) << "the shared diagonal is listed once";
    ASSERT_EQ(6, mesh.cornerEdges.GetCount());
    // A corner names the edge from itself to the next corner of its triangle. Corner 2 runs from
    // vertex 2 back to 0, and corner 3 runs from 0 to 2, so the direction does not matter.
    EXPECT_EQ(mesh.GetCornerEdge(2), mesh.GetCornerEdge(3)) << "both triangles' corners name the diagonal";
    const TQRenderModelMeshEdge* diagonal = mesh.GetEdge(mesh.GetCornerEdge(2));
    ASSERT_NE(nullptr, diagonal);
    // The first triangle walks the diagonal from 2 to 0, yet it is stored with the lower vertex
    // first.
    EXPECT_EQ(0, diagonal->vertex0);
    EXPECT_EQ(2, diagonal->vertex1);
    // Five edges have the indices 0 to 4, and one past the end answers null.
    EXPECT_EQ(nullptr, mesh.GetEdge(5));

    // Welding: a duplicate vertex at the place of vertex 0 shares its edges;
    // a degenerate triangle's collapsed edges never match.
    Posed welded(OnePartModel(PlainMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2, 3, 1, 2, 3, 4, 1})));
    ASSERT_NE(nullptr, welded.mesh);
    // Vertices 0, 3 and 4 share one place, so the three triangles have only three distinct edges.
    // The collapsed edge from 3 to 4 takes a fourth entry of its own, although its corner reports
    // no index.
    welded.mesh->BuildEdges();
    // (0,1) (1,2) (0,2), then (1,2) and (0,2) again, then (0,0) (0,1) (0,1).
    EXPECT_EQ(4, welded.mesh->GetEdgeCount());
    EXPECT_EQ(-1, welded.mesh->GetCornerEdge(6)) << "a degenerate edge has no index";
    // Corner 7 runs from vertex 4 to 1, which after welding is the same edge as 0 to 1.
    EXPECT_EQ(welded.mesh->GetCornerEdge(0), welded.mesh->GetCornerEdge(7));

    TQArray<TQVector3> positions, faceNormals;
    // The caller sizes the lists before Pose, here to four vertices and two faces, and passes null
    // for what it does not want.
    ASSERT_TRUE(positions.SetSize(4));
    ASSERT_TRUE(faceNormals.SetSize(2));
    mesh.Pose(&positions, nullptr, nullptr, nullptr, &faceNormals, nullptr);
    ExpectVector(0, 0, 1, faceNormals[1], "the posed face normal");
}

TEST(RenderModelMesh, MaterialsListAndClones)
{
    Posed part(OnePartModel(PlainMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2})));
    ASSERT_NE(nullptr, part.mesh);
    TQRenderModelTQMMeshObject& mesh = *part.mesh;
    TQRenderModelTextureMaterialObject* a = new TQRenderModelTextureMaterialObject("a");
    TQRenderModelTextureMaterialObject* b = new TQRenderModelTextureMaterialObject("b");
    // A null material is refused and takes no place in the list, so the next one still gets index
    // 0.
    EXPECT_EQ(-1, mesh.AddMaterial(nullptr));
    EXPECT_EQ(0, mesh.AddMaterial(a));
    EXPECT_EQ(1, mesh.AddMaterial(b));
    // Setting past the end grows the list from 2 to 6 entries and leaves null in places 2 to 4.
    mesh.SetMaterial(5, a);
    EXPECT_EQ(6, mesh.GetMaterialCount());
    for (int32_t i = 2; i < 5; ++i) EXPECT_EQ(nullptr, mesh.GetMaterial(i)) << i;
    EXPECT_EQ(a, mesh.GetMaterial(5));
    EXPECT_EQ(nullptr, mesh.GetMaterial(6));
    EXPECT_EQ(nullptr, mesh.GetMaterial(-1));
    EXPECT_FALSE(mesh.IsTwoSided());
    b->twoSided = true;
    b->colour[3] = 0.5;
    b->UpdateTransparency();
    // One material is enough to decide for the mesh: a is still one-sided and opaque, and only b
    // changed.
    EXPECT_TRUE(mesh.IsTwoSided());
    EXPECT_TRUE(mesh.IsTransparent());
    // Fills a derived list so that the clone below has something to copy.
    mesh.ComputeFaceNormals();

    // Material a sits at places 0 and 5, and each place holds its own reference. A shallow clone
    // adds two more, making 4.
    EXPECT_EQ(2, a->GetRefCount());
    TQRenderModelMeshObject* shallow = mesh.Clone(false);
    ASSERT_NE(nullptr, shallow);
    shallow->Acquire();
    EXPECT_EQ(4, a->GetRefCount()) << "a shallow clone shares the materials";
    EXPECT_EQ(a, shallow->GetMaterial(0));
    EXPECT_EQ(nullptr, shallow->GetMaterial(2));
    EXPECT_EQ(1, shallow->faceNormals.GetCount()) << "derived lists are copied";
    EXPECT_EQ(3, shallow->GetVertexCount());
    TQRenderModelMeshObject* deep = mesh.Clone(true);
    ASSERT_NE(nullptr, deep);
    deep->Acquire();
    // Sharing would have raised the count to 6.
    EXPECT_EQ(4, a->GetRefCount()) << "a deep clone makes its own materials";
    ASSERT_NE(nullptr, deep->GetMaterial(1));
    EXPECT_NE(b, deep->GetMaterial(1));
    EXPECT_TRUE(deep->GetMaterial(1)->IsTwoSided());
    TQRenderModelTQMMeshObject* deepTqm = static_cast<TQRenderModelTQMMeshObject*>(deep);
    EXPECT_NE(part.instance, deepTqm->GetInstance()) << "over a clone of the instance";
    // The deep clone poses on its own, but the loaded model stays shared between the two
    // instances.
    EXPECT_EQ(part.model, deepTqm->GetInstance()->GetModel());
    deep->Release();
    shallow->Release();

    TQRenderModelTQMMeshObject empty("empty", nullptr, 0, 0);
    EXPECT_EQ(0, empty.GetVertexCount());
    EXPECT_EQ(0, empty.GetFaceCount());
    EXPECT_EQ(0, empty.GetColourCount());
    TQArray<TQVector3> positions;
    ASSERT_TRUE(positions.SetSize(1));
    // A value that no pose of this mesh would give, so it shows whether Pose wrote to the list.
    positions[0] = TQVector3(7, 7, 7);
    empty.Pose(&positions, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectVector(7, 7, 7, positions[0], "a mesh without an instance poses nothing");
}

TEST(RenderModelMesh, PosesByMorphSkinAndWorld)
{
    Model m;
    m.bones = {Bone{"Root", -1, {0, 0, 0}, {0, 0, 0}}};
    m.palettes = {{0}};
    m.parameterCount = 2;
    Animation idle;
    idle.name = "Idle";
    BoneTrack track;
    track.bone = 0;
    // The bone rests at the origin and its only key puts it at (0, 5, 0), so full weight lifts a
    // vertex by 5.
    track.positions = {Vec3Key{0, {0, 5, 0}, {}, {}}};
    track.rotations = {QuatKey{0, {0, 0, 0, 1}, {}, {}}};
    track.scales = {Vec3Key{0, {1, 1, 1}, {}, {}}};
    idle.boneTracks = {track};
    idle.parameterTracks = {ParameterTrack{0, {FloatKey{0, 1, 0, 0}}}, ParameterTrack{1, {FloatKey{0, 1, 0, 0}}}};
    m.animations = {idle};

    // Vertex 0 is moved by the bone (up 5), vertex 1 by no bone at all,
    // vertex 2 half by the bone; vertex 3 is morphed, not skinned.
    Mesh mesh;
    mesh.vertexFlags = kModelVertexNormals | kModelVertexColour | kModelVertexBones;
    const float weights[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0, 0, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        Vertex v;
        v.position[0] = float(i + 1);
        v.colour = 0x80112233u;  // stored red in the low byte
        for (int32_t w = 0; w < 4; ++w) v.weights[w] = weights[i][w];
        AddVertex(mesh, v);
    }
    mesh.indices = {0, 1, 2, 1, 2, 3};
    mesh.morphFlags = kModelMorphPosition;
    // One element is a 32-bit parameter index followed by three floats, 16 bytes in all.
    mesh.morphElementBytes = 16;
    // Entries 0 to 2 keep their base values (one element); entry 3 has
    // deltas (1, 0, 0) and (3, 0, 0) on parameters 0 and 1, both 1.
    for (int32_t k = 0; k < 3; ++k) {
        MorphEntry e;
        e.elementCount = 1;
        // The leading 0 is written as a float, but its bits are the same as those of the integer
        // 0. The value k + 1 repeats the x that the vertex already has, so the morph leaves it in
        // place.
        e.elements = Floats({0, float(k + 1), 0, 0});
        mesh.morphs.push_back(e);
    }
    MorphEntry e;
    // The first element is the base position (4, 0, 0); each of the next two holds a parameter
    // index and the delta that belongs to it.
    e.elementCount = 3;
    Out o;
    o.I32(0);
    o.F32(4);
    o.F32(0);
    o.F32(0);
    o.I32(0);
    o.F32(1);
    o.F32(0);
    o.F32(0);
    o.I32(1);
    o.F32(3);
    o.F32(0);
    o.F32(0);
    e.elements = o.bytes;
    mesh.morphs.push_back(e);
    // Built only to borrow the mesh and the one-part object; bones, palettes and animations come
    // from m.
    const Model one = OnePartModel(mesh);
    m.meshes = one.meshes;
    m.objects = one.objects;
    Posed posed(m);
    ASSERT_NE(nullptr, posed.mesh);
    EXPECT_TRUE(posed.mesh->IsMorphingPositions());
    EXPECT_FALSE(posed.mesh->IsMorphingColours());
    EXPECT_EQ(0xFF332211u & 0x00FFFFFFu, posed.mesh->GetVertexColour(0) & 0x00FFFFFFu)
        << "red moves from the low byte to bits 16 to 23";
    // 0x80112233 becomes 0x80332211: the bytes 0x11 and 0x33 change places, while green and alpha
    // stay.
    EXPECT_EQ(0x80332211u, posed.mesh->GetVertexColour(0));

    TQRenderModelMeshData data(posed.mesh);
    data.Update();
    ASSERT_EQ(4, data.positions.GetCount());
    ExpectVector(1, 5, 0, data.positions[0], "skinned by the bone");
    ExpectVector(2, 0, 0, data.positions[1], "no weight: the bind position, not the origin");
    // 0.5 * (3, 5, 0) is (1.5, 2.5, 0). The missing half is not filled up from the bind position,
    // which would give x = 3.
    ExpectVector(1.5f, 2.5f, 0, data.positions[2], "half weight: the sum starts from 0");
    // The deltas are averaged over the two active parameters and not summed: 4 + (1 + 3) / 2 = 6,
    // where a sum would give 8.
    ExpectVector(6, 0, 0, data.positions[3], "morph: base + (1 + 3) / 2");
    ExpectVector(0, 0, 1, data.normals[1], "an unweighted normal stays too");
    ExpectVector(0, 0, 0.5f, data.normals[2], "a skinned normal is not normalized again");
    ASSERT_EQ(2, data.faceNormals.GetCount());
    EXPECT_EQ(0, data.colours.GetCount()) << "colours that do not vary by pose are read from the mesh";
    TQColorDbl colour;
    data.GetCornerColour(0, &colour);
    // Colour channels are the byte times 256, so 0x33 gives 51 * 256 = 13056, while alpha is
    // scaled to the range 0 to 1.
    EXPECT_EQ(0x33 * 256.0, colour.r);
    EXPECT_EQ(0x22 * 256.0, colour.g);
    EXPECT_EQ(0x11 * 256.0, colour.b);
    EXPECT_NEAR(128.0 / 255.0, colour.a, 1e-12);

    TQMatrix4Dbl world;
    world.SetTranslation(TQVector3Dbl(0, 0, -3));
    // Posing again starts from the mesh and not from the last result, so the bone's lift of 5 is
    // not applied twice.
    data.Pose(&world);
    ExpectVector(1, 5, -3, data.positions[0], "world after skinning");
    ExpectVector(0, 0, 1, data.normals[1], "normals take no translation");

    // Without colours the corner is white.
    Posed plain(OnePartModel(PlainMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2})));
    ASSERT_NE(nullptr, plain.mesh);
    EXPECT_EQ(0, plain.mesh->GetColourCount());
    EXPECT_EQ(-1, plain.mesh->GetCornerColourIndex(0));
    // An index of -1 means that the mesh has no such list of its own.
    EXPECT_EQ(-1, plain.mesh->GetCornerNormalIndex(0));
    TQRenderModelMeshData white(plain.mesh);
    white.Update();
    white.GetCornerColour(1, &colour);
    // White on the same scale is 255 * 256 = 65280.
    EXPECT_EQ(65280.0, colour.r);
    EXPECT_EQ(65280.0, colour.b);
    EXPECT_EQ(1.0, colour.a);
}

TEST(RenderModelShape, TotalsAddUpThroughShapeAndObject)
{
    Model m;
    for (int32_t n : {10, 20, 30}) {
        std::vector<std::array<float, 3>> positions;
        // The points lie on one line, so the triangles have no area; only the counts matter in
        // this test.
        for (int32_t i = 0; i < n; ++i) positions.push_back({float(i), 0, 0});
        m.meshes.push_back(PlainMesh(positions, {0, 1, 2}));
    }
    m.objects = {Object{"Three", 1, {Part{0, 10, 0, 3, 0, -1}, Part{1, 20, 0, 3, 0, -1}, Part{2, 30, 0, 3, 0, -1}}}};
    TQModelObject* model = LoadedModel(m);
    ASSERT_NE(nullptr, model);
    TQModelInstance* instance = new TQModelInstance(model, "three");
    instance->Acquire();
    TQRenderModelShapeObject* shape = new TQRenderModelShapeObject("Three");
    // Index -1 appends, so mesh p covers part p.
    for (int32_t p = 0; p < 3; ++p) shape->meshes.SetAtGrow(-1, new TQRenderModelTQMMeshObject("m", instance, 0, p));
    TQRenderModelShapeData* data = new TQRenderModelShapeData("Three", shape);
    data->Build();
    // 10 + 20 + 30 vertices, and one triangle for each part.
    EXPECT_EQ(60, data->vertexTotal);
    EXPECT_EQ(60, data->normalTotal);
    EXPECT_EQ(3, data->faceTotal);
    ASSERT_EQ(3, data->meshData.GetCount());
    EXPECT_EQ(30, data->meshData[2]->positions.GetCount());
    // With the maximum below the minimum, the first point is sure to set both ends.
    for (int32_t i = 0; i < 4; ++i) EXPECT_LT(data->boxMax[i], data->boxMin[i]) << "the box starts empty";
    data->GrowScreenBox(TQVector4(2, 3, 0.5f, 1));
    data->GrowScreenBox(TQVector4(-1, 4, 0.25f, 1));
    // The box takes each axis by itself: the lowest x and z and the highest y all come from the
    // second point here, while the highest x is still 2.
    EXPECT_EQ(-1.0f, data->boxMin[0]);
    EXPECT_EQ(4.0f, data->boxMax[1]);
    EXPECT_EQ(0.25f, data->boxMin[2]);

    TQRenderModelObject* object = new TQRenderModelObject("Three");
    object->Acquire();
    EXPECT_EQ(-1, object->drawRanges[2]);
    // The test holds no reference to the shape data, so from here on it lives through the object.
    ASSERT_TRUE(object->AddShapeData(data));
    EXPECT_EQ(60, object->vertexTotal);
    // The face order has one entry for each face of all shape data, so it grows from 3 to 6 with
    // the second one.
    EXPECT_EQ(3, object->faceOrder.GetCount());
    // Both shape data refer to the same shape, yet its vertices count once for each: 60 + 60 =
    // 120.
    TQRenderModelShapeData* second = new TQRenderModelShapeData("Second", shape);
    second->Build();
    ASSERT_TRUE(object->AddShapeData(second));
    EXPECT_EQ(second, object->shapeData[0]) << "new shape data goes to the front";
    EXPECT_EQ(120, object->vertexTotal);
    EXPECT_EQ(6, object->faceOrder.GetCount());
    object->Clear();
    EXPECT_EQ(0, object->shapeData.GetCount());
    EXPECT_EQ(0, object->faceOrder.GetCount());
    object->Release();
    instance->Release();
    model->Release();
}
