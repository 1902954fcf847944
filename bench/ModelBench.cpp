// Model file loading and model instance evaluation.
//
// Load: a generated model of 100,000 skinned vertices in parts of 1,000,
// with one animation of 64 bones of 100 linear position and spherical
// linear rotation keys each (the tests' own writer, seeded), loaded from
// memory (inflate into the four blocks, CRC check, layout and every bounds
// check) against a plain inflate of the same container into one block
// followed by a copy of that block (InflateMemory and memcpy).
//
// Evaluate: one instance posed at 1,000 times through the animation, for
// three sizes (bones x keys: 64 x 100, 128 x 100, 64 x 200), played
// forwards (Advance by a constant step: each key search continues from its
// cursor) and at the same 1,000 times shuffled (times going backwards
// restart the search at key 0). Forwards, the cost grows with the bones
// and hardly with the keys; shuffled, with both.
//
// Before anything is timed, the loaded model is compared with what the
// writer wrote and an evaluated pose with the keys' transforms worked out
// here. A summary prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "render3d/TQModelInstance.h"
#include "render3d/TQModelObject.h"
#include "tests/render3d/ModelFixture.h"

namespace {

using modeltest::Bytes;

const int32_t kEvaluations = 1000;

struct Size {
    int32_t bones;
    int32_t keys;
};
const Size kSizes[] = {{64, 100}, {128, 100}, {64, 200}};

Bytes g_large;          // the 100,000-vertex model, as a container
Bytes g_largeContent;   // its content
std::vector<Bytes> g_evaluated;  // one container per size

void Fail(const char* what)
{
    fprintf(stderr, "check failed: %s\n", what);
    exit(1);
}

bool LoadFrom(TQModelObject& model, const Bytes& bytes)
{
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(bytes.data(), 0, int32_t(bytes.size()));
    return model.LoadFile(file, "bench", nullptr);
}

// The plain peer: the whole content inflated into one new block (CRC
// checked), then copied into another.
bool InflateAndCopy(const Bytes& bytes, Bytes* checkOut)
{
    int32_t size = 0;
    void* inflated = InflateMemory(bytes.data(), int32_t(bytes.size()), &size);
    if (!inflated) return false;
    void* copy = GlobalAlloc(GPTR, SIZE_T(size));
    if (copy) memcpy(copy, inflated, size_t(size));
    if (checkOut && copy) checkOut->assign(static_cast<uint8_t*>(copy), static_cast<uint8_t*>(copy) + size);
    benchmark::DoNotOptimize(copy);
    GlobalFree(inflated);
    if (copy) GlobalFree(copy);
    return copy != nullptr;
}

// T(p) x R(q) x T(joint) of the keys at an integer frame, worked out here:
// the local matrix of a bone whose track has position and rotation keys.
void ExpectedLocal(const modeltest::Vec3Key& p, const modeltest::QuatKey& r, const float* joint, double out[4][4])
{
    const double x = r.q[0], y = r.q[1], z = r.q[2], w = r.q[3];
    const double rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                              {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                              {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) out[i][j] = i == j ? 1.0 : 0.0;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) out[i][j] = rot[i][j];
    // The translation row: p x R, then + joint.
    for (int32_t j = 0; j < 3; ++j) {
        out[3][j] = double(p.v[0]) * rot[0][j] + double(p.v[1]) * rot[1][j] + double(p.v[2]) * rot[2][j] + joint[j];
    }
}

void CheckPose(const modeltest::Model& m, const Bytes& bytes)
{
    TQModelObject model("");
    model.Acquire();
    if (!LoadFrom(model, bytes)) Fail("evaluation model loads");
    TQModelInstance instance(&model, "check");
    const int32_t frame = int32_t(m.animations[0].boneTracks[0].positions.size()) / 2;
    instance.SetAnimation(0, float(frame));
    instance.Evaluate();
    for (int32_t b = 0; b < int32_t(m.bones.size()); ++b) {
        const modeltest::BoneTrack& t = m.animations[0].boneTracks[size_t(b)];
        double expected[4][4];
        ExpectedLocal(t.positions[size_t(frame)], t.rotations[size_t(frame)], m.bones[size_t(b)].joint, expected);
        const TQMatrix4Dbl& local = instance.GetLocalMatrices()[b];
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j)
                if (fabs(local.m[i][j] - expected[i][j]) > 1e-9) Fail("local matrix at a key frame");
        // pose = local x parent's pose: the origin's image is the parent's
        // pose applied to this local translation.
        if (b > 0) {
            const TQMatrix4Dbl& parent = instance.GetPoseMatrices()[b - 1];
            const TQMatrix4Dbl& pose = instance.GetPoseMatrices()[b];
            for (int32_t j = 0; j < 3; ++j) {
                const double v = local.m[3][0] * parent.m[0][j] + local.m[3][1] * parent.m[1][j] +
                                 local.m[3][2] * parent.m[2][j] + parent.m[3][j];
                if (fabs(pose.m[3][j] - v) > 1e-6) Fail("pose of a child bone");
            }
        }
    }
    instance.ReleaseModel();
}

void Prepare()
{
    const modeltest::Model large = modeltest::LargeModel(100000, kSizes[0].bones, kSizes[0].keys);
    g_largeContent = modeltest::WriteContent(large).content;
    g_large = modeltest::Container(g_largeContent);

    // The loaded model holds what was written.
    TQModelObject model("");
    if (!LoadFrom(model, g_large)) Fail("the large model loads");
    const modeltest::Mesh& mesh = large.meshes[0];
    if (model.GetMeshCount() != 1 || model.GetBoneCount() != kSizes[0].bones) Fail("counts");
    if (memcmp(model.GetVertexData(0), mesh.vertices.data(), mesh.vertices.size()) != 0) Fail("vertex data");
    if (memcmp(model.GetTriangleData(0), mesh.indices.data(), mesh.indices.size() * 2) != 0) Fail("triangles");
    TQModelObjectRecord object;
    if (!model.GetObjectRecord(0, &object) || object.partCount != 100) Fail("parts");
    Bytes copied;
    if (!InflateAndCopy(g_large, &copied) || copied != g_largeContent) Fail("the plain inflate and copy");
    printf("model: %zu bytes of content in a container of %zu bytes, checked\n", g_largeContent.size(),
           g_large.size());

    for (const Size& size : kSizes) {
        const modeltest::Model m = size.bones == kSizes[0].bones && size.keys == kSizes[0].keys
                                       ? large
                                       : modeltest::LargeModel(1000, size.bones, size.keys);
        g_evaluated.push_back(modeltest::WriteModel(m));
        CheckPose(m, g_evaluated.back());
    }
    printf("poses at key frames checked for %zu sizes\n", sizeof kSizes / sizeof kSizes[0]);
}

void BM_Load(benchmark::State& state)
{
    TQModelObject model("");
    for (auto _ : state) {
        if (!LoadFrom(model, g_large)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.GetMeshBlock());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_largeContent.size()));
}

void BM_InflateAndCopy(benchmark::State& state)
{
    for (auto _ : state) {
        if (!InflateAndCopy(g_large, nullptr)) state.SkipWithError("inflate failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_largeContent.size()));
}

// 1,000 evaluations at times spread evenly over the animation, in order or
// shuffled (seeded).
void BM_Evaluate(benchmark::State& state, size_t sizeIndex, bool shuffled)
{
    const Size size = kSizes[sizeIndex];
    TQModelObject model("");
    model.Acquire();
    if (!LoadFrom(model, g_evaluated[sizeIndex])) {
        state.SkipWithError("load failed");
        return;
    }
    std::vector<float> times;
    const float end = float(size.keys - 1);
    for (int32_t i = 0; i < kEvaluations; ++i) times.push_back(end * float(i) / float(kEvaluations));
    if (shuffled) std::shuffle(times.begin(), times.end(), std::mt19937(99));
    TQModelInstance instance(&model, "bench");
    double sink = 0.0;
    for (auto _ : state) {
        instance.SetAnimation(0, 0.0f);
        for (float t : times) {
            instance.Advance(t - instance.GetTime());
            instance.Evaluate();
        }
        sink += instance.GetSkinningMatrices()[size.bones - 1].m[3][0];
    }
    benchmark::DoNotOptimize(sink);
    instance.ReleaseModel();
}

// Keeps each benchmark's time per iteration (microseconds) for the
// summary: the median when repetitions are asked for, else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (median) medians.insert(name);
            if (median || medians.count(name) == 0) times[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

std::string SizeName(const Size& s)
{
    return std::to_string(s.bones) + "x" + std::to_string(s.keys);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Prepare();
    benchmark::RegisterBenchmark("Load/model", BM_Load)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Load/inflate+copy", BM_InflateAndCopy)->Unit(benchmark::kMicrosecond);
    for (size_t i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i) {
        for (bool shuffled : {false, true}) {
            const std::string name =
                "Evaluate/" + SizeName(kSizes[i]) + (shuffled ? "/shuffled" : "/forward");
            benchmark::RegisterBenchmark(name.c_str(), BM_Evaluate, i, shuffled)->Unit(benchmark::kMicrosecond);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::map<std::string, double>& t = reporter.times;
    auto ratio = [&](const std::string& a, const std::string& b) {
        return t.count(a) && t.count(b) && t[b] > 0 ? t[a] / t[b] : 0.0;
    };
    printf("\nLoad of 100,000 vertices: %.0f us, plain inflate and copy %.0f us: %.2f x\n", t["Load/model"],
           t["Load/inflate+copy"], ratio("Load/model", "Load/inflate+copy"));
    printf("1,000 evaluations (us):\n%-10s %10s %10s\n", "bones x keys", "forward", "shuffled");
    for (const Size& s : kSizes) {
        const std::string base = "Evaluate/" + SizeName(s);
        printf("%-12s %10.0f %10.0f\n", SizeName(s).c_str(), t[base + "/forward"], t[base + "/shuffled"]);
    }
    const std::string a = "Evaluate/" + SizeName(kSizes[0]), b = "Evaluate/" + SizeName(kSizes[1]),
                      c = "Evaluate/" + SizeName(kSizes[2]);
    printf("twice the bones: forward %.2f x, shuffled %.2f x\n", ratio(b + "/forward", a + "/forward"),
           ratio(b + "/shuffled", a + "/shuffled"));
    printf("twice the keys:  forward %.2f x, shuffled %.2f x\n", ratio(c + "/forward", a + "/forward"),
           ratio(c + "/shuffled", a + "/shuffled"));
    benchmark::Shutdown();
    return 0;
}
