#pragma once
// Helpers shared by the traffic model's tests: a scratch folder and the golden-records script.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Foundation/Value.h"
#include "support/TestPaths.h"

namespace tarn::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-model-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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

// Runs golden_records.py in a mode over a folder, with Debian's Python and its standard library only.
inline ScriptResult runGoldenRecords(const std::string& mode, const std::filesystem::path& folder) {
    const auto log = folder / (mode + ".log");
    const std::string command = python() + " '" + (testDataDir() / "golden_records.py").string() + "' " + mode +
                                " '" + folder.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const auto bytes = readFile(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

}  // namespace tarn::test
