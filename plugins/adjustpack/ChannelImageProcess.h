// The channel processes of the adjustment plug-in: "chan_decomp" splits the
// current layer (or the current sub-layer) into four channel layers,
// "chan_merge" joins four such layers again. Neither has a dialog or a
// batch form; each applies once from Dialog.
//
// Channel layers are known by their name prefixes "[R]", "[G]", "[B]" and
// "[A]". The decomposition inserts them in front of the source layer (the
// host moves the source layer down by one for each) and deletes the source
// layer after the fourth: the R, G and B layers hold (R, 0, 0, 65280),
// (0, G, 0, 65280) and (0, 0, B, 65280) with the add blend, opacity 100
// and masking with the layer below, the A layer (0, 0, 0, A) with the
// multiply blend. The merge surveys the layers in a read-only phase 0,
// checks the current layer's set of four in phase 1 (a message over the
// owner window for each kind of unsuitable set) and then takes each
// channel from its layer (R, G, B scaled by their layers' opacity, alpha
// unscaled), deleting the R, G and B layers and turning the A layer into
// the merged one, named by the base name with the normal blend.
//
// A set that the merge refuses with a message ends the run without a
// second message from the host: Dialog answers -1 then, 0 for a failure
// the user has not been told about.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "plugins/adjustpack/AdjustImageProcess.h"

namespace adjustpack {

// The name prefixes and the channel names of the messages, by channel
// (0 R, 1 G, 2 B, 3 A).
extern const char* const kChannelPrefixes[4];
extern const char* const kChannelNames[4];
const int32_t kChannelPrefixBytes = 3;
// The most bytes of a layer name kept behind a prefix.
const int32_t kChannelNameBytes = 57;

// The length of the first bytes of a Shift-JIS name (at most length bytes)
// that fit limit bytes without cutting a double-byte character.
int32_t CutShiftJisName(const char* name, int32_t length, int32_t limit);

class ChannelDecomposeImageProcess : public ImageProcess {
public:
    ChannelDecomposeImageProcess() : ImageProcess(kOperationChannelDecompose) {}

    int32_t BatchPrepare() override;
    bool BatchDispose() override { return false; }
    int32_t Dialog(ImageApplyCallback callback) override;
    int32_t Phase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                  const uint8_t* selectionMask, const int32_t* selectionRect, int32_t* readOnly) override;
    bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                 int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                 int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow,
                 char* name) override;
    // True for every layer but the source layer while it is being split.
    bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) override;
    bool Dispose() override { return true; }

    int32_t startLayer = -1;
    int32_t startSubLayer = -1;
    bool sourceDeleted = false;

private:
    // The channel layers made so far (the current index has moved on by
    // one for each).
    int32_t Made() const;

    // The current indices as Prepare2 gave them: every application starts
    // from them.
    int32_t preparedLayer = 0;
    int32_t preparedSubLayer = -1;
};

// One entry of the merge's survey.
struct ChannelLayerData {
    char name[64];
    int32_t layer;
    int32_t subLayer;   // -1 for a layer
    int32_t rect[4];    // content rectangle; (1, 1, -1, -1) for an empty layer
};

class ChannelMergeImageProcess : public ImageProcess {
public:
    ChannelMergeImageProcess() : ImageProcess(kOperationChannelMerge) {}
    ~ChannelMergeImageProcess() override;

    int32_t BatchPrepare() override;
    bool BatchDispose() override { return false; }
    int32_t Dialog(ImageApplyCallback callback) override;
    // Phase 0 surveys (read-only), phase 1 checks the set and takes the
    // merge buffer.
    int32_t Phase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                  const uint8_t* selectionMask, const int32_t* selectionRect, int32_t* readOnly) override;
    bool Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId, TQColor64* destination,
                 int32_t* outRect, const TQColor64* source, const int32_t* contentRect, int32_t vectorContent,
                 int32_t* action, int32_t* visible, int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow,
                 char* name) override;
    bool AdjustLocate(int32_t, int32_t, int32_t, double*, double*) override { return true; }
    bool Dispose() override;

    TQArray<ChannelLayerData> layers;
    int32_t currentEntry = -1;
    int32_t chosen[4] = {-1, -1, -1, -1};
    int32_t unionRect[4] = {1, 1, -1, -1};
    TQColor64* mergeBuffer = nullptr;

private:
    void Reset();
    // Phase 1's check of the set; 1 when it is complete, -2 after a
    // message, 0 without one.
    int32_t ChooseChannels();
    bool SameLevel(const ChannelLayerData& entry) const;
    void AddToUnion(const int32_t* rect);
    // A message over the owner window; the run then ends without the
    // host's.
    int32_t Refuse(const char* text);

    char baseName[64] = {};
    bool messageShown = false;
};

} // namespace adjustpack
