#pragma once
// Helpers shared by the traffic model's tests: a scratch folder and the golden-records script.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Foundation/Value.h"
#include "support/ScratchFiles.h"
#include "support/TestPaths.h"

namespace tarn::test {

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
