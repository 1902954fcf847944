// Pen tablet input: loading the driver library, the context, and packets
// turned into pen events.
#include "win32/TQWin32Tablet.h"

#include <math.h>
#include <string.h>

#include "core/TQLog.h"

namespace {

// Connects a window to the Wintab driver and turns the driver's packets into pen events in screen
// coordinates. Load gets the library, binds its functions, works out the coordinate ranges, hooks
// the owner and opens a context; when a step after the library load fails, Unload takes back what
// was done. From then on WT_PACKET comes through TabletHook to HandleMessage, and ReadPackets
// compares each packet with the previous one to find presses, moves and releases. MakeSample
// divides by the extents that Load has checked, so packets are read only while a context is open.
TQWin32Tablet::LibraryLoader libraryLoader = nullptr;
void* libraryLoaderContext = nullptr;
bool loadingEnabled = true;

// The hook in the owner's dispatch.
int32_t TabletHook(void* context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!context) return -1;
    return static_cast<TQWin32Tablet*>(context)->HandleMessage(hwnd, message, wParam, lParam);
}

// Negates in 64 bits because the magnitude of INT32_MIN does not fit an int32: -2147483648 becomes
// 2147483648 and is held to 2147483647, while -5000 simply gives 5000.
int32_t AbsoluteExtent(int32_t value)
{
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// floor, held to the int32 range (a driver's coordinates are outside input).
int32_t FloorToInt32(float value)
{
    // Rounds down rather than towards zero, so positions left of or above the screen origin stay
    // even: -0.5 gives -1, where a plain cast would give 0.
    const double floored = floor(static_cast<double>(value));
    // The negated comparison also catches NaN, which fails every ordered comparison; it ends as
    // INT32_MIN instead of reaching a cast with an undefined result.
    if (!(floored >= -2147483648.0)) return INT32_MIN;
    if (floored > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(floored);
}

// The application name as the context name: at most 39 bytes and the
// terminating zero, never ending in half of a double-byte character.
void CopyContextName(char* target, const TQString& name)
{
    memset(target, 0, 40);
    const char* text = name.GetData();
    const int32_t length = name.GetLength();
    int32_t used = 0;
    while (used < length && text[used] != 0) {
        // A lead byte takes its trail byte along, but only when there is one inside the name, so
        // the copy never reads past its length.
        const int32_t width = (IsShiftJisLeadByte(static_cast<uint8_t>(text[used])) && used + 1 < length) ? 2 : 1;
        // With 38 bytes used, a double-byte character would need 40 and is left out whole; a
        // single byte still fits as the 39th. The memset has already supplied the terminating
        // zero.
        if (used + width > 39) break;
        memcpy(target + used, text + used, static_cast<size_t>(width));
        used += width;
    }
}

} // namespace

TQWin32Tablet::TQWin32Tablet()
    : libraryFound(false),
      library(nullptr),
      context(nullptr),
      wtOpen(nullptr),
      wtClose(nullptr),
      wtInfo(nullptr),
      wtOverlap(nullptr),
      wtPacket(nullptr),
      wtPacketsGet(nullptr),
      wtQueueSizeSet(nullptr),
      owner(nullptr),
      maxPressure(0),
      input{0, 0, 0, 0},
      output{0, 0, 0, 0},
      system{0, 0, 0, 0},
      inputExtentX(0),
      inputExtentY(0),
      outputExtentX(0),
      outputExtentY(0),
      offsetX(0),
      offsetY(0),
      currentPacket{0, 0, 0, 0, 0},
      previousPacket{0, 0, 0, 0, 0},
      packetCapacity(32),
      packetBuffer(nullptr),
      capturingWindow(nullptr),
      capturingHandle(nullptr)
{
    // GMEM_FIXED makes the returned handle the pointer itself. A failed allocation leaves null
    // here, and Load refuses to connect without the buffer.
    packetBuffer = static_cast<TQWin32TabletPacket*>(
        GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(packetCapacity) * sizeof(TQWin32TabletPacket)));
}

TQWin32Tablet::~TQWin32Tablet()
{
    Unload();
    if (packetBuffer) GlobalFree(packetBuffer);
    packetBuffer = nullptr;
}

// ---------------------------------------------------------------------------
// Seams
// ---------------------------------------------------------------------------

void TQWin32Tablet::SetLibraryLoader(LibraryLoader loader, void* loaderContext)
{
    // The tablet takes over the module a loader returns: Unload releases it with FreeLibrary, so
    // the loader must hand out a reference of its own. A change affects the next Load, not a
    // library already loaded.
    libraryLoader = loader;
    libraryLoaderContext = loaderContext;
}

void TQWin32Tablet::SetLoadingEnabled(bool enabled)
{
    loadingEnabled = enabled;
}

bool TQWin32Tablet::IsLoadingEnabled()
{
    if (!loadingEnabled) return false;
    char value[8] = {};
    const DWORD length = GetEnvironmentVariableA("TQ_NO_TABLET", value, sizeof(value));
    // A length of 0 means there is no value to read. A value too long for the buffer returns the
    // size it needs, which is not 1, so it switches loading off just as "1" or "00" does.
    if (length == 0) return true;
    return length == 1 && value[0] == '0';
}

HMODULE TQWin32Tablet::LoadSystemLibrary()
{
    // The driver installs the library in the system folder. Loading it by
    // its full path keeps a planted wintab32.dll in the program's or the
    // current folder from being run; the library's own dependencies are
    // looked for beside it.
    WCHAR path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    // On success the length excludes the terminating zero; a result of MAX_PATH or more means the
    // path did not fit. The longest accepted path leaves room for the file name in the 16 extra
    // characters, and sizeof(kName) copies its terminating zero too.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    static const WCHAR kName[] = TQ_WTEXT("\\wintab32.dll");
    memcpy(path + length, kName, sizeof(kName));
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool TQWin32Tablet::Load(TQWin32Window* ownerWindow)
{
    // A second call keeps the first connection and ignores the window passed in; changing the
    // owner takes an Unload first.
    if (library) return true;
    if (!IsLoadingEnabled()) {
        WriteLog("[TQWin32Tablet::Load]タブレットの読み込みは無効に設定されています。\n");
        return false;
    }
    TQWin32Window* target = ownerWindow ? ownerWindow : TQWin32MainWindow;
    if (!target || !target->handle) {
        WriteLog("[TQWin32Tablet::Load]オーナーウィンドウが指定されてない。\n");
        return false;
    }
    if (!packetBuffer) {
        WriteLog("[TQWin32Tablet::Load]パケットバッファを確保できません。\n");
        return false;
    }

    library = libraryLoader ? libraryLoader(libraryLoaderContext) : LoadSystemLibrary();
    if (!library) {
        WriteLog("[TQWin32Tablet::Load]モジュールの読み込みに失敗。\n");
        return false;
    }
    // Set before the functions are checked and not cleared by Unload, so the caller can tell a
    // driver that fails from one that is absent.
    libraryFound = true;

    wtOpen = reinterpret_cast<WTOpenAFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTOpenA")));
    wtClose = reinterpret_cast<WTCloseFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTClose")));
    wtInfo = reinterpret_cast<WTInfoAFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    wtOverlap = reinterpret_cast<WTOverlapFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTOverlap")));
    wtPacket = reinterpret_cast<WTPacketFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTPacket")));
    wtPacketsGet =
        reinterpret_cast<WTPacketsGetFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTPacketsGet")));
    wtQueueSizeSet =
        reinterpret_cast<WTQueueSizeSetFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTQueueSizeSet")));
    if (!wtOpen || !wtClose || !wtInfo || !wtOverlap || !wtPacket || !wtPacketsGet || !wtQueueSizeSet) {
        WriteLog("[TQWin32Tablet::Load]関数の取得に失敗。\n");
        Unload();
        return false;
    }
    // With category 0 and no buffer, WTInfo only reports whether the tablet services answer; 0
    // means the library is there but no tablet can be used.
    if (wtInfo(0, 0, nullptr) == 0) {
        WriteLog("[TQWin32Tablet::Load]タブレットが無効。\n");
        Unload();
        return false;
    }

    // Zeroed first because the result of wtInfo is not checked: an axis the driver does not fill
    // leaves a maximum of 0, which MakeSample takes as full pressure. A context left unfilled
    // below has zero extents and is refused further down.
    AXIS pressure = {};
    wtInfo(WTI_DEVICES, DVC_NPRESSURE, &pressure);
    maxPressure = pressure.axMax;
    LOGCONTEXTA logContext = {};
    wtInfo(WTI_DEFCONTEXT, 0, &logContext);

    CopyContextName(logContext.lcName, target->applicationName);
    // CXO_MESSAGES makes the driver post WT_PACKET to the owner; without it HandleMessage would
    // never be asked to read.
    logContext.lcOptions |= CXO_SYSTEM | CXO_MESSAGES;
    // The driver writes exactly the selected items into each packet, so this selection and the
    // fields of TQWin32TabletPacket must be changed together.
    logContext.lcPktData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    logContext.lcMoveMask = logContext.lcPktData;
    // Mode 0 asks for absolute values. ReadPackets depends on it: it reads the buttons as a
    // current state and compares positions between packets.
    logContext.lcPktMode = 0;
    // Releases are reported for the same buttons as presses; a stroke can only end when the
    // release arrives.
    logContext.lcBtnUpMask = logContext.lcBtnDnMask;

    input = Area{logContext.lcInOrgX, logContext.lcInOrgY, logContext.lcInExtX, logContext.lcInExtY};
    output = Area{logContext.lcOutOrgX, logContext.lcOutOrgY, logContext.lcOutExtX, logContext.lcOutExtY};
    system = Area{logContext.lcSysOrgX, logContext.lcSysOrgY, logContext.lcSysExtX, logContext.lcSysExtY};
    inputExtentX = AbsoluteExtent(input.extentX);
    inputExtentY = AbsoluteExtent(input.extentY);
    outputExtentX = AbsoluteExtent(output.extentX);
    outputExtentY = AbsoluteExtent(output.extentY);
    offsetX = 0;
    offsetY = 0;
    // The mapping divides by these: a context without an input or an
    // output area maps no pen position.
    if (inputExtentX == 0 || inputExtentY == 0 || outputExtentX == 0 || outputExtentY == 0) {
        WriteLog("[TQWin32Tablet::Load]タブレットの座標範囲が正しくありません。\n");
        Unload();
        return false;
    }

    owner = target;
    // The owner is set and hooked before the context opens, so no packet message is missed. One
    // arriving during wtOpen finds context still null and is passed on. Unload relies on owner to
    // remove the hook if the opening fails.
    owner->hooks.Add(TQWin32WindowProcReg{TabletHook, this});
    context = wtOpen(owner->handle, &logContext, TRUE);
    if (!context) {
        WriteLog("[TQWin32Tablet::Load]タブレットへの接続に失敗。\n");
        Unload();
        return false;
    }
    // Asks for a queue as long as packetBuffer, so that one read can empty it.
    wtQueueSizeSet(context, packetCapacity);
    return true;
}

void TQWin32Tablet::Unload()
{
    // The order matters: the hook goes first so that no message reaches a half-closed tablet, and
    // the context is closed while the library holding wtClose is still loaded. Each step checks
    // its own field, which lets Load call this from any point of failure. The packet buffer stays
    // for a later Load.
    if (owner) owner->RemoveHook(TabletHook, this);
    if (context && wtClose) wtClose(context);
    context = nullptr;
    if (library) FreeLibrary(library);
    library = nullptr;
    wtOpen = nullptr;
    wtClose = nullptr;
    wtInfo = nullptr;
    wtOverlap = nullptr;
    wtPacket = nullptr;
    wtPacketsGet = nullptr;
    wtQueueSizeSet = nullptr;
    owner = nullptr;
    previousPacket = TQWin32TabletPacket{0, 0, 0, 0, 0};
    capturingWindow = nullptr;
    capturingHandle = nullptr;
}

// ---------------------------------------------------------------------------
// Packets
// ---------------------------------------------------------------------------

int32_t TQWin32Tablet::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!context) return -1;
    if (message == WM_ACTIVATE) {
        // The high word of wParam carries the minimized state, so only the low word is compared.
        // The answer stays -1 because the owner needs the activation as well.
        if (LOWORD(wParam) != WA_INACTIVE && wtOverlap) wtOverlap(context, TRUE);
        return -1;
    }
    if (message == WT_PACKET) {
        // Only packets of this tablet's own context are read: the message
        // can be posted to the window by anyone.
        if (reinterpret_cast<HCTX>(lParam) == context) ReadPackets(wParam, context);
        return 0;
    }
    return -1;
}

void TQWin32Tablet::MakeSample(TabletSample* sample) const
{
    const TQWin32TabletPacket& p = currentPacket;
    // Tablet to screen, in float arithmetic on the integer values. Tablet y
    // grows upwards, screen y downwards.
    float cx = static_cast<float>(static_cast<int64_t>(p.x) - input.originX);
    // X is mirrored when input and output run in opposite directions; y below is mirrored when
    // they run the same way, because the screen's y axis is reversed.
    if ((output.extentX < 0) != (input.extentX < 0)) cx = static_cast<float>(outputExtentX) - cx;
    float cy = static_cast<float>(static_cast<int64_t>(p.y) - input.originY);
    if ((output.extentY < 0) == (input.extentY < 0)) cy = static_cast<float>(outputExtentY) - cy;
    const float u = cx * static_cast<float>(inputExtentX) / static_cast<float>(outputExtentX) +
                    static_cast<float>(output.originX);
    const float screenX = static_cast<float>(system.extentX) * u / static_cast<float>(inputExtentX) +
                          static_cast<float>(system.originX);
    const float v = cy * static_cast<float>(inputExtentY) / static_cast<float>(outputExtentY) +
                    static_cast<float>(output.originY);
    const float screenY = static_cast<float>(system.extentY) * v / static_cast<float>(inputExtentY) +
                          static_cast<float>(system.originY);

    // The integer position is floored before the offset is added, while x and y keep the fraction
    // for finer strokes.
    sample->position.x = FloorToInt32(screenX) + offsetX;
    sample->position.y = FloorToInt32(screenY) + offsetY;
    sample->x = static_cast<float>(offsetX) + screenX;
    sample->y = static_cast<float>(offsetY) + screenY;
    // Both taken as unsigned. A driver that reports no maximum gives no
    // pressure data: full pressure.
    const uint32_t maximum = static_cast<uint32_t>(maxPressure);
    if (maximum == 0) {
        sample->pressure = 1.0f;
    } else {
        // A pressure of 512 with a maximum of 1024 gives 0.5; a reading above the maximum is held
        // to 1.
        const float pressure = static_cast<float>(p.normalPressure) / static_cast<float>(maximum);
        sample->pressure = pressure > 1.0f ? 1.0f : pressure;
    }
    sample->shift = GetKeyState(VK_SHIFT) < 0;
    sample->ctrl = GetKeyState(VK_CONTROL) < 0;
    sample->penOtherEnd = p.cursor == 2;
    sample->alt = GetKeyState(VK_MENU) < 0;
}

TQWin32Window* TQWin32Tablet::LiveCapture()
{
    // Asked again before a later event of the same packet, since the handler of the earlier one
    // may have destroyed the window.
    if (!capturingWindow) return nullptr;
    // The window (and with it perhaps its object) may have gone during the
    // stroke: it is used only while its handle still names that object.
    if (!capturingHandle || !IsWindow(capturingHandle) ||
        TQWin32Window::FromHandle(capturingHandle) != capturingWindow) {
        capturingWindow = nullptr;
        capturingHandle = nullptr;
    }
    return capturingWindow;
}

void TQWin32Tablet::ReadPackets(WPARAM, HCTX packetContext)
{
    if (!wtPacketsGet || !packetBuffer || !owner) return;
    int count = wtPacketsGet(packetContext, packetCapacity, packetBuffer);
    // Holds the driver's answer to the buffer: a negative count reads nothing, and one above the
    // capacity cannot run past the end.
    if (count < 0) count = 0;
    if (count > packetCapacity) count = packetCapacity;
    for (int i = 0; i < count; ++i) {
        currentPacket = packetBuffer[i];
        TabletSample sample;
        MakeSample(&sample);
        const bool downNow = (currentPacket.buttons & 1) != 0;
        const bool downBefore = (previousPacket.buttons & 1) != 0;

        // Only the change of button bit 0 starts a stroke: the states 0, 1, 1, 0 give a pen down
        // at the second packet and a pen up at the fourth. A press nobody accepts is not offered
        // again until the pen is lifted.
        if (downNow && !downBefore) {
            const POINT point = {sample.position.x, sample.position.y};
            TQWin32Window* window = owner->WindowFromPoint(&point);
            if (window && window->handle && window->handle == GetFocus()) {
                // Taken before the call, as the handler may destroy the window and its object;
                // LiveCapture then checks this handle rather than the object.
                HWND windowHandle = window->handle;
                if (window->OnTabletEvent(0, sample) != 0) {
                    capturingWindow = window;
                    capturingHandle = windowHandle;
                }
            }
            // A handler may unload the tablet.
            if (!context) return;
        }
        if (LiveCapture()) {
            // A packet can give several events: a press at a new position sends 0 and then 1, a
            // release at a new position 1 and then 2. A change of pressure alone sends no move.
            if (currentPacket.x != previousPacket.x || currentPacket.y != previousPacket.y) {
                capturingWindow->OnTabletEvent(1, sample);
                if (!context) return;
            }
            if (!downNow && downBefore) {
                if (LiveCapture()) capturingWindow->OnTabletEvent(2, sample);
                if (!context) return;
                capturingWindow = nullptr;
                capturingHandle = nullptr;
            }
        }
        previousPacket = currentPacket;
    }
}
