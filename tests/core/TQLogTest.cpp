// The debug log: entry format byte for byte, the 16 KB buffer and its
// flushes (through a recording sink and an injected clock), and the
// platform's file sink.
#include "core/TQLog.h"

#include "tests/core/io/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Records what the log writes; can be told to stop accepting bytes after a
// total, answering the partial count as a failing file would.
class RecordingSink : public TQLogSink {
public:
    bool Open(const char*) override
    {
        ++opens;
        return openSucceeds;
    }
    int32_t Write(const void* bytes, int32_t count) override
    {
        int32_t accepted = count;
        if (acceptLimit >= 0) {
            const int32_t room = acceptLimit - static_cast<int32_t>(written.size());
            accepted = room < 0 ? 0 : (room < count ? room : count);
        }
        written.append(static_cast<const char*>(bytes), static_cast<size_t>(accepted));
        return accepted;
    }
    void Close() override { ++closes; }

    std::string written;
    int32_t opens = 0;
    int32_t closes = 0;
    bool openSucceeds = true;
    int32_t acceptLimit = -1; // bytes in all; -1 without limit
};

SYSTEMTIME g_now;

void FixedClock(SYSTEMTIME* time)
{
    *time = g_now;
}

void SetNow(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0)
{
    std::memset(&g_now, 0, sizeof(g_now));
    g_now.wYear = static_cast<WORD>(year);
    g_now.wMonth = static_cast<WORD>(month);
    g_now.wDay = static_cast<WORD>(day);
    g_now.wHour = static_cast<WORD>(hour);
    g_now.wMinute = static_cast<WORD>(minute);
    g_now.wSecond = static_cast<WORD>(second);
    g_now.wMilliseconds = static_cast<WORD>(milliseconds);
}

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetNow(2026, 12, 17, 11, 8, 22);
        SetLogClock(FixedClock);
        SetLogSink(&sink_);
    }
    void TearDown() override
    {
        CloseLog();
        DisableLog();
        SetLogSink(nullptr);
        SetLogClock(nullptr);
        SetLogObserver(nullptr, nullptr);
    }

    RecordingSink sink_;
};

const std::string kBlanks22(22, ' ');

TEST_F(LogTest, EntriesWithinOneSecondGetBlankPrefixAndLineFeedsBecomeCrLf)
{
    EnableLog("log.txt", false, true, 0);
    WriteLog("[TQHeap::Free]%s\n", "a");
    SetNow(2026, 12, 17, 11, 8, 22, 900); // same second, later milliseconds
    WriteLog("b\nc\n");
    SetNow(2026, 12, 17, 11, 8, 23);
    WriteLog("d\n");
    EXPECT_EQ("2026/12/17 11:08:22 : [TQHeap::Free]a\r\n" + kBlanks22 + "b\r\nc\r\n" +
                  "2026/12/17 11:08:23 : d\r\n",
              sink_.written);
    // Unbuffered: the file is opened and closed for every entry.
    EXPECT_EQ(3, sink_.opens);
    EXPECT_EQ(3, sink_.closes);
}

TEST_F(LogTest, IndentAndNoPrefix)
{
    EnableLog("log.txt", false, false, 3);
    WriteLog("x\n");
    EXPECT_EQ("   x\r\n", sink_.written);
}

TEST_F(LogTest, SecondByteOfDoubleByteCharacterIsNotALineFeed)
{
    EnableLog("log.txt", true, false, 0);
    // 0x81 0x0A: a lead byte followed by 0x0A stays as it is; the LF after
    // it becomes CR LF. A lone LF after a one-byte character does too.
    WriteLog("\x81\x0A" "a\n");
    CloseLog();
    EXPECT_EQ(std::string("\x81\x0A" "a\r\n"), sink_.written);
}

TEST_F(LogTest, MessagesAreCutAt1023Bytes)
{
    EnableLog("log.txt", false, false, 0);
    const std::string longText(2000, 'q');
    WriteLog("%s", longText.c_str());
    EXPECT_EQ(std::string(1023, 'q'), sink_.written);
}

TEST_F(LogTest, BufferFlushesOnceWhenItWouldOverflowAndCloseWritesTheRest)
{
    EnableLog("log.txt", true, false, 0);
    // 20 entries of 1,000 bytes (999 letters and an LF): 16 fit into the
    // 16,384-byte buffer, the 17th makes it flush.
    const std::string entry = std::string(999, 'e') + "\n";
    for (int i = 0; i < 20; ++i) WriteLog("%s", entry.c_str());
    EXPECT_EQ(1, sink_.opens);
    EXPECT_EQ(16u * 1001u, sink_.written.size());
    EXPECT_EQ(4 * 1000, GetLogBufferCount());
    CloseLog();
    EXPECT_EQ(2, sink_.opens);
    EXPECT_EQ(20u * 1001u, sink_.written.size());
    EXPECT_EQ("\r\n", sink_.written.substr(sink_.written.size() - 2));
    EXPECT_EQ(0, GetLogBufferCount());
}

TEST_F(LogTest, BufferedEntriesKeepTheirPrefixes)
{
    EnableLog("log.txt", true, true, 0);
    WriteLog("a\n");
    WriteLog("b\n");
    EXPECT_TRUE(sink_.written.empty());
    CloseLog();
    EXPECT_EQ("2026/12/17 11:08:22 : a\r\n" + kBlanks22 + "b\r\n", sink_.written);
}

TEST_F(LogTest, LeadByteAsLastWaitingByteIsWrittenAlone)
{
    EnableLog("log.txt", true, false, 0);
    WriteLog("ab%s", "\x82");
    CloseLog();
    EXPECT_EQ(std::string("ab\x82"), sink_.written);
}

TEST_F(LogTest, FailedFlushWritesNothingTwice)
{
    EnableLog("log.txt", true, false, 0);
    WriteLog("one\ntwo\n");
    // The file takes 4 bytes, "one" and the CR of the first CR LF, then fails.
    sink_.acceptLimit = 4;
    CloseLog();
    EXPECT_EQ("one\r", sink_.written);
    // The rest is written at the next flush, starting with the LF that
    // completes the line.
    sink_.acceptLimit = -1;
    EnableLog("log.txt", true, false, 0);
    CloseLog();
    EXPECT_EQ("one\r\ntwo\r\n", sink_.written);
    EXPECT_EQ(0, GetLogBufferCount());
}

TEST_F(LogTest, FailedFlushKeepsTheBufferAndStopsFurtherEntries)
{
    EnableLog("log.txt", true, false, 0);
    const std::string entry = std::string(999, 'f') + "\n";
    for (int i = 0; i < 16; ++i) WriteLog("%s", entry.c_str());
    sink_.openSucceeds = false;
    WriteLog("%s", entry.c_str()); // needs a flush, which fails
    EXPECT_EQ(16 * 1000, GetLogBufferCount());
    sink_.openSucceeds = true;
    WriteLog("%s", entry.c_str()); // the log no longer writes
    EXPECT_EQ(16 * 1000, GetLogBufferCount());
    EXPECT_TRUE(sink_.written.empty());
}

TEST_F(LogTest, UnbufferedOpenFailureDropsTheEntryOnly)
{
    EnableLog("log.txt", false, false, 0);
    sink_.openSucceeds = false;
    WriteLog("lost\n");
    sink_.openSucceeds = true;
    WriteLog("kept\n");
    EXPECT_EQ("kept\r\n", sink_.written);
}

TEST_F(LogTest, NothingIsFormattedWhileOff)
{
    // Formatting this argument would read through a bad pointer and crash;
    // a log that is off must not look at it.
    const char* bad = reinterpret_cast<const char*>(static_cast<uintptr_t>(16));
    WriteLog("%s\n", bad);
    EXPECT_EQ(0, sink_.opens);
    EXPECT_EQ(0, GetLogBufferCount());
}

TEST_F(LogTest, EntriesFromSeveralThreadsStayWhole)
{
    EnableLog("log.txt", true, false, 0);
    // Enough entries for several flushes while the threads write.
    const std::string body(200, 'w');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &body] {
            for (int i = 0; i < 100; ++i) WriteLog("[T%d]%s\n", t, body.c_str());
        });
    }
    for (std::thread& thread : threads) thread.join();
    CloseLog();
    const std::string line = "[T0]" + body + "\r\n";
    ASSERT_EQ(400u * line.size(), sink_.written.size());
    for (size_t at = 0; at < sink_.written.size(); at += line.size()) {
        const std::string got = sink_.written.substr(at, line.size());
        ASSERT_EQ(line.substr(4), got.substr(4)) << at;
        ASSERT_EQ("[T", got.substr(0, 2)) << at;
    }
}

void CollectMessage(const char* message, void* context)
{
    static_cast<std::string*>(context)->append(message);
}

TEST_F(LogTest, ObserverSeesMessagesAlsoWhileOff)
{
    std::string seen;
    SetLogObserver(CollectMessage, &seen);
    WriteLog("[X::Y]%d\n", 7);
    EXPECT_EQ("[X::Y]7\n", seen);
    EXPECT_EQ(0, sink_.opens);
}

// The platform's own sink (stdio natively, the Windows file under Wine)
// appends to a real file.
TEST(LogFileSink, AppendsToTheFile)
{
    const std::string folder = tqtest::FreshFolder("log_file_sink");
#ifdef _WIN32
    const std::string path = folder + "\\debug.log";
#else
    const std::string path = folder + "/debug.log";
#endif
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("old\r\n", f);
    std::fclose(f);

    SetNow(2027, 1, 2, 3, 4, 5);
    SetLogClock(FixedClock);
    EnableLog(path.c_str(), true, true, 0);
    WriteLog("first\n");
    WriteLog("second\n");
    CloseLog();
    DisableLog();
    SetLogClock(nullptr);

    f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char bytes[256];
    const size_t n = std::fread(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    EXPECT_EQ("old\r\n2027/01/02 03:04:05 : first\r\n" + kBlanks22 + "second\r\n", std::string(bytes, n));
}


// Switching the log on from outside: the test program starts itself again
// with TQ_DEBUG_LOG naming a file; the child writes one entry and ends, and
// the exit-time close writes the buffered entry out.
TEST(LogStartUp, ChildWritesOneEntry)
{
    if (!std::getenv("TQ_DEBUG_LOG")) GTEST_SKIP() << "runs as the child of EnvironmentVariableSwitchesTheLogOn";
    WriteLog("[Child::Run]%s\n", "started");
}

std::string SelfPath()
{
#ifdef _WIN32
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
#else
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
#endif
}

// Runs this program with only the child test and TQ_DEBUG_LOG set; the
// exit code.
int RunChild(const std::string& logPath)
{
    const std::string self = SelfPath();
    const std::string filter = "--gtest_filter=LogStartUp.ChildWritesOneEntry";
#ifdef _WIN32
    SetEnvironmentVariableA("TQ_DEBUG_LOG", logPath.c_str());
    std::string line = "\"" + self + "\" " + filter;
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA("TQ_DEBUG_LOG", nullptr);
    if (!started) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
#else
    const pid_t child = fork();
    if (child == 0) {
        setenv("TQ_DEBUG_LOG", logPath.c_str(), 1);
        execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

TEST(LogStartUp, EnvironmentVariableSwitchesTheLogOn)
{
    const std::string folder = tqtest::FreshFolder("log_start_up");
#ifdef _WIN32
    const std::string path = folder + "\\start.log";
#else
    const std::string path = folder + "/start.log";
#endif
    ASSERT_EQ(0, RunChild(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f) << "the child wrote no log";
    char bytes[256];
    const size_t n = std::fread(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    const std::string text(bytes, n);
    // "yyyy/mm/dd hh:mm:ss : " and the entry with CR LF.
    ASSERT_EQ(22u + std::strlen("[Child::Run]started\r\n"), text.size()) << text;
    EXPECT_EQ('/', text[4]);
    EXPECT_EQ('/', text[7]);
    EXPECT_EQ(':', text[13]);
    EXPECT_EQ(" : ", text.substr(19, 3));
    EXPECT_EQ("[Child::Run]started\r\n", text.substr(22));
}

} // namespace
