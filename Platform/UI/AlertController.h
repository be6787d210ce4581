#pragma once
// Alerts and action sheets, the search controller and the share sheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/Tracked.h"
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
    // Its title and style are fixed; whether it is enabled marks it.
    bool tracksChanges() const override { return true; }
    const std::optional<std::string> title;
    const Style style;
    Tracked<bool> isEnabled{this, true};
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
    // Its message and preferred action mark it, and so does an action added.
    bool tracksChanges() const override { return true; }
    std::vector<const Node*> childNodes() const override;

    Tracked<std::optional<std::string>> message{this};
    const Style preferredStyle;
    void addAction(std::shared_ptr<AlertAction> action) {
        actions_.push_back(std::move(action));
        markChanged();
    }
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // The size its title, message, fields and actions take one under the other at a width (shown in a
    // popover, an action sheet is that large).
    CGSize contentSize(CGFloat width = 270) const;
    Tracked<std::shared_ptr<AlertAction>> preferredAction{this};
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

class ActivityViewController;

// A share-sheet item: a text, a URL or a file path, by what the screens hand over.
struct ActivityItem {
    enum class Kind { text, url, file };
    Kind kind;
    std::string value;
    friend bool operator==(const ActivityItem&, const ActivityItem&) = default;
};

// An activity the app adds to the share sheet. The sheet offers it when it can perform on the items; when
// chosen it is prepared with them, performs, and ends with `activityDidFinish`.
class Activity : public Node {
public:
    std::string kind() const override { return "Activity"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What it shows (its type, title and image) is its class's and never changes.
    bool tracksChanges() const override { return true; }
    virtual std::string activityType() const = 0;
    virtual std::string activityTitle() const = 0;
    virtual std::optional<Image> activityImage() const { return std::nullopt; }
    virtual bool canPerform(const std::vector<ActivityItem>& items) = 0;
    virtual void prepare(const std::vector<ActivityItem>&) {}
    virtual void perform() { activityDidFinish(true); }
    // Tells the sheet the activity is over; the sheet goes away and its completion hears of it.
    void activityDidFinish(bool completed);

private:
    friend class ActivityViewController;
    Weak<ActivityViewController> sheet_;
};

// The share sheet: the app's activities that can perform on the items, then the system's (copy for texts
// and URLs, save to files for files). "Save to Files" hands each file to the person (FileExport.h); the sheet
// completes once every file was taken, and when one cannot be read or taken it stays and an alert says why.
class ActivityViewController : public ViewController {
public:
    using Item = ActivityItem;
    using CompletionHandler = std::function<void(std::optional<std::string> activityType, bool completed)>;
    explicit ActivityViewController(std::vector<Item> activityItems,
                                    std::vector<std::shared_ptr<Activity>> applicationActivities = {})
        : activityItems(std::move(activityItems)), applicationActivities(std::move(applicationActivities)) {
        modalPresentationStyle = ModalPresentationStyle::popover;
        // What the sheet is called where it is shown.
        setTitle("Share");
    }
    std::string kind() const override { return "ActivityViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // The items and the app's activities are fixed; the types it leaves out mark it. What an activity offers
    // follows from the items alone.
    bool tracksChanges() const override { return true; }
    std::vector<const Node*> childNodes() const override;
    const std::vector<Item> activityItems;
    const std::vector<std::shared_ptr<Activity>> applicationActivities;
    Tracked<std::vector<std::string>> excludedActivityTypes{this};
    CompletionHandler completionWithItemsHandler;

    struct Offer {
        std::string type;
        std::string title;
        friend bool operator==(const Offer&, const Offer&) = default;
    };
    // What the sheet lists, in order.
    std::vector<Offer> offeredActivities() const;
    // The user picks an activity by its title: an app activity is prepared and performs (the sheet closes when
    // it finishes); copying puts the texts on the pasteboard; saving hands the files to the person. False for a
    // title the sheet does not offer.
    bool userChooseActivity(const std::string& title);
    // The user picks an activity (or cancels with none): the sheet goes away, then the handler hears of it.
    void userComplete(std::optional<std::string> activityType, bool completed);
    // While "Save to Files" waits for the files to be taken.
    bool isSaving() const { return saving_; }

private:
    void saveFiles(std::vector<Item> files);
    void saveFailed(const std::string& why);
    bool saving_ = false;
};

}  // namespace ui
