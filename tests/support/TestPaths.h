#pragma once
// Paths the build hands to every test executable.

#include <filesystem>
#include <string>

namespace tarn::test {

inline std::filesystem::path sourceDir() { return TARN_SOURCE_DIR; }
// The folder of the test's own CMakeLists.txt, where its fixtures lie.
inline std::filesystem::path testDataDir() { return TARN_TEST_DATA_DIR; }
// Debian's interpreter, which sees Debian's Python packages.
inline std::string python() { return TARN_PYTHON; }

}  // namespace tarn::test
