// Message sequences for the frame, bar and tablet tests: what a window (or
// the framework on its behalf) received, compared with a table of expected
// entries {message, flags, wParam, lParam}, one table per scenario.
//
// Framework calls that are not window messages (a menu switch, a document
// told of its activation, a pen event) are recorded as messages of their
// own numbers above WM_APP with the flag kCall, so that one table shows the
// order of both.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "core/TQPlatform.h"

namespace tqwin32test {

enum : uint32_t {
    kSent = 0x01,      // a message sent to a window procedure
    kCall = 0x02,      // a framework call recorded as a message
    kWParam = 0x04,    // wParam must match
    kLParam = 0x08,    // lParam must match
    kOptional = 0x10,  // may be missing (Windows and Wine differ)
};

struct ExpectedMessage {
    UINT message;
    uint32_t flags;
    WPARAM wParam;
    LPARAM lParam;
};

struct RecordedMessage {
    UINT message;
    uint32_t flags;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    void Add(UINT message, uint32_t flags, WPARAM wParam, LPARAM lParam)
    {
        if (!recording) return;
        entries.push_back(RecordedMessage{message, flags, wParam, lParam});
    }
    void Clear() { entries.clear(); }

    bool recording = true;
    std::vector<RecordedMessage> entries;
};

inline std::string DescribeEntry(UINT message, uint32_t flags, WPARAM wParam, LPARAM lParam)
{
    char text[128];
    snprintf(text, sizeof(text), "{0x%04x %s w=%llx l=%llx}", static_cast<unsigned>(message),
             (flags & kCall) ? "call" : "sent", static_cast<unsigned long long>(wParam),
             static_cast<unsigned long long>(lParam));
    return text;
}

// Walks both lists like Wine's ok_sequence: equal messages must agree in
// the parameters the flags name; an optional expected entry that does not
// match is skipped; anything else is a difference.
inline testing::AssertionResult MatchSequence(const MessageLog& log, const ExpectedMessage* expected, size_t count)
{
    std::string got;
    for (const RecordedMessage& entry : log.entries) {
        got += DescribeEntry(entry.message, entry.flags, entry.wParam, entry.lParam) + " ";
    }
    size_t e = 0;
    size_t a = 0;
    while (e < count && a < log.entries.size()) {
        const ExpectedMessage& want = expected[e];
        const RecordedMessage& have = log.entries[a];
        const bool sameKind = want.message == have.message && ((want.flags & kCall) == (have.flags & kCall));
        const bool sameParameters = (!(want.flags & kWParam) || want.wParam == have.wParam) &&
                                    (!(want.flags & kLParam) || want.lParam == have.lParam);
        if (sameKind && sameParameters) {
            ++e;
            ++a;
            continue;
        }
        if (want.flags & kOptional) {
            ++e;
            continue;
        }
        return testing::AssertionFailure()
               << "entry " << e << ": expected "
               << DescribeEntry(want.message, want.flags, want.wParam, want.lParam) << ", got "
               << DescribeEntry(have.message, have.flags, have.wParam, have.lParam) << "\n  received: " << got;
    }
    while (e < count && (expected[e].flags & kOptional)) ++e;
    if (e < count) {
        return testing::AssertionFailure()
               << "missing " << DescribeEntry(expected[e].message, expected[e].flags, expected[e].wParam,
                                              expected[e].lParam)
               << "\n  received: " << got;
    }
    if (a < log.entries.size()) {
        return testing::AssertionFailure()
               << "unexpected "
               << DescribeEntry(log.entries[a].message, log.entries[a].flags, log.entries[a].wParam,
                                log.entries[a].lParam)
               << "\n  received: " << got;
    }
    return testing::AssertionSuccess();
}

template <size_t N>
testing::AssertionResult MatchSequence(const MessageLog& log, const ExpectedMessage (&expected)[N])
{
    return MatchSequence(log, expected, N);
}

} // namespace tqwin32test
