#include "App/Model/FileSignature.h"

#include <gtest/gtest.h>

#include "Fixtures.h"

namespace tarn {
namespace {

using foundation::Data;

std::optional<std::string_view> detectedExtension(const Data& body) {
    const auto row = FileSignature::detect(body);
    return row ? std::optional(row->ext) : std::nullopt;
}

TEST(FileSignatureTest, RealFilesMadeOnThisMachine) {
    test::ScratchFolder folder;
    const std::string command = test::python() + " '" + (test::testDataDir() / "file_samples.py").string() + "' '" +
                                folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        std::string_view file;
        std::optional<std::string_view> ext;
    };
    const Case cases[] = {
        {"sample.png", "png"},   {"sample.gif", "gif"}, {"sample.bmp", "bmp"},       {"sample.ico", "ico"},
        {"sample.pdf", "pdf"},   {"sample.wav", "wav"}, {"sample.mid", "mid"},       {"sample.gz", "gz"},
        {"sample.bz2", "bz2"},   {"sample.xz", "xz"},   {"sample.zip", "zip"},       {"sample.epub", "epub"},
        {"sample.tar", "tar"},   {"sample.sqlite", "sqlite"}, {"sample.ar", "ar"},   {"sample.deb", "deb"},
        {"sample.rtf", "rtf"},   {"sample.ps", "ps"},   {"sample.txt", std::nullopt}, {"sample.json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(detectedExtension(test::readFile(folder.path() / c.file)), c.ext);
    }
}

Data bytes(std::initializer_list<std::uint8_t> head, std::size_t size = 0) {
    Data d(head);
    if (d.size() < size) d.resize(size, 0);
    return d;
}

Data withText(Data d, std::size_t offset, std::string_view text) {
    if (d.size() < offset + text.size()) d.resize(offset + text.size(), 0);
    std::copy(text.begin(), text.end(), d.begin() + static_cast<std::ptrdiff_t>(offset));
    return d;
}

TEST(FileSignatureTest, OrderAndSizesOfTheTable) {
    Data eot(83, 0);
    eot = withText(eot, 34, "LP");
    eot[82] = 1;
    const Data shortEot(eot.begin(), eot.begin() + 82);
    Data ebml = bytes({0x1A, 0x45, 0xDF, 0xA3}, 40);
    ebml[20] = 0x42;
    ebml[21] = 0x82;
    ebml[22] = 0x84;
    struct Case {
        std::string_view name;
        Data body;
        std::optional<std::string_view> ext;
    };
    const Case cases[] = {
        {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), "jpg"},
        {"one byte", bytes({0xFF}), std::nullopt},
        {"empty", {}, std::nullopt},
        {"zip of 40 bytes", bytes({0x50, 0x4B, 0x03, 0x04}, 40), std::nullopt},
        {"cr2 before tif", withText(bytes({0x49, 0x49, 0x2A, 0x00}, 10), 8, "CR"), "cr2"},
        {"tif", bytes({0x49, 0x49, 0x2A, 0x00}, 10), "tif"},
        {"webp before wav and avi", withText(withText(bytes({}), 0, "RIFF"), 8, "WEBP"), "webp"},
        {"avi", withText(withText(bytes({}), 0, "RIFF"), 8, "AVI "), "avi"},
        {"mp4", withText(bytes({0, 0, 0, 0x18}, 28), 4, "ftyp"), "mp4"},
        {"short mp4 start", withText(bytes({0, 0, 0, 0x18}, 12), 4, "ftyp"), std::nullopt},
        {"mov", withText(bytes({0, 0, 0, 0x14}, 8), 4, "ftyp"), "mov"},
        {"m4v before mp4", withText(bytes({0, 0, 0, 0x1C}, 28), 4, "ftypM4V"), "m4v"},
        {"webm", withText(ebml, 23, "webm"), "webm"},
        {"matroska", withText(ebml, 23, "matroska"), "mkv"},
        {"ebml of another type", withText(ebml, 23, "other"), std::nullopt},
        {"eot of 83 bytes", eot, "eot"},
        {"eot of 82 bytes", shortEot, std::nullopt},
        {"mpeg", bytes({0, 0, 1, 0xBA}), "mpg"},
        {"not mpeg", bytes({0, 0, 1, 0x0B}), std::nullopt},
        {"7z", bytes({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), "7z"},
        {"compress", bytes({0x1F, 0x9D}), "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectedExtension(c.body), c.ext);
    }
    const auto png = FileSignature::detect(bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->mime, "image/png");
    EXPECT_EQ(png->type, FileType::png);
}

}  // namespace
}  // namespace tarn
