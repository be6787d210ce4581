#include "Platform/Documents/DocumentBrowserViewController.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/WindowFixture.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

// A package as the app writes it: "project.plist" and an empty "cache" folder.
void writePackage(const fs::path& package, const std::string& contents = "plist") {
    fs::remove_all(package);
    fs::create_directories(package / "cache");
    std::ofstream(package / "project.plist") << contents;
}

std::string plistOf(const fs::path& package) {
    std::ifstream in(package / "project.plist");
    std::string text;
    std::getline(in, text);
    return text;
}

// Answers creation requests by writing a new package at one fixed place and asking for it to be moved in;
// records everything it hears.
class Delegate : public ui::View, public DocumentBrowserDelegate {
public:
    explicit Delegate(fs::path newDocument) : newDocument(std::move(newDocument)) {}
    std::string kind() const override { return "TestDelegate"; }

    void didRequestDocumentCreation(DocumentBrowserViewController& browser, ImportHandler handler) override {
        intents.push_back(browser.activeDocumentCreationIntent.value_or("none"));
        if (createsNothing) return handler(std::nullopt, ImportMode::none);
        writePackage(newDocument, "new " + std::to_string(intents.size()));
        handler(newDocument, ImportMode::move);
    }
    void didPickDocuments(DocumentBrowserViewController&, const std::vector<fs::path>& urls) override { picked.push_back(urls); }
    void didImportDocument(DocumentBrowserViewController&, const fs::path& source, const fs::path& destination) override {
        imported.emplace_back(source, destination);
    }
    void failedToImportDocument(DocumentBrowserViewController&, const fs::path& url,
                                const std::optional<std::string>& error) override {
        failed.emplace_back(url, error.value_or(""));
    }

    fs::path newDocument;
    bool createsNothing = false;
    std::vector<std::string> intents;
    std::vector<std::vector<fs::path>> picked;
    std::vector<std::pair<fs::path, fs::path>> imported;
    std::vector<std::pair<fs::path, std::string>> failed;
};

class DocumentBrowserTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::string pattern = (fs::path(::testing::TempDir()) / "document-browser-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        documents = root / "Documents";
        caches = root / "Caches";
        elsewhere = root / "Elsewhere";
        delegate = std::make_shared<Delegate>(caches / "Project.tarn");
        fs::create_directories(documents);
        fs::create_directories(caches);
        fs::create_directories(elsewhere);
        setUserDocumentsDirectory(documents);
        setDeclaredDocumentTypes({"tarn"});
        browser = std::make_shared<DocumentBrowserViewController>();
        browser->delegate = delegate.get();
        browser->localizedCreateDocumentActionTitle = "New Document";
    }
    void TearDown() override {
        WindowFixture::TearDown();
        setUserDocumentsDirectory(std::nullopt);
        fs::remove_all(root);
    }

    // A folder of the test's own: tests run in parallel processes.
    fs::path root, documents, caches, elsewhere;
    std::shared_ptr<Delegate> delegate;
    // Made once the documents folder is set.
    std::shared_ptr<DocumentBrowserViewController> browser;
};

TEST_F(DocumentBrowserTest, NewDocumentsAreMovedInUnderFreeNames) {
    show(browser);
    ASSERT_TRUE(browser->userTapCreateDocument());
    drain();
    ASSERT_TRUE(browser->userTapCreateDocument());
    drain();

    ASSERT_EQ(delegate->imported.size(), 2u);
    EXPECT_EQ(delegate->imported[0], std::pair(caches / "Project.tarn", documents / "Project.tarn"));
    EXPECT_EQ(delegate->imported[1], std::pair(caches / "Project.tarn", documents / "Project 2.tarn"));
    EXPECT_FALSE(fs::exists(caches / "Project.tarn"));
    EXPECT_EQ(plistOf(documents / "Project.tarn"), "new 1");
    EXPECT_EQ(plistOf(documents / "Project 2.tarn"), "new 2");
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Project", "Project 2"}));
    EXPECT_EQ(ui::visibleTexts(browser->view()), (std::vector<std::string>{"New Document", "Project", "Project 2"}));
    browser->shouldShowFileExtensions = true;
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Project.tarn", "Project 2.tarn"}));
    writePackage(documents / "Project 10.tarn");
    writePackage(documents / "a.tarn");
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"a.tarn", "Project.tarn", "Project 2.tarn", "Project 10.tarn"}));
    EXPECT_EQ(delegate->intents, (std::vector<std::string>{"none", "none"}));
}

TEST_F(DocumentBrowserTest, ImportsCopyOrMoveAndReportFailures) {
    show(browser);
    enum class Source { present, missing };
    struct Case {
        std::string_view name;
        Source source;
        ImportMode mode;
        bool sourceStays;
        std::optional<fs::path> destination;
    };
    const Case cases[] = {
        {"copy", Source::present, ImportMode::copy, true, documents / "Shared.tarn"},
        {"move", Source::present, ImportMode::move, false, documents / "Shared 2.tarn"},
        {"nothing", Source::present, ImportMode::none, true, std::nullopt},
        {"missing", Source::missing, ImportMode::copy, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->imported.clear();
        delegate->failed.clear();
        const fs::path source = elsewhere / "Shared.tarn";
        fs::remove_all(source);
        if (c.source == Source::present) writePackage(source, "shared");
        browser->userImportDocument(source, c.mode);
        drain();
        EXPECT_EQ(fs::exists(source), c.sourceStays);
        if (c.destination) {
            ASSERT_EQ(delegate->imported.size(), 1u);
            EXPECT_EQ(delegate->imported[0].second, *c.destination);
            EXPECT_EQ(plistOf(*c.destination), "shared");
        } else {
            EXPECT_TRUE(delegate->imported.empty());
        }
        if (c.source == Source::missing) {
            ASSERT_EQ(delegate->failed.size(), 1u);
            EXPECT_EQ(delegate->failed[0].first, source);
            EXPECT_EQ(delegate->failed[0].second, "The document \"Shared.tarn\" could not be imported: it does not exist.");
        } else {
            EXPECT_TRUE(delegate->failed.empty());
        }
    }
    // No staging leftovers in the folder.
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"Shared", "Shared 2"}));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(documents)) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(DocumentBrowserTest, PickingSeveralNeedsMultipleSelection) {
    show(browser);
    writePackage(documents / "A.tarn");
    writePackage(documents / "B.tarn");
    std::ofstream(documents / "notes.txt") << "not a document";
    browser->allowsPickingMultipleItems = false;
    EXPECT_EQ(browser->itemNames(), (std::vector<std::string>{"A", "B"}));

    EXPECT_FALSE(browser->userPickDocuments({"A", "B"}));
    EXPECT_FALSE(browser->userPickDocuments({"notes"}));
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_TRUE(browser->userPickDocuments({"B"}));
    browser->allowsPickingMultipleItems = true;
    EXPECT_TRUE(browser->userPickDocuments({"A", "B"}));
    EXPECT_EQ(delegate->picked, (std::vector<std::vector<fs::path>>{{documents / "B.tarn"},
                                                                    {documents / "A.tarn", documents / "B.tarn"}}));
}

TEST_F(DocumentBrowserTest, RevealsDocumentsAndImportsThoseFromElsewhere) {
    show(browser);
    writePackage(documents / "Sub" / "Inside.tarn");
    writePackage(elsewhere / "Outside.tarn", "outside");
    struct Case {
        std::string_view name;
        fs::path url;
        bool importIfNeeded;
        std::optional<fs::path> revealed;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"inside", documents / "Sub" / "Inside.tarn", false, documents / "Sub" / "Inside.tarn", std::nullopt},
        {"outside, imported", elsewhere / "Outside.tarn", true, documents / "Outside.tarn", std::nullopt},
        {"outside, not imported", elsewhere / "Outside.tarn", false, std::nullopt,
         "The document \"Outside.tarn\" is not in the documents folder."},
        {"missing", documents / "Gone.tarn", true, std::nullopt, "The document \"Gone.tarn\" could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        browser->revealDocument(c.url, c.importIfNeeded,
                                [&](std::optional<fs::path> revealed, std::optional<std::string> error) {
                                    answered = true;
                                    EXPECT_EQ(revealed, c.revealed);
                                    EXPECT_EQ(error, c.error);
                                });
        EXPECT_FALSE(answered);
        drain();
        EXPECT_TRUE(answered);
        if (c.revealed) {
            EXPECT_EQ(browser->currentDirectory(), c.revealed->parent_path());
        }
    }
    EXPECT_EQ(plistOf(documents / "Outside.tarn"), "outside");
    EXPECT_TRUE(fs::exists(elsewhere / "Outside.tarn"));
}

TEST_F(DocumentBrowserTest, ADocumentShowsAsLoadingWhileItsTransitionCarriesAProgress) {
    show(browser);
    writePackage(documents / "Project.tarn");
    auto transition = browser->transitionController(documents / "Project.tarn");
    EXPECT_EQ(browser->transitionController(documents / "Project.tarn"), transition);
    transition->loadingProgress = std::make_shared<Progress>();
    EXPECT_TRUE(transition->loadingProgress->isIndeterminate());
    EXPECT_TRUE(browser->items().at(0).isLoading);
    // What the browser shows follows the system's report of the new document, read on the main loop.
    EXPECT_TRUE(dispatch::runMainUntil(
        [&] { return ui::serializeToJSON(*window).find(R"({"name":"Project","loading":true})") != std::string::npos; },
        std::chrono::seconds(10)));
    transition->loadingProgress = nullptr;
    EXPECT_FALSE(browser->items().at(0).isLoading);
}

// What another program does in the folder shows as the system reports it, also when the folder is made after
// the browser: the browser watches the folder above it until then.
TEST_F(DocumentBrowserTest, DocumentsAnotherProgramAddsShowAsTheSystemReportsThem) {
    const fs::path later = root / "Later" / "Documents";
    setUserDocumentsDirectory(later);
    auto watching = std::make_shared<DocumentBrowserViewController>();
    show(watching);
    const auto listed = [&] { return ui::serializeToJSON(*window).find(R"("items":[{"name":"Project"}])") != std::string::npos; };
    EXPECT_FALSE(listed());
    writePackage(later / "Project.tarn");
    EXPECT_TRUE(dispatch::runMainUntil(listed, std::chrono::seconds(10)));
    fs::remove_all(later / "Project.tarn");
    EXPECT_TRUE(dispatch::runMainUntil([&] { return !listed(); }, std::chrono::seconds(10)));
}

TEST_F(DocumentBrowserTest, CreationCanBeTurnedOffWithItsKeyCommand) {
    show(browser);
    ASSERT_EQ(browser->keyCommands().size(), 1u);
    EXPECT_EQ(browser->keyCommands()[0]->title, "New Document");
    EXPECT_TRUE(window->pressKey("n", ui::KeyModifier::command));
    drain();
    EXPECT_EQ(delegate->imported.size(), 1u);

    browser->allowsDocumentCreation = false;
    EXPECT_TRUE(browser->keyCommands().empty());
    EXPECT_FALSE(window->pressKey("n", ui::KeyModifier::command));
    EXPECT_FALSE(browser->userTapCreateDocument());
    EXPECT_EQ(ui::visibleTexts(browser->view()), std::vector<std::string>{"Project"});
    EXPECT_EQ(delegate->intents.size(), 1u);
}

TEST_F(DocumentBrowserTest, SerialisesItsItemsAndBarButtonsWithStableIdentities) {
    browser->additionalLeadingNavigationBarButtonItems = {
        ui::BarButtonItem::withImage(ui::Image::systemName("gear"), ui::BarButtonItem::Style::plain, browser.get(), "settingsAction")};
    show(browser);
    writePackage(documents / "Project.tarn");
    // Another program's document shows once the system reports it (or the browser is told to look again).
    browser->refreshItems();
    const std::string json = ui::serializeToJSON(*window);
    EXPECT_EQ(json, ui::serializeToJSON(*window));
    EXPECT_NE(json.find("\"kind\":\"DocumentBrowserViewController\""), std::string::npos);
    EXPECT_NE(json.find("\"createDocumentTitle\":\"New Document\""), std::string::npos);
    EXPECT_NE(json.find(R"("items":[{"name":"Project"}])"), std::string::npos);
    const auto gear = browser->additionalLeadingNavigationBarButtonItems[0]->identity();
    EXPECT_NE(json.find("\"id\":" + std::to_string(gear) + ",\"kind\":\"BarButtonItem\""), std::string::npos);
}

// ---- The document view controller ----

// Opens on a later turn of the main queue, as a document's file access does.
class FakeDocument : public OpenableDocument {
public:
    FakeDocument(fs::path url, bool opens) : url_(std::move(url)), opens_(opens) {}
    const fs::path& fileURL() const override { return url_; }
    bool isOpen() const override { return open_; }
    void open(std::function<void(bool)> completion) override {
        ++openCalls;
        ui::MainQueue::shared().async([this, completion = std::move(completion)] {
            open_ = opens_;
            completion(opens_);
        });
    }
    int openCalls = 0;

private:
    fs::path url_;
    bool opens_;
    bool open_ = false;
};

class LaunchScreen : public DocumentViewController {
public:
    using DocumentViewController::DocumentViewController;
    void documentDidOpen() override { ++openedDocuments; }
    int openedDocuments = 0;
};

using DocumentViewControllerTest = DocumentBrowserTest;

TEST_F(DocumentViewControllerTest, LaunchActionsAskTheBrowserWithTheirIntents) {
    auto screen = std::make_shared<LaunchScreen>();  // made after the documents folder is set
    auto& options = screen->launchOptions();
    options.browserViewController()->delegate = delegate.get();
    options.primaryAction = options.createDocumentAction("newDocument");
    options.primaryAction->title = "New Document";
    options.secondaryAction = options.createDocumentAction("sendToMac");
    options.secondaryAction->title = "Send to Mac";
    show(std::make_shared<ui::NavigationController>(screen));
    EXPECT_EQ(ui::visibleTexts(screen->view()),
              (std::vector<std::string>{"New Document", "Send to Mac", "Create Document"}));

    EXPECT_TRUE(screen->userTapLaunchAction("New Document"));
    drain();
    delegate->createsNothing = true;
    EXPECT_TRUE(screen->userTapLaunchAction("Send to Mac"));
    drain();
    EXPECT_FALSE(screen->userTapLaunchAction("Open"));

    EXPECT_EQ(delegate->intents, (std::vector<std::string>{"newDocument", "sendToMac"}));
    ASSERT_EQ(delegate->imported.size(), 1u);
    EXPECT_EQ(delegate->imported[0].second, documents / "Project.tarn");
    EXPECT_EQ(options.browserViewController()->activeDocumentCreationIntent, std::nullopt);

    // Screens present over the launch browser.
    auto presented = std::make_shared<ui::ViewController>();
    options.documentTargetView = presented->viewShared().get();
    options.browserViewController()->present(presented, true);
    drain();
    EXPECT_EQ(window->visibleViewController(), presented.get());
    EXPECT_EQ(options.documentTargetView.get(), &presented->view());
    EXPECT_NE(ui::serializeToJSON(*window).find("\"kind\":\"DocumentViewController\""), std::string::npos);
}

TEST_F(DocumentViewControllerTest, ItsOwnDocumentOpensWhenItAppears) {
    struct Case {
        std::string_view name;
        bool opens;
        int opened;
        bool launchScreen;
    };
    for (const Case& c : {Case{"opens", true, 1, false}, Case{"fails", false, 0, true}}) {
        SCOPED_TRACE(c.name);
        auto document = std::make_shared<FakeDocument>(documents / "Project.tarn", c.opens);
        auto screen = std::make_shared<LaunchScreen>(document);
        show(screen);
        EXPECT_EQ(screen->openedDocuments, 0);
        drain();
        EXPECT_EQ(document->openCalls, 1);
        EXPECT_EQ(screen->openedDocuments, c.opened);
        EXPECT_EQ(screen->showsLaunchScreen(), c.launchScreen);
    }
}

}  // namespace
}  // namespace documents
