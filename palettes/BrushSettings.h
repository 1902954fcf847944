// BrushSettings: everything the brush settings palette knows, without its
// window: the values its controls show (with their ranges and which of them
// are shown and enabled), the four parameter slots (two brushes, two
// erasers), the remembered settings of the three brush kinds (circle,
// pattern, tile), the shared pattern, the eight-entry pattern cache, the
// tips it hands out and the stored form BrushParam.dat.
//
// The palette window (BrushParamDialog) owns one, mirrors its control
// values onto the dialog items and feeds the items' changes back; every
// rule lives here, so that it runs and is tested without a window.
//
// Tips: the current tip is refreshed on every request; its mask is rebuilt
// only when what shapes it (kind, diameter, soft edge and its position, the
// pattern) changed. The tips stay the palette's: a stroke stamps its own
// copy (BrushTip::CopyFrom) taken when it starts, so the palette may
// rebuild them at any time on the interface thread.
//
// BrushParam.dat (little-endian): the settings-file header ("TQa2",
// "BRls", version 14; versions up to 14 are read), int32 current slot
// (0..3), four brush records (slots 0..3, each with its pattern and
// preview images), int32 current kind (0..2), three brush records (kinds
// 0..2), int32 last pattern kind (1 or 2). The brush list file carries the
// same tag and version, so the reader takes a file only when the whole of
// it parses, each kind record is of its own kind, and nothing follows the
// last word; otherwise nothing of it is kept.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "document/BrushObject.h"
#include "document/BrushTip.h"

class TQBitmap;
class TQBitmapObject;
class TQFile;

const int32_t kBrushSlotCount = 4;
const int32_t kBrushKindCount = 3;
const int32_t kPatternCacheSize = 8;
// Tag and version of BrushParam.dat.
const uint32_t kBrushParamFileTag = 0x736C5242u;  // "BRls"
const uint32_t kBrushParamFileVersion = 14;

// The values of the palette's controls and their state.
struct BrushControls {
    double size;          // 1055: one decimal place
    double minSize;       // 1155: one decimal place
    int32_t sizeJitter;   // 1175
    int32_t interval;     // 1139
    int32_t density;      // 1062
    int32_t minDensity;   // 1158
    int32_t blur;         // 1164
    int32_t angle;        // 1191
    int32_t angleOrScale; // 1194: angle jitter (pattern) or texture scale (tile)
    bool rotate;          // 1339
    bool sizePressure;    // 1040
    bool densityPressure; // 1042
    bool buildUp;         // 1172
    bool softEdge;        // 1167
    int32_t slotButton;   // 1033..1036: 0..3
    int32_t kindButton;   // 1199, 1200: -1 none (circle), 0 pattern, 1 tile

    // Ranges that change with the kind.
    double sizeLow;
    double sizeHigh;
    double minSizeHigh;
    int32_t angleOrScaleLow;
    int32_t angleOrScaleHigh;
    const char* angleOrScaleLabel;  // 1337: "角度揺らぎ" or "スケール"

    // Shown and enabled states.
    bool angleShown;         // 1191 and its label 1338
    bool angleOrScaleShown;  // 1194 and its label 1337
    bool rotateShown;        // 1339
    bool blurShown;          // 1164 and its label 1340
    bool blurEnabled;
    bool sizePressureEnabled;  // 1040
    bool minSizeEnabled;       // 1155
    bool jitterEnabled;        // 1175
    bool minDensityEnabled;    // 1158

    BrushControls();
    bool operator==(const BrushControls& other) const;
    bool operator!=(const BrushControls& other) const { return !(*this == other); }
};

// What BrushParam.dat holds.
struct BrushParamContent {
    int32_t slot;
    BrushObject slots[kBrushSlotCount];
    int32_t kind;
    BrushObject kinds[kBrushKindCount];
    int32_t lastPatternKind;

    BrushParamContent() : slot(0), kind(0), lastPatternKind(1) {}
};

// Reads a whole BrushParam.dat; true only when every part is valid and the
// file ends right after the last word (out is then filled, otherwise it is
// left as it was).
bool ReadBrushParamFile(TQFile* file, BrushParamContent* out);
// Writes the file (header, then the content); false at the first failed
// write or a brush the record cannot hold.
bool WriteBrushParamFile(TQFile* file, const BrushParamContent& content);

// ---- tip arithmetic --------------------------------------------------------

// The sizes a brush gives its tip: for the pattern kind percentages of the
// pattern's larger side (16 without a pattern image), pixels otherwise.
double TipScaleForBrush(const BrushObject& brush);
// The tip's values from a brush (every value but the mask and texture):
// sizes scaled, jitter in pixels, interval / 200 of the size, densities
// 0..1 (the minimum only while density follows pressure), the angles,
// flags and texture scale copied.
void SetTipValues(BrushTip& tip, const BrushObject& brush);
// The tip's mask and texture: the pattern kind from its pattern image (a
// round mask of 16 without one), the others a round mask of the tip size
// taken up to the next whole number, soft with the blur position while the
// soft edge is on; the tile kind's pattern image becomes the texture.
// False when the mask memory cannot be had.
bool BuildTipMask(BrushTip& tip, const BrushObject& brush);
// The brush diameter in whole pixels (up to the next whole number) of a
// size control value for a kind with its pattern image (or none).
int32_t ComputeBrushSize(double size, int32_t kind, const TQBitmap* pattern);

// The values of a brush that the slots and kinds pass between them: every
// setting, the kind and the pattern (a new reference) with its id; not the
// name and not the preview.
void CopyBrushValues(BrushObject& to, const BrushObject& from);

class BrushSettings {
public:
    BrushSettings();
    ~BrushSettings();

    BrushSettings(const BrushSettings&) = delete;
    BrushSettings& operator=(const BrushSettings&) = delete;

    // ---- controls and brushes --------------------------------------------

    // The controls into the brush of the current kind.
    void StoreKind();
    // The brush of the current kind into the controls (each value only when
    // it lies in its control's range).
    void LoadKind();
    // Makes the kind current: ranges, shown controls, labels, then LoadKind.
    void SetKind(int32_t kind);
    // StoreKind, then the kind brush's values into the current slot.
    void StoreSlot();
    // The current slot's values into the brush of its kind; its kind button
    // pressed and SetKind.
    void LoadSlot();
    // A brush's values into the current slot, then LoadSlot.
    void LoadBrush(const BrushObject& brush);
    // true: brush and eraser (0<->2, 1<->3); false: within them (0<->1,
    // 2<->3).
    void SwitchSlot(bool brushAndEraser);
    // The shared pattern of the pattern and tile kinds (a pattern picked in
    // the texture list); from the circle kind the last pattern kind comes.
    void SetPattern(TQBitmapObject* pattern);
    // Only the sharing: both kinds take the pattern (a new reference each),
    // its id, and their density caches are reset.
    void SharePattern(TQBitmapObject* pattern);

    // A size (minimum size) applied only within the kind's range; a larger
    // minimum size raises the size.
    void SetSize(double size);
    void SetMinSize(double size);

    // The coupled rules of the control events (value already in controls).
    void OnSizeChanged();
    void OnMinSizeChanged();
    void OnDensityChanged();
    void OnMinDensityChanged();
    void OnDensityPressureChanged();
    void OnSoftEdgeChanged();
    // A slot button (0..3) or kind button (-1, 0, 1) pressed.
    void OnSlotButton(int32_t slot);
    void OnKindButton(int32_t button);

    // Enables the size controls (and shows the blur control) for the kind
    // and the soft edge.
    void UpdateControls();

    // ---- what the program asks ---------------------------------------------

    // The controls as a brush of the requested kind (-1: the current one)
    // into out (may be null). The current kind answers the current tip
    // (patterns pass the cache, the mask rebuilt only when its shape
    // changed); another kind answers the tip for brush.
    BrushTip* GetBrush(BrushObject* out, int32_t kind);
    // The tip for brush rebuilt for any brush (overwritten by the next such
    // call).
    BrushTip* GetTipForBrush(const BrushObject& brush);
    // The fixed edge tip of the filled shapes (made at the first call).
    BrushTip* GetOutlineTip();
    int32_t GetBrushSize() const;
    const BrushObject& GetKindBrush() const { return kinds[currentKind]; }

    // ---- the pattern cache ----------------------------------------------------

    // Moves the pattern to the front of the cache; a pattern not in it goes
    // in front and the eighth, when there is one, is compressed and let go.
    void TouchPattern(TQBitmapObject* pattern);
    void ReleaseCache();
    TQBitmapObject* cache[kPatternCacheSize];

    // ---- the stored form --------------------------------------------------------

    // StoreSlot, then the content of BrushParam.dat.
    void MakeContent(BrushParamContent* out);
    // Takes a content read from the file: slots, kinds (the tile kind
    // sharing the pattern kind's pattern), the slot and LoadSlot.
    void ApplyContent(const BrushParamContent& content);

    // ---- state ------------------------------------------------------------------

    BrushControls controls;
    BrushObject slots[kBrushSlotCount];
    BrushObject kinds[kBrushKindCount];
    int32_t currentSlot;
    int32_t currentKind;
    int32_t lastPatternKind;  // 1 or 2
    BrushTip currentTip;
    BrushTip outlineTip;
    BrushTip tipForBrush;
    bool tipDirty;
    bool outlineDirty;
    // How many times the current tip's mask was built (tests read it).
    int32_t maskBuilds;

private:
    // The shape the current tip's mask was last built for.
    struct MaskShape {
        int32_t kind = -1;
        int32_t diameter = 0;
        bool soft = false;
        int32_t blur = 0;
        const TQBitmap* pattern = nullptr;
        bool operator==(const MaskShape& o) const
        {
            return kind == o.kind && diameter == o.diameter && soft == o.soft && blur == o.blur &&
                   pattern == o.pattern;
        }
    };
    MaskShape builtShape_;

    void FillBrushFromControls(BrushObject& brush, int32_t kind) const;
    void ApplyKindRanges();
};
