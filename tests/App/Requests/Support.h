#pragma once
// Helpers of the editor tests: a scratch folder, files, and Python scripts run with Debian's interpreter.

#include <sys/wait.h>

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
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-editor-XXXXXX").string();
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

inline foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }
inline std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

struct ScriptResult {
    int exitCode = -1;
    std::string output;
};

// Runs one of this folder's Python scripts with its arguments; output and errors are collected.
inline ScriptResult runScript(const std::string& script, const std::string& arguments,
                              const std::filesystem::path& folder) {
    const auto log = folder / (script + ".log");
    const std::string command = python() + " '" + (testDataDir() / script).string() + "' " + arguments + " > '" +
                                log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const auto output = readFile(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(output.begin(), output.end())};
}

}  // namespace tarn::test
