#include "Platform/NetworkExtension/NetworkExtension.h"

#include <gtest/gtest.h>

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
        TunnelProviderManager::setPreferencesFile(std::filesystem::path(::testing::TempDir()) / "ne-test-configurations.json");
        std::filesystem::remove(TunnelProviderManager::preferencesFile());
        registerProvider("test.tunnel", [] { return std::make_shared<InstantTunnel>(); });
    }
    void TearDown() override { unregisterProvider("test.tunnel"); }

    std::shared_ptr<TunnelProviderSession> savedConnection() {
        auto manager = std::make_shared<TunnelProviderManager>();
        manager->isEnabled = true;
        manager->protocolConfiguration = TunnelProviderProtocol{"Test", "test.tunnel", {}, false, std::nullopt};
        bool saved = false;
        manager->saveToPreferences([&](std::optional<VPNError> error) { saved = !error; });
        EXPECT_TRUE(dispatch::runMainUntil([&] { return saved; }, std::chrono::seconds(5)));
        return manager->connection();
    }

    static bool reaches(const TunnelProviderSession& connection, VPNStatus status) {
        return dispatch::runMainUntil([&] { return connection.status() == status; }, std::chrono::seconds(5));
    }
};

TEST_F(NetworkExtensionTest, TheConnectedDateIsKeptWhileConnected) {
    auto connection = savedConnection();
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
