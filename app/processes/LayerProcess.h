// The per-layer process family: LayerProcess, the base of the commands
// that scale, rotate or flip the current layer inside the canvas (filters
// derive from it too), run through the main window's layer process runner.
//
// Incomplete: these are the least forms that keep the command table in its
// order: names and category are the families' own, Execute refuses (-1);
// the layer operations, dialogs and batch support come with the layer
// processes.
#pragma once

#include "app/CommandProcess.h"
#include "app/processes/ProcessCallbacks.h"

class LayerProcess : public CommandProcess {
public:
    int32_t GetCategory() override { return kCategoryLayer; }
    int32_t Execute(DocumentWindow* document) override;

    // The operations the runner calls (ProcessRunner.h), in calling order.
    // Prepare stores the canvas size and layer count and answers 1; the
    // last two arguments are the filters' stored settings (the layer
    // runner passes -1 and null).
    virtual int32_t Prepare(int32_t width, int32_t height, int32_t count, int32_t settingsLength,
                            const void* settings)
    {
        (void)settingsLength;
        (void)settings;
        imageWidth = width;
        imageHeight = height;
        layerCount = count;
        return 1;
    }
    // Unless batch-prepared, asks for the options (cancelled: -1); then
    // apply once: 1 when it answered true, else 0. store is the filters'
    // settings callback (null for the layer processes).
    // Incomplete: the layer processes' dialogs and applies come with them;
    // until then the base refuses (-1) without calling apply.
    virtual int32_t ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback store)
    {
        (void)apply;
        (void)store;
        return -1;
    }
    virtual bool Dispose() { return true; }

    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t layerCount = 0;

protected:
    explicit LayerProcess(int32_t id) : CommandProcess(id) {}
};

// 32962: scaling the layer.
class ScaleLayerProcess : public LayerProcess {
public:
    explicit ScaleLayerProcess(int32_t id) : LayerProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};

// 32963 (mode 1, 90°), 32964 (2, -90°), 32965 (3, 180°), 32966 (0, any).
class RotateLayerProcess : public LayerProcess {
public:
    RotateLayerProcess(int32_t id, int32_t rotateMode) : LayerProcess(id), mode(rotateMode) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;

    int32_t mode;
};

// 32967 (0 horizontal), 32968 (1 vertical).
class FlipLayerProcess : public LayerProcess {
public:
    FlipLayerProcess(int32_t id, int32_t flipMode) : LayerProcess(id), mode(flipMode) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;

    int32_t mode;
};
