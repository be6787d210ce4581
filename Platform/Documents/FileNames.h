#pragma once
// Names of files in a folder a person keeps: renaming without replacing what is there, and the numbered names
// ("Project.tarn", "Project 2.tarn", ...) that make a name free.

#include <filesystem>

namespace documents {

// 0, or the error (an errno value) of renaming `from` to `to` without replacing anything at `to`; EEXIST or
// ENOTEMPTY when something is there. A link is renamed as the link.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// "Name.ext" for 1, else "Name N.ext".
std::filesystem::path numberedName(const std::filesystem::path& name, int number);

}  // namespace documents
