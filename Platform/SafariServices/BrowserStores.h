#pragma once
// Where the browsers of this machine keep the authorities they trust, beside the system's store: Chromium in
// one NSS database in the home folder, Firefox in one NSS database in each of its profiles. The certificate
// page names them in its commands, and the app's trust check reads them.

#include <filesystem>
#include <string>
#include <vector>

namespace safari {

// $HOME, else the password database's home of this user; empty when neither is known.
std::filesystem::path homeFolder();

// Chromium's database of trusted authorities: ~/.pki/nssdb.
std::filesystem::path chromiumStore(const std::filesystem::path& home);

// The folders Firefox keeps its profiles in, the usual first: ~/.mozilla/firefox, ~/.mozilla/firefox-esr,
// $XDG_CONFIG_HOME/mozilla/firefox (~/.config/mozilla/firefox when the variable is unset or not absolute), then
// those of the snap and flatpak packages.
std::vector<std::filesystem::path> firefoxFolders(const std::filesystem::path& home);

// Firefox's profiles, sorted and each once: in each of those folders, the profiles its profiles.ini names that
// exist (relative to the folder unless IsRelative=0), and the folders in it that hold a profile's files.
std::vector<std::filesystem::path> firefoxProfiles(const std::filesystem::path& home);

// A path as a person pastes it into a shell: one under the home folder begins with $HOME, and a path with any
// character a shell reads otherwise is quoted.
std::string shellPath(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace safari
