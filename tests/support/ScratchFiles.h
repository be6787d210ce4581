#pragma once
// A scratch folder for a test, the whole bytes of a file read or written, and what a helper script printed.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Foundation/Value.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

using ScratchFolder = TemporaryDirectory;

inline foundation::Data readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return foundation::Data(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const foundation::Data& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ScriptResult {
    int exitCode = -1;
    std::string output;
};

}  // namespace tarn::test
