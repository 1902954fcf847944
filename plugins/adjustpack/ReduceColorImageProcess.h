// "col_reduce": the layers of a document, or its combined image, reduced to
// a number of colours (1..256), optionally dithered, optionally with one
// palette shared by all layers: the palette of the top-most layer (index
// 0, handed in first), built when that layer comes and used for every
// layer of the same application (a shared palette serves one application
// only). The layers are chosen by the target rule. The palette building
// and the mapping are the colour reduction of plugins/common
// (TQColorPalette.h), with keys that keep alpha.
//
// A palette that cannot be built, or a mapping that fails (memory), makes
// Execute refuse the layer: the host stops the application and the run
// reports the failure, never a success or a cancel.
#pragma once

#include <stdint.h>

#include "plugins/adjustpack/AdjustImageProcess.h"

class TQBitmap;
class TQColorPaletteArray;

namespace adjustpack {

class ReduceColorImageProcess : public TargetRuleImageProcess {
public:
    ReduceColorImageProcess() : TargetRuleImageProcess(kOperationReduceColor) {}
    ~ReduceColorImageProcess() override;

    // The settings dialog without preview and target (1 or -1).
    int32_t BatchPrepare() override;
    bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                 int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                 int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow,
                 char* name) override;
    // Releases the shared palette.
    bool Dispose() override;

    // Settings in order: colour count, dither kind, target, share palette,
    // gradual reduction.
    int32_t GetSettingCount() const override { return 5; }
    const PluginSettingRule* GetSettingRules() const override;
    int32_t GetSetting(int32_t index) const override;
    void SetSetting(int32_t index, int32_t value) override;
    // All but the target.
    void CopyBatchSettings(const ImageProcess& from) override;
    // Unused: Execute maps through the palettes.
    void ProcessPixels(const TQColor64*, TQColor64*, const PixelRect&) override {}

    int32_t colorCount = 16;
    int32_t dither = 3;
    bool sharePalette = false;
    bool gradual = false;
    TQColorPaletteArray* sharedPalette = nullptr;  // owned

private:
    void ReleaseSharedPalette();
    // The rectangle of a canvas-sized buffer as a 32-bit bitmap, or null.
    TQBitmap* MakeBitmap(const TQColor64* pixels, const PixelRect& rect) const;
    // The bitmap mapped to the shared palette when there is one, else
    // reduced on its own; null on failure.
    TQBitmap* Reduce(TQBitmap* bitmap) const;
    // The palettised result back into the rectangle of the destination.
    void WriteBack(TQBitmap* reduced, TQColor64* destination, const PixelRect& rect) const;
};

} // namespace adjustpack
