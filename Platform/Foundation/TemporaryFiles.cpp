#include "Platform/Foundation/TemporaryFiles.h"

#include "Platform/Foundation/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace foundation {

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Removes the directory when the process ends.
struct PrivateDirectory {
    std::filesystem::path path;

    PrivateDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base == '/') ? base : "/tmp";
        pattern += "/tarnwick-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw FileWriteError("The temporary folder could not be created: " + std::string(std::strerror(errno)) + ".");
        path = pattern;
    }
    ~PrivateDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& temporaryDirectory() {
    static const PrivateDirectory directory;
    return directory.path;
}

std::filesystem::path writeTemporaryFile(std::string_view name, const Data& bytes) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        throw FileWriteError("The file name " + quoted(name) + " is not valid.");
    const std::filesystem::path target = temporaryDirectory() / std::string(name);
    try {
        replaceDurably(target, bytes.data(), bytes.size());
    } catch (const std::filesystem::filesystem_error& error) {
        throw FileWriteError("The file " + quoted(name) + " could not be saved: " + error.code().message() + ".");
    }
    return target;
}

}  // namespace foundation
