#pragma once
// The web client's files, built into the program: plain ES modules and a style sheet, served as they are.

#include <string_view>

namespace webui {

struct StaticFile {
    std::string_view contentType;
    std::string_view content;
};

// The file at a path below the client's folder ("app.js"); none for any other path.
const StaticFile* staticFile(std::string_view path);

}  // namespace webui
