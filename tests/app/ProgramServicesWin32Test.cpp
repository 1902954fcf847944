// The start-up services: the hand-over record of a second start, the
// single-instance mutex, the network library's start and shutdown with
// scripted Winsock calls, and the program's registry values.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/ProgramServicesWin32.h"
#include "app/ProgramSettingsWin32.h"
#include "app/WebPage.h"
#include "core/TQLog.h"

namespace {

COPYDATASTRUCT Record(ULONG_PTR tag, const void* data, DWORD bytes)
{
    COPYDATASTRUCT r;
    r.dwData = tag;
    r.cbData = bytes;
    r.lpData = const_cast<void*>(data);
    return r;
}

TEST(HandOverTest, RecordCarriesTheTagAndThePathWithItsZero)
{
    const char path[] = "C:\\画像\\a.tq2";
    COPYDATASTRUCT r;
    FillHandOverRecord(&r, path);
    EXPECT_EQ(0x6F325154u, r.dwData);
    EXPECT_EQ(0, memcmp(&r.dwData, "TQ2o", 4));
    EXPECT_EQ(sizeof(path), r.cbData);
    char copy[kHandOverBufferBytes];
    ASSERT_EQ(1, ReadHandOverRecord(&r, copy));
    EXPECT_STREQ(path, copy);
}

// cbData 259 (a path of 258 bytes) is the longest accepted record.
TEST(HandOverTest, LengthIsBoundedAndTheTagChecked)
{
    std::vector<char> bytes(400, 'a');
    char path[kHandOverBufferBytes];

    bytes[258] = 0;
    COPYDATASTRUCT r = Record(kHandOverTag, bytes.data(), 259);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_EQ(258u, strlen(path));

    bytes[258] = 'a';
    bytes[259] = 0;
    r = Record(kHandOverTag, bytes.data(), 260);
    EXPECT_EQ(0, ReadHandOverRecord(&r, path));
    EXPECT_EQ(0, path[0]);

    r = Record(kHandOverTag, bytes.data(), 0);
    EXPECT_EQ(0, ReadHandOverRecord(&r, path));
    r = Record(kHandOverTag, nullptr, 10);
    EXPECT_EQ(0, ReadHandOverRecord(&r, path));

    // Another tag is not a hand-over at all.
    r = Record(0x6F325155u, "x", 2);
    EXPECT_EQ(-1, ReadHandOverRecord(&r, path));
    EXPECT_EQ(-1, ReadHandOverRecord(nullptr, path));
}

// The copy stops at the first zero and never reads past cbData, even when
// the sender's text has no zero within it.
TEST(HandOverTest, CopyStopsAtTheZeroOrTheDeclaredLength)
{
    char path[kHandOverBufferBytes];
    const char withZero[] = "ab\0cd";
    COPYDATASTRUCT r = Record(kHandOverTag, withZero, 6);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_STREQ("ab", path);

    const char noZero[4] = {'w', 'x', 'y', 'z'};
    r = Record(kHandOverTag, noZero, 3);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_STREQ("wxy", path);
}

TEST(ProgramServicesTest, SecondClaimOfTheMutexFindsTheFirst)
{
    const wchar_t* name = L"tequo2 services test mutex";
    ProgramServices first(GetSystemCalls());
    bool running = true;
    ASSERT_TRUE(first.ClaimInstance(name, &running));
    EXPECT_FALSE(running);
    EXPECT_TRUE(first.HoldsInstance());

    ProgramServices second(GetSystemCalls());
    EXPECT_FALSE(second.ClaimInstance(name, &running));
    EXPECT_TRUE(running);
    EXPECT_FALSE(second.HoldsInstance());

    first.Shutdown();
    EXPECT_FALSE(first.HoldsInstance());
    ProgramServices third(GetSystemCalls());
    EXPECT_TRUE(third.ClaimInstance(name, &running));
}

// Scripted Winsock calls for the network start and shutdown.
struct FakeNetwork {
    static int startResult;
    static std::vector<int> cleanupResults;
    static int lastErrorValue;
    static int startups, cleanups;
    static std::vector<DWORD> sleeps;
    static std::vector<std::wstring> boxes;

    static int WSAAPI Startup(WORD version, LPWSADATA)
    {
        ++startups;
        EXPECT_EQ(MAKEWORD(2, 0), version);
        return startResult;
    }
    static int WSAAPI Cleanup()
    {
        const int r = cleanups < static_cast<int>(cleanupResults.size()) ? cleanupResults[cleanups] : 0;
        ++cleanups;
        return r;
    }
    static int WSAAPI LastError() { return lastErrorValue; }
    static void WINAPI Sleep(DWORD ms) { sleeps.push_back(ms); }
    static void Box(const wchar_t* text, const wchar_t* caption)
    {
        boxes.push_back(text);
        EXPECT_STREQ(L"てくお２", caption);
    }

    static void Reset()
    {
        startResult = 0;
        cleanupResults.clear();
        lastErrorValue = 0;
        startups = cleanups = 0;
        sleeps.clear();
        boxes.clear();
    }
    static ProgramSystemCalls Calls()
    {
        ProgramSystemCalls c;
        c.startup = Startup;
        c.cleanup = Cleanup;
        c.lastError = LastError;
        c.sleep = Sleep;
        c.showStartError = Box;
        return c;
    }
};
int FakeNetwork::startResult;
std::vector<int> FakeNetwork::cleanupResults;
int FakeNetwork::lastErrorValue;
int FakeNetwork::startups;
int FakeNetwork::cleanups;
std::vector<DWORD> FakeNetwork::sleeps;
std::vector<std::wstring> FakeNetwork::boxes;

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeNetwork::Reset();
        saved = GetNetworkLibraryState();
        GetNetworkLibraryState() = NetworkLibraryState{0, 0, 0, nullptr};
        SetLogObserver(Observe, this);
    }
    void TearDown() override
    {
        SetLogObserver(nullptr, nullptr);
        GetNetworkLibraryState() = saved;
    }
    static void Observe(const char* message, void* context)
    {
        static_cast<NetworkTest*>(context)->log.push_back(message);
    }

    NetworkLibraryState saved;
    std::vector<std::string> log;
};

TEST_F(NetworkTest, StartAndShutdownPairTheCounts)
{
    ProgramServices services(FakeNetwork::Calls());
    ASSERT_TRUE(services.StartNetwork());
    NetworkLibraryState& state = GetNetworkLibraryState();
    EXPECT_EQ(1, state.startCount);
    EXPECT_EQ(1, state.userCount);
    EXPECT_EQ(0, state.busyCount);
    EXPECT_NE(nullptr, state.semaphore);
    EXPECT_TRUE(services.IsNetworkUser());

    services.Shutdown();
    EXPECT_EQ(0, state.startCount);
    EXPECT_EQ(0, state.userCount);
    EXPECT_EQ(nullptr, state.semaphore);
    EXPECT_EQ(1, FakeNetwork::startups);
    EXPECT_EQ(1, FakeNetwork::cleanups);
    EXPECT_TRUE(FakeNetwork::sleeps.empty());
    const std::vector<std::string> expected = {"[TQWin32Socket]Winsockを初期化\n", "[TQWin32Socket]Winsockを終了\n"};
    EXPECT_EQ(expected, log);

    // A second shutdown changes nothing.
    services.Shutdown();
    EXPECT_EQ(1, FakeNetwork::cleanups);
}

TEST_F(NetworkTest, FailedStartShowsTheBoxAndCountsNoUser)
{
    FakeNetwork::startResult = WSAVERNOTSUPPORTED;
    ProgramServices services(FakeNetwork::Calls());
    EXPECT_FALSE(services.StartNetwork());
    ASSERT_EQ(1u, FakeNetwork::boxes.size());
    EXPECT_EQ(L"ネットワークライブラリの初期化に失敗しました。", FakeNetwork::boxes[0]);
    EXPECT_EQ(0, GetNetworkLibraryState().userCount);
    EXPECT_EQ(0, GetNetworkLibraryState().startCount);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0u, log[0].find("[TQWin32Socket]Winsockの初期化に失敗-"));
    services.Shutdown();
    EXPECT_EQ(0, FakeNetwork::cleanups);
}

// WSACleanup failing with WSAEINPROGRESS three times: two waits of 10 s,
// then the program ends anyway.
TEST_F(NetworkTest, CleanupRetriesWhileAnOperationIsInProgress)
{
    FakeNetwork::cleanupResults = {SOCKET_ERROR, SOCKET_ERROR, SOCKET_ERROR};
    FakeNetwork::lastErrorValue = WSAEINPROGRESS;
    ProgramServices services(FakeNetwork::Calls());
    ASSERT_TRUE(services.StartNetwork());
    services.Shutdown();
    EXPECT_EQ(3, FakeNetwork::cleanups);
    EXPECT_EQ((std::vector<DWORD>{10000, 10000}), FakeNetwork::sleeps);
}

TEST_F(NetworkTest, CleanupStopsAtOtherErrorsAndWaitsForBusySockets)
{
    FakeNetwork::cleanupResults = {SOCKET_ERROR, 0};
    FakeNetwork::lastErrorValue = WSANOTINITIALISED;
    ProgramServices services(FakeNetwork::Calls());
    ASSERT_TRUE(services.StartNetwork());
    // A socket stays busy: the shutdown gives it the whole 6000 x 10 ms.
    GetNetworkLibraryState().busyCount = 1;
    services.Shutdown();
    EXPECT_EQ(1, FakeNetwork::cleanups);
    ASSERT_EQ(6000u, FakeNetwork::sleeps.size());
    EXPECT_EQ(10u, FakeNetwork::sleeps[0]);
    EXPECT_EQ(nullptr, GetNetworkLibraryState().semaphore);
}

TEST_F(NetworkTest, AnotherUserKeepsTheLibraryRunning)
{
    GetNetworkLibraryState().userCount = 1;
    GetNetworkLibraryState().startCount = 1;
    ProgramServices services(FakeNetwork::Calls());
    ASSERT_TRUE(services.StartNetwork());
    EXPECT_EQ(0, FakeNetwork::startups);
    EXPECT_EQ(2, GetNetworkLibraryState().userCount);
    services.Shutdown();
    EXPECT_EQ(1, GetNetworkLibraryState().userCount);
    EXPECT_EQ(0, FakeNetwork::cleanups);
}

// A private root per test run, deleted afterwards.
class ProgramSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = "Software\\vomel\\tequo2-settings-test";
        RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str()); }

    void SetValue(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 &key, nullptr));
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }

    std::string root;
};

TEST_F(ProgramSettingsTest, AgreementIsKeptPerUserOnceAccepted)
{
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
    ASSERT_TRUE(RecordAgreementAccepted(root.c_str()));
    EXPECT_TRUE(IsAgreementAccepted(root.c_str()));

    // Values of another form do not count.
    const DWORD two = 2;
    SetValue("LicenseAccepted", REG_DWORD, &two, sizeof(two));
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
    SetValue("LicenseAccepted", REG_SZ, "1", 2);
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
    const uint64_t wide = 1;
    SetValue("LicenseAccepted", REG_QWORD, &wide, sizeof(wide));
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
}

TEST_F(ProgramSettingsTest, TabletIsOnUnlessSwitchedOff)
{
    EXPECT_TRUE(IsTabletEnabled(root.c_str()));
    const DWORD off = 0, on = 1;
    SetValue("Tablet", REG_DWORD, &off, sizeof(off));
    EXPECT_FALSE(IsTabletEnabled(root.c_str()));
    SetValue("Tablet", REG_DWORD, &on, sizeof(on));
    EXPECT_TRUE(IsTabletEnabled(root.c_str()));
    SetValue("Tablet", REG_SZ, "0", 2);
    EXPECT_TRUE(IsTabletEnabled(root.c_str()));
}

TEST_F(ProgramSettingsTest, WebSiteSettingIsReadBoundedAndStillValidated)
{
    EXPECT_TRUE(ReadWebSiteSetting(root.c_str()).IsEmpty());
    SetValue("WebSite", REG_SZ, "https://example.org", 20);
    TQString site = ReadWebSiteSetting(root.c_str());
    ASSERT_TRUE(site.NullTerminate());
    EXPECT_STREQ("https://example.org", site.GetData());
    // Stored without its zero.
    SetValue("WebSite", REG_SZ, "http://x.org", 12);
    site = ReadWebSiteSetting(root.c_str());
    ASSERT_TRUE(site.NullTerminate());
    EXPECT_STREQ("http://x.org", site.GetData());
    TQString address = BuildWebPageAddress(site.GetData(), nullptr);
    ASSERT_TRUE(address.NullTerminate());
    EXPECT_STREQ("https://vomel.example/tequo2/index.html", address.GetData());
    // Too long for a site.
    std::string longText(300, 'a');
    SetValue("WebSite", REG_SZ, longText.c_str(), 301);
    EXPECT_TRUE(ReadWebSiteSetting(root.c_str()).IsEmpty());
}

} // namespace
