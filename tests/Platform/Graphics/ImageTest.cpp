#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include "support/CommandPeers.h"
#include "support/TestPaths.h"

namespace graphics {
namespace {

// Images encoded by Pillow, made once for the suite.
class ImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new tarn::test::ScratchDirectory();
        tarn::test::runCommandChecked(tarn::test::python() + " " + (tarn::test::testDataDir() / "make_images.py").string() +
                                      " " + scratch->path().string());
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    static foundation::Data bytes(const std::string& name) { return tarn::test::readBytes(scratch->path() / name); }

    static tarn::test::ScratchDirectory* scratch;
};
tarn::test::ScratchDirectory* ImageTest::scratch = nullptr;

// Each channel within `tolerance` of the expected 0xRRGGBBAA.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ImageTest, DecodesEachFormatToRGBA) {
    struct Case {
        std::string name;
        ImageFormat format;
        std::uint32_t width, height;
        std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>> pixels;
        int tolerance;
    };
    const Case cases[] = {
        {"pixels.png", ImageFormat::png, 3, 2,
         {{{0, 0}, 0xFF0000FF}, {{1, 0}, 0x00FF00FF}, {{2, 0}, 0x0000FFFF}, {{0, 1}, 0xFFFFFFFF}, {{1, 1}, 0x80808080},
          {{2, 1}, 0x00000000}},
         0},
        {"palette.png", ImageFormat::png, 2, 2, {{{1, 1}, 0x000000FF}}, 0},
        {"grey.png", ImageFormat::png, 2, 2, {{{0, 0}, 0xC8C8C8FF}}, 0},
        {"red.jpg", ImageFormat::jpeg, 16, 8, {{{0, 0}, 0xFF0000FF}, {{15, 7}, 0xFF0000FF}}, 3},
        {"grey.jpg", ImageFormat::jpeg, 8, 8, {{{4, 4}, 0x5A5A5AFF}}, 2},
        {"progressive.jpg", ImageFormat::jpeg, 64, 64, {{{32, 32}, 0x0000FFFF}}, 3},
        {"cmyk.jpg", ImageFormat::jpeg, 8, 8, {{{4, 4}, 0xFF0000FF}}, 3},
        {"animated.gif", ImageFormat::gif, 4, 4, {{{0, 0}, 0xFF0000FF}, {{3, 3}, 0xFF0000FF}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Image::decode(bytes(c.name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_EQ(image->rgba().size(), std::size_t{c.width} * c.height * 4);
        for (const auto& [at, colour] : c.pixels) EXPECT_TRUE(near(image->pixel(at.first, at.second), colour, c.tolerance));
    }
}

TEST_F(ImageTest, InterlacedGIFRowsLandInTheirPlaces) {
    for (const std::string name : {"stripes.gif", "stripes-interlaced.gif"}) {
        SCOPED_TRACE(name);
        const auto image = Image::decode(bytes(name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixel(2, 0), 0u) << "the transparent index";
        for (std::uint32_t row = 1; row < 8; ++row) {
            const std::uint32_t colour = (row * 30) << 24 | (255 - row * 30) << 16 | (7 * row) << 8 | 0xFF;
            EXPECT_EQ(image->pixel(3, row), colour) << "row " << row;
        }
    }
}

TEST_F(ImageTest, RefusesImagesAboveThePixelCap) {
    EXPECT_TRUE(Image::decode(bytes("hundred.png"), 10000));
    EXPECT_FALSE(Image::decode(bytes("hundred.png"), 9999));
    EXPECT_FALSE(Image::decode(bytes("red.jpg"), 16 * 8 - 1));
    EXPECT_FALSE(Image::decode(bytes("animated.gif"), 15));
    // Refused from its header, before the ten-gigapixel canvas is allocated.
    EXPECT_EQ(Image::sniff(bytes("huge.png")), ImageFormat::png);
    EXPECT_FALSE(Image::decode(bytes("huge.png")));
}

TEST_F(ImageTest, DamagedAndForeignBytesGiveNoImage) {
    auto truncated = [](foundation::Data data) {
        data.resize(data.size() / 2);
        return data;
    };
    const std::pair<std::string_view, foundation::Data> cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"truncated PNG", truncated(bytes("pixels.png"))},
        {"JPEG start only", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}},
        {"GIF header only", {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0}},
        {"truncated GIF", truncated(bytes("stripes.gif"))},
    };
    for (const auto& [name, data] : cases) EXPECT_FALSE(Image::decode(data)) << name;
    EXPECT_EQ(Image::sniff({'h', 'i'}), std::nullopt);
}

}  // namespace
}  // namespace graphics
