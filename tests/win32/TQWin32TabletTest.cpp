// Tests of the pen tablet: loading and its failures, the context it opens,
// packets turned into down, move and up events (press, move and release
// sequences, the focus gate, pressure, the pen's other end, the mapping
// with offsets), a window that goes during a stroke, and loading the
// driver library from the system folder only. The driver is the tests' own
// fakewintab32.dll, which replays the packets a test queues.
#include <gtest/gtest.h>

#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "TQWin32FrameTestResources.h"
#include "TQWin32MessageSequence.h"
#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "fakewintab/FakeWintab.h"
#include "win32/TQWin32MDIWindow.h"
#include "win32/TQWin32Tablet.h"

using namespace tqwin32test;

namespace {

enum : UINT {
    kPen = WM_APP + 0x720,  // wParam: kind (0 down, 1 move, 2 up), lParam: MAKELPARAM (x, y)
};

// The folder of the test executable, with a trailing backslash.
std::wstring ExecutableFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The tablet's loader seam: the library named by the context, by its path.
HMODULE LoadNamedLibrary(void* context)
{
    return LoadLibraryW(static_cast<const std::wstring*>(context)->c_str());
}

// The identity mapping: screen position = packet position (tablet y grows
// downwards here: output and input y extents of different signs).
LOGCONTEXTA IdentityContext()
{
    LOGCONTEXTA context = {};
    strcpy(context.lcName, "default");
    context.lcOptions = 0x0010;
    context.lcBtnDnMask = 0x3;
    context.lcBtnUpMask = 0x0;
    context.lcInExtX = 10000;
    context.lcInExtY = 10000;
    context.lcOutExtX = 10000;
    context.lcOutExtY = -10000;
    context.lcSysExtX = 10000;
    context.lcSysExtY = 10000;
    return context;
}

FakeWintabConfig DefaultConfig()
{
    FakeWintabConfig config = {};
    config.enabled = 1;
    config.maxPressure = 1023;
    config.defaultContext = IdentityContext();
    return config;
}

// A window the pen can draw on: records its events, may refuse the press
// or destroy its own window on the first move.
class PenTarget : public TQWin32Window {
public:
    explicit PenTarget(MessageLog* messageLog) : TQWin32Window(Instance()), log(messageLog) {}
    ~PenTarget() override
    {
        if (!keepWindow && handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
    }
    int32_t OnTabletEvent(int32_t kind, const TabletSample& sample) override
    {
        log->Add(kPen, kCall, static_cast<WPARAM>(kind),
                 MAKELPARAM(static_cast<uint16_t>(sample.position.x), static_cast<uint16_t>(sample.position.y)));
        samples.push_back(sample);
        if (kind == 1 && destroyOnMove) DestroyWindow(handle);
        return kind == 0 && accept ? 1 : 0;
    }

    MessageLog* log;
    std::vector<TabletSample> samples;
    bool accept = true;
    bool destroyOnMove = false;
    bool keepWindow = false;  // the destructor leaves the window behind
};

// The tablet's owner: a top-level window whose window under the pen is
// whatever target the test sets (so that the mapping can go anywhere).
class PenOwner : public TQWin32Window {
public:
    PenOwner() : TQWin32Window(Instance()) {}
    ~PenOwner() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
    TQWin32Window* WindowFromPoint(const POINT*) override { return target; }

    TQWin32Window* target = nullptr;
};

void CollectLog(const char* message, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

TQWin32TabletPacket Packet(uint32_t buttons, int32_t x, int32_t y, uint32_t pressure = 1023, uint32_t cursor = 1)
{
    return TQWin32TabletPacket{cursor, buttons, x, y, pressure};
}

class TabletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrainQuit();
        libraryPath = ExecutableFolder() + L"fakewintab32.dll";
        partialPath = ExecutableFolder() + L"fakewintab32_partial.dll";
        // Held by the test, so that the library's state outlives the
        // tablet's FreeLibrary.
        fake = LoadLibraryW(libraryPath.c_str());
        ASSERT_NE(nullptr, fake) << "fakewintab32.dll beside the test executable";
        setup = reinterpret_cast<FakeWintabSetupFunction>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeWintabSetup")));
        queue = reinterpret_cast<FakeWintabQueueFunction>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeWintabQueue")));
        getState = reinterpret_cast<FakeWintabGetStateFunction>(
            reinterpret_cast<void*>(GetProcAddress(fake, "FakeWintabGetState")));
        ASSERT_TRUE(setup && queue && getState);
        FakeWintabConfig config = DefaultConfig();
        setup(&config);
        TQWin32Tablet::SetLibraryLoader(LoadNamedLibrary, &libraryPath);
        TQWin32Tablet::SetLoadingEnabled(true);
    }
    void TearDown() override
    {
        TQWin32Tablet::SetLibraryLoader(nullptr, nullptr);
        TQWin32Tablet::SetLoadingEnabled(true);
        TQWin32MainWindow = nullptr;
        if (fake) FreeLibrary(fake);
        DrainQuit();
    }

    // The owner on the screen with a child target that has the focus.
    void MakeWindows(PenOwner& owner, PenTarget& target, const WCHAR* className)
    {
        TQWin32WindowCreateInfo info;
        info.className.Assign(className);
        info.text = "tablet test";
        info.rect = RECT{200, 200, 520, 440};
        ASSERT_TRUE(owner.CreateAndShow(&info));
        TQWin32WindowCreateInfo childInfo;
        childInfo.parent = &owner;
        childInfo.style = WS_CHILD | WS_VISIBLE;
        childInfo.rect = RECT{10, 10, 200, 150};
        ASSERT_TRUE(target.CreateAndShow(&childInfo));
        owner.target = &target;
        // Under load the display reports activations late, and a late report
        // about the previous test's windows can take the focus away again
        // after it was set: set it until it holds on two readings with
        // messages handled between.
        bool seenOnce = false;
        ASSERT_TRUE(PumpUntil(
            [&] {
                const bool there = GetForegroundWindow() == owner.handle && GetFocus() == target.handle;
                if (there && seenOnce) return true;
                seenOnce = there;
                if (!there) {
                    SetForegroundWindow(owner.handle);
                    SetActiveWindow(owner.handle);
                    SetFocus(target.handle);
                }
                return false;
            },
            15000));
    }

    FakeWintabState State()
    {
        FakeWintabState state = {};
        getState(&state);
        return state;
    }

    // Queues the packets (one WT_PACKET per batch) and lets the owner read
    // them all.
    void Deliver(const std::vector<TQWin32TabletPacket>& packets, bool oneBatch)
    {
        if (oneBatch) {
            queue(packets.data(), static_cast<int32_t>(packets.size()), TRUE);
        } else {
            for (const TQWin32TabletPacket& packet : packets) queue(&packet, 1, TRUE);
        }
        ASSERT_TRUE(PumpUntil([this] { return State().waiting == 0; }));
        PumpMessages();
    }

    std::wstring libraryPath;
    std::wstring partialPath;
    HMODULE fake = nullptr;
    FakeWintabSetupFunction setup = nullptr;
    FakeWintabQueueFunction queue = nullptr;
    FakeWintabGetStateFunction getState = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST_F(TabletTest, LoadOpensASystemContextForTheOwner)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletOpen");
    // 40 bytes of Shift-JIS text: the context name keeps 38 (no half
    // character) and its zero.
    owner.applicationName = "てくお２てくお２てくお２てくお２てくお２";
    const int32_t hooksBefore = owner.hooks.GetCount();

    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(&owner));
    EXPECT_TRUE(tablet.libraryFound);
    EXPECT_EQ(&owner, tablet.owner);
    EXPECT_EQ(1023, tablet.maxPressure);
    EXPECT_EQ(hooksBefore + 1, owner.hooks.GetCount());
    FakeWintabState state = State();
    EXPECT_EQ(1u, state.openCount);
    EXPECT_EQ(owner.handle, state.window);
    EXPECT_EQ(32, state.queueSize);
    EXPECT_EQ(std::string("てくお２てくお２てくお２てくお２てくお"), std::string(state.opened.lcName));
    EXPECT_EQ(0x0010u | CXO_SYSTEM | CXO_MESSAGES, state.opened.lcOptions);
    EXPECT_EQ(0x5E0u, state.opened.lcPktData);
    EXPECT_EQ(0x5E0u, state.opened.lcMoveMask);
    EXPECT_EQ(0u, state.opened.lcPktMode);
    EXPECT_EQ(0x3u, state.opened.lcBtnUpMask) << "button up mask = button down mask";
    EXPECT_EQ(0, tablet.offsetX);
    EXPECT_EQ(0, tablet.offsetY);

    // Activation puts the context on top; deactivation does not.
    SendMessageW(owner.handle, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageW(owner.handle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(1u, State().overlapCount);

    // A second Load changes nothing.
    EXPECT_TRUE(tablet.Load(&owner));
    EXPECT_EQ(1u, State().openCount);

    tablet.Unload();
    EXPECT_EQ(1u, State().closeCount);
    EXPECT_EQ(nullptr, State().context);
    EXPECT_EQ(hooksBefore, owner.hooks.GetCount());
    EXPECT_EQ(nullptr, tablet.library);
    EXPECT_EQ(nullptr, tablet.owner);
    EXPECT_TRUE(tablet.libraryFound) << "never cleared";
    tablet.Unload();
    EXPECT_EQ(1u, State().closeCount);
}

TEST_F(TabletTest, LoadWithoutOwnerTakesTheMainWindow)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletMainOwner");
    TQWin32MainWindow = &owner;
    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(nullptr));
    EXPECT_EQ(&owner, tablet.owner);
}

TEST_F(TabletTest, LoadFailuresAreUndoneAndTellWhetherADriverExists)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletFailures");
    const int32_t hooksBefore = owner.hooks.GetCount();

    struct Row {
        const char* name;
        bool noOwner;
        bool disabled;
        const char* environment;  // TQ_NO_TABLET, null: unset
        bool missingLibrary;
        bool partialLibrary;
        bool deviceOff;
        bool openFails;
        int32_t zeroExtent;       // 1..4: in x, in y, out x, out y
        bool libraryFound;
        uint32_t opens;
        const char* log;          // null: no line
    };
    const Row rows[] = {
        {"no owner", true, false, nullptr, false, false, false, false, 0, false, 0,
         "[TQWin32Tablet::Load]オーナーウィンドウが指定されてない。\n"},
        {"switched off", false, true, nullptr, false, false, false, false, 0, false, 0,
         "[TQWin32Tablet::Load]タブレットの読み込みは無効に設定されています。\n"},
        {"switched off by TQ_NO_TABLET", false, false, "1", false, false, false, false, 0, false, 0,
         "[TQWin32Tablet::Load]タブレットの読み込みは無効に設定されています。\n"},
        {"no library", false, false, nullptr, true, false, false, false, 0, false, 0,
         "[TQWin32Tablet::Load]モジュールの読み込みに失敗。\n"},
        {"a function missing", false, false, nullptr, false, true, false, false, 0, true, 0,
         "[TQWin32Tablet::Load]関数の取得に失敗。\n"},
        {"tablet off", false, false, nullptr, false, false, true, false, 0, true, 0,
         "[TQWin32Tablet::Load]タブレットが無効。\n"},
        {"context refused", false, false, nullptr, false, false, false, true, 0, true, 1,
         "[TQWin32Tablet::Load]タブレットへの接続に失敗。\n"},
        {"input x extent 0", false, false, nullptr, false, false, false, false, 1, true, 0,
         "[TQWin32Tablet::Load]タブレットの座標範囲が正しくありません。\n"},
        {"input y extent 0", false, false, nullptr, false, false, false, false, 2, true, 0,
         "[TQWin32Tablet::Load]タブレットの座標範囲が正しくありません。\n"},
        {"output x extent 0", false, false, nullptr, false, false, false, false, 3, true, 0,
         "[TQWin32Tablet::Load]タブレットの座標範囲が正しくありません。\n"},
        {"output y extent 0", false, false, nullptr, false, false, false, false, 4, true, 0,
         "[TQWin32Tablet::Load]タブレットの座標範囲が正しくありません。\n"},
        {"TQ_NO_TABLET=0 loads", false, false, "0", false, false, false, false, 0, true, 1, nullptr},
    };
    const std::wstring missing = ExecutableFolder() + L"no-such-wintab.dll";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWintabConfig config = DefaultConfig();
        config.enabled = row.deviceOff ? 0 : 1;
        config.openFails = row.openFails ? 1 : 0;
        if (row.zeroExtent == 1) config.defaultContext.lcInExtX = 0;
        if (row.zeroExtent == 2) config.defaultContext.lcInExtY = 0;
        if (row.zeroExtent == 3) config.defaultContext.lcOutExtX = 0;
        if (row.zeroExtent == 4) config.defaultContext.lcOutExtY = 0;
        setup(&config);
        TQWin32Tablet::SetLoadingEnabled(!row.disabled);
        SetEnvironmentVariableA("TQ_NO_TABLET", row.environment);
        if (row.missingLibrary) TQWin32Tablet::SetLibraryLoader(LoadNamedLibrary, const_cast<std::wstring*>(&missing));
        if (row.partialLibrary) TQWin32Tablet::SetLibraryLoader(LoadNamedLibrary, &partialPath);

        std::vector<std::string> lines;
        SetLogObserver(CollectLog, &lines);
        TQWin32Tablet tablet;
        const bool loaded = tablet.Load(row.noOwner ? nullptr : &owner);
        SetLogObserver(nullptr, nullptr);
        SetEnvironmentVariableA("TQ_NO_TABLET", nullptr);
        TQWin32Tablet::SetLoadingEnabled(true);
        TQWin32Tablet::SetLibraryLoader(LoadNamedLibrary, &libraryPath);

        EXPECT_EQ(row.log == nullptr, loaded);
        EXPECT_EQ(row.libraryFound, tablet.libraryFound);
        EXPECT_EQ(row.opens, State().openCount);
        if (row.log) {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(row.log, lines[0]);
            // Everything undone.
            EXPECT_EQ(nullptr, tablet.library);
            EXPECT_EQ(nullptr, tablet.context);
            EXPECT_EQ(nullptr, tablet.wtPacketsGet);
            EXPECT_EQ(hooksBefore, owner.hooks.GetCount());
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    EXPECT_EQ(nullptr, GetModuleHandleW(L"fakewintab32_partial.dll")) << "the partial library was freed";
}

// ---------------------------------------------------------------------------
// Packets to events
// ---------------------------------------------------------------------------

TEST_F(TabletTest, PressMoveAndReleaseReachTheFocusedWindowInOrder)
{
    // Hover, press (with a move), move, pressure change only (no move),
    // release after a move, hover again.
    const std::vector<TQWin32TabletPacket> stroke = {
        Packet(0, 100, 50, 0), Packet(1, 101, 50, 1023), Packet(1, 105, 52, 512),
        Packet(1, 105, 52, 700), Packet(0, 106, 53, 0),   Packet(0, 110, 60, 0),
    };
    static const ExpectedMessage events[] = {
        {kPen, kCall | kWParam | kLParam, 0, MAKELPARAM(101, 50)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(101, 50)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(105, 52)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(106, 53)},
        {kPen, kCall | kWParam | kLParam, 2, MAKELPARAM(106, 53)},
    };
    const float pressures[] = {1.0f, 1.0f, 512.0f / 1023.0f, 0.0f, 0.0f};
    for (bool oneBatch : {false, true}) {
        SCOPED_TRACE(oneBatch ? "one batch" : "a message per packet");
        PenOwner owner;
        MessageLog log;
        PenTarget target(&log);
        MakeWindows(owner, target, L"TQTestTabletStroke");
        TQWin32Tablet tablet;
        ASSERT_TRUE(tablet.Load(&owner));
        Deliver(stroke, oneBatch);
        EXPECT_TRUE(MatchSequence(log, events));
        ASSERT_EQ(5u, target.samples.size());
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(pressures[i], target.samples[i].pressure) << i;
            EXPECT_FALSE(target.samples[i].penOtherEnd);
        }
        EXPECT_EQ(nullptr, tablet.capturingWindow);
    }
}

TEST_F(TabletTest, PressesOutsideTheFocusOrRefusedStartNothing)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletGate");
    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(&owner));

    // Over a window without the keyboard focus: nothing, and the stroke's
    // moves and release are dropped even once it has the focus.
    SetFocus(owner.handle);
    Deliver({Packet(1, 20, 20), Packet(1, 25, 20)}, true);
    SetFocus(target.handle);
    Deliver({Packet(1, 30, 20), Packet(0, 35, 20)}, true);
    EXPECT_TRUE(log.entries.empty());

    // A press the window refuses starts nothing either.
    target.accept = false;
    Deliver({Packet(1, 40, 20), Packet(1, 45, 20), Packet(0, 50, 20)}, true);
    static const ExpectedMessage refused[] = {
        {kPen, kCall | kWParam | kLParam, 0, MAKELPARAM(40, 20)},
    };
    EXPECT_TRUE(MatchSequence(log, refused));

    // The next accepted press starts a stroke.
    log.Clear();
    target.accept = true;
    Deliver({Packet(1, 60, 20), Packet(0, 60, 20)}, true);
    static const ExpectedMessage accepted[] = {
        {kPen, kCall | kWParam | kLParam, 0, MAKELPARAM(60, 20)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(60, 20)},
        {kPen, kCall | kWParam | kLParam, 2, MAKELPARAM(60, 20)},
    };
    EXPECT_TRUE(MatchSequence(log, accepted));
}

TEST_F(TabletTest, PressureIsTheShareOfTheMaximum)
{
    struct Row {
        const char* name;
        int32_t maximum;
        bool infoFails;
        uint32_t pressure;
        float expected;
    };
    const Row rows[] = {
        {"full", 1023, false, 1023, 1.0f},
        {"none", 1023, false, 0, 0.0f},
        {"half", 1024, false, 512, 0.5f},
        {"above the maximum", 1023, false, 2046, 1.0f},
        {"maximum taken as unsigned", -1, false, 0x80000000u, 0.5f},
        {"no maximum: no pressure data", 0, false, 0, 1.0f},
        {"no maximum, any packet", 0, false, 400, 1.0f},
        {"no pressure axis", 1023, true, 100, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWintabConfig config = DefaultConfig();
        config.maxPressure = row.maximum;
        config.pressureInfoFails = row.infoFails ? 1 : 0;
        setup(&config);
        PenOwner owner;
        MessageLog log;
        PenTarget target(&log);
        MakeWindows(owner, target, L"TQTestTabletPressure");
        TQWin32Tablet tablet;
        ASSERT_TRUE(tablet.Load(&owner));
        Deliver({Packet(1, 10, 10, row.pressure), Packet(0, 10, 10, row.pressure)}, true);
        ASSERT_EQ(3u, target.samples.size());
        EXPECT_FLOAT_EQ(row.expected, target.samples[0].pressure);
    }
}

TEST_F(TabletTest, OtherEndOfThePenMarksEverySampleOfItsStroke)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletEraser");
    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(&owner));
    Deliver({Packet(1, 10, 10, 500, 2), Packet(1, 12, 10, 500, 2), Packet(0, 14, 10, 0, 2)}, true);
    ASSERT_EQ(5u, target.samples.size());
    for (const TabletSample& sample : target.samples) EXPECT_TRUE(sample.penOtherEnd);
    target.samples.clear();
    Deliver({Packet(1, 10, 10, 500, 1), Packet(0, 12, 10, 0, 1)}, true);
    ASSERT_EQ(4u, target.samples.size());
    for (const TabletSample& sample : target.samples) EXPECT_FALSE(sample.penOtherEnd);
}

TEST_F(TabletTest, PacketsMapToTheScreenWithTheOffsets)
{
    struct Row {
        const char* name;
        int32_t inOrgX, inOrgY, inExtX, inExtY;
        int32_t outOrgX, outOrgY, outExtX, outExtY;
        int32_t sysOrgX, sysOrgY, sysExtX, sysExtY;
        int32_t offsetX, offsetY;
        int32_t packetX, packetY;
        float x, y;
        int32_t positionX, positionY;
    };
    const Row rows[] = {
        {"offsets", 0, 0, 4000, 4000, 0, 0, 4000, -4000, 0, 0, 1000, 1000, 3, -2, 403, 201, 103.75f, 48.25f, 103, 48},
        {"tablet y grows upwards", 0, 0, 4000, 4000, 0, 0, 4000, 4000, 0, 0, 1000, 1000, 0, 0, 403, 201, 100.75f,
         949.75f, 100, 949},
        {"x mirrored", 0, 0, 4000, 4000, 0, 0, -4000, -4000, 0, 0, 1000, 1000, 0, 0, 403, 201, 899.25f, 50.25f, 899,
         50},
        {"origins", 100, 200, 2000, 2000, 10, 20, 2000, -2000, -1280, 0, 2560, 1024, 0, 0, 1100, 700, 12.8f, 266.24f,
         12, 266},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWintabConfig config = DefaultConfig();
        LOGCONTEXTA& c = config.defaultContext;
        c.lcInOrgX = row.inOrgX;
        c.lcInOrgY = row.inOrgY;
        c.lcInExtX = row.inExtX;
        c.lcInExtY = row.inExtY;
        c.lcOutOrgX = row.outOrgX;
        c.lcOutOrgY = row.outOrgY;
        c.lcOutExtX = row.outExtX;
        c.lcOutExtY = row.outExtY;
        c.lcSysOrgX = row.sysOrgX;
        c.lcSysOrgY = row.sysOrgY;
        c.lcSysExtX = row.sysExtX;
        c.lcSysExtY = row.sysExtY;
        setup(&config);
        PenOwner owner;
        MessageLog log;
        PenTarget target(&log);
        MakeWindows(owner, target, L"TQTestTabletMapping");
        TQWin32Tablet tablet;
        ASSERT_TRUE(tablet.Load(&owner));
        tablet.offsetX = row.offsetX;
        tablet.offsetY = row.offsetY;
        Deliver({Packet(1, row.packetX, row.packetY), Packet(0, row.packetX, row.packetY)}, true);
        ASSERT_FALSE(target.samples.empty());
        const TabletSample& sample = target.samples[0];
        EXPECT_NEAR(row.x, sample.x, 1e-3);
        EXPECT_NEAR(row.y, sample.y, 1e-3);
        EXPECT_EQ(row.positionX, sample.position.x);
        EXPECT_EQ(row.positionY, sample.position.y);
    }
}

// ---------------------------------------------------------------------------
// A window that goes during a stroke
// ---------------------------------------------------------------------------

TEST_F(TabletTest, WindowThatGoesDuringAStrokeIsNotUsedAgain)
{
    enum How { kWindowDestroyed, kObjectDeleted, kDestroyedByItsMove };
    struct Row {
        const char* name;
        How how;
    };
    const Row rows[] = {
        {"its window destroyed", kWindowDestroyed},
        {"its object deleted, the window left", kObjectDeleted},
        {"its window destroyed by its own move handler", kDestroyedByItsMove},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PenOwner owner;
        MessageLog log;
        // In a block of its own, so that a deleted object can be wiped: a
        // call through it would then crash the test.
        alignas(PenTarget) unsigned char storage[sizeof(PenTarget)];
        PenTarget* target = new (storage) PenTarget(&log);
        MakeWindows(owner, *target, L"TQTestTabletGone");
        TQWin32Tablet tablet;
        ASSERT_TRUE(tablet.Load(&owner));
        Deliver({Packet(1, 10, 10)}, true);
        ASSERT_EQ(target, tablet.capturingWindow);
        target->destroyOnMove = row.how == kDestroyedByItsMove;
        const size_t deliveredBefore = log.entries.size();
        HWND targetHandle = target->handle;

        bool wiped = false;
        if (row.how == kWindowDestroyed) DestroyWindow(targetHandle);
        if (row.how == kObjectDeleted) {
            owner.target = nullptr;
            target->keepWindow = true;
            target->~PenTarget();
            memset(storage, 0, sizeof(storage));
            wiped = true;
            ASSERT_TRUE(IsWindow(targetHandle));
        }
        Deliver({Packet(1, 20, 10), Packet(1, 30, 10), Packet(0, 40, 10)}, true);
        EXPECT_EQ(nullptr, tablet.capturingWindow);
        if (row.how == kDestroyedByItsMove) {
            // The move that destroyed the window was its last event.
            EXPECT_EQ(deliveredBefore + 1, log.entries.size());
            EXPECT_FALSE(IsWindow(targetHandle));
        } else {
            EXPECT_EQ(deliveredBefore, log.entries.size());
        }
        if (wiped) {
            DestroyWindow(targetHandle);
        } else {
            target->~PenTarget();
        }
    }
}

TEST_F(TabletTest, PacketMessagesOfAnotherContextAreIgnored)
{
    PenOwner owner;
    MessageLog log;
    PenTarget target(&log);
    MakeWindows(owner, target, L"TQTestTabletForged");
    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(&owner));
    queue(std::vector<TQWin32TabletPacket>{Packet(1, 10, 10)}.data(), 1, FALSE);
    // Consumed, but not read: the context is not the tablet's.
    EXPECT_EQ(0, SendMessageW(owner.handle, WT_PACKET, 1, 0xBAD));
    EXPECT_EQ(0u, State().packetsGetCount);
    EXPECT_EQ(1, State().waiting);
    // The tablet's own context reads it.
    EXPECT_EQ(0, SendMessageW(owner.handle, WT_PACKET, 2, reinterpret_cast<LPARAM>(State().context)));
    EXPECT_EQ(0, State().waiting);
    EXPECT_EQ(2u, log.entries.size()) << "the press and its move";
}

// ---------------------------------------------------------------------------
// Through the MDI frame: the document under the pen
// ---------------------------------------------------------------------------

TEST_F(TabletTest, FrameHandsThePenToTheFocusedDocumentUnderIt)
{
    TQWin32MDIWindow frame(Instance());
    TQWin32MDIWindowCreateInfo info;
    info.className.Assign(L"TQTestTabletFrame");
    info.frameMenuResource = MAKEINTRESOURCEA(IDM_TEST_FRAME);
    info.documentMenuResource = MAKEINTRESOURCEA(IDM_TEST_DOCUMENT);
    info.rect = RECT{100, 100, 700, 560};
    ASSERT_TRUE(frame.CreateAndShow(&info));
    TQWin32MainWindow = &frame;
    MessageLog log;
    TQWin32MDIDocumentCreateInfo* documentInfo = new TQWin32MDIDocumentCreateInfo();
    PenTarget* document = new PenTarget(&log);
    documentInfo->window = document;
    documentInfo->x = 20;
    documentInfo->y = 20;
    documentInfo->width = 200;
    documentInfo->height = 150;
    ASSERT_EQ(document, frame.CreateDocument(documentInfo));
    SetActiveWindow(frame.handle);
    SetFocus(document->handle);
    ASSERT_EQ(document->handle, GetFocus());
    UpdateWindow(frame.handle);

    TQWin32Tablet tablet;
    ASSERT_TRUE(tablet.Load(nullptr));
    POINT inside = {50, 40};
    ClientToScreen(document->handle, &inside);
    POINT outside = {400, 300};
    ClientToScreen(frame.control, &outside);

    // Over the empty client area the frame answers, which has no focus.
    Deliver({Packet(1, outside.x, outside.y), Packet(0, outside.x, outside.y)}, true);
    EXPECT_TRUE(log.entries.empty());
    Deliver({Packet(1, inside.x, inside.y), Packet(0, inside.x + 5, inside.y)}, true);
    const ExpectedMessage stroke[] = {
        {kPen, kCall | kWParam | kLParam, 0, MAKELPARAM(inside.x, inside.y)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(inside.x, inside.y)},
        {kPen, kCall | kWParam | kLParam, 1, MAKELPARAM(inside.x + 5, inside.y)},
        {kPen, kCall | kWParam | kLParam, 2, MAKELPARAM(inside.x + 5, inside.y)},
    };
    EXPECT_TRUE(MatchSequence(log, stroke));

    tablet.Unload();
    frame.CloseAllDocuments();
    DestroyWindow(frame.handle);
    DrainQuit();
}

// ---------------------------------------------------------------------------
// Where the driver library comes from
// ---------------------------------------------------------------------------

TEST_F(TabletTest, DriverLibraryComesFromTheSystemFolderOnly)
{
    // A planted wintab32.dll beside the executable and in the current folder.
    const std::wstring besideExe = ExecutableFolder() + L"wintab32.dll";
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring currentFolder = std::wstring(temp) + L"tq-tablet-plant";
    CreateDirectoryW(currentFolder.c_str(), nullptr);
    const std::wstring inCurrent = currentFolder + L"\\wintab32.dll";
    ASSERT_TRUE(CopyFileW(libraryPath.c_str(), besideExe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(libraryPath.c_str(), inCurrent.c_str(), FALSE));
    WCHAR savedFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, savedFolder);
    SetCurrentDirectoryW(currentFolder.c_str());

    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    HMODULE loaded = TQWin32Tablet::LoadSystemLibrary();
    if (loaded) {
        WCHAR path[MAX_PATH] = {};
        GetModuleFileNameW(loaded, path, MAX_PATH);
        EXPECT_EQ(0, _wcsnicmp(system, path, wcslen(system))) << "loaded from the system folder";
        EXPECT_EQ(nullptr, GetProcAddress(loaded, "FakeWintabSetup")) << "not the planted copy";
        FreeLibrary(loaded);
    } else {
        printf("no wintab32.dll in the system folder: nothing loaded\n");
    }
    // Without a driver in the system folder nothing is loaded at all.
    EXPECT_EQ(nullptr, GetModuleHandleW(besideExe.c_str()));
    EXPECT_EQ(nullptr, GetModuleHandleW(inCurrent.c_str()));

    SetCurrentDirectoryW(savedFolder);
    DeleteFileW(besideExe.c_str());
    DeleteFileW(inCurrent.c_str());
    RemoveDirectoryW(currentFolder.c_str());
}
