// Renaming, duplicating and deleting listed documents in the document browser, by its menu and prompts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

void writePackage(const fs::path& package, const std::string& plist = "plist") {
    fs::create_directories(package / "cache");
    std::ofstream(package / "project.plist") << plist;
}

std::string plistOf(const fs::path& package) {
    std::ifstream in(package / "project.plist");
    std::string text;
    std::getline(in, text);
    return text;
}

// A package locked as an open project locks it, for as long as the holder lives.
class OpenElsewhere {
public:
    explicit OpenElsewhere(const fs::path& package) : fd_(::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~OpenElsewhere() { ::close(fd_); }

private:
    int fd_;
};

// An alert's title and message.
using Shown = std::pair<std::string, std::string>;

class DocumentManagementTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::string pattern = (fs::path(::testing::TempDir()) / "document-management-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        documents = root / "Documents";
        trash = root / "data" / "Trash";
        fs::create_directories(documents);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setUserDocumentsDirectory(documents);
        browser = show(std::make_shared<DocumentBrowserViewController>(std::vector<std::string>{"tarn"}));
    }
    void TearDown() override {
        WindowFixture::TearDown();
        setUserDocumentsDirectory(std::nullopt);
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }

    // The alert the browser shows, once its presentation finished.
    ui::AlertController* alert() {
        drain();
        return dynamic_cast<ui::AlertController*>(browser->presentedViewController());
    }
    // Taps a button of the shown alert and lets its handler run.
    void tap(const std::string& title) {
        ui::AlertController* shown = alert();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->userTapAction(title)) << title;
        drain();
    }
    // The failure the browser shows (its title and message), dismissed with OK.
    Shown failure() {
        ui::AlertController* shown = alert();
        if (!shown) return {};
        Shown text{shown->title().value_or(""), shown->message.value_or("")};
        shown->userTapAction("OK");
        drain();
        return text;
    }
    // Renames through the prompt: all of the name selected, the new one typed, Rename tapped.
    void renameByPrompt(const std::string& listed, const std::string& typed) {
        ASSERT_TRUE(browser->userRenameDocument(listed));
        ui::AlertController* prompt = alert();
        ASSERT_TRUE(prompt);
        ASSERT_EQ(prompt->textFields().size(), 1u);
        ui::TextField& field = *prompt->textFields().front();
        EXPECT_EQ(field.text(), listed);
        field.becomeFirstResponder();
        field.selectAll();
        ui::userType(field, typed);
        tap("Rename");
    }

    fs::path root, documents, trash;
    std::shared_ptr<DocumentBrowserViewController> browser;
};

TEST_F(DocumentManagementTest, TheMenuRenamesDuplicatesAndDeletesToTheTrash) {
    writePackage(documents / "Project.tarn", "mine");
    auto menu = browser->userOpenDocumentMenu("Project");
    ASSERT_TRUE(menu);
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Rename", "Duplicate", "Delete"}));
    EXPECT_FALSE(browser->userOpenDocumentMenu("Nothing"));

    ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Duplicate"}));
    ASSERT_TRUE(ui::chooseMenuPath(*browser->userOpenDocumentMenu("Project"), {"Duplicate"}));
    ASSERT_TRUE(ui::chooseMenuPath(*browser->userOpenDocumentMenu("Project 2"), {"Duplicate"}));
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Project", "Project 2", "Project 3", "Project 4"}));
    EXPECT_EQ(plistOf(documents / "Project 4.tarn"), "mine");

    ASSERT_TRUE(ui::chooseMenuPath(*browser->userOpenDocumentMenu("Project 2"), {"Rename"}));
    EXPECT_EQ(alert()->title(), "Rename Document");
    tap("Cancel");
    renameByPrompt("Project 2", "Old Things");
    // Return in the field renames too.
    ASSERT_TRUE(browser->userRenameDocument("Project 4"));
    ui::TextField& field = *alert()->textFields().front();
    ui::userType(field, "Last");
    field.userPressReturn();
    drain();
    EXPECT_EQ(alert(), nullptr);
    renameByPrompt("Project 3", "Kept.tarn");  // the extension typed is the extension kept
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Kept", "Last", "Old Things", "Project"}));
    EXPECT_TRUE(fs::exists(documents / "Old Things.tarn" / "project.plist"));

    ASSERT_TRUE(ui::chooseMenuPath(*browser->userOpenDocumentMenu("Old Things"), {"Delete"}));
    EXPECT_EQ(alert()->title(), "Delete \"Old Things\"?");
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Cancel", "Delete"}));
    tap("Cancel");
    EXPECT_TRUE(fs::exists(documents / "Old Things.tarn"));
    ASSERT_TRUE(browser->userDeleteDocument("Old Things"));
    tap("Delete");
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Kept", "Last", "Project"}));
    EXPECT_EQ(plistOf(trash / "files" / "Old Things.tarn"), "mine");
    EXPECT_TRUE(fs::exists(trash / "info" / "Old Things.tarn.trashinfo"));
    EXPECT_EQ(alert(), nullptr) << "no failure shown";
}

TEST_F(DocumentManagementTest, RenamingRefusesBadAndTakenNames) {
    writePackage(documents / "Project.tarn");
    writePackage(documents / "Taken.tarn");
    struct Case {
        std::string typed;
        std::string message;
    };
    const Case cases[] = {
        {"", "A document needs a name."},
        {"a/b", "A name cannot contain \"/\"."},
        {"../Escaped", "A name cannot contain \"/\"."},
        {".", "A name cannot begin with \".\"."},
        {"..", "A name cannot begin with \".\"."},
        {".hidden", "A name cannot begin with \".\"."},
        {std::string("a\0b", 3), "A name cannot contain a null character."},
        {"Taken", "The name \"Taken\" is already taken. Please choose a different name."},
        {"Taken.TARN", "The name \"Taken\" is already taken. Please choose a different name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto result = browser->renameDocument(documents / "Project.tarn", c.typed);
        EXPECT_FALSE(result.url);
        EXPECT_EQ(result.error, c.message);
    }
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Project", "Taken"}));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(documents)) ++entries;
    EXPECT_EQ(entries, 2u);

    // Through the prompt, a refusal shows in an alert and the document keeps its name.
    renameByPrompt("Project", "Taken");
    const Shown expected{"Could Not Rename", "The name \"Taken\" is already taken. Please choose a different name."};
    EXPECT_EQ(failure(), expected);
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Project", "Taken"}));
}

TEST_F(DocumentManagementTest, AnOpenDocumentIsNeitherRenamedNorDeleted) {
    writePackage(documents / "Project.tarn", "open");
    {
        OpenElsewhere open(documents / "Project.tarn");
        EXPECT_TRUE(DocumentBrowserViewController::isDocumentOpen(documents / "Project.tarn"));
        EXPECT_EQ(browser->renameDocument(documents / "Project.tarn", "Other").error,
                  "\"Project\" is open, so it cannot be renamed. Close it first.");
        ASSERT_TRUE(browser->userDeleteDocument("Project"));
        tap("Delete");
        const Shown expected{"Could Not Delete", "\"Project\" is open, so it cannot be deleted. Close it first."};
        EXPECT_EQ(failure(), expected);
        EXPECT_EQ(plistOf(documents / "Project.tarn"), "open");
        EXPECT_FALSE(fs::exists(trash / "info"));
        // A copy of an open document may be made.
        EXPECT_EQ(browser->duplicateDocument(documents / "Project.tarn").url, documents / "Project 2.tarn");
    }
    EXPECT_FALSE(DocumentBrowserViewController::isDocumentOpen(documents / "Project.tarn"));

    // One this browser is opening counts as open too.
    browser->transitionController(documents / "Project.tarn")->loadingProgress = std::make_shared<Progress>();
    EXPECT_EQ(browser->trashDocument(documents / "Project.tarn").error, "\"Project\" is opening, so it cannot be deleted.");
    browser->transitionController(documents / "Project.tarn")->loadingProgress = nullptr;
    EXPECT_EQ(browser->trashDocument(documents / "Project.tarn").url, trash / "files" / "Project.tarn");
}

TEST_F(DocumentManagementTest, ALinkIsRenamedAndDeletedAsTheLinkAndNotDuplicated) {
    writePackage(root / "Elsewhere.tarn", "elsewhere");
    fs::create_directory_symlink(root / "Elsewhere.tarn", documents / "Linked.tarn");
    EXPECT_EQ(browser->duplicateDocument(documents / "Linked.tarn").error,
              "\"Linked\" could not be duplicated: it is a link to a document elsewhere.");
    EXPECT_EQ(browser->renameDocument(documents / "Linked.tarn", "Renamed").url, documents / "Renamed.tarn");
    EXPECT_TRUE(fs::is_symlink(documents / "Renamed.tarn"));
    EXPECT_EQ(browser->trashDocument(documents / "Renamed.tarn").url, trash / "files" / "Renamed.tarn");
    EXPECT_EQ(plistOf(root / "Elsewhere.tarn"), "elsewhere");
    EXPECT_TRUE(browser->itemNames().empty());
}

}  // namespace
}  // namespace documents
