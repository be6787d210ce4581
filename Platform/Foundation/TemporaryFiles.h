#pragma once
// The process's own temporary directory, and the files written into it for sharing. The directory is made on
// first use with an unpredictable name under $TMPDIR (else /tmp), mode 0700, and removed when the process
// ends normally. A file is replaced durably (DurableFile.h), mode 0600, so a reader sees the old file or the new
// one, never half of one.

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation {

// A failure of the file system; what() is the user-facing description.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FileWriteError when the directory cannot be made.
const std::filesystem::path& temporaryDirectory();

// Writes the bytes to the file of that name in the temporary directory, replacing a file of that name, and
// returns its path. The name is one path component: the empty name, ".", "..", and names holding "/" or a
// NUL byte are refused. Throws FileWriteError.
std::filesystem::path writeTemporaryFile(std::string_view name, const Data& bytes);

}  // namespace foundation
