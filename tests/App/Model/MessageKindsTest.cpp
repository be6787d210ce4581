// Families by Content-Type, flags and host resolutions.
#include <gtest/gtest.h>

#include "App/Model/Family.h"
#include "App/Model/Flag.h"
#include "App/Model/HostResolution.h"

namespace tarn {
namespace {

TEST(MessageKindsTest, FamilyOfAContentType) {
    struct Case {
        std::string_view contentType;
        Family family;
    };
    const Case cases[] = {
        {"text/html; charset=utf-8", Family::html},
        {"application/json;charset=UTF-8", Family::json},
        {"multipart/form-data; boundary=x", Family::form},
        {"image/svg+xml", Family::media},
        {"font/woff2", Family::font},
        {"application/vnd.ms-fontobject", Family::font},
        {"application/font-woff", Family::other},
        {"Text/HTML", Family::other},
        {"APPLICATION/JSON", Family::other},
        {" text/html", Family::other},
        {"text/html ; charset=utf-8", Family::other},
        {"application/vnd.api+json", Family::other},
        {"application/rss+xml", Family::other},
        {"application/xhtml+xml", Family::html},
        {"application/x-javascript", Family::script},
        {"text", Family::other},
        {"/json", Family::other},
        {"text/", Family::other},
        {"a/b/c", Family::other},
        {"text//html", Family::html},
        {";text/css", Family::css},
        {"", Family::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(familyForContentType(c.contentType), c.family);
    }
}

TEST(MessageKindsTest, FamilyTexts) {
    EXPECT_EQ(title(Family::script), "JavaScript");
    EXPECT_EQ(mimeTypesText(Family::media), "audio/, image/, video/, model/");
    EXPECT_EQ(mimeTypesText(Family::other), "");
    EXPECT_EQ(fileExtension(Family::text), "txt");
    for (Family f : {Family::form, Family::font, Family::media, Family::other}) EXPECT_EQ(fileExtension(f), std::nullopt);
}

TEST(MessageKindsTest, UnknownFlagsReadAsOrangeButUnknownFamiliesFail) {
    using foundation::Value;
    EXPECT_EQ(foundation::decode<Flag>(Value("pink")), Flag::orange);
    EXPECT_EQ(foundation::decode<Flag>(Value("Orange")), Flag::orange);
    EXPECT_EQ(foundation::decode<Flag>(Value("green")), Flag::green);
    EXPECT_THROW(foundation::decode<Flag>(Value(std::int64_t{1})), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<Family>(Value("pink")), foundation::DecodingError);
    EXPECT_EQ(foundation::encode(Flag::purple), Value("purple"));
    EXPECT_EQ(color(Flag::purple), colors::systemPurple);
}

TEST(MessageKindsTest, HostResolutionWritesEveryKey) {
    const foundation::Value encoded = foundation::encode(HostResolution{});
    EXPECT_EQ(encoded, (foundation::Object{{"host", ""}, {"resolution", ""}, {"isEnabled", false}}));
}

}  // namespace
}  // namespace tarn
