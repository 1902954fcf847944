// The fixture of the HTTP client's loopback tests: the network is started
// once for the suite; every test ends with all connection workers gone.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/io/TQMemoryFile.h"
#include "tests/win32/http/HttpTestSupport.h"
#include "tests/win32/http/LoopbackServerWin32.h"
#include "win32/http/TQWin32Http.h"

namespace httptest {

// A log capture for scopes with connections: workers log until they end,
// so declare it before the connections; its end waits for their workers
// before it unhooks.
class WorkerLogCapture : public LogCapture {
public:
    ~WorkerLogCapture() { WaitForHttpConnections(5000); }
};

class HttpLoopbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartHttpNetwork()); }
    static void TearDownTestSuite() { StopHttpNetwork(); }
    void TearDown() override { EXPECT_TRUE(WaitForHttpConnections(5000)) << "a connection worker did not end"; }

    // Waits (bounded) for the running command; its status.
    static int32_t Finish(TQWin32Http& http, int32_t milliseconds = 5000)
    {
        for (int32_t waited = 0; !http.IsIdle(); waited += 5) {
            if (waited >= milliseconds) return -1;
            Sleep(5);
        }
        return http.GetStatus();
    }
    // Opens and connects to the server; the connect's status.
    static int32_t OpenAndConnect(TQWin32Http& http, const std::string& hostText, bool keepAlive = true,
                                  int32_t timeout = 3000)
    {
        if (!http.Open()) return -1;
        const int32_t setUp = http.RequestConnect(hostText.c_str(), keepAlive, timeout);
        if (setUp != kHttpSuccess) return setUp;
        return Finish(http);
    }
    static std::string Content(TQMemoryFile& f)
    {
        return std::string(reinterpret_cast<const char*>(f.GetBuffer()), static_cast<size_t>(f.GetSize()));
    }
};

} // namespace httptest
