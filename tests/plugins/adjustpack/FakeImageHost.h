// A fake host of image plug-ins for the tests: a small document of layers
// (each a canvas-sized TQColor64 buffer, optionally with sub-layers) that
// drives an image plug-in through its exports in the host's order:
// Prepare2, Dialog (whose apply callback runs Phase2 and Execute4 over
// every layer and sub-layer), Dispose.
//
// Each apply starts from the document as it was before the run, as the
// program's does (the previous application is rolled back first), and
// applies the layer actions as the program does: action 1 deletes the
// layer (never the last layer; a sub-layer always), action 2 inserts the
// destination as a new layer in front of it (the layer then comes again at
// the next index, at most 64 times in a row), action 0 with a non-empty out
// rectangle (or in a phase that changed the canvas size) replaces the
// layer's pixels by the destination inside the rectangle (the layer starts
// empty) and takes the returned values; a layer's sub-layers are handed in
// after it unless it was deleted or is an inserted one. A phase may change
// the canvas size (1 ..
// 5120, else error 9; error 15 for a side below 1 or in a read-only phase);
// in a read-only phase any change is error 15. Values out of range fail the
// apply with 15, a false Execute with -1; the name is cut to 60 bytes.
// Vector layers: the points of a replaced layer go through AdjustLocate
// (any false turns the layer into pixels and keeps the points), a path
// layer's brush factors through AdjustScale (preset 1, 1). After the
// dialog the host keeps the last application when Dialog answered above 0
// and goes back to the document before the run otherwise.
//
// The exports come as function pointers, so the same host drives the
// library linked into the test (natively) and the DLL (under Wine).
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/TQStringUtil.h"
#include "plugins/PluginProtocol.h"
#include "raster/pixels/TQColor64.h"

namespace fakehost {

struct ImagePluginExports {
    ImagePluginPrepare2Proc prepare2;
    ImagePluginDialogProc dialog;
    ImagePluginPhase2Proc phase2;
    ImagePluginExecute4Proc execute4;
    ImagePluginAdjustLocate2Proc adjustLocate2;
    ImagePluginAdjustScaleProc adjustScale;
    ImagePluginDisposeProc dispose;
    ImagePluginGetPhaseProc getPhase;
};

struct Layer {
    std::string name = "layer";
    int32_t visible = 1;
    int32_t blendMode = 0;
    int32_t opacity = 100;
    int32_t maskWithBelow = 0;
    bool vector = false;  // pixels rendered from vector data (text, path)
    bool path = false;    // a path layer: its brushes are scaled too
    std::vector<std::pair<double, double>> points;
    double brushScaleX = 1;
    double brushScaleY = 1;
    std::vector<TQColor64> pixels;  // canvas-sized
    std::vector<Layer> subLayers;
};

// One call of an export, recorded in order.
struct Call {
    std::string what;  // "prepare2", "dialog", "phase2", "execute4", "locate", "scale", "dispose"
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
        originalWidth = width;
        originalHeight = height;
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
        if (result <= 0) RollBack();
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
        RollBack();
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
            Pass pass;
            pass.phase = phase;
            pass.readOnly = readOnly != 0;
            pass.sizeChange = w != width || h != height;
            if (pass.sizeChange) {
                if (pass.readOnly || w < 1 || h < 1) return Fail(15);
                if (w > 5120 || h > 5120) return Fail(9);
            }
            pass.outWidth = w;
            pass.outHeight = h;
            const int32_t code = ProcessList(pass, layers, -1);
            if (code != 0) return Fail(code);
            width = w;
            height = h;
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
    int32_t originalWidth = 0;
    int32_t originalHeight = 0;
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
    struct Pass {
        int32_t phase;
        bool readOnly;
        bool sizeChange;
        int32_t outWidth;
        int32_t outHeight;
    };
    enum Step { kKept, kDeleted, kInserted };

    void RollBack()
    {
        layers = original;
        width = originalWidth;
        height = originalHeight;
    }

    int32_t Fail(int32_t code)
    {
        RollBack();
        return code;
    }

    // The layers (parent -1) or one layer's sub-layers in index order.
    int32_t ProcessList(const Pass& pass, std::vector<Layer>& list, int32_t parent)
    {
        size_t i = 0;
        int32_t inserts = 0;
        while (i < list.size()) {
            Step step = kKept;
            const int32_t index = parent < 0 ? static_cast<int32_t>(i) : parent;
            const int32_t subIndex = parent < 0 ? -1 : static_cast<int32_t>(i);
            const int32_t code = ProcessLayer(pass, index, subIndex, list, i, &step);
            if (code != 0) return code;
            if (step == kDeleted) {
                // The same index names the next one now.
                inserts = 0;
                continue;
            }
            if (step == kInserted) {
                // The layer moved to the next index and comes again.
                if (++inserts > 64) return 15;
                ++i;
                continue;
            }
            inserts = 0;
            ++i;
        }
        return 0;
    }

    int32_t ProcessLayer(const Pass& pass, int32_t index, int32_t subIndex, std::vector<Layer>& list, size_t at,
                         Step* step)
    {
        Layer& layer = list[at];
        std::vector<TQColor64> destination(static_cast<size_t>(pass.outWidth) * pass.outHeight,
                                           TQColor64{0, 0, 0, 0});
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
        if (!exports.execute4(runKey, handle, pass.phase, index, subIndex, 0, destination.data(), out,
                              layer.pixels.data(), has ? content : nullptr, layer.vector ? 1 : 0, &action, &visible,
                              &blend, &opacity, &mask, name)) {
            return -1;
        }
        name[63] = '\0';
        name[ClampTextLength60(name, static_cast<int32_t>(strlen(name)))] = '\0';
        if (action < 0 || action > 2 || blend < 0 || blend > 13 || opacity < 0 || opacity > 100 || !name[0]) return 15;
        if (out[0] < 0) out[0] = 0;
        if (out[1] < 0) out[1] = 0;
        if (out[2] > pass.outWidth) out[2] = pass.outWidth;
        if (out[3] > pass.outHeight) out[3] = pass.outHeight;
        const bool written = out[2] > out[0] && out[3] > out[1];
        if (pass.readOnly) {
            const bool same = action == 0 && visible == layer.visible && blend == layer.blendMode &&
                              opacity == layer.opacity && mask == layer.maskWithBelow && layer.name == name;
            if (!same || written) return 15;
            return subIndex < 0 ? ProcessList(pass, layer.subLayers, index) : 0;
        }
        if (!pass.sizeChange && !written && action == 0) {
            return subIndex < 0 ? ProcessList(pass, layer.subLayers, index) : 0;
        }
        if (action == 1 && (subIndex >= 0 || layers.size() > 1)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            *step = kDeleted;
            return 0;
        }
        Layer made;
        made.name = name;
        made.visible = visible;
        made.blendMode = blend;
        made.opacity = opacity;
        made.maskWithBelow = mask;
        made.pixels.assign(static_cast<size_t>(pass.outWidth) * pass.outHeight, TQColor64{0, 0, 0, 0});
        for (int32_t y = out[1]; y < out[3]; ++y) {
            for (int32_t x = out[0]; x < out[2]; ++x) {
                const size_t p = static_cast<size_t>(y) * pass.outWidth + x;
                made.pixels[p] = destination[p];
            }
        }
        if (action == 2) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), made);
            *step = kInserted;
            return 0;
        }
        made.vector = layer.vector;
        made.path = layer.path;
        made.points = layer.points;
        made.brushScaleX = layer.brushScaleX;
        made.brushScaleY = layer.brushScaleY;
        made.subLayers = layer.subLayers;
        if (made.vector) {
            std::vector<std::pair<double, double>> moved = made.points;
            bool all = true;
            for (auto& p : moved) {
                calls.push_back(Call{"locate", index, subIndex});
                all = exports.adjustLocate2(runKey, handle, pass.phase, index, subIndex, &p.first, &p.second) && all;
            }
            if (all) {
                made.points = moved;
            } else {
                made.vector = false;
            }
            if (made.path && exports.adjustScale) {
                double sx = 1;
                double sy = 1;
                calls.push_back(Call{"scale", index, subIndex});
                exports.adjustScale(runKey, handle, pass.phase, index, &sx, &sy);
                made.brushScaleX *= sx;
                made.brushScaleY *= sy;
            }
        }
        list[at] = made;
        return subIndex < 0 ? ProcessList(pass, list[at].subLayers, index) : 0;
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
