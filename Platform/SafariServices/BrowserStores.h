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

// Firefox's profiles, sorted: the folders under ~/.mozilla/firefox and ~/.mozilla/firefox-esr (and the
// folders of the snap and flatpak packages) that hold a profile's files.
std::vector<std::filesystem::path> firefoxProfiles(const std::filesystem::path& home);

// A path as a person pastes it into a shell: one under the home folder begins with $HOME, and a path with any
// character a shell reads otherwise is quoted.
std::string shellPath(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace safari
