// Failed writes of an open document as the person meets them, on real file systems that fail (a small tmpfs,
// a read-only bind mount): a body that cannot be copied into the project and a failed autosave are alerts and
// console error items; closing saves first and, when that fails, asks (Try Again, Save Elsewhere…, Close
// Anyway) and keeps what it can; a project that cannot be written does not start capturing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "App/Capture/CaptureTesting.h"
#include "App/Shell/SplitController.h"
#include "support/PrivateMounts.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kBody = 1536 * 1024;

class SavingTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (auto problem = test::mountTmpfs(disk, "1m")) GTEST_SKIP() << *problem;
        mounted = true;
        root = show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        split.reset();
        ScreenFixture::TearDown();
        if (mounted) test::unmount(disk);
    }

    // The document at PACKAGE (made there) in its split screen, instead of the fixture's, with the tunnel on.
    void openOn(const fs::path& package, bool make = true) {
        capture->close();
        settle();
        if (make) Document::createEmpty(package);
        document = Document::make(package);
        document->open();
        capture = DocumentCapture::make(document, settings, FileCache(directory / "data"));
        settle();
        split = std::make_shared<SplitController>(capture);
        split->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        root->present(split, false);
        settle();
    }
    // An exchange whose response body (binary, so kept as a file) arrives in the shared data folder.
    foundation::UUID captureBody() {
        const foundation::UUID body;
        fs::create_directories(directory / "data");
        std::ofstream(directory / "data" / body.uuidString(), std::ios::binary) << std::string(kBody, '\xff');
        const foundation::UUID exchange;
        HTTP::Metrics metrics;
        metrics.requestStartDate = metrics.requestEndDate = foundation::Date::now();
        metrics.responseStartDate = metrics.responseEndDate = foundation::Date::now();
        feed({test::requestEvent(exchange),
              Events::Proxy{Event::Response{exchange, test::okResponse(HTTP::Body::file(body, Family::other, kBody)), metrics}}});
        return body;
    }
    ui::AlertController* alert() { return split->writeFailureAlert(); }
    std::string alertTitle() { return alert() ? alert()->title().value_or("") : "(no alert)"; }
    std::vector<std::string> actionTitles() {
        std::vector<std::string> titles;
        if (alert())
            for (const auto& action : alert()->actions()) titles.push_back(action->title.value_or(""));
        return titles;
    }
    void tap(const std::string& title) {
        ASSERT_TRUE(alert() && alert()->userTapAction(title)) << title << " on " << alertTitle();
        settle();
    }
    // The console's error items of an event.
    std::vector<std::string> consoleErrors(LogEvent event) {
        return capture->logStore()->runAndWait([event](LogStore& store) {
            std::vector<std::string> found;
            for (const auto& item : store.items())
                if (item.event == event && item.level == LogLevel::error) found.push_back(item.address.value_or(""));
            return found;
        });
    }
    struct Saved {
        std::optional<std::int64_t> bodySize;  // of the body's file in "cache/"
        bool endedEarly;
    };
    static std::vector<Saved> saved(const fs::path& package) {
        auto reopened = Document::make(package);
        reopened->open();
        std::vector<Saved> found;
        for (const auto& [uuid, entry] : reopened->project->history.entries) {
            Saved s{std::nullopt, entry.endedEarly()};
            if (entry.transaction.response)
                if (const auto* file = entry.transaction.response->body.fileBody()) {
                    std::error_code error;
                    const auto size = fs::file_size(package / "cache" / file->uuid.uuidString(), error);
                    s.bodySize = error ? -1 : static_cast<std::int64_t>(size);
                }
            found.push_back(s);
        }
        reopened->close();
        return found;
    }
    void resize(const std::string& size) {
        const std::string options = "size=" + size;
        ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, options.c_str()), 0) << std::strerror(errno);
    }

    fs::path disk = directory / "disk";
    bool mounted = false;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<SplitController> split;
};

// A body too large for the project's disk: an alert and a console error item say so as it happens. Closing
// asks before anything is lost; once there is room, Try Again keeps the body and closes.
TEST_F(SavingTest, ABodyThatCannotBeCopiedIsToldAndTheCloseAsksUntilItIsKept) {
    openOn(disk / "Project.tarn");
    connectTunnel();
    captureBody();
    EXPECT_EQ(alertTitle(), "A body could not be copied into “Project”.");
    EXPECT_NE(alert()->message.value_or("").find("No space left on device."), std::string::npos) << *alert()->message;
    ASSERT_EQ(consoleErrors(LogEvent::bodyNotCopied).size(), 1u);
    EXPECT_NE(consoleErrors(LogEvent::bodyNotCopied)[0].find("could not be copied into the project's cache folder"),
              std::string::npos);
    tap("OK");

    split->close();
    // The stop's flush asks the tunnel again after a moment.
    advance(1);
    EXPECT_FALSE(split->isDocumentClosed()) << "the close waits for the person's answer";
    EXPECT_EQ(alertTitle(), "Some bodies could not be kept in “Project”.");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Try Again", "Save Elsewhere…", "Close Anyway"}));
    tap("Try Again");
    EXPECT_EQ(alertTitle(), "Some bodies could not be kept in “Project”.") << "still no room: asked again";

    resize("4m");
    tap("Try Again");
    EXPECT_TRUE(split->isDocumentClosed());
    EXPECT_EQ(split->closeFailure(), std::nullopt);
    const auto kept = saved(disk / "Project.tarn");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].bodySize, kBody);
    EXPECT_FALSE(kept[0].endedEarly);
}

// Save Elsewhere… writes a copy with every exchange and body in another folder and closes; the package keeps
// its last save (the exchange without the body it had no room for), and the body's source in the data folder
// goes.
TEST_F(SavingTest, SaveElsewhereKeepsEverythingInAnotherFolder) {
    openOn(disk / "Project.tarn");
    connectTunnel();
    const auto body = captureBody();
    tap("OK");
    split->close();
    // The stop's flush asks the tunnel again after a moment.
    advance(1);
    tap("Save Elsewhere…");
    ASSERT_EQ(alertTitle(), "(no alert)");
    auto* prompt = dynamic_cast<ui::AlertController*>(split->presentedViewController());
    ASSERT_TRUE(prompt && prompt->title() == "Save Elsewhere");
    fs::create_directory(directory / "elsewhere");
    prompt->textFields().front()->setText((directory / "elsewhere").string());
    ASSERT_TRUE(prompt->userTapAction("OK"));
    settle();
    EXPECT_TRUE(split->isDocumentClosed());
    const auto copy = saved(directory / "elsewhere" / "Project.tarn");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].bodySize, kBody);
    EXPECT_FALSE(copy[0].endedEarly);
    // The package keeps its last save: the exchange, its body marked as not kept.
    const auto original = saved(disk / "Project.tarn");
    ASSERT_EQ(original.size(), 1u);
    EXPECT_FALSE(original[0].bodySize);
    EXPECT_TRUE(original[0].endedEarly);
    EXPECT_FALSE(fs::exists(directory / "data" / body.uuidString()));
}

// The disk filled by the person's own file: the autosave fails, an alert and a console item say so; Close Anyway
// keeps what fits: the run's largest body goes, every exchange is saved (that body marked as not kept).
TEST_F(SavingTest, AFailedAutosaveIsToldAndCloseAnywayKeepsWhatFits) {
    resize("4m");
    openOn(disk / "Project.tarn");
    connectTunnel();
    captureBody();
    captureBody();
    EXPECT_EQ(alertTitle(), "(no alert)") << "both bodies fit";
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    feed({test::requestEvent(foundation::UUID())});
    advance(3);  // the autosave
    EXPECT_EQ(alertTitle(), "The project “Project” could not be saved.");
    EXPECT_NE(alert()->message.value_or("").find("The project was not saved: No space left on device."), std::string::npos)
        << *alert()->message;
    EXPECT_FALSE(consoleErrors(LogEvent::projectNotSaved).empty());
    tap("OK");

    split->close();
    // The stop's flush asks the tunnel again after a moment.
    advance(1);
    EXPECT_EQ(alertTitle(), "The project “Project” could not be saved.");
    // A full disk: room may come, and the close makes room from the bodies before it loses exchanges.
    EXPECT_NE(alert()->message.value_or("").find(
                  "Try again once there is room, or save the project in another folder. Closing anyway gives up the "
                  "bodies captured since the last save to make room; if the records still do not fit, the 3 exchanges "
                  "captured since the last save are lost."),
              std::string::npos)
        << *alert()->message;
    tap("Close Anyway");
    EXPECT_TRUE(split->isDocumentClosed());
    ASSERT_TRUE(split->closeFailure());
    EXPECT_NE(split->closeFailure()->find("saved without 1 body"), std::string::npos) << *split->closeFailure();
    const auto kept = saved(disk / "Project.tarn");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const Saved& s) { return s.bodySize == kBody && !s.endedEarly; }), 1);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const Saved& s) { return !s.bodySize && s.endedEarly; }), 1);
    EXPECT_TRUE(fs::exists(disk / "filler")) << "the person's own file stays";
}

// A project whose folder stops taking writes while open (its disk turned read-only), or is deleted: the autosave's
// alert and the close's say what happened and how many exchanges are not on disk, without asking to wait for room;
// Close Anyway says that those exchanges are lost.
TEST_F(SavingTest, AProjectThatCannotBeWrittenAnyMoreSaysWhatHappenedAndWhatClosingLoses) {
    struct Case {
        std::string name;
        std::function<void()> fail;
        std::string failure;
        std::string closing;
    };
    const std::vector<Case> cases{
        {"read-only",
         [this] {
             ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m"), 0) << std::strerror(errno);
         },
         "The project was not saved: its folder cannot be written (Read-only file system).",
         "Its folder cannot be written: save the project in another folder. Closing anyway loses the 2 exchanges "
         "captured since the last save."},
        {"deleted", [this] { fs::remove_all(disk / "Project.tarn"); },
         "The project was not saved: its folder was deleted while the project was open.",
         "Save the project in another folder. Closing anyway loses the 2 exchanges captured since the last save."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name != cases.front().name) {
            test::unmount(disk);
            ASSERT_EQ(test::mountTmpfs(disk, "1m"), std::nullopt);
        }
        openOn(disk / "Project.tarn");
        connectTunnel();
        feed({test::requestEvent(foundation::UUID())});
        advance(3);
        ASSERT_FALSE(document->hasUnsavedChanges()) << "the first autosave wrote";
        c.fail();
        feed({test::requestEvent(foundation::UUID()), test::requestEvent(foundation::UUID())});
        advance(3);
        EXPECT_EQ(alertTitle(), "The project “Project” could not be saved.");
        const std::string message = alert() ? alert()->message.value_or("") : "";
        EXPECT_EQ(message, c.failure + "\n\nSave it in another folder (close it and choose Save Elsewhere…); until then, "
                                       "the 2 exchanges captured since the last save are not on disk.");
        tap("OK");

        split->close();
        // The stop's flush asks the tunnel again after a moment.
        advance(1);
        EXPECT_EQ(alertTitle(), "The project “Project” could not be saved.");
        EXPECT_EQ(alert() ? alert()->message.value_or("") : "", c.failure + "\n\n" + c.closing);
        tap("Close Anyway");
        EXPECT_TRUE(split->isDocumentClosed());
        ASSERT_TRUE(split->closeFailure());
        EXPECT_TRUE(split->closeFailure()->ends_with("; 2 exchanges captured since the last save are lost"))
            << *split->closeFailure();
        split.reset();
    }
}

// A project that cannot be written opens, but capturing into it does not start: the start says why.
TEST_F(SavingTest, CapturingIntoAProjectThatCannotBeWrittenDoesNotStart) {
    const fs::path package = directory / "ReadOnly.tarn";
    Document::createEmpty(package);
    ASSERT_EQ(test::makeReadOnly(package), std::nullopt);
    openOn(package, false);
    ASSERT_TRUE(document->writeProblem());
    std::optional<std::string> failure;
    auto manager = capture->tunnelManager();
    manager->install([&](const TunnelManager::Result&) {
        manager->start([&](const TunnelManager::Result& result) {
            if (const auto* text = std::get_if<std::string>(&result)) failure = *text;
        });
    });
    settle();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "The project “ReadOnly” cannot be written (Read-only file system), so nothing captured into it could "
                        "be kept. Copy it to a folder you can write to.");
    EXPECT_FALSE(manager->status().isConnected());
    capture->close();
    test::unmount(package);
}

}  // namespace
}  // namespace tarn
