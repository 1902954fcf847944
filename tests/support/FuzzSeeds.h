// The check behind every fuzz target whose seeds the project's own writers
// make: the checked-in seeds (tests/fuzz/corpus/<target>/) must be what the
// writers make today. With TQ_WRITE_FUZZ_SEEDS=1 in the environment the
// check writes them instead.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tqtest {

struct FuzzSeed {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline void CheckFuzzSeeds(const std::string& target, const std::vector<FuzzSeed>& seeds)
{
    const char* write = getenv("TQ_WRITE_FUZZ_SEEDS");
    const bool writing = write && std::string(write) == "1";
    for (const FuzzSeed& seed : seeds) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        const std::string path = SourcePath("tests/fuzz/corpus/" + target + "/" + seed.name);
        if (writing) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, seed.bytes) << seed.name << " (TQ_WRITE_FUZZ_SEEDS=1 rewrites the seeds)";
    }
}

} // namespace tqtest
