// The text editor's layout: every character measured with GDI+ in the font
// of its record, placed on its line (horizontal) or column (vertical,
// columns right to left), the line records, the bounds and the visible
// bounds; with a drawing target the text is moved to its corner.
//
// Lines break only at CR. Each character is measured and placed on its own
// (GDI+ lays out one character at a time), so vertical columns are built
// here from single characters: the vertical direction flag of the string
// format only changes how GDI+ itself measures and draws a character, and
// where GDI+ ignores it (Wine's) the characters keep their upright
// measurements and glyphs.
#include "win32/TQWin32Ime.h"

#include <math.h>
#include <string.h>

#include "win32/TQWin32Ime_p.h"
#include "win32/TQWin32ImeFont.h"
#include "win32/TQWin32Window.h"
#include "raster/surface/TQWin32DIB.h"

namespace G = Gdiplus::DllExports;

namespace tqime {

int32_t CompositionLength(const TQWin32Ime& ime)
{
    return ime.composing ? ime.compositionString.GetLength() : 0;
}

namespace {

// Appends the steps of units [from, to) of a run; false when memory runs
// out.
bool AddRun(TQArray<Step>& steps, const WCHAR* chars, int32_t from, int32_t to, TQWin32ImeStatus* records,
            bool composition, int32_t& index)
{
    // The index runs on across the calls, while i starts anew in each run. With text of 5 units,
    // caret 2 and a composition of 3, the runs get the indices 0-1, 2-4 and 5-7.
    int32_t i = from;
    while (i < to) {
        int32_t units = ImeCodePointLength(chars, to, i);
        if (units < 1) units = 1;
        Step step;
        step.index = index;
        step.chars = chars + i;
        step.units = units;
        step.record = records + i;
        step.composition = composition;
        step.textIndex = composition ? -1 : i;
        if (steps.Add(step) < 0) return false;
        i += units;
        index += units;
    }
    return true;
}

} // namespace

bool BuildSteps(TQWin32Ime& ime, TQArray<Step>& steps)
{
    steps.SetSize(0);
    TQWin32ImeData* data = ime.currentData;
    if (!data) return true;
    const int32_t length = data->text.GetLength();
    // A stored caret outside the text is brought to its nearer end, so that no run reaches past
    // the characters: with a length of 5, -1 becomes 0 and 9 becomes 5.
    const int32_t caret = data->caret < 0 ? 0 : (data->caret > length ? length : data->caret);
    const WCHAR* text = data->text.GetData();
    TQWin32ImeStatus* records = data->characters.GetData();
    int32_t index = 0;
    if (!AddRun(steps, text, 0, caret, records, false, index)) return false;
    const int32_t composition = CompositionLength(ime);
    // The records are walked along with the composition's units; when their counts differ, the
    // composition is left out and the text is laid out alone.
    if (composition > 0 && ime.compositionRecords.GetCount() == composition &&
        !AddRun(steps, ime.compositionString.GetData(), 0, composition, ime.compositionRecords.GetData(), true, index))
        return false;
    // The text from the caret on: a run of its own, so that a caret left
    // between two units never joins a pair across the composition.
    return AddRun(steps, text, caret, length, records, false, index);
}

int32_t FloorToInt(double v)
{
    // Only a NaN differs from itself. It is caught first because casting it to an integer is
    // undefined, as is casting a value outside int32.
    if (!(v == v)) return 0;
    const double f = floor(v);
    if (f >= 2147483647.0) return INT32_MAX;
    if (f <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(f);
}

int32_t CeilToInt(double v)
{
    if (!(v == v)) return 0;
    const double c = ceil(v);
    if (c >= 2147483647.0) return INT32_MAX;
    if (c <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(c);
}

FontSwitch::FontSwitch(HDC dc, Gdiplus::GpGraphics* graphics)
    : dc_(dc), graphics_(graphics), original_(nullptr), selected_(false), last_(nullptr), antiAliased_(false)
{
    memset(&metrics_, 0, sizeof(metrics_));
    if (dc_) GetTextMetricsW(dc_, &metrics_);
}

FontSwitch::~FontSwitch()
{
    End();
}

void FontSwitch::Select(TQWin32FontObject* font)
{
    if (!dc_ || !font || font == last_) return;
    HFONT handle = GetImeFontHandle(font);
    if (!handle) return;
    HGDIOBJ previous = SelectObject(dc_, handle);
    // Only the first selection hands back the context's own font; later ones hand back a font of
    // the sequence, which End must not restore.
    if (!selected_) {
        original_ = previous;
        selected_ = true;
    }
    last_ = font;
    TQImeFontSettings settings;
    antiAliased_ = GetImeFontSettings(font, &settings) && settings.antiAliased;
    if (graphics_)
        G::GdipSetTextRenderingHint(graphics_, antiAliased_ ? Gdiplus::TextRenderingHintAntiAlias
                                                            : Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
    GetTextMetricsW(dc_, &metrics_);
}

Gdiplus::GpFont* CreateCharacterFont(HDC dc)
{
    if (!dc) return nullptr;
    // A failed creation may leave a freed font in the answer: only a
    // creation that succeeded gives a font.
    Gdiplus::GpFont* font = nullptr;
    if (G::GdipCreateFontFromDC(dc, &font) == Gdiplus::Ok && font) return font;
    LOGFONTW logical;
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
    if (!selected || GetObjectW(selected, sizeof(logical), &logical) != int(sizeof(logical))) return nullptr;
    if (logical.lfFaceName[0] == L'@') {
        memmove(logical.lfFaceName, logical.lfFaceName + 1, sizeof(logical.lfFaceName) - sizeof(WCHAR));
        logical.lfFaceName[LF_FACESIZE - 1] = 0;
        font = nullptr;
        if (G::GdipCreateFontFromLogfontW(dc, &logical, &font) == Gdiplus::Ok && font) return font;
    }
    // The size, weight and slant asked for (a raster face may be bolder
    // than asked): a negative height is the character height itself.
    int32_t height = logical.lfHeight < 0 ? -int32_t(logical.lfHeight) : 0;
    // A height of zero or above is not the character height, which then comes from the metrics: a
    // tmHeight of 20 with 4 of internal leading gives 16, as an lfHeight of -16 does directly.
    if (height == 0) {
        TEXTMETRICW metrics;
        if (!GetTextMetricsW(dc, &metrics)) return nullptr;
        height = int32_t(metrics.tmHeight) - int32_t(metrics.tmInternalLeading);
    }
    if (height <= 0) return nullptr;
    Gdiplus::GpFontFamily* family = nullptr;
    if (G::GdipGetGenericFontFamilySansSerif(&family) != Gdiplus::Ok || !family) return nullptr;
    INT style = Gdiplus::FontStyleRegular;
    if (logical.lfWeight >= FW_BOLD) style |= Gdiplus::FontStyleBold;
    if (logical.lfItalic) style |= Gdiplus::FontStyleItalic;
    font = nullptr;
    if (G::GdipCreateFont(family, Gdiplus::REAL(height), style, Gdiplus::UnitPixel, &font) != Gdiplus::Ok)
        font = nullptr;
    G::GdipDeleteFontFamily(family);
    return font;
}

void FontSwitch::End()
{
    // A second call, such as the destructor's after an explicit End, finds selected_ cleared and
    // leaves the context alone. The metrics stay those of the last font.
    if (selected_ && dc_) SelectObject(dc_, original_);
    selected_ = false;
    last_ = nullptr;
}

} // namespace tqime

using tqime::CeilToInt;
using tqime::FloorToInt;
using tqime::FontSwitch;
using tqime::Step;

namespace {

const float kTabEpsilon = 1e-6f;

// GDI+ objects of one layout, released in reverse order.
struct LayoutContext {
    HWND window = nullptr;
    HDC dc = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpRegion* region = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;

    // Runs on each way out of LayoutAs. The device context goes last, as the graphics object was
    // made from it; members whose creation failed are still null and are skipped.
    ~LayoutContext()
    {
        if (format) G::GdipDeleteStringFormat(format);
        if (region) G::GdipDeleteRegion(region);
        if (graphics) G::GdipDeleteGraphics(graphics);
        if (dc) ReleaseDC(window, dc);
    }
};

// Measures one character (not a CR or TAB) in the font selected into the
// context: the glyph rectangle relative to the character's measured
// extent, and that extent as its advance.
void MeasureCharacter(LayoutContext& c, const FontSwitch& fonts, const Step& step, bool vertical)
{
    // GDI+ is asked twice: GdipMeasureString gives a box that may include margins, and the range
    // measurement inside that box gives the part the character takes up. The first becomes the
    // glyph rectangle, the second the advance. Without a GDI+ font both stay zero and the
    // character takes no room.
    TQWin32ImeStatus& r = *step.record;
    Gdiplus::GpFont* font = tqime::CreateCharacterFont(c.dc);
    const Gdiplus::RectF zero(0.0f, 0.0f, 0.0f, 0.0f);
    Gdiplus::RectF box(0.0f, 0.0f, 0.0f, 0.0f);
    if (font) G::GdipMeasureString(c.graphics, step.chars, step.units, font, &zero, nullptr, &box, nullptr, nullptr);
    r.glyphX = box.X;
    r.glyphY = box.Y;
    r.glyphWidth = box.Width;
    r.glyphHeight = box.Height;
    if (vertical) {
        r.glyphX = r.glyphY;
        const float side = r.glyphWidth > r.glyphHeight ? r.glyphWidth : r.glyphHeight;
        r.glyphWidth = side;
        r.glyphHeight = side;
    }
    Gdiplus::RectF extent(0.0f, 0.0f, 0.0f, 0.0f);
    if (font && c.format && c.region) {
        const Gdiplus::CharacterRange range(0, step.units);
        G::GdipSetStringFormatMeasurableCharacterRanges(c.format, 1, &range);
        const Gdiplus::RectF layout(r.glyphX, r.glyphY, r.glyphWidth, r.glyphHeight);
        Gdiplus::GpRegion* regions[1] = {c.region};
        if (G::GdipMeasureCharacterRanges(c.graphics, step.chars, step.units, font, layout, c.format, 1, regions) ==
            Gdiplus::Ok)
            G::GdipGetRegionBounds(c.region, c.graphics, &extent);
    }
    // Counts the glyph rectangle from the measured extent: a box at 0 whose extent begins at 3
    // gives -3, so that the extent, not the margin, lands on the pen.
    r.glyphX -= extent.X;
    r.glyphY -= extent.Y;
    r.advanceWidth = extent.Width;
    r.advanceHeight = extent.Height;
    if (fonts.IsItalic()) {
        ABC abc;
        // A negative C width is the part of a slanted glyph that leans out over its advance. The
        // rectangle grows by it, for -3 by 3, so that the bounds take in the overhang; the advance
        // stays.
        if (GetCharABCWidthsW(c.dc, step.chars[0], step.chars[0], &abc) && abc.abcC < 0) {
            if (vertical) {
                r.glyphHeight += float(-abc.abcC);
            } else {
                r.glyphWidth += float(-abc.abcC);
            }
        }
    }
    if (font) G::GdipDeleteFont(font);
}

void AddGlyphToBounds(VMRect& bounds, const TQWin32ImeStatus& r)
{
    // Whole pixels that cover the glyph: from 3.25 with a width of 10.5 the rectangle goes from 3
    // to 14.
    const VMRect glyph(FloorToInt(r.glyphX), FloorToInt(r.glyphY), CeilToInt(double(r.glyphX) + r.glyphWidth),
                       CeilToInt(double(r.glyphY) + r.glyphHeight));
    bounds.Union(glyph);
}

void MoveRect(VMRect& r, int32_t dx, int32_t dy)
{
    if (r.IsEmpty()) return;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void MoveRecord(TQWin32ImeStatus& r, int32_t dx, int32_t dy)
{
    r.glyphX += float(dx);
    r.glyphY += float(dy);
    MoveRect(r.box, dx, dy);
}

} // namespace

void TQWin32Ime::Layout()
{
    if (!IsUsable()) return;
    if (currentData->vertical) {
        LayoutVertical();
    } else {
        LayoutAs(false);
    }
}

void TQWin32Ime::LayoutVertical()
{
    if (!IsUsable()) return;
    LayoutAs(true);
}

void TQWin32Ime::LayoutAs(bool vertical)
{
    // Two passes are needed because a line's extent and baseline are known only after its last
    // character. The first leaves positions relative to the pen in the records, the second adds
    // pen and baseline. Both callers check IsUsable before currentData and owner are used here.
    TQWin32ImeData& data = *currentData;

    TQArray<Step> steps;
    if (!tqime::BuildSteps(*this, steps)) return;

    LayoutContext c;
    c.window = owner->handle;
    c.dc = GetDC(owner->handle);
    if (!c.dc) return;
    G::GdipCreateFromHDC(c.dc, &c.graphics);
    G::GdipCreateRegion(&c.region);
    G::GdipCreateStringFormat(vertical ? 0x4802 : 0x4800, LANG_NEUTRAL, &c.format);
    if (c.format) {
        G::GdipSetStringFormatAlign(c.format, Gdiplus::StringAlignmentNear);
        G::GdipSetStringFormatLineAlign(c.format, Gdiplus::StringAlignmentNear);
    }
    // Declared after the context, so destroyed before it: the original font is selected again
    // while the device context is still held, also on an early return.
    FontSwitch fonts(c.dc, c.graphics);

    // Pass 1: measure, and build the lines (columns).
    int32_t lineCount = 0;
    TQWin32ImeLineInfo line;
    TQArray<TQWin32ImeLineInfo> lines;
    int32_t t = 0;  // text units stepped over; composition steps do not count
    for (int32_t k = 0; k < steps.GetCount(); ++k) {
        const Step& step = steps[k];
        TQWin32ImeStatus& r = *step.record;
        fonts.Select(r.font);
        const TEXTMETRICW& m = fonts.Metrics();
        const int32_t extent = fonts.LineExtent();
        const WCHAR ch = step.chars[0];
        if (ch == 13) {
            if (vertical) {
                r.glyphY = 0.0f;
                r.glyphX = -float(m.tmAscent);
                r.glyphHeight = 1.0f;
                r.advanceHeight = 1.0f;
                r.glyphWidth = float(extent);
                r.advanceWidth = float(extent);
            } else {
                r.glyphX = 0.0f;
                r.glyphWidth = 1.0f;
                r.glyphY = -float(m.tmAscent);
                r.glyphHeight = float(extent);
                r.advanceWidth = 1.0f;
                r.advanceHeight = float(extent);
            }
            r.ascent = m.tmAscent;
            r.descent = m.tmDescent;
            // A line break sets the size only of a line without characters; in a larger font it
            // does not raise a line already measured.
            if (line.extent == 0) {
                line.extent = extent;
                line.baseline = vertical ? m.tmDescent : m.tmAscent;
            }
            // The end leaves the break out and the next line begins behind it: for "ab", CR, "c"
            // the lines are 0 to 2 and 3 to 4. A break inside the composition does not move t.
            line.end = t;
            line.box = VMRect();
            if (!lines.SetSize(lineCount + 1)) return;
            lines[lineCount] = line;
            ++lineCount;
            if (!step.composition) t += step.units;
            line = TQWin32ImeLineInfo();
            line.first = t;
            continue;
        }
        if (ch == 9) {
            r.glyphX = 0.0f;
            r.glyphY = 0.0f;
            const float tab = 4.0f * float(m.tmAveCharWidth);
            if (vertical) {
                r.glyphWidth = r.advanceWidth = float(extent);
                r.glyphHeight = r.advanceHeight = tab;
            } else {
                r.glyphWidth = r.advanceWidth = tab;
                r.glyphHeight = r.advanceHeight = float(extent);
            }
        } else {
            MeasureCharacter(c, fonts, step, vertical);
        }
        // From here on the rectangle is relative to the baseline, so that characters in fonts of
        // different sizes line up when the second pass adds the line's baseline.
        if (vertical) {
            r.glyphX -= float(m.tmDescent);
        } else {
            r.glyphY -= float(m.tmAscent);
        }
        r.ascent = m.tmAscent;
        r.descent = m.tmDescent;
        // The largest extent rules and brings its own baseline; on a tie the earlier character's
        // stays. With extents 16 and 24 and ascents 13 and 19 the line gets 24 and 19, and the
        // smaller character begins 6 below the top.
        if (extent > line.extent) {
            line.extent = extent;
            line.baseline = vertical ? m.tmDescent : m.tmAscent;
        }
        if (!step.composition) t += step.units;
    }
    // A line without characters, in empty text or after a final line break, takes its size from
    // the font selected last.
    if (line.extent == 0) {
        line.extent = fonts.LineExtent();
        line.baseline = vertical ? fonts.Metrics().tmDescent : fonts.Metrics().tmAscent;
    }
    line.end = t;
    line.box = VMRect();
    if (!lines.SetSize(lineCount + 1)) return;
    // The last line is stored without a break to end it, so there is at least one line even for
    // empty text; the second pass relies on that for lines[0].
    lines[lineCount] = line;
    fonts.End();

    // Pass 2: place.
    const bool hasTarget = target != nullptr;
    const int32_t sx = hasTarget ? 0 : data.position.x;
    const int32_t sy = hasTarget ? 0 : data.position.y;
    VMRect bounds;
    int32_t lineIndex = 0;
    if (!vertical) {
        float penX = float(sx);
        float penY = float(sy);
        int32_t cellX = sx;
        int32_t lineTop = sy;
        for (int32_t k = 0; k < steps.GetCount(); ++k) {
            const Step& step = steps[k];
            TQWin32ImeStatus& r = *step.record;
            TQWin32ImeLineInfo& L = lines[lineIndex];
            // alongOffset moves the glyph and the pen, hence all that follows on the line;
            // acrossOffset moves the glyph alone, not its box.
            r.glyphX += penX + r.alongOffset;
            r.glyphY += float(L.baseline) + penY + r.acrossOffset;
            if (step.chars[0] == 9 && r.advanceWidth > kTabEpsilon) {
                // Tab stops are multiples of the tab width, counted from coordinate 0. With a
                // width of 32 and the tab at 40, floor(72 / 32) is 2, the stop 64 and the width
                // left 24; a tab at 64 gets the full 32.
                const float w = floorf((r.advanceWidth + r.glyphX) / r.advanceWidth) * r.advanceWidth - r.glyphX;
                r.glyphWidth = w;
                r.advanceWidth = w;
            }
            // Each box begins where the one before ended, while the pen keeps its fraction: two
            // advances of 7.4 give boxes 0 to 8 and 8 to 15, without gaps or a growing rounding
            // error.
            VMRect box(cellX, lineTop, CeilToInt(double(penX) + r.alongOffset + r.advanceWidth), lineTop + L.extent);
            // A negative alongOffset can put the end before the start.
            if (box.right < box.left) box.right = box.left;
            r.box = box;
            L.box.Union(box);
            AddGlyphToBounds(bounds, r);
            if (step.chars[0] == 13) {
                cellX = sx;
                penX = float(sx);
                lineTop += L.extent;
                penY += float(L.extent);
                if (lineIndex + 1 < lines.GetCount()) ++lineIndex;
            } else {
                cellX = box.right;
                penX += r.alongOffset + r.advanceWidth;
            }
        }
    } else {
        int32_t columnX = sx - lines[0].extent;
        float penY = float(sy);
        int32_t cellY = sy;
        for (int32_t k = 0; k < steps.GetCount(); ++k) {
            const Step& step = steps[k];
            TQWin32ImeStatus& r = *step.record;
            TQWin32ImeLineInfo& L = lines[lineIndex];
            // Across runs leftwards in a column: a positive acrossOffset lowers x here, where it
            // raises y in a line.
            r.glyphX += float(L.baseline) + float(columnX) - r.acrossOffset;
            r.glyphY += penY + r.alongOffset;
            if (step.chars[0] == 9 && r.advanceHeight > kTabEpsilon) {
                const float h = floorf((r.advanceHeight + r.glyphY) / r.advanceHeight) * r.advanceHeight - r.glyphY;
                r.glyphHeight = h;
                r.advanceHeight = h;
            }
            VMRect box(columnX, cellY, columnX + L.extent, CeilToInt(double(penY) + r.alongOffset + r.advanceHeight));
            if (box.bottom < box.top) box.bottom = box.top;
            r.box = box;
            L.box.Union(box);
            AddGlyphToBounds(bounds, r);
            if (step.chars[0] == 13) {
                if (lineIndex + 1 < lines.GetCount()) ++lineIndex;
                // The index goes on first, because a column is placed by its left edge and so
                // moves by the extent of the column beginning: from a starting x of 200, extents
                // of 20 and 30 put the columns at 180 and 150.
                columnX -= lines[lineIndex].extent;
                cellY = sy;
                penY = float(sy);
            } else {
                cellY = box.bottom;
                penY += r.alongOffset + r.advanceHeight;
            }
        }
    }

    // With a target the text starts at its corner (vertical text wider
    // than the target keeps its first, rightmost column inside).
    if (hasTarget && !bounds.IsEmpty()) {
        int32_t dx = 0;
        int32_t dy = -bounds.top;
        VMRect moved;
        if (!vertical) {
            dx = -bounds.left;
            moved = VMRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
        } else {
            const int32_t width = bounds.right - bounds.left;
            const int32_t targetWidth = target->GetWidth();
            // Negative by what the target lacks: bounds from -50 to 0 in a target 40 wide give s =
            // -10 and dx = 40, so the right edge lands on 40 and the left one falls 10 outside.
            // The bounds recorded are then 0 to 40.
            const int32_t s = width > targetWidth ? targetWidth - width : 0;
            dx = s - bounds.left;
            moved = VMRect(0, 0, width + s, bounds.bottom - bounds.top);
        }
        if (dx != 0 || dy != 0) {
            for (int32_t k = 0; k < steps.GetCount(); ++k) MoveRecord(*steps[k].record, dx, dy);
            for (int32_t i = 0; i < lines.GetCount(); ++i) MoveRect(lines[i].box, dx, dy);
        }
        bounds = moved;
    }

    // The lines and bounds are replaced only now, so a return further up leaves the earlier ones
    // standing, while the records may already hold new measurements.
    data.lines.Assign(lines);
    data.bounds = bounds;
    data.visibleBounds = hasTarget ? ClippedBounds() : bounds;
}
