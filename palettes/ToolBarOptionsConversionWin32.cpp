// The bar's values for a document's press (see ToolBarOptionsConversion.h).
#include "palettes/ToolBarOptionsConversion.h"

// Copies the option bar's values into the record a document reads for a press. Values kept per
// tool come first, each group through its own slot index, then those shared by all tools. A tool
// outside a group leaves that group's fields as the reset at the top set them.
void ConvertToolOptions(const ToolOptionValues& o, int32_t tool, int32_t barMode, ToolBarOptions& out)
{
    out = ToolBarOptions();
    int32_t shape = -1;
    if (tool >= 0 && tool <= 7) shape = tool;
    // Drag state 25 gives shape 4, so it reads shapes[4] and the corner count in sides[0].
    if (tool >= 21 && tool <= 28) shape = tool - 21;
    if (shape >= 0) {
        const ShapeToolOptions& s = o.shapes[shape];
        out.fromCentre = s.centre;
        out.outlineOn = s.outline;
        out.outlineOffsetPercent = s.outlinePosition;
        out.smoothEdge = s.outlineAntialias;
    }
    out.polygonCorners = 0;
    if (shape == 4 || shape == 5) out.polygonCorners = o.sides[shape - 4];
    if (tool >= 8 && tool <= 11) {
        out.filterStrength = o.strength[tool - 8];
        out.useMergedImage = o.useMergedImage[tool - 8];
    }
    const int32_t aa = AntialiasIndex(tool);
    if (aa >= 0) out.antialias = o.antialias[aa];
    const int32_t blur = BlurIndex(tool);
    if (blur >= 0) out.blur = o.blur[blur];
    const int32_t fill = FillToolIndex(tool);
    if (fill >= 0) {
        out.tolerance = o.tolerance[fill];
        out.nonContiguous = o.nonAdjacent[fill];
        // Overwrites nothing from the filter branch: fill slots belong to tools 12 and 17, filters
        // to 8 to 11.
        out.useMergedImage = o.mergedTest[fill];
    }
    // 30 and 32 take the path kind whatever the bar mode is.
    out.gradientKind = barMode == kToolBarModePath || tool == 30 || tool == 32 ? o.pathGradientKind : o.gradientKind;
    out.gradientOpacityA = o.colorAOpacity;
    out.gradientUseBackColor = o.useBackColor;
    out.gradientOpacityB = o.backOpacity;
    out.gradientReverse = o.reverse;
    out.gridSnap = o.snapGrid;
    out.pathClose = o.connectPath;
    out.pathSnap = o.snapPath;
    out.selectDrawnPath = o.selectDrawnPath;
    const PathFillSettings pathFill = ClampPathFillSettings(o.fill);
    out.pathFillKind = pathFill.type;
    out.pathFillArea = pathFill.region;
    out.pathFillTarget = pathFill.target;
    out.pathFillCreate = pathFill.create;
}
