#include "Platform/UI/BarButtonItem.h"

#include "Platform/UI/TextLayout.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Modality.h"

namespace ui {

namespace {
std::optional<std::string> systemTitle(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    switch (item) {
        case S::done: return "Done";
        case S::cancel: return "Cancel";
        case S::edit: return "Edit";
        case S::save: return "Save";
        case S::undo: return "Undo";
        case S::redo: return "Redo";
        default: return std::nullopt;
    }
}

const char* systemName(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    switch (item) {
        case S::done: return "done";
        case S::cancel: return "cancel";
        case S::edit: return "edit";
        case S::save: return "save";
        case S::add: return "add";
        case S::flexibleSpace: return "flexibleSpace";
        case S::fixedSpace: return "fixedSpace";
        case S::compose: return "compose";
        case S::reply: return "reply";
        case S::action: return "action";
        case S::organize: return "organize";
        case S::bookmarks: return "bookmarks";
        case S::search: return "search";
        case S::refresh: return "refresh";
        case S::stop: return "stop";
        case S::camera: return "camera";
        case S::trash: return "trash";
        case S::play: return "play";
        case S::pause: return "pause";
        case S::rewind: return "rewind";
        case S::fastForward: return "fastForward";
        case S::undo: return "undo";
        case S::redo: return "redo";
        case S::close: return "close";
    }
    return "";
}
}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style, Responder* target,
                                                        Selector action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = std::move(title);
    item->style = style;
    item->target = target;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(Image image, Style style, Responder* target, Selector action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image = std::move(image);
    item->style = style;
    item->target = target;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem systemItem, Responder* target, Selector action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem = systemItem;
    item->style = systemItem == SystemItem::done ? Style::done : Style::plain;
    item->target = target;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem systemItem, std::shared_ptr<Action> primaryAction) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem = systemItem;
    item->style = systemItem == SystemItem::done ? Style::done : Style::plain;
    item->primaryAction = std::move(primaryAction);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withPrimaryAction(std::shared_ptr<Action> action) {
    auto item = std::make_shared<BarButtonItem>();
    if (!action->title.empty()) item->title = action->title;
    item->image = action->image;
    item->primaryAction = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withMenu(std::optional<std::string> title, std::optional<Image> image,
                                                       std::shared_ptr<Menu> menu) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = std::move(title);
    item->image = std::move(image);
    item->menu = std::move(menu);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(CGFloat width) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem = SystemItem::fixedSpace;
    item->width = width;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem = SystemItem::flexibleSpace;
    return item;
}

std::optional<std::string> BarButtonItem::displayedTitle() const {
    if (title) return title;
    return systemItem ? systemTitle(*systemItem) : std::nullopt;
}

CGFloat BarButtonItem::barWidth() const {
    if (customView) return customView->frame.size.width;
    if (systemItem == SystemItem::flexibleSpace) return 0;
    if (systemItem == SystemItem::fixedSpace) return width;
    if (auto shown = displayedTitle(); shown && !shown->empty()) {
        Font font = Font::preferredFont(TextStyle::body);
        if (style == Style::done) font.weight = FontWeight::semibold;
        return measureText(singleLine(*shown), font).width + 16;
    }
    return 34;
}

std::shared_ptr<Menu> BarButtonItem::userTap() {
    if (!isEnabled || isHidden) return nullptr;
    // An item in a bar behind a modal presentation takes no taps.
    if (View* bar = placedIn.get(); bar && !acceptsUserInput(*bar)) return nullptr;
    auto keepAlive = weak_from_this().lock();
    if (primaryAction) {
        primaryAction->performWithSender(this);
        return nullptr;
    }
    if (action) {
        if (Responder* t = target.get()) {
            t->perform(*action, this);
        } else if (Responder* first = firstResponder()) {
            if (Responder* found = first->targetForAction(*action, this)) found->perform(*action, this);
        }
        return nullptr;
    }
    return menu;
}

std::shared_ptr<Menu> BarButtonItem::userLongPress() {
    if (!isEnabled || isHidden) return nullptr;
    if (View* bar = placedIn.get(); bar && !acceptsUserInput(*bar)) return nullptr;
    if (menu && (primaryAction || action)) return menu;
    return userTap();
}

void BarButtonItem::encodeProperties(foundation::Object& p) const {
    if (auto t = displayedTitle()) p.set("title", *t);
    if (image) p.set("image", image->description());
    if (systemItem) p.set("systemItem", systemName(*systemItem));
    if (style == Style::done) p.set("style", "done");
    if (!isEnabled) p.set("enabled", false);
    if (isSelected) p.set("selected", true);
    if (isHidden) p.set("hidden", true);
    if (width != 0) p.set("width", width.get());
    if (menu) p.set("hasMenu", true);
    if (accessibilityValue) p.set("accessibilityValue", *accessibilityValue);
    if (placedIn.get()) {
        p.set("frame", foundation::Array{placedFrame.origin.x, placedFrame.origin.y, placedFrame.size.width, placedFrame.size.height});
        if (isOverflowed) p.set("overflowed", true);
    }
}

std::vector<const Node*> BarButtonItem::childNodes() const {
    std::vector<const Node*> nodes;
    appendNode(nodes, customView.get().get());
    return nodes;
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    leftBarButtonItems = std::move(items);
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    rightBarButtonItems = std::move(items);
}

void NavigationItem::encodeProperties(foundation::Object& p) const {
    if (title) p.set("title", *title);
    if (prompt) p.set("prompt", *prompt);
    p.set("largeTitleDisplayMode", static_cast<int>(largeTitleDisplayMode.get()));
    foundation::Array left, right;
    for (const auto& item : leftBarButtonItems) left.emplace_back(static_cast<std::int64_t>(item->identity()));
    for (const auto& item : rightBarButtonItems) right.emplace_back(static_cast<std::int64_t>(item->identity()));
    p.set("leftItems", left);
    p.set("rightItems", right);
}

std::vector<const Node*> NavigationItem::childNodes() const {
    std::vector<const Node*> nodes;
    for (const auto& item : leftBarButtonItems) nodes.push_back(item.get());
    for (const auto& item : rightBarButtonItems) nodes.push_back(item.get());
    appendNode(nodes, titleView.get().get());
    if (searchController) nodes.push_back(&searchController->searchBar());
    return nodes;
}

void TabBarItem::encodeProperties(foundation::Object& p) const {
    if (title) p.set("title", *title);
    if (image) p.set("image", image->description());
    if (badgeValue) p.set("badgeValue", *badgeValue);
}

}  // namespace ui
