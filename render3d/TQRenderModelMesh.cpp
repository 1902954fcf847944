// Mesh objects: the material list, the derived geometry and the view onto
// a model file's part.
#include "render3d/TQRenderModelMesh.h"

#include <math.h>

#include <new>

#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "render3d/TQRenderModel.h"

namespace {

// Shortest cross product that still gives a direction in the stored geometry, and also the
// distance within which ComputeVertexNormals treats two face normals as one.
const float kNormalEpsilon = 0.0001f;
// The threshold for posing, where lengths are computed in double precision, so much smaller faces
// keep a normal than under kNormalEpsilon.
const double kPoseEpsilon = 1e-6;

// Crosses the edge p0 to p1 with the edge p1 to p2; the length is twice the triangle's area and
// the sign follows the corner order. Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and
// (-1,1,0) and the result (0,0,1).
TQVector3 CrossOfCorners(const TQVector3& p0, const TQVector3& p1, const TQVector3& p2)
{
    const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const float bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
    return TQVector3(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

TQVector3 NormalizedOrZero(const TQVector3& v)
{
    const float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length also ends in the zero vector rather
    // than in a division. A right triangle with legs of 0.005 has a cross product of length
    // 0.000025 and so gets no normal here.
    if (!(length >= kNormalEpsilon)) return TQVector3();
    return TQVector3(v.x / length, v.y / length, v.z / length);
}

TQVector3 NormalizedOrZeroDbl(double x, double y, double z)
{
    const double length = sqrt(x * x + y * y + z * z);
    if (!(length >= kPoseEpsilon)) return TQVector3();
    return TQVector3(float(x / length), float(y / length), float(z / length));
}

// v x M with the translation (point) or without it (direction), in single
// precision.
TQVector3 TransformFloat(const TQVector3& v, const float m[4][4], bool point)
{
    // Vectors are rows multiplied from the left, so each result component runs down a column of m
    // and the translation sits in row 3.
    TQVector3 r(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    if (point) {
        r.x += m[3][0];
        r.y += m[3][1];
        r.z += m[3][2];
    }
    return r;
}

void ToFloat(const TQMatrix4Dbl& source, float out[4][4])
{
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) out[i][j] = float(source.m[i][j]);
}

// Stored colours have red in the low byte; the render model's are ARGB.
uint32_t SwapRedBlue(uint32_t c)
{
    // Alpha and green stay in place while the outer two colour bytes trade places: 0x80112233
    // becomes 0x80332211.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

} // namespace

// ---------------------------------------------------------------------------
// Base

TQRenderModelMeshObject::TQRenderModelMeshObject(const char* name) : TQObject(name), vertexNormalsValid(false) {}

TQRenderModelMeshObject::~TQRenderModelMeshObject()
{
    materials.Clear();
}

void TQRenderModelMeshObject::ClearMaterials()
{
    materials.Clear();
}

int32_t TQRenderModelMeshObject::GetMaterialCount()
{
    return materials.GetCount();
}

TQRenderModelMaterialObject* TQRenderModelMeshObject::GetMaterial(int32_t index)
{
    // Null means either an index outside the list or an empty slot, so callers have to test the
    // result in both cases.
    return index >= 0 && index < materials.GetCount() ? materials[index] : nullptr;
}

void TQRenderModelMeshObject::SetMaterial(int32_t index, TQRenderModelMaterialObject* material)
{
    if (!material) return;
    materials.SetAtGrow(index, material);
}

// Returns the slot the material went into, or -1 for a null material or a list that could not
// grow.
int32_t TQRenderModelMeshObject::AddMaterial(TQRenderModelMaterialObject* material)
{
    if (!material) return -1;
    const int32_t index = materials.GetCount();
    return materials.SetAtGrow(index, material) ? index : -1;
}

// One two-sided layer makes the whole mesh two-sided. The null test is needed because slots can be
// empty: CopyTo, for one, skips missing materials but keeps their positions.
bool TQRenderModelMeshObject::IsTwoSided()
{
    for (int32_t i = 0; i < materials.GetCount(); ++i)
        if (materials[i] && materials[i]->IsTwoSided()) return true;
    return false;
}

bool TQRenderModelMeshObject::IsTransparent()
{
    for (int32_t i = 0; i < materials.GetCount(); ++i)
        if (materials[i] && materials[i]->IsTransparent()) return true;
    return false;
}

int32_t TQRenderModelMeshObject::GetCornerEdge(int32_t corner)
{
    // Corners are numbered 3 * face + 0..2. The answer is -1 outside the table, which includes the
    // time before BuildEdges has filled it, and also for a corner whose edge has no length.
    return corner >= 0 && corner < cornerEdges.GetCount() ? cornerEdges[corner] : -1;
}

int32_t TQRenderModelMeshObject::GetEdgeCount()
{
    return edges.GetCount();
}

const TQRenderModelMeshEdge* TQRenderModelMeshObject::GetEdge(int32_t i)
{
    // The pointer goes into the edge array itself, so it must not be kept across BuildEdges or a
    // CopyTo into this mesh, which both replace the contents.
    return i >= 0 && i < edges.GetCount() ? &edges[i] : nullptr;
}

// Works on the stored vertices, not on a pose. A face without area gets the zero vector, so a
// reader cannot count on unit length. ComputeVertexNormals reads the result, so this has to run
// first.
void TQRenderModelMeshObject::ComputeFaceNormals()
{
    const int32_t faces = GetFaceCount();
    if (!faceNormals.SetSize(faces)) return;
    for (int32_t f = 0; f < faces; ++f) {
        const TQVector3 p0 = GetVertexPosition(GetCornerVertex(3 * f));
        const TQVector3 p1 = GetVertexPosition(GetCornerVertex(3 * f + 1));
        const TQVector3 p2 = GetVertexPosition(GetCornerVertex(3 * f + 2));
        faceNormals[f] = NormalizedOrZero(CrossOfCorners(p0, p1, p2));
    }
}

// Gives each vertex the normalised sum of the distinct normals of its faces. It lists the faces
// per vertex in one flat array, then merges equal normals vertex by vertex.
void TQRenderModelMeshObject::ComputeVertexNormals()
{
    const int32_t vertices = GetVertexCount();
    if (!vertexNormals.SetSize(vertices)) return;
    int32_t faces = GetFaceCount();
    // Without computed face normals this becomes 0, and every vertex normal stays the zero vector.
    if (faces > faceNormals.GetCount()) faces = faceNormals.GetCount();
    for (int32_t v = 0; v < vertices; ++v) vertexNormals[v] = TQVector3();
    // The faces at each vertex, in face order: counted, then placed.
    TQArray<int32_t> start, at;
    // The faces of vertex v will occupy at[start[v]] up to, but not including, at[start[v + 1]];
    // the extra entry closes the last vertex's range.
    if (!start.SetSize(vertices + 1) || !at.SetSize(3 * faces)) return;
    for (int32_t v = 0; v <= vertices; ++v) start[v] = 0;
    for (int32_t corner = 0; corner < 3 * faces; ++corner) {
        const int32_t v = GetCornerVertex(corner);
        // Counting one slot higher lets the running sum turn counts into starts. Faces (0,1,2) and
        // (0,2,3) count 2, 1, 2, 1 and give starts 0, 2, 3, 5, 6, so vertex 2 finds faces 0 and 1
        // in at[3] and at[4].
        if (v >= 0 && v < vertices) ++start[v + 1];
    }
    for (int32_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
    TQArray<int32_t> fill;
    // Placing the faces advances a cursor per vertex, so it works on a copy; start must keep the
    // range limits for the loop below.
    if (!fill.Copy(start)) return;
    for (int32_t corner = 0; corner < 3 * faces; ++corner) {
        const int32_t v = GetCornerVertex(corner);
        if (v >= 0 && v < vertices) at[fill[v]++] = corner / 3;
    }
    TQArray<TQVector3> distinct;
    for (int32_t v = 0; v < vertices; ++v) {
        distinct.SetSize(0);
        for (int32_t k = start[v]; k < start[v + 1]; ++k) {
            const TQVector3& n = faceNormals[at[k]];
            bool known = false;
            // Coplanar triangles count once, so the way a flat side is split does not tilt the
            // normal. At a cube corner where one side contributes two triangles, the sum is
            // (1,1,1) and not (2,1,1).
            for (int32_t j = 0; j < distinct.GetCount() && !known; ++j) known = distinct[j].IsNear(n, kNormalEpsilon);
            if (!known) distinct.Add(n);
        }
        TQVector3 sum;
        for (int32_t j = 0; j < distinct.GetCount(); ++j) {
            sum.x += distinct[j].x;
            sum.y += distinct[j].y;
            sum.z += distinct[j].z;
        }
        // Normals that cancel, such as (0,0,1) and (0,0,-1), leave the zero vector.
        vertexNormals[v] = NormalizedOrZero(sum);
    }
    // Set only after the last normal is written; the early returns above leave the flag as it was.
    vertexNormalsValid = true;
}

// Builds the list of distinct edges and, for each face corner, the index of the edge that starts
// there. Edges are matched by position rather than by vertex index, so faces that meet at
// duplicated vertices still share an edge.
void TQRenderModelMeshObject::BuildEdges()
{
    edges.Clear();
    cornerEdges.Clear();
    const int32_t vertices = GetVertexCount();
    TQArray<int32_t> weld;
    TQArray<TQVector3> distinct;
    if (!weld.SetSize(vertices)) return;
    // Vertices at one position get one number, in order of first appearance: positions A, B, A, C
    // give 0, 1, 0, 2. The edges store these numbers, not indexes into the mesh's vertices.
    for (int32_t v = 0; v < vertices; ++v) weld[v] = distinct.AddUnique(GetVertexPosition(v));
    const int32_t faces = GetFaceCount();
    const auto welded = [&](int32_t corner) {
        const int32_t v = GetCornerVertex(corner);
        return v >= 0 && v < weld.GetCount() ? weld[v] : -1;
    };
    // The smaller number goes first, because neighbouring faces usually run along a shared edge in
    // opposite directions: 2 to 5 and 5 to 2 both become (2, 5). The modulo closes the triangle
    // from corner 2 back to corner 0.
    const auto key = [&](int32_t f, int32_t c) {
        const int32_t a = welded(3 * f + c), b = welded(3 * f + (c + 1) % 3);
        return a < b ? TQRenderModelMeshEdge(a, b) : TQRenderModelMeshEdge(b, a);
    };
    for (int32_t f = 0; f < faces; ++f)
        for (int32_t c = 0; c < 3; ++c) edges.AddUnique(key(f, c));
    for (int32_t f = 0; f < faces; ++f) {
        for (int32_t c = 0; c < 3; ++c) {
            const TQRenderModelMeshEdge k = key(f, c);
            int32_t found = -1;
            // The key is ordered, so this fails only when both ends are the same welded position;
            // such a corner is recorded with -1.
            if (k.vertex0 < k.vertex1) {
                for (int32_t e = 0; e < edges.GetCount() && found < 0; ++e)
                    if (edges[e].vertex0 == k.vertex0 && edges[e].vertex1 == k.vertex1) found = e;
            }
            // An entry is added even when nothing was found, since its place in the array is the
            // corner number 3 * f + c that GetCornerEdge looks up.
            cornerEdges.Add(found);
        }
    }
}

void TQRenderModelMeshObject::CopyTo(TQRenderModelMeshObject* other, bool deep)
{
    // Copying onto itself has to stop here, because clearing the target's materials would empty
    // the source list too.
    if (!other || other == this) return;
    // The derived geometry and its valid flag travel together, so the copy need not compute them
    // again.
    other->vertexNormals.Copy(vertexNormals);
    other->faceNormals.Copy(faceNormals);
    other->edges.Copy(edges);
    other->cornerEdges.Copy(cornerEdges);
    other->vertexNormalsValid = vertexNormalsValid;
    other->materials.Clear();
    if (!other->materials.SetSize(materials.GetCount())) return;
    for (int32_t i = 0; i < materials.GetCount(); ++i) {
        TQRenderModelMaterialObject* material = materials[i];
        if (!material) continue;
        // A deep copy gets materials of its own that can be changed separately; a shallow one
        // shares them, and a change shows in both meshes. A missing material keeps its slot empty,
        // so layer numbers stay the same.
        other->materials.SetAt(i, deep ? material->Clone() : material);
    }
}

// ---------------------------------------------------------------------------
// A part of a model file

TQRenderModelTQMMeshObject::TQRenderModelTQMMeshObject(const char* name, TQModelInstance* instance, int32_t object,
                                                       int32_t part)
    : TQRenderModelMeshObject(name),
      instance_(instance),
      model_(nullptr),
      object_(object),
      part_(part),
      meshIndex_(-1),
      mesh_(),
      vertexCount_(0),
      faceCount_(0),
      firstVertex_(0),
      firstIndex_(0),
      vertices_(nullptr),
      triangles_(nullptr)
{
    if (!instance_) return;
    // This is the only reference the mesh takes. The model and the data pointers below are
    // borrowed through the instance, and the destructor gives back just this one.
    instance_->Acquire();
    model_ = instance_->GetModel();
    TQModelPartRecord record;
    if (!model_ || !model_->GetPartRecord(object, part, &record) || !model_->GetMeshRecord(record.mesh, &mesh_)) {
        // The record is reset because its vertex flags are read by the count and index getters
        // even when there is no data.
        mesh_ = TQModelMeshRecord();
        return;
    }
    vertices_ = model_->GetVertexData(record.mesh);
    triangles_ = model_->GetTriangleData(record.mesh);
    // Either both data pointers are kept or neither. The counts are still 0 at this point, so a
    // part that fails here behaves as an empty mesh.
    if (!vertices_ || !triangles_ || record.vertexCount < 0 || record.indexCount < 0) {
        vertices_ = triangles_ = nullptr;
        return;
    }
    meshIndex_ = record.mesh;
    vertexCount_ = record.vertexCount;
    // Indexes left over after the last full triangle are dropped: 7 indexes make 2 faces with
    // corners 0 to 5.
    faceCount_ = record.indexCount / 3;
    firstVertex_ = record.firstVertex;
    firstIndex_ = record.firstIndex;
}

TQRenderModelTQMMeshObject::~TQRenderModelTQMMeshObject()
{
    if (instance_) instance_->Release();
}

// The new mesh views the same part through a cloned instance, so it does not pose through this
// one's. Null comes back when the instance or the mesh cannot be created.
TQRenderModelMeshObject* TQRenderModelTQMMeshObject::Clone(bool deep)
{
    TQModelInstance* copy = instance_ ? instance_->Clone() : nullptr;
    if (instance_ && !copy) return nullptr;
    TQRenderModelTQMMeshObject* mesh = new (std::nothrow) TQRenderModelTQMMeshObject(nullptr, copy, object_, part_);
    if (!mesh) {
        if (copy) {
            // The failed constructor never took its reference to the cloned instance, so taking
            // one and giving it back lets the instance go.
            copy->Acquire();
            copy->Release();
        }
        return nullptr;
    }
    mesh->SetName(GetName());
    CopyTo(mesh, deep);
    return mesh;
}

// Finds a vertex by its index within the part. A record holds the position at byte 0, the normal
// at 12, then the colour if present, the texture coordinates if present, and the bone data if
// present; every offset in this class follows that order.
const uint8_t* TQRenderModelTQMMeshObject::VertexRecord(int32_t i) const
{
    if (!vertices_ || i < 0 || i >= vertexCount_) return nullptr;
    // The sum is widened first so that a large mesh does not overflow 32 bits. With a first vertex
    // of 100 and a stride of 36, vertex 5 starts at byte 3780.
    return vertices_ + (int64_t(firstVertex_) + i) * mesh_.stride;
}

TQVector3 TQRenderModelTQMMeshObject::GetVertexPosition(int32_t i)
{
    const uint8_t* v = VertexRecord(i);
    return v ? ModelLoad<TQVector3>(v) : TQVector3();
}

TQVector3 TQRenderModelTQMMeshObject::GetVertexNormal(int32_t i)
{
    const uint8_t* v = VertexRecord(i);
    // The normal's place is always reserved, as the colour offset of 24 shows.
    // GetCornerNormalIndex is what tells whether the file flags normals as present.
    return v ? ModelLoad<TQVector3>(v + 12) : TQVector3();
}

int32_t TQRenderModelTQMMeshObject::GetColourCount()
{
    return (mesh_.vertexFlags & kModelVertexColour) ? vertexCount_ : 0;
}

uint32_t TQRenderModelTQMMeshObject::GetVertexColour(int32_t i)
{
    const uint8_t* v = VertexRecord(i);
    if (!v || !(mesh_.vertexFlags & kModelVertexColour)) return 0;
    return SwapRedBlue(ModelLoad<uint32_t>(v + 24));
}

int32_t TQRenderModelTQMMeshObject::GetUvCount(int32_t)
{
    // The layer is ignored here and in the two other texture coordinate getters: all layers read
    // the one stored set.
    return (mesh_.vertexFlags & kModelVertexUv) ? vertexCount_ : 0;
}

TQVector2 TQRenderModelTQMMeshObject::GetVertexUv(int32_t, int32_t i)
{
    const uint8_t* v = VertexRecord(i);
    if (!v || !(mesh_.vertexFlags & kModelVertexUv)) return TQVector2();
    // The coordinates follow the four colour bytes when there are any, hence 28 or 24.
    return ModelLoad<TQVector2>(v + ((mesh_.vertexFlags & kModelVertexColour) ? 28 : 24));
}

int32_t TQRenderModelTQMMeshObject::GetCornerVertex(int32_t corner)
{
    if (!triangles_ || corner < 0 || corner >= 3 * faceCount_) return -1;
    // Indexes are 16 bits wide and relative to the part's first vertex, which VertexRecord adds.
    // They are not compared with the vertex count here, so users of the result check it
    // themselves.
    return ModelLoad<uint16_t>(triangles_ + (int64_t(firstIndex_) + corner) * 2);
}

int32_t TQRenderModelTQMMeshObject::GetCornerNormalIndex(int32_t corner)
{
    // A vertex has a single index for all its attributes, so the normal, colour and texture
    // coordinate indexes equal the vertex index, or are -1 when the attribute is absent.
    return (mesh_.vertexFlags & kModelVertexNormals) ? GetCornerVertex(corner) : -1;
}

int32_t TQRenderModelTQMMeshObject::GetCornerColourIndex(int32_t corner)
{
    return (mesh_.vertexFlags & kModelVertexColour) ? GetCornerVertex(corner) : -1;
}

int32_t TQRenderModelTQMMeshObject::GetCornerUvIndex(int32_t, int32_t corner)
{
    return (mesh_.vertexFlags & kModelVertexUv) ? GetCornerVertex(corner) : -1;
}

// Writes the rest pose, then changes it in place by morphs, bones and the world matrix, and
// derives the face normals last. Starting from the stored data on each call is what keeps
// transforms from piling up between frames. Any buffer may be null or shorter than the mesh.
void TQRenderModelTQMMeshObject::Pose(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals,
                                      TQArray<uint32_t>* colours, TQArray<TQVector2>* uvs,
                                      TQArray<TQVector3>* faceNormals, const TQMatrix4Dbl* world)
{
    if (!instance_ || !vertices_) return;
    const int32_t n = vertexCount_;
    const bool hasColour = (mesh_.vertexFlags & kModelVertexColour) != 0;
    const bool hasUv = (mesh_.vertexFlags & kModelVertexUv) != 0;

    // 1. The rest pose.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* v = VertexRecord(i);
        if (positions && i < positions->GetCount()) (*positions)[i] = ModelLoad<TQVector3>(v);
        if (normals && i < normals->GetCount()) (*normals)[i] = ModelLoad<TQVector3>(v + 12);
        if (hasColour && colours && i < colours->GetCount()) (*colours)[i] = SwapRedBlue(ModelLoad<uint32_t>(v + 24));
        if (hasUv && uvs && i < uvs[0].GetCount()) (*uvs)[i] = ModelLoad<TQVector2>(v + (hasColour ? 28 : 24));
    }
    // 2. Morphs, 3. skinning.
    if (mesh_.morphFlags != 0) Morph(positions, normals, colours, uvs, n);
    // Skinning reads the positions and normals from the buffers, not from the file, so the bones
    // move the morphed shape.
    if (mesh_.vertexFlags & kModelVertexBones) Skin(positions, normals, n);

    // 4. The world matrix.
    if (world) {
        float w[4][4];
        ToFloat(*world, w);
        if (positions)
            for (int32_t i = 0; i < n && i < positions->GetCount(); ++i)
                (*positions)[i] = TransformFloat((*positions)[i], w, true);
        // Normals are directions and must not pick up the translation.
        if (normals)
            for (int32_t i = 0; i < n && i < normals->GetCount(); ++i)
                (*normals)[i] = TransformFloat((*normals)[i], w, false);
    }

    // 5. Face normals of the posed positions.
    if (positions && faceNormals) {
        // The buffer may hold fewer positions than the mesh has vertices. A face that refers
        // beyond it gets a zero normal instead of keeping the one from an earlier pose.
        const int32_t count = positions->GetCount();
        for (int32_t f = 0; f < faceCount_ && f < faceNormals->GetCount(); ++f) {
            const int32_t c0 = GetCornerVertex(3 * f), c1 = GetCornerVertex(3 * f + 1), c2 = GetCornerVertex(3 * f + 2);
            if (c0 < 0 || c1 < 0 || c2 < 0 || c0 >= count || c1 >= count || c2 >= count) {
                (*faceNormals)[f] = TQVector3();
                continue;
            }
            const TQVector3& p0 = (*positions)[c0];
            const TQVector3& p1 = (*positions)[c1];
            const TQVector3& p2 = (*positions)[c2];
            // Widening before the subtraction keeps the small differences between nearby corners
            // that lie far from the origin.
            const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
            const double bx = double(p2.x) - p1.x, by = double(p2.y) - p1.y, bz = double(p2.z) - p1.z;
            (*faceNormals)[f] = NormalizedOrZeroDbl(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
        }
    }
}

// Replaces the morphed attributes of the first vertices with element 0 plus the mean of the
// weighted other elements. An element is a 4-byte weight index followed by floats for the flagged
// attributes, in the order position, normal, colour, texture coordinates.
void TQRenderModelTQMMeshObject::Morph(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals,
                                       TQArray<uint32_t>* colours, TQArray<TQVector2>* uvs, int32_t n)
{
    const uint32_t flags = mesh_.morphFlags;
    const TQArray<float>& parameters = instance_->GetParameters();
    // Morph entry k belongs to vertex k, so the count must not pass the number of vertices in the
    // part.
    const int32_t count = mesh_.morphCount < n ? mesh_.morphCount : n;
    // The attributes an element holds after its weight index, in order.
    int32_t values = 0;
    if (flags & kModelMorphPosition) values += 3;
    if (flags & kModelMorphNormal) values += 3;
    if (flags & kModelMorphColour) values += 4;
    if (flags & kModelMorphUv) values += 2;
    // With all four attributes an element needs 4 + 4 * 12 = 52 bytes; a smaller stored size would
    // make the reads below run into the next element.
    if (int64_t(4) + 4 * values > mesh_.morphElementBytes) return;
    for (int32_t k = 0; k < count; ++k) {
        TQModelMorphEntry entry;
        const uint8_t* elements = model_->GetMorphElements(meshIndex_, k);
        if (!elements || !model_->GetMorphEntry(meshIndex_, k, &entry) || entry.elementCount < 1) continue;
        double result[12];
        // Element 0 is the base and is taken at full strength; its weight index is not read.
        for (int32_t j = 0; j < values; ++j) result[j] = ModelLoad<float>(elements + 4 + 4 * j);
        if (entry.elementCount > 1) {
            double sums[12] = {};
            for (int32_t e = 1; e < entry.elementCount; ++e) {
                const uint8_t* element = elements + int64_t(e) * mesh_.morphElementBytes;
                // The index selects one of the instance's parameters. One outside the list weighs
                // 0, yet its element still counts in the divisor below.
                const int32_t weightIndex = ModelLoad<int32_t>(element);
                const double weight =
                    weightIndex >= 0 && weightIndex < parameters.GetCount() ? double(parameters[weightIndex]) : 0.0;
                for (int32_t j = 0; j < values; ++j) sums[j] += double(ModelLoad<float>(element + 4 + 4 * j)) * weight;
            }
            // The divisor is the number of elements after the base, whatever their weights. A base
            // of 1 with elements 4 and 2 at weights 0.5 and 1 sums to 4, is halved to 2 and gives
            // 3.
            const double scale = 1.0 / double(entry.elementCount - 1);
            for (int32_t j = 0; j < values; ++j) result[j] += sums[j] * scale;
        }
        // Offset of the current attribute in result. It advances whenever the flag is set, even if
        // the caller passed no buffer, so that later attributes are read from the right place;
        // with all flags set the texture coordinates start at 10.
        int32_t at = 0;
        if (flags & kModelMorphPosition) {
            if (positions && k < positions->GetCount())
                (*positions)[k] = TQVector3(float(result[0]), float(result[1]), float(result[2]));
            at += 3;
        }
        if (flags & kModelMorphNormal) {
            if (normals && k < normals->GetCount())
                (*normals)[k] = NormalizedOrZeroDbl(result[at], result[at + 1], result[at + 2]);
            at += 3;
        }
        if (flags & kModelMorphColour) {
            if ((mesh_.vertexFlags & kModelVertexColour) && colours && k < colours->GetCount()) {
                // Adding 0.5 before truncating rounds to the nearest value: 127.6 becomes 128. The
                // components are in the order red, green, blue, alpha and are packed as ARGB.
                const auto byte = [&](int32_t j) { return uint32_t(int64_t(result[at + j] + 0.5)) & 0xFFu; };
                (*colours)[k] = (byte(3) << 24) | (byte(0) << 16) | (byte(1) << 8) | byte(2);
            }
            at += 4;
        }
        if ((flags & kModelMorphUv) && (mesh_.vertexFlags & kModelVertexUv) && uvs && k < uvs[0].GetCount())
            uvs[0][k] = TQVector2(float(result[at]), float(result[at + 1]));
    }
}

// Replaces each vertex by the weighted sum of its positions under up to four bones. If bone A at
// weight 0.75 moves x to 2 and bone B at 0.25 moves it to 6, the result is 1.5 + 1.5 = 3.
void TQRenderModelTQMMeshObject::Skin(TQArray<TQVector3>* positions, TQArray<TQVector3>* normals, int32_t n)
{
    const TQMatrix4Dbl* skinning = instance_->GetSkinningMatrices();
    const int32_t bones = instance_->GetBoneCount();
    // Without matrices the vertices stay as the rest pose and the morphs left them.
    if (!skinning || bones <= 0) return;
    // Bone data comes after the optional attributes: four 16-bit bone indexes, then four float
    // weights 8 bytes later. With both colour and texture coordinates the indexes start at byte 36
    // and the weights at 44.
    const int32_t offset = 24 + ((mesh_.vertexFlags & kModelVertexColour) ? 4 : 0) +
                           ((mesh_.vertexFlags & kModelVertexUv) ? 8 : 0);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* v = VertexRecord(i);
        const bool hasPosition = positions && i < positions->GetCount();
        const bool hasNormal = normals && i < normals->GetCount();
        // Taken as copies before anything is written, since each bone has to transform the same
        // unskinned vertex.
        const TQVector3 p = hasPosition ? (*positions)[i] : TQVector3();
        const TQVector3 nn = hasNormal ? (*normals)[i] : TQVector3();
        TQVector3 sp, sn;
        bool weighted = false;
        for (int32_t b = 0; b < 4; ++b) {
            const float weight = ModelLoad<float>(v + offset + 8 + 4 * b);
            // Skips unused influences, and a NaN weight as well. The other weights are applied as
            // stored, without being scaled up to make good for a skipped one.
            if (!(weight >= 1e-6f)) continue;
            const int32_t bone = ModelLoad<uint16_t>(v + offset + 2 * b);
            if (bone >= bones) continue;
            float m[4][4];
            ToFloat(skinning[bone], m);
            const TQVector3 tp = TransformFloat(p, m, true);
            const TQVector3 tn = TransformFloat(nn, m, false);
            sp.x += tp.x * weight;
            sp.y += tp.y * weight;
            sp.z += tp.z * weight;
            sn.x += tn.x * weight;
            sn.y += tn.y * weight;
            sn.z += tn.z * weight;
            weighted = true;
        }
        // A vertex that no bone moves keeps its bind pose.
        if (!weighted) continue;
        if (hasPosition) (*positions)[i] = sp;
        if (hasNormal) (*normals)[i] = sn;
    }
}
