// ToolOptions: tools, pages, option values and Option.dat (see
// ToolOptions.h).
#include "palettes/ToolOptions.h"

#include <math.h>
#include <string.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"

// Holds the rules behind the tool bar: which tools a mode accepts, which option page and controls
// go with a tool, and how option values are changed, compared and filed. A tool number selects a
// page from constant tables and a slot in the per-tool arrays. Controls exchange values through
// LoadControlValue and StoreControlValue, keyed by control id, tool and mode. ReadOptionFile and
// WriteOptionFile must keep the same field order, and the ranges accepted from controls must stay
// within those the reader accepts, or saved options cannot be read back.
const char* const kFallbackTextFace = "ＭＳ Ｐゴシック";

// Indexed by tool number, 0 to 19, like the columns of kPageTable.
const char* const kToolNames[kToolCount] = {
    "自由線", "直線", "四角形", "四角形塗りつぶし", "多角形", "多角形塗りつぶし", "楕円",
    "楕円塗りつぶし", "ぼかし", "指先", "覆い焼き", "焼き込み", "塗りつぶし", "グラデーション",
    "テキスト", "矩形選択", "自由線選択", "同一色選択", "矩形変形", "自由変形",
};

// Every page named by kPageTable is listed here and has a row in kPageControls; a page without a
// row there would come up with no controls.
const int32_t kToolPages[kToolPageCount] = {144, 229, 145, 146, 147, 198, 197, 199, 193, 192,
                                            191, 196, 217, 228, 224, 219, 223, 221, 225, 226};

// Paired with the bitmaps by position. The ids run on but the bitmaps do not: button 1346 takes
// bitmap 197, so a bitmap cannot be worked out from the id.
const int32_t kPathButtonIds[7] = {1342, 1343, 1344, 1345, 1346, 1347, 1348};
const int32_t kPathButtonBitmaps[7] = {195, 196, 198, 199, 197, 200, 201};

namespace {

// Rows: normal mode, path mode; mode 2 shows 144 for every tool.
const int32_t kPageTable[2][kToolCount] = {
    {144, 144, 229, 145, 146, 147, 229, 145, 198, 198, 198, 198, 191, 197, 199, 193, 192, 191, 196, 196},
    {217, 217, 228, 224, 219, 223, 228, 224, 144, 144, 144, 144, 221, 225, 144, 226, 226, 144, 196, 196},
};

// Both lists end with a 0, which has to fit in the array: at most 11 controls and 9 buttons per
// page.
struct PageControls {
    int32_t page;
    int32_t controls[12];
    int32_t buttons[10];
};

// Seven ids without the closing 0; each row that uses the macro adds it.
#define TQ_PATH_BUTTONS 1342, 1343, 1344, 1345, 1346, 1347, 1348

// An id may stand on several pages and still mean one value: 1357 on pages 224, 223, 221 and 225
// is always the path fill region.
const PageControls kPageControls[kToolPageCount] = {
    {144, {0}, {0}},
    {229, {1136, 0}, {0}},
    {145, {1135, 1136, 1001, 1175, 0}, {0}},
    {146, {1136, 1131, 0}, {0}},
    {147, {1136, 1135, 1131, 1001, 1175, 0}, {0}},
    {198, {1241, 1242, 0}, {0}},
    {197, {1240, 1230, 1236, 1237, 1235, 0}, {0}},
    {199, {1245, 1247, 1249, 1250, 1251, 1254, 1216, 0}, {1253, 1252, 0}},
    {193, {1219, 1353, 0}, {0}},
    {192, {1210, 1219, 0}, {0}},
    {191, {1207, 1210, 1211, 1219, 1213, 0}, {0}},
    {196, {1223, 1228, 1229, 1393, 1231, 1234, 1353, 0}, {1224, 1225, 1226, 1227, 1217, 0}},
    {217, {1352, 1364, 1341, 1353, 0}, {TQ_PATH_BUTTONS, 0}},
    {228, {1136, 1352, 1341, 1353, 0}, {TQ_PATH_BUTTONS, 0}},
    {224, {1136, 1352, 1356, 1357, 1341, 1353, 0}, {TQ_PATH_BUTTONS, 0}},
    {219, {1136, 1352, 1131, 1341, 1353, 0}, {TQ_PATH_BUTTONS, 0}},
    {223, {1136, 1352, 1131, 1356, 1357, 1341, 1353, 0}, {TQ_PATH_BUTTONS, 0}},
    {221, {1356, 1357, 1362, 1363, 0}, {1358, 1359, 0}},
    {225, {1240, 1357, 1230, 1236, 1237, 1235, 0}, {1360, 1361, 0}},
    {226, {1341, 1353, 1350, 0}, {TQ_PATH_BUTTONS, 0}},
};

#undef TQ_PATH_BUTTONS

// Returned for an unknown page, so callers can walk the list to its 0 without testing for null.
const int32_t kNoControls[1] = {0};

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// Leaves out tools 8 to 11, 14 and 17, the same ones whose path-mode entry in kPageTable is the
// plain page 144. A change here needs the matching change there.
bool IsPathModeTool(int32_t tool)
{
    return (tool >= 0 && tool <= 7) || tool == 12 || tool == 13 || tool == 15 || tool == 16 || tool == 18 ||
           tool == 19;
}

} // namespace

// ---------------------------------------------------------------------------
// Tools, modes and pages

bool IsToolAccepted(int32_t mode, int32_t tool)
{
    // Beyond path mode there is no restriction: any other non-negative mode accepts all 20 tools,
    // even one where IsToolButtonEnabled disables every button.
    if (tool < 0 || tool >= kToolCount || mode < 0) return false;
    if (mode == kToolBarModePath) return IsPathModeTool(tool);
    return true;
}

bool IsToolButtonEnabled(int32_t mode, int32_t commandId)
{
    // Commands follow the tool numbers from kFirstToolCommand on, so the difference is the tool; a
    // command outside the 20 gives false.
    const int32_t tool = commandId - kFirstToolCommand;
    if (tool < 0 || tool >= kToolCount) return false;
    if (mode == kToolBarModeNormal) return true;
    if (mode == kToolBarModePath) return IsPathModeTool(tool);
    return false;
}

int32_t GetToolPage(int32_t mode, int32_t tool)
{
    // Keeps both table indexes in bounds; mode 2 ends here too and gets page 144.
    if (tool < 0 || tool >= kToolCount || mode < 0 || mode > 1) return 144;
    return kPageTable[mode][tool];
}

const int32_t* GetPageControls(int32_t page)
{
    // The pointer returned leads into this constant table: it stays valid and must not be freed.
    for (const PageControls& p : kPageControls) {
        if (p.page == page) return p.controls;
    }
    return kNoControls;
}

const int32_t* GetPageButtons(int32_t page)
{
    for (const PageControls& p : kPageControls) {
        if (p.page == page) return p.buttons;
    }
    return kNoControls;
}

bool ChangeTool(ToolBarState& state, int32_t tool, bool force, ToolChange* buttons)
{
    // Force lifts only this same-tool test. The mode checks below still apply, and a refused
    // change leaves both the state and the caller's buttons untouched.
    if (!force && tool == state.currentTool) return false;
    if (state.mode < 0) return false;
    if (!IsToolAccepted(state.mode, tool)) return false;
    ToolChange change;
    // The buttons form two groups, 0 to 14 and 15 to 19. The range names the group the new tool is
    // not in: tool 3 gives offsets 15 to 19, tool 16 gives 0 to 14. A forced change names all 20.
    if (force) {
        change.firstButton = kFirstToolCommand;
        change.lastButton = kFirstToolCommand + 19;
    } else if (tool >= 15) {
        change.firstButton = kFirstToolCommand;
        change.lastButton = kFirstToolCommand + 14;
    } else {
        change.firstButton = kFirstToolCommand + 15;
        change.lastButton = kFirstToolCommand + 19;
    }
    // The tool's own button is pressed whether the change came from a click
    // (where it already is) or from the program.
    change.pressButton = kFirstToolCommand + tool;
    if (buttons) *buttons = change;

    // Saved before currentTool is overwritten. A forced change to the current tool makes both
    // fields equal.
    state.previousTool = state.currentTool;
    state.currentTool = tool;
    // Tools 18 and 19 work in normal and path mode, so an unforced choice is remembered for both.
    // A forced one goes only to the slot of the current mode, and other tools chosen in a third
    // mode go to neither slot.
    if (!force && (tool == 18 || tool == 19)) {
        state.normalTool = tool;
        state.pathTool = tool;
    } else if (state.mode == kToolBarModeNormal) {
        state.normalTool = tool;
    } else if (state.mode == kToolBarModePath) {
        state.pathTool = tool;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Option values

PathFillSettings ClampPathFillSettings(const PathFillSettings& s)
{
    // Brings each field to the nearest entry of its list, so a type of 4 becomes 3 and a region of
    // -1 becomes 0.
    PathFillSettings out;
    out.type = Clamp(s.type, 0, 3);
    out.region = Clamp(s.region, 0, 5);
    out.target = Clamp(s.target, 0, 2);
    out.create = Clamp(s.create, 0, 2);
    return out;
}

// Arrays are filled in the body; shapes and fill are not set here and start with the defaults of
// their own types.
ToolOptionValues::ToolOptionValues()
    : gradientKind(0), pathGradientKind(0), colorAOpacity(100), useBackColor(true), backOpacity(100),
      reverse(false), rotationAngle(0.0), bilinear(true), transformAntialias(true), boundaryAlpha(true),
      brushSize(true), showLayers(false), selectDrawnPath(true), connectPath(true), snapPath(true), snapGrid(true),
      showCurrentPathOnly(false)
{
    sides[0] = sides[1] = 3;
    // Slots 0 to 3 belong to tools 8 to 11, so tools 8 and 9 start at full strength and 10 and 11
    // at half.
    strength[0] = strength[1] = 100;
    strength[2] = strength[3] = 50;
    for (int32_t i = 0; i < 4; ++i) {
        useMergedImage[i] = false;
        blur[i] = 0;
    }
    for (int32_t i = 0; i < 3; ++i) antialias[i] = true;
    for (int32_t i = 0; i < 2; ++i) {
        tolerance[i] = 10;
        nonAdjacent[i] = false;
        mergedTest[i] = false;
    }
}

// Compares field by field, so an option added to the class has to be added here too, or two sets
// that differ in it count as equal. The rotation angle must match exactly.
bool ToolOptionValues::operator==(const ToolOptionValues& o) const
{
    for (int32_t i = 0; i < 8; ++i) {
        const ShapeToolOptions& a = shapes[i];
        const ShapeToolOptions& b = o.shapes[i];
        if (a.centre != b.centre || a.outline != b.outline || a.outlinePosition != b.outlinePosition ||
            a.outlineAntialias != b.outlineAntialias) {
            return false;
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (strength[i] != o.strength[i] || useMergedImage[i] != o.useMergedImage[i] || blur[i] != o.blur[i]) {
            return false;
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (antialias[i] != o.antialias[i]) return false;
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (sides[i] != o.sides[i] || tolerance[i] != o.tolerance[i] || nonAdjacent[i] != o.nonAdjacent[i] ||
            mergedTest[i] != o.mergedTest[i]) {
            return false;
        }
    }
    return gradientKind == o.gradientKind && pathGradientKind == o.pathGradientKind &&
           colorAOpacity == o.colorAOpacity && useBackColor == o.useBackColor && backOpacity == o.backOpacity &&
           reverse == o.reverse && rotationAngle == o.rotationAngle && bilinear == o.bilinear &&
           transformAntialias == o.transformAntialias && boundaryAlpha == o.boundaryAlpha &&
           brushSize == o.brushSize && showLayers == o.showLayers && selectDrawnPath == o.selectDrawnPath &&
           connectPath == o.connectPath && snapPath == o.snapPath && snapGrid == o.snapGrid &&
           showCurrentPathOnly == o.showCurrentPathOnly && fill.type == o.fill.type &&
           fill.region == o.fill.region && fill.target == o.fill.target && fill.create == o.fill.create;
}

bool TextToolValues::operator==(const TextToolValues& o) const
{
    // The face is compared by its index, so the result means something only when both values refer
    // to the same face list.
    return faceIndex == o.faceIndex && size == o.size && bold == o.bold && italic == o.italic &&
           antialias == o.antialias && colorChoice == o.colorChoice && vertical == o.vertical;
}

// Gives a tool's slot in the blur array, or -1 for a tool without one. The slots are saved in this
// order, so renumbering them would hand the values of existing files to other tools.
int32_t BlurIndex(int32_t tool)
{
    switch (tool) {
    case 15: return 0;
    case 16: return 1;
    case 17: return 2;
    case 12: return 3;
    default: return -1;
    }
}

// Tool 15 has a blur slot but none here, and the slot numbers differ from BlurIndex: tool 12 is 3
// there and 2 here.
int32_t AntialiasIndex(int32_t tool)
{
    switch (tool) {
    case 16: return 0;
    case 17: return 1;
    case 12: return 2;
    default: return -1;
    }
}

int32_t FillToolIndex(int32_t tool)
{
    return tool == 17 ? 0 : tool == 12 ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Page controls

bool LoadControlValue(const ToolOptionValues& o, int32_t mode, int32_t tool, int32_t id, int32_t* value,
                      bool* enabled)
{
    // Slots are worked out once for all cases, -1 where the tool has none. A known control that
    // does not suit the tool is not an error: it shows a fixed default. Only an unknown id returns
    // false, and then neither output is written.
    const bool shape = tool >= 0 && tool <= 7;
    const bool filter = tool >= 8 && tool <= 11;
    const int32_t blur = BlurIndex(tool);
    const int32_t aa = AntialiasIndex(tool);
    const int32_t fill = FillToolIndex(tool);
    int32_t v = 0;
    bool on = true;
    switch (id) {
    case 1001: v = shape ? o.shapes[tool].outlineAntialias : 1; break;
    // Tools 4 and 5 map to sides[0] and sides[1]; other tools show the smallest polygon, 3.
    case 1131: v = tool == 4 || tool == 5 ? o.sides[tool - 4] : 3; break;
    case 1135: v = shape ? o.shapes[tool].outline : 1; break;
    case 1136: v = shape ? o.shapes[tool].centre : 0; break;
    case 1175:
        v = shape ? o.shapes[tool].outlinePosition : 0;
        // The one control that can be disabled: the outline position follows the outline flag of
        // the same shape.
        on = shape ? o.shapes[tool].outline : true;
        break;
    case 1207: v = fill >= 0 ? o.tolerance[fill] : 10; break;
    case 1210: v = aa >= 0 ? o.antialias[aa] : 1; break;
    case 1211: v = fill >= 0 ? o.nonAdjacent[fill] : 0; break;
    case 1213: v = fill >= 0 ? o.mergedTest[fill] : 0; break;
    case 1219: v = blur >= 0 ? o.blur[blur] : 0; break;
    case 1228: v = o.bilinear; break;
    case 1229: v = o.transformAntialias; break;
    case 1393: v = o.boundaryAlpha; break;
    case 1231: v = o.brushSize; break;
    case 1234: v = o.showLayers; break;
    case 1230: v = o.colorAOpacity; break;
    case 1237: v = o.backOpacity; break;
    case 1235: v = o.reverse; break;
    case 1236: v = o.useBackColor; break;
    // One control serves two stored kinds, chosen by the mode, so normal and path gradients keep
    // separate choices.
    case 1240: v = mode == kToolBarModeNormal ? o.gradientKind : mode == kToolBarModePath ? o.pathGradientKind : 0; break;
    case 1357: v = o.fill.region; break;
    case 1241: v = filter ? o.useMergedImage[tool - 8] : 0; break;
    case 1242: v = filter ? o.strength[tool - 8] : 50; break;
    case 1341: v = o.snapPath; break;
    case 1352: v = o.selectDrawnPath; break;
    case 1353: v = o.snapGrid; break;
    case 1364: v = o.connectPath; break;
    case 1350: v = o.showCurrentPathOnly; break;
    case 1356: v = o.fill.type; break;
    case 1362: v = o.fill.target; break;
    case 1363: v = o.fill.create; break;
    default: return false;
    }
    // Either output may be null when the caller wants only the other.
    if (value) *value = v;
    if (enabled) *enabled = on;
    return true;
}

bool StoreControlValue(ToolOptionValues& o, int32_t mode, int32_t tool, int32_t id, int32_t v)
{
    // Stricter than LoadControlValue: a control that does not suit the tool is refused, and a
    // value out of range is rejected, not clamped. False means nothing was changed.
    const bool shape = tool >= 0 && tool <= 7;
    const bool filter = tool >= 8 && tool <= 11;
    const int32_t blur = BlurIndex(tool);
    const int32_t aa = AntialiasIndex(tool);
    const int32_t fill = FillToolIndex(tool);
    // Any non-zero value switches a flag on.
    const bool flag = v != 0;
    switch (id) {
    case 1001:
        if (!shape) return false;
        o.shapes[tool].outlineAntialias = flag;
        return true;
    case 1131:
        // The bounds equal those of ReadOptionFile; a count of 361 let through here would make the
        // reader refuse the whole saved file.
        if ((tool != 4 && tool != 5) || !InRange(v, 3, 360)) return false;
        o.sides[tool - 4] = v;
        return true;
    case 1135:
        if (!shape) return false;
        o.shapes[tool].outline = flag;
        return true;
    case 1136:
        if (!shape) return false;
        o.shapes[tool].centre = flag;
        return true;
    case 1175:
        if (!shape || !InRange(v, -100, 100)) return false;
        o.shapes[tool].outlinePosition = v;
        return true;
    case 1207:
        if (fill < 0 || !InRange(v, 0, 100)) return false;
        o.tolerance[fill] = v;
        return true;
    case 1210:
        if (aa < 0) return false;
        o.antialias[aa] = flag;
        return true;
    case 1211:
        if (fill < 0) return false;
        o.nonAdjacent[fill] = flag;
        return true;
    case 1213:
        if (fill < 0) return false;
        o.mergedTest[fill] = flag;
        return true;
    case 1219:
        if (blur < 0 || !InRange(v, 0, 100)) return false;
        o.blur[blur] = v;
        return true;
    case 1228: o.bilinear = flag; return true;
    case 1229: o.transformAntialias = flag; return true;
    case 1393: o.boundaryAlpha = flag; return true;
    case 1231: o.brushSize = flag; return true;
    case 1234: o.showLayers = flag; return true;
    case 1230:
        if (!InRange(v, 0, 100)) return false;
        o.colorAOpacity = v;
        return true;
    case 1237:
        if (!InRange(v, 0, 100)) return false;
        o.backOpacity = v;
        return true;
    case 1235: o.reverse = flag; return true;
    case 1236: o.useBackColor = flag; return true;
    case 1240:
        // Kind 4 exists only in path mode: it is stored there and refused in normal mode. Any
        // other mode stores nothing.
        if (mode == kToolBarModeNormal && InRange(v, 0, 3)) {
            o.gradientKind = v;
            return true;
        }
        if (mode == kToolBarModePath && InRange(v, 0, 4)) {
            o.pathGradientKind = v;
            return true;
        }
        return false;
    case 1241:
        if (!filter) return false;
        o.useMergedImage[tool - 8] = flag;
        return true;
    case 1242:
        if (!filter || !InRange(v, 0, 100)) return false;
        o.strength[tool - 8] = v;
        return true;
    case 1341: o.snapPath = flag; return true;
    case 1352: o.selectDrawnPath = flag; return true;
    case 1353: o.snapGrid = flag; return true;
    case 1364: o.connectPath = flag; return true;
    case 1350: o.showCurrentPathOnly = flag; return true;
    // A combo box without a selection (-1) stores nothing: the path fill
    // code must only ever see an entry of the list.
    case 1356:
        if (!InRange(v, 0, 3)) return false;
        o.fill.type = v;
        return true;
    case 1357:
        if (!InRange(v, 0, 5)) return false;
        o.fill.region = v;
        return true;
    case 1362:
        if (!InRange(v, 0, 2)) return false;
        o.fill.target = v;
        return true;
    case 1363:
        if (!InRange(v, 0, 2)) return false;
        o.fill.create = v;
        return true;
    default:
        return false;
    }
}

bool StoreRotationAngle(ToolOptionValues& o, double angle)
{
    // Both ends are allowed. The negated form also refuses NaN, for which every comparison is
    // false.
    if (!(angle >= -360.0 && angle <= 360.0)) return false;
    o.rotationAngle = angle;
    return true;
}

TQString GetTextFaceName(const TQArray<TQString>& faces, int32_t faceIndex)
{
    // An index of -1, one past the end or any index into an empty list gives the fallback face.
    if (faceIndex < 0 || faceIndex >= faces.GetCount()) return TQString(kFallbackTextFace);
    return faces[faceIndex];
}

// ---------------------------------------------------------------------------
// Option.dat

namespace {

// Typed reads that remember the first failure: every later read is
// skipped, so one test at the end decides.
class OptionReader {
public:
    // The file is borrowed, not closed here. Once ok_ is false it stays so for the life of the
    // reader.
    explicit OptionReader(TQFile* file) : file_(file), ok_(true) {}

    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }

    // A flag byte: 1 is on, any other byte off.
    bool Flag()
    {
        if (!ok_) return false;
        uint8_t byte = 0;
        if (file_->ReadBytes(&byte, 1) != 1) {
            ok_ = false;
            return false;
        }
        return byte == 1;
    }
    // Gives low when skipped, but the value itself when it is what failed: with bounds 0 to 4, a 7
    // comes back as 7. Results may be kept only after ok() was checked.
    int32_t Int(int32_t low, int32_t high)
    {
        if (!ok_) return low;
        const int32_t value = file_->ReadInt32(0);
        // The substitute 0 lies within many of the ranges, so a short read shows only in the read
        // status.
        if (!file_->GetReadStatus() || !InRange(value, low, high)) ok_ = false;
        return value;
    }
    double Double(double low, double high)
    {
        if (!ok_) return 0.0;
        const double value = file_->ReadDouble(0.0);
        // Written so that a NaN fails.
        if (!file_->GetReadStatus() || !(value >= low && value <= high)) ok_ = false;
        return value;
    }
    // int32 length, then the bytes; the length is checked against the limit
    // and what the file can still deliver before anything is read.
    TQString Text(int32_t limit)
    {
        if (!ok_) return TQString();
        const int32_t length = file_->ReadInt32(-1);
        if (!file_->GetReadStatus() || length < 1 || length > limit) {
            ok_ = false;
            return TQString();
        }
        // Sized for kOptionFaceNameLimit, so no larger limit may be passed in; the extra byte
        // takes the terminator.
        char bytes[kOptionFaceNameLimit + 1];
        if (file_->ReadBytes(bytes, length) != length) {
            ok_ = false;
            return TQString();
        }
        bytes[length] = 0;
        if (static_cast<int32_t>(strlen(bytes)) != length) {
            // A zero byte inside a face name: no face has one.
            ok_ = false;
            return TQString();
        }
        return TQString(bytes);
    }
    // Tries to read one more byte and so uses it up if there is one; call it last. It does not
    // look at ok_.
    bool AtEnd()
    {
        uint8_t extra = 0;
        return file_->ReadBytes(&extra, 1) == 0;
    }

private:
    TQFile* file_;
    bool ok_;
};

} // namespace

bool ReadOptionFile(TQFile* file, const TQArray<TQString>& faces, int32_t defaultFace, ToolOptionValues* options,
                    TextToolValues* text, uint32_t* versionOut)
{
    if (!file || !options || !text) return false;
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, kOptionFileTag, 0, kOptionFileVersion, &version)) return false;
    // Reading fills copies, so a file that fails halfway leaves the caller's options as they were.
    // The copies also supply the values a file of lower version does not hold: a version 4 file
    // keeps the current boundaryAlpha.
    ToolOptionValues o = *options;
    TextToolValues t = *text;
    OptionReader r(file);

    for (int32_t i = 0; i < 8; ++i) {
        ShapeToolOptions& s = o.shapes[i];
        if (version >= 3) s.centre = r.Flag();
        s.outline = r.Flag();
        s.outlinePosition = r.Int(-100, 100);
        s.outlineAntialias = r.Flag();
    }
    o.sides[0] = r.Int(3, 360);
    o.sides[1] = r.Int(3, 360);
    // Versions 0 and 1 have one more int32 here. It is read to stay in step and dropped; with the
    // full range only a short read can fail.
    if (version <= 1) r.Int(INT32_MIN, INT32_MAX);
    // With three filters in the file, slot 3, the one of tool 11, keeps its current values.
    const int32_t filters = version <= 1 ? 3 : 4;
    for (int32_t i = 0; i < filters; ++i) {
        o.strength[i] = r.Int(0, 100);
        o.useMergedImage[i] = r.Flag();
    }
    for (int32_t i = 0; i < 4; ++i) o.blur[i] = r.Int(0, 100);
    for (int32_t i = 0; i < 3; ++i) o.antialias[i] = r.Flag();
    for (int32_t i = 0; i < 2; ++i) {
        o.tolerance[i] = r.Int(0, 100);
        o.nonAdjacent[i] = r.Flag();
        o.mergedTest[i] = r.Flag();
    }
    // 4 is one above the list: accepted, not stored.
    const int32_t kind = r.Int(0, 4);
    if (kind <= 3) o.gradientKind = kind;
    o.colorAOpacity = r.Int(0, 100);
    o.useBackColor = r.Flag();
    o.backOpacity = r.Int(0, 100);
    o.reverse = r.Flag();

    const TQString face = r.Text(kOptionFaceNameLimit);
    // After a failure the name is empty and must not be looked up. A face that is not in the list
    // falls back to defaultFace without failing the file.
    if (r.ok()) {
        const int32_t found = faces.Find(face);
        t.faceIndex = found >= 0 ? found : defaultFace;
    }
    t.size = r.Int(1, 1000);
    t.bold = r.Flag();
    t.italic = r.Flag();
    t.antialias = r.Flag();
    t.colorChoice = r.Int(0, 1);
    t.vertical = r.Flag();
    // Version 0 stores whole degrees in 4 bytes, later versions a double in 8; reading the wrong
    // type would shift everything after it.
    if (version == 0) {
        o.rotationAngle = r.Int(-360, 360);
    } else {
        o.rotationAngle = r.Double(-360.0, 360.0);
    }
    o.bilinear = r.Flag();
    o.transformAntialias = r.Flag();
    // Versions 0 and 1 end before this block. The inner tests sit exactly where a later version
    // inserted its field, so their order is part of the format.
    if (version >= 2) {
        if (version >= 5) o.boundaryAlpha = r.Flag();
        o.selectDrawnPath = r.Flag();
        if (version >= 3) o.connectPath = r.Flag();
        o.snapPath = r.Flag();
        o.snapGrid = r.Flag();
        o.showCurrentPathOnly = r.Flag();
        o.brushSize = r.Flag();
        o.showLayers = r.Flag();
        o.pathGradientKind = r.Int(0, 4);
        PathFillSettings fill;
        // Each upper bound is one above the list, and the excess is clamped below: a type of 4 is
        // accepted and becomes 3, while 5 fails the file.
        fill.type = r.Int(0, 4);
        fill.region = r.Int(0, 6);
        if (version >= 4) {
            fill.target = r.Int(0, 3);
            fill.create = r.Int(0, 3);
        } else {
            // Versions 2 and 3 hold flags here, with opposite senses: a set target flag gives 0
            // and a clear one 2, a set create flag gives 2 and a clear one 0.
            fill.target = r.Flag() ? 0 : 2;
            fill.create = r.Flag() ? 2 : 0;
        }
        if (r.ok()) o.fill = ClampPathFillSettings(fill);
    }
    // The end is tested only after all reads succeeded. One byte too many fails the file just as
    // one too few does; only past this point are the caller's values replaced.
    if (!r.ok() || !r.AtEnd()) return false;
    *options = o;
    *text = t;
    if (versionOut) *versionOut = version;
    return true;
}

bool WriteOptionFile(TQFile* file, const ToolOptionValues& o, const TextToolValues& t, const TQString& faceName)
{
    if (!file || !WriteSettingsFileHeader(file, kOptionFileTag, kOptionFileVersion)) return false;
    // Every step runs only while ok is true, so the first failed write ends the work. What was
    // already written stays in the file, and the caller learns of it through the result.
    bool ok = true;
    for (int32_t i = 0; ok && i < 8; ++i) {
        const ShapeToolOptions& s = o.shapes[i];
        ok = file->WriteBool(s.centre) && file->WriteBool(s.outline) && file->WriteInt32(s.outlinePosition) &&
             file->WriteBool(s.outlineAntialias);
    }
    ok = ok && file->WriteInt32(o.sides[0]) && file->WriteInt32(o.sides[1]);
    // All four filters are written, the layout ReadOptionFile expects from version 2 on.
    for (int32_t i = 0; ok && i < 4; ++i) ok = file->WriteInt32(o.strength[i]) && file->WriteBool(o.useMergedImage[i]);
    for (int32_t i = 0; ok && i < 4; ++i) ok = file->WriteInt32(o.blur[i]);
    for (int32_t i = 0; ok && i < 3; ++i) ok = file->WriteBool(o.antialias[i]);
    for (int32_t i = 0; ok && i < 2; ++i) {
        ok = file->WriteInt32(o.tolerance[i]) && file->WriteBool(o.nonAdjacent[i]) && file->WriteBool(o.mergedTest[i]);
    }
    ok = ok && file->WriteInt32(o.gradientKind) && file->WriteInt32(o.colorAOpacity) &&
         file->WriteBool(o.useBackColor) && file->WriteInt32(o.backOpacity) && file->WriteBool(o.reverse);
    // The face goes out by name, not by index, since an index holds only for one face list. The
    // reader refuses a length below 1, so faceName must not be empty.
    ok = ok && file->WriteLengthString(faceName) && file->WriteInt32(t.size) && file->WriteBool(t.bold) &&
         file->WriteBool(t.italic) && file->WriteBool(t.antialias) && file->WriteInt32(t.colorChoice) &&
         file->WriteBool(t.vertical);
    ok = ok && file->WriteDouble(o.rotationAngle);
    // This order has to stay that of the reader with all its version branches taken, boundaryAlpha
    // and connectPath included.
    ok = ok && file->WriteBool(o.bilinear) && file->WriteBool(o.transformAntialias) &&
         file->WriteBool(o.boundaryAlpha) && file->WriteBool(o.selectDrawnPath) && file->WriteBool(o.connectPath) &&
         file->WriteBool(o.snapPath) && file->WriteBool(o.snapGrid) && file->WriteBool(o.showCurrentPathOnly) &&
         file->WriteBool(o.brushSize) && file->WriteBool(o.showLayers);
    // Target and create are written as numbers, the form the reader expects from version 4 on.
    ok = ok && file->WriteInt32(o.pathGradientKind) && file->WriteInt32(o.fill.type) &&
         file->WriteInt32(o.fill.region) && file->WriteInt32(o.fill.target) && file->WriteInt32(o.fill.create);
    return ok;
}
