// The scripted test library (see ScriptedPlugin.h).
#include "tests/app/plugins/ScriptedPlugin.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Works as the plug-in side of the host's tests: each plug-in export writes one line to the shared
// log and answers from this script, which a test changes between calls. The Prepare exports give
// numbered handles, later exports print those numbers, and the Execute exports paint one flat
// colour, so a test can check both the order of calls and the pixels. All state lives in the
// globals below, one set for the whole library, so plug-in objects with different keys share it.
ScriptedPluginScript script;
// The log, one line per call with a newline at its end. It grows until ScriptedPluginReset clears
// it.
std::string calls;
// The key of the latest PluginGetName call. PluginGetUtility takes no key, so it chooses its table
// by this one, and the host must ask for the name first.
std::string lastKey;
// The one utility table. The host gets its address and writes its functions into it, and the test
// reads the same memory through ScriptedPluginTable.
PluginUtility table;
bool tableHandedOut = false;
// Counts the handles given since the last reset, across loaders, savers, image plug-ins, filters
// and batches alike. A number in the log therefore belongs to a single handle.
uintptr_t nextHandle = 0;
// The bytes of the last FilterPluginPrepare call, copied so that a test can compare them after the
// host has let go of its buffer.
std::string settings;
// The length argument as the host passed it; -1 means that FilterPluginPrepare has not been called
// yet.
int32_t settingsLength = -1;
// Static because PluginGetName returns a pointer into it. The next call with a long-name key
// overwrites the text.
char longName[64];
// The callbacks of the last dialog, kept after the dialog has returned so that a test can call
// them when no dialog is open.
ImageApplyCallback lastApply = nullptr;
FilterRecordCallback lastRecord = nullptr;

// The values go to the fields by position, so a field added to or moved within
// ScriptedPluginScript needs the same change here.
const ScriptedPluginScript kDefaults = {0, 0, 1, 1, 1, 1, 0, 99, 0, -1, 0xFF00FF00u, 4, 3, 1};

// Loads the defaults while the library's globals are built, so a test that has not called
// ScriptedPluginReset starts from the same script as one that has. It stands after script and
// kDefaults because globals of one source file are built in the order of their definition.
struct Init {
    Init() { script = kDefaults; }
} init;

// Makes a null key visible in the log; adding a null pointer to a std::string would be undefined.
std::string K(const char* key)
{
    return key ? key : "(null)";
}

void Log(const std::string& line)
{
    calls += line;
    calls += '\n';
}

// Prints a handle as its running number: 0x101 gives "1", 0x102 gives "2", and a null handle gives
// "0". Expected log lines can then name handles without knowing their real values.
std::string Id(PluginHandle handle)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    return v == 0 ? "0" : std::to_string(v - 0x100);
}

// Every Prepare and BatchPrepare export takes its handle from here, so the script makes all of
// them cancel or fail in the same way. Cancelling is tested first and wins when both are set. A
// plain failure leaves *cancelled as the caller set it, which is how the host can tell the two
// null results apart.
PluginHandle NewHandle(int32_t* cancelled)
{
    if (script.prepareCancels) {
        if (cancelled) *cancelled = 1;
        return nullptr;
    }
    if (script.prepareFails) return nullptr;
    // The counter moves only when a handle is really given, so a cancelled or failed Prepare
    // leaves no gap in the numbers. The offset keeps the value away from null: the first handle is
    // 0x101.
    return reinterpret_cast<PluginHandle>(0x100 + (++nextHandle));
}

// Looks for the part anywhere in the key, so one key can carry several switches: "fixed-nobatch"
// turns off both size change and batch. A null key holds nothing.
bool Holds(const char* key, const char* part)
{
    return key && strstr(key, part) != nullptr;
}

// Writes the script's colour over the source's bounds (the whole buffer
// without them) and gives that rectangle.
void Paint(struct TQColor64* destination, int32_t* rect, const int32_t* bounds, int32_t width, int32_t height)
{
    // The rectangle is left, top, right, bottom, with right and bottom exclusive.
    int32_t r[4] = {0, 0, width, height};
    if (bounds) memcpy(r, bounds, sizeof(r));
    // The rectangle goes back unclipped and before the destination is tested, so the caller gets
    // it even when nothing is painted.
    if (rect) memcpy(rect, r, sizeof(r));
    if (!destination || width <= 0) return;
    uint16_t* p = reinterpret_cast<uint16_t*>(destination);
    const uint32_t c = script.colour;
    // Clips at all four sides: the loop conditions stop at the right and bottom edges, and
    // negative positions are skipped inside. Bounds that reach past the canvas therefore write
    // nothing outside it.
    for (int32_t y = r[1]; y < r[3] && y < height; ++y) {
        for (int32_t x = r[0]; x < r[2] && x < width; ++x) {
            if (x < 0 || y < 0) continue;
            // Four 16-bit channels per pixel, and rows as wide as the canvas without padding. On a
            // canvas 4 wide, x=1 and y=2 give 4 * (2 * 4 + 1) = 36, the first channel of the tenth
            // pixel.
            uint16_t* px = p + 4 * (static_cast<size_t>(y) * width + x);
            // Each 8-bit channel moves to the high byte of its 16-bit one, so full strength
            // becomes 0xFF00 and not 0xFFFF. The colour 0xFF00FF00 is stored as 0, 0xFF00, 0,
            // 0xFF00, with the top byte of the colour in the fourth channel.
            px[0] = static_cast<uint16_t>(((c >> 16) & 0xFF) << 8);
            px[1] = static_cast<uint16_t>(((c >> 8) & 0xFF) << 8);
            px[2] = static_cast<uint16_t>((c & 0xFF) << 8);
            px[3] = static_cast<uint16_t>((c >> 24) << 8);
        }
    }
}

// The canvas size of the last image or filter Prepare (Execute paints it).
int32_t canvasWidth = 0;
// Together with the width this replaces a size argument, which the Execute exports don't have.
// Paint needs the width as its row length, so a Prepare for the same canvas must come before any
// Execute.
int32_t canvasHeight = 0;

// A function that is not the host's, for the key "util-preset". Only its address is used here, to
// put something other than null into a field of the table before the host sees it.
PluginBool TQ_PLUGIN_UTILITY_CALL PresetDocumentImage(void)
{
    return 0;
}

} // namespace

extern "C" {

// ---- control ----------------------------------------------------------------------

ScriptedPluginScript* TQ_PLUGIN_CALL ScriptedPluginScriptOf(void)
{
    // Gives the live script, not a copy: a change works from the next export call on.
    // ScriptedPluginReset assigns to the same object, so a pointer fetched once stays usable.
    return &script;
}

// Puts back the default script, empties the log, forgets the callbacks and starts handle numbers
// at 1 again. The last key, the utility table, the filter settings and the canvas size stay as
// they were, so a test that looks at those must first make the call that sets them.
void TQ_PLUGIN_CALL ScriptedPluginReset(void)
{
    script = kDefaults;
    calls.clear();
    nextHandle = 0;
    lastApply = nullptr;
    lastRecord = nullptr;
}

const char* TQ_PLUGIN_CALL ScriptedPluginLog(void)
{
    // The pointer holds only until the next logged call or reset, since either may move or change
    // the text. Split or copy the log before calling the host again.
    return calls.c_str();
}

PluginUtility* TQ_PLUGIN_CALL ScriptedPluginTable(void)
{
    // Null until PluginGetUtility has handed out the table once. The flag survives a reset, so
    // after that this gives the table of the latest call that returned one.
    return tableHandedOut ? &table : nullptr;
}

// Returns the length the filter received, whatever the size of the copy: with 8 bytes of settings
// and a size of 3, three bytes are copied and 8 is returned. A null copy asks for the length
// alone.
int32_t TQ_PLUGIN_CALL ScriptedPluginSettings(uint8_t* copy, int32_t size)
{
    if (copy && settingsLength > 0) memcpy(copy, settings.data(), static_cast<size_t>(size < settingsLength ? size : settingsLength));
    return settingsLength;
}

// Calls the last dialog's apply callback from outside that dialog. Gives 1 or 0 for the host's
// answer and 2 when there is no callback, so a refusal and a missing callback stay distinct.
int32_t TQ_PLUGIN_CALL ScriptedPluginApplyAgain(void)
{
    return lastApply ? (lastApply() ? 1 : 0) : 2;
}

// The same for the filter's record callback, with 2 again for none. The length goes to the host
// unchanged, while the block behind it has eight bytes. Its nines differ from the 1 to 8 that
// FilterPluginDialog records, so a test can see which of the two was stored.
int32_t TQ_PLUGIN_CALL ScriptedPluginRecordAgain(int32_t length)
{
    const uint8_t block[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    return lastRecord ? (lastRecord(length, block) ? 1 : 0) : 2;
}

// ---- common -----------------------------------------------------------------------

const char* TQ_PLUGIN_CALL PluginGetName(const char* key)
{
    Log("PluginGetName " + K(key));
    // Stored before any key is refused, so PluginGetUtility sees this call's key even when the
    // name was null or empty.
    lastKey = K(key);
    // No name at all, as opposed to the empty name below: the host has to turn away both, and each
    // has its own key.
    if (!key || strcmp(key, "noname") == 0) return nullptr;
    if (strcmp(key, "empty") == 0) return "";
    if (strcmp(key, "name40") == 0 || strcmp(key, "name41") == 0) {
        // Index 5 is the last digit, the only place where the two keys differ. The lengths lie on
        // either side of the host's limit of 40 bytes, and 41 plus the terminator still fits the
        // buffer of 64.
        const size_t n = key[5] == '0' ? 40 : 41;
        memset(longName, 'N', n);
        longName[n] = '\0';
        return longName;
    }
    // Any other key is its own name. This is the caller's pointer, so it is good only as long as
    // the caller's key.
    return key;
}

PluginUtility* TQ_PLUGIN_CALL PluginGetUtility(void)
{
    Log("PluginGetUtility");
    // Leaves before the table is touched, so ScriptedPluginTable still shows whatever an earlier
    // call handed out.
    if (lastKey == "util-null") return nullptr;
    // Wipes what the host wrote the last time, so any function found in the table afterwards was
    // filled in after this call, except the one that "util-preset" puts there.
    memset(&table, 0, sizeof(table));
    tableHandedOut = true;
    // Only the declared size changes with the key; the memory behind it is always a full table.
    // The sizes sit at the limits: one byte below the basic size, exactly basic, exactly the
    // dialogs' size, full, and one byte more than the host knows.
    uint32_t size = sizeof(PluginUtility);
    if (lastKey == "util-small") size = kPluginUtilitySizeBasic - 1;
    if (lastKey == "util-basic") size = kPluginUtilitySizeBasic;
    if (lastKey == "util-dialogs") size = kPluginUtilitySizeDialogs;
    if (lastKey == "util-over") size = sizeof(PluginUtility) + 1;
    if (lastKey == "util-preset") {
        // The cast goes through void* because the two function types differ. The field is here to
        // be replaced or kept by the host, not to be called.
        table.GetDocumentImage =
            reinterpret_cast<PluginGetDocumentImageProc>(reinterpret_cast<void*>(&PresetDocumentImage));
    }
    // Must come after the memset, which would set it back to zero.
    table.size = size;
    return &table;
}

// ---- file plug-ins ------------------------------------------------------------------

const char* TQ_PLUGIN_CALL FilePluginGetExt(const char* key)
{
    Log("FilePluginGetExt " + K(key));
    // A null list, which makes the host refuse the plug-in just as a list that is too long does.
    if (!key || strcmp(key, "noext") == 0) return nullptr;
    // "jpg;jpeg" is 8 bytes with its semicolon, the longest list the host takes; "jpg;jpeg2" below
    // is 9 and one too many.
    if (strcmp(key, "ext8") == 0) return "jpg;jpeg";
    if (strcmp(key, "ext9") == 0) return "jpg;jpeg2";
    return "scr";
}

PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepare(const char* key, const char* path, PluginWindow, int32_t* cancelled,
                                                int32_t quiet)
{
    // The handle is made before the line is logged, so the line can carry it. A cancelled or
    // failed Prepare is logged as well, with h=0.
    PluginHandle h = NewHandle(cancelled);
    Log("LoaderPluginPrepare " + K(key) + " " + (path ? path : "") + " quiet=" + std::to_string(quiet) + " h=" + Id(h));
    return h;
}

PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepareMemory(const char* key, const void*, int32_t size, PluginWindow,
                                                      int32_t* cancelled, int32_t quiet)
{
    // The bytes themselves are not read; only their size reaches the log.
    PluginHandle h = NewHandle(cancelled);
    Log("LoaderPluginPrepareMemory " + K(key) + " size=" + std::to_string(size) + " quiet=" + std::to_string(quiet) +
        " h=" + Id(h));
    return h;
}

// Shared by both versions of the export, which differ in the logged name and the brush count. The
// call is logged before the handle is tested, so one made with a null handle still shows up. It
// then gives 0 and leaves these outputs untouched; otherwise each pointer may be null and is
// skipped.
static PluginBool Info(const char* name, const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                       int32_t* layerCount, uint32_t* canvasColour)
{
    Log(std::string(name) + " " + K(key) + " h=" + Id(handle));
    if (!handle) return 0;
    if (width) *width = script.loaderWidth;
    if (height) *height = script.loaderHeight;
    if (layerCount) *layerCount = script.loaderLayers;
    // The canvas colour is fixed and separate from script.colour, which fills the layers, so a
    // test can tell the two apart.
    if (canvasColour) *canvasColour = 0xFFFFFFFFu;
    return 1;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo(const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                                              int32_t* layerCount, uint32_t* canvasColour)
{
    return Info("LoaderPluginGetInfo", key, handle, width, height, layerCount, canvasColour);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo2(const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                                               int32_t* layerCount, uint32_t* canvasColour, int32_t* pathBrushCount)
{
    // Written ahead of the handle test, so the count is 0 even when the call fails. This loader
    // offers no brushes, and LoaderPluginGetPathBrush answers 0 to match.
    if (pathBrushCount) *pathBrushCount = 0;
    return Info("LoaderPluginGetInfo2", key, handle, width, height, layerCount, canvasColour);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathBrush(const char* key, PluginHandle handle, int32_t index, PathBrushInfo*)
{
    Log("LoaderPluginGetPathBrush " + K(key) + " h=" + Id(handle) + " " + std::to_string(index));
    return 0;
}

// Gives every layer the same name and an opacity of 50, whatever its index. The other values of
// the layer are not written, so they keep what the caller put there.
static PluginBool LayerInfo(const char* name, const char* key, PluginHandle handle, int32_t layer, char* layerName,
                            int32_t* opacity)
{
    Log(std::string(name) + " " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer));
    if (!handle) return 0;
    // No size comes with the buffer, so the caller must have room for the whole name and its
    // terminator. The name is not ASCII, which takes the text through the host's handling of
    // double-byte characters.
    if (layerName) strcpy(layerName, "読込");
    if (opacity) *opacity = 50;
    return 1;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo(const char* key, PluginHandle handle, int32_t layer, char* name,
                                                   int32_t*, int32_t* opacity, int32_t*, int32_t*, int32_t*)
{
    return LayerInfo("LoaderPluginGetLayerInfo", key, handle, layer, name, opacity);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo2(const char* key, PluginHandle handle, int32_t layer, char* name,
                                                    int32_t*, int32_t* opacity, int32_t*, int32_t*, int32_t*,
                                                    int32_t*, int32_t* subLayerCount)
{
    // Set before the handle is tested, like the brush count. The sub-layer exports below answer 0
    // to match.
    if (subLayerCount) *subLayerCount = -1;
    return LayerInfo("LoaderPluginGetLayerInfo2", key, handle, layer, name, opacity);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, char*, int32_t*, int32_t*, int32_t*, int32_t*,
                                                      int32_t*, int32_t*)
{
    // Layer and sub-layer are logged as "layer.subLayer", so sub-layer 2 of layer 1 reads "1.2".
    // The other exports that take both write them the same way.
    Log("LoaderPluginGetSubLayerInfo " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer));
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                       int32_t subLayer, char*, int32_t*, int32_t*, int32_t*,
                                                       int32_t*, int32_t*, int32_t*, int32_t*)
{
    Log("LoaderPluginGetSubLayerInfo2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer));
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetSubLayerInfo3(const char* key, PluginHandle handle, int32_t layer,
                                                       int32_t subLayer, char*, int32_t*, int32_t*, int32_t*,
                                                       int32_t*, int32_t*, int32_t*, int32_t*, int32_t*)
{
    Log("LoaderPluginGetSubLayerInfo3 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer));
    return 0;
}

// Fills a whole layer with the script's colour, one 32-bit value per pixel. The caller's buffer
// must hold loaderWidth * loaderHeight values: 4 by 3 writes 12.
static PluginBool Pixels(const char* name, const char* key, PluginHandle handle, int32_t layer, int32_t subLayer,
                         uint32_t* pixels)
{
    Log(std::string(name) + " " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer));
    if (!handle || !pixels) return 0;
    // The size is read from the script now, not remembered from Prepare. Changing it after the
    // host has asked for the size changes how much is written here.
    const int32_t n = script.loaderWidth * script.loaderHeight;
    for (int32_t i = 0; i < n; ++i) pixels[i] = script.colour;
    return 1;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel(const char* key, PluginHandle handle, int32_t layer,
                                                    uint32_t* pixels)
{
    // The older export knows no sub-layers and passes -1, so layer 0 is logged as "0.-1".
    return Pixels("LoaderPluginGetLayerPixel", key, handle, layer, -1, pixels);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel2(const char* key, PluginHandle handle, int32_t layer,
                                                     int32_t subLayer, uint32_t* pixels)
{
    return Pixels("LoaderPluginGetLayerPixel2", key, handle, layer, subLayer, pixels);
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathCp(const char* key, PluginHandle handle, int32_t, int32_t, int32_t,
                                                PathPointInfo*)
{
    Log("LoaderPluginGetPathCp " + K(key) + " h=" + Id(handle));
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetPathFill(const char* key, PluginHandle handle, int32_t, int32_t,
                                                  PathFillInfo*)
{
    Log("LoaderPluginGetPathFill " + K(key) + " h=" + Id(handle));
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginDispose(const char* key, PluginHandle handle)
{
    Log("LoaderPluginDispose " + K(key) + " h=" + Id(handle));
    // Answers 1 for a null handle too; whether a dispose was right has to be seen from the log.
    return 1;
}

// Shared by both versions. The line shows layer mode, alpha and threshold as the host passed them
// in, with -99 for a null pointer. The sidecar part appears only when a text is given.
static PluginHandle SaverPrepare(const char* name, const char* key, const char* path, int32_t* layerMode,
                                 int32_t* keepAlpha, int32_t* alphaThreshold, int32_t* cancelled, PluginHandle batch,
                                 const char* sidecar)
{
    PluginHandle h = NewHandle(cancelled);
    std::string line = std::string(name) + " " + K(key) + " " + (path ? path : "") + " mode=" +
                       std::to_string(layerMode ? *layerMode : -99) + " alpha=" +
                       std::to_string(keepAlpha ? *keepAlpha : -99) + " threshold=" +
                       std::to_string(alphaThreshold ? *alphaThreshold : -99) + " batch=" + Id(batch);
    if (sidecar) line += std::string(" sidecar=") + sidecar;
    Log(line + " h=" + Id(h));
    // Done after logging, so the log keeps the host's own value. An answer of 99 leaves the mode
    // alone, and so does a Prepare that gave no handle.
    if (h && layerMode && script.layerModeAnswer != 99) *layerMode = script.layerModeAnswer;
    return h;
}

PluginHandle TQ_PLUGIN_CALL SaverPluginPrepare(const char* key, const char* path, int32_t* layerMode,
                                               int32_t* keepAlpha, int32_t* alphaThreshold, PluginWindow,
                                               int32_t* cancelled, PluginHandle batch)
{
    return SaverPrepare("SaverPluginPrepare", key, path, layerMode, keepAlpha, alphaThreshold, cancelled, batch,
                        nullptr);
}

PluginHandle TQ_PLUGIN_CALL SaverPluginPrepare2(const char* key, const char* path, int32_t* layerMode,
                                                int32_t* keepAlpha, int32_t* alphaThreshold, PluginWindow,
                                                int32_t* cancelled, PluginHandle batch, const char* sidecarText)
{
    // A null sidecar text becomes "(null)", so a line of this version always has its sidecar part
    // and can't be mistaken for one of the older export.
    return SaverPrepare("SaverPluginPrepare2", key, path, layerMode, keepAlpha, alphaThreshold, cancelled, batch,
                        sidecarText ? sidecarText : "(null)");
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetInfo(const char* key, PluginHandle handle, int32_t width, int32_t height,
                                             int32_t layerCount, uint32_t)
{
    Log("SaverPluginSetInfo " + K(key) + " h=" + Id(handle) + " " + std::to_string(width) + "x" +
        std::to_string(height) + " " + std::to_string(layerCount));
    // The saver's Set exports all answer this way: they succeed with any handle and fail without
    // one, and the data they get is at most logged.
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetInfo2(const char* key, PluginHandle handle, int32_t width, int32_t height,
                                              int32_t layerCount, uint32_t, int32_t pathBrushCount)
{
    Log("SaverPluginSetInfo2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(width) + "x" +
        std::to_string(height) + " " + std::to_string(layerCount) + " brushes=" + std::to_string(pathBrushCount));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetPathBrush(const char* key, PluginHandle handle, int32_t index,
                                                  const PathBrushInfo*)
{
    Log("SaverPluginSetPathBrush " + K(key) + " h=" + Id(handle) + " " + std::to_string(index));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                  const char* name, int32_t, int32_t opacity, int32_t, int32_t,
                                                  int32_t)
{
    Log("SaverPluginSetLayerInfo " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + " " +
        (name ? name : "") + " " + std::to_string(opacity));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                   const char* name, int32_t, int32_t opacity, int32_t, int32_t,
                                                   int32_t, int32_t groupId, int32_t subLayerCount)
{
    Log("SaverPluginSetLayerInfo2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + " " +
        (name ? name : "") + " " + std::to_string(opacity) + " group=" + std::to_string(groupId) +
        " subs=" + std::to_string(subLayerCount));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo(const char* key, PluginHandle handle, int32_t layer,
                                                     int32_t subLayer, const char*, int32_t, int32_t, int32_t,
                                                     int32_t, int32_t, int32_t)
{
    Log("SaverPluginSetSubLayerInfo " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo2(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, const char*, int32_t, int32_t, int32_t,
                                                      int32_t, int32_t, int32_t, int32_t pointCount)
{
    Log("SaverPluginSetSubLayerInfo2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer) + " points=" + std::to_string(pointCount));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetSubLayerInfo3(const char* key, PluginHandle handle, int32_t layer,
                                                      int32_t subLayer, const char*, int32_t, int32_t, int32_t,
                                                      int32_t, int32_t, int32_t, int32_t pointCount,
                                                      int32_t* wantPixels)
{
    Log("SaverPluginSetSubLayerInfo3 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer) + " points=" + std::to_string(pointCount));
    // Set to 1 for every sub-layer, even with a null handle. Only this version has such an output.
    if (wantPixels) *wantPixels = 1;
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerPixel(const char* key, PluginHandle handle, int32_t layer,
                                                   const uint32_t* pixels)
{
    // Records whether pixels came, not what they hold.
    Log("SaverPluginSetLayerPixel " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) +
        (pixels ? " px" : " null"));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerPixel2(const char* key, PluginHandle handle, int32_t layer,
                                                    int32_t subLayer, const uint32_t* pixels)
{
    Log("SaverPluginSetLayerPixel2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(layer) + "." +
        std::to_string(subLayer) + (pixels ? " px" : " null"));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetPathCp(const char* key, PluginHandle handle, int32_t, int32_t, int32_t,
                                               const PathPointInfo*)
{
    Log("SaverPluginSetPathCp " + K(key) + " h=" + Id(handle));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetPathFill(const char* key, PluginHandle handle, int32_t, int32_t,
                                                 const PathFillInfo*)
{
    Log("SaverPluginSetPathFill " + K(key) + " h=" + Id(handle));
    return handle != nullptr;
}

PluginBool TQ_PLUGIN_CALL SaverPluginDispose(const char* key, PluginHandle handle, int32_t commit)
{
    Log("SaverPluginDispose " + K(key) + " h=" + Id(handle) + " commit=" + std::to_string(commit));
    // Without a handle only a dispose with commit 0 succeeds; asking to commit a save that was
    // never prepared gives 0.
    return handle != nullptr || commit == 0;
}

PluginHandle TQ_PLUGIN_CALL SaverPluginBatchPrepare(const char* key, PluginWindow, int32_t* cancelled)
{
    PluginHandle h = NewHandle(cancelled);
    Log("SaverPluginBatchPrepare " + K(key) + " h=" + Id(h));
    return h;
}

PluginBool TQ_PLUGIN_CALL SaverPluginBatchDispose(const char* key, PluginHandle batch)
{
    // Batch handles come from the same counter as the others, so a batch prepared first is h=1 and
    // the Prepare that uses it logs batch=1 with h=2.
    Log("SaverPluginBatchDispose " + K(key) + " h=" + Id(batch));
    return 1;
}

// ---- image plug-ins ---------------------------------------------------------------------

int32_t TQ_PLUGIN_CALL ImagePluginGetPhase(const char* key)
{
    Log("ImagePluginGetPhase " + K(key));
    // The keys give counts inside and just outside the range of 1 to 10 that the host takes: 0 and
    // 11 are refused, 10 is still allowed. They are compared whole, not by parts as in the two
    // exports below, and any other key has one phase.
    if (!key) return 0;
    if (strcmp(key, "phase0") == 0) return 0;
    if (strcmp(key, "phase2") == 0) return 2;
    if (strcmp(key, "phase10") == 0) return 10;
    if (strcmp(key, "phase11") == 0) return 11;
    return 1;
}

PluginBool TQ_PLUGIN_CALL ImagePluginIsSizeChange(const char* key)
{
    Log("ImagePluginIsSizeChange " + K(key));
    return Holds(key, "fixed") ? 0 : 1;
}

PluginBool TQ_PLUGIN_CALL ImagePluginIsBatchEnable(const char* key)
{
    Log("ImagePluginIsBatchEnable " + K(key));
    return Holds(key, "nobatch") ? 0 : 1;
}

PluginHandle TQ_PLUGIN_CALL ImagePluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                               int32_t currentLayer, PluginWindow, int32_t* cancelled,
                                               PluginHandle batch)
{
    PluginHandle h = NewHandle(cancelled);
    // Kept even when no handle was given. Each later Prepare of an image plug-in or filter
    // replaces it.
    canvasWidth = width;
    canvasHeight = height;
    Log("ImagePluginPrepare " + K(key) + " " + std::to_string(width) + "x" + std::to_string(height) + " layers=" +
        std::to_string(layerCount) + " current=" + std::to_string(currentLayer) + " batch=" + Id(batch) +
        " h=" + Id(h));
    return h;
}

PluginHandle TQ_PLUGIN_CALL ImagePluginPrepare2(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t currentLayer, int32_t currentSubLayer, uint32_t activeColour,
                                                uint32_t otherColour, int32_t flag, PluginWindow,
                                                int32_t* cancelled, PluginHandle batch)
{
    PluginHandle h = NewHandle(cancelled);
    canvasWidth = width;
    canvasHeight = height;
    // Two groups of eight hex digits, the comma and the terminator need 18 bytes.
    char colours[40];
    snprintf(colours, sizeof(colours), "%08X,%08X", activeColour, otherColour);
    Log("ImagePluginPrepare2 " + K(key) + " " + std::to_string(width) + "x" + std::to_string(height) + " layers=" +
        std::to_string(layerCount) + " current=" + std::to_string(currentLayer) + "." +
        std::to_string(currentSubLayer) + " colours=" + colours + " flag=" + std::to_string(flag) +
        " batch=" + Id(batch) + " h=" + Id(h));
    return h;
}

int32_t TQ_PLUGIN_CALL ImagePluginDialog(const char* key, PluginHandle handle, ImageApplyCallback apply)
{
    Log("ImagePluginDialog " + K(key) + " h=" + Id(handle));
    // Stored before the applies run, so the callback is known even while the dialog is still open.
    lastApply = apply;
    for (int32_t i = 0; i < script.dialogApplies; ++i) {
        // The host may call other exports of this library from inside apply. Their lines then
        // stand between the dialog's line and this "apply=" line, which is written once the
        // callback has returned. A missing callback counts as 0.
        const PluginBool ok = apply ? apply() : 0;
        Log(std::string("apply=") + (ok ? "1" : "0"));
    }
    return script.dialogResult;
}

int32_t TQ_PLUGIN_CALL ImagePluginPhase(const char* key, PluginHandle handle, int32_t phase, int32_t* width,
                                        int32_t* height, const struct TQColor64*, const uint8_t* mask,
                                        const int32_t* bounds)
{
    // Width and height are only read: the size stays as the host passed it, and a null pointer
    // shows as -1. Mask and bounds are logged as present or not.
    Log("ImagePluginPhase " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(width ? *width : -1) + "x" + std::to_string(height ? *height : -1) +
        (mask ? " mask" : " nomask") + (bounds ? " bounds" : " nobounds"));
    return script.phaseResult;
}

int32_t TQ_PLUGIN_CALL ImagePluginPhase2(const char* key, PluginHandle handle, int32_t phase, int32_t* width,
                                         int32_t* height, const struct TQColor64*, const uint8_t* mask,
                                         const int32_t* bounds, int32_t* readOnly)
{
    Log("ImagePluginPhase2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(width ? *width : -1) + "x" + std::to_string(height ? *height : -1) +
        (mask ? " mask" : " nomask") + (bounds ? " bounds" : " nobounds") +
        " readOnly=" + std::to_string(readOnly ? *readOnly : -1));
    return script.phaseResult;
}

PluginBool TQ_PLUGIN_CALL ImagePluginExecute(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                             int32_t, struct TQColor64* destination, int32_t* resultRect,
                                             const struct TQColor64*, const int32_t* sourceBounds, int32_t,
                                             int32_t*)
{
    Log("ImagePluginExecute " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer));
    // Paints before the result is chosen, so a script with executeResult 0 reports failure over
    // pixels that are already changed. That lets a test check what the host does with them.
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    return script.executeResult ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginExecute2(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t, struct TQColor64* destination, int32_t* resultRect,
                                              const struct TQColor64*, const int32_t* sourceBounds, int32_t,
                                              int32_t*, int32_t*)
{
    Log("ImagePluginExecute2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer));
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    return script.executeResult ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginExecute3(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t subLayer, int32_t, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64*,
                                              const int32_t* sourceBounds, int32_t, int32_t*, int32_t*)
{
    Log("ImagePluginExecute3 " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer) + "." + std::to_string(subLayer));
    // The sub-layer goes to the log only; the painting is the same as for a whole layer.
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    return script.executeResult ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginExecute4(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                              int32_t subLayer, int32_t, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64*,
                                              const int32_t* sourceBounds, int32_t vectorContent,
                                              int32_t* layerAction, int32_t*, int32_t*, int32_t*, int32_t*,
                                              char* name)
{
    // The name is logged as it comes in and is not changed.
    Log("ImagePluginExecute4 " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer) + "." + std::to_string(subLayer) + " vector=" + std::to_string(vectorContent) +
        " name=" + (name ? name : "(null)"));
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    // Written whatever the result, so a test can combine any layer action with a failing Execute.
    if (layerAction) *layerAction = script.layerAction;
    return script.executeResult ? 1 : 0;
}

void TQ_PLUGIN_CALL ImagePluginAdjustScale(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                           double* scaleX, double* scaleY)
{
    Log("ImagePluginAdjustScale " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer));
    // Overwrites the factors instead of multiplying them. The two differ, so swapped axes would
    // show in a test.
    if (scaleX) *scaleX = 2.0;
    if (scaleY) *scaleY = 3.0;
}

PluginBool TQ_PLUGIN_CALL ImagePluginAdjustLocate(const char* key, PluginHandle handle, int32_t phase, int32_t layer,
                                                  double* x, double* y)
{
    Log("ImagePluginAdjustLocate " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer));
    // Moves the point relative to where it was: (10, 20) becomes (11, 21). Two calls for one point
    // would move it by 2, so a repeated call shows in the result.
    if (x) *x += 1.0;
    if (y) *y += 1.0;
    return 1;
}

PluginBool TQ_PLUGIN_CALL ImagePluginAdjustLocate2(const char* key, PluginHandle handle, int32_t phase,
                                                   int32_t layer, int32_t subLayer, double* x, double* y)
{
    Log("ImagePluginAdjustLocate2 " + K(key) + " h=" + Id(handle) + " " + std::to_string(phase) + " " +
        std::to_string(layer) + "." + std::to_string(subLayer));
    if (x) *x += 1.0;
    if (y) *y += 1.0;
    return 1;
}

PluginBool TQ_PLUGIN_CALL ImagePluginDispose(const char* key, PluginHandle handle)
{
    Log("ImagePluginDispose " + K(key) + " h=" + Id(handle));
    return 1;
}

PluginHandle TQ_PLUGIN_CALL ImagePluginBatchPrepare(const char* key, PluginWindow, int32_t* cancelled)
{
    PluginHandle h = NewHandle(cancelled);
    Log("ImagePluginBatchPrepare " + K(key) + " h=" + Id(h));
    return h;
}

PluginBool TQ_PLUGIN_CALL ImagePluginBatchDispose(const char* key, PluginHandle batch)
{
    Log("ImagePluginBatchDispose " + K(key) + " h=" + Id(batch));
    return 1;
}

// ---- filter plug-ins ----------------------------------------------------------------------

PluginHandle TQ_PLUGIN_CALL FilterPluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t length, const void* bytes, PluginWindow, int32_t* cancelled,
                                                PluginHandle batch)
{
    PluginHandle h = NewHandle(cancelled);
    canvasWidth = width;
    canvasHeight = height;
    settingsLength = length;
    // The string serves as a byte buffer and takes an explicit length, so zero bytes inside the
    // settings are kept. Null bytes or a length of zero or less leave it empty.
    settings.assign(static_cast<const char*>(bytes ? bytes : ""), bytes && length > 0 ? static_cast<size_t>(length) : 0);
    // A "+" after the length says that a pointer came with it: "settings=8+" is a block of 8
    // bytes, while "settings=0" is a call without one.
    Log("FilterPluginPrepare " + K(key) + " " + std::to_string(width) + "x" + std::to_string(height) + " layers=" +
        std::to_string(layerCount) + " settings=" + std::to_string(length) + (bytes ? "+" : "") +
        " batch=" + Id(batch) + " h=" + Id(h));
    return h;
}

int32_t TQ_PLUGIN_CALL FilterPluginDialog(const char* key, PluginHandle handle, FilterApplyCallback apply,
                                          FilterRecordCallback record)
{
    Log("FilterPluginDialog " + K(key) + " h=" + Id(handle));
    lastApply = apply;
    lastRecord = record;
    // A negative length means the dialog records nothing and no "record=" line appears. Zero still
    // calls the host, with an empty block.
    if (script.storeLength >= 0) {
        // Lives on the stack and is gone when the dialog returns, so the host has to copy what it
        // wants to keep.
        const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        const PluginBool stored = record ? record(script.storeLength, block) : 0;
        Log(std::string("record=") + (stored ? "1" : "0"));
    }
    // The applies come after the recording, so the host already has the new settings when the
    // first apply runs.
    for (int32_t i = 0; i < script.dialogApplies; ++i) {
        const PluginBool ok = apply ? apply() : 0;
        Log(std::string("apply=") + (ok ? "1" : "0"));
    }
    return script.dialogResult;
}

PluginBool TQ_PLUGIN_CALL FilterPluginExecute(const char* key, PluginHandle handle, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64*,
                                              const int32_t* sourceBounds, const struct TQColor64* canvas,
                                              int32_t*, int32_t* targetIndex)
{
    // The target index is logged as the host set it, or -99 for a null pointer, and is not
    // changed.
    Log("FilterPluginExecute " + K(key) + " h=" + Id(handle) + (canvas ? " canvas" : " nocanvas") + " target=" +
        std::to_string(targetIndex ? *targetIndex : -99));
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    return script.executeResult ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginExecute2(const char* key, PluginHandle handle, struct TQColor64* destination,
                                               int32_t* resultRect, const struct TQColor64*,
                                               const int32_t* sourceBounds, const struct TQColor64* canvas,
                                               int32_t*, int32_t* targetIndex, int32_t* asNewDocument,
                                               int32_t vectorContent)
{
    Log("FilterPluginExecute2 " + K(key) + " h=" + Id(handle) + (canvas ? " canvas" : " nocanvas") + " target=" +
        std::to_string(targetIndex ? *targetIndex : -99) + " vector=" + std::to_string(vectorContent));
    Paint(destination, resultRect, sourceBounds, canvasWidth, canvasHeight);
    // Written whether or not the Execute succeeds, as with the layer action of the image plug-ins.
    if (asNewDocument) *asNewDocument = script.newDocument;
    return script.executeResult ? 1 : 0;
}

void TQ_PLUGIN_CALL FilterPluginAdjustScale(const char* key, PluginHandle handle, double* scaleX, double* scaleY)
{
    Log("FilterPluginAdjustScale " + K(key) + " h=" + Id(handle));
    // Both factors are 2 here, where the image plug-in gives 2 and 3.
    if (scaleX) *scaleX = 2.0;
    if (scaleY) *scaleY = 2.0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginAdjustLocate(const char* key, PluginHandle handle, double* x, double* y)
{
    Log("FilterPluginAdjustLocate " + K(key) + " h=" + Id(handle));
    if (x) *x += 1.0;
    if (y) *y += 1.0;
    return 1;
}

PluginBool TQ_PLUGIN_CALL FilterPluginDispose(const char* key, PluginHandle handle)
{
    Log("FilterPluginDispose " + K(key) + " h=" + Id(handle));
    return 1;
}

PluginHandle TQ_PLUGIN_CALL FilterPluginBatchPrepare(const char* key, PluginWindow, int32_t* cancelled)
{
    PluginHandle h = NewHandle(cancelled);
    Log("FilterPluginBatchPrepare " + K(key) + " h=" + Id(h));
    return h;
}

PluginBool TQ_PLUGIN_CALL FilterPluginBatchDispose(const char* key, PluginHandle batch)
{
    Log("FilterPluginBatchDispose " + K(key) + " h=" + Id(batch));
    return 1;
}

} // extern "C"

// ---- the tests' module loader view ----------------------------------------------------------

void* FindScriptedPluginExport(const char* name)
{
// Takes name and address from the same word, so an entry can't pair a name with another function.
// The cast to void* gives the form in which a module loader hands out exports.
#define TQ_SCRIPTED_EXPORT(f) {#f, reinterpret_cast<void*>(&f)}
    // A new export needs an entry here as well as in the .def files: ScriptedModuleLoader asks
    // this table only for names that the module's .def lists, and a name not found here comes back
    // as null.
    static const struct {
        const char* name;
        void* function;
    } kExports[] = {
        TQ_SCRIPTED_EXPORT(ScriptedPluginScriptOf),     TQ_SCRIPTED_EXPORT(ScriptedPluginReset),
        TQ_SCRIPTED_EXPORT(ScriptedPluginLog),          TQ_SCRIPTED_EXPORT(ScriptedPluginTable),
        TQ_SCRIPTED_EXPORT(ScriptedPluginSettings),     TQ_SCRIPTED_EXPORT(ScriptedPluginApplyAgain),
        TQ_SCRIPTED_EXPORT(ScriptedPluginRecordAgain),  TQ_SCRIPTED_EXPORT(PluginGetName),
        TQ_SCRIPTED_EXPORT(PluginGetUtility),           TQ_SCRIPTED_EXPORT(FilePluginGetExt),
        TQ_SCRIPTED_EXPORT(LoaderPluginPrepare),        TQ_SCRIPTED_EXPORT(LoaderPluginPrepareMemory),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetInfo),        TQ_SCRIPTED_EXPORT(LoaderPluginGetInfo2),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetPathBrush),   TQ_SCRIPTED_EXPORT(LoaderPluginGetLayerInfo),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetLayerInfo2),  TQ_SCRIPTED_EXPORT(LoaderPluginGetSubLayerInfo),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetSubLayerInfo2), TQ_SCRIPTED_EXPORT(LoaderPluginGetSubLayerInfo3),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetLayerPixel),  TQ_SCRIPTED_EXPORT(LoaderPluginGetLayerPixel2),
        TQ_SCRIPTED_EXPORT(LoaderPluginGetPathCp),      TQ_SCRIPTED_EXPORT(LoaderPluginGetPathFill),
        TQ_SCRIPTED_EXPORT(LoaderPluginDispose),        TQ_SCRIPTED_EXPORT(SaverPluginPrepare),
        TQ_SCRIPTED_EXPORT(SaverPluginPrepare2),        TQ_SCRIPTED_EXPORT(SaverPluginSetInfo),
        TQ_SCRIPTED_EXPORT(SaverPluginSetInfo2),        TQ_SCRIPTED_EXPORT(SaverPluginSetPathBrush),
        TQ_SCRIPTED_EXPORT(SaverPluginSetLayerInfo),    TQ_SCRIPTED_EXPORT(SaverPluginSetLayerInfo2),
        TQ_SCRIPTED_EXPORT(SaverPluginSetSubLayerInfo), TQ_SCRIPTED_EXPORT(SaverPluginSetSubLayerInfo2),
        TQ_SCRIPTED_EXPORT(SaverPluginSetSubLayerInfo3), TQ_SCRIPTED_EXPORT(SaverPluginSetLayerPixel),
        TQ_SCRIPTED_EXPORT(SaverPluginSetLayerPixel2),  TQ_SCRIPTED_EXPORT(SaverPluginSetPathCp),
        TQ_SCRIPTED_EXPORT(SaverPluginSetPathFill),     TQ_SCRIPTED_EXPORT(SaverPluginDispose),
        TQ_SCRIPTED_EXPORT(SaverPluginBatchPrepare),    TQ_SCRIPTED_EXPORT(SaverPluginBatchDispose),
        TQ_SCRIPTED_EXPORT(ImagePluginGetPhase),        TQ_SCRIPTED_EXPORT(ImagePluginIsSizeChange),
        TQ_SCRIPTED_EXPORT(ImagePluginIsBatchEnable),   TQ_SCRIPTED_EXPORT(ImagePluginPrepare),
        TQ_SCRIPTED_EXPORT(ImagePluginPrepare2),        TQ_SCRIPTED_EXPORT(ImagePluginDialog),
        TQ_SCRIPTED_EXPORT(ImagePluginPhase),           TQ_SCRIPTED_EXPORT(ImagePluginPhase2),
        TQ_SCRIPTED_EXPORT(ImagePluginExecute),         TQ_SCRIPTED_EXPORT(ImagePluginExecute2),
        TQ_SCRIPTED_EXPORT(ImagePluginExecute3),        TQ_SCRIPTED_EXPORT(ImagePluginExecute4),
        TQ_SCRIPTED_EXPORT(ImagePluginAdjustScale),     TQ_SCRIPTED_EXPORT(ImagePluginAdjustLocate),
        TQ_SCRIPTED_EXPORT(ImagePluginAdjustLocate2),   TQ_SCRIPTED_EXPORT(ImagePluginDispose),
        TQ_SCRIPTED_EXPORT(ImagePluginBatchPrepare),    TQ_SCRIPTED_EXPORT(ImagePluginBatchDispose),
        TQ_SCRIPTED_EXPORT(FilterPluginPrepare),        TQ_SCRIPTED_EXPORT(FilterPluginDialog),
        TQ_SCRIPTED_EXPORT(FilterPluginExecute),        TQ_SCRIPTED_EXPORT(FilterPluginExecute2),
        TQ_SCRIPTED_EXPORT(FilterPluginAdjustScale),    TQ_SCRIPTED_EXPORT(FilterPluginAdjustLocate),
        TQ_SCRIPTED_EXPORT(FilterPluginDispose),        TQ_SCRIPTED_EXPORT(FilterPluginBatchPrepare),
        TQ_SCRIPTED_EXPORT(FilterPluginBatchDispose),
    };
#undef TQ_SCRIPTED_EXPORT
    for (const auto& e : kExports) {
        // The whole name must match, including case, so "ImagePluginExecute" does not find
        // "ImagePluginExecute2". The name must not be null.
        if (strcmp(e.name, name) == 0) return e.function;
    }
    return nullptr;
}
