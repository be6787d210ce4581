// The settings suite's file, arbitrary bytes (records inside it are property lists of their own): opening it
// and reading every key never crashes; an unreadable file is moved aside and every key reads its default.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "App/Rules/Settings.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, emptied before each input and removed when the process exits.
const fs::path& scratch() {
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("tarn-settings-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    // Registered once the folder's name is complete, so that it runs before the name is destroyed.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch(), ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(scratch())) fs::remove_all(entry.path());
    const fs::path file = scratch() / "suite.plist";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tarn::Settings settings(std::make_shared<foundation::UserDefaults>(file));
    (void)settings.dump();
    return 0;
}
