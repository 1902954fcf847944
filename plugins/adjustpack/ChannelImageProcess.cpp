// The channel decomposition and merging processes (ChannelImageProcess.h).
#include "plugins/adjustpack/ChannelImageProcess.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "core/text/TQString.h"

namespace adjustpack {

// Splits one layer into four channel layers, and joins four such layers back into one; channel
// numbers 0 to 3 stand for R, G, B and A throughout and index both tables here. The split hands
// out one channel per matching Execute call and tells from how far the current index has moved
// which channel is due. The merge needs two phases in order: phase 0 records the layers, then
// phase 1 picks the four that share a base name and gathers them in mergeBuffer. Its A layer must
// be visited last, because that visit writes out the buffer. The prefix before a layer's name is
// what links the two processes.
const char* const kChannelPrefixes[4] = {"[R]", "[G]", "[B]", "[A]"};
const char* const kChannelNames[4] = {"赤", "緑", "青", "α"};

namespace {

// Execute copies or clears a name buffer at this full size, so the buffer passed in must hold 64
// bytes.
const int32_t kNameBuffer = 64;
const int32_t kBlendNormal = 0;
const int32_t kBlendMultiply = 1;
const int32_t kBlendAdd = 2;

void SetRect(int32_t* rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
}

// The length of a host's name buffer up to its zero (the buffer is 64
// bytes; one without a zero counts as 63).
int32_t NameLength(const char* name)
{
    int32_t n = 0;
    while (n < kNameBuffer - 1 && name[n]) ++n;
    return n;
}

// The strict comparison demands at least one byte after the prefix, so a layer named just "[R]" is
// no channel image and a base name is never empty.
bool HasPrefix(const char* name, int32_t length, int32_t channel)
{
    return length > kChannelPrefixBytes && memcmp(name, kChannelPrefixes[channel], kChannelPrefixBytes) == 0;
}

} // namespace

// Returns how many bytes of the name fit in the limit without splitting a two-byte character.
// Walking from the start is needed because a trail byte cannot be told from a lead byte on its
// own. Three two-byte characters with a limit of 5 give 4: the steps reach 2 and 4, and 6 would
// pass the limit. A lead byte that ends the name without its partner is dropped as well.
int32_t CutShiftJisName(const char* name, int32_t length, int32_t limit)
{
    if (!name || length <= 0 || limit <= 0) return 0;
    int32_t at = 0;
    while (at < length) {
        const int32_t step = IsShiftJisLeadByte(static_cast<uint8_t>(name[at])) ? 2 : 1;
        if (at + step > limit || at + step > length) break;
        at += step;
    }
    return at;
}

// ---- decomposition ---------------------------------------------------------------

int32_t ChannelDecomposeImageProcess::BatchPrepare()
{
    applyCallback = nullptr;
    return 0;
}

int32_t ChannelDecomposeImageProcess::Dialog(ImageApplyCallback callback)
{
    applyCallback = callback;
    // Execute moves currentLayer and currentSubLayer on as it splits, so the starting values are
    // kept here for Phase to restore.
    preparedLayer = currentLayer;
    preparedSubLayer = currentSubLayer;
    return CallApply() ? 1 : 0;
}

int32_t ChannelDecomposeImageProcess::Phase(int32_t, int32_t* w, int32_t* h, const TQColor64* image,
                                            const uint8_t*, const int32_t*, int32_t* readOnly)
{
    if (!TakeCanvasSize(w, h, readOnly)) return 0;
    composite = image;
    // Every application splits the layer that was current when the run
    // began.
    currentLayer = preparedLayer;
    currentSubLayer = preparedSubLayer;
    // -1 marks that nothing is split yet; the first matching Execute call fills both in.
    startLayer = -1;
    startSubLayer = -1;
    sourceDeleted = false;
    return 1;
}

// The number of channels handed out so far, which is also the channel due next. A split that began
// at layer 2 has currentLayer 5 after three channels, so 5 - 2 = 3 and A follows. For a sublayer
// the layer index stays put and the sublayer index is the one that counts.
int32_t ChannelDecomposeImageProcess::Made() const
{
    return currentSubLayer >= 0 ? currentSubLayer - startSubLayer : currentLayer - startLayer;
}

bool ChannelDecomposeImageProcess::Execute(int32_t, int32_t layer, int32_t subLayer, int32_t,
                                           TQColor64* destination, int32_t* outRect, const TQColor64* source,
                                           const int32_t* contentRect, int32_t, int32_t* action, int32_t*,
                                           int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow, char* name)
{
    if (!destination || !outRect || !source || !action || !blendMode || !opacity || !maskWithBelow || !name ||
        width <= 0 || height <= 0) {
        NoteRefusal();
        return false;
    }
    if (layer != currentLayer) return true;
    // A sublayer is being split and this call is for the layer that holds it, which is passed on
    // unsplit.
    if (subLayer == -1 && currentSubLayer >= 0) {
        KeepLayerPixels(source, destination, contentRect, outRect);
        return true;
    }
    // Sublayers are accepted only when the split itself is of a sublayer; a sublayer of the
    // current layer is refused when the whole layer was chosen.
    if (subLayer >= 0) {
        if (currentSubLayer == -1) {
            NoteRefusal();
            return false;
        }
        if (subLayer != currentSubLayer) return true;
    }

    if (startLayer < 0) {
        startLayer = currentLayer;
        startSubLayer = currentSubLayer;
    }
    // Made must be read before the index moves on below, or the first channel would come out as G.
    const int32_t k = Made();
    if (k >= 4) {
        // The source layer, behind its four channel layers now.
        if (!sourceDeleted) {
            *action = 1;
            sourceDeleted = true;
        }
        return true;
    }
    *action = 2;
    // The index moves before the content is looked at, so an empty layer still yields its four
    // channel layers and the count stays right.
    if (currentSubLayer >= 0) {
        ++currentSubLayer;
    } else {
        ++currentLayer;
    }

    // The new name is put together aside because name is both the source and the target. The zero
    // fill ends the string and, copied back whole, wipes what is left of a longer old name.
    char made[kNameBuffer] = {};
    const int32_t kept = CutShiftJisName(name, NameLength(name), kChannelNameBytes);
    memcpy(made, kChannelPrefixes[k], kChannelPrefixBytes);
    memcpy(made + kChannelPrefixBytes, name, static_cast<size_t>(kept));
    memcpy(name, made, kNameBuffer);

    // The three colour layers get full opacity and are set to add up; the A layer keeps the
    // opacity and mask setting it came with.
    if (k < 3) {
        *opacity = 100;
        *blendMode = kBlendAdd;
        *maskWithBelow = 1;
    } else {
        *blendMode = kBlendMultiply;
    }

    PixelRect content;
    if (!ClipContent(contentRect, content)) return true;
    SetRect(outRect, content.left, content.top, content.right, content.bottom);
    for (int32_t y = content.top; y < content.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        // Colours are copied as they are, not multiplied by alpha, and get full alpha even where
        // the source is transparent. Merging can therefore take each value back unchanged at
        // opacity 100.
        for (int32_t x = content.left; x < content.right; ++x) {
            const TQColor64& p = s[x];
            switch (k) {
            case 0: d[x] = TQColor64{p.r, 0, 0, static_cast<uint16_t>(kChannelFull)}; break;
            case 1: d[x] = TQColor64{0, p.g, 0, static_cast<uint16_t>(kChannelFull)}; break;
            case 2: d[x] = TQColor64{0, 0, p.b, static_cast<uint16_t>(kChannelFull)}; break;
            default: d[x] = TQColor64{0, 0, 0, p.a}; break;
            }
        }
    }
    return true;
}

// False only for the layer index where the split began, and there only until the fourth channel is
// made.
bool ChannelDecomposeImageProcess::AdjustLocate(int32_t, int32_t layer, int32_t, double*, double*)
{
    return layer != startLayer || Made() > 3;
}

// ---- merging ----------------------------------------------------------------------

ChannelMergeImageProcess::~ChannelMergeImageProcess()
{
    delete[] mergeBuffer;
}

// The rectangle 1, 1, -1, -1 ends before it starts in both directions, which AddToUnion takes as
// empty.
void ChannelMergeImageProcess::Reset()
{
    layers.Clear();
    currentEntry = -1;
    for (int32_t c = 0; c < 4; ++c) chosen[c] = -1;
    SetRect(unionRect, 1, 1, -1, -1);
    delete[] mergeBuffer;
    mergeBuffer = nullptr;
    baseName[0] = '\0';
}

int32_t ChannelMergeImageProcess::BatchPrepare()
{
    applyCallback = nullptr;
    return 0;
}

int32_t ChannelMergeImageProcess::Dialog(ImageApplyCallback callback)
{
    applyCallback = callback;
    Reset();
    messageShown = false;
    if (CallApply()) return 1;
    // The user has read why already.
    return messageShown ? -1 : 0;
}

bool ChannelMergeImageProcess::Dispose()
{
    // The pointer is cleared after the release because the destructor and Reset delete it again.
    delete[] mergeBuffer;
    mergeBuffer = nullptr;
    return true;
}

// Shows the reason and remembers that it was shown, so that Dialog returns -1 instead of 0. The -2
// travels through ChooseChannels and Phase to the caller.
int32_t ChannelMergeImageProcess::Refuse(const char* text)
{
    ShowErrorMessage(*this, text);
    messageShown = true;
    NoteRefusal();
    return -2;
}

// Channel layers belong together only on one level: sublayers of the current layer when a sublayer
// is current, otherwise whole layers.
bool ChannelMergeImageProcess::SameLevel(const ChannelLayerData& entry) const
{
    if (currentSubLayer >= 0) return entry.subLayer >= 0 && entry.layer == currentLayer;
    return entry.subLayer == -1;
}

// Widens the union to take in the rectangle, left and right first, then top and bottom. An extent
// of 10 to 40 joined with 30 to 90 becomes 10 to 90.
void ChannelMergeImageProcess::AddToUnion(const int32_t* rect)
{
    // Each direction on its own: an empty extent adds nothing, an empty
    // union takes the entry's.
    for (int32_t axis = 0; axis < 2; ++axis) {
        const int32_t start = rect[axis];
        const int32_t end = rect[axis + 2];
        if (end <= start) continue;
        if (unionRect[axis + 2] <= unionRect[axis]) {
            unionRect[axis] = start;
            unionRect[axis + 2] = end;
            continue;
        }
        if (start < unionRect[axis]) unionRect[axis] = start;
        if (end > unionRect[axis + 2]) unionRect[axis + 2] = end;
    }
}

// Finds the current layer's channel by its prefix, then searches the survey for the other three
// with the same base name on the same level. Returns 1 with chosen and unionRect filled, 0 when
// the current layer was not surveyed, or -2 after a message.
int32_t ChannelMergeImageProcess::ChooseChannels()
{
    if (currentEntry < 0 || currentEntry >= layers.GetCount()) {
        NoteRefusal();
        return 0;
    }
    for (int32_t c = 0; c < 4; ++c) chosen[c] = -1;
    const ChannelLayerData& current = layers[currentEntry];
    const int32_t length = NameLength(current.name);
    int32_t channel = -1;
    for (int32_t c = 0; c < 4 && channel < 0; ++c) {
        if (HasPrefix(current.name, length, c)) channel = c;
    }
    if (channel < 0) return Refuse("カレントレイヤーはチャンネル画像ではありません。");
    const int32_t baseLength = length - kChannelPrefixBytes;
    memcpy(baseName, current.name + kChannelPrefixBytes, static_cast<size_t>(baseLength));
    baseName[baseLength] = '\0';
    chosen[channel] = currentEntry;
    SetRect(unionRect, 1, 1, -1, -1);
    AddToUnion(current.rect);
    int32_t missing = 3;

    for (int32_t i = 0; i < layers.GetCount() && missing > 0; ++i) {
        if (i == currentEntry) continue;
        const ChannelLayerData& entry = layers[i];
        if (!SameLevel(entry)) continue;
        const int32_t n = NameLength(entry.name);
        // Lengths are compared first, so memcmp reads no further than either name and a longer
        // name with the same beginning does not match.
        if (n - kChannelPrefixBytes != baseLength ||
            memcmp(entry.name + kChannelPrefixBytes, baseName, static_cast<size_t>(baseLength)) != 0) {
            continue;
        }
        for (int32_t c = 0; c < 4; ++c) {
            if (!HasPrefix(entry.name, n, c)) continue;
            // The current layer already holds its place in chosen, so a second layer of its
            // channel is caught here too.
            if (chosen[c] >= 0) {
                char text[128];
                snprintf(text, sizeof text, "%sチャンネル画像が重複しています。", kChannelNames[c]);
                return Refuse(text);
            }
            chosen[c] = i;
            AddToUnion(entry.rect);
            --missing;
            break;
        }
    }
    if (missing > 0) return Refuse("チャンネル画像が揃っていません。");
    // Entries are in the order of the survey, so A needs the highest index: Execute writes the
    // merged pixels when it meets A, and the colours must be in the buffer by then.
    if (chosen[3] < chosen[0] || chosen[3] < chosen[1] || chosen[3] < chosen[2]) {
        return Refuse("αチャンネル画像は他のチャンネル画像よりも下に置いてください。");
    }
    return 1;
}

int32_t ChannelMergeImageProcess::Phase(int32_t phase, int32_t* w, int32_t* h, const TQColor64* image,
                                        const uint8_t*, const int32_t*, int32_t* readOnly)
{
    if (!TakeCanvasSize(w, h, readOnly)) return 0;
    composite = image;
    if (phase == 0) {
        // A survey: the host refuses any change in it.
        *readOnly = 1;
        // A repeated survey starts from an empty list, otherwise layers would be entered twice and
        // count as duplicates.
        layers.Clear();
        currentEntry = -1;
        return 1;
    }
    if (phase != 1) {
        NoteRefusal();
        return 0;
    }
    const int32_t chosenSet = ChooseChannels();
    if (chosenSet != 1) return chosenSet;
    delete[] mergeBuffer;
    // The buffer starts zeroed, so a channel stays 0 wherever its layer has no content. If the
    // allocation fails the pointer is null and Execute refuses phase 1.
    mergeBuffer = new (std::nothrow) TQColor64[static_cast<size_t>(width) * static_cast<size_t>(height)]();
    if (!mergeBuffer) {
        NoteRefusal();
        return 0;
    }
    return 1;
}

bool ChannelMergeImageProcess::Execute(int32_t phase, int32_t layer, int32_t subLayer, int32_t,
                                       TQColor64* destination, int32_t* outRect, const TQColor64* source,
                                       const int32_t* contentRect, int32_t, int32_t* action, int32_t*,
                                       int32_t* blendMode, int32_t* opacity, int32_t*, char* name)
{
    if (!destination || !outRect || !source || !action || !blendMode || !opacity || !name || width <= 0 ||
        height <= 0) {
        NoteRefusal();
        return false;
    }
    PixelRect content;
    const bool hasContent = ClipContent(contentRect, content);
    if (phase == 0) {
        ChannelLayerData entry = {};
        // The entry was zeroed and at most 63 bytes are copied, so the stored name ends in a zero.
        memcpy(entry.name, name, static_cast<size_t>(NameLength(name)));
        entry.layer = layer;
        entry.subLayer = subLayer;
        if (hasContent) {
            SetRect(entry.rect, content.left, content.top, content.right, content.bottom);
        } else {
            SetRect(entry.rect, 1, 1, -1, -1);
        }
        const int32_t index = layers.Add(entry);
        if (index < 0) {
            NoteRefusal();
            return false;
        }
        // If no call matches, currentEntry stays -1 and ChooseChannels refuses.
        if (layer == currentLayer && subLayer == currentSubLayer) currentEntry = index;
        return true;
    }
    if (phase != 1 || !mergeBuffer) {
        NoteRefusal();
        return false;
    }

    int32_t channel = -1;
    for (int32_t c = 0; c < 4 && channel < 0; ++c) {
        if (chosen[c] < 0) continue;
        const ChannelLayerData& entry = layers[chosen[c]];
        if (entry.layer == layer && entry.subLayer == subLayer) channel = c;
    }
    if (channel < 0) {
        if (currentSubLayer >= 0 && layer == currentLayer && subLayer == -1) {
            KeepLayerPixels(source, destination, contentRect, outRect);
        }
        return true;
    }

    if (channel < 3) {
        *action = 1;
        // The layers behind the deleted one move up by one index.
        for (int32_t c = 0; c < 4; ++c) {
            // The survey's indices must follow each deletion or the remaining layers would no
            // longer be found. With R, G, B and A at layers 3 to 6, deleting R moves the others to
            // 3, 4 and 5, and A ends at 3.
            if (c == channel || chosen[c] < 0) continue;
            ChannelLayerData& entry = layers[chosen[c]];
            if (currentSubLayer < 0) {
                if (entry.subLayer == -1 && entry.layer > layer) --entry.layer;
            } else if (entry.layer == currentLayer && entry.subLayer > subLayer) {
                --entry.subLayer;
            }
        }
    }
    if (hasContent) {
        // A colour layer's opacity is worked into its values, since the layer goes away: 40000 at
        // 50 percent becomes 20000. Alpha is taken unscaled, because the A layer stays and its
        // opacity setting is not changed.
        const int32_t percent = *opacity < 0 ? 0 : (*opacity > 100 ? 100 : *opacity);
        for (int32_t y = content.top; y < content.bottom; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            const TQColor64* s = source + row;
            TQColor64* m = mergeBuffer + row;
            for (int32_t x = content.left; x < content.right; ++x) {
                switch (channel) {
                case 0: m[x].r = static_cast<uint16_t>(s[x].r * percent / 100); break;
                case 1: m[x].g = static_cast<uint16_t>(s[x].g * percent / 100); break;
                case 2: m[x].b = static_cast<uint16_t>(s[x].b * percent / 100); break;
                default: m[x].a = s[x].a; break;
                }
            }
        }
    }
    if (channel == 3) {
        // The A layer becomes the merged layer.
        const int32_t left = unionRect[0] < 0 ? 0 : unionRect[0];
        const int32_t top = unionRect[1] < 0 ? 0 : unionRect[1];
        const int32_t right = unionRect[2] > width ? width : unionRect[2];
        const int32_t bottom = unionRect[3] > height ? height : unionRect[3];
        // With no content in any of the four layers no pixels are written, but the name and blend
        // mode below are still set.
        if (right > left && bottom > top) {
            SetRect(outRect, left, top, right, bottom);
            for (int32_t y = top; y < bottom; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
                memcpy(destination + row + left, mergeBuffer + row + left,
                       sizeof(TQColor64) * static_cast<size_t>(right - left));
            }
        }
        // The base name is shorter than the prefixed one, so the buffer is cleared first to leave
        // no old bytes behind it.
        memset(name, 0, kNameBuffer);
        memcpy(name, baseName, strlen(baseName));
        *blendMode = kBlendNormal;
    }
    // A finished channel must leave the search: after a deletion the next layer can take the same
    // index, and the old entry would match in its place.
    chosen[channel] = -1;
    return true;
}

} // namespace adjustpack
