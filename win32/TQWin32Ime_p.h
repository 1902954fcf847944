// Private helpers of the text editor shared by its layout, drawing, caret
// and pointer code: the laid-out sequence and the font switching.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32Ime.h"

namespace tqime {

// One step of the laid-out sequence: the text before the caret, the
// composition string, then the text from the caret on, walked by code
// point (a pair is one step of two units, through its first unit's record).
struct Step {
    int32_t index;             // first unit in the laid-out sequence
    const WCHAR* chars;        // the step's units
    int32_t units;             // 1 or 2
    TQWin32ImeStatus* record;  // the record of its first unit
    bool composition;
    int32_t textIndex;         // first unit in the text; -1 in the composition
};

// The steps of the current data with the editor's composition; false when
// memory runs out.
bool BuildSteps(TQWin32Ime& ime, TQArray<Step>& steps);

// The length of the composition that stands at the caret (0 unless one
// runs).
int32_t CompositionLength(const TQWin32Ime& ime);

// Floors and ceilings into int32, saturated (layout values are bounded,
// but stored data may not be).
int32_t FloorToInt(double v);
int32_t CeilToInt(double v);

// Selects the step fonts into a device context as layout and drawing walk
// the sequence: a font object other than the last one selected, holding a
// GDI font, is selected (the context's own font comes back at End), the
// graphics object's rendering hint follows its anti-aliasing, and the text
// metrics are read again. A record without a usable font keeps the font
// selected before it.
class FontSwitch {
public:
    FontSwitch(HDC dc, Gdiplus::GpGraphics* graphics);
    ~FontSwitch();
    void Select(TQWin32FontObject* font);
    void End();

    const TEXTMETRICW& Metrics() const { return metrics_; }
    bool IsItalic() const { return metrics_.tmItalic != 0; }
    bool IsAntiAliased() const { return antiAliased_; }
    // External leading plus height.
    int32_t LineExtent() const { return metrics_.tmExternalLeading + metrics_.tmHeight; }

private:
    HDC dc_;
    Gdiplus::GpGraphics* graphics_;
    HGDIOBJ original_;
    bool selected_;
    TQWin32FontObject* last_;
    bool antiAliased_;
    TEXTMETRICW metrics_;
};

// A GDI+ font for the GDI font selected into the context, to measure and
// draw a character with; the caller deletes it. GDI+ makes no font of a
// vertical face (a face name starting with '@': GDI turns its glyphs, GDI+
// has no such faces) nor of a face that is not TrueType. A vertical face
// then gives the same face without the '@' (vertical writing is the
// editor's own column layout, not the face's); any other refusal the
// system's sans-serif face at the same character height, weight and slant.
// Null only when none of these can be made.
Gdiplus::GpFont* CreateCharacterFont(HDC dc);

} // namespace tqime
