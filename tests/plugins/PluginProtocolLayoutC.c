/* The plug-in protocol header compiled as C: the layouts a C library sees,
 * reported to the C++ test that compares them with its own. */
#include "plugins/PluginProtocol.h"

#include "tests/plugins/PluginProtocolLayout.h"

void GetPluginProtocolLayoutC(PluginProtocolLayout* layout)
{
    layout->utilitySize = sizeof(PluginUtility);
    layout->utilityFreeResult = offsetof(PluginUtility, FreeResult);
    layout->utilityChooseOpenFiles = offsetof(PluginUtility, ChooseOpenFiles);
    layout->utilityFreeResultAgain = offsetof(PluginUtility, FreeResultAgain);
    layout->utilityGetWorkFolder = offsetof(PluginUtility, GetWorkFolder);
    layout->resultSize = sizeof(PluginUtilityResult);
    layout->resultBlock = offsetof(PluginUtilityResult, block);
    layout->brushSize = sizeof(PathBrushInfo);
    layout->brushPatternId = offsetof(PathBrushInfo, patternId);
    layout->pointSize = sizeof(PathPointInfo);
    layout->pointBrush = offsetof(PathPointInfo, brush);
    layout->fillSize = sizeof(PathFillInfo);
    layout->gridSize = sizeof(ImageGridInfo);
    layout->boolSize = sizeof(PluginBool);
    layout->handleSize = sizeof(PluginHandle);
}
