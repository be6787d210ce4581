#include <gtest/gtest.h>

#include "App/Settings/AdvancedOptionsController.h"
#include "App/Settings/EditorOptionsController.h"
#include "App/Settings/EnabledItemsController.h"
#include "App/Settings/NotificationsController.h"
#include "App/Settings/RecordingController.h"
#include "App/Settings/TLSProxyController.h"
#include "App/Settings/UpstreamProxyController.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "SettingsTesting.h"
#include "support/PrivateMounts.h"

namespace tarn {
namespace {

using test::Rows;
using Names = std::vector<std::string>;

class ProxyScreensTest : public test::SettingsScreenTest {
protected:
    void TearDown() override {
        un::UserNotificationCenter::current().resetAuthorization();
        ui::Application::shared().reset();
        test::SettingsScreenTest::TearDown();
    }
    template <class Screen> std::shared_ptr<Screen> openScreen() {
        auto screen = present(std::make_shared<Screen>(settings));
        notifications.take();
        return screen;
    }
};

TEST_F(ProxyScreensTest, TLSProxySwitchGreysTheListsAndStopsEditing) {
    auto screen = openScreen<TLSProxyController>();
    ui::TableView& table = screen->tableView();
    auto add = screen->navigationItem().rightBarButtonItem();
    EXPECT_TRUE(table.isEditing());
    EXPECT_TRUE(add->isEnabled);
    EXPECT_EQ(table.rowTexts(1), (Rows{{"*"}, {"Include Host"}}));
    EXPECT_EQ(table.rowTexts(2).size(), Settings::defaultTLSHostsExclude().size() + 1);

    toggle(table, {0, 0});
    EXPECT_FALSE(stored().tlsProxyEnabled());
    EXPECT_EQ(notifications.take(), (Names{"updatedSettings", "updatedProxyOptions"}));
    EXPECT_FALSE(table.isEditing());
    EXPECT_FALSE(add->isEnabled);
    EXPECT_EQ(table.cellForRowAt({1, 0})->textLabel()->textColor, ui::Color::secondaryLabel());
    EXPECT_EQ(table.cellForRowAt({1, 1})->textLabel()->textColor, ui::Color::tertiaryLabel());
    table.userTapRow({1, 1});
    drain();
    EXPECT_EQ(alert(), nullptr) << "rows do nothing while the proxy is off";
}

TEST_F(ProxyScreensTest, TLSProxyListsAddEditDeleteAndMoveBetweenThemInTheSuite) {
    auto screen = openScreen<TLSProxyController>();
    ui::TableView& table = screen->tableView();
    screen->navigationItem().rightBarButtonItem()->userTap();
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(ui::alertActionTitles(*alert()), (Names{"Cancel", "Include Host", "Exclude Host"}));
    answer({}, "Include Host");
    EXPECT_EQ(alert()->title(), "Include Host");
    answer({"*"});
    EXPECT_EQ(stored().tlsHostsInclude(), (Names{"*", "*"})) << "a duplicate is stored as typed";

    table.userTapRow({1, 1});
    answer({"api.example.com"});
    EXPECT_EQ(stored().tlsHostsInclude(), (Names{"*", "api.example.com"}));

    // To the end of the other list, past its add row: lands above it.
    const std::size_t excluded = settings.tlsHostsExclude().size();
    EXPECT_TRUE(table.userMoveRow({1, 1}, {2, static_cast<int>(excluded) + 1}));
    EXPECT_EQ(stored().tlsHostsInclude(), (Names{"*"}));
    EXPECT_EQ(stored().tlsHostsExclude().back(), "api.example.com");
    EXPECT_EQ(table.rowTexts(2).back(), (std::vector<std::string>{"Exclude Host"}));
    notifications.take();
    EXPECT_TRUE(table.userMoveRow({1, 0}, {0, 0})) << "a drop on the switch goes back";
    EXPECT_EQ(stored().tlsHostsInclude(), (Names{"*"}));

    // An emptied list stays empty: the default does not come back.
    EXPECT_TRUE(table.userTapEditingControl({1, 0}));
    EXPECT_TRUE(notifications.take().empty()) << "the control only shows the row's Delete button";
    EXPECT_TRUE(table.userTapDeleteConfirmation({1, 0}));
    EXPECT_EQ(notifications.take(), (Names{"updatedProxyOptions"}));
    EXPECT_TRUE(stored().tlsHostsInclude().empty());
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Include Host"}}));
    EXPECT_TRUE(table.userTapEditingControl({1, 0}));
    EXPECT_EQ(alert()->title(), "Include Host");
}

// Switches used to flip the stored value, which showed the opposite of the switch once the suite had changed
// behind the screen.
TEST_F(ProxyScreensTest, SwitchesStoreTheStateTheUserSees) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<ui::ViewController>()> open;
        std::function<ui::TableView&(ui::ViewController&)> table;
        ui::IndexPath row;
        std::function<void(Settings&, bool)> set;
        std::function<bool(const Settings&)> get;
    };
    auto tableOf = [](ui::ViewController& screen) -> ui::TableView& {
        return static_cast<ui::TableViewController&>(screen).tableView();
    };
    const std::vector<Case> cases{
        {"TLS proxy", [this] { return openScreen<TLSProxyController>(); }, tableOf, {0, 0},
         [](Settings& s, bool on) { s.setTLSProxyEnabled(on); }, [](const Settings& s) { return s.tlsProxyEnabled(); }},
        {"content type limit", [this] { return openScreen<RecordingController>(); }, tableOf, {0, 0},
         [](Settings& s, bool on) { s.setWriteContentTypesLimited(on); },
         [](const Settings& s) { return s.writeContentTypesLimited(); }},
        {"wrap lines", [this] { return openScreen<EditorOptionsController>(); },
         [](ui::ViewController& screen) -> ui::TableView& { return *static_cast<EditorOptionsController&>(screen).tableView; },
         {0, 0}, [](Settings& s, bool on) { s.setAppearanceWrapLines(on); },
         [](const Settings& s) { return s.appearanceWrapLines(); }},
        {"certificate verification", [this] { return openScreen<AdvancedOptionsController>(); }, tableOf, {5, 0},
         [](Settings& s, bool on) { s.setCertificateVerification(on); },
         [](const Settings& s) { return s.certificateVerification(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.open();
        ui::Switch& control = switchAt(c.table(*screen), c.row);
        const bool shown = control.isOn();
        c.set(settings, !shown);  // changed elsewhere while the screen shows the old state
        control.userToggle();
        EXPECT_EQ(c.get(stored()), control.isOn());
        EXPECT_NE(control.isOn(), shown);
        root->dismiss(false);
        drain();
    }
}

// A settings folder that cannot be written: a switch turned on or off flips back to what the settings kept,
// an alert titled "Error" says the setting was not saved and why, and standard error names the key. A field
// whose value was not kept shows the stored one again.
TEST_F(ProxyScreensTest, ASettingThatIsNotSavedIsToldAndTheScreenShowsWhatWasKept) {
    const auto folder = directory / "config";
    Settings own{std::make_shared<foundation::UserDefaults>(folder / "settings.plist")};
    own.setLimitChannels(true);
    if (auto problem = test::makeReadOnly(folder)) GTEST_SKIP() << "no read-only folder: " << *problem;
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { test::unmount(folder); }
    } unmount{folder};
    const std::string why = "The setting was not saved: the settings file " + (folder / "settings.plist").string() +
                            " could not be written (its folder: Read-only file system). It stays as it was.";
    struct Case {
        std::string name;
        std::function<std::shared_ptr<ui::ViewController>()> open;
        std::function<ui::TableView&(ui::ViewController&)> table;
        ui::IndexPath row;
        std::string key;
        std::function<bool(const Settings&)> get;
    };
    auto tableOf = [](ui::ViewController& screen) -> ui::TableView& {
        return static_cast<ui::TableViewController&>(screen).tableView();
    };
    const std::vector<Case> cases{
        {"TLS proxy", [&] { return present(std::make_shared<TLSProxyController>(own)); }, tableOf, {0, 0},
         "tlsProxyEnabled", [](const Settings& s) { return s.tlsProxyEnabled(); }},
        {"content type limit", [&] { return present(std::make_shared<RecordingController>(own)); }, tableOf, {0, 0},
         "writeContentTypesLimited", [](const Settings& s) { return s.writeContentTypesLimited(); }},
        {"wrap lines", [&] { return present(std::make_shared<EditorOptionsController>(own)); },
         [](ui::ViewController& screen) -> ui::TableView& { return *static_cast<EditorOptionsController&>(screen).tableView; },
         {0, 0}, "appearanceWrapLines", [](const Settings& s) { return s.appearanceWrapLines(); }},
        {"close idle channels", [&] { return present(std::make_shared<AdvancedOptionsController>(own)); }, tableOf,
         {3, 0}, "closeIdleChannels", [](const Settings& s) { return s.closeIdleChannels(); }},
        {"HTTP upstream proxy", [&] { return present(std::make_shared<UpstreamProxyController>(own)); }, tableOf,
         {0, 0}, "upstreamProxyHTTP", [](const Settings& s) { return s.upstreamProxyHTTP().isEnabled; }},
        {"proxy errors", [&] { return present(std::make_shared<NotificationsController>(own)); }, tableOf, {2, 1},
         "notificationErrors", [](const Settings& s) { return s.notificationErrors(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.open();
        ui::TableView& table = c.table(*screen);
        const int rows = table.numberOfRowsInSection(c.row.section);
        ui::Switch& control = switchAt(table, c.row);
        const bool kept = control.isOn();
        testing::internal::CaptureStderr();
        control.userToggle();
        drain();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(control.isOn(), kept) << "the switch shows what was kept";
        EXPECT_EQ(c.get(own), kept);
        EXPECT_EQ(table.numberOfRowsInSection(c.row.section), rows);
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->title(), "Error");
        EXPECT_EQ(alert()->message, why);
        EXPECT_NE(said.find("\"" + c.key + "\" was not saved"), std::string::npos) << said;
        answer({});
        EXPECT_EQ(alert(), nullptr);
        root->dismiss(false);
        drain();
    }

    auto screen = present(std::make_shared<AdvancedOptionsController>(own));
    ui::TextField& count = fieldAt(screen->tableView(), {2, 1});
    testing::internal::CaptureStderr();
    enter(count, "500");
    drain();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message, why);
    EXPECT_EQ(fieldAt(screen->tableView(), {2, 1}).text(), "100");
    EXPECT_EQ(own.channelLimit(), 100);
    answer({});
    root->dismiss(false);
    drain();
}

TEST_F(ProxyScreensTest, AdvancedFieldsStoreWhatParsesAndFallBackOtherwise) {
    settings.setLimitChannels(true);
    settings.setCloseIdleChannels(true);
    auto screen = openScreen<AdvancedOptionsController>();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(fieldAt(table, {2, 1}).text(), "100");
    EXPECT_EQ(fieldAt(table, {3, 1}).text(), "5.0");
    EXPECT_EQ(fieldAt(table, {4, 1}).text(), "1000");

    struct Case {
        ui::IndexPath row;
        std::string typed;
        std::string shown;
        std::string stored;  // the key's value read back
    };
    auto channelLimit = [](const Settings& s) { return std::to_string(s.channelLimit()); };
    auto idleTimeout = [](const Settings& s) { return shortestDecimalText(s.idleChannelTimeout()); };
    auto textSize = [](const Settings& s) { return std::to_string(s.textSizeLimit()); };
    const std::vector<std::pair<Case, std::function<std::string(const Settings&)>>> cases{
        {{{2, 1}, "250", "250", "250"}, channelLimit},
        // Below 1 no connection would get in: refused as the port fields refuse theirs.
        {{{2, 1}, "-5", "100", "100"}, channelLimit},
        {{{2, 1}, "0", "100", "100"}, channelLimit},
        {{{2, 1}, "1", "1", "1"}, channelLimit},
        {{{2, 1}, "+7", "+7", "7"}, channelLimit},
        {{{2, 1}, "12abc", "100", "100"}, channelLimit},
        {{{2, 1}, " 12", "100", "100"}, channelLimit},
        {{{2, 1}, "", "100", "100"}, channelLimit},
        {{{3, 1}, "2.5", "2.5", "2.5"}, idleTimeout},
        {{{3, 1}, "1e1", "10.0", "10.0"}, idleTimeout},
        {{{3, 1}, "0x1p3", "8.0", "8.0"}, idleTimeout},
        {{{3, 1}, "abc", "5.0", "5.0"}, idleTimeout},
        {{{3, 1}, "inf", "5.0", "5.0"}, idleTimeout},
        {{{3, 1}, "nan", "5.0", "5.0"}, idleTimeout},
        {{{3, 1}, "1e300", "5.0", "5.0"}, idleTimeout},  // more milliseconds than 64 bits hold
        {{{4, 1}, "2048", "2048", "2048000"}, textSize},
        {{{4, 1}, "+042", "42", "42000"}, textSize},
        {{{4, 1}, "x", "1000", "1000000"}, textSize},
        {{{4, 1}, "9223372036854775807", "1000", "1000000"}, textSize},  // more bytes than 64 bits hold
    };
    for (const auto& [c, read] : cases) {
        SCOPED_TRACE(c.typed);
        ui::TextField& field = fieldAt(table, c.row);
        enter(field, "0");  // a different text first, so that every case is a change
        enter(field, c.typed);
        EXPECT_EQ(field.text(), c.shown);
        EXPECT_EQ(read(stored()), c.stored);
        EXPECT_EQ(notifications.take(), (Names{"updatedProxyOptions", "updatedProxyOptions"}));
    }

    // A tap beside the field commits it.
    ui::userType(fieldAt(table, {2, 1}), "");
    fieldAt(table, {2, 1}).userClear();
    ui::userType(fieldAt(table, {2, 1}), "64");
    tapOutside(*screen);
    EXPECT_EQ(stored().channelLimit(), 64);
}

// A field used to store its shown text whenever it ended editing: a size of 1500 bytes shows as 1 kB, so
// merely passing through the field cut it to 1000.
TEST_F(ProxyScreensTest, AdvancedFieldsLeftUnchangedStoreNothing) {
    settings.setTextSizeLimit(1500);
    auto screen = openScreen<AdvancedOptionsController>();
    ui::TextField& field = fieldAt(screen->tableView(), {4, 1});
    EXPECT_EQ(field.text(), "1");
    ui::userType(field, "");
    window->pressKey(ui::KeyInput::enter);
    EXPECT_EQ(stored().textSizeLimit(), 1500);
    EXPECT_TRUE(notifications.take().empty());
}

TEST_F(ProxyScreensTest, AdvancedLimitSwitchesShowTheirFieldAndPostTheirNotification) {
    auto screen = openScreen<AdvancedOptionsController>();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.numberOfRowsInSection(2), 1);
    toggle(table, {2, 0});
    EXPECT_TRUE(stored().limitChannels());
    EXPECT_EQ(table.rowTexts(2), (Rows{{"Limit Channel Count"}, {"Maximum Count", "100"}}));
    toggle(table, {2, 0});
    EXPECT_EQ(table.numberOfRowsInSection(2), 1);
    EXPECT_EQ(notifications.take(), (Names{"updatedProxyOptions", "updatedProxyOptions"}));
    toggle(table, {0, 0});
    EXPECT_TRUE(stored().messageShowBinary());
    EXPECT_EQ(notifications.take(), (Names{"updatedMessageEditor"}));
}

TEST_F(ProxyScreensTest, UpstreamProxyRowsFollowTheSwitchesAndTheRecordIsStoredFieldByField) {
    auto screen = openScreen<UpstreamProxyController>();
    ui::TableView& table = screen->tableView();
    for (int section = 0; section < 3; ++section) EXPECT_EQ(table.numberOfRowsInSection(section), 1);

    toggle(table, {0, 0});
    EXPECT_EQ(table.rowTexts(0), (Rows{{"HTTP proxy"}, {"Host", "127.0.0.1"}, {"Port", "8888"}, {"Authenticate"}}));
    toggle(table, {0, 3});
    enter(fieldAt(table, {0, 1}), " proxy.test ");
    enter(fieldAt(table, {0, 4}), "user");
    enter(fieldAt(table, {0, 5}), "secret");
    EXPECT_TRUE(fieldAt(table, {0, 5}).isSecureTextEntry);
    EXPECT_FALSE(fieldAt(table, {0, 4}).isSecureTextEntry);
    HTTPProxyOptions http = stored().upstreamProxyHTTP();
    EXPECT_TRUE(http.isEnabled && http.isAuthenticationEnabled);
    EXPECT_EQ(http.host, " proxy.test ");
    EXPECT_EQ(http.username, "user");
    EXPECT_EQ(http.password, "secret");

    // Off with authentication on takes five rows away; on again shows what was stored.
    toggle(table, {0, 0});
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    toggle(table, {0, 0});
    EXPECT_EQ(table.numberOfRowsInSection(0), 6);
    EXPECT_EQ(fieldAt(table, {0, 4}).text(), "user");

    toggle(table, {2, 0});
    EXPECT_EQ(table.rowTexts(2), (Rows{{"SOCKS proxy"}, {"Host", "127.0.0.1"}, {"Port", "8889"}}));
    EXPECT_TRUE(stored().upstreamProxySOCKS().isEnabled);
}

// A port outside 1-65535 used to be stored: the tunnel's options then left that proxy out while the screen
// showed it on.
TEST_F(ProxyScreensTest, UpstreamPortsOutsideTheTCPRangeAreRefused) {
    HTTPProxyOptions https;
    https.isEnabled = true;
    settings.setUpstreamProxyHTTPS(https);
    auto screen = openScreen<UpstreamProxyController>();
    ui::TextField& port = fieldAt(screen->tableView(), {1, 2});
    struct Case {
        std::string typed;
        std::string shown;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"8080", "8080", 8080}, {"+3128", "+3128", 3128}, {"03128", "03128", 3128}, {"65535", "65535", 65535},
        {"1", "1", 1},          {"70000", "8080", 8080},  {"0", "8080", 8080},      {"-1", "8080", 8080},
        {"", "8080", 8080},     {" 80", "8080", 8080},    {"+", "8080", 8080},      {"99999999999999999999", "8080", 8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        enter(port, "2");
        ui::Accessibility::clearAnnouncements();
        enter(port, c.typed);
        EXPECT_EQ(port.text(), c.shown);
        EXPECT_EQ(stored().upstreamProxyHTTPS().port, c.stored);
        // A replaced port is said, since the field changed under the person's hands.
        const auto said = ui::Accessibility::announcements();
        if (c.shown == c.typed) EXPECT_TRUE(said.empty()) << said.front();
        else EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
                       std::vector<std::string>{"\"" + c.typed + "\" is not a port from 1 to 65535: 8080 is used"});
    }
}

TEST_F(ProxyScreensTest, RecordingLimitCountsEnabledTypesAndTheStepperStopsAtItsBounds) {
    auto screen = openScreen<RecordingController>();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Limit Content Types"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"File Cache Limit (GB)", "1"}}));
    toggle(table, {0, 0});
    EXPECT_EQ(notifications.take(), (Names{"updatedProxyOptions", "updatedSettings"}));
    EXPECT_EQ(table.rowTexts(0)[1], (std::vector<std::string>{"Content Types", "9 Enabled"}));

    auto* editor = open<EnabledItemsController>(table, {0, 1});
    EXPECT_EQ(editor->title(), "Content Types");
    editor->tableView().userTapRow({1, 0});  // restore the defaults: still nine
    settings.setWriteContentTypes({{"text/html", false}});
    editor->tableView().userTapRow({0, 0});
    EXPECT_EQ(stored().writeContentTypes().size(), 9u) << "the editor's own list is what is saved";
    EXPECT_FALSE(stored().writeContentTypes()[0].isEnabled);
    back();
    EXPECT_EQ(table.rowTexts(0)[1], (std::vector<std::string>{"Content Types", "8 Enabled"}));

    auto& stepper = *dynamic_cast<StepperCell&>(*table.cellForRowAt({1, 0})).stepper;
    stepper.userDecrement();
    EXPECT_EQ(stored().recordedCacheSize(), 1);
    for (int i = 0; i < 12; ++i) stepper.userIncrement();
    EXPECT_EQ(stored().recordedCacheSize(), 10);
    EXPECT_EQ(table.rowTexts(1), (Rows{{"File Cache Limit (GB)", "10"}}));
}

TEST_F(ProxyScreensTest, NotificationSwitchesStoreAskPermissionOnceAndReachTheRunningTunnel) {
    un::UserNotificationCenter::current().resetAuthorization();
    connectTunnel();
    auto screen = openScreen<NotificationsController>();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.numberOfSections(), 5);
    toggle(table, {3, 0});
    EXPECT_TRUE(stored().notificationMatchReplace());
    EXPECT_EQ(notifications.take(), (Names{"updatedSettings", "updatedProxyOptions"}));
    EXPECT_EQ(un::UserNotificationCenter::current().promptCount(), 1);
    un::UserNotificationCenter::current().userAnswerPrompt(false);
    toggle(table, {4, 0});
    EXPECT_TRUE(stored().notificationChannelLimit()) << "a refused permission still stores the switch";
    EXPECT_EQ(un::UserNotificationCenter::current().promptCount(), 1);
    settle();
    std::lock_guard guard(tunnel->lock);
    const TunnelMessage& sent = tunnel->received.back();
    ASSERT_EQ(sent.kind, TunnelMessage::Kind::options);
    EXPECT_TRUE(sent.options->notificationMatchReplace && sent.options->notificationChannelLimit);

    table.userTapRow({0, 0});
    EXPECT_EQ(ui::Application::shared().openedURLs, (Names{"app-settings:notifications"}));
}

}  // namespace
}  // namespace tarn
