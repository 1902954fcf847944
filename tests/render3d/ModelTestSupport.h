// Helpers of the model tests: loading written bytes into a model object.
#pragma once

#include <stdint.h>

#include "core/io/TQMemoryFile.h"
#include "render3d/TQModelObject.h"
#include "tests/render3d/ModelFixture.h"

namespace modeltest {

// Loads the bytes (which must outlive the call) as a model file named
// "test.tqm".
inline bool LoadBytes(TQModelObject& model, const Bytes& bytes)
{
    static const uint8_t kNothing = 0;
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(bytes.empty() ? &kNothing : bytes.data(), 0, int32_t(bytes.size()));
    return model.LoadFile(file, "test.tqm", nullptr);
}

// A loaded model of the written content, held by the caller's reference
// (Release when done); null when the load fails.
inline TQModelObject* LoadedModel(const Model& m)
{
    const Bytes bytes = WriteModel(m);
    TQModelObject* model = new TQModelObject("");
    model->Acquire();
    if (!LoadBytes(*model, bytes)) {
        model->Release();
        return nullptr;
    }
    return model;
}

// While it lives, the model allocator grants that many blocks and refuses
// every later one.
class AllocationsGranted {
public:
    explicit AllocationsGranted(int32_t count)
    {
        Left() = count;
        SetModelAllocateFunction(Allocate);
    }
    ~AllocationsGranted() { SetModelAllocateFunction(nullptr); }

private:
    static int32_t& Left()
    {
        static int32_t left = 0;
        return left;
    }
    static void* Allocate(SIZE_T bytes)
    {
        if (Left() <= 0) return nullptr;
        --Left();
        return GlobalAlloc(GPTR, bytes);
    }
};

} // namespace modeltest
