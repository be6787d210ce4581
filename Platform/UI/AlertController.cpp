#include "Platform/UI/AlertController.h"

namespace ui {

void AlertAction::encodeProperties(foundation::Object& p) const {
    if (title) p.set("title", *title);
    p.set("style", style == Style::cancel ? "cancel" : style == Style::destructive ? "destructive" : "default");
    if (!isEnabled) p.set("enabled", false);
}

void AlertAction::perform() {
    auto keepAlive = weak_from_this().lock();
    if (handler_) handler_(*this);
}

AlertController::AlertController(std::optional<std::string> titleValue, std::optional<std::string> messageValue,
                                 Style style)
    : message(std::move(messageValue)), preferredStyle(style) {
    setTitle(std::move(titleValue));
    modalPresentationStyle = style == Style::actionSheet ? ModalPresentationStyle::popover
                                                         : ModalPresentationStyle::overFullScreen;
}

void AlertController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    if (message) p.set("message", *message);
    p.set("preferredStyle", preferredStyle == Style::alert ? "alert" : "actionSheet");
}

std::vector<const Node*> AlertController::childNodes() const {
    std::vector<const Node*> nodes = ViewController::childNodes();
    for (const auto& action : actions_) nodes.push_back(action.get());
    return nodes;
}

void AlertController::addTextField(std::function<void(TextField&)> configurationHandler) {
    if (preferredStyle != Style::alert) {
        throw std::logic_error("Text fields can only be added to an alert controller of style alert");
    }
    auto field = std::make_shared<TextField>();
    view().addSubview(field);
    textFields_.push_back(field);
    if (configurationHandler) configurationHandler(*field);
}

bool AlertController::userTapAction(const std::string& actionTitle) {
    for (const auto& action : actions_) {
        if (action->title != actionTitle) continue;
        if (!action->isEnabled) return true;
        dismiss(true, [action] { action->perform(); });
        return true;
    }
    return false;
}

SearchController::SearchController(std::shared_ptr<ViewController> resultsController)
    : searchResultsController(std::move(resultsController)), searchBar_(std::make_shared<SearchBar>()) {}

void SearchController::activate() {
    isActive = true;
    searchBar_->searchTextField().becomeFirstResponder();
    if (auto* updater = searchResultsUpdater.get()) updater->updateSearchResults(*this);
}

void ActivityViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    foundation::Array items;
    for (const Item& item : activityItems) items.emplace_back(item.value);
    p.set("activityItems", items);
}

void ActivityViewController::userComplete(std::optional<std::string> activityType, bool completed) {
    auto self = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    dismiss(true, [self, activityType, completed] {
        if (self->completionWithItemsHandler) self->completionWithItemsHandler(activityType, completed);
    });
}

}  // namespace ui
