#pragma once
// Installed font families, as fontconfig knows them. A family that is not installed falls back to the font
// fontconfig picks for the fallback family named with the request (a generic family such as "monospace" or
// "sans-serif", or another family). Safe to use from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace graphics {

struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
    std::string fallbackFamily = "sans-serif";
};

struct FontMatch {
    std::string family;
    std::string style;
    std::filesystem::path file;
    int faceIndex = 0;  // of the face in a collection file
    bool isBold = false;
    bool isItalic = false;
    bool isMonospaced = false;
    // The match is not of the requested family.
    bool isFallback = false;
};

// Throws std::runtime_error only when fontconfig cannot be set up or knows no font at all.
FontMatch matchFont(const FontRequest& request);
// The font fontconfig picks for a character that the requested font lacks (as browsers fall back); none when
// no installed font has it.
std::optional<FontMatch> matchFontForCharacter(const FontRequest& request, char32_t character);
bool isFontFamilyInstalled(const std::string& family);
// Sorted, without duplicates.
std::vector<std::string> installedFontFamilies();

}  // namespace graphics
