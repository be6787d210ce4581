#include "Platform/SafariServices/BrowserStores.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace safari {

namespace fs = std::filesystem;

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

fs::path chromiumStore(const fs::path& home) { return home / ".pki" / "nssdb"; }

std::vector<fs::path> firefoxFolders(const fs::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path configHome = config && *config && fs::path(config).is_absolute() ? fs::path(config) : home / ".config";
    return {home / ".mozilla/firefox", home / ".mozilla/firefox-esr", configHome / "mozilla/firefox",
            home / "snap/firefox/common/.mozilla/firefox", home / ".var/app/org.mozilla.firefox/.mozilla/firefox"};
}

namespace {

std::string trimmed(std::string text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

// The profiles a folder's profiles.ini names: its [Profile…] sections' Path, relative to the folder unless the
// section says IsRelative=0. A file that is missing or does not read names none.
std::vector<fs::path> listedProfiles(const fs::path& folder) {
    std::vector<fs::path> listed;
    std::ifstream file(folder / "profiles.ini");
    struct Section {
        bool isProfile = false;
        std::string path;
        bool isRelative = true;
    } section;
    const auto close = [&] {
        if (section.isProfile && !section.path.empty())
            listed.push_back(section.isRelative ? folder / section.path : fs::path(section.path));
        section = {};
    };
    std::string line;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            close();
            section.isProfile = line.starts_with("[Profile") && line.back() == ']';
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "Path") section.path = value;
        if (key == "IsRelative") section.isRelative = value != "0";
    }
    close();
    return listed;
}

}  // namespace

std::vector<fs::path> firefoxProfiles(const fs::path& home) {
    std::vector<fs::path> profiles;
    if (home.empty()) return profiles;
    std::error_code error;
    for (const fs::path& folder : firefoxFolders(home)) {
        for (const fs::path& profile : listedProfiles(folder))
            if (fs::is_directory(profile, error)) profiles.push_back(profile.lexically_normal());
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (!entry.is_directory(error)) continue;
            // A profile has its preferences or its stores; the crash reports and the like beside them do not.
            static constexpr const char* markers[] = {"cert9.db", "prefs.js", "times.json"};
            const bool isProfile = std::any_of(std::begin(markers), std::end(markers),
                                               [&](const char* file) { return fs::exists(entry.path() / file, error); });
            if (isProfile) profiles.push_back(entry.path().lexically_normal());
        }
    }
    // The same profile, listed and found, or reached through two names of one folder, counts once, under the
    // name it was first found by.
    std::vector<fs::path> seen, unique;
    for (const fs::path& profile : profiles) {
        fs::path canonical = fs::canonical(profile, error);
        if (error) canonical = profile;
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
        seen.push_back(std::move(canonical));
        unique.push_back(profile);
    }
    std::sort(unique.begin(), unique.end());
    return unique;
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
