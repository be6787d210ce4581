#pragma once
// Helpers of the editor tests: a scratch folder, files, and Python scripts run with Debian's interpreter.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Foundation/Value.h"
#include "support/ScratchFiles.h"
#include "support/TestPaths.h"

namespace tarn::test {

inline foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }
inline std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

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
