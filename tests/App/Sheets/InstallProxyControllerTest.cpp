// The proxy install guide: walked through its states with the engine running in the tunnel host and no route
// to the internet; its check passes only once the proxy's authority is trusted (in a store the test makes, or the
// app's own folder), and the guide looks again when the app becomes active. Stale check results and leaving the
// guide.
#include "App/Sheets/InstallProxyController.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "App/Model/Events.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/SafariServices/SafariViewController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/WindowFixture.h"
#include "support/CommandPeers.h"
#include "support/FakeTunnel.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"

namespace tarn {
namespace {

using State = InstallProxyController::State;

class InstallProxyControllerTest : public WindowFixture {
protected:
    static void SetUpTestSuite() { test::useTemporaryHome(); }
    void SetUp() override {
        WindowFixture::SetUp();
        ne::TunnelProviderManager::setPreferencesFile(directory.path() / "vpn.json");
        root = show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        if (manager) manager->stopTunnel();
        waitFor([&] { return !manager || !manager->status().installed || manager->status().installed->vpnStatus != ne::VPNStatus::disconnecting; });
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("SSL_CERT_DIR");
        TunnelManager::networkAccessCheck() = NetworkAccessCheck{};
        safari::SafariViewController::fetchOptions() = safari::FetchOptions{};
        WindowFixture::TearDown();
    }
    bool waitFor(const std::function<bool()>& condition) {
        return dispatch::runMainUntil(condition, std::chrono::seconds(20));
    }
    void openGuide() {
        manager = TunnelManager::make(settings, nullptr, false);
        guide = std::make_shared<InstallProxyController>(manager, settings);
        root->present(std::make_shared<ui::NavigationController>(guide), false);
        ASSERT_TRUE(waitFor([&] { return guide->state() != State::loadingVpns; }));
    }
    std::string row(int section) { return guide->tableView().rowTexts(section).front().front(); }
    bool connected() { return manager->status().isConnected(); }
    std::string path(const char* name) { return (directory.path() / name).string(); }

    test::ScratchDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory.path() / "settings.plist")};
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<TunnelManager> manager;
    std::shared_ptr<InstallProxyController> guide;
};

TEST_F(InstallProxyControllerTest, WalksFromNothingToATrustedAuthorityThroughTheRunningProxy) {
    const int port = test::freeLoopbackPort();
    ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [port] { return std::make_shared<test::PortedTunnelHost>(port); });
    // A trust store of the test's own, without the proxy's authority: OpenSSL reads these instead of the system's.
    test::runCommandChecked("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=other.test"
                            " -keyout " + path("other.key") + " -out " + path("other.pem") + " 2>&1");
    std::filesystem::create_directories(directory.path() / "no-certificates");
    ::setenv("SSL_CERT_FILE", path("other.pem").c_str(), 1);
    ::setenv("SSL_CERT_DIR", path("no-certificates").c_str(), 1);
    auto& check = TunnelManager::networkAccessCheck();
    ASSERT_FALSE(check.url) << "no outside address by default: the check needs no internet";
    check.proxyPort = static_cast<std::uint16_t>(port);
    check.timeout = std::chrono::seconds(10);
    check.userTrustDirectory = directory.path() / "trusted";
    check.home = directory.path() / "home";
    safari::SafariViewController::fetchOptions().proxy.port = static_cast<std::uint16_t>(port);

    ui::Accessibility::clearAnnouncements();
    // What a screen reader was told of the steps' results since the last look.
    auto said = [] {
        const auto& all = ui::Accessibility::announcements();
        std::vector<std::string> result(all.begin(), all.end());
        ui::Accessibility::clearAnnouncements();
        return result;
    };
    using Said = std::vector<std::string>;
    openGuide();
    EXPECT_EQ(guide->state(), State::noVpnExtension) << "from the saved configurations, without a broadcast";
    EXPECT_EQ(row(0), "Install VPN Extension");
    EXPECT_EQ(row(1), "Install Configuration Profile");
    EXPECT_EQ(guide->title(), "Install Proxy");
    // Each step's explanation wraps in a row as tall as its text, below the step's own row.
    ui::TableView& table = guide->tableView();
    EXPECT_EQ(table.rectForRow({0, 0}).size.height, 44);
    EXPECT_GT(table.rectForRow({0, 1}).size.height, 2 * 44);
    EXPECT_EQ(table.rectForRow({0, 1}).minY(), table.rectForRow({0, 0}).maxY());

    ASSERT_TRUE(guide->tableView().userTapRow({0, 0}));
    ASSERT_TRUE(waitFor([&] { return guide->state() == State::vpnDisconnected; }));
    EXPECT_EQ(row(0), "VPN Extension Installed");
    EXPECT_EQ(row(1), "Activate VPN");
    EXPECT_EQ(said(), Said{"VPN Extension Installed"});

    // Without trust the guide stays at the profile, and standard error says why.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(guide->tableView().userTapRow({1, 0}));
    const bool untrusted = waitFor([&] { return guide->state() == State::noConfigurationProfile; });
    const std::string console = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(untrusted) << row(1);
    EXPECT_TRUE(connected());
    EXPECT_EQ(row(1), "Install Configuration Profile");
    EXPECT_EQ(said(), Said{"Tarnwick CA is not trusted yet: Install Configuration Profile"});
    EXPECT_NE(console.find("tarnwick: the proxy's certificate authority is not trusted yet: This system does not trust the proxy's "
                           "certificate authority \"Tarnwick CA\": it is in none of the trusted certificates (read from " +
                           path("other.pem") + ", " + path("no-certificates") + " and " + check.userTrustDirectory.string() + ")."),
              std::string::npos)
        << console;

    // The profile page opens over the guide, which stays, and so does the tunnel.
    ASSERT_TRUE(guide->tableView().userTapRow({1, 0}));
    dispatch::pumpMain();
    auto* browser = dynamic_cast<safari::SafariViewController*>(guide->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->url().absoluteString(), "http://wirepath.internal/ca.der");
    // It came through the running proxy: the proxy's own authority, offered for saving.
    ASSERT_TRUE(waitFor([&] { return browser->content() != safari::SafariViewController::Content::loading; }));
    ASSERT_TRUE(browser->download()) << (browser->failure() ? browser->failure()->description : "no file");
    EXPECT_TRUE(browser->download()->isCertificate);
    EXPECT_EQ(browser->download()->certificateName, "Tarnwick CA");
    browser->userTapDone();
    ASSERT_TRUE(waitFor([&] { return !guide->presentedViewController(); }));
    // Covered by another screen of its navigation controller: it disappears, but it is not leaving.
    guide->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    ASSERT_FALSE(guide->isVisible());
    guide->navigationController()->popViewController(false);
    dispatch::pumpMain();
    EXPECT_TRUE(connected());

    // The user trusts the authority (here: in the app's own folder of trusted certificates, beside a file that is
    // none) and comes back to the app, which becomes active: the guide looks again by itself and the check passes.
    const auto authority = wirepath::CertificateAuthority::caCertificateData();
    const unsigned char* der = authority.data();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &der, static_cast<long>(authority.size())), X509_free);
    std::filesystem::create_directories(check.userTrustDirectory);
    FILE* pem = std::fopen((check.userTrustDirectory / "Tarnwick CA.pem").c_str(), "w");
    ASSERT_NE(pem, nullptr);
    PEM_write_X509(pem, certificate.get());
    std::fclose(pem);
    test::writeFile(check.userTrustDirectory / "notes.txt", "not a certificate");
    ui::Application::shared().userBecomeActive();
    ASSERT_TRUE(waitFor([&] { return guide->state() == State::checkingTrustedCa; })) << row(1);
    EXPECT_EQ(row(1), "Checking Trusted CA...");
    ASSERT_TRUE(waitFor([&] { return guide->state() == State::ready; })) << row(1);
    EXPECT_EQ(row(1), "Tarnwick CA Trusted");
    EXPECT_EQ(said(), Said{"Tarnwick CA Trusted"});
    // The step's explanation says which stores trust it and which do not.
    EXPECT_NE(guide->tableView().rowTexts(1).at(1).front().find(
                  "Trusted by this system's store and the app's folder (" + path("other.pem") + ", " + path("no-certificates") +
                  " and " + check.userTrustDirectory.string() + "). No browser's store was found."),
              std::string::npos)
        << guide->tableView().rowTexts(1).at(1).front();

    // The same authority in the system's store (SSL_CERT_FILE) is trusted as well.
    std::filesystem::remove_all(check.userTrustDirectory);
    ::setenv("SSL_CERT_FILE", (path("other.pem")).c_str(), 1);
    const auto untrustedAgain = check.run();
    ASSERT_TRUE(std::holds_alternative<std::string>(untrustedAgain));
    std::filesystem::copy_file(path("other.pem"), path("store.pem"));
    pem = std::fopen(path("store.pem").c_str(), "a");
    ASSERT_NE(pem, nullptr);
    PEM_write_X509(pem, certificate.get());
    std::fclose(pem);
    ::setenv("SSL_CERT_FILE", path("store.pem").c_str(), 1);
    const auto trusted = check.run();
    ASSERT_TRUE(std::holds_alternative<NetworkAccessCheck::Response>(trusted)) << std::get<std::string>(trusted);
    EXPECT_EQ(std::get<NetworkAccessCheck::Response>(trusted).status, 200);

    // The browsers' stores: Chromium's database and each Firefox profile's, made by NSS's certutil as the browsers
    // make them. Only a certificate trusted there as an authority for servers ("C") counts, and the check only reads.
    ::setenv("SSL_CERT_FILE", path("other.pem").c_str(), 1);
    const auto chromium = check.home / ".pki/nssdb";
    const auto firefox = check.home / ".mozilla/firefox/ab12.default-esr";
    test::writeFile(directory.path() / "authority.der", authority);
    for (const auto& store : {chromium, firefox}) {
        std::filesystem::create_directories(store);
        test::runCommandChecked("certutil -d sql:" + store.string() + " -N --empty-password 2>&1");
    }
    const auto add = [&](const std::filesystem::path& store, const std::string& trust) {
        test::runCommandChecked("certutil -d sql:" + store.string() + " -D -n 'Tarnwick CA' >/dev/null 2>&1 ; certutil -d sql:" +
                                store.string() + " -A -t '" + trust + "' -n 'Tarnwick CA' -i " + path("authority.der") + " 2>&1");
    };
    const auto stores = [&]() -> std::string {
        const auto result = check.run();
        if (const auto* failure = std::get_if<std::string>(&result)) return "failure: " + *failure;
        return std::get<NetworkAccessCheck::Response>(result).stores;
    };
    const std::string system = "this system's store and the app's folder (" + path("other.pem") + ", " + path("no-certificates") +
                               " and " + check.userTrustDirectory.string() + ")";
    add(chromium, "c,,");  // a valid authority, not trusted
    add(firefox, ",,");
    EXPECT_EQ(stores(), "failure: This system does not trust the proxy's certificate authority \"Tarnwick CA\": it is in none of "
                        "the trusted certificates (read from " + path("other.pem") + ", " + path("no-certificates") + " and " +
                        check.userTrustDirectory.string() + "). Chromium (~/.pki/nssdb): it is in none of the trusted "
                        "certificates. Firefox (~/.mozilla/firefox/ab12.default-esr): it is in none of the trusted certificates.");
    // Once one browser trusts it, the other is still to be set up: the check fails, and the guide stays at the
    // profile, whose page names both stores.
    const std::string before = test::readFile(chromium / "cert9.db");
    add(chromium, "C,,");
    const std::string trustedDatabase = test::readFile(chromium / "cert9.db");
    EXPECT_EQ(stores(), "failure: Not every browser here trusts the proxy's certificate authority \"Tarnwick CA\" yet; it is "
                        "trusted by Chromium (~/.pki/nssdb). Firefox (~/.mozilla/firefox/ab12.default-esr): it is in none of "
                        "the trusted certificates.");
    EXPECT_NE(before, trustedDatabase);
    EXPECT_EQ(test::readFile(chromium / "cert9.db"), trustedDatabase) << "the check only reads";
    ui::Application::shared().userBecomeActive();
    ASSERT_TRUE(waitFor([&] { return guide->state() == State::noConfigurationProfile; })) << row(1);
    EXPECT_EQ(row(1), "Install Configuration Profile");
    EXPECT_EQ(said(), Said{"Tarnwick CA is not trusted yet: Install Configuration Profile"});

    // Every browser store found trusts it; a profile whose Firefox never made its store does not hold it back.
    add(firefox, "CT,C,C");
    std::filesystem::create_directories(check.home / ".mozilla/firefox/cd34.unused");
    test::writeFile(check.home / ".mozilla/firefox/cd34.unused/times.json", "{}");
    EXPECT_EQ(stores(), "Trusted by Chromium (~/.pki/nssdb) and Firefox (~/.mozilla/firefox/ab12.default-esr). Not trusted by " +
                            system + ".");
    ui::Application::shared().userBecomeActive();
    ASSERT_TRUE(waitFor([&] { return guide->state() == State::ready; })) << row(1);
    EXPECT_EQ(said(), Said{"Tarnwick CA Trusted"});

    // The system's store trusting it does not stand in for a browser's.
    add(chromium, "c,,");
    ::setenv("SSL_CERT_FILE", path("store.pem").c_str(), 1);
    EXPECT_EQ(stores(), "failure: Not every browser here trusts the proxy's certificate authority \"Tarnwick CA\" yet; it is "
                        "trusted by this system's store and the app's folder (" + path("store.pem") + ", " + path("no-certificates") +
                        " and " + check.userTrustDirectory.string() + ") and Firefox (~/.mozilla/firefox/ab12.default-esr). "
                        "Chromium (~/.pki/nssdb): it is in none of the trusted certificates.");
    ::setenv("SSL_CERT_FILE", path("other.pem").c_str(), 1);
    std::filesystem::remove_all(check.home);

    ASSERT_TRUE(guide->becomeFirstResponder());
    ASSERT_TRUE(window->pressKey(ui::KeyInput::escape));
    ASSERT_TRUE(waitFor([&] { return !connected(); })) << "closing the guide stops the tunnel";
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // With no proxy running (once the stopped tunnel has closed it: while it closes, a connection it had accepted
    // may still be reset), the check says so.
    const std::string refused = "Could not connect to the proxy at 127.0.0.1:" + std::to_string(port) + ": Connection refused";
    NetworkAccessCheck::Result noProxy;
    EXPECT_TRUE(waitFor([&] {
        noProxy = check.run();
        return std::holds_alternative<std::string>(noProxy) && std::get<std::string>(noProxy) == refused;
    })) << (std::holds_alternative<std::string>(noProxy) ? std::get<std::string>(noProxy) : "a response");
}

// A check answers only while the guide still waits for that very check.
TEST_F(InstallProxyControllerTest, OnlyTheCheckTheGuideWaitsForChangesItsState) {
    auto script = test::FakeTunnel::install();
    openGuide();
    using Answer = std::function<void(std::optional<std::string>, std::string)>;
    std::vector<Answer> checks;
    guide->checkingNetworkAccess = [&](Answer completion) { checks.push_back(std::move(completion)); };
    const auto post = [&](ne::VPNStatus status) {
        ui::NotificationCenter::defaultCenter().post(
            std::string(updatedProxyStatus),
            std::make_shared<TunnelManager::Status>(TunnelManager::Status{
                TunnelManager::TunnelStatus{std::make_shared<ne::TunnelProviderManager>(), status, false}}));
        dispatch::pumpMain();
    };
    post(ne::VPNStatus::connected);
    post(ne::VPNStatus::connecting);
    post(ne::VPNStatus::connected);
    EXPECT_EQ(guide->state(), State::checkingTrustedCa);
    ASSERT_EQ(checks.size(), 1u) << "one check at a time";

    post(ne::VPNStatus::disconnected);
    checks[0](std::nullopt, "");
    dispatch::pumpMain();
    EXPECT_EQ(guide->state(), State::vpnDisconnected) << "a late answer after the tunnel went";

    post(ne::VPNStatus::connected);
    post(ne::VPNStatus::reasserting);
    EXPECT_EQ(guide->state(), State::vpnDisconnected);
    post(ne::VPNStatus::connected);
    ASSERT_EQ(checks.size(), 3u);
    checks[1](std::nullopt, "");
    dispatch::pumpMain();
    EXPECT_EQ(guide->state(), State::checkingTrustedCa) << "an earlier check's answer";
    checks[2]("not trusted", "");
    dispatch::pumpMain();
    EXPECT_EQ(guide->state(), State::noConfigurationProfile);

    ASSERT_TRUE(guide->tableView().userTapRow({0, 0}));
    EXPECT_FALSE(guide->tableView().indexPathForSelectedRow()) << "a row without an action only deselects";
    EXPECT_EQ(guide->presentedViewController(), nullptr);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<TunnelManager::Status>());
    EXPECT_EQ(guide->state(), State::noVpnExtension);
    EXPECT_EQ(script->count(TunnelMessage::Kind::events), 0u);
}

}  // namespace
}  // namespace tarn
