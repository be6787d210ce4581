#include "Platform/NetworkExtension/NetworkExtension.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/MainQueue.h"

namespace ne {
namespace {

class InstantTunnel final : public PacketTunnelProvider {
public:
    void startTunnel(const foundation::Object&, std::function<void(std::optional<std::string>)> completion) override {
        completion(std::nullopt);
    }
    void stopTunnel(std::function<void()> completion) override { completion(); }
    void handleAppMessage(const foundation::Data&, std::function<void(std::optional<foundation::Data>)> reply) override {
        reply(std::nullopt);
    }
};

class NetworkExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "vpn-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        directory = pattern;
        TunnelProviderManager::setPreferencesFile(directory / "configurations" / "vpn-configurations.json");
        registerProvider("test.tunnel", [] { return std::make_shared<InstantTunnel>(); });
    }
    void TearDown() override {
        unregisterProvider("test.tunnel");
        std::filesystem::remove_all(directory);
    }

    std::shared_ptr<TunnelProviderSession> savedConnection() {
        auto manager = std::make_shared<TunnelProviderManager>();
        manager->isEnabled = true;
        manager->protocolConfiguration = TunnelProviderProtocol{"Test", "test.tunnel", {}, false, std::nullopt};
        bool saved = false;
        manager->saveToPreferences([&](std::optional<VPNError> error) { saved = !error; });
        EXPECT_TRUE(dispatch::runMainUntil([&] { return saved; }, std::chrono::seconds(5)));
        return manager->connection();
    }

    std::filesystem::path directory;

    static bool reaches(const TunnelProviderSession& connection, VPNStatus status) {
        return dispatch::runMainUntil([&] { return connection.status() == status; }, std::chrono::seconds(5));
    }
};

TEST_F(NetworkExtensionTest, TheConnectedDateIsKeptWhileConnected) {
    auto connection = savedConnection();
    // The folder the configurations are saved in was made for them, so it is the owner's alone.
    EXPECT_EQ(std::filesystem::status(directory / "configurations").permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(connection->connectedDate(), std::nullopt);

    const auto before = foundation::Date::now();
    connection->startVPNTunnel({});
    ASSERT_TRUE(reaches(*connection, VPNStatus::connected));
    const auto connected = connection->connectedDate();
    ASSERT_TRUE(connected);
    EXPECT_GE(*connected, before);
    EXPECT_LE(*connected, foundation::Date::now());

    connection->stopVPNTunnel();
    ASSERT_TRUE(reaches(*connection, VPNStatus::disconnected));
    EXPECT_EQ(connection->connectedDate(), std::nullopt);
}

}  // namespace
}  // namespace ne
