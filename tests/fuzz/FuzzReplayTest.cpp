// The fuzz targets over their checked-in corpora (corpus/<target>/): every
// file once, in a heap block of exactly its size, so that the sanitizers
// of the native build catch any read outside the input. A short replay;
// longer runs take the same targets to libFuzzer (scripts/fuzz.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> CorpusFiles(const std::string& target)
{
    std::vector<std::string> files;
    const std::filesystem::path folder = tqtest::SourcePath("tests/fuzz/corpus/" + target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, CorpusRunsCleanly)
{
    const FuzzTarget& target = GetParam();
    const std::vector<std::string> files = CorpusFiles(target.name);
    ASSERT_GE(files.size(), 3u) << "a seed corpus for " << target.name;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = ReadFile(path);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        EXPECT_EQ(0, target.run(exact.get(), bytes.size()));
    }
    // And the empty input.
    EXPECT_EQ(0, target.run(nullptr, 0));
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, testing::ValuesIn(kFuzzTargets, kFuzzTargets + kFuzzTargetCount),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

} // namespace
