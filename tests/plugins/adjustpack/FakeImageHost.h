// A fake host of image plug-ins for the tests: a small document of layers
// (each a canvas-sized TQColor64 buffer, optionally with sub-layers) that
// drives an image plug-in through its exports in the host's order:
// Prepare2, Dialog (whose apply callback runs Phase2 and Execute4 over
// every layer and sub-layer), Dispose.
//
// Each apply starts from the document as it was before the run, as the
// program's does (the previous application is rolled back first), and
// applies the layer actions as the program does: action 1 deletes the
// layer (never the last), action 0 with a non-empty out rectangle replaces
// the layer's pixels by the destination inside the rectangle (the layer
// starts empty), action 2 inserts the destination as a new layer; values
// out of range fail the apply with 15, a false Execute with -1. After the
// dialog the host keeps the last application when Dialog answered above
// 0 and goes back to the document before the run otherwise.
//
// The exports come as function pointers, so the same host drives the
// library linked into the test (natively) and the DLL (under Wine).
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "plugins/PluginProtocol.h"
#include "raster/pixels/TQColor64.h"

namespace fakehost {

struct ImagePluginExports {
    ImagePluginPrepare2Proc prepare2;
    ImagePluginDialogProc dialog;
    ImagePluginPhase2Proc phase2;
    ImagePluginExecute4Proc execute4;
    ImagePluginAdjustLocate2Proc adjustLocate2;
    ImagePluginDisposeProc dispose;
    ImagePluginGetPhaseProc getPhase;
};

struct Layer {
    std::string name = "layer";
    int32_t visible = 1;
    int32_t blendMode = 0;
    int32_t opacity = 100;
    int32_t maskWithBelow = 0;
    bool vector = false;
    std::vector<TQColor64> pixels;  // canvas-sized
    std::vector<Layer> subLayers;
};

// One call of an export, recorded in order.
struct Call {
    std::string what;  // "prepare2", "dialog", "phase2", "execute4", "locate", "dispose"
    int32_t layer = -1;
    int32_t subLayer = -1;
};

class Host {
public:
    Host(const ImagePluginExports& e, int32_t w, int32_t h) : exports(e), width(w), height(h) {}

    // A layer filled with one colour over a rectangle (right, bottom
    // exclusive), transparent elsewhere.
    Layer MakeLayer(const TQColor64& colour, int32_t left, int32_t top, int32_t right, int32_t bottom) const
    {
        Layer l;
        l.pixels.assign(static_cast<size_t>(width) * height, TQColor64{0, 0, 0, 0});
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) l.pixels[static_cast<size_t>(y) * width + x] = colour;
        }
        return l;
    }

    // The whole run: Prepare2, Dialog, keep or roll back, Dispose. Answers
    // the Dialog result (or -100 when Prepare2 made nothing).
    int32_t Run(const char* key, int32_t currentLayer, int32_t currentSubLayer, PluginHandle batch = nullptr)
    {
        original = layers;
        current = this;
        runKey = key;
        int32_t cancelled = 0;
        calls.push_back(Call{"prepare2"});
        handle = exports.prepare2(key, width, height, static_cast<int32_t>(layers.size()), currentLayer,
                                  currentSubLayer, drawColour, backColour, 1, nullptr, &cancelled, batch);
        if (!handle) {
            current = nullptr;
            return -100;
        }
        calls.push_back(Call{"dialog"});
        const int32_t result = exports.dialog(key, handle, &Host::ApplyRunning);
        if (result <= 0) layers = original;
        calls.push_back(Call{"dispose"});
        disposeResult = exports.dispose(key, handle);
        handle = nullptr;
        current = nullptr;
        return result;
    }

    // One application of the running process (what the apply callback
    // does); 0, -1 or an error code.
    int32_t ApplyOnce()
    {
        ++applyCount;
        layers = original;
        const int32_t phases = exports.getPhase(runKey);
        for (int32_t phase = 0; phase < phases; ++phase) {
            std::vector<TQColor64> composite = Composite();
            int32_t w = width;
            int32_t h = height;
            int32_t readOnly = 0;
            const int32_t bounds[4] = {0, 0, -1, -1};
            calls.push_back(Call{"phase2"});
            const int32_t r =
                exports.phase2(runKey, handle, phase, &w, &h, composite.data(), nullptr, bounds, &readOnly);
            if (r == -1) continue;
            if (r == 0 || r < -1) return Fail(-1);
            size_t i = 0;
            while (i < layers.size()) {
                bool deleted = false;
                const int32_t code = ProcessLayer(phase, static_cast<int32_t>(i), -1, layers[i], &deleted);
                if (code != 0) return Fail(code);
                // After a deletion the same index names the next layer.
                if (!deleted) ++i;
            }
        }
        return 0;
    }

    // The composite of the visible layers, bottom to top, plain "over" in
    // straight colour (enough for the tests' opaque layers).
    std::vector<TQColor64> Composite() const
    {
        std::vector<TQColor64> out(static_cast<size_t>(width) * height, TQColor64{65280, 65280, 65280, 65280});
        for (size_t i = layers.size(); i-- > 0;) {
            if (!layers[i].visible) continue;
            for (size_t p = 0; p < out.size(); ++p) {
                if (layers[i].pixels[p].a == 65280) out[p] = layers[i].pixels[p];
            }
        }
        return out;
    }

    static PluginBool TQ_PLUGIN_CALL ApplyRunning()
    {
        if (!current) return 0;
        current->lastApply = current->ApplyOnce();
        // A host of the older kind answers true for a rolled-back apply too.
        if (current->trueForRolledBack && current->lastApply == -1) return 1;
        return current->lastApply == 0 ? 1 : 0;
    }

    ImagePluginExports exports;
    int32_t width;
    int32_t height;
    uint32_t drawColour = 0xFF102030u;
    uint32_t backColour = 0xFFFFFFFFu;
    std::vector<Layer> layers;
    std::vector<Layer> original;
    std::vector<Call> calls;
    int32_t applyCount = 0;
    int32_t lastApply = -1;
    bool disposeResult = false;
    PluginHandle handle = nullptr;
    const char* runKey = nullptr;
    // An Execute answer the test forces for one layer (-1: none).
    int32_t failLayer = -1;
    bool trueForRolledBack = false;

private:
    int32_t Fail(int32_t code)
    {
        layers = original;
        return code;
    }

    // The per-layer step; deleted tells that the layer went.
    int32_t ProcessLayer(int32_t phase, int32_t index, int32_t subIndex, Layer& layer, bool* deleted)
    {
        std::vector<TQColor64> destination(static_cast<size_t>(width) * height, TQColor64{0, 0, 0, 0});
        int32_t content[4];
        const bool has = Bounds(layer.pixels, content);
        int32_t out[4] = {0, 0, -1, -1};
        int32_t action = 0;
        int32_t visible = layer.visible;
        int32_t blend = layer.blendMode;
        int32_t opacity = layer.opacity;
        int32_t mask = layer.maskWithBelow;
        char name[64] = {};
        strncpy(name, layer.name.c_str(), 63);
        calls.push_back(Call{"execute4", index, subIndex});
        if (failLayer == index) return -1;
        if (!exports.execute4(runKey, handle, phase, index, subIndex, 0, destination.data(), out, layer.pixels.data(),
                              has ? content : nullptr, layer.vector ? 1 : 0, &action, &visible, &blend, &opacity,
                              &mask, name)) {
            return -1;
        }
        if (action < 0 || action > 2 || blend < 0 || blend > 13 || opacity < 0 || opacity > 100 || !name[0]) return 15;
        if (action == 1 && subIndex < 0 && layers.size() > 1) {
            layers.erase(layers.begin() + index);
            *deleted = true;
            return 0;
        }
        const bool written = out[2] > out[0] && out[3] > out[1];
        if (written) {
            if (layer.vector) {
                double x = 1;
                double y = 1;
                calls.push_back(Call{"locate", index, subIndex});
                if (!exports.adjustLocate2(runKey, handle, phase, index, subIndex, &x, &y)) layer.vector = false;
            }
            std::vector<TQColor64> made(static_cast<size_t>(width) * height, TQColor64{0, 0, 0, 0});
            for (int32_t y = out[1]; y < out[3]; ++y) {
                for (int32_t x = out[0]; x < out[2]; ++x) {
                    made[static_cast<size_t>(y) * width + x] = destination[static_cast<size_t>(y) * width + x];
                }
            }
            layer.pixels = made;
            layer.visible = visible;
            layer.blendMode = blend;
            layer.opacity = opacity;
            layer.maskWithBelow = mask;
            layer.name = name;
        }
        if (subIndex < 0 && written) {
            for (size_t k = 0; k < layer.subLayers.size(); ++k) {
                bool unused = false;
                const int32_t code = ProcessLayer(phase, index, static_cast<int32_t>(k), layer.subLayers[k], &unused);
                if (code != 0) return code;
            }
        }
        return 0;
    }

    bool Bounds(const std::vector<TQColor64>& pixels, int32_t* rect) const
    {
        rect[0] = width;
        rect[1] = height;
        rect[2] = 0;
        rect[3] = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (pixels[static_cast<size_t>(y) * width + x].a == 0) continue;
                if (x < rect[0]) rect[0] = x;
                if (y < rect[1]) rect[1] = y;
                if (x + 1 > rect[2]) rect[2] = x + 1;
                if (y + 1 > rect[3]) rect[3] = y + 1;
            }
        }
        return rect[2] > rect[0];
    }

    static Host* current;
};

inline Host* Host::current = nullptr;

} // namespace fakehost
