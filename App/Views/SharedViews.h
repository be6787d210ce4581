#pragma once
// Small views and functions several screens share: the proxy switch item, the empty-state view of tables, the
// hairline between stacked panes, the keyboard accessory bar and its button style, a button with a grown touch
// area, and the text of a duration.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/View.h"

namespace tarn {

// The VPN status of an installed tunnel, as the switch shows it.
enum class VPNStatus { invalid, disconnected, connecting, connected, reasserting, disconnecting };

// The bar item with the proxy's on/off switch and a two-line title (the proxy's state above the subtitle) that
// opens the log console. It shows only what the owner applies; turning the switch changes nothing by itself.
class SwitchItem : public ui::BarButtonItem {
public:
    SwitchItem();
    std::string kind() const override { return "SwitchItem"; }

    const std::shared_ptr<ui::Switch> toggle;
    const std::shared_ptr<ui::Button> button;
    std::function<void(bool)> switching;
    std::function<void()> tapping;
    // None while no VPN configuration is installed.
    std::optional<VPNStatus> status;
    std::string subtitle = "Console";

    void applyStatus(std::optional<VPNStatus> status, const std::string& subtitle);
    void switchAction();
    void buttonAction();
};

// The state text of the tunnel: "Not ready" without a configuration, otherwise by its VPN status.
std::string statusTitle(std::optional<VPNStatus> status);

// The empty state a table shows as its background.
class TableBackgroundView : public ui::View {
public:
    TableBackgroundView(std::optional<std::string> image, const std::string& title, const std::string& message,
                        bool isLoading, std::optional<std::string> buttonTitle = std::nullopt,
                        std::function<void()> buttonAction = {});
    std::string kind() const override { return "TableBackgroundView"; }
    std::function<void()> buttonAction;
    ui::StackView& stackView() { return *stackView_; }

private:
    std::shared_ptr<ui::StackView> stackView_;
};

// A hairline: as wide as its thickness beside panes laid out horizontally, as high as it otherwise.
class SeparatorView : public ui::View {
public:
    SeparatorView(ui::LayoutAxis axis, ui::Color color, ui::CGFloat thickness);
    std::string kind() const override { return "SeparatorView"; }
    const ui::LayoutAxis axis;
    const ui::Color color;
};

// The keyboard accessory bar with one button that hides the keyboard.
class InputView : public ui::InputView {
public:
    InputView();
    std::string kind() const override { return "InputView"; }
    std::function<void()> hiding;
    ui::Button& button() { return *button_; }

private:
    std::shared_ptr<ui::Button> button_;
};

std::shared_ptr<ui::Button> keyboardAccessoryButton(const std::string& title, std::optional<ui::Image> image,
                                                    std::shared_ptr<ui::Action> action);

// A small button with large corners, bordered prominent or plain, titled in the preferred font of a text style.
ui::ButtonConfiguration makeButtonConfiguration(std::optional<std::string> title, bool prominent,
                                                ui::TextStyle textStyle);
// One of a few buttons that pick a mode (Text, List; Request, Response): it tells whether its mode is on.
void markToggle(ui::View& button, bool isOn);

// A button whose touch area reaches `inset` points beyond its bounds on every side.
class InsetButton : public ui::Button {
public:
    explicit InsetButton(ui::CGRect frame = {});
    std::string kind() const override { return "InsetButton"; }
    bool pointInside(ui::CGPoint point) const override;
    ui::CGFloat inset = 10;
};

// Whole milliseconds, the fraction dropped: 0.2504 seconds gives "250 ms".
std::string millisecondsText(double seconds);

}  // namespace tarn
