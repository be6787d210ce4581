#include "Platform/UI/AlertController.h"

#include "Platform/UI/TextLayout.h"

#include <algorithm>
#include <cmath>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/UI/FileExport.h"
#include "Platform/UI/Modality.h"
#include "Platform/UI/Window.h"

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
    : message(this, std::move(messageValue)), preferredStyle(style) {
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
    // Return in a field taps the action Return stands for.
    field->addAction(Action::make("", std::nullopt, [weak = Weak<AlertController>(this)](Action&) {
                         if (AlertController* alert = weak.get()) userPressReturn(*alert);
                     }),
                     ControlEvent::editingDidEndOnExit);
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

namespace {
constexpr const char* copyActivity = "copyToPasteboard";
constexpr const char* saveActivity = "saveToFiles";
}  // namespace

void Activity::encodeProperties(foundation::Object& p) const {
    p.set("activityType", activityType());
    p.set("title", activityTitle());
    if (auto image = activityImage()) p.set("image", image->description());
}

void Activity::activityDidFinish(bool completed) {
    if (ActivityViewController* sheet = sheet_.get()) sheet->userComplete(activityType(), completed);
}

void ActivityViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    foundation::Array items, offers;
    for (const Item& item : activityItems) items.emplace_back(item.value);
    for (const Offer& offer : offeredActivities()) offers.emplace_back(offer.title);
    p.set("activityItems", items);
    p.set("offeredActivities", offers);
}

std::vector<const Node*> ActivityViewController::childNodes() const {
    std::vector<const Node*> nodes = ViewController::childNodes();
    for (const auto& activity : applicationActivities) nodes.push_back(activity.get());
    return nodes;
}

std::vector<ActivityViewController::Offer> ActivityViewController::offeredActivities() const {
    std::vector<Offer> offers;
    auto excluded = [&](const std::string& type) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), type) != excludedActivityTypes.end();
    };
    for (const auto& activity : applicationActivities) {
        if (!excluded(activity->activityType()) && activity->canPerform(activityItems)) {
            offers.push_back({activity->activityType(), activity->activityTitle()});
        }
    }
    const bool hasText = std::any_of(activityItems.begin(), activityItems.end(), [](const Item& i) { return i.kind != Item::Kind::file; });
    const bool hasFile = std::any_of(activityItems.begin(), activityItems.end(), [](const Item& i) { return i.kind == Item::Kind::file; });
    if (hasText && !excluded(copyActivity)) offers.push_back({copyActivity, "Copy"});
    if (hasFile && !excluded(saveActivity)) offers.push_back({saveActivity, "Save to Files"});
    return offers;
}

bool ActivityViewController::userChooseActivity(const std::string& title) {
    const auto offers = offeredActivities();
    auto offer = std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.title == title; });
    if (offer == offers.end()) return false;
    for (const auto& activity : applicationActivities) {
        if (activity->activityType() != offer->type) continue;
        auto keep = activity;
        activity->sheet_ = this;
        activity->prepare(activityItems);
        activity->perform();
        return true;
    }
    if (offer->type == saveActivity) {
        if (saving_) return true;
        std::vector<Item> files;
        std::copy_if(activityItems.begin(), activityItems.end(), std::back_inserter(files),
                     [](const Item& item) { return item.kind == Item::Kind::file; });
        saveFiles(std::move(files));
        return true;
    }
    if (offer->type == copyActivity) {
        Pasteboard::general().strings.clear();
        for (const Item& item : activityItems) {
            if (item.kind != Item::Kind::file) Pasteboard::general().strings.push_back(item.value);
        }
        Pasteboard::general().string = Pasteboard::general().strings.front();
    }
    userComplete(offer->type, true);
    return true;
}

namespace {

std::optional<std::vector<std::uint8_t>> readWhole(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "it could not be read to the end";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// One file after the other; the sheet completes when the last was taken.
void ActivityViewController::saveFiles(std::vector<Item> files) {
    if (files.empty()) {
        saving_ = false;
        return userComplete(std::string(saveActivity), true);
    }
    saving_ = true;
    const Item item = files.front();
    files.erase(files.begin());
    const std::string name = FileExport::safeName(std::filesystem::path(item.value).filename().string());
    std::string why;
    auto bytes = readWhole(item.value, why);
    if (!bytes) return saveFailed("\"" + name + "\" could not be read: " + why + ".");
    FileExport::shared().exportFile(
        {name, "application/octet-stream", std::move(*bytes)},
        [weak = Weak<ActivityViewController>(this), files = std::move(files), name](std::optional<std::string> failure) mutable {
            ActivityViewController* sheet = weak.get();
            if (!sheet) return;
            if (failure) return sheet->saveFailed("\"" + name + "\" was not saved. " + *failure);
            sheet->saveFiles(std::move(files));
        });
}

// Nothing is reported as saved: the sheet stays, with an alert that says why, and completes only when the
// person leaves it.
void ActivityViewController::saveFailed(const std::string& why) {
    saving_ = false;
    auto alert = AlertController::make("Could Not Save", why, AlertController::Style::alert);
    alert->addAction(AlertAction::make("OK", AlertAction::Style::cancel));
    present(alert, true);
}

void ActivityViewController::userComplete(std::optional<std::string> activityType, bool completed) {
    auto self = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    dismiss(true, [self, activityType, completed] {
        if (self->completionWithItemsHandler) self->completionWithItemsHandler(activityType, completed);
    });
}

CGSize AlertController::contentSize(CGFloat width) const {
    // As the renderer draws an alert: a head of the title (headline) and message (footnote) with padding, the
    // fields, then one row per action.
    const CGFloat inner = std::max<CGFloat>(1, width - 32);
    Font headline = Font::preferredFont(TextStyle::headline);
    CGFloat height = 0;
    const auto title_ = title();
    const bool titled = title_ && !title_->empty(), described = message && !message->empty();
    if (titled || described) {
        height += 18 + 12;
        if (titled) height += measureText(*title_, headline, inner).height;
        if (titled && described) height += 4;
        if (described) height += measureText(*message, Font::preferredFont(TextStyle::footnote), inner).height;
    }
    if (!textFields_.empty()) height += static_cast<CGFloat>(textFields_.size()) * 40 + 12;
    height += static_cast<CGFloat>(actions_.size()) * 44 + 1;
    return {width, std::ceil(height)};
}

}  // namespace ui
