#pragma once
// Where the engine keeps what must outlive a process (the certificate authority's key): the user's data
// directory for this program, private to the user.

#include <filesystem>
#include <system_error>

namespace wirepath {

// "$XDG_DATA_HOME/tarnwick" when that variable holds an absolute path, else "<home>/.local/share/tarnwick".
// Either argument may be null (variable unset).
std::filesystem::path defaultDataDirectory(const char* xdgDataHome, const char* home);

// The data directory of this process: the host's choice if it made one, else the default, worked out on
// first use. Each time it is worked out it is also created (mode 0700); a failure to create it shows later,
// when a file cannot be written there.
std::filesystem::path userDataDirectory();
void setUserDataDirectory(std::filesystem::path directory);

// Creates the directory and its missing parents; the directory itself gets mode 0700 when made here.
// An existing directory is left as it is.
std::error_code createPrivateDirectory(const std::filesystem::path& directory);

}  // namespace wirepath
