/* The calling contract between the program and its plug-in libraries
 * (codec, adjustment and filter libraries): the exported functions by
 * family, the callbacks and the host utility table, the records and the
 * limits the host checks. Plain C, so that it means the same to the host
 * (C++) and to any library, on x86_64 and on i686.
 *
 * Calling conventions:
 * - Every export is a plain function exported under its exact undecorated
 *   name (a .def file names them); the caller removes the arguments
 *   (cdecl, TQ_PLUGIN_CALL). Integers and booleans passed in are 32-bit
 *   (booleans as 0 or 1); booleans returned are a byte (PluginBool: 0
 *   false, anything else true).
 * - The host utility functions and the filter's record callback remove
 *   their own arguments (stdcall, TQ_PLUGIN_UTILITY_CALL). The apply
 *   (preview) callbacks take no arguments.
 * - Every export but PluginGetUtility takes the entry's operation key
 *   first: the zero-terminated Shift-JIS text after the semicolon of the
 *   entry's plugin.ini value (empty when the value has none). A library
 *   answers a key it does not know with its failure value (null, 0, false).
 * - A handle is an opaque pointer-sized value made by a Prepare export and
 *   destroyed by the matching Dispose export of the same library; null is
 *   failure. A batch handle is made by a BatchPrepare export, handed to
 *   every Prepare of the batch and destroyed by BatchDispose. Dispose
 *   exports must accept a null handle (the host disposes after a failed
 *   Prepare too).
 * - Cancel flag: Prepare and BatchPrepare exports get a pointer to an
 *   int32 that the host presets to 0; a library that fails because the
 *   user cancelled sets it above 0, and the host then reports a
 *   cancellation instead of a failure.
 * - Owner window: the window handle (HWND) that owns any dialog the
 *   library shows: the main frame for Prepare, the batch dialog for
 *   BatchPrepare.
 * - Texts returned by PluginGetName and FilePluginGetExt stay the
 *   library's; the host copies them at once. Pixel blocks the host hands
 *   in stay the host's; utility results go back through FreeResult;
 *   whatever a library makes in Prepare it destroys in Dispose.
 * - Nothing throws across the boundary.
 *
 * Pixels:
 * - File pixels (loaders and savers): 32-bit words 0xAARRGGBB (bytes B, G,
 *   R, A in memory), straight alpha, width x height, rows top to bottom
 *   without padding.
 * - Image and filter pixels: TQColor64 (raster/pixels/TQColor64.h), four
 *   uint16 channels R, G, B, A, full intensity 65280, straight colour,
 *   8 bytes per pixel, canvas-sized buffers, rows top to bottom.
 * - Selection mask: one byte per canvas pixel (0 not selected, 255 fully).
 * - Rectangles: four int32 {left, top, right, bottom}. Selection bounds
 *   are inclusive on all four sides; the result and source rectangles of
 *   the Execute exports have right and bottom exclusive and are empty when
 *   right <= left or bottom <= top. The host presets an out-rectangle to
 *   {0, 0, -1, -1}.
 * - Layer index 0 is the top-most layer. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "document/ImageExchangeRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define TQ_PLUGIN_CALL __cdecl
#define TQ_PLUGIN_UTILITY_CALL __stdcall
#else
#define TQ_PLUGIN_CALL
#define TQ_PLUGIN_UTILITY_CALL
#endif

/* A boolean result: 0 false, anything else true. */
typedef uint8_t PluginBool;
/* An opaque handle made by a Prepare or BatchPrepare export; null = none. */
typedef void* PluginHandle;
/* A window handle (HWND). */
typedef void* PluginWindow;

/* The pixel of image and filter buffers (defined in raster/pixels/TQColor64.h
 * for C++: four uint16_t r, g, b, a). */
struct TQColor64;
#ifndef __cplusplus
typedef struct TQColor64 TQColor64;
#endif

/* ---- Limits the host checks ------------------------------------------ */

enum {
    /* PluginGetName: 1 to 40 bytes. */
    kPluginNameMaxBytes = 40,
    /* FilePluginGetExt: 1 to 8 bytes, extensions without dots joined by ';'. */
    kPluginExtensionMaxBytes = 8,
    /* ImagePluginGetPhase: 1 to 10 phases. */
    kPluginPhaseCountMin = 1,
    kPluginPhaseCountMax = 10,
    /* plugin.ini: File0..File9 in [File]; groups Image0..Image9 and
     * Filter0..Filter9, each with "Folder" and File0..File9 or one "File". */
    kPluginFileEntryCount = 10,
    kPluginGroupCount = 10,
    kPluginGroupEntryCount = 10,
    /* Command ids: 200 + 10 x group + entry (images), 300 + ... (filters). */
    kPluginImageCommandBase = 200,
    kPluginFilterCommandBase = 300,
    /* Layer names: a 64-byte buffer holding at most 60 bytes and a zero. */
    kPluginLayerNameBuffer = 64,
    kPluginLayerNameLimit = 60,
    /* Canvas sides a phase may ask for: 1 to 5120. */
    kPluginImageSideLimit = 5120,
    /* Blend modes 0..13, opacity 0..100 (percent). */
    kPluginBlendModeMax = 13,
    kPluginOpacityMax = 100,
    /* ImagePluginExecute*: what becomes of the layer. */
    kPluginLayerKeep = 0,
    kPluginLayerDelete = 1,
    kPluginLayerAddNew = 2,
    /* FilterPluginPrepare: no stored settings. */
    kPluginNoSettings = -1,
    /* ImagePluginPrepare2's flag argument. */
    kPluginPrepareFlag = 1
};

/* ---- Callbacks the host hands to Dialog exports ----------------------- */

/* Applies the prepared process (image: all phases and layers; filter: the
 * current layer) with the library's current settings to the document;
 * true when that succeeded. Only valid inside the Dialog export. */
typedef PluginBool (TQ_PLUGIN_CALL *ImageApplyCallback)(void);
typedef PluginBool (TQ_PLUGIN_CALL *FilterApplyCallback)(void);
/* Keeps a copy of the filter's settings block (length bytes; 0 keeps no
 * block) for repeating the filter; true when kept. The last call of a run
 * wins; refused outside an interactive filter command. */
typedef PluginBool (TQ_PLUGIN_UTILITY_CALL *FilterRecordCallback)(int32_t length, const void* data);

/* ---- Host utility table ---------------------------------------------- */

/* A result made by the host, freed only through FreeResult: two integers
 * and a zero-filled fixed global memory block (GlobalAlloc) with the data. */
typedef struct PluginUtilityResult {
    int32_t first;
    int32_t second;
    void* block;
} PluginUtilityResult;

/* {width, height, width x height TQColor64 of the composite} of the open
 * document with that path (ASCII letters without case), else of the file
 * read quietly for the call; null when the path is empty or unreadable. */
typedef PluginUtilityResult* (TQ_PLUGIN_UTILITY_CALL *PluginGetDocumentImageProc)(const char* path);
/* Frees the block and the record; null is ignored. */
typedef void (TQ_PLUGIN_UTILITY_CALL *PluginFreeResultProc)(PluginUtilityResult* result);
/* The open-image dialog (owner 0 = the main window), one file or several
 * when multiple is 1: {count, -1, the paths each with its zero, then a
 * final zero}; null when cancelled. */
typedef PluginUtilityResult* (TQ_PLUGIN_UTILITY_CALL *PluginChooseOpenFilesProc)(PluginWindow owner, int32_t multiple);
/* The save-image dialog: {1, -1, the path and its zero}; null when cancelled. */
typedef PluginUtilityResult* (TQ_PLUGIN_UTILITY_CALL *PluginChooseSavePathProc)(PluginWindow owner);
/* {document count, index of the active one (0 when none), the paths each
 * with its zero ("無題" for one without a path), then a final zero}. */
typedef PluginUtilityResult* (TQ_PLUGIN_UTILITY_CALL *PluginListOpenDocumentsProc)(void);
/* Copies the work folder and its zero when it is shorter than size. */
typedef PluginBool (TQ_PLUGIN_UTILITY_CALL *PluginGetWorkFolderProc)(char* buffer, int32_t size);

/* The table a library owns and the host fills (32 bytes on i686). The
 * library declares its size in `size`; the host writes a field only when
 * the size covers it, and leaves the whole table alone when
 * GetDocumentImage is already set. A declared size above sizeof
 * (PluginUtility) makes the host refuse the library. */
typedef struct PluginUtility {
    uint32_t size;
    PluginGetDocumentImageProc GetDocumentImage;
    PluginFreeResultProc FreeResult;
    PluginChooseOpenFilesProc ChooseOpenFiles;
    PluginChooseSavePathProc ChooseSavePath;
    PluginListOpenDocumentsProc ListOpenDocuments;
    PluginFreeResultProc FreeResultAgain;  /* the same function as FreeResult */
    PluginGetWorkFolderProc GetWorkFolder;
} PluginUtility;

/* Declared sizes that cover the first two functions, the first six, all
 * seven (12, 28 and 32 on i686). */
#define kPluginUtilitySizeBasic (offsetof(PluginUtility, ChooseOpenFiles))
#define kPluginUtilitySizeDialogs (offsetof(PluginUtility, GetWorkFolder))
#define kPluginUtilitySizeFull (sizeof(PluginUtility))

#if defined(_WIN32) && !defined(_WIN64)
TQ_RECORD_STATIC_ASSERT(sizeof(PluginUtility) == 32, "the utility table is 32 bytes on 32-bit Windows");
TQ_RECORD_STATIC_ASSERT(offsetof(PluginUtility, GetWorkFolder) == 28, "utility table offsets");
TQ_RECORD_STATIC_ASSERT(sizeof(PluginUtilityResult) == 12, "the utility result is 12 bytes on 32-bit Windows");
#endif

/* ---- Common exports -------------------------------------------------- */

/* Required of every library: the display name, 1 to 40 bytes. */
typedef const char* (TQ_PLUGIN_CALL *PluginGetNameProc)(const char* key);
/* Optional: the library's utility table to fill, or null (refused). */
typedef PluginUtility* (TQ_PLUGIN_CALL *PluginGetUtilityProc)(void);

/* ---- File plug-ins (loaders and savers) ------------------------------ */
/* Needs FilePluginGetExt and the loader set or the saver set of level 1
 * (or both). Loader set: LoaderPluginPrepare and LoaderPluginDispose with
 *   level 1: (GetInfo or GetInfo2), (GetLayerInfo or GetLayerInfo2),
 *            (GetLayerPixel or GetLayerPixel2);
 *   level 2: level 1, GetLayerInfo2, a GetSubLayerInfo form, GetLayerPixel2;
 *   level 3: level 2, GetInfo2, GetPathBrush, (GetSubLayerInfo2 or 3),
 *            GetPathCp, GetPathFill.
 * Saver set: (SaverPluginPrepare or Prepare2) and SaverPluginDispose, the
 * levels the same with the Set names. The host calls the richest form
 * bound; values a form lacks are dropped (the grid never crosses). The
 * locked switch of layers does not cross either. Out-values of Get calls
 * are preset to -1 (= not given); names are 64-byte zero-filled buffers. */

typedef const char* (TQ_PLUGIN_CALL *FilePluginGetExtProc)(const char* key);

typedef PluginHandle (TQ_PLUGIN_CALL *LoaderPluginPrepareProc)(const char* key, const char* path, PluginWindow owner,
                                                               int32_t* cancelled, int32_t quiet);
typedef PluginHandle (TQ_PLUGIN_CALL *LoaderPluginPrepareMemoryProc)(const char* key, const void* data, int32_t size,
                                                                     PluginWindow owner, int32_t* cancelled,
                                                                     int32_t quiet);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetInfoProc)(const char* key, PluginHandle handle, int32_t* width,
                                                             int32_t* height, int32_t* layerCount,
                                                             uint32_t* canvasColour);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetInfo2Proc)(const char* key, PluginHandle handle, int32_t* width,
                                                              int32_t* height, int32_t* layerCount,
                                                              uint32_t* canvasColour, int32_t* pathBrushCount);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetPathBrushProc)(const char* key, PluginHandle handle, int32_t index,
                                                                  PathBrushInfo* brush);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetLayerInfoProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                  char* name, int32_t* blendMode, int32_t* opacity,
                                                                  int32_t* visible, int32_t* maskWithBelow,
                                                                  int32_t* protectOpacity);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetLayerInfo2Proc)(const char* key, PluginHandle handle, int32_t layer,
                                                                   char* name, int32_t* blendMode, int32_t* opacity,
                                                                   int32_t* visible, int32_t* maskWithBelow,
                                                                   int32_t* protectOpacity, int32_t* groupId,
                                                                   int32_t* subLayerCount);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetSubLayerInfoProc)(const char* key, PluginHandle handle,
                                                                     int32_t layer, int32_t subLayer, char* name,
                                                                     int32_t* blendMode, int32_t* opacity,
                                                                     int32_t* visible, int32_t* maskWithBelow,
                                                                     int32_t* protectOpacity, int32_t* groupId);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetSubLayerInfo2Proc)(const char* key, PluginHandle handle,
                                                                      int32_t layer, int32_t subLayer, char* name,
                                                                      int32_t* blendMode, int32_t* opacity,
                                                                      int32_t* visible, int32_t* maskWithBelow,
                                                                      int32_t* protectOpacity, int32_t* groupId,
                                                                      int32_t* pointCount);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetSubLayerInfo3Proc)(const char* key, PluginHandle handle,
                                                                      int32_t layer, int32_t subLayer, char* name,
                                                                      int32_t* blendMode, int32_t* opacity,
                                                                      int32_t* visible, int32_t* maskWithBelow,
                                                                      int32_t* protectOpacity, int32_t* groupId,
                                                                      int32_t* pointCount, int32_t* hasPixels);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetLayerPixelProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                   uint32_t* pixels);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetLayerPixel2Proc)(const char* key, PluginHandle handle,
                                                                    int32_t layer, int32_t subLayer, uint32_t* pixels);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetPathCpProc)(const char* key, PluginHandle handle, int32_t layer,
                                                               int32_t subLayer, int32_t point, PathPointInfo* record);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginGetPathFillProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                 int32_t subLayer, PathFillInfo* fill);
typedef PluginBool (TQ_PLUGIN_CALL *LoaderPluginDisposeProc)(const char* key, PluginHandle handle);

/* layerMode (preset 1): 1 one merged image, 0 layers, -1 layers with their
 * sub-layers; keepAlpha (preset 0); alphaThreshold (preset 0, percent; a
 * negative value: none). batch: the batch handle, null outside a batch. */
typedef PluginHandle (TQ_PLUGIN_CALL *SaverPluginPrepareProc)(const char* key, const char* path, int32_t* layerMode,
                                                              int32_t* keepAlpha, int32_t* alphaThreshold,
                                                              PluginWindow owner, int32_t* cancelled,
                                                              PluginHandle batch);
typedef PluginHandle (TQ_PLUGIN_CALL *SaverPluginPrepare2Proc)(const char* key, const char* path, int32_t* layerMode,
                                                               int32_t* keepAlpha, int32_t* alphaThreshold,
                                                               PluginWindow owner, int32_t* cancelled,
                                                               PluginHandle batch, const char* sidecarText);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetInfoProc)(const char* key, PluginHandle handle, int32_t width,
                                                            int32_t height, int32_t layerCount, uint32_t canvasColour);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetInfo2Proc)(const char* key, PluginHandle handle, int32_t width,
                                                             int32_t height, int32_t layerCount, uint32_t canvasColour,
                                                             int32_t pathBrushCount);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetPathBrushProc)(const char* key, PluginHandle handle, int32_t index,
                                                                 const PathBrushInfo* brush);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetLayerInfoProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                 const char* name, int32_t blendMode, int32_t opacity,
                                                                 int32_t visible, int32_t maskWithBelow,
                                                                 int32_t protectOpacity);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetLayerInfo2Proc)(const char* key, PluginHandle handle, int32_t layer,
                                                                  const char* name, int32_t blendMode, int32_t opacity,
                                                                  int32_t visible, int32_t maskWithBelow,
                                                                  int32_t protectOpacity, int32_t groupId,
                                                                  int32_t subLayerCount);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetSubLayerInfoProc)(const char* key, PluginHandle handle,
                                                                    int32_t layer, int32_t subLayer, const char* name,
                                                                    int32_t blendMode, int32_t opacity,
                                                                    int32_t visible, int32_t maskWithBelow,
                                                                    int32_t protectOpacity, int32_t groupId);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetSubLayerInfo2Proc)(const char* key, PluginHandle handle,
                                                                     int32_t layer, int32_t subLayer, const char* name,
                                                                     int32_t blendMode, int32_t opacity,
                                                                     int32_t visible, int32_t maskWithBelow,
                                                                     int32_t protectOpacity, int32_t groupId,
                                                                     int32_t pointCount);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetSubLayerInfo3Proc)(const char* key, PluginHandle handle,
                                                                     int32_t layer, int32_t subLayer, const char* name,
                                                                     int32_t blendMode, int32_t opacity,
                                                                     int32_t visible, int32_t maskWithBelow,
                                                                     int32_t protectOpacity, int32_t groupId,
                                                                     int32_t pointCount, int32_t* wantPixels);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetLayerPixelProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                  const uint32_t* pixels);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetLayerPixel2Proc)(const char* key, PluginHandle handle, int32_t layer,
                                                                   int32_t subLayer, const uint32_t* pixels);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetPathCpProc)(const char* key, PluginHandle handle, int32_t layer,
                                                              int32_t subLayer, int32_t point,
                                                              const PathPointInfo* record);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginSetPathFillProc)(const char* key, PluginHandle handle, int32_t layer,
                                                                int32_t subLayer, const PathFillInfo* fill);
/* commit 1: write the target (through a temporary file); 0: discard. */
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginDisposeProc)(const char* key, PluginHandle handle, int32_t commit);
typedef PluginHandle (TQ_PLUGIN_CALL *SaverPluginBatchPrepareProc)(const char* key, PluginWindow owner,
                                                                   int32_t* cancelled);
typedef PluginBool (TQ_PLUGIN_CALL *SaverPluginBatchDisposeProc)(const char* key, PluginHandle batch);

/* ---- Image plug-ins (whole-image adjustments) ------------------------ */
/* Required: ImagePluginGetPhase (1..10), (Prepare or Prepare2), Dialog,
 * (Phase or Phase2), one Execute form, (AdjustLocate or AdjustLocate2),
 * Dispose. Optional: IsSizeChange (missing = true), AdjustScale, the batch
 * pair (both or neither; IsBatchEnable, missing = true, may refuse it).
 *
 * Dialog: > 0 applied, 0 failed, < 0 cancelled by the user. It applies
 * through the callback (without a dialog when Prepare got a batch handle).
 * Phase: > 0 go on with the layers, -1 nothing to do in this phase, 0 and
 * below -1 stop as a cancellation; width/height may be set to a new canvas
 * size; readOnly (preset 0) set to 1 makes the phase a pass that only
 * reads. Execute: per layer, destination canvas-sized (zeroed), resultRect
 * out (preset empty), source the layer's pixels, sourceBounds its content
 * (null = empty layer), vectorContent 1 for text and path layers,
 * layerAction (preset 0: keep; 1 delete; 2 add the result as a new layer),
 * visible, blendMode, opacity, maskWithBelow and name in/out. */

typedef int32_t (TQ_PLUGIN_CALL *ImagePluginGetPhaseProc)(const char* key);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginIsSizeChangeProc)(const char* key);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginIsBatchEnableProc)(const char* key);
typedef PluginHandle (TQ_PLUGIN_CALL *ImagePluginPrepareProc)(const char* key, int32_t width, int32_t height,
                                                              int32_t layerCount, int32_t currentLayer,
                                                              PluginWindow owner, int32_t* cancelled,
                                                              PluginHandle batch);
/* currentSubLayer -1 = none; colours 0xAARRGGBB; flag is always 1. */
typedef PluginHandle (TQ_PLUGIN_CALL *ImagePluginPrepare2Proc)(const char* key, int32_t width, int32_t height,
                                                               int32_t layerCount, int32_t currentLayer,
                                                               int32_t currentSubLayer, uint32_t activeColour,
                                                               uint32_t otherColour, int32_t flag, PluginWindow owner,
                                                               int32_t* cancelled, PluginHandle batch);
typedef int32_t (TQ_PLUGIN_CALL *ImagePluginDialogProc)(const char* key, PluginHandle handle, ImageApplyCallback apply);
typedef int32_t (TQ_PLUGIN_CALL *ImagePluginPhaseProc)(const char* key, PluginHandle handle, int32_t phase,
                                                       int32_t* width, int32_t* height,
                                                       const struct TQColor64* canvas, const uint8_t* selectionMask,
                                                       const int32_t* selectionBounds);
typedef int32_t (TQ_PLUGIN_CALL *ImagePluginPhase2Proc)(const char* key, PluginHandle handle, int32_t phase,
                                                        int32_t* width, int32_t* height,
                                                        const struct TQColor64* canvas, const uint8_t* selectionMask,
                                                        const int32_t* selectionBounds, int32_t* readOnly);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginExecuteProc)(const char* key, PluginHandle handle, int32_t phase,
                                                            int32_t layer, int32_t groupId,
                                                            struct TQColor64* destination, int32_t* resultRect,
                                                            const struct TQColor64* source,
                                                            const int32_t* sourceBounds, int32_t vectorContent,
                                                            int32_t* layerAction);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginExecute2Proc)(const char* key, PluginHandle handle, int32_t phase,
                                                             int32_t layer, int32_t groupId,
                                                             struct TQColor64* destination, int32_t* resultRect,
                                                             const struct TQColor64* source,
                                                             const int32_t* sourceBounds, int32_t vectorContent,
                                                             int32_t* layerAction, int32_t* visible);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginExecute3Proc)(const char* key, PluginHandle handle, int32_t phase,
                                                             int32_t layer, int32_t subLayer, int32_t groupId,
                                                             struct TQColor64* destination, int32_t* resultRect,
                                                             const struct TQColor64* source,
                                                             const int32_t* sourceBounds, int32_t vectorContent,
                                                             int32_t* layerAction, int32_t* visible);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginExecute4Proc)(const char* key, PluginHandle handle, int32_t phase,
                                                             int32_t layer, int32_t subLayer, int32_t groupId,
                                                             struct TQColor64* destination, int32_t* resultRect,
                                                             const struct TQColor64* source,
                                                             const int32_t* sourceBounds, int32_t vectorContent,
                                                             int32_t* layerAction, int32_t* visible,
                                                             int32_t* blendMode, int32_t* opacity,
                                                             int32_t* maskWithBelow, char* name);
typedef void (TQ_PLUGIN_CALL *ImagePluginAdjustScaleProc)(const char* key, PluginHandle handle, int32_t phase,
                                                          int32_t layer, double* scaleX, double* scaleY);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginAdjustLocateProc)(const char* key, PluginHandle handle, int32_t phase,
                                                                 int32_t layer, double* x, double* y);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginAdjustLocate2Proc)(const char* key, PluginHandle handle, int32_t phase,
                                                                  int32_t layer, int32_t subLayer, double* x,
                                                                  double* y);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginDisposeProc)(const char* key, PluginHandle handle);
typedef PluginHandle (TQ_PLUGIN_CALL *ImagePluginBatchPrepareProc)(const char* key, PluginWindow owner,
                                                                   int32_t* cancelled);
typedef PluginBool (TQ_PLUGIN_CALL *ImagePluginBatchDisposeProc)(const char* key, PluginHandle batch);

/* ---- Filter plug-ins ------------------------------------------------- */
/* Required: Prepare, Dialog, (Execute or Execute2), Dispose. Optional:
 * AdjustScale, AdjustLocate, the batch pair, and the loader Get exports
 * (bound with a file plug-in's level rules, the filter handle serving as
 * the loader handle) for a result read as a new document.
 *
 * Prepare: settingsLength -1 and null settings ask the user; otherwise the
 * stored block is applied without a dialog. Dialog: > 0 applied, 0 failed,
 * < 0 cancelled. Execute: destination canvas-sized (zeroed), resultRect
 * out, source the target's pixels, sourceBounds its content (null = empty),
 * canvas the composite, asNewLayer (preset 0) 1 = the result goes into a
 * new layer, targetIndex the target's index, asNewDocument (preset 0) 1 =
 * read the result through the loader Get exports as a new document. */

typedef PluginHandle (TQ_PLUGIN_CALL *FilterPluginPrepareProc)(const char* key, int32_t width, int32_t height,
                                                               int32_t layerCount, int32_t settingsLength,
                                                               const void* settings, PluginWindow owner,
                                                               int32_t* cancelled, PluginHandle batch);
typedef int32_t (TQ_PLUGIN_CALL *FilterPluginDialogProc)(const char* key, PluginHandle handle,
                                                         FilterApplyCallback apply, FilterRecordCallback record);
typedef PluginBool (TQ_PLUGIN_CALL *FilterPluginExecuteProc)(const char* key, PluginHandle handle,
                                                             struct TQColor64* destination, int32_t* resultRect,
                                                             const struct TQColor64* source,
                                                             const int32_t* sourceBounds,
                                                             const struct TQColor64* canvas, int32_t* asNewLayer,
                                                             int32_t* targetIndex);
typedef PluginBool (TQ_PLUGIN_CALL *FilterPluginExecute2Proc)(const char* key, PluginHandle handle,
                                                              struct TQColor64* destination, int32_t* resultRect,
                                                              const struct TQColor64* source,
                                                              const int32_t* sourceBounds,
                                                              const struct TQColor64* canvas, int32_t* asNewLayer,
                                                              int32_t* targetIndex, int32_t* asNewDocument,
                                                              int32_t vectorContent);
typedef void (TQ_PLUGIN_CALL *FilterPluginAdjustScaleProc)(const char* key, PluginHandle handle, double* scaleX,
                                                           double* scaleY);
typedef PluginBool (TQ_PLUGIN_CALL *FilterPluginAdjustLocateProc)(const char* key, PluginHandle handle, double* x,
                                                                  double* y);
typedef PluginBool (TQ_PLUGIN_CALL *FilterPluginDisposeProc)(const char* key, PluginHandle handle);
typedef PluginHandle (TQ_PLUGIN_CALL *FilterPluginBatchPrepareProc)(const char* key, PluginWindow owner,
                                                                    int32_t* cancelled);
typedef PluginBool (TQ_PLUGIN_CALL *FilterPluginBatchDisposeProc)(const char* key, PluginHandle batch);

/* ---- The exports, declared for the libraries that define them --------- */
/* A library defines the ones it offers (extern "C" from C++) and names
 * each in its .def file; the declarations make a definition with another
 * signature fail to compile. The host never calls these names directly:
 * it binds them with GetProcAddress. */
#ifndef TQ_PLUGIN_NO_EXPORT_DECLARATIONS
const char* TQ_PLUGIN_CALL PluginGetName(const char* key);
PluginUtility* TQ_PLUGIN_CALL PluginGetUtility(void);

const char* TQ_PLUGIN_CALL FilePluginGetExt(const char* key);
PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepare(const char* key, const char* path, PluginWindow owner,
                                                int32_t* cancelled, int32_t quiet);
PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepareMemory(const char* key, const void* data, int32_t size,
                                                      PluginWindow owner, int32_t* cancelled, int32_t quiet);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo(const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                                              int32_t* layerCount, uint32_t* canvasColour);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo2(const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                                               int32_t* layerCount, uint32_t* canvasColour, int32_t* pathBrushCount);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathBrush(const char* key, PluginHandle handle, int32_t index,
                                                   PathBrushInfo* brush);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo(const char* key, PluginHandle handle, int32_t layer, char* name,
                                                   int32_t* blendMode, int32_t* opacity, int32_t* visible,
                                                   int32_t* maskWithBelow, int32_t* protectOpacity);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo2(const char* key, PluginHandle handle, int32_t layer, char* name,
                                                    int32_t* blendMode, int32_t* opacity, int32_t* visible,
                                                    int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* groupId,
                                                    int32_t* subLayerCount);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, char* name, int32_t* blendMode,
                                                      int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                                                      int32_t* protectOpacity, int32_t* groupId);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                       int32_t subLayer, char* name, int32_t* blendMode,
                                                       int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                                                       int32_t* protectOpacity, int32_t* groupId,
                                                       int32_t* pointCount);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo3(const char* key, PluginHandle handle, int32_t layer,
                                                       int32_t subLayer, char* name, int32_t* blendMode,
                                                       int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                                                       int32_t* protectOpacity, int32_t* groupId, int32_t* pointCount,
                                                       int32_t* hasPixels);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel(const char* key, PluginHandle handle, int32_t layer,
                                                    uint32_t* pixels);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel2(const char* key, PluginHandle handle, int32_t layer,
                                                     int32_t subLayer, uint32_t* pixels);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathCp(const char* key, PluginHandle handle, int32_t layer, int32_t subLayer,
                                                int32_t point, PathPointInfo* record);
PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathFill(const char* key, PluginHandle handle, int32_t layer,
                                                  int32_t subLayer, PathFillInfo* fill);
PluginBool TQ_PLUGIN_CALL LoaderPluginDispose(const char* key, PluginHandle handle);
PluginHandle TQ_PLUGIN_CALL SaverPluginPrepare(const char* key, const char* path, int32_t* layerMode,
                                               int32_t* keepAlpha, int32_t* alphaThreshold, PluginWindow owner,
                                               int32_t* cancelled, PluginHandle batch);
PluginHandle TQ_PLUGIN_CALL SaverPluginPrepare2(const char* key, const char* path, int32_t* layerMode,
                                                int32_t* keepAlpha, int32_t* alphaThreshold, PluginWindow owner,
                                                int32_t* cancelled, PluginHandle batch, const char* sidecarText);
PluginBool TQ_PLUGIN_CALL SaverPluginSetInfo(const char* key, PluginHandle handle, int32_t width, int32_t height,
                                             int32_t layerCount, uint32_t canvasColour);
PluginBool TQ_PLUGIN_CALL SaverPluginSetInfo2(const char* key, PluginHandle handle, int32_t width, int32_t height,
                                              int32_t layerCount, uint32_t canvasColour, int32_t pathBrushCount);
PluginBool TQ_PLUGIN_CALL SaverPluginSetPathBrush(const char* key, PluginHandle handle, int32_t index,
                                                  const PathBrushInfo* brush);
PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                  const char* name, int32_t blendMode, int32_t opacity,
                                                  int32_t visible, int32_t maskWithBelow, int32_t protectOpacity);
PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                   const char* name, int32_t blendMode, int32_t opacity,
                                                   int32_t visible, int32_t maskWithBelow, int32_t protectOpacity,
                                                   int32_t groupId, int32_t subLayerCount);
PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                     int32_t subLayer, const char* name, int32_t blendMode,
                                                     int32_t opacity, int32_t visible, int32_t maskWithBelow,
                                                     int32_t protectOpacity, int32_t groupId);
PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, const char* name, int32_t blendMode,
                                                      int32_t opacity, int32_t visible, int32_t maskWithBelow,
                                                      int32_t protectOpacity, int32_t groupId, int32_t pointCount);
PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo3(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, const char* name, int32_t blendMode,
                                                      int32_t opacity, int32_t visible, int32_t maskWithBelow,
                                                      int32_t protectOpacity, int32_t groupId, int32_t pointCount,
                                                      int32_t* wantPixels);
PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerPixel(const char* key, PluginHandle handle, int32_t layer,
                                                   const uint32_t* pixels);
PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerPixel2(const char* key, PluginHandle handle, int32_t layer,
                                                    int32_t subLayer, const uint32_t* pixels);
PluginBool TQ_PLUGIN_CALL SaverPluginSetPathCp(const char* key, PluginHandle handle, int32_t layer, int32_t subLayer,
                                               int32_t point, const PathPointInfo* record);
PluginBool TQ_PLUGIN_CALL SaverPluginSetPathFill(const char* key, PluginHandle handle, int32_t layer,
                                                 int32_t subLayer, const PathFillInfo* fill);
PluginBool TQ_PLUGIN_CALL SaverPluginDispose(const char* key, PluginHandle handle, int32_t commit);
PluginHandle TQ_PLUGIN_CALL SaverPluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled);
PluginBool TQ_PLUGIN_CALL SaverPluginBatchDispose(const char* key, PluginHandle batch);

int32_t TQ_PLUGIN_CALL ImagePluginGetPhase(const char* key);
PluginBool TQ_PLUGIN_CALL ImagePluginIsSizeChange(const char* key);
PluginBool TQ_PLUGIN_CALL ImagePluginIsBatchEnable(const char* key);
PluginHandle TQ_PLUGIN_CALL ImagePluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                               int32_t currentLayer, PluginWindow owner, int32_t* cancelled,
                                               PluginHandle batch);
PluginHandle TQ_PLUGIN_CALL ImagePluginPrepare2(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t currentLayer, int32_t currentSubLayer, uint32_t activeColour,
                                                uint32_t otherColour, int32_t flag, PluginWindow owner,
                                                int32_t* cancelled, PluginHandle batch);
int32_t TQ_PLUGIN_CALL ImagePluginDialog(const char* key, PluginHandle handle, ImageApplyCallback apply);
int32_t TQ_PLUGIN_CALL ImagePluginPhase(const char* key, PluginHandle handle, int32_t phase, int32_t* width,
                                        int32_t* height, const struct TQColor64* canvas, const uint8_t* selectionMask,
                                        const int32_t* selectionBounds);
int32_t TQ_PLUGIN_CALL ImagePluginPhase2(const char* key, PluginHandle handle, int32_t phase, int32_t* width,
                                         int32_t* height, const struct TQColor64* canvas,
                                         const uint8_t* selectionMask, const int32_t* selectionBounds,
                                         int32_t* readOnly);
PluginBool TQ_PLUGIN_CALL ImagePluginExecute(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                             int32_t groupId, struct TQColor64* destination, int32_t* resultRect,
                                             const struct TQColor64* source, const int32_t* sourceBounds,
                                             int32_t vectorContent, int32_t* layerAction);
PluginBool TQ_PLUGIN_CALL ImagePluginExecute2(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t groupId, struct TQColor64* destination, int32_t* resultRect,
                                              const struct TQColor64* source, const int32_t* sourceBounds,
                                              int32_t vectorContent, int32_t* layerAction, int32_t* visible);
PluginBool TQ_PLUGIN_CALL ImagePluginExecute3(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t subLayer, int32_t groupId, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64* source,
                                              const int32_t* sourceBounds, int32_t vectorContent,
                                              int32_t* layerAction, int32_t* visible);
PluginBool TQ_PLUGIN_CALL ImagePluginExecute4(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t subLayer, int32_t groupId, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64* source,
                                              const int32_t* sourceBounds, int32_t vectorContent,
                                              int32_t* layerAction, int32_t* visible, int32_t* blendMode,
                                              int32_t* opacity, int32_t* maskWithBelow, char* name);
void TQ_PLUGIN_CALL ImagePluginAdjustScale(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                           double* scaleX, double* scaleY);
PluginBool TQ_PLUGIN_CALL ImagePluginAdjustLocate(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                                  double* x, double* y);
PluginBool TQ_PLUGIN_CALL ImagePluginAdjustLocate2(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                                   int32_t subLayer, double* x, double* y);
PluginBool TQ_PLUGIN_CALL ImagePluginDispose(const char* key, PluginHandle handle);
PluginHandle TQ_PLUGIN_CALL ImagePluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled);
PluginBool TQ_PLUGIN_CALL ImagePluginBatchDispose(const char* key, PluginHandle batch);

PluginHandle TQ_PLUGIN_CALL FilterPluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t settingsLength, const void* settings, PluginWindow owner,
                                                int32_t* cancelled, PluginHandle batch);
int32_t TQ_PLUGIN_CALL FilterPluginDialog(const char* key, PluginHandle handle, FilterApplyCallback apply,
                                          FilterRecordCallback record);
PluginBool TQ_PLUGIN_CALL FilterPluginExecute(const char* key, PluginHandle handle, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64* source,
                                              const int32_t* sourceBounds, const struct TQColor64* canvas,
                                              int32_t* asNewLayer, int32_t* targetIndex);
PluginBool TQ_PLUGIN_CALL FilterPluginExecute2(const char* key, PluginHandle handle, struct TQColor64* destination,
                                               int32_t* resultRect, const struct TQColor64* source,
                                               const int32_t* sourceBounds, const struct TQColor64* canvas,
                                               int32_t* asNewLayer, int32_t* targetIndex, int32_t* asNewDocument,
                                               int32_t vectorContent);
void TQ_PLUGIN_CALL FilterPluginAdjustScale(const char* key, PluginHandle handle, double* scaleX, double* scaleY);
PluginBool TQ_PLUGIN_CALL FilterPluginAdjustLocate(const char* key, PluginHandle handle, double* x, double* y);
PluginBool TQ_PLUGIN_CALL FilterPluginDispose(const char* key, PluginHandle handle);
PluginHandle TQ_PLUGIN_CALL FilterPluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled);
PluginBool TQ_PLUGIN_CALL FilterPluginBatchDispose(const char* key, PluginHandle batch);
#endif /* TQ_PLUGIN_NO_EXPORT_DECLARATIONS */

#ifdef __cplusplus
}
#endif
