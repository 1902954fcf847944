// ToolOptions: the tool-option bar's knowledge without its window: the
// tools and their option pages, which tools each bar mode accepts, the
// state of making a tool current, every tool's option values with the
// table of what each page control shows and stores, the text tool's
// values, and the stored form Option.dat.
//
// Tool ids 0..19 are the tools the user chooses (button and command 500 +
// id); 20..38 are drag states the document window enters by itself and the
// bar never makes current. Bar modes: 0 normal (raster and text layers, or
// no document), 1 path layer, 2 a layer with its own tools.
//
// Option.dat (little-endian; "bool" one byte 0 or 1, any other byte reads
// as off), version 5 as written, 195 + n bytes (n the face name's length):
//     0  "TQa2", "OPti", version
//    12  tools 0..7: bool centre, bool outline, int32 outline position,
//        bool outline anti-alias (versions 0..2 lack the centre byte)
//    68  int32 sides of tools 4, 5 (versions 0, 1: one more int32, skipped)
//    76  tools 8..11: int32 strength, bool use merged image (versions 0, 1:
//        tools 8..10 only)
//    96  int32 blur of tools 15, 16, 17, 12
//   112  bool anti-alias of tools 16, 17, 12
//   115  tools 17, 12: int32 tolerance, bool non-adjacent, bool merged test
//   127  int32 gradient kind (normal mode), int32 colour A opacity, bool use
//        background colour, int32 background opacity, bool reverse
//   141  int32 face name length n, n bytes Shift-JIS; int32 text size; bool
//        bold, italic, anti-alias; int32 colour choice; bool vertical
// 157+n  double rotation angle (version 0: int32)
// 165+n  bool bilinear, transform anti-alias (versions 0 and 1 end here),
//        boundary alpha (version 5 only), select drawn path, connect to
//        existing path (versions 3..5), snap to path, snap to grid, show
//        current path only, brush size, show layers
// 175+n  int32 gradient kind (path mode), int32 path fill Type, Region,
//        Target, Create (versions 2, 3: two flag bytes instead of Target
//        and Create: Target 0 when the first is on, else 2; Create 2 when
//        the second is on, else 0)
//
// The reader takes a file only as a whole: a wrong header, a newer
// version, a value outside its range, an empty or over-long face name, a
// short file or bytes after the end refuse all of it. Enumerations are
// kept to their lists: the one value above the last entry that old files
// carry is taken as the last entry, so no tool ever sees a kind, region,
// target or creation outside its list.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class TQFile;

const int32_t kToolCount = 20;
const int32_t kFirstToolCommand = 500;
const int32_t kToolPageCount = 20;
const uint32_t kOptionFileTag = 0x6974504Fu;  // "OPti"
const uint32_t kOptionFileVersion = 5;
// Longest face name Option.dat may carry (a GDI face name is at most 31
// bytes).
const int32_t kOptionFaceNameLimit = 31;
// The face GetFontName answers when the chosen face lies outside the list.
extern const char* const kFallbackTextFace;

enum : int32_t {
    kToolBarModeNormal = 0,
    kToolBarModePath = 1,
    kToolBarModeOwnTools = 2,
};

// ---- tools, modes and pages ----------------------------------------------

// Whether the bar in the mode makes the tool (0..19) current.
bool IsToolAccepted(int32_t mode, int32_t tool);
// Whether the tool button (command 500..519) is enabled in the mode.
bool IsToolButtonEnabled(int32_t mode, int32_t commandId);
// The option page of the tool in the mode (144 for anything outside).
int32_t GetToolPage(int32_t mode, int32_t tool);
// The pages in the order the bar adds them.
extern const int32_t kToolPages[kToolPageCount];
// The value controls of a page (without its push buttons): up to 12 ids,
// 0-terminated.
const int32_t* GetPageControls(int32_t page);
// The push buttons of a page, 0-terminated.
const int32_t* GetPageButtons(int32_t page);
// The seven path buttons and their bitmaps.
extern const int32_t kPathButtonIds[7];
extern const int32_t kPathButtonBitmaps[7];
// The tool names (command names are name + "モード").
extern const char* const kToolNames[kToolCount];

// What making a tool current does to the bar's state.
struct ToolBarState {
    int32_t mode = kToolBarModeNormal;
    int32_t currentTool = 0;
    int32_t previousTool = 0;
    int32_t normalTool = 0;  // the tool last chosen in mode 0
    int32_t pathTool = 0;    // the tool last chosen in mode 1
};

// The buttons a change touches: those of firstButton..lastButton are
// released except pressButton, which is pressed.
struct ToolChange {
    int32_t firstButton;
    int32_t lastButton;
    int32_t pressButton;
};

// Steps of ModeToolBar::SetTool without the window: false when nothing
// happens (the tool is current and not forced, the mode does not accept it,
// or it is not a user tool); otherwise the buttons to touch, and the state
// takes the change (previous and current tool, the remembered tool of the
// mode, or of both modes for a click on 18 or 19).
bool ChangeTool(ToolBarState& state, int32_t tool, bool force, ToolChange* buttons);

// ---- option values ------------------------------------------------------------

struct ShapeToolOptions {
    bool centre = false;
    bool outline = true;
    int32_t outlinePosition = 0;  // -100..100
    bool outlineAntialias = true;
};

// The path fill settings in the order the path fill code reads them.
struct PathFillSettings {
    int32_t type = 0;    // 0..3 "描画色", "背景色", "タイル(描画色)", "タイル(背景色)"
    int32_t region = 0;  // 0..5
    int32_t target = 0;  // 0..2
    int32_t create = 0;  // 0..2
};
// Each setting kept to its list (a value above the list becomes the last
// entry, one below the first entry).
PathFillSettings ClampPathFillSettings(const PathFillSettings& settings);

struct ToolOptionValues {
    ShapeToolOptions shapes[8];  // tools 0..7
    int32_t sides[2];            // tools 4, 5: 3..360
    int32_t strength[4];         // tools 8..11: 0..100
    bool useMergedImage[4];      // tools 8..11
    int32_t blur[4];             // tools 15, 16, 17, 12: 0..100
    bool antialias[3];           // tools 16, 17, 12
    int32_t tolerance[2];        // tools 17, 12: 0..100
    bool nonAdjacent[2];         // tools 17, 12
    bool mergedTest[2];          // tools 17, 12
    int32_t gradientKind;        // normal mode 0..3
    int32_t pathGradientKind;    // path mode 0..4
    int32_t colorAOpacity;       // 0..100
    bool useBackColor;
    int32_t backOpacity;         // 0..100
    bool reverse;
    double rotationAngle;        // -360..360 degrees
    bool bilinear;
    bool transformAntialias;
    bool boundaryAlpha;
    bool brushSize;
    bool showLayers;
    bool selectDrawnPath;
    bool connectPath;
    bool snapPath;
    bool snapGrid;
    bool showCurrentPathOnly;
    PathFillSettings fill;

    ToolOptionValues();
    bool operator==(const ToolOptionValues& other) const;
};

// The index of a tool's entry in the per-tool arrays, or -1.
int32_t BlurIndex(int32_t tool);       // 15, 16, 17, 12
int32_t AntialiasIndex(int32_t tool);  // 16, 17, 12
int32_t FillToolIndex(int32_t tool);   // 17, 12

// The text tool's values (page 199).
struct TextToolValues {
    int32_t faceIndex = -1;  // in the face list; -1 none
    int32_t size = 16;       // 1..1000
    bool bold = false;
    bool italic = false;
    bool antialias = true;
    int32_t colorChoice = 0;  // 0 the active colour, 1 the other one
    bool vertical = false;

    bool operator==(const TextToolValues& other) const;
};

// ---- the page controls ------------------------------------------------------------

// What a page control shows for tool t in mode m: its value (a flag as 0 or
// 1, a combo box its index) and, for 1175, whether it is enabled (on a page
// with the gradient kind 1240, Region 1357 is enabled exactly while the
// kind shown is not 4: the window applies that).
// False for a control this table does not load (the text controls, 1216,
// 1223 which is a decimal: GetRotationAngle).
bool LoadControlValue(const ToolOptionValues& options, int32_t mode, int32_t tool, int32_t controlId,
                      int32_t* value, bool* enabled);
// Stores a changed control value; false when nothing was stored (another
// tool, a value out of range). The effects on other controls (1135 enables
// 1175, 1240 enables 1357) are the callers'.
bool StoreControlValue(ToolOptionValues& options, int32_t mode, int32_t tool, int32_t controlId, int32_t value);
// The rotation angle from control 1223 (-360..360; NaN refused).
bool StoreRotationAngle(ToolOptionValues& options, double angle);

// ---- Option.dat ---------------------------------------------------------------------

// Reads a whole Option.dat. Face names resolve against the list: an
// unknown face takes the default index. True (and the values, text values
// and version filled) only for a valid file; otherwise nothing is changed.
bool ReadOptionFile(TQFile* file, const TQArray<TQString>& faces, int32_t defaultFace, ToolOptionValues* options,
                    TextToolValues* text, uint32_t* version);
// Writes version 5 with the face name given.
bool WriteOptionFile(TQFile* file, const ToolOptionValues& options, const TextToolValues& text,
                     const TQString& faceName);
// The face name of the text values in the list (the fallback face outside
// it).
TQString GetTextFaceName(const TQArray<TQString>& faces, int32_t faceIndex);
