// A mesh object over plain vectors, and a render object of one shape over
// such meshes: the renderer's tests and benchmark build scenes with them
// without writing model files.
#pragma once

#include <math.h>
#include <stdint.h>

#include <vector>

#include "render3d/TQRenderModel.h"
#include "render3d/TQRenderModelMesh.h"

namespace rendertest {

// Serves a triangle mesh straight from public vectors, filled by hand or through AddTriangle, and
// wraps such meshes in a render object. One index per corner picks the position, normal, colour
// and uv alike, so an attribute vector that is filled runs parallel to positions. The getters
// answer an index out of range with a default value or -1. ObjectOf gathers the meshes into one
// shape and returns the finished object.
class VectorMesh : public TQRenderModelMeshObject {
public:
    VectorMesh() : TQRenderModelMeshObject("vector mesh") {}

    std::vector<TQVector3> positions;
    std::vector<TQVector3> normals;   // empty: the face normals
    std::vector<uint32_t> colours;    // ARGB; empty: white
    std::vector<TQVector2> uvs;       // layer 0 (every layer reads it)
    std::vector<int32_t> indices;     // three per face

    TQRenderModelMeshObject* Clone(bool) override { return nullptr; }
    int32_t GetVertexCount() override { return int32_t(positions.size()); }
    TQVector3 GetVertexPosition(int32_t i) override { return In(i, positions) ? positions[size_t(i)] : TQVector3(); }
    int32_t GetNormalCount() override { return int32_t(normals.size()); }
    TQVector3 GetVertexNormal(int32_t i) override { return In(i, normals) ? normals[size_t(i)] : TQVector3(); }
    int32_t GetColourCount() override { return int32_t(colours.size()); }
    uint32_t GetVertexColour(int32_t i) override { return In(i, colours) ? colours[size_t(i)] : 0u; }
    int32_t GetUvCount(int32_t) override { return int32_t(uvs.size()); }
    TQVector2 GetVertexUv(int32_t, int32_t i) override { return In(i, uvs) ? uvs[size_t(i)] : TQVector2(); }
    // The colour and uv arrays are ignored, and a null p, n or faceNormals skips its part. The
    // arrays are filled at the size they come in, never grown.
    void Pose(TQArray<TQVector3>* p, TQArray<TQVector3>* n, TQArray<uint32_t>*, TQArray<TQVector2>*,
              TQArray<TQVector3>* faceNormals, const TQMatrix4Dbl* world) override
    {
        for (int32_t i = 0; p && i < p->GetCount() && i < GetVertexCount(); ++i) {
            TQVector3Dbl v(positions[size_t(i)].x, positions[size_t(i)].y, positions[size_t(i)].z);
            if (world) v = v.Transform(*world);
            (*p)[i] = TQVector3(float(v.x), float(v.y), float(v.z));
        }
        // Stored normals are copied as they are; world is not applied to them.
        for (int32_t i = 0; n && i < n->GetCount() && i < GetNormalCount(); ++i) (*n)[i] = normals[size_t(i)];
        // Works from the posed positions in p, so this must follow the first loop. Indices are not
        // checked here: faceNormals may not exceed GetFaceCount(), and p must hold each vertex
        // they name.
        for (int32_t f = 0; p && faceNormals && f < faceNormals->GetCount(); ++f) {
            const TQVector3& a = (*p)[indices[size_t(3 * f)]];
            const TQVector3& b = (*p)[indices[size_t(3 * f + 1)]];
            const TQVector3& c = (*p)[indices[size_t(3 * f + 2)]];
            const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
            const double vx = double(c.x) - b.x, vy = double(c.y) - b.y, vz = double(c.z) - b.z;
            // Cross product of edges a-b and b-c: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and
            // reversing the corner order flips it.
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double length = sqrt(nx * nx + ny * ny + nz * nz);
            // The length is twice the face's area; a face with almost none gets a zero normal
            // instead of a division by nearly zero.
            if (length >= 1e-6) {
                nx /= length;
                ny /= length;
                nz /= length;
            } else {
                nx = ny = nz = 0.0;
            }
            (*faceNormals)[f] = TQVector3(float(nx), float(ny), float(nz));
        }
    }
    // An incomplete last triple is dropped: 7 indices make 2 faces.
    int32_t GetFaceCount() override { return int32_t(indices.size() / 3); }
    int32_t GetCornerVertex(int32_t corner) override { return In(corner, indices) ? indices[size_t(corner)] : -1; }
    int32_t GetCornerNormalIndex(int32_t corner) override { return normals.empty() ? -1 : GetCornerVertex(corner); }
    int32_t GetCornerColourIndex(int32_t corner) override { return colours.empty() ? -1 : GetCornerVertex(corner); }
    int32_t GetCornerUvIndex(int32_t, int32_t corner) override { return uvs.empty() ? -1 : GetCornerVertex(corner); }

    // A triangle (or more) in one call.
    void AddTriangle(const TQVector3& a, const TQVector3& b, const TQVector3& c, uint32_t colour = 0xFFFFFFFFu)
    {
        for (const TQVector3& p : {a, b, c}) {
            // Taken before the push, so it is the number of the vertex about to be added. Vertices
            // are not shared: a second triangle gets 3, 4, 5.
            indices.push_back(int32_t(positions.size()));
            positions.push_back(p);
            colours.push_back(colour);
        }
    }

private:
    template <typename T>
    static bool In(int32_t i, const std::vector<T>& v)
    {
        return i >= 0 && size_t(i) < v.size();
    }
};

// A render object of one shape data over the meshes (which it takes
// references to), built; the caller holds one reference.
inline TQRenderModelObject* ObjectOf(std::initializer_list<TQRenderModelMeshObject*> meshes)
{
    TQRenderModelShapeObject* shape = new TQRenderModelShapeObject("shape");
    for (TQRenderModelMeshObject* mesh : meshes) shape->meshes.SetAtGrow(-1, mesh);
    TQRenderModelShapeData* data = new TQRenderModelShapeData("shape", shape);
    // Runs once the shape holds all its meshes and before the object receives the data.
    data->Build();
    TQRenderModelObject* object = new TQRenderModelObject("object");
    object->Acquire();
    object->AddShapeData(data);
    return object;
}

} // namespace rendertest
