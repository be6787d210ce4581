#include "App/Views/SharedViews.h"

#include <gtest/gtest.h>

#include "App/Model/RowColumn.h"
#include "App/Views/Announcements.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Interaction.h"

namespace {

using tarn::VPNStatus;

TEST(SwitchItemTest, ShowsTheAppliedStateAndReportsTurnsWithoutChangingIt) {
    struct Case {
        const char* name;
        std::optional<VPNStatus> status;
        std::string title;
        bool on, enabled;
    };
    const Case cases[] = {
        {"not installed", std::nullopt, "Not ready", false, true},
        {"disconnected", VPNStatus::disconnected, "Disabled", false, true},
        {"connecting", VPNStatus::connecting, "Enabling...", true, false},
        {"connected", VPNStatus::connected, "Enabled", true, true},
        {"reasserting", VPNStatus::reasserting, "Enabling...", false, false},
        {"disconnecting", VPNStatus::disconnecting, "Disabling...", false, false},
        {"invalid", VPNStatus::invalid, "Invalid", false, false},
    };
    tarn::SwitchItem item;
    EXPECT_EQ(item.toggle->accessibilityLabel, "Proxy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.applyStatus(c.status, "Console");
        EXPECT_EQ(item.button->currentTitle(), c.title + "\nConsole");
        EXPECT_EQ(item.toggle->isOn(), c.on);
        EXPECT_EQ(item.toggle->isEnabled, c.enabled);
    }

    std::vector<bool> turns;
    int taps = 0;
    item.switching = [&](bool on) { turns.push_back(on); };
    item.tapping = [&] { ++taps; };
    item.applyStatus(VPNStatus::disconnected, "3 events");
    item.toggle->userToggle();
    item.button->userTap();
    EXPECT_EQ(turns, (std::vector<bool>{true}));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(item.button->currentTitle(), "Disabled\n3 events") << "the owner applies the next state";
    auto title = item.button->attributedTitle(ui::ControlState::normal);
    ASSERT_EQ(title->runs.size(), 3u);
    EXPECT_EQ(title->runs[0].font, ui::Font::preferredFont(ui::TextStyle::headline));
    EXPECT_EQ(title->runs[2].foregroundColor, ui::Color::secondaryLabel());
}

TEST(TableBackgroundViewTest, LoadingStateSpinsThirtyPointsAboveItsTitle) {
    tarn::TableBackgroundView loading(std::nullopt, "No Hosts",
                                      "Make sure that remote host is reachable and Tarnwick app is running and in "
                                      "enabled state.",
                                      true);
    const auto& arranged = loading.stackView().arrangedSubviews();
    ASSERT_EQ(arranged.size(), 3u);
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(arranged[0].get());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->style, ui::ActivityIndicatorStyle::large);
    EXPECT_EQ(loading.stackView().customSpacing(spinner), 30);
    EXPECT_EQ(ui::visibleTexts(loading)[0], "No Hosts");

    int pressed = 0;
    auto withButton = std::make_shared<tarn::TableBackgroundView>(std::nullopt, "No Editors", "Add one.", false, "Add",
                                                                  [&] { ++pressed; });
    auto* button = dynamic_cast<ui::Button*>(withButton->stackView().arrangedSubviews().back().get());
    ASSERT_NE(button, nullptr);
    button->userTap();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(ui::visibleTexts(*withButton), (std::vector<std::string>{"No Editors", "Add one.", "Add"}));
}

TEST(SharedViewsTest, SmallViewsKeepTheirPromises) {
    tarn::InsetButton button(ui::CGRect::make(0, 0, 20, 20));
    EXPECT_TRUE(button.pointInside({-9, 25}));
    EXPECT_FALSE(button.pointInside({-11, 5}));

    tarn::SeparatorView line(ui::LayoutAxis::horizontal, ui::Color::separator(), 0.5);
    EXPECT_EQ(line.constrainedLength(ui::LayoutAttribute::width), 0.5);
    EXPECT_EQ(line.constrainedLength(ui::LayoutAttribute::height), std::nullopt);

    int hidden = 0;
    auto bar = std::make_shared<tarn::InputView>();
    bar->hiding = [&] { ++hidden; };
    bar->button().userTap();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(bar->frame.size.height, 44);

    auto send = tarn::keyboardAccessoryButton("Send", ui::Image::systemName("paperplane"),
                                              ui::Action::make("", std::nullopt, [&](ui::Action&) { ++hidden; }));
    send->userTap();
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(send->configuration->baseBackgroundColor, ui::Color::named("Keyboard"));
    EXPECT_EQ(send->currentTitle(), "Send");
}

TEST(SharedViewsTest, StatusCodesColourByTheirHundreds) {
    const std::pair<int, ui::Color> cases[] = {
        {100, ui::Color::systemGray()},   {199, ui::Color::systemGray()},  {200, ui::Color::systemGreen()},
        {399, ui::Color::systemYellow()}, {404, ui::Color::systemOrange()}, {500, ui::Color::systemRed()},
        {999, ui::Color::systemRed()},    {0, ui::Color::label()},          {99, ui::Color::label()},
        {-1, ui::Color::label()},
    };
    for (const auto& [code, color] : cases) EXPECT_EQ(ui::Color(tarn::statusColor(code)), color) << code;
}

TEST(SharedViewsTest, MillisecondsDropTheFraction) {
    EXPECT_EQ(tarn::millisecondsText(0), "0 ms");
    EXPECT_EQ(tarn::millisecondsText(1.9999), "1999 ms");
    EXPECT_EQ(tarn::millisecondsText(0.2504), "250 ms");
}

}  // namespace

namespace {

// What was announced since the last look.
std::vector<std::string> announced() {
    const auto& all = ui::Accessibility::announcements();
    std::vector<std::string> said(all.begin(), all.end());
    ui::Accessibility::clearAnnouncements();
    return said;
}

TEST(ThrottledCountTest, SaysTheFirstCountAtOnceAndSumsUpTheRestOncePerInterval) {
    ui::MainQueue::shared().reset();
    ui::Accessibility::clearAnnouncements();
    using Said = std::vector<std::string>;
    auto count = std::make_unique<tarn::ThrottledCount>(
        [](std::size_t n) { return tarn::countText(n, "exchange", "exchanges") + " captured"; }, 5);
    count->add(0);
    EXPECT_EQ(announced(), Said{}) << "nothing taken in, nothing said";
    count->add(1);
    EXPECT_EQ(announced(), Said{"1 exchange captured"});
    count->add(3);
    count->add(4);
    ui::MainQueue::shared().advance(4.9);
    EXPECT_EQ(announced(), Said{}) << "within the interval the counts wait";
    ui::MainQueue::shared().advance(0.2);
    EXPECT_EQ(announced(), Said{"7 exchanges captured"});
    count->add(2);
    ui::MainQueue::shared().advance(5);
    EXPECT_EQ(announced(), Said{"2 exchanges captured"}) << "still within a busy stretch: said as the next interval ends";
    ui::MainQueue::shared().advance(5);
    count->add(1);
    EXPECT_EQ(announced(), Said{"1 exchange captured"}) << "after a quiet interval a count is said at once again";
    count->add(5);
    count.reset();
    ui::MainQueue::shared().advance(10);
    EXPECT_EQ(announced(), Said{}) << "what was pending when its owner went is not said";
    ui::MainQueue::shared().reset();
}

}  // namespace
