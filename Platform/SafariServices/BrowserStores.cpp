#include "Platform/SafariServices/BrowserStores.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace safari {

namespace fs = std::filesystem;

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

fs::path chromiumStore(const fs::path& home) { return home / ".pki" / "nssdb"; }

std::vector<fs::path> firefoxProfiles(const fs::path& home) {
    std::vector<fs::path> profiles;
    if (home.empty()) return profiles;
    const fs::path folders[] = {home / ".mozilla/firefox", home / ".mozilla/firefox-esr",
                                home / "snap/firefox/common/.mozilla/firefox",
                                home / ".var/app/org.mozilla.firefox/.mozilla/firefox"};
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (!entry.is_directory(error)) continue;
            // A profile has its preferences or its stores; the crash reports and the like beside them do not.
            static constexpr const char* markers[] = {"cert9.db", "prefs.js", "times.json"};
            const bool isProfile = std::any_of(std::begin(markers), std::end(markers),
                                               [&](const char* file) { return fs::exists(entry.path() / file, error); });
            if (isProfile) profiles.push_back(entry.path());
        }
    }
    std::sort(profiles.begin(), profiles.end());
    return profiles;
}

namespace {

bool isPlain(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && (std::isalnum(u) || std::string_view("/._-+@%,=:").find(c) != std::string_view::npos);
    });
}

std::string singleQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string shellPath(const fs::path& path, const fs::path& home) {
    const std::string text = path.lexically_normal().string();
    const std::string base = home.empty() ? std::string() : home.lexically_normal().string();
    if (!base.empty() && base != "/" && text.size() > base.size() && text.starts_with(base) && text[base.size()] == '/') {
        const std::string rest = text.substr(base.size());
        return isPlain(rest) ? "$HOME" + rest : "\"$HOME\"" + singleQuoted(rest);
    }
    return isPlain(text) ? text : singleQuoted(text);
}

}  // namespace safari
