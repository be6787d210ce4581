#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/FileExport.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/WindowFixture.h"

namespace {

// A view that follows light and dark, as a themed text view does.
class ThemedView : public ui::View {
public:
    void traitCollectionDidChange(const ui::TraitCollection& previous) override {
        if (traitCollection().hasDifferentColorAppearance(previous)) ++rethemes;
    }
    int rethemes = 0;
};

class SystemTest : public WindowFixture {
protected:
    void TearDown() override {
        ui::Application::shared().reset();
        ui::Device::current().systemMajorVersion = 18;
        WindowFixture::TearDown();
    }
};

TEST_F(SystemTest, LightAndDarkReachViewsAndColoursResolveByAppearance) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto themed = std::make_shared<ThemedView>(), pinned = std::make_shared<ThemedView>();
    pinned->overrideUserInterfaceStyle = ui::UserInterfaceStyle::light;
    root->view().addSubview(themed);
    root->view().addSubview(pinned);
    window->resize({600, 768});
    EXPECT_EQ(themed->rethemes, 0) << "a size-class change keeps the colours";
    window->userSwitchAppearance(ui::UserInterfaceStyle::dark);
    EXPECT_EQ(themed->rethemes, 1);
    EXPECT_EQ(pinned->rethemes, 0) << "a view that keeps its own style is not told";
    EXPECT_EQ(ui::TraitCollection::current().userInterfaceStyle, ui::UserInterfaceStyle::dark);

    ui::ColorCatalog::shared().define("TomorrowBackground", {1, 1, 1, 1}, ui::RGBA{0.1, 0.1, 0.1, 1});
    const ui::TraitCollection dark = themed->traitCollection(), light = pinned->traitCollection();
    EXPECT_EQ(ui::Color::named("TomorrowBackground").resolved(dark), (ui::RGBA{0.1, 0.1, 0.1, 1}));
    EXPECT_EQ(ui::Color::named("TomorrowBackground").withAlphaComponent(0.5).resolved(light), (ui::RGBA{1, 1, 1, 0.5}));
    EXPECT_EQ(ui::Color::named("Missing").resolved(dark), std::nullopt);
    EXPECT_NE(ui::Color::label().resolved(dark), ui::Color::label().resolved(light));
    EXPECT_EQ(ui::Color::rgba(1, 0, 0).resolved(dark), (ui::RGBA{1, 0, 0, 1}));

    const ui::Font font = ui::Font::named("JetBrains Mono", 14).withTraits(true, true);
    EXPECT_EQ(font.description(), "JetBrains Mono 14 bold italic");
    EXPECT_EQ(font.withTraits(false, false).description(), "JetBrains Mono 14 regular");
}

TEST_F(SystemTest, SheetsTakeTheirDetentsHeightAndFullScreenOnesStay) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto sheet = std::make_shared<ui::ViewController>();
    sheet->sheetPresentationController()->detents = {ui::SheetPresentationController::Detent::medium,
                                                     ui::SheetPresentationController::Detent::large};
    sheet->sheetPresentationController()->selectedDetentIdentifier = ui::SheetPresentationController::Detent::medium;
    root->present(sheet, false);
    EXPECT_EQ(sheet->view().frame, ui::CGRect::make(160, 384, 704, 384)) << "a medium sheet is half the window";
    EXPECT_TRUE(sheet->sheetPresentationController()->userSelectDetent(ui::SheetPresentationController::Detent::large));
    EXPECT_EQ(sheet->view().frame.size.height, 758);
    window->resize({400, 768});
    EXPECT_EQ(sheet->view().frame.size.width, 400) << "compact sheets span the width";
    sheet->dismiss(false);

    auto cover = std::make_shared<ui::ViewController>();
    cover->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    root->present(cover, false);
    EXPECT_FALSE(ui::userDismissSheet(*cover));
    EXPECT_EQ(cover->view().frame, window->bounds());
}

TEST_F(SystemTest, PopoversPointFromTheirSourceAndAdaptInCompactWidth) {
    struct KeepPopover : ui::View, ui::AdaptivePresentationControllerDelegate {
        std::optional<ui::ModalPresentationStyle> adaptivePresentationStyleFor(ui::PresentationController&,
                                                                               const ui::TraitCollection&) override {
            return ui::ModalPresentationStyle::none;
        }
    };
    auto root = show(std::make_shared<ui::ViewController>());
    auto anchor = std::make_shared<ui::View>(ui::CGRect::make(500, 700, 40, 40));
    root->view().addSubview(anchor);
    auto present = [&](unsigned permitted, ui::AdaptivePresentationControllerDelegate* delegate) {
        auto popover = std::make_shared<ui::ViewController>();
        popover->modalPresentationStyle = ui::ModalPresentationStyle::popover;
        popover->popoverPresentationController()->sourceView = anchor.get();
        popover->popoverPresentationController()->permittedArrowDirections = permitted;
        if (delegate) popover->presentationController()->delegate = dynamic_cast<KeepPopover*>(delegate);
        root->present(popover, false);
        auto* p = popover->popoverPresentationController();
        auto result = std::make_pair(p->arrowDirection(), p->presentationStyle());
        popover->dismiss(false);
        return result;
    };
    EXPECT_EQ(present(ui::PopoverArrowDirection::any, nullptr).first, ui::PopoverArrowDirection::down)
        << "no room below the source: the popover stands above it";
    EXPECT_EQ(present(ui::PopoverArrowDirection::left, nullptr).first, ui::PopoverArrowDirection::left);
    window->resize({400, 768});
    EXPECT_EQ(present(ui::PopoverArrowDirection::up, nullptr).second, ui::ModalPresentationStyle::pageSheet);
    KeepPopover keep;
    EXPECT_EQ(present(ui::PopoverArrowDirection::up, &keep).second, ui::ModalPresentationStyle::popover);
}

TEST_F(SystemTest, TheMainMenuBuilderPlacesTheAppsMenus) {
    struct Delegate : ui::ApplicationDelegate {
        void buildMenu(ui::MenuBuilder& builder) override {
            for (const char* title : {"Tarnwick", "History", "Editor"}) {
                builder.insertSiblingBefore(ui::Menu::make(title, {}), ui::MenuIdentifier::view);
            }
            builder.insertChildAtEnd(ui::KeyCommand::make("Search", "search:", "f", ui::KeyModifier::command),
                                     ui::MenuIdentifier::edit);
            EXPECT_FALSE(builder.insertSiblingBefore(ui::Menu::make("X", {}), "nowhere"));
        }
    };
    ui::Application::shared().delegate = std::make_shared<Delegate>();
    ui::Application::shared().launch();
    std::vector<std::string> titles;
    for (const auto& child : ui::Application::shared().mainMenu->children) titles.push_back(child->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tarnwick", "File", "Edit", "Tarnwick", "History", "Editor", "View",
                                                "Window", "Help"}));
    auto screen = show(std::make_shared<ui::ViewController>());
    int searches = 0;
    screen->defineAction("search:", [&](ui::Sender) { ++searches; });
    EXPECT_TRUE(window->pressKey("f", ui::KeyModifier::command));
    EXPECT_EQ(searches, 1);
}

// An app activity that copies the items as text.
class CopyAsText : public ui::Activity {
public:
    std::string activityType() const override { return "copyAsText"; }
    std::string activityTitle() const override { return "Copy Contents as Text"; }
    bool canPerform(const std::vector<ui::ActivityItem>& items) override {
        return !items.empty() && items.front().kind == ui::ActivityItem::Kind::file;
    }
    void prepare(const std::vector<ui::ActivityItem>& items) override { text = "contents of " + items.front().value; }
    void perform() override {
        ui::Pasteboard::general().string = text;
        activityDidFinish(true);
    }
    std::string text;
};

TEST_F(SystemTest, TheShareSheetOffersAppActivitiesThatCanPerformAndRunsTheChosenOne) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, "/tmp/body.json"}},
        std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsText>()});
    std::vector<std::string> completions;
    sheet->completionWithItemsHandler = [&](auto type, bool completed) {
        completions.push_back(type.value_or("none") + (completed ? " done" : " cancelled"));
    };
    root->present(sheet, false);
    EXPECT_EQ(sheet->offeredActivities(), (std::vector<ui::ActivityViewController::Offer>{
                                              {"copyAsText", "Copy Contents as Text"}, {"saveToFiles", "Save to Files"}}));
    EXPECT_FALSE(sheet->userChooseActivity("Copy"));
    EXPECT_TRUE(sheet->userChooseActivity("Copy Contents as Text"));
    drain();
    EXPECT_EQ(ui::Pasteboard::general().string, "contents of /tmp/body.json");
    EXPECT_EQ(completions, (std::vector<std::string>{"copyAsText done"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto text = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::url, "http://a.test/"}},
                                                             std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsText>()});
    EXPECT_EQ(text->offeredActivities(), (std::vector<ui::ActivityViewController::Offer>{{"copyToPasteboard", "Copy"}}));
}

// "Save to Files" hands each file to whoever receives files, and completes only once it was taken; when nobody
// can take it, or the file cannot be read, the sheet stays and an alert says why.
TEST_F(SystemTest, SaveToFilesCompletesOnlyOnceTheFileWasTakenAndSaysWhyWhenItWasNot) {
    const auto folder = std::filesystem::temp_directory_path() / ("share-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto body = folder / "body.json";
    const std::string bytes = std::string("{\"a\": 1}\n") + '\0' + "\xff";
    std::ofstream(body, std::ios::binary) << bytes;
    auto root = show(std::make_shared<ui::ViewController>());
    std::vector<std::string> completions;
    auto share = [&](const std::filesystem::path& file) {
        auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, file.string()}});
        sheet->completionWithItemsHandler = [&](auto type, bool completed) {
            completions.push_back(type.value_or("none") + (completed ? " done" : " cancelled"));
        };
        root->present(sheet, false);
        return sheet;
    };
    const auto alertText = [](ui::ViewController& sheet) {
        auto* alert = dynamic_cast<ui::AlertController*>(sheet.presentedViewController());
        return alert ? alert->title().value_or("") + ": " + alert->message.value_or("") : std::string("no alert");
    };

    // Nobody receives files.
    auto sheet = share(body);
    EXPECT_TRUE(sheet->userChooseActivity("Save to Files"));
    drain();
    EXPECT_EQ(alertText(*sheet), "Could Not Save: \"body.json\" was not saved. " + std::string(ui::FileExport::noReceiver));
    EXPECT_EQ(root->presentedViewController(), sheet.get()) << "the sheet stays";
    EXPECT_TRUE(completions.empty()) << "nothing is reported as saved";
    dynamic_cast<ui::AlertController*>(sheet->presentedViewController())->userTapAction("OK");
    drain();

    // A receiver takes the file later: the sheet completes then, with the file's own bytes.
    std::vector<ui::FileExport::File> received;
    ui::FileExport::Completion take;
    ui::FileExport::shared().setReceiver([&](ui::FileExport::File file, ui::FileExport::Completion completion) {
        received.push_back(std::move(file));
        take = std::move(completion);
    });
    EXPECT_TRUE(sheet->userChooseActivity("Save to Files"));
    EXPECT_TRUE(sheet->isSaving());
    EXPECT_TRUE(sheet->userChooseActivity("Save to Files")) << "a second tap while saving";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, "body.json");
    EXPECT_EQ(std::string(received[0].bytes.begin(), received[0].bytes.end()), bytes);
    drain();
    EXPECT_TRUE(completions.empty());
    take(std::nullopt);
    drain();
    EXPECT_EQ(completions, (std::vector<std::string>{"saveToFiles done"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The receiver refuses; then a file that is gone.
    sheet = share(body);
    sheet->userChooseActivity("Save to Files");
    take("the browser refused it");
    drain();
    EXPECT_EQ(alertText(*sheet), "Could Not Save: \"body.json\" was not saved. the browser refused it");
    dynamic_cast<ui::AlertController*>(sheet->presentedViewController())->userTapAction("OK");
    drain();
    sheet->userComplete(std::nullopt, false);
    drain();
    sheet = share(folder / "gone.txt");
    sheet->userChooseActivity("Save to Files");
    drain();
    EXPECT_EQ(alertText(*sheet), "Could Not Save: \"gone.txt\" could not be read: No such file or directory.");
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(completions, (std::vector<std::string>{"saveToFiles done", "none cancelled"}));
    ui::FileExport::shared().setReceiver(nullptr);
    std::filesystem::remove_all(folder);
}

TEST(FileExportTest, NamesOfferedAreSafe) {
    const std::pair<std::string, std::string> cases[] = {
        {"body.json", "body.json"},       {"../../etc/passwd", "etc_passwd"}, {"..", "file"},
        {"a\nb\tc.txt", "a_b_c.txt"},     {".hidden", "hidden"},              {"name. ", "name"},
        {"résumé.pdf", "résumé.pdf"},     {"", "file"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(ui::FileExport::safeName(name), safe) << name;
    EXPECT_EQ(ui::FileExport::safeName(std::string(199, 'a') + "é"), std::string(199, 'a')) << "never half a character";
}

TEST_F(SystemTest, ScenesConnectActivateGoToTheBackgroundAndOpenURLs) {
    struct Delegate : ui::SceneDelegate {
        std::vector<std::string> calls;
        void sceneWillConnect(ui::WindowScene&, const ui::SceneConnectionOptions& options) override {
            calls.push_back("connect " + std::to_string(options.urlContexts.size()));
        }
        void sceneDidBecomeActive(ui::WindowScene&) override { calls.push_back("active"); }
        void sceneDidEnterBackground(ui::WindowScene&) override { calls.push_back("background"); }
        void sceneOpenURLContexts(ui::WindowScene&, const std::vector<ui::URLContext>& contexts) override {
            calls.push_back("open " + contexts.front().url);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto observer = std::make_shared<ui::View>();
    std::vector<std::string> posted;
    for (const auto& name : {ui::SystemNotification::applicationDidBecomeActive, ui::SystemNotification::applicationDidEnterBackground}) {
        ui::NotificationCenter::defaultCenter().addObserver(observer.get(), name, [&](const ui::Notification& n) { posted.push_back(n.name); });
    }
    auto& application = ui::Application::shared();
    auto scene = application.connectScene(delegate);
    EXPECT_EQ(application.foregroundActiveWindowScene(), scene.get());
    application.userEnterBackground();
    EXPECT_EQ(application.foregroundActiveWindowScene(), nullptr);
    EXPECT_EQ(scene->activationState(), ui::WindowScene::ActivationState::background);
    application.userBecomeActive();
    application.userOpenURLs({ui::URLContext{"file:///docs/Project.tarn", std::nullopt, false}});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"connect 0", "active", "background", "active",
                                                         "open file:///docs/Project.tarn"}));
    EXPECT_EQ(posted, (std::vector<std::string>{ui::SystemNotification::applicationDidEnterBackground,
                                                ui::SystemNotification::applicationDidBecomeActive}));
    EXPECT_TRUE(ui::Device::current().isAtLeast(18));
    ui::Device::current().systemMajorVersion = 16;
    EXPECT_FALSE(ui::Device::current().isAtLeast(17));
    EXPECT_EQ(ui::Bundle::main().shortVersionString(), "1.0");
}

TEST_F(SystemTest, ListCellsKeepTheIndentationTheirRegistrationSets) {
    struct Sidebar : ui::CollectionViewController {
        using DataSource = ui::CollectionViewDiffableDataSource<int, std::string>;
        void viewDidLoad() override {
            dataSource = std::make_shared<DataSource>(collectionView(), [this](ui::CollectionView& view, const ui::IndexPath& ip,
                                                                             const std::string& item) {
                return view.dequeueConfiguredReusableCell(registration, ip, item);
            });
            ui::SectionSnapshot<std::string> snapshot;
            snapshot.append({"Tools"});
            snapshot.append({"History", "Editor 1"}, std::string("Tools"));
            snapshot.expand({"Tools"});
            dataSource->apply(snapshot, 0);
        }
        ui::CellRegistration<ui::CollectionViewListCell, std::string> registration{
            [](ui::CollectionViewListCell& cell, const ui::IndexPath&, const std::string& item) {
                if (item == "History") cell.indentationLevel = 0;
            }};
        std::shared_ptr<DataSource> dataSource;
    };
    auto sidebar = show(std::make_shared<Sidebar>());
    auto level = [&](int row) {
        return static_cast<ui::CollectionViewListCell*>(sidebar->collectionView().cellForItemAt({0, row}))->indentationLevel;
    };
    EXPECT_EQ(level(1), 0) << "set by the registration";
    EXPECT_EQ(level(2), 1) << "the outline's level";
}

TEST_F(SystemTest, EveryNewKindOfNodeSerialisesWithItsIdentity) {
    auto root = show(std::make_shared<ui::ViewController>());
    struct Drags : ui::View, ui::DragInteractionDelegate {
        std::vector<ui::DragItem> itemsForBeginningSession(ui::DragInteraction&, const ui::DragSession&) override {
            return {ui::DragItem{{1, 2}}};
        }
    };
    auto drags = std::make_shared<Drags>();
    auto tap = std::make_shared<ui::TapGestureRecognizer>(nullptr, "tapped:");
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(nullptr, "pressed:");
    auto drag = std::make_shared<ui::DragInteraction>(drags.get());
    auto header = std::make_shared<ui::TableViewHeaderFooterView>("header");
    auto scroll = std::make_shared<ui::ScrollView>();
    root->view().addGestureRecognizer(tap);
    root->view().addGestureRecognizer(press);
    root->view().addInteraction(drag);
    root->view().addSubview(header);
    root->view().addSubview(scroll);
    auto activity = std::make_shared<CopyAsText>();
    auto share = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, "f"}},
                                                              std::vector<std::shared_ptr<ui::Activity>>{activity});
    root->present(share, false);
    auto scene = ui::Application::shared().connectScene(nullptr);
    scene->addWindow(window);
    EXPECT_EQ(ui::userDrag(root->view(), {1, 1}).front().data, (std::vector<std::uint8_t>{1, 2}));

    const std::string json = ui::serializeToJSON(*scene);
    EXPECT_EQ(ui::serializeToJSON(*scene), json);
    for (const ui::Node* node : std::vector<const ui::Node*>{scene.get(), tap.get(), press.get(), drag.get(), header.get(),
                                                             scroll.get(), activity.get(), share->presentationController()}) {
        EXPECT_NE(json.find("\"id\":" + std::to_string(node->identity()) + ",\"kind\":\"" + node->kind() + "\""),
                  std::string::npos)
            << node->kind();
    }
}

TEST(MainLoopTest, TheMainContextsTimersAndOtherThreadsWorkRunOnTheMainLoop) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> ran;
    boost::asio::steady_timer timer(dispatch::mainContext(), std::chrono::milliseconds(20));
    timer.async_wait([&](boost::system::error_code) {
        ran.push_back(std::this_thread::get_id() == mainThread ? "timer on main" : "timer elsewhere");
    });
    std::thread other([&] {
        dispatch::asyncOnMain([&] { ran.push_back(std::this_thread::get_id() == mainThread ? "handed on main" : "elsewhere"); });
    });
    other.join();
    EXPECT_TRUE(dispatch::runMainUntil([&] { return ran.size() == 2; }, std::chrono::seconds(5)));
    // Both on the main thread; which comes first depends on how soon the other thread ran.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"handed on main", "timer on main"}));
    ui::MainQueue::shared().reset();
}

// What a person did (handed over first) runs before the other work handed over meanwhile, with what it queues,
// and alone when only it is asked for; the rest keeps its order.
TEST(MainLoopTest, WorkHandedOverFirstRunsBeforeTheRest) {
    std::vector<std::string> ran;
    std::thread other([&] {
        dispatch::asyncOnMain([&] { ran.push_back("exchange 1"); });
        dispatch::asyncOnMainFirst([&] {
            ran.push_back("click");
            ui::MainQueue::shared().async([&] { ran.push_back("what the click queued"); });
        });
        dispatch::asyncOnMain([&] { ran.push_back("exchange 2"); });
        dispatch::asyncOnMainFirst([&] { ran.push_back("key"); });
    });
    other.join();
    EXPECT_EQ(dispatch::pumpMainFirst(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"click", "key", "what the click queued"}));
    dispatch::asyncOnMainFirst([&] { ran.push_back("another click"); });
    dispatch::pumpMain();
    EXPECT_EQ(ran, (std::vector<std::string>{"click", "key", "what the click queued", "another click", "exchange 1", "exchange 2"}));
    ui::MainQueue::shared().reset();
}

}  // namespace
