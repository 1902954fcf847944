// Helpers shared by the tests: where the source tree and the fixtures are,
// seen from the running test (a Windows path under Wine), a fixture's
// bytes, and whether the test runs under Wine.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace tqtest {

// Absolute path of a file below the source tree, e.g. SourcePath("tests/core/data/x.bin").
// Under Wine the path is given as a Windows path on drive Z:.
std::string SourcePath(const std::string& relative);

// The bytes of a file below the source tree (SourcePath); empty when it
// cannot be read.
std::vector<uint8_t> ReadSourceFile(const std::string& relative);

// A fresh, empty folder for one test's files, below the build tree.
std::string TempFolder(const std::string& name);

// True when the test runs on Wine rather than on Windows itself.
bool RunningOnWine();

} // namespace tqtest
