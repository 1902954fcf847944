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

// Checks the record that one program start hands to another, the mutex, GDI+ and network state
// held by ProgramServices, and the readers of the registry values. The hand-over tests build
// records by hand and pass them to ReadHandOverRecord, which answers 1 for a path, 0 for a refused
// record and -1 for something that is no hand-over. The network tests give ProgramServices the
// static functions of FakeNetwork and read the order of calls from its shared lists, which the
// fixture clears before each test. The registry tests write under one key of the current user,
// deleted before and after each test.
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
    // On little-endian Windows the low byte 0x54 comes first, so 0x6F325154 lies in memory as 54
    // 51 32 6F, the text TQ2o. On a 64-bit build dwData has eight bytes, of which the first four
    // are compared.
    EXPECT_EQ(0, memcmp(&r.dwData, "TQ2o", 4));
    // sizeof counts the closing zero, so cbData is one more than strlen(path).
    EXPECT_EQ(sizeof(path), r.cbData);
    char copy[kHandOverBufferBytes];
    ASSERT_EQ(1, ReadHandOverRecord(&r, copy));
    EXPECT_STREQ(path, copy);
}

// cbData 259 (a path of 258 bytes) is the longest accepted record.
TEST(HandOverTest, LengthIsBoundedAndTheTagChecked)
{
    // Filled without a zero, so the text ends just where the test puts one.
    std::vector<char> bytes(400, 'a');
    char path[kHandOverBufferBytes];

    bytes[258] = 0;
    COPYDATASTRUCT r = Record(kHandOverTag, bytes.data(), 259);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_EQ(258u, strlen(path));

    // Moving the zero from index 258 to 259 makes a path of 259 characters and a record of 260
    // bytes, one over the bound.
    bytes[258] = 'a';
    bytes[259] = 0;
    r = Record(kHandOverTag, bytes.data(), 260);
    EXPECT_EQ(0, ReadHandOverRecord(&r, path));
    // The buffer still held the 258 characters of the accepted record, so an empty string here
    // shows that a refusal clears it.
    EXPECT_EQ(0, path[0]);

    // The tag matches in the next two records, so a zero length and a null pointer give 0, a
    // refused hand-over, and not -1.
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
    // The six bytes are a, b, 0, c, d and the literal's own zero; the copy has to end after two
    // characters although cbData covers them all.
    COPYDATASTRUCT r = Record(kHandOverTag, withZero, 6);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_STREQ("ab", path);

    const char noZero[4] = {'w', 'x', 'y', 'z'};
    // Three of the four bytes are declared. A z in the result would mean a read past cbData, and
    // the closing zero has to come from the reader.
    r = Record(kHandOverTag, noZero, 3);
    ASSERT_EQ(1, ReadHandOverRecord(&r, path));
    EXPECT_STREQ("wxy", path);
}

TEST(ProgramServicesTest, SecondClaimOfTheMutexFindsTheFirst)
{
    const wchar_t* name = L"tequo2 services test mutex";
    ProgramServices first(GetSystemCalls());
    // Set to the opposite of the expected answer, so that the check shows ClaimInstance wrote it.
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
    // A named mutex exists as long as some handle to it is open. Since second is still in scope,
    // this claim needs both the shutdown of first and a refused claim that kept no handle.
    ProgramServices third(GetSystemCalls());
    EXPECT_TRUE(third.ClaimInstance(name, &running));
}

// Scripted calls of the network library.
struct FakeNetwork {
    // The scripted calls are plain functions without a context argument, so what they answer and
    // record has to be static.
    static bool startResult;
    static std::vector<std::string> calls;
    static std::vector<std::wstring> boxes;

    static bool Start()
    {
        // Recorded before the result is returned, so a failed start is listed as well.
        calls.push_back("start");
        return startResult;
    }
    static void Stop() { calls.push_back("stop"); }
    // The text is kept for the test to compare, while the caption is checked at once, on each
    // call.
    static void Box(const wchar_t* text, const wchar_t* caption)
    {
        boxes.push_back(text);
        EXPECT_STREQ(L"てくお２", caption);
    }
    // The static startResult begins as false, and the lists would carry calls from one test into
    // the next; hence the reset before each test.
    static void Reset()
    {
        startResult = true;
        calls.clear();
        boxes.clear();
    }
    static ProgramSystemCalls Calls()
    {
        ProgramSystemCalls c;
        c.startNetwork = Start;
        c.stopNetwork = Stop;
        c.showStartError = Box;
        return c;
    }
};
bool FakeNetwork::startResult;
std::vector<std::string> FakeNetwork::calls;
std::vector<std::wstring> FakeNetwork::boxes;

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override { FakeNetwork::Reset(); }
};

TEST_F(NetworkTest, OneStartAndOneStopForTheProgram)
{
    ProgramServices services(FakeNetwork::Calls());
    ASSERT_TRUE(services.StartNetwork());
    // The second start succeeds without another call to the library, and the second Shutdown below
    // finds nothing left to stop. The list therefore holds one start and one stop.
    EXPECT_TRUE(services.StartNetwork());
    EXPECT_TRUE(services.IsNetworkUser());
    services.Shutdown();
    services.Shutdown();
    EXPECT_EQ((std::vector<std::string>{"start", "stop"}), FakeNetwork::calls);
    EXPECT_TRUE(FakeNetwork::boxes.empty());
}

TEST_F(NetworkTest, FailedStartShowsTheBoxAndStopsNothing)
{
    FakeNetwork::startResult = false;
    {
        ProgramServices services(FakeNetwork::Calls());
        EXPECT_FALSE(services.StartNetwork());
        EXPECT_FALSE(services.IsNetworkUser());
        services.Shutdown();
    }
    // An assertion, because the next line reads element 0.
    ASSERT_EQ(1u, FakeNetwork::boxes.size());
    EXPECT_EQ(L"ネットワークライブラリの初期化に失敗しました。", FakeNetwork::boxes[0]);
    EXPECT_EQ((std::vector<std::string>{"start"}), FakeNetwork::calls);
}

// The real library: started and stopped with its log lines, the mutex
// closed and GDI+ stopped by the same shutdown, every step once.
TEST_F(NetworkTest, RealServicesStartAndStopInOrder)
{
    std::vector<std::string> log;
    // The lambda captures nothing and so can serve as a plain function pointer; the list reaches
    // it through the context argument.
    SetLogObserver([](const char* message, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(message);
    }, &log);
    {
        ProgramServices services(GetSystemCalls());
        bool running = true;
        ASSERT_TRUE(services.ClaimInstance(L"tequo2 services real test", &running));
        services.StartGdiplus();
        EXPECT_TRUE(services.IsGdiplusStarted());
        ASSERT_TRUE(services.StartNetwork());
        services.Shutdown();
        EXPECT_FALSE(services.IsGdiplusStarted());
        EXPECT_FALSE(services.IsNetworkUser());
        EXPECT_FALSE(services.HoldsInstance());
    }
    // Removed while the list still exists, because the observer holds its address.
    SetLogObserver(nullptr, nullptr);
    const std::vector<std::string> expected = {"[TQWin32Socket]Winsockを初期化\n", "[TQWin32Socket]Winsockを終了\n"};
    // The whole list is compared, so a repeated start or stop line would fail the test too.
    EXPECT_EQ(expected, log);
}

// A private root per test run, deleted afterwards.
class ProgramSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = "Software\\vomel\\tequo2-settings-test";
        // Clears what an interrupted run may have left; the key is normally absent, so the result
        // is not looked at.
        RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str()); }

    // Creates the key if needed and replaces a value of the same name, whatever its type. The size
    // is in bytes and is stored as given, which lets a test leave out a string's closing zero.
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
    // Replaces the accepted value recorded above, so each of the following forms has to be refused
    // by itself.
    SetValue("LicenseAccepted", REG_DWORD, &two, sizeof(two));
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
    SetValue("LicenseAccepted", REG_SZ, "1", 2);
    EXPECT_FALSE(IsAgreementAccepted(root.c_str()));
    // The low four bytes equal an accepted DWORD of 1, so this is refused only if the type or size
    // is looked at.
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
    // The default is the reverse of the agreement's: a missing value or one of another type leaves
    // the tablet on, and of the values tried here just a DWORD of 0 switches it off.
    SetValue("Tablet", REG_SZ, "0", 2);
    EXPECT_TRUE(IsTabletEnabled(root.c_str()));
}

TEST_F(ProgramSettingsTest, WebSiteSettingIsReadBoundedAndStillValidated)
{
    EXPECT_TRUE(ReadWebSiteSetting(root.c_str()).IsEmpty());
    // 19 characters and the closing zero make 20 bytes.
    SetValue("WebSite", REG_SZ, "https://example.org", 20);
    TQString site = ReadWebSiteSetting(root.c_str());
    ASSERT_TRUE(site.NullTerminate());
    EXPECT_STREQ("https://example.org", site.GetData());
    // Stored without its zero.
    SetValue("WebSite", REG_SZ, "http://x.org", 12);
    site = ReadWebSiteSetting(root.c_str());
    ASSERT_TRUE(site.NullTerminate());
    EXPECT_STREQ("http://x.org", site.GetData());
    // Reading does not judge the scheme: the http site comes back unchanged, and it is
    // BuildWebPageAddress that puts another address in its place.
    TQString address = BuildWebPageAddress(site.GetData(), nullptr);
    ASSERT_TRUE(address.NullTerminate());
    EXPECT_STREQ("https://vomel.example/tequo2/index.html", address.GetData());
    // Too long for a site.
    std::string longText(300, 'a');
    SetValue("WebSite", REG_SZ, longText.c_str(), 301);
    // An overlong value gives the same empty string as a missing one; it is not cut to fit.
    EXPECT_TRUE(ReadWebSiteSetting(root.c_str()).IsEmpty());
}

} // namespace
