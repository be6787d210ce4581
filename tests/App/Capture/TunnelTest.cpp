#include <fstream>

#include <gtest/gtest.h>

#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelMessage.h"
#include "App/Capture/TunnelReader.h"
#include "CaptureTesting.h"
#include "support/FakeTunnel.h"
#include "Platform/Foundation/PropertyList.h"

namespace tarn {
namespace {

using foundation::Object;
using foundation::Value;

class TunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        script = test::FakeTunnel::install();
        ui::NotificationCenter::defaultCenter().addObserver(&observer, std::string(updatedProxyStatus), [this](const ui::Notification& n) {
            const auto* status = static_cast<const TunnelManager::Status*>(n.object.get());
            posted.push_back(status ? TunnelManager::statusTitle(*status) : "absent");
        });
    }
    void TearDown() override { ui::NotificationCenter::defaultCenter().removeObserver(&observer); }

    std::shared_ptr<TunnelManager> loadedManager() {
        auto manager = TunnelManager::make(settings, nullptr, false);
        dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(20));
        return manager;
    }
    TunnelManager::Result run(const std::function<void(TunnelManager::Completion)>& operation) {
        std::optional<TunnelManager::Result> result;
        operation([&](const TunnelManager::Result& r) { result = r; });
        EXPECT_TRUE(test::waitFor([&] { return result.has_value(); }));
        return *result;
    }
    std::shared_ptr<TunnelManager> connectedManager() {
        auto manager = loadedManager();
        run([&](auto done) { manager->install(done); });
        run([&](auto done) { manager->start(done); });
        EXPECT_TRUE(test::waitFor([&] { return manager->status().isConnected(); }));
        return manager;
    }

    struct Observer final : ui::Node {
        std::string kind() const override { return "TestObserver"; }
    } observer;
    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<test::FakeTunnelScript> script;
    std::vector<std::string_view> posted;
};

TEST_F(TunnelTest, MessagesHaveTheirWireForm) {
    const Value events = foundation::parsePropertyList(TunnelMessage::events().encoded());
    EXPECT_EQ(events, Value(Object{{"kind", Object{{"events", Object{}}}}}));
    const Value options = foundation::parsePropertyList(TunnelMessage::withOptions(TunnelOptions{}).encoded());
    const auto* payload = options.get<Object>()->find("kind")->get<Object>()->find("options")->get<Object>();
    ASSERT_NE(payload, nullptr);
    EXPECT_TRUE(payload->find("_0")->get<Object>()->contains("proxyOptions"));
    EXPECT_EQ(TunnelMessage::decode(TunnelMessage::withOptions(TunnelOptions{}).encoded()).kind, TunnelMessage::Kind::options);

    for (const Object& kind : {Object{}, Object{{"events", Object{}}, {"reset", Object{}}}}) {
        try {
            TunnelMessage::decode(foundation::toBinaryPropertyList(Object{{"kind", kind}}));
            ADD_FAILURE() << "decoded";
        } catch (const foundation::DecodingError& error) {
            EXPECT_EQ(error.description(), foundation::invalidNumberOfKeysDescription);
        }
    }
    const auto withStranger = Object{{"kind", Object{{"events", Object{}}, {"stranger", Object{}}}}};
    EXPECT_EQ(TunnelMessage::decode(foundation::toBinaryPropertyList(withStranger)).kind, TunnelMessage::Kind::events);
}

TEST_F(TunnelTest, InstallStartAndStatusBroadcasts) {
    auto manager = loadedManager();
    EXPECT_FALSE(manager->status().installed);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(std::get<std::string>(run([&](auto done) { manager->start(done); })), "No VPN extension.");

    run([&](auto done) { manager->install(done); });
    EXPECT_EQ(posted, (std::vector<std::string_view>{"Disabled", "Disabled"}));
    const auto started = run([&](auto done) { manager->start(done); });
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ne::TunnelProviderManager>>(started));
    ASSERT_TRUE(test::waitFor([&] { return manager->status().isConnected(); }));
    // "Enabling..." may be skipped: a status notification reads the connection's status when it is delivered.
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(posted.back(), "Enabled");
    EXPECT_LE(posted.size(), 4u);
    const auto starts = script->starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].contains("proxyOptions"));

    // A second manager finds the saved configuration and its connection as it is.
    auto other = loadedManager();
    EXPECT_TRUE(other->status().isConnected());

    manager->stopTunnel();
    ASSERT_TRUE(test::waitFor([&] { return posted.back() == "Disabled"; }));
    run([&](auto done) { manager->uninstall(std::vector{manager->status().installed->manager}, [done] { done({std::string()}); }); });
    EXPECT_FALSE(manager->status().installed);
    EXPECT_EQ(posted.back(), "Not ready");
}

TEST_F(TunnelTest, StartsThatCannotSucceedAreReportedAndEndDisconnected) {
    auto manager = loadedManager();
    run([&](auto done) { manager->install(done); });
    script->startFailure = "cannot bind 127.0.0.1:8080";
    run([&](auto done) { manager->start(done); });
    const auto connection = manager->status().installed->manager->connection();
    ASSERT_TRUE(test::waitFor([&] { return script->starts().size() == 1 && connection->status() == ne::VPNStatus::disconnected; }));
    dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(posted.back(), "Disabled");
    EXPECT_FALSE(manager->status().isConnected());

    ne::unregisterProvider(std::string(tunnelProviderBundleIdentifier));
    EXPECT_EQ(std::get<std::string>(run([&](auto done) { manager->start(done); })), "The VPN configuration is invalid.");
}

// A damaged configurations file (cut short, nested too deeply, a folder) no longer blocks every start: it is
// moved aside whole and the tunnel installs and starts with a fresh one.
TEST_F(TunnelTest, DamagedSavedConfigurationsAreMovedAsideAndAFreshOneStarts) {
    const std::size_t depth = 100000;
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> cases{
        {"cut short", [](const auto& file) { std::ofstream(file) << "[{\"identifier\": \"4F0C"; }},
        {"nested too deeply", [depth](const auto& file) { std::ofstream(file) << std::string(depth, '[') + std::string(depth, ']'); }},
        {"a folder", [](const auto& file) { std::filesystem::create_directories(file / "inside"); }},
    };
    const auto file = directory / "vpn.json";
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(file);
        damage(file);
        testing::internal::CaptureStderr();
        auto manager = loadedManager();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(manager->status().installed);
        EXPECT_NE(said.find(file.string() + " could not be read"), std::string::npos) << said;

        // The damaged copy, whole, under the name the line gives.
        const auto at = said.find("moved them to ");
        ASSERT_NE(at, std::string::npos) << said;
        const std::filesystem::path aside = said.substr(at + 14, said.find(' ', at + 14) - at - 14);
        EXPECT_TRUE(aside.filename().string().starts_with("vpn.json.unreadable-")) << aside;
        if (name == "a folder") {
            EXPECT_TRUE(std::filesystem::is_directory(aside / "inside"));
        } else {
            EXPECT_EQ(std::filesystem::file_size(aside), name == "cut short" ? 21u : 2 * depth);
        }

        const auto installed = run([&](auto done) { manager->install(done); });
        ASSERT_FALSE(std::holds_alternative<std::string>(installed)) << std::get<std::string>(installed);
        run([&](auto done) { manager->start(done); });
        EXPECT_TRUE(test::waitFor([&] { return manager->status().isConnected(); }));
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "a fresh file";
        manager->stopTunnel();
        EXPECT_TRUE(test::waitFor([&] { return !manager->status().isConnected(); }));
        std::filesystem::remove_all(aside);
    }
}

TEST_F(TunnelTest, OnlyTheManagerThatStartedTheTunnelPushesOptions) {
    auto starter = connectedManager();
    auto bystander = loadedManager();
    ASSERT_TRUE(bystander->isTunnelConnected());
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyOptions));
    ASSERT_TRUE(test::waitFor([&] { return script->count(TunnelMessage::Kind::options) >= 1; }));
    dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(script->count(TunnelMessage::Kind::options), 1u);
}

TEST_F(TunnelTest, ReaderPollsWhileConnectedAndDropsBadReplies) {
    auto manager = connectedManager();
    auto reader = std::make_shared<TunnelReader>(manager);
    std::vector<std::size_t> lists;
    // Replies arrive on the tunnel's thread: taken to the main thread, as the app does.
    reader->reading = [&](std::vector<Events::Proxy> events) {
        dispatch::asyncOnMain([&lists, size = events.size()] { lists.push_back(size); });
    };
    script->replies = {foundation::Data{1, 2, 3}, std::nullopt, Events::encodePollReply({test::requestEvent(foundation::UUID())})};

    // Two starts in a row leave one timer: five ticks are five polls.
    reader->startReading();
    reader->startReading();
    ui::MainQueue::shared().advance(1.0);
    reader->stopReading();
    ASSERT_TRUE(test::waitFor([&] { return script->count(TunnelMessage::Kind::events) >= 5 && lists.size() >= 3; }));
    EXPECT_EQ(script->count(TunnelMessage::Kind::events), 5u);
    // The garbage and the absent reply are dropped; the later replies arrive, empty ones included.
    EXPECT_EQ(lists, (std::vector<std::size_t>{1, 0, 0}));
}

}  // namespace
}  // namespace tarn
