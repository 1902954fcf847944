// journey_model.exe: writes the model file the model layer's journey opens
// (journey-18-model-layer.sh), with the tests' own model writer.
//
//   journey_model FILE   writes FILE: one opaque red square (two
//                        triangles facing the viewer, 0.8 wide, around the
//                        view axis) with a red material and red vertex
//                        colours, so that it shows whichever of the two a
//                        renderer takes; no camera record (the layer
//                        places it in front of its own camera)
//
// Exit code 0 when the file is written, 1 otherwise.
#include <stdio.h>

#include "tests/render3d/ModelFixture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: journey_model FILE\n");
        return 1;
    }
    modeltest::Model m;
    modeltest::Mesh mesh;
    mesh.vertexFlags = 2;  // with vertex colours
    const float corners[4][2] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
    for (const auto& c : corners) {
        modeltest::Vertex v;
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.colour = 0xFF0000FFu;  // stored with red in the low byte
        modeltest::AddVertex(mesh, v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    m.meshes = {mesh};
    m.materials = {modeltest::Material{"Red", 0xFFFF0000u}};
    m.objects = {modeltest::Object{"Square", 1, {modeltest::Part{0, 4, 0, 6, 0, 0}}}};
    const modeltest::Bytes bytes = modeltest::WriteModel(m);
    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        fprintf(stderr, "journey_model: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return fclose(out) == 0 && written ? 0 : 1;
}
