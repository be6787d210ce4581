#include "App/Capture/Document.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/TunnelMessage.h"
#include "App/MacLink/ConnectionStatus.h"
#include "App/MacLink/DeviceMessage.h"
#include "Platform/Foundation/DurableFile.h"
#include "Platform/Foundation/PropertyList.h"
#include "CaptureTesting.h"
#include "Platform/Defaults/UserDefaults.h"
#include "support/DamagedPropertyList.h"
#include "support/PrivateMounts.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The project as a save writes it, from scratch.
std::string encodedProject(const Project& project) {
    const auto bytes = project.binaryPropertyList();
    return std::string(bytes.begin(), bytes.end());
}

// Saves and answers the save's outcome once its completion ran; `meanwhile` runs right after the save was asked
// for, while it writes.
std::optional<std::string> saveAndAnswer(Document& document, const std::function<void()>& meanwhile = {}) {
    std::optional<std::string> failure = "no answer";
    bool answered = false;
    document.save([&](std::optional<std::string> result) {
        failure = std::move(result);
        answered = true;
    });
    if (meanwhile) meanwhile();
    EXPECT_TRUE(test::waitFor([&] { return answered; }));
    return failure;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Entry entryWithFileResponse(const foundation::UUID& body) {
    Entry entry;
    entry.number = 1;
    entry.transaction.request = test::getRequest("/");
    entry.transaction.response = test::okResponse(HTTP::Body::file(body, Family::media, 5));
    return entry;
}

// Entries numbered 1 to `count`, each a request for "/<number>".
void addRequests(EntryMap& entries, int count) {
    for (int i = 1; i <= count; ++i) {
        Entry entry;
        entry.number = i;
        entry.transaction.request = test::getRequest("/" + std::to_string(i));
        entries.emplace(entry.uuid, std::move(entry));
    }
}

// While it lives, every replacement of "project.plist" fails as the disk would answer it.
class FailingSaves {
public:
    explicit FailingSaves(int error = ENOSPC) {
        foundation::setReplacementHook([error](foundation::ReplacementStep step, const std::string& name, std::size_t) {
            return step == foundation::ReplacementStep::written && name == "project.plist" ? error : 0;
        });
    }
    ~FailingSaves() { foundation::setReplacementHook({}); }
    FailingSaves(const FailingSaves&) = delete;
    FailingSaves& operator=(const FailingSaves&) = delete;
};

class DocumentTest : public ::testing::Test {
protected:
    void TearDown() override { foundation::setReplacementHook({}); }
    std::shared_ptr<Document> openNew() {
        Document::createEmpty(package);
        auto document = Document::make(package);
        document->open();
        // The open's own file work is done: files put in "cache/" from here on are the test's.
        document->waitForFileAccess();
        return document;
    }
    test::TemporaryDirectory directory;
    fs::path package = directory / "Project.tarn";
};

TEST_F(DocumentTest, NewPackageIsOwnerOnlyAndOpensWithTheDefaultProject) {
    auto document = openNew();
    ASSERT_TRUE(document->project);
    EXPECT_EQ(document->project->testGroups().size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(package.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((package / "project.plist").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DocumentTest, PackagesThatDoNotOpenAreReportedAndLeftAsTheyWere) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> damage;
        bool decoderError;
    };
    const std::vector<Case> cases{
        {"no project.plist", [](const fs::path& p) { fs::remove(p / "project.plist"); }, false},
        {"garbage project.plist", [](const fs::path& p) { writeFile(p / "project.plist", "not a plist"); }, true},
        {"garbage project.plist, no cache folder",
         [](const fs::path& p) {
             writeFile(p / "project.plist", "not a plist");
             fs::remove(p / "cache");
         },
         true},
    };
    for (const auto& c : cases) {
        fs::remove_all(package);
        Document::createEmpty(package);
        c.damage(package);
        const auto before = fs::exists(package / "project.plist") ? readFile(package / "project.plist") : "";
        auto document = Document::make(package);
        if (c.decoderError) {
            EXPECT_THROW(document->open(), foundation::DecodingError) << c.name;
        } else {
            try {
                document->open();
                ADD_FAILURE() << c.name << " opened";
            } catch (const Document::DocumentError& error) {
                EXPECT_STREQ(error.what(), "Project contents could not be read.");
            }
        }
        EXPECT_FALSE(document->project) << c.name;
        document->close();
        if (fs::exists(package / "project.plist")) {
            EXPECT_EQ(readFile(package / "project.plist"), before) << c.name;
        }
        EXPECT_EQ(fs::exists(package / "cache"), c.name.find("no cache") == std::string::npos) << c.name;
    }
}

// Something other than a file in place of "project.plist" is named as what it is, where it used to read as a
// package without "project.plist"; nothing is read through a link or waited on, and it stays where it is.
TEST_F(DocumentTest, AProjectFileThatIsNoFileIsNamedAsWhatItIs) {
    Document::createEmpty(directory / "Elsewhere.tarn");
    const bool root = ::geteuid() == 0;
    const std::vector<std::pair<std::function<void(const fs::path&)>, std::string>> cases{
        {[this](const fs::path& p) { fs::create_symlink(directory / "Elsewhere.tarn" / "project.plist", p); },
         "\"project.plist\" is a symbolic link: the project is read only from a file of its own, never through a link."},
        {[](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "\"project.plist\" is a pipe, not a file."},
        {[](const fs::path& p) { fs::create_directory(p); }, "\"project.plist\" is a folder, not a file."},
        {[root](const fs::path& p) {
             // Only root makes a device; anyone else links to one, which is refused as a link.
             if (root) ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0) << std::strerror(errno);
             else fs::create_symlink("/dev/null", p);
         },
         root ? "\"project.plist\" is a device, not a file." : "\"project.plist\" is a symbolic link"},
    };
    for (const auto& [make, says] : cases) {
        SCOPED_TRACE(says);
        fs::remove_all(package);
        Document::createEmpty(package);
        fs::remove(package / "project.plist");
        make(package / "project.plist");
        const auto kind = fs::symlink_status(package / "project.plist").type();
        auto document = Document::make(package);
        try {
            document->open();
            ADD_FAILURE() << "opened";
        } catch (const Document::DocumentError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Project contents could not be read: " + says)) << error.what();
        }
        EXPECT_FALSE(document->isOpen());
        EXPECT_EQ(fs::symlink_status(package / "project.plist").type(), kind);
    }
    if (!root) GTEST_SKIP() << "the device was tried as a link to one: making a device needs root";
}

// A package as a careless person or an attacker leaves it: a folder outside with a file of its own and a file
// named like a body the project names, and links to them from the package.
class HostileDocumentTest : public DocumentTest {
protected:
    void SetUp() override {
        fs::create_directory(outside);
        writeFile(outside / "precious.txt", "keep me");
        writeFile(outside / named.uuidString(), "outside body");
        Document::createEmpty(package);
        auto document = Document::make(package);
        document->open();
        const auto entry = entryWithFileResponse(named);
        document->project->history.entries.insert_or_assign(entry.uuid, entry);
        document->updateChangeCount();
        ASSERT_EQ(document->close(), std::nullopt);
    }
    // Everything outside is as it was.
    void expectOutsideUntouched() {
        EXPECT_EQ(readFile(outside / "precious.txt"), "keep me");
        EXPECT_EQ(readFile(outside / named.uuidString()), "outside body");
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& child : fs::directory_iterator(outside)) ++count;
        EXPECT_EQ(count, 2u) << "nothing was written outside the package";
    }
    // What a read finds, the same with a head read before it (or nothing either way).
    std::optional<foundation::Data> read(Document& document, const std::string& name) {
        std::optional<foundation::Data> bytes, prefixed;
        document.performAsynchronousFileAccess([&] {
            document.readCacheFile(name, [&](auto read) { bytes = read; });
            document.readCacheFile(name, test::bytes("head"), [&](auto read) { prefixed = read; });
        });
        document.waitForFileAccess();
        if (bytes) bytes->insert(bytes->begin(), {'h', 'e', 'a', 'd'});
        EXPECT_EQ(prefixed, bytes) << name;
        if (bytes) bytes->erase(bytes->begin(), bytes->begin() + 4);
        return bytes;
    }
    fs::path outside = directory / "outside";
    foundation::UUID named;
};

// A "cache" that links to another folder does not open: that folder is neither read, nor written, nor emptied.
TEST_F(HostileDocumentTest, ACacheFolderThatIsALinkIsRefused) {
    fs::remove_all(package / "cache");
    fs::create_directory_symlink(outside, package / "cache");
    auto document = Document::make(package);
    try {
        document->open();
        ADD_FAILURE() << "opened";
    } catch (const Document::CacheFolderError& error) {
        EXPECT_NE(std::string(error.what()).find("\"cache\" folder is a symbolic link"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(document->isOpen());
    document->close();
    expectOutsideUntouched();
    EXPECT_TRUE(fs::is_symlink(package / "cache"));

    // A "cache" that is a file is no folder of bodies either.
    fs::remove(package / "cache");
    writeFile(package / "cache", "a file");
    EXPECT_THROW(document->open(), Document::CacheFolderError);
}

// "cache" replaced by a link while the project is open: imports, reads, Clear History and saving keep to the
// folder the document opened, and nothing outside changes.
TEST_F(HostileDocumentTest, ACacheFolderSwappedForALinkWhileOpenIsNotWrittenThrough) {
    auto document = Document::make(package);
    document->open();
    fs::rename(package / "cache", directory / "opened-cache");
    fs::create_directory_symlink(outside, package / "cache");
    fs::create_directory(directory / "data");
    const foundation::UUID imported;
    writeFile(directory / "data" / imported.uuidString(), "new body");
    document->performAsynchronousFileAccess([document, source = directory / "data" / imported.uuidString()] {
        document->importCacheFile(source);
        document->removeAllCacheFiles();
    });
    EXPECT_EQ(read(*document, named.uuidString()), std::nullopt);
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    expectOutsideUntouched();
    EXPECT_TRUE(fs::is_empty(directory / "opened-cache")) << "the import went to the opened folder and was cleared there";
}

// Clear History removes the bodies the project names and no other file of "cache/": a person's own file and a
// body no record names stay.
TEST_F(HostileDocumentTest, ClearingRemovesOnlyTheBodiesTheProjectNames) {
    writeFile(package / "cache" / named.uuidString(), "named body");
    writeFile(package / "cache" / "precious.txt", "mine");
    auto document = Document::make(package);
    document->open();
    document->waitForFileAccess();
    const foundation::UUID stray;
    writeFile(package / "cache" / stray.uuidString(), "stray body");
    EXPECT_TRUE(document->missingBodyFiles().empty());
    EXPECT_EQ(document->missingBodiesDescription(), "");
    document->project->history.entries.clear();
    document->performAsynchronousFileAccess([document] { document->removeAllCacheFiles(); });
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    EXPECT_FALSE(fs::exists(package / "cache" / named.uuidString()));
    EXPECT_EQ(readFile(package / "cache" / "precious.txt"), "mine");
    EXPECT_EQ(readFile(package / "cache" / stray.uuidString()), "stray body");
}

// Body files a crash left behind (taken in, never saved) go at the next open, and only they: regular files named
// like a body that no record names, request or response. A link of such a name, a pipe, a folder and files of
// other names stay, and the open says how many files and bytes went.
TEST_F(HostileDocumentTest, AnOpenRemovesOnlyTheBodyFilesNoRecordNames) {
    const foundation::UUID uploaded;
    {
        auto document = Document::make(package);
        document->open();
        Entry upload;
        upload.number = 2;
        upload.transaction.request = test::getRequest("/up", HTTP::Body::file(uploaded, Family::text, 8));
        document->project->history.entries.insert_or_assign(upload.uuid, upload);
        document->updateChangeCount();
        ASSERT_EQ(document->close(), std::nullopt);
    }
    const fs::path cache = package / "cache";
    writeFile(cache / named.uuidString(), "response");
    writeFile(cache / uploaded.uuidString(), "uploaded");
    const std::string first = foundation::UUID().uuidString(), second = foundation::UUID().uuidString();
    writeFile(cache / first, "left by a crash");
    writeFile(cache / second, std::string(100000, 'x'));
    const std::string linked = foundation::UUID().uuidString(), pipe = foundation::UUID().uuidString(),
                      folder = foundation::UUID().uuidString();
    fs::create_symlink(outside / "precious.txt", cache / linked);
    ASSERT_EQ(::mkfifo((cache / pipe).c_str(), 0600), 0);
    fs::create_directory(cache / folder);
    std::string lower = foundation::UUID().uuidString();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& other : {std::string("notes.txt"), lower, first + ".bak"}) writeFile(cache / other, "mine");

    testing::internal::CaptureStderr();
    auto document = Document::make(package);
    document->open();
    document->waitForFileAccess();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Project.tarn: removed 2 body files that no exchange names (100015 bytes)"), std::string::npos) << said;
    std::set<std::string> left;
    for (const auto& child : fs::directory_iterator(cache)) left.insert(child.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{named.uuidString(), uploaded.uuidString(), linked, pipe, folder, "notes.txt",
                                           lower, first + ".bak"}));
    EXPECT_TRUE(fs::is_symlink(cache / linked));
    EXPECT_TRUE(document->missingBodyFiles().empty());
    document->close();
    expectOutsideUntouched();

    // Nothing more to remove: nothing is said.
    testing::internal::CaptureStderr();
    auto again = Document::make(package);
    again->open();
    again->waitForFileAccess();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A project with a part that did not read (kept as stored, written back unchanged) may name any body: every file
// of its "cache/" stays.
TEST_F(HostileDocumentTest, AProjectWithAPartThatDidNotReadKeepsEveryBodyFile) {
    std::ifstream in(package / "project.plist", std::ios::binary);
    const foundation::Value saved =
        foundation::parsePropertyList(foundation::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    const std::vector<std::pair<std::string, foundation::Value>> damages{
        {"websocketHistory", foundation::Value(std::int64_t{7})},
        {"rewrites", foundation::Value(std::int64_t{7})},
        {"testGroups", foundation::Value(std::int64_t{7})},
        {"testGroups", foundation::Value(foundation::Array{foundation::Value(std::int64_t{7})})},
        {"editors", foundation::Value(foundation::Array{foundation::Value(std::int64_t{7})})},
    };
    const std::string stray = foundation::UUID().uuidString();
    writeFile(package / "cache" / stray, "perhaps named by what did not read");
    for (const auto& [key, value] : damages) {
        SCOPED_TRACE(key);
        foundation::Value root = saved;
        root.get<foundation::Object>()->set(key, value);
        const auto bytes = foundation::toBinaryPropertyList(root);
        writeFile(package / "project.plist", std::string(bytes.begin(), bytes.end()));
        auto document = Document::make(package);
        testing::internal::CaptureStderr();
        document->open();
        document->waitForFileAccess();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(document->project->readWhole());
        EXPECT_EQ(readFile(package / "cache" / stray), "perhaps named by what did not read");
        document->close();
    }
}

// A body file that links outside (to a secret of the system, or of the person) reads as no body, and so does a
// pipe named like a body, without waiting on it; the request's head is still there.
TEST_F(HostileDocumentTest, BodyFilesAreNotReadThroughLinks) {
    fs::create_symlink(outside / named.uuidString(), package / "cache" / named.uuidString());
    const foundation::UUID pipe;
    ASSERT_EQ(::mkfifo((package / "cache" / pipe.uuidString()).c_str(), 0600), 0);
    auto document = Document::make(package);
    document->open();
    EXPECT_EQ(document->missingBodyFiles(), std::set<std::string>{named.uuidString()});
    EXPECT_EQ(read(*document, named.uuidString()), std::nullopt);
    EXPECT_EQ(read(*document, pipe.uuidString()), std::nullopt);
    if (fs::exists("/etc/passwd")) {
        const foundation::UUID system;
        fs::create_symlink("/etc/passwd", package / "cache" / system.uuidString());
        EXPECT_EQ(read(*document, system.uuidString()), std::nullopt);
    }
    HTTP::Request request = test::getRequest("/upload");
    request.body = HTTP::Body::file(named, Family::text, 12);
    std::optional<foundation::Data> raw;
    document->requestData(request, [&](foundation::Data bytes) { raw = std::move(bytes); });
    document->waitForFileAccess();
    ASSERT_TRUE(raw);
    const std::string text(raw->begin(), raw->end());
    EXPECT_TRUE(text.starts_with("GET /upload")) << text;
    EXPECT_EQ(text.find("outside body"), std::string::npos) << text;
    document->close();
    expectOutsideUntouched();
}

// A project whose "cache" folder went missing opens: the folder is made again (owner-only), and the bodies the
// project names are reported missing; the next save keeps the project whole.
TEST_F(HostileDocumentTest, AMissingCacheFolderIsMadeAgainAndItsBodiesAreReportedMissing) {
    fs::remove_all(package / "cache");
    auto document = Document::make(package);
    ASSERT_NO_THROW(document->open());
    EXPECT_TRUE(document->remadeCacheFolder());
    EXPECT_EQ(document->missingBodyFiles(), std::set<std::string>{named.uuidString()});
    EXPECT_EQ(document->missingBodiesDescription(),
              "The project's \"cache\" folder was missing and has been made again. 1 body kept as a file is missing.");
    struct stat info {};
    ASSERT_EQ(::lstat((package / "cache").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(read(*document, named.uuidString()), std::nullopt);
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_FALSE(reopened->remadeCacheFolder());
    EXPECT_EQ(reopened->project->history.entries.size(), 1u);
    EXPECT_EQ(reopened->missingBodiesDescription(), "1 body kept as a file is missing.");
}

// Links left beside the project's files (where a save or an import once wrote under a fixed name) are never
// written through: the project and its body are saved in the package, and the files they point to stay.
TEST_F(HostileDocumentTest, SavesAndImportsNeverWriteThroughALinkBesideTheirFile) {
    const foundation::UUID imported;
    fs::create_symlink(outside / "precious.txt", package / ".project.plist.saving");
    fs::create_symlink(outside / named.uuidString(), package / "cache" / ("." + imported.uuidString() + ".importing"));
    // The shared data folder on a disk of its own: the body is copied in, not moved.
    if (auto problem = test::mountTmpfs(directory / "data", "1m")) GTEST_SKIP() << *problem;
    writeFile(directory / "data" / imported.uuidString(), "new body");
    auto document = Document::make(package);
    document->open();
    document->performAsynchronousFileAccess([document, source = directory / "data" / imported.uuidString()] {
        document->importCacheFile(source);
    });
    document->waitForFileAccess();
    test::unmount(directory / "data");
    auto entry = entryWithFileResponse(imported);
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    expectOutsideUntouched();
    struct stat info {};
    ASSERT_EQ(::lstat((package / "project.plist").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(package / "cache" / imported.uuidString()), "new body");
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 2u);
}

TEST_F(DocumentTest, SecondOpenOfAnOpenPackageIsRefused) {
    auto document = openNew();
    auto second = Document::make(package);
    EXPECT_THROW(second->open(), Document::LockedError);
    document->close();
    EXPECT_NO_THROW(second->open());
}

// A large project file is read in parts side by side: every byte lands where it lay in the file, the last part
// shorter than the others included.
TEST_F(DocumentTest, ALargeProjectFileReadsWhole) {
    // Bodies whose every byte tells where it lies: a part of the file put in the wrong place changes them.
    const auto patterned = [](int index, std::size_t size) {
        foundation::Data bytes(size);
        for (std::size_t at = 0; at < size; ++at)
            bytes[at] = static_cast<std::uint8_t>((at * 131 + static_cast<std::size_t>(index) * 7 + at / 251) & 0xFF);
        return bytes;
    };
    constexpr int count = 5;
    constexpr std::size_t bodySize = (std::size_t{4} << 20) + 1237;  // more than 16 MB in all, in no whole part
    Project written = Project::makeDefault();
    std::vector<foundation::UUID> uuids;
    for (int i = 0; i < count; ++i) {
        Entry entry;
        entry.number = i + 1;
        entry.transaction.request = test::getRequest("/" + std::to_string(i));
        entry.transaction.response = test::okResponse(HTTP::Body::inlineData(patterned(i, bodySize), Family::other));
        uuids.push_back(entry.uuid);
        written.history.entries.insert_or_assign(entry.uuid, std::move(entry));
    }
    Document::createEmpty(package);
    writeFile(package / "project.plist", encodedProject(written));
    ASSERT_GT(fs::file_size(package / "project.plist"), std::size_t{20} << 20);
    auto document = Document::make(package);
    document->open();
    ASSERT_EQ(document->project->history.entries.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Entry& read = document->project->history.entries.at(uuids[i]);
        EXPECT_EQ(read.transaction.request.uri, "/" + std::to_string(i));
        const auto* body = read.transaction.response->body.inlineBody();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->bytes == patterned(i, bodySize)) << "entry " << i;
    }
    document->close();
}

TEST_F(DocumentTest, ImportMovesTheBodyDurablyAndSaveKeepsIt) {
    auto document = openNew();
    const fs::path data = directory / "data";
    fs::create_directory(data);
    const foundation::UUID body;
    writeFile(data / body.uuidString(), "bytes");
    const auto entry = entryWithFileResponse(body);
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->performAsynchronousFileAccess([document, source = data / body.uuidString()] { document->importCacheFile(source); });
    document->waitForFileAccess();
    // In the package before anything is saved, and gone from the shared directory.
    EXPECT_EQ(readFile(package / "cache" / body.uuidString()), "bytes");
    EXPECT_FALSE(fs::exists(data / body.uuidString()));

    document->updateChangeCount();
    document->close();
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 1u);
    std::optional<foundation::Data> read;
    reopened->performAsynchronousFileAccess([&] { reopened->readCacheFile(body.uuidString(), [&](auto bytes) { read = bytes; }); });
    reopened->waitForFileAccess();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, test::bytes("bytes"));
}

// A body read after a message's head comes whole behind it, a large one too (its buffer made in one piece).
TEST_F(DocumentTest, ABodyReadAfterAHeadFollowsIt) {
    auto document = openNew();
    const foundation::UUID small, large;
    std::string largeBody;
    for (int line = 0; largeBody.size() < (std::size_t{5} << 20); ++line) largeBody += "line " + std::to_string(line) + "\n";
    writeFile(package / "cache" / small.uuidString(), "small body");
    writeFile(package / "cache" / large.uuidString(), largeBody);
    const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
    for (const auto& [name, body] : {std::pair{small, std::string("small body")}, std::pair{large, largeBody}}) {
        std::optional<foundation::Data> read;
        document->performAsynchronousFileAccess(
            [&] { document->readCacheFile(name.uuidString(), test::bytes(head), [&](auto bytes) { read = std::move(bytes); }); });
        document->waitForFileAccess();
        ASSERT_TRUE(read);
        EXPECT_TRUE(std::string(read->begin(), read->end()) == head + body) << body.size() << " bytes read as " << read->size();
    }
}

TEST_F(DocumentTest, RemovedBodiesLeaveThePackageOnlyAtTheNextSave) {
    auto document = openNew();
    const foundation::UUID body;
    writeFile(package / "cache" / body.uuidString(), "old");
    const auto entry = entryWithFileResponse(body);
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    ASSERT_EQ(document->close(), std::nullopt);
    document = Document::make(package);
    document->open();
    document->project->history.entries.erase(entry.uuid);
    document->updateChangeCount();
    document->removeBodyFile(entry);
    document->performAsynchronousFileAccess([document] { document->removeCacheFile("not-there"); });
    document->waitForFileAccess();
    EXPECT_TRUE(fs::exists(package / "cache" / body.uuidString()));
    bool saved = false;
    document->save([&](std::optional<std::string> failure) { saved = !failure; });
    ASSERT_TRUE(test::waitFor([&] { return saved; }));
    EXPECT_FALSE(fs::exists(package / "cache" / body.uuidString()));
}

// A save writes the record of a body that could not come in as not kept, on its own copy of the record: once
// the body comes in, the next save writes the record as it was captured, naming the body, and keeps the file.
TEST_F(DocumentTest, ARecordSavedWithoutItsBodyIsWholeAgainOnceTheBodyComesIn) {
    auto document = openNew();
    const fs::path data = directory / "data";
    const foundation::UUID body;
    fs::create_directories(data / body.uuidString());  // not a file: the import fails
    const auto entry = entryWithFileResponse(body);
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->performAsynchronousFileAccess([document, source = data / body.uuidString()] { document->importCacheFile(source); });
    document->waitForFileAccess();
    document->updateChangeCount();
    EXPECT_EQ(document->saveAndWait(), "the project was saved without 1 body that could not be kept: not a regular file");

    fs::remove(data / body.uuidString());
    writeFile(data / body.uuidString(), "bytes");
    const auto other = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(other.uuid, other);
    document->updateChangeCount();
    document->saveAndWait();
    document->close();

    auto reopened = Document::make(package);
    reopened->open();
    const auto* file = reopened->project->history.entries.at(entry.uuid).transaction.response->body.fileBody();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->uuid, body);
    EXPECT_EQ(readFile(package / "cache" / body.uuidString()), "bytes");
}

// Which bodies a save names follows every change between saves (added, replaced, deleted, and the history as
// read at the open): at the close, a body taken in that no saved record names is removed, and one it names stays.
TEST_F(DocumentTest, EachSaveNamesTheBodiesOfTheEntriesItHoldsAfterAnyChange) {
    const fs::path data = directory / "data";
    fs::create_directory(data);
    auto document = openNew();
    std::map<std::string, foundation::UUID> bodies;  // by the entry's name in the steps
    std::map<std::string, foundation::UUID> entries;
    const auto add = [&](const std::string& name) {
        const foundation::UUID body;
        writeFile(data / body.uuidString(), name);
        auto entry = entryWithFileResponse(body);
        bodies[name] = body;
        entries[name] = entry.uuid;
        document->project->history.entries.insert_or_assign(entry.uuid, entry);
        document->performAsynchronousFileAccess([document, source = data / body.uuidString()] { document->importCacheFile(source); });
    };
    const auto save = [&] {
        document->updateChangeCount();
        std::optional<std::optional<std::string>> saved;
        document->save([&](std::optional<std::string> failure) { saved = failure; });
        ASSERT_TRUE(test::waitFor([&] { return saved.has_value(); }));
        EXPECT_EQ(*saved, std::nullopt);
    };
    add("kept");
    add("deleted");
    add("replaced");
    save();
    add("new");
    document->project->history.entries.erase(entries["deleted"]);
    // The same entry, now with its response body held inline: the body file is no longer named.
    Entry replaced = document->project->history.entries.at(entries["replaced"]);
    replaced.transaction.response = test::okResponse(HTTP::Body::inlineData(test::bytes("short"), Family::text));
    document->project->history.entries.insert_or_assign(replaced.uuid, replaced);
    save();
    document->close();

    document = Document::make(package);
    document->open();
    ASSERT_TRUE(document->project);
    add("after the open");
    // A body that an entry read at the open names, taken in again by this opening: the save names it, so the
    // close keeps it.
    const std::string again = bodies["new"].uuidString();
    fs::rename(package / "cache" / again, data / again);
    document->performAsynchronousFileAccess([document, source = data / again] { document->importCacheFile(source); });
    save();
    document->close();

    for (const auto& [name, body] : bodies) {
        const bool named = name == "kept" || name == "new" || name == "after the open";
        EXPECT_EQ(fs::exists(package / "cache" / body.uuidString()), named) << name;
    }
}

TEST_F(DocumentTest, UnreadableImportLeavesSourceAndCacheAlone) {
    auto document = openNew();
    const fs::path missing = directory / foundation::UUID().uuidString();
    document->performAsynchronousFileAccess([document, missing] { document->importCacheFile(missing); });
    document->waitForFileAccess();
    EXPECT_TRUE(fs::is_empty(package / "cache"));
}

TEST_F(DocumentTest, AutosaveWritesTheProjectAfterAChange) {
    auto document = openNew();
    document->autosaveDelay = 0.05;
    const auto entry = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    EXPECT_TRUE(document->hasUnsavedChanges());
    ASSERT_TRUE(test::waitFor([&] { return !document->hasUnsavedChanges(); }));
    document->close();
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 1u);
}

// Every reader of property lists meets the list that once stopped the process as a decoding error: the project does not
// open, the settings file is moved aside, tunnel and Mac-link messages are dropped.
TEST_F(DocumentTest, ADamagedPropertyListIsADecodingErrorWhereverItIsRead) {
    const foundation::Data damaged = test::damagedProjectPropertyList();
    ASSERT_EQ(damaged.size(), 168u);

    Document::createEmpty(package);
    writeFile(package / "project.plist", std::string(damaged.begin(), damaged.end()));
    auto document = Document::make(package);
    EXPECT_THROW(document->open(), foundation::DecodingError);
    EXPECT_FALSE(document->isOpen());

    writeFile(directory / "suite.plist", std::string(damaged.begin(), damaged.end()));
    const foundation::UserDefaults suite(directory / "suite.plist");
    EXPECT_TRUE(suite.movedAside().has_value());
    EXPECT_TRUE(suite.dictionary().empty());

    EXPECT_THROW(TunnelMessage::decode(damaged), foundation::DecodingError);
    EXPECT_THROW(Events::decodePollReply(damaged), foundation::DecodingError);
    EXPECT_FALSE(decodeConnectionStatus(damaged));
    EXPECT_FALSE(decodePayload<Receiver>(damaged));
}

// Saving writes a snapshot taken when it was asked for: the capture goes on changing the project meanwhile.
TEST_F(DocumentTest, SaveWritesTheProjectAsItWasWhenAsked) {
    auto document = openNew();
    const auto first = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(first.uuid, first);
    document->updateChangeCount();
    bool saved = false;
    document->save([&](std::optional<std::string> failure) { saved = !failure; });
    const auto second = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(second.uuid, second);
    document->updateChangeCount();
    ASSERT_TRUE(test::waitFor([&] { return saved; }));
    EXPECT_TRUE(document->hasUnsavedChanges()) << "the change made during the save is not saved yet";
    auto other = Document::make(directory / "copy.tarn");
    fs::create_directory(directory / "copy.tarn");
    fs::create_directory(directory / "copy.tarn" / "cache");
    fs::copy_file(package / "project.plist", directory / "copy.tarn" / "project.plist");
    other->open();
    EXPECT_EQ(other->project->history.entries.size(), 1u);
    EXPECT_TRUE(other->project->history.entries.contains(first.uuid));
    other->close();
    document->close();
}

// A save follows the history by what changed since the one before; each writes exactly the project's encoding
// at the moment it was asked for, whatever happens to the history after: an entry changed, removed or added,
// the history cleared or put in place whole. The next save has the change, also after a save that failed.
TEST_F(DocumentTest, EachSaveWritesTheHistoryAsItWasWhenAskedAndTheNextHasWhatChanged) {
    auto document = openNew();
    std::vector<foundation::UUID> uuids;
    const auto add = [&](int number) {
        Entry entry;
        entry.number = number;
        entry.transaction.request = test::getRequest("/" + std::to_string(number));
        entry.transaction.response = test::okResponse(HTTP::Body::inlineData(foundation::Data(3, 'x'), Family::text));
        uuids.push_back(entry.uuid);
        document->project->history.entries.insert_or_assign(entry.uuid, std::move(entry));
    };
    for (int number = 1; number <= 5; ++number) add(number);
    const auto saved = [&] { return readFile(package / "project.plist"); };
    const auto encoded = [](const Project& project) { return encodedProject(project); };
    const auto save = [&] { return saveAndAnswer(*document); };
    const std::vector<std::pair<std::string, std::function<void(EntryMap&)>>> changes{
        {"notes on an entry",
         [&](EntryMap& entries) {
             Entry entry = entries.at(uuids[1]);
             entry.notes = "changed after the snapshot";
             entries.insert_or_assign(entry.uuid, std::move(entry));
         }},
        {"an entry removed", [&](EntryMap& entries) { entries.erase(uuids[2]); }},
        {"an entry added", [&](EntryMap&) { add(6); }},
        {"the history cleared, then an entry added", [&](EntryMap& entries) {
             entries.clear();
             add(7);
         }},
        {"a history put in place whole", [&](EntryMap& entries) {
             EntryMap other = entries;
             Entry entry = other.at(uuids.back());
             entry.flag = Flag::red;
             other.insert_or_assign(entry.uuid, std::move(entry));
             entries = std::move(other);
         }},
    };
    for (const auto& [name, change] : changes) {
        // A copy shares the entries, which are never changed in place: the project as it is now.
        const Project asked = *document->project;
        EXPECT_EQ(saveAndAnswer(*document, [&] { change(document->project->history.entries); }), std::nullopt) << name;
        EXPECT_EQ(saved(), encoded(asked)) << name;
        EXPECT_NE(saved(), encoded(*document->project)) << name << ": the change is not in that save";
    }
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(saved(), encoded(*document->project)) << "the next save has every change";

    // A change before a save that fails is in the next save that writes.
    {
        FailingSaves failing;
        add(8);
        EXPECT_NE(save(), std::nullopt);
    }
    add(9);
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(saved(), encoded(*document->project));
    document->close();

    auto reopened = Document::make(package);
    reopened->open();
    const auto& entries = reopened->project->history.entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(uuids[6]).flag, Flag::red);
    EXPECT_TRUE(entries.contains(uuids[7]) && entries.contains(uuids[8]));
    reopened->close();
}

// The same for the WebSocket history, which the file-access queue keeps its own copy of: each save writes the
// channels and messages as they were when it was asked for, whatever changes after, and the next has the change:
// a message added, a channel closed (its own fields), a message deleted through the screen, a channel opened, a
// change through the history as a whole; also after a save that failed.
TEST_F(DocumentTest, EachSaveWritesTheWebSocketHistoryAsItWasWhenAskedAndTheNextHasWhatChanged) {
    auto document = openNew();
    std::int64_t number = 0;
    const auto message = [&] {
        WebSocket::Entry entry;
        entry.number = ++number;
        const std::string text = "message " + std::to_string(number);
        entry.message = {Direction::incoming, foundation::Data(text.begin(), text.end()),
                         static_cast<std::int64_t>(text.size()), foundation::Date{static_cast<double>(number)}};
        return entry;
    };
    const auto open = [&] {
        WebSocket::Channel channel;
        channel.number = ++number;
        channel.target = test::target();
        channel.uri = "/socket/" + std::to_string(number);
        for (int m = 0; m < 3; ++m) {
            WebSocket::Entry entry = message();
            channel.entries.emplace(entry.uuid, std::move(entry));
        }
        const auto uuid = channel.uuid;
        document->project->putWebsocketChannel(std::move(channel));
        return uuid;
    };
    const auto first = open();
    const auto saved = [&] { return readFile(package / "project.plist"); };
    const auto encoded = [](const Project& project) { return encodedProject(project); };
    const auto save = [&] { return saveAndAnswer(*document); };
    EXPECT_EQ(save(), std::nullopt);
    const std::vector<std::pair<std::string, std::function<void(Project&)>>> changes{
        {"a message added", [&](Project& project) { ASSERT_TRUE(project.recordWebsocketMessage(first, message())); }},
        {"a channel closed",
         [&](Project& project) {
             WebSocket::Channel closed = project.websocketHistory().channels.at(first);
             closed.metrics.closeDate = foundation::Date{static_cast<double>(++number)};
             project.putWebsocketChannel(std::move(closed));
         }},
        {"a message deleted and another flagged",
         [&](Project& project) {
             auto channels = project.websocketHistory().channels;
             auto& entries = channels.at(first).entries;
             entries.erase(entries.begin());
             entries.begin()->second.flag = Flag::red;
             project.setWebsocketChannels(std::move(channels));
         }},
        {"a channel opened", [&](Project&) { open(); }},
        {"a change through the history as a whole",
         [&](Project& project) { project.mutableWebsocketHistory().channels.at(first).uri = "/changed"; }},
    };
    for (const auto& [name, change] : changes) {
        const Project asked = *document->project;
        EXPECT_EQ(saveAndAnswer(*document, [&] { change(*document->project); }), std::nullopt) << name;
        EXPECT_EQ(saved(), encoded(asked)) << name;
        EXPECT_NE(saved(), encoded(*document->project)) << name << ": the change is not in that save";
        EXPECT_EQ(save(), std::nullopt) << name;
        EXPECT_EQ(saved(), encoded(*document->project)) << name << ": the next save has it";
    }

    // A change before a save that fails is in the next save that writes.
    {
        FailingSaves failing;
        WebSocket::Channel closed = document->project->websocketHistory().channels.at(first);
        closed.metrics.closeDate = foundation::Date{static_cast<double>(++number)};
        document->project->putWebsocketChannel(std::move(closed));
        EXPECT_NE(save(), std::nullopt);
    }
    ASSERT_TRUE(document->project->recordWebsocketMessage(first, message()));
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(saved(), encoded(*document->project));
    const auto expected = foundation::encode(document->project->websocketHistory());
    document->close();

    // Reopened, the queue's copy is the history as read: the next save has what changed since.
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_EQ(foundation::encode(reopened->project->websocketHistory()), expected);
    EXPECT_EQ(reopened->project->websocketHistory().channels.size(), 2u);
    ASSERT_TRUE(reopened->project->recordWebsocketMessage(first, message()));
    document = reopened;
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(saved(), encoded(*reopened->project));
    reopened->close();
}

// A large history is saved whole, and the open project keeps it.
TEST_F(DocumentTest, ALargeHistoryIsSavedWholeAndStaysInTheOpenProject) {
    auto document = openNew();
    addRequests(document->project->history.entries, 10000);
    document->updateChangeCount();
    bool saved = false;
    document->save([&](std::optional<std::string> failure) { saved = !failure; });
    ASSERT_TRUE(test::waitFor([&] { return saved; }));
    EXPECT_EQ(document->project->history.entries.size(), 10000u);
    document->close();

    auto reopened = Document::make(package);
    reopened->open();
    const auto& read = reopened->project->history.entries;
    ASSERT_EQ(read.size(), 10000u);
    for (const auto& [uuid, entry] : read) EXPECT_EQ(entry.transaction.request.uri, "/" + std::to_string(entry.number));
    reopened->close();
}

// A large project is let go on a thread of its own when its document goes; the next open waits until it is
// gone, so that its memory goes back to the system before the next project is read.
TEST_F(DocumentTest, AnOpenFindsTheLargeProjectClosedBeforeItGone) {
    std::weak_ptr<const Entry> closedEntry;
    {
        auto document = openNew();
        auto& entries = document->project->history.entries;
        addRequests(entries, 20000);
        closedEntry = entries.begin().shared();
        document->close(false);
    }
    const auto other = directory / "Other.tarn";
    Document::createEmpty(other);
    auto next = Document::make(other);
    next->open();
    EXPECT_TRUE(closedEntry.expired());
    next->close();
}

// Opening in the background reads and decodes off the main queue and takes in on it what `open` would: the whole
// history, the missing bodies, the lock; a package that does not open is told to the completion, as `open`
// throws it, and leaves the document closed.
TEST_F(HostileDocumentTest, OpeningInTheBackgroundTakesInWhatOpenWouldAndTellsWhatKeepsItClosed) {
    {
        auto document = Document::make(package);
        document->open();
        for (int i = 2; i <= 10001; ++i) {
            Entry entry;
            entry.number = i;
            entry.transaction.request = test::getRequest("/" + std::to_string(i));
            document->project->history.entries.emplace(entry.uuid, std::move(entry));
        }
        document->updateChangeCount();
        ASSERT_EQ(document->close(), std::nullopt);
    }
    fs::remove(package / "cache" / named.uuidString());

    auto document = Document::make(package);
    std::optional<std::optional<std::string>> outcome;
    document->openInBackground([&](std::optional<std::string> failure) {
        EXPECT_TRUE(document->isOpen() != failure.has_value());
        outcome = std::move(failure);
    });
    EXPECT_FALSE(outcome) << "the completion runs on a later turn of the main queue";
    EXPECT_FALSE(document->isOpen());
    ASSERT_TRUE(test::waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    const auto& entries = document->project->history.entries;
    ASSERT_EQ(entries.size(), 10001u);
    std::set<std::int64_t> numbers;
    for (const auto& [uuid, entry] : entries) {
        numbers.insert(entry.number);
        EXPECT_EQ(entry.transaction.request.uri, entry.number == 1 ? "/" : "/" + std::to_string(entry.number));
    }
    EXPECT_EQ(numbers.size(), 10001u);
    EXPECT_EQ(document->missingBodiesDescription(), "1 body kept as a file is missing.");

    // The package is locked: a second opening is refused, as `open` refuses it.
    auto second = Document::make(package);
    outcome.reset();
    second->openInBackground([&](std::optional<std::string> failure) { outcome = std::move(failure); });
    ASSERT_TRUE(test::waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::optional<std::string>(Document::LockedError().what()));
    EXPECT_FALSE(second->isOpen());

    // What was taken in is saved whole.
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    auto reopened = Document::make(package);
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 10001u);
    reopened->close();

    // A damaged project: the decoder's error, the package as it was.
    const foundation::Data damaged = test::damagedProjectPropertyList();
    writeFile(package / "project.plist", std::string(damaged.begin(), damaged.end()));
    auto broken = Document::make(package);
    outcome.reset();
    broken->openInBackground([&](std::optional<std::string> failure) { outcome = std::move(failure); });
    ASSERT_TRUE(test::waitFor([&] { return outcome.has_value(); }));
    std::string thrown;
    try {
        Document::make(package)->open();
    } catch (const foundation::DecodingError& error) {
        thrown = error.what();
    }
    EXPECT_FALSE(thrown.empty());
    EXPECT_EQ(*outcome, std::optional<std::string>(thrown));
    EXPECT_FALSE(broken->isOpen());
    EXPECT_EQ(readFile(package / "project.plist"), std::string(damaged.begin(), damaged.end()));
}

// A save that cannot write leaves the saved file as it was and says why; the autosave says so and tries again
// later, and closing answers the failure of its last save.
TEST_F(DocumentTest, AFailedSaveKeepsTheSavedFileAndIsReportedAndRetried) {
    auto document = openNew();
    const std::string saved = readFile(package / "project.plist");
    auto failing = std::make_unique<FailingSaves>(EIO);
    std::vector<std::string> failures;
    document->autosaveFailed = [&](const std::string& failure) { failures.push_back(failure); };
    document->autosaveDelay = 1;
    const auto entry = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    const auto settle = [&] {
        document->waitForFileAccess();
        dispatch::pumpMain();
    };
    ui::MainQueue::shared().advance(1);
    settle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the project was not saved: " + std::make_error_code(std::errc::io_error).message());
    EXPECT_EQ(readFile(package / "project.plist"), saved);
    EXPECT_TRUE(document->hasUnsavedChanges());
    // The retry waits longer than the first autosave did.
    ui::MainQueue::shared().advance(1);
    settle();
    EXPECT_EQ(failures.size(), 1u);
    ui::MainQueue::shared().advance(1);
    settle();
    EXPECT_EQ(failures.size(), 2u);

    const auto failure = document->close();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(readFile(package / "project.plist"), saved);

    failing.reset();
    document = Document::make(package);
    document->open();
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    ui::MainQueue::shared().advance(document->autosaveDelay);
    settle();
    EXPECT_FALSE(document->hasUnsavedChanges());
    EXPECT_EQ(document->close(), std::nullopt);
}

// A final save that fails (a full disk) would leave the bodies taken in since the last save in "cache/" for good,
// named by no record: the close removes those, and only those. A body the saved project names, one an earlier
// opening saved, and a file of the person's own stay.
TEST_F(DocumentTest, AFailedFinalSaveRemovesOnlyTheBodiesItTookInAndDidNotSave) {
    const fs::path data = directory / "data";
    fs::create_directory(data);
    const auto take = [&](Document& document, const foundation::UUID& body) {
        writeFile(data / body.uuidString(), "bytes");
        const auto entry = entryWithFileResponse(body);
        document.project->history.entries.insert_or_assign(entry.uuid, entry);
        document.performAsynchronousFileAccess([&document, source = data / body.uuidString()] { document.importCacheFile(source); });
        document.waitForFileAccess();
        document.updateChangeCount();
    };
    const foundation::UUID earlier, saved, unsaved, own;
    auto document = openNew();
    take(*document, earlier);
    ASSERT_EQ(document->close(), std::nullopt);

    document = Document::make(package);
    document->open();
    document->waitForFileAccess();
    writeFile(package / "cache" / own.uuidString(), "mine");
    take(*document, saved);
    std::optional<std::optional<std::string>> result;
    document->save([&](std::optional<std::string> failure) { result = failure; });
    ASSERT_TRUE(test::waitFor([&] { return result.has_value(); }));
    ASSERT_EQ(*result, std::nullopt);
    take(*document, unsaved);
    FailingSaves failing;
    ASSERT_TRUE(document->close().has_value());

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(package / "cache")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{earlier.uuidString(), saved.uuidString(), own.uuidString()}));
    EXPECT_EQ(readFile(package / "cache" / own.uuidString()), "mine");
}

// A close whose save finds no room gives up the bodies taken in since the last save, and the save that then fits
// says why they were not kept in the system's words, as the failed save had them.
TEST_F(DocumentTest, ACloseThatMakesRoomSaysWhyItGaveUpTheBodies) {
    const fs::path data = directory / "data";
    fs::create_directory(data);
    auto document = openNew();
    const foundation::UUID body;
    writeFile(data / body.uuidString(), "bytes");
    const auto entry = entryWithFileResponse(body);
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->performAsynchronousFileAccess([&document, source = data / body.uuidString()] { document->importCacheFile(source); });
    document->waitForFileAccess();
    document->updateChangeCount();
    std::atomic<int> writes{0};
    foundation::setReplacementHook([&writes](foundation::ReplacementStep step, const std::string& name, std::size_t) {
        return step == foundation::ReplacementStep::written && name == "project.plist" && writes++ == 0 ? ENOSPC : 0;
    });
    EXPECT_EQ(document->close(), "the project was saved without 1 body that could not be kept: No space left on device");
    EXPECT_FALSE(fs::exists(package / "cache" / body.uuidString()));
}

// A child saves a growing project over and over; a hook in the replacement kills it from inside a save of
// "project.plist", at each step of that save in turn, so a save is known to be under way. The package opens whole
// every time: with the last save that finished, and then it says that the save after it was cut off, or with the
// save cut off once it had taken the file's place.
TEST_F(DocumentTest, SurvivesAKillInTheMiddleOfASave) {
    using Step = foundation::ReplacementStep;
    Document::createEmpty(package);
    for (const Step step : {Step::created, Step::writing, Step::written, Step::synced, Step::renamed}) {
        const auto name = std::to_string(static_cast<int>(step));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            static std::atomic<std::size_t> saves{0}, underWay{0};
            static int out = -1;
            out = report[1];
            const auto tell = [](const std::string& line) { (void)!::write(out, line.data(), line.size()); };
            foundation::setReplacementHook([step, tell](Step now, const std::string& file, std::size_t written) {
                // A save of more than one write, from the third on: the kill comes in the middle of its bytes too.
                if (file == "project.plist" && now == step && saves >= 2 && (step != Step::writing || written > 0)) {
                    tell("killed " + std::to_string(underWay.load()) + "\n");
                    ::kill(::getpid(), SIGKILL);
                }
                return 0;
            });
            auto document = Document::make(package);
            try {
                document->open();
            } catch (...) {
                ::_exit(3);
            }
            for (int i = 0;; ++i) {
                // Large entries: the third save is more than one write.
                for (int n = 0; n < 2; ++n) {
                    Entry entry;
                    entry.number = i * 2 + n;
                    entry.transaction.request = test::getRequest("/" + std::string(300000, 'x'));
                    document->project->history.entries.insert_or_assign(entry.uuid, entry);
                }
                document->updateChangeCount();
                underWay = document->project->history.entries.size();
                if (document->saveAndWait()) ::_exit(4);
                ++saves;
                tell("saved " + std::to_string(underWay.load()) + "\n");
            }
        }
        ::close(report[1]);
        std::string lines;
        char buffer[256];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0) lines.append(buffer, static_cast<std::size_t>(n));
            else if (errno != EINTR) break;
        }
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name << ": the child stopped by itself: " << status;
        const auto killed = lines.rfind("killed ");
        ASSERT_NE(killed, std::string::npos) << name << ": no save was under way: " << lines;
        const auto saved = lines.rfind("saved ", killed);
        ASSERT_NE(saved, std::string::npos) << lines;
        const std::size_t lastSaved = std::stoul(lines.substr(saved + 6));
        const std::size_t cutOff = std::stoul(lines.substr(killed + 7));

        auto document = Document::make(package);
        ASSERT_NO_THROW(document->open()) << name;
        if (step == Step::renamed) {
            EXPECT_EQ(document->project->history.entries.size(), cutOff) << name;
            EXPECT_EQ(document->missingBodiesDescription(), "") << name;
        } else {
            EXPECT_EQ(document->project->history.entries.size(), lastSaved) << name;
            const auto said = document->missingBodiesDescription();
            EXPECT_TRUE(said.starts_with("The project's last save was cut off before it finished: the project is as it "
                                         "was saved at "))
                << name << ": " << said;
            EXPECT_TRUE(said.ends_with(", and what was captured after that is lost.")) << said;
        }
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(package)) left.insert(entry.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"cache", "project.plist"})) << name;
        document->close();
        // What the open said is said once: the next open finds nothing cut off.
        auto again = Document::make(package);
        again->open();
        EXPECT_EQ(again->missingBodiesDescription(), "") << name;
        again->close();
    }
}

// One save writes "project.plist" once. An explicit save takes the place of the autosave pending, also when the
// autosave's time comes while the save is written; a close does the same; a change made during the save is
// autosaved after it.
TEST_F(DocumentTest, OneSaveWritesTheProjectOnce) {
    auto document = openNew();
    document->autosaveDelay = 1;
    std::atomic<int> writes{0};
    std::atomic<bool> hold{false};
    foundation::setReplacementHook([&](foundation::ReplacementStep step, const std::string& name, std::size_t) {
        if (name != "project.plist") return 0;
        while (step == foundation::ReplacementStep::created && hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (step == foundation::ReplacementStep::renamed) ++writes;
        return 0;
    });
    const auto settle = [&] {
        document->waitForFileAccess();
        dispatch::pumpMain();
    };
    const auto add = [&] {
        const auto entry = entryWithFileResponse(foundation::UUID());
        document->project->history.entries.insert_or_assign(entry.uuid, entry);
        document->updateChangeCount();
    };
    add();
    hold = true;
    std::optional<std::optional<std::string>> saved;
    document->save([&](std::optional<std::string> failure) { saved = failure; });
    ui::MainQueue::shared().advance(1);  // the autosave's time, while the save is being written
    hold = false;
    settle();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, std::nullopt);
    ui::MainQueue::shared().advance(10);
    settle();
    EXPECT_EQ(writes, 1) << "one save, one write";
    EXPECT_FALSE(document->hasUnsavedChanges());

    // A change made while a save is written comes in the autosave after it.
    add();
    hold = true;
    saved.reset();
    document->save([&](std::optional<std::string> failure) { saved = failure; });
    add();
    ui::MainQueue::shared().advance(1);
    hold = false;
    settle();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(document->hasUnsavedChanges());
    ui::MainQueue::shared().advance(1);
    settle();
    EXPECT_EQ(writes, 3);
    EXPECT_FALSE(document->hasUnsavedChanges());

    // A close with an autosave due: one write.
    document->close();
    document = Document::make(package);
    document->open();
    document->autosaveDelay = 0;
    writes = 0;
    add();
    EXPECT_EQ(document->close(), std::nullopt);
    EXPECT_EQ(writes, 1);
    foundation::setReplacementHook({});
}

// A project renamed while open goes on being saved into its folder, under its new name; the old name is not made
// again. A "project.plist" removed from it meanwhile is written anew.
TEST_F(DocumentTest, ARenamedProjectIsSavedIntoItsFolder) {
    auto document = openNew();
    for (int i = 0; i < 10; ++i) {
        const auto entry = entryWithFileResponse(foundation::UUID());
        document->project->history.entries.insert_or_assign(entry.uuid, entry);
    }
    document->updateChangeCount();
    const fs::path renamed = directory / "Renamed.tarn";
    fs::rename(package, renamed);
    EXPECT_EQ(document->saveAndWait(), std::nullopt);
    EXPECT_EQ(document->fileURL(), renamed);
    // A "project.plist" removed from the open package is written anew by the next save.
    fs::remove(renamed / "project.plist");
    const auto entry = entryWithFileResponse(foundation::UUID());
    document->project->history.entries.insert_or_assign(entry.uuid, entry);
    document->updateChangeCount();
    EXPECT_EQ(document->close(), std::nullopt);
    EXPECT_FALSE(fs::exists(package));
    auto reopened = Document::make(renamed);
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 11u);
    // Renamed with nothing left to save: the close still says where the project is.
    const fs::path again = directory / "Again.tarn";
    fs::rename(renamed, again);
    EXPECT_EQ(reopened->close(), std::nullopt);
    EXPECT_EQ(reopened->fileURL(), again);
}

// A save that cannot write says what happened, by kind, on real file systems: a full disk, a read-only one, a
// folder deleted while open. The exchanges captured since the last save are counted, and a close that cannot save
// says they are lost.
TEST_F(DocumentTest, AFailedSaveSaysWhatHappenedAndTheCloseWhatWasLost) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& disk)> fail;
        Document::SaveProblem problem;
        std::string text;
    };
    const std::vector<Case> cases{
        {"a full disk",
         [](const fs::path& disk) {
             std::ofstream filler(disk / "filler", std::ios::binary);
             const std::string block(16 * 1024, 'f');
             while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
             }
         },
         Document::SaveProblem::noRoom, "the project was not saved: No space left on device"},
        {"a read-only file system",
         [](const fs::path& disk) {
             ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m"), 0) << std::strerror(errno);
         },
         Document::SaveProblem::readOnly, "the project was not saved: its folder cannot be written (Read-only file system)"},
        {"a deleted project", [](const fs::path& disk) { fs::remove_all(disk / "Project.tarn"); },
         Document::SaveProblem::removed, "the project was not saved: its folder was deleted while the project was open"},
    };
    int round = 0;
    for (const auto& c : cases) {
        const fs::path disk = directory / ("disk-" + std::to_string(round++));
        if (auto problem = test::mountTmpfs(disk, "1m")) GTEST_SKIP() << *problem;
        const fs::path at = disk / "Project.tarn";
        Document::createEmpty(at);
        auto document = Document::make(at);
        document->open();
        const auto add = [&] {
            const auto entry = entryWithFileResponse(foundation::UUID());
            document->project->history.entries.insert_or_assign(entry.uuid, entry);
            document->updateChangeCount();
        };
        add();
        ASSERT_EQ(document->saveAndWait(), std::nullopt) << c.name;
        add();
        add();
        c.fail(disk);
        EXPECT_EQ(document->saveAndWait(), c.text) << c.name;
        EXPECT_EQ(document->lastSaveProblem(), c.problem) << c.name;
        EXPECT_FALSE(document->lastSaveWrote()) << c.name;
        EXPECT_EQ(document->exchangesNotSaved(), 2u) << c.name;
        EXPECT_EQ(document->close(), c.text + "; 2 exchanges captured since the last save are lost") << c.name;
        test::unmount(disk);
    }
}

}  // namespace
}  // namespace tarn
