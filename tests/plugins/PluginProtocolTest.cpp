// The plug-in protocol's layouts: what a C library sees is what the C++
// host sees, the 32-bit layouts are those of the contract, and the
// utility-table sizes that a library declares fall where the fields end.
#include "plugins/PluginProtocol.h"

#include <gtest/gtest.h>

#include "tests/plugins/PluginProtocolLayout.h"

namespace {

PluginProtocolLayout CppLayout()
{
    PluginProtocolLayout layout;
    layout.utilitySize = sizeof(PluginUtility);
    layout.utilityFreeResult = offsetof(PluginUtility, FreeResult);
    layout.utilityChooseOpenFiles = offsetof(PluginUtility, ChooseOpenFiles);
    layout.utilityFreeResultAgain = offsetof(PluginUtility, FreeResultAgain);
    layout.utilityGetWorkFolder = offsetof(PluginUtility, GetWorkFolder);
    layout.resultSize = sizeof(PluginUtilityResult);
    layout.resultBlock = offsetof(PluginUtilityResult, block);
    layout.brushSize = sizeof(PathBrushInfo);
    layout.brushPatternId = offsetof(PathBrushInfo, patternId);
    layout.pointSize = sizeof(PathPointInfo);
    layout.pointBrush = offsetof(PathPointInfo, brush);
    layout.fillSize = sizeof(PathFillInfo);
    layout.gridSize = sizeof(ImageGridInfo);
    layout.boolSize = sizeof(PluginBool);
    layout.handleSize = sizeof(PluginHandle);
    return layout;
}

} // namespace

TEST(PluginProtocolTest, CAndCppAgreeOnEveryLayout)
{
    PluginProtocolLayout c;
    GetPluginProtocolLayoutC(&c);
    const PluginProtocolLayout cpp = CppLayout();
    EXPECT_EQ(cpp.utilitySize, c.utilitySize);
    EXPECT_EQ(cpp.utilityFreeResult, c.utilityFreeResult);
    EXPECT_EQ(cpp.utilityChooseOpenFiles, c.utilityChooseOpenFiles);
    EXPECT_EQ(cpp.utilityFreeResultAgain, c.utilityFreeResultAgain);
    EXPECT_EQ(cpp.utilityGetWorkFolder, c.utilityGetWorkFolder);
    EXPECT_EQ(cpp.resultSize, c.resultSize);
    EXPECT_EQ(cpp.resultBlock, c.resultBlock);
    EXPECT_EQ(cpp.brushSize, c.brushSize);
    EXPECT_EQ(cpp.brushPatternId, c.brushPatternId);
    EXPECT_EQ(cpp.pointSize, c.pointSize);
    EXPECT_EQ(cpp.pointBrush, c.pointBrush);
    EXPECT_EQ(cpp.fillSize, c.fillSize);
    EXPECT_EQ(cpp.gridSize, c.gridSize);
    EXPECT_EQ(1u, c.boolSize);
    EXPECT_EQ(sizeof(void*), c.handleSize);
}

TEST(PluginProtocolTest, RecordsHaveTheirFixedSizes)
{
    EXPECT_EQ(16u, sizeof(ImageGridInfo));
    EXPECT_EQ(68u, sizeof(PathBrushInfo));
    EXPECT_EQ(60u, offsetof(PathBrushInfo, patternId));
    EXPECT_EQ(64u, sizeof(PathPointInfo));
    EXPECT_EQ(60u, offsetof(PathPointInfo, brush));
    EXPECT_EQ(64u, sizeof(PathFillInfo));
    EXPECT_EQ(60u, offsetof(PathFillInfo, brush));
}

// The declared sizes that cover the first two, six and seven functions:
// 12, 28 and 32 with 32-bit pointers, and where the same fields end with
// 64-bit ones.
TEST(PluginProtocolTest, UtilitySizesFallWhereTheFieldsEnd)
{
    const size_t p = sizeof(void*);
    const size_t first = p == 4 ? 4 : 8;  // the size field, padded to a pointer
    EXPECT_EQ(first, offsetof(PluginUtility, GetDocumentImage));
    EXPECT_EQ(first + 2 * p, size_t(kPluginUtilitySizeBasic));
    EXPECT_EQ(first + 6 * p, size_t(kPluginUtilitySizeDialogs));
    EXPECT_EQ(first + 7 * p, size_t(kPluginUtilitySizeFull));
    if (p == 4) {
        EXPECT_EQ(12u, size_t(kPluginUtilitySizeBasic));
        EXPECT_EQ(28u, size_t(kPluginUtilitySizeDialogs));
        EXPECT_EQ(32u, size_t(kPluginUtilitySizeFull));
        EXPECT_EQ(12u, sizeof(PluginUtilityResult));
    }
}
