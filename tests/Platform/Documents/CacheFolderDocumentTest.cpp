// The package folder read as a document: body files are read from its own "cache" folder only, never through a
// link (of the folder or of the file) and never from a pipe that would keep the file-access queue waiting.
#include "Platform/Documents/CacheFolderDocument.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/TemporaryDirectory.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::optional<std::string> read(CacheFolderDocument& document, const std::string& name) {
    std::optional<std::string> text;
    bool called = false;
    document.readCacheFile(name, [&](std::optional<foundation::Data> bytes) {
        called = true;
        if (bytes) text = std::string(bytes->begin(), bytes->end());
    });
    EXPECT_TRUE(called) << name;
    return text;
}

TEST(CacheFolderDocumentTest, BodyFilesAreReadOnlyFromTheCacheFolderItself) {
    tarn::test::TemporaryDirectory directory;
    const fs::path package = directory / "Project.tarn";
    const fs::path outside = directory / "outside";
    fs::create_directories(package / "cache");
    fs::create_directory(outside);
    writeFile(outside / "secret", "outside");
    writeFile(package / "cache" / "body", "inside");
    fs::create_symlink(outside / "secret", package / "cache" / "linked");
    ASSERT_EQ(::mkfifo((package / "cache" / "pipe").c_str(), 0600), 0);
    CacheFolderDocument document(package);
    EXPECT_EQ(read(document, "body"), "inside");
    EXPECT_EQ(read(document, "linked"), std::nullopt);
    EXPECT_EQ(read(document, "pipe"), std::nullopt);
    EXPECT_EQ(read(document, "missing"), std::nullopt);

    // A "cache" that is a link to another folder is not read through.
    fs::rename(package / "cache", directory / "moved");
    fs::create_directory_symlink(outside, package / "cache");
    EXPECT_EQ(read(document, "secret"), std::nullopt);
}

}  // namespace
}  // namespace documents
