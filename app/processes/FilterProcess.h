// The filter family: FilterProcess, the abstract filter command, a layer
// process (LayerProcess.h) that the filter runner drives
// (ProcessRunner::RunFilterProcess): Prepare with the canvas figures and
// the settings a previous run stored (-1 and null for none), ShowDialog
// with the apply callback and the settings callback, then Dispose. The
// repeat commands of the Filter menu run the last filter through the same
// runner with its stored settings. The filters of plug-in libraries are
// its implementation (PluginFilterProcess, app/plugins/PluginAdapters.h).
#pragma once

#include "app/processes/LayerProcess.h"

class FilterProcess : public LayerProcess {
public:
    int32_t GetCategory() override { return kCategoryFilter; }
    // null -> -1; otherwise the registered runner's RunFilterProcess
    // (without a repeat's settings).
    int32_t Execute(DocumentWindow* document) override;
    // The batch form of the filter runner: the running filter id 0 (so
    // nothing is stored for a repeat), Prepare without settings, the
    // target prepared, ShowDialog (a batch-prepared filter applies its
    // batch settings at once), Dispose; true when the step was applied, and
    // for a null document.
    bool ExecuteInBatch(DocumentWindow* document) override;

    // Stores the job values and answers 1.
    int32_t Prepare(int32_t width, int32_t height, int32_t count, int32_t length, const void* bytes) override
    {
        imageWidth = width;
        imageHeight = height;
        layerCount = count;
        settingsLength = length;
        settings = bytes;
        return 1;
    }
    int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store) override = 0;
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override = 0;
    bool AdjustLocate(double* x, double* y) override = 0;
    bool Dispose() override = 0;

    // The job values of the last Prepare (the settings block is the
    // caller's and lives only during the run).
    int32_t settingsLength = -1;
    const void* settings = nullptr;

protected:
    explicit FilterProcess(int32_t id) : LayerProcess(id) {}
    FilterProcess(const FilterProcess& other) = default;
};
