// The shell's pure tables: memory limits and the heap budget, the random
// generator, the error messages with their quiet rule, the web page address
// and the merged keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ErrorMessages.h"
#include "app/MemoryLimits.h"
#include "app/MergedKeys.h"
#include "app/RandomGenerator.h"
#include "app/WebPage.h"

namespace {

// Compares pure functions and small stateful helpers with literal expected values. The memory
// limit and web address tests walk a table of inputs and print the failing input with the
// mismatch. The generator, reporter and merged key tests instead drive one object through a
// sequence, where a result depends on the state left by earlier calls, so the order of their
// statements matters. Reported messages are captured through a callback and its context pointer,
// and this helper turns a TQString into a std::string for comparison, with null data read as
// empty.
std::string Text(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), static_cast<size_t>(s.GetLength())) : std::string();
}

TEST(MemoryLimitsTest, LimitsFollowThePhysicalMemory)
{
    // Half the physical memory is kept within 64 to 2048, and the limit is 80 percent of that, cut
    // to a whole number and never under 64. For 4095 this gives 2047, then 1637.6, so 1637; for
    // 128 it gives 64, then 51.2, raised to 64. Zero and negative sizes get the fixed pair 2048
    // and 512 instead of the minimum.
    struct Case {
        int64_t physical;
        int32_t largest;
        int32_t limit;
    } cases[] = {
        {8192, 2048, 1638}, {4096, 2048, 1638}, {4097, 2048, 1638}, {4000, 2000, 1600}, {4095, 2047, 1637},
        {160, 80, 64},      {128, 64, 64}, {127, 64, 64}, {120, 64, 64}, {100, 64, 64},
        {1, 64, 64},        {0, 2048, 512}, {-5, 2048, 512}, {int64_t(1) << 40, 2048, 1638},
    };
    for (const Case& c : cases) {
        MemoryLimits limits = ComputeMemoryLimits(c.physical);
        EXPECT_EQ(c.largest, limits.largestMB) << c.physical;
        EXPECT_EQ(c.limit, limits.limitMB) << c.physical;
    }
}

TEST(MemoryLimitsTest, BudgetIsOneAndAHalfTimesTheLimitIn64Bits)
{
    EXPECT_EQ(805306368, HeapBudgetForLimit(512));
    // The cast matters: 2048 x 1572864 is 3221225472, beyond a signed 32-bit product.
    EXPECT_EQ(int64_t(2048) * 1572864, HeapBudgetForLimit(2048));
    EXPECT_EQ(int64_t(3221225472), HeapBudgetForLimit(2048));
    EXPECT_EQ(int64_t(536870912), MemoryLimitBytes(512));
    // One more than the largest int32_t, so a 32-bit result would turn negative here.
    EXPECT_EQ(int64_t(2147483648), MemoryLimitBytes(2048));
}

TEST(RandomGeneratorTest, StepsAreNotTimesTheMultiplierModulo2To32)
{
    RandomGenerator random;
    random.state = 0;
    EXPECT_EQ(157433u, random.multiplier);
    // (NOT 0) x 157433 = 2^32 - 157433.
    EXPECT_EQ(0xFFFD9907u, random.Step());
    // Next steps the state and returns its upper 16 bits. NOT 0xFFFD9907 is 157432, and 157432 x
    // 157433 modulo 2^32 is 0xC54CF738, which gives 0xC54C.
    EXPECT_EQ(0xC54Cu, random.Next());
    EXPECT_EQ(0x7F30u, random.Next());
}

TEST(RandomGeneratorTest, SequenceAfterTenThousandStepsAndTheStrokeSeed)
{
    RandomGenerator random;
    random.state = 12345;
    random.Advance(10000);
    // The low four bits of the upper half, 0xF056, are 6, so the seed below depends on exactly
    // this state.
    EXPECT_EQ(0xF0563D79u, random.state);
    // ((state >> 16) AND 15) + 1 = 7 further steps.
    EXPECT_EQ(0xF20F53DEu, random.TakeStrokeSeed());
    // The seed is the whole 32-bit state, not just the upper half that Next returns.
    EXPECT_EQ(0xF20F53DEu, random.state);
}

// The message shown, recorded by the reporter's show function.
struct Shown {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    // Static because the reporter takes a plain function with a context pointer; the context
    // carries the Shown to fill. The texts are copied into strings, so they stay valid after the
    // call.
    static void Show(void* context, const char* text, const char* caption)
    {
        Shown* s = static_cast<Shown*>(context);
        s->texts.push_back(text);
        s->captions.push_back(caption);
    }
};

TEST(ErrorMessagesTest, TableHoldsTextsForAllButEighteen)
{
    for (int32_t code = 1; code <= 17; ++code) EXPECT_NE(nullptr, GetErrorMessageText(code)) << code;
    // A gap inside the range 1 to 19: checking the range alone does not guarantee a text, and
    // callers must expect null.
    EXPECT_EQ(nullptr, GetErrorMessageText(18));
    EXPECT_NE(nullptr, GetErrorMessageText(19));
    EXPECT_EQ(nullptr, GetErrorMessageText(0));
    EXPECT_EQ(nullptr, GetErrorMessageText(20));
    EXPECT_EQ(nullptr, GetErrorMessageText(-1));
    EXPECT_STREQ("コマンドの実行に失敗しました。\n", GetErrorMessageText(16));
    EXPECT_STREQ("一時ディレクトリへの保存に失敗しました。\n", GetErrorMessageText(17));
}

TEST(ErrorMessagesTest, DetailGoesIntoCodesThreeAndFourAndIsConsumed)
{
    Shown shown;
    ErrorReporter reporter(Shown::Show, &shown);
    // The %s must come out unchanged, which shows that the detail is inserted as data and not read
    // as a format of its own.
    reporter.SetDetail(TQString("C:\\画像\\100%s.tq2"));
    reporter.Report(3);
    ASSERT_EQ(1u, shown.texts.size());
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\nC:\\画像\\100%s.tq2\n", shown.texts[0]);
    EXPECT_EQ("エラー", shown.captions[0]);
    EXPECT_TRUE(reporter.GetDetail().IsEmpty());

    // Without a detail the message is still shown, with an empty line.
    reporter.Report(4);
    ASSERT_EQ(2u, shown.texts.size());
    EXPECT_EQ("ファイルの保存に失敗しました。\n\n\n", shown.texts[1]);

    // A document with a layer kind the program does not know names the file.
    reporter.SetDetail(TQString("C:\\a.tq2"));
    reporter.Report(19);
    ASSERT_EQ(3u, shown.texts.size());
    EXPECT_EQ("このファイルには、このバージョンのプログラムが扱えない種類の拡張レイヤーが含まれているため開けません。\n\n"
              "C:\\a.tq2\n",
              shown.texts[2]);
    // Both lists drop the last message together to stay parallel, and the count is back at 2 for
    // the silent codes below.
    shown.texts.pop_back();
    shown.captions.pop_back();

    // Codes without a text show nothing but still consume the detail.
    reporter.SetDetail(TQString("x"));
    reporter.Report(18);
    // Set again because the previous report consumed it; otherwise code 0 would have nothing to
    // consume.
    reporter.SetDetail(TQString("x"));
    reporter.Report(0);
    EXPECT_EQ(2u, shown.texts.size());
    EXPECT_TRUE(reporter.GetDetail().IsEmpty());
}

// After the out-of-memory message only its repeats are held back: a later
// failed save is still reported.
TEST(ErrorMessagesTest, QuietRuleHoldsBackOnlyRepeatedOutOfMemory)
{
    Shown shown;
    ErrorReporter reporter(Shown::Show, &shown);
    EXPECT_FALSE(reporter.HasShownOutOfMemory());
    reporter.Report(1);
    reporter.Report(2);
    EXPECT_TRUE(reporter.HasShownOutOfMemory());
    reporter.Report(2);
    reporter.Report(2);
    // Code 1 is shown again even though code 2 is now quiet: the rule goes by the code. Of the
    // seven reports, only the second and third of code 2 are dropped, leaving five messages.
    reporter.Report(1);
    reporter.SetDetail(TQString("D:\\a.tq2"));
    reporter.Report(4);
    reporter.Report(16);
    std::vector<std::string> firstLines;
    // Only the first line is compared, since the save message carries the file name further down;
    // that name is checked separately at index 3.
    for (const std::string& t : shown.texts) firstLines.push_back(t.substr(0, t.find('\n')));
    std::vector<std::string> expected = {
        "作業用メモリが不足しています。", "作業用メモリを確保できませんでした。",
        "作業用メモリが不足しています。", "ファイルの保存に失敗しました。", "コマンドの実行に失敗しました。",
    };
    EXPECT_EQ(expected, firstLines);
    EXPECT_NE(std::string::npos, shown.texts[3].find("D:\\a.tq2"));
}

TEST(WebPageTest, AddressIsHttpsOnTheProgramSiteUnlessTheSettingIsAPlainHttpsSite)
{
    struct Case {
        // Null and empty both select the default site. One trailing slash is accepted and not
        // doubled in the address, but two are refused. Ports 0 and 65536 lie just outside the
        // valid range, and the scheme must be lower case.
        const char* setting;
        const char* anchor;
        const char* address;
    } cases[] = {
        {nullptr, nullptr, "https://vomel.example/tequo2/index.html"},
        {"", "freeware", "https://vomel.example/tequo2/index.html#freeware"},
        {"https://example.org", nullptr, "https://example.org/tequo2/index.html"},
        {"https://example.org/", "freeware", "https://example.org/tequo2/index.html#freeware"},
        {"https://a-b.example.org:8443", nullptr, "https://a-b.example.org:8443/tequo2/index.html"},
        // Refused settings fall back to the program's own site.
        {"http://example.org", nullptr, "https://vomel.example/tequo2/index.html"},
        {"example.org", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https:///", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://user@example.org", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://example.org/evil?x=1", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://example.org//", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://example.org:0", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://example.org:65536", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://example.org:", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://-bad.example", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://a..b", nullptr, "https://vomel.example/tequo2/index.html"},
        {"https://exa mple.org", nullptr, "https://vomel.example/tequo2/index.html"},
        {"file://C:/x", nullptr, "https://vomel.example/tequo2/index.html"},
        {"HTTPS://example.org", nullptr, "https://vomel.example/tequo2/index.html"},
        // A crafted anchor is left out.
        {nullptr, "a\" & calc", "https://vomel.example/tequo2/index.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.address, Text(BuildWebPageAddress(c.setting, c.anchor)))
            << (c.setting ? c.setting : "(null)");
    }
}

// An accelerator-like record for the native build.
struct Entry {
    uint8_t fVirt;
    uint16_t key;
    uint16_t cmd;
};

TEST(MergedKeysTest, SharedKeysBecomeOneEntryWithTheCandidatesInOrder)
{
    // Key 1 bound three times, key 2 twice (one of them with other flags),
    // key 3 once.
    Entry entries[] = {
        {1, 1, 100}, {1, 2, 200}, {1, 1, 101}, {3, 2, 300}, {1, 3, 400}, {1, 2, 201}, {1, 1, 102},
    };
    MergedKeyTable table;
    // Build rewrites the array in place and returns the new length. Entries match only when both
    // flags and key agree, so {3, 2} stays apart from {1, 2}: seven entries lose two for key 1 and
    // one for key 2, leaving four.
    const int32_t count = table.Build(entries, 7);
    ASSERT_EQ(4, count);
    struct Expected {
        uint8_t fVirt;
        uint16_t key;
        // A shared key's command becomes 0xC000 plus its group index, with groups numbered by
        // first appearance; an unshared key keeps its own command.
        uint16_t cmd;
    } expected[] = {{1, 1, 0xC000}, {1, 2, 0xC001}, {3, 2, 300}, {1, 3, 400}};
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(expected[i].fVirt, entries[i].fVirt) << i;
        EXPECT_EQ(expected[i].key, entries[i].key) << i;
        EXPECT_EQ(expected[i].cmd, entries[i].cmd) << i;
    }
    ASSERT_EQ(2, table.GetGroupCount());
    // The first entry's command, then the others from the last back.
    ASSERT_EQ(3, table.GetCandidateCount(0));
    EXPECT_EQ(100, table.GetCandidate(0, 0));
    EXPECT_EQ(102, table.GetCandidate(0, 1));
    EXPECT_EQ(101, table.GetCandidate(0, 2));
    ASSERT_EQ(2, table.GetCandidateCount(1));
    EXPECT_EQ(200, table.GetCandidate(1, 0));
    EXPECT_EQ(201, table.GetCandidate(1, 1));
    // Zero stands for nothing there: group 2 does not exist, and group 1 ends at index 1.
    EXPECT_EQ(0, table.GetCandidateCount(2));
    EXPECT_EQ(0, table.GetCandidate(1, 2));

    // A rebuild starts from an empty table.
    Entry single[] = {{1, 9, 900}};
    EXPECT_EQ(1, table.Build(single, 1));
    EXPECT_EQ(0, table.GetGroupCount());
}

} // namespace
