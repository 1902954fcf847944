// The adjustment plug-in's exports: plain C functions that the host finds
// by their undecorated names (adjustpack.def), each taking the entry's
// operation key first.
//
// A key not in the table gets the failure value without anything being
// made or changed: null, 0 or false (ImagePluginBatchDispose answers true
// for a null handle). A handle is an object an export of this library
// made for the same operation; any other handle is refused like a null
// one, so a handle handed in with another entry's key never reaches the
// wrong class.
//
// Portable: the native tests call them directly, the Windows tests through
// the DLL.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

extern "C" {

typedef bool (*AdjustApplyCallback)(void);

const char* PluginGetName(const char* key);
bool ImagePluginIsSizeChange(const char* key);
bool ImagePluginIsBatchEnable(const char* key);
int32_t ImagePluginGetPhase(const char* key);
void* ImagePluginBatchPrepare(const char* key, void* owner, int32_t* cancelled);
bool ImagePluginBatchDispose(const char* key, void* handle);
void* ImagePluginPrepare2(const char* key, int32_t width, int32_t height, int32_t layerCount, int32_t currentLayer,
                          int32_t currentSubLayer, uint32_t drawColor, uint32_t backColor, int32_t flag, void* owner,
                          int32_t* cancelled, void* batchHandle);
int32_t ImagePluginDialog(const char* key, void* handle, AdjustApplyCallback callback);
int32_t ImagePluginPhase2(const char* key, void* handle, int32_t phase, int32_t* width, int32_t* height,
                          const TQColor64* canvas, const uint8_t* selectionMask, const int32_t* selectionBounds,
                          int32_t* readOnly);
bool ImagePluginExecute4(const char* key, void* handle, int32_t phase, int32_t layer, int32_t subLayer,
                         int32_t groupId, TQColor64* destination, int32_t* resultRect, const TQColor64* source,
                         const int32_t* sourceBounds, int32_t vectorContent, int32_t* layerAction, int32_t* visible,
                         int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow, char* name);
void ImagePluginAdjustScale(const char* key, void* handle, int32_t phase, int32_t layer, double* scaleX,
                            double* scaleY);
bool ImagePluginAdjustLocate2(const char* key, void* handle, int32_t phase, int32_t layer, int32_t subLayer,
                              double* x, double* y);
bool ImagePluginDispose(const char* key, void* handle);

}  // extern "C"
