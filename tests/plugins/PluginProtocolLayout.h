/* What the C and the C++ translation units of the protocol test report of
 * the protocol's layouts. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PluginProtocolLayout {
    size_t utilitySize;
    size_t utilityFreeResult;
    size_t utilityChooseOpenFiles;
    size_t utilityFreeResultAgain;
    size_t utilityGetWorkFolder;
    size_t resultSize;
    size_t resultBlock;
    size_t brushSize;
    size_t brushPatternId;
    size_t pointSize;
    size_t pointBrush;
    size_t fillSize;
    size_t gridSize;
    size_t boolSize;
    size_t handleSize;
} PluginProtocolLayout;

void GetPluginProtocolLayoutC(PluginProtocolLayout* layout);

#ifdef __cplusplus
}
#endif
