// Rules made on the screens while a capture runs reach the engine in the tunnel host and rewrite real traffic:
// curl through the proxy to a Python origin on loopback.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/CaptureSession.h"
#include "App/History/HistoryStackController.h"
#include "App/Rewrites/RequestEditController.h"
#include "App/Rewrites/RequestRespondController.h"
#include "App/Rewrites/ResponseEditController.h"
#include "App/Rewrites/RewriteController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Views/FlagsCell.h"
#include "App/Views/SharedCells.h"
#include "App/Capture/CaptureTesting.h"
#include "ScreenActions.h"
#include "support/TemporaryDirectory.h"
#include "Wirepath/net/PeerProcess.h"
#include "support/PortedTunnelHost.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace tarn {
namespace {

class RewriteRoadTest : public test::ScreenActions<WindowFixture> {
protected:
    static void SetUpTestSuite() { test::useTemporaryHome(); }
    void SetUp() override {
        ScreenActions::SetUp();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [port = proxyPort] { return std::make_shared<test::PortedTunnelHost>(port); });
        origin = std::make_unique<test::ChildProcess>(std::vector<std::string>{
            test::python(), (test::testDataDir() / "rewrite_origin.py").string(), std::to_string(originPort)});
        ASSERT_TRUE(wirepath::test::waitForListener(static_cast<std::uint16_t>(originPort))) << "the Python origin did not start";
    }
    void TearDown() override {
        ne::unregisterProvider(std::string(tunnelProviderBundleIdentifier));
        ScreenActions::TearDown();
    }

    // curl through the proxy while the main queue runs; the status line, the headers and the body.
    std::string curl(const std::string& arguments) {
        std::string result;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            result = test::shell("curl -s -i --max-time 10 -x 127.0.0.1:" + std::to_string(proxyPort) + " " + arguments +
                                 " http://127.0.0.1:" + std::to_string(originPort) + "/items/1")
                         .output;
            done = true;
        });
        dispatch::runMainUntil([&] { return done.load(); }, std::chrono::seconds(20));
        worker.join();
        return result;
    }
    // The options reach the running tunnel asynchronously: asks again until the answer holds `expected`.
    std::string curlUntil(const std::string& arguments, const std::string& expected) {
        std::string answer;
        for (int attempt = 0; attempt < 50; ++attempt) {
            answer = curl(arguments);
            if (answer.find(expected) != std::string::npos) break;
            dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
        }
        return answer;
    }

    // Pushes the editor of the rule at a row of the list, or of an action at a row of the rule editor.
    template <class Screen> Screen& openFrom(ui::TableViewController& screen, ui::IndexPath row) {
        EXPECT_TRUE(screen.tableView().userTapAccessoryButton(row));
        drain();
        auto* opened = dynamic_cast<Screen*>(topScreen());
        EXPECT_NE(opened, nullptr);
        return *opened;
    }
    void back() {
        navigation()->popViewController(false);
        drain();
    }
    ui::TextField& field(ui::TableViewController& screen, ui::IndexPath row) { return *cellAt<TextFieldCell>(screen, row).textField; }

    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    int proxyPort = wirepath::test::freeLoopbackPort();
    int originPort = wirepath::test::freeLoopbackPort();
    std::unique_ptr<test::ChildProcess> origin;
};

TEST_F(RewriteRoadTest, RulesMadeOnTheScreensRewriteLiveTraffic) {
    CaptureSession session(settings, directory / "Road.tarn");
    ASSERT_EQ(session.start(), std::nullopt);
    ASSERT_NE(curl("").find("GET\n/items/1\n-\n"), std::string::npos) << "the origin answers through the proxy";
    auto list = present(std::make_shared<RewritesController>(session.document(), settings));
    const std::string host = "127.0.0.1:" + std::to_string(originPort);

    // A GET answered by the rule itself.
    list->navigationItem().rightBarButtonItems->at(1)->userTap();
    answer({"Mock"});
    auto& mock = openFrom<RewriteController>(*list, {1, 0});
    enter(field(mock, {1, 2}), host);
    enter(field(mock, {1, 3}), "items");
    ASSERT_TRUE(ui::chooseMenuPath(*cellAt<MenuCell>(mock, {1, 1}).button->userTap(), {"GET"}));
    mock.tableView().userTapRow({3, 2});
    auto& respond = openFrom<RequestRespondController>(mock, {3, 2});
    enter(field(respond, {0, 0}), "201");
    respond.tableView().userTapRow({1, 0});
    answer({"X-Mocked", "yes"});
    ui::userType(*cellAt<TextViewCell>(respond, {2, 0}).textView, "mocked body");
    tapOutside(respond);
    back();
    dynamic_cast<ui::Switch&>(*cellAt(mock, {0, 0}).accessoryView()).userToggle();
    back();

    const std::string mocked = curlUntil("", "mocked body");
    EXPECT_EQ(mocked.substr(0, 12), "HTTP/1.1 201");
    EXPECT_NE(mocked.find("X-Mocked: yes"), std::string::npos);
    EXPECT_NE(mocked.find("\r\n\r\nmocked body"), std::string::npos);

    // A POST whose request and response are both edited.
    list->navigationItem().rightBarButtonItems->at(1)->userTap();
    answer({"Edit"});
    auto& edit = openFrom<RewriteController>(*list, {1, 0});
    enter(field(edit, {1, 2}), host);
    ASSERT_TRUE(ui::chooseMenuPath(*cellAt<MenuCell>(edit, {1, 1}).button->userTap(), {"POST"}));
    edit.tableView().userTapRow({3, 1});
    auto& requestEdit = openFrom<RequestEditController>(edit, {3, 1});
    requestEdit.tableView().userTapRow({2, 0});
    answer({"X-Added", "by the rule"});
    requestEdit.tableView().userTapRow({3, 1});
    ui::userType(*cellAt<TextViewCell>(requestEdit, {4, 0}).textView, "replaced");
    tapOutside(requestEdit);
    back();
    edit.tableView().userTapRow({4, 1});
    auto& responseEdit = openFrom<ResponseEditController>(edit, {4, 1});
    enter(field(responseEdit, {0, 0}), "202");
    responseEdit.tableView().userTapRow({1, 0});
    answer({"X-Edited", "1"});
    back();
    dynamic_cast<ui::Switch&>(*cellAt(edit, {0, 0}).accessoryView()).userToggle();
    back();

    const std::string edited = curlUntil("-d original", "HTTP/1.1 202");
    EXPECT_NE(edited.find("X-Edited: 1"), std::string::npos);
    EXPECT_NE(edited.find("\r\n\r\nPOST\n/items/1\nby the rule\nreplaced"), std::string::npos) << edited;
    EXPECT_NE(curl("").find("mocked body"), std::string::npos) << "the GET rule still answers";

    root->dismiss(false);
    drain();
    session.stop();
}

// A rule made from a recorded exchange matches that exchange, on a port of its own too: made with Add Match Rule,
// then turned on with a flag and a response edit, it changes the next response and the history flags its row.
TEST_F(RewriteRoadTest, ARuleMadeFromAnExchangeOnItsOwnPortMatchesIt) {
    CaptureSession session(settings, directory / "Road.tarn");
    ASSERT_EQ(session.start(), std::nullopt);
    DocumentCapture& capture = session.capture();
    auto history = std::make_shared<HistoryStackController>(session.document(), capture.tunnelManager(), capture.entryStore(),
                                                            capture.cookieJar(), capture.logStore(), settings);
    ui::Weak<HistoryStackController> weak(history.get());
    capture.listener.reloadHistory = [weak] {
        if (weak) weak->reloadData(false);
    };
    present(history);
    const auto entries = [&] {
        return capture.entryStore()->runAndWait([](EntryStore& store) { return store.sortedEntries(); });
    };
    ui::TableView& table = history->tableController->tableView();

    ASSERT_NE(curl("").find("GET\n/items/1\n-\n"), std::string::npos);
    ASSERT_TRUE(dispatch::runMainUntil([&] { return entries().size() == 1 && table.numberOfRowsInSection(0) == 1; },
                                       std::chrono::seconds(20)));
    ASSERT_TRUE(ui::chooseMenuPath(*table.userOpenContextMenu({0, 0}), {"Add Match Rule"}));
    // The rule list comes up over the history, then opens the new rule's editor.
    ui::NavigationController* rules = nullptr;
    RewriteController* rule = nullptr;
    dispatch::runMainUntil([&] {
        const auto chain = window->presentationChain();
        rules = chain.empty() ? nullptr : dynamic_cast<ui::NavigationController*>(chain.back());
        rule = rules ? dynamic_cast<RewriteController*>(rules->topViewController()) : nullptr;
        return rule != nullptr;
    }, std::chrono::seconds(10));
    ASSERT_NE(rule, nullptr) << "the new rule's editor";
    EXPECT_EQ(rule->rewrite.title, "127.0.0.1");
    EXPECT_EQ(rule->rewrite.match.host, "127.0.0.1:" + std::to_string(originPort)) << "the Host header as sent";

    cellAt<FlagsCell>(*rule, {2, 0}).buttons[2]->userTap();
    rule->tableView().userTapRow({4, 1});
    ASSERT_TRUE(rule->tableView().userTapAccessoryButton({4, 1}));
    drain();
    auto* responseEdit = dynamic_cast<ResponseEditController*>(rules->topViewController());
    ASSERT_NE(responseEdit, nullptr);
    enter(field(*responseEdit, {0, 0}), "203");
    rules->popViewController(false);
    drain();
    dynamic_cast<ui::Switch&>(*cellAt(*rule, {0, 0}).accessoryView()).userToggle();
    rules->popViewController(false);
    drain();

    EXPECT_EQ(curlUntil("", "HTTP/1.1 203").substr(0, 12), "HTTP/1.1 203");
    const auto edited = [](const Entry& entry) { return entry.transaction.response && entry.transaction.response->status == 203; };
    ASSERT_TRUE(dispatch::runMainUntil([&] {
        const auto all = entries();
        return std::any_of(all.begin(), all.end(), edited);
    }, std::chrono::seconds(20)));
    bool sawEdited = false;
    for (const Entry& entry : entries()) {
        if (entry.number == 1) {
            EXPECT_EQ(entry.flag, std::nullopt) << "the exchange the rule was made from came before it";
        }
        if (!edited(entry)) continue;
        sawEdited = true;
        EXPECT_EQ(entry.flag, Flag::purple) << "the history flags the row the rule matched";
    }
    EXPECT_TRUE(sawEdited);

    rules->dismiss(false);
    drain();
    root->dismiss(false);
    drain();
    session.stop();
}

}  // namespace
}  // namespace tarn
