#include <gtest/gtest.h>

#include "Platform/Graphics/FontCatalog.h"
#include "Platform/Graphics/FontFace.h"
#include "support/CommandPeers.h"

namespace graphics {
namespace {

// DejaVu (fonts-dejavu-core) is the installed family the tests rely on.
foundation::Data dejaVuSans() { return tarn::test::readBytes(matchFont({.family = "DejaVu Sans"}).file); }

TEST(FontTest, DecodesAScalableFontFromItsBytes) {
    const auto face = FontFace::fromData(dejaVuSans());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->familyName(), "DejaVu Sans");
    EXPECT_EQ(face->styleName(), "Book");
    EXPECT_EQ(face->postScriptName(), "DejaVuSans");
    EXPECT_GT(face->glyphCount(), 1000);
    EXPECT_FALSE(face->isBold());
    EXPECT_TRUE(face->hasGlyphs("The quick brown fox jumps over the lazy dog"));
    EXPECT_TRUE(face->hasGlyphs("\xC3\xBC\xE2\x82\xAC"));  // ü €
    EXPECT_FALSE(face->hasGlyphs("\xE4\xB8\xAD"));         // a CJK ideograph DejaVu Sans lacks
    EXPECT_FALSE(face->hasGlyphs("\xFF"));
    EXPECT_EQ(face->data(), dejaVuSans());
}

TEST(FontTest, OtherBytesAreNoFont) {
    foundation::Data truncated = dejaVuSans();
    truncated.resize(200);
    const std::pair<std::string_view, foundation::Data> cases[] = {
        {"empty", {}},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
        {"text", {'f', 'o', 'n', 't'}},
        {"truncated TrueType", truncated},
    };
    for (const auto& [name, data] : cases) EXPECT_FALSE(FontFace::fromData(data)) << name;
}

TEST(FontTest, FamiliesResolveThroughFontconfigWithFallback) {
    const FontMatch bold = matchFont({.family = "DejaVu Sans Mono", .bold = true, .fallbackFamily = "monospace"});
    EXPECT_EQ(bold.family, "DejaVu Sans Mono");
    EXPECT_FALSE(bold.isFallback);
    EXPECT_TRUE(bold.isBold);
    EXPECT_TRUE(bold.isMonospaced);
    EXPECT_TRUE(std::filesystem::exists(bold.file));
    EXPECT_EQ(FontFace::fromData(tarn::test::readBytes(bold.file))->isBold(), true);

    const FontMatch missing = matchFont({.family = "Tarnwick No Such Family", .fallbackFamily = "monospace"});
    EXPECT_TRUE(missing.isFallback);
    EXPECT_TRUE(missing.isMonospaced);
    EXPECT_NE(missing.family, "Tarnwick No Such Family");

    EXPECT_TRUE(isFontFamilyInstalled("dejavu sans"));
    EXPECT_FALSE(isFontFamilyInstalled("Tarnwick No Such Family"));
    const auto families = installedFontFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
}

}  // namespace
}  // namespace graphics
