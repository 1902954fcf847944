// The filter library's exports (effectpack.def names them): each checks
// the operation key first and answers a key it does not carry with its
// failure value. Handles are the library's jobs; the library keeps a list
// of the jobs it made, and a handle that is not on it (never made, or
// already disposed) is answered as a null handle is, so a confused host
// cannot make the library delete or run something twice.
#include <mutex>

#include "core/containers/TQArray.h"
#include "plugins/effectpack/FilterProcess.h"

using effectpack::FilterOperation;
using effectpack::FilterProcess;

namespace {

// The jobs alive, made on the interface thread and in a batch used from
// the batch worker: guarded by a lock.
std::mutex& JobLock()
{
    static std::mutex lock;
    return lock;
}

TQArray<FilterProcess*>& Jobs()
{
    static TQArray<FilterProcess*> jobs;
    return jobs;
}

bool AddJob(FilterProcess* job)
{
    std::lock_guard<std::mutex> hold(JobLock());
    return Jobs().Add(job) >= 0;
}

// The job of a handle; null when the library did not make it or it is gone.
FilterProcess* FindJob(PluginHandle handle)
{
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> hold(JobLock());
    TQArray<FilterProcess*>& jobs = Jobs();
    for (int32_t i = 0; i < jobs.GetCount(); ++i) {
        if (jobs[i] == handle) return jobs[i];
    }
    return nullptr;
}

// Takes the job off the list; true when it was on it.
bool RemoveJob(FilterProcess* job)
{
    std::lock_guard<std::mutex> hold(JobLock());
    TQArray<FilterProcess*>& jobs = Jobs();
    for (int32_t i = 0; i < jobs.GetCount(); ++i) {
        if (jobs[i] == job) {
            jobs.RemoveAt(i);
            return true;
        }
    }
    return false;
}

// A job of the operation with its defaults, on the list; null when memory
// runs out.
FilterProcess* MakeJob(const FilterOperation& op)
{
    FilterProcess* job = op.create();
    if (job && !AddJob(job)) {
        delete job;
        job = nullptr;
    }
    return job;
}

void DeleteJob(FilterProcess* job)
{
    if (RemoveJob(job)) delete job;
}

} // namespace

extern "C" {

const char* TQ_PLUGIN_CALL PluginGetName(const char* key)
{
    const FilterOperation* op = effectpack::FindFilterOperation(key);
    return op ? op->name : nullptr;
}

PluginHandle TQ_PLUGIN_CALL FilterPluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled)
{
    const FilterOperation* op = effectpack::FindFilterOperation(key);
    if (!op) return nullptr;
    FilterProcess* job = MakeJob(*op);
    if (!job) return nullptr;
    // The batch dialog's ranges follow the largest canvas where they
    // follow the image.
    job->imageWidth = op->batchImageSide;
    job->imageHeight = op->batchImageSide;
    job->owner = owner;
    const int32_t r = job->BatchPrepare();
    if (r > 0) return job;
    DeleteJob(job);
    if (r < 0 && cancelled) *cancelled = 1;
    return nullptr;
}

PluginBool TQ_PLUGIN_CALL FilterPluginBatchDispose(const char* key, PluginHandle batch)
{
    if (!effectpack::FindFilterOperation(key)) return 0;
    FilterProcess* job = FindJob(batch);
    if (job) {
        job->BatchDispose();
        DeleteJob(job);
    }
    return 1;
}

PluginHandle TQ_PLUGIN_CALL FilterPluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t settingsLength, const void* settings, PluginWindow owner,
                                                int32_t*, PluginHandle batch)
{
    const FilterOperation* op = effectpack::FindFilterOperation(key);
    if (!op) return nullptr;
    // A batch handle the library did not make is taken for none.
    FilterProcess* batchJob = FindJob(batch);
    FilterProcess* job = MakeJob(*op);
    if (!job) return nullptr;
    job->imageWidth = width;
    job->imageHeight = height;
    job->layerCount = layerCount;
    job->parameterSize = settingsLength;
    job->storedParameters = settings;
    job->owner = owner;
    job->batchProcess = batchJob;
    return job;
}

int32_t TQ_PLUGIN_CALL FilterPluginDialog(const char* key, PluginHandle handle, FilterApplyCallback apply,
                                          FilterRecordCallback record)
{
    if (!effectpack::FindFilterOperation(key)) return 0;
    FilterProcess* job = FindJob(handle);
    if (!job) return 0;
    // The batch job must still be alive when the per-document job runs.
    if (job->batchProcess && !FindJob(job->batchProcess)) return 0;
    return job->Dialog(apply, record);
}

PluginBool TQ_PLUGIN_CALL FilterPluginExecute(const char* key, PluginHandle handle, TQColor64* destination,
                                              int32_t* resultRect, const TQColor64* source,
                                              const int32_t* sourceBounds, const TQColor64* canvas,
                                              int32_t* asNewLayer, int32_t* targetIndex)
{
    if (!effectpack::FindFilterOperation(key)) return 0;
    FilterProcess* job = FindJob(handle);
    if (!job) return 0;
    return job->Execute(destination, resultRect, source, sourceBounds, canvas, asNewLayer, targetIndex) ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginAdjustLocate(const char* key, PluginHandle handle, double* x, double* y)
{
    if (!effectpack::FindFilterOperation(key)) return 0;
    FilterProcess* job = FindJob(handle);
    if (!job || !x || !y) return 0;
    return job->AdjustLocate(x, y) ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginDispose(const char* key, PluginHandle handle)
{
    if (!effectpack::FindFilterOperation(key)) return 0;
    FilterProcess* job = FindJob(handle);
    if (!job) return 0;
    const bool result = job->Dispose();
    DeleteJob(job);
    return result ? 1 : 0;
}

} // extern "C"
