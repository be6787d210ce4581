#pragma once
// The desktop's trash, as the freedesktop.org trash specification lays it out: what is moved to the trash goes
// into "files/" under a name not yet taken there, beside an info file "info/<name>.trashinfo" that says where it
// was and when it was deleted, so a file manager can list it and put it back.
//
// The name is taken by creating the info file exclusively, then the item is renamed into "files/" (copied and
// then removed when it lies on another file system). A link is moved as the link, never what it points to.

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace documents {

// The home trash: $XDG_DATA_HOME/Trash when that is an absolute path, else ~/.local/share/Trash.
std::filesystem::path homeTrashDirectory();

class TrashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Moves the item into the trash (its folders made, mode 0700, when missing) and answers where it is now. Throws
// TrashError with the reason when the item is missing or cannot be moved; the item then stays where it was and
// no info file is left behind.
std::filesystem::path moveToTrash(const std::filesystem::path& item,
                                  const std::filesystem::path& trash = homeTrashDirectory());

// The info file's text for an item that was at `originalPath` (absolute), deleted at `deleted` (local time).
std::string trashInfo(const std::filesystem::path& originalPath, std::time_t deleted);

}  // namespace documents
