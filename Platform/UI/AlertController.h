#pragma once
// Alerts and action sheets, the search controller and the share sheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/ViewController.h"

namespace ui {

class AlertAction : public Node {
public:
    enum class Style { standard, cancel, destructive };
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::optional<std::string> title, Style style, Handler handler)
        : title(std::move(title)), style(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> make(std::optional<std::string> title, Style style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }
    std::string kind() const override { return "AlertAction"; }
    void encodeProperties(foundation::Object& properties) const override;
    const std::optional<std::string> title;
    const Style style;
    bool isEnabled = true;
    void perform();

private:
    Handler handler_;
};

class AlertController : public ViewController {
public:
    enum class Style { actionSheet, alert };
    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style preferredStyle);
    static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                                 Style preferredStyle) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
    }
    std::string kind() const override { return "AlertController"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;

    std::optional<std::string> message;
    const Style preferredStyle;
    void addAction(std::shared_ptr<AlertAction> action) { actions_.push_back(std::move(action)); }
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction;
    // Only alerts take text fields, as the toolkit requires.
    void addTextField(std::function<void(TextField&)> configurationHandler = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // A tap on a button: a disabled one does nothing; otherwise the alert is dismissed and the handler runs
    // when the dismissal has finished. Returns whether a button with that title was tapped.
    bool userTapAction(const std::string& title);

private:
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
};

class SearchController;

class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResults(SearchController&) = 0;
};

class SearchController : public ViewController {
public:
    explicit SearchController(std::shared_ptr<ViewController> searchResultsController = nullptr);
    std::string kind() const override { return "SearchController"; }
    SearchBar& searchBar() { return *searchBar_; }
    const SearchBar& searchBar() const { return *searchBar_; }
    std::shared_ptr<ViewController> searchResultsController;
    WeakDelegate<SearchResultsUpdating> searchResultsUpdater;
    bool obscuresBackgroundDuringPresentation = true;
    bool hidesNavigationBarDuringPresentation = true;
    bool automaticallyShowsCancelButton = true;
    bool isActive = false;
    // Starting a search: the controller becomes active and its field takes the keyboard.
    void activate();

private:
    std::shared_ptr<SearchBar> searchBar_;
};

// The share sheet. Items are texts, URLs or file paths, by what the screens hand over.
class ActivityViewController : public ViewController {
public:
    struct Item {
        enum class Kind { text, url, file };
        Kind kind;
        std::string value;
        friend bool operator==(const Item&, const Item&) = default;
    };
    using CompletionHandler = std::function<void(std::optional<std::string> activityType, bool completed)>;
    explicit ActivityViewController(std::vector<Item> activityItems) : activityItems(std::move(activityItems)) {
        modalPresentationStyle = ModalPresentationStyle::popover;
    }
    std::string kind() const override { return "ActivityViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    const std::vector<Item> activityItems;
    CompletionHandler completionWithItemsHandler;
    // The user picks an activity (or cancels with none): the sheet goes away, then the handler hears of it.
    void userComplete(std::optional<std::string> activityType, bool completed);
};

}  // namespace ui
