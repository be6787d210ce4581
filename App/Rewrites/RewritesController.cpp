#include "App/Rewrites/RewritesController.h"

#include <algorithm>
#include <cstring>

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/RewriteController.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {
const std::string copyWord = "copy";
constexpr std::string_view rulesSectionTitle = "Rules";
}  // namespace

RewritesController::RewritesController(std::shared_ptr<Document> documentValue, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped), settings(settingsValue), document(std::move(documentValue)) {
    defineAction("add:", [this](ui::Sender) {
        showTextFieldAlert(*this, "Add Rule", std::nullopt, std::nullopt, "Title", ui::TextAutocapitalizationType::sentences,
                           ui::KeyboardType::standard, nullptr, [weak = ui::Weak<RewritesController>(this)](std::string text) {
                               if (weak) weak->addRewrite(std::move(text));
                           });
    });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
    defineAction("rewritesUseProject:", [this](ui::Sender) {
        settings.setRewritesUseProject(!settings.rewritesUseProject());
        reloadFromStore();
        post({updatedRewrites, updatedProxyOptions});
        tableView().reloadSections({1}, ui::TableViewRowAnimation::automatic);
        updateBackgroundView();
    });
}

RewritesController::~RewritesController() { ui::printDeinit("RewritesController"); }

void RewritesController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Match and Replace");
    ui::NavigationItem& item = navigationItem();
    item.largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    item.rightBarButtonItems = {ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"),
                                ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::add, this, "add:")};
    ui::TableView& table = tableView();
    table.dragInteractionEnabled = true;
    table.dragDelegate = this;
    table.dropDelegate = this;
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<SubtitleCell>(subtitleCell);
    table.accessibilityLabel = std::string(rulesSectionTitle);
    reloadFromStore();
    updateBackgroundView();
}

std::vector<std::shared_ptr<ui::KeyCommand>> RewritesController::keyCommands() const { return closeKeyCommands(); }

void RewritesController::reloadFromStore() {
    rewrites = RewriteList::read(settings, document && document->project ? &*document->project : nullptr);
}

void RewritesController::saveRewrites() {
    if (!settings.rewritesUseProject()) {
        rewrites.writeSettings(settings);
        return;
    }
    if (!document) return;
    if (document->project) rewrites.writeProject(*document->project);
    document->updateChangeCount();
}

void RewritesController::post(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) ui::NotificationCenter::defaultCenter().post(std::string(name));
}

std::optional<RewritesController::Identity> RewritesController::identityAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section != 1 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rewrites.size())
        return std::nullopt;
    return rewrites.identity(static_cast<std::size_t>(indexPath.row));
}

void RewritesController::updateBackgroundView() {
    if (rewrites.empty()) {
        tableView().setBackgroundView(std::make_shared<TableBackgroundView>(
            std::nullopt, "No match and replace rules",
            "Add new rules to match to specific proxied traffic and replace message contents.", false));
    } else {
        tableView().setBackgroundView(nullptr);
    }
}

void RewritesController::addRewrite(std::string title) {
    rewrites.insert(Rewrite::newRule(std::move(title)), 0);
    saveRewrites();
    post({updatedSettings, updatedProxyOptions});
    if (rewrites.size() == 1) {
        tableView().reloadData();
        updateBackgroundView();
    } else {
        tableView().insertRows({{1, 0}}, ui::TableViewRowAnimation::automatic);
    }
}

void RewritesController::renameRewrite(Identity identity) {
    const auto index = rewrites.indexOf(identity);
    if (!index) return;
    showTextFieldAlert(*this, "Rename Rule", std::nullopt, rewrites.at(*index).title, std::nullopt,
                       ui::TextAutocapitalizationType::sentences, ui::KeyboardType::standard, nullptr,
                       [weak = ui::Weak<RewritesController>(this), identity](std::string text) {
                           if (weak) weak->setRewriteTitle(std::move(text), identity);
                       });
}

void RewritesController::setRewriteTitle(std::string title, Identity identity) {
    const auto index = rewrites.indexOf(identity);
    if (!index) return;
    rewrites.at(*index).title = std::move(title);
    saveRewrites();
    tableView().reloadData();
    post({updatedProxyOptions});
}

std::string RewritesController::duplicateTitle(const std::string& title, const std::vector<Rewrite>& rules) {
    auto taken = [&rules](const std::string& candidate) {
        for (const Rewrite& rule : rules)
            if (rule.title == candidate) return true;
        return false;
    };
    const std::string first = title + " " + copyWord;
    if (!taken(first)) return first;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = first + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

void RewritesController::duplicateRewrite(Identity identity) {
    const auto index = rewrites.indexOf(identity);
    if (!index) return;
    const Rewrite& source = rewrites.at(*index);
    Rewrite copy = source;
    copy.title = duplicateTitle(source.title, rewrites.rules());
    copy.isEnabled = false;
    copy.flag.reset();
    copy.requestResponse = Rewrite::Request::Response::defaultValue();
    rewrites.insert(std::move(copy), 0);
    saveRewrites();
    tableView().insertRows({{1, 0}}, ui::TableViewRowAnimation::fade);
    post({updatedProxyOptions});
}

void RewritesController::deleteRewrite(Identity identity) {
    const auto index = rewrites.indexOf(identity);
    if (!index) return;
    rewrites.remove(*index);
    saveRewrites();
    post({updatedSettings, updatedRewrites, updatedProxyOptions});
    if (rewrites.empty()) {
        tableView().reloadSections({1}, ui::TableViewRowAnimation::automatic);
        updateBackgroundView();
    } else {
        tableView().deleteRows({{1, static_cast<int>(*index)}}, ui::TableViewRowAnimation::automatic);
    }
}

void RewritesController::confirmDeleteAll() {
    showConfirmation(*this, "Delete all rules", "All rules will be deleted. This action cannot be undone.", "Delete",
                     ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<RewritesController>(this)](ui::AlertAction&) {
                         if (weak) weak->deleteAllRewrites();
                     });
}

void RewritesController::deleteAllRewrites() {
    rewrites.removeAll();
    saveRewrites();
    post({updatedSettings, updatedRewrites, updatedProxyOptions});
    tableView().reloadData();
    updateBackgroundView();
}

void RewritesController::moveRewrite(std::size_t from, std::size_t to) {
    rewrites.move(from, to);
    saveRewrites();
    // The history flags new exchanges by the first matching rule, so it takes the list again in its new order.
    post({updatedRewrites, updatedProxyOptions});
}

void RewritesController::editRewrite(std::size_t index) {
    if (index >= rewrites.size()) return;
    auto editor = std::make_shared<RewriteController>(rewrites.at(index));
    editor->updating = [weak = ui::Weak<RewritesController>(this), identity = rewrites.identity(index)](const Rewrite& rule) {
        if (weak) weak->replaceRewrite(rule, identity);
    };
    show(editor);
}

void RewritesController::replaceRewrite(const Rewrite& rewrite, Identity identity) {
    const auto index = rewrites.indexOf(identity);
    if (!index) return;
    rewrites.at(*index) = rewrite;
    saveRewrites();
    tableView().reloadData();
    post({updatedProxyOptions, updatedRewrites});
}

std::shared_ptr<ui::Menu> RewritesController::contextMenu(Identity identity) {
    ui::Weak<RewritesController> weak(this);
    auto deleteAll = ui::Action::make("Delete All...", std::nullopt, [weak](ui::Action&) {
        if (weak) weak->confirmDeleteAll();
    });
    deleteAll->attributes = ui::MenuElementAttributes{.destructive = true};
    auto remove = ui::Action::make("Delete", ui::Image::systemName("trash"), [weak, identity](ui::Action&) {
        if (weak) weak->deleteRewrite(identity);
    });
    remove->attributes = ui::MenuElementAttributes{.destructive = true};
    auto duplicate = ui::Action::make("Duplicate", ui::Image::systemName("plus.square.on.square"), [weak, identity](ui::Action&) {
        if (weak) weak->duplicateRewrite(identity);
    });
    auto rename = ui::Action::make("Rename", ui::Image::systemName("pencil"), [weak, identity](ui::Action&) {
        if (weak) weak->renameRewrite(identity);
    });
    auto group = ui::Menu::make("", {deleteAll, remove, duplicate}, ui::MenuOptions{.displayInline = true});
    return ui::Menu::make("", {group, rename});
}

int RewritesController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? 1 : static_cast<int>(rewrites.size());
}

std::optional<std::string> RewritesController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == 1 && !rewrites.empty()) return std::string(rulesSectionTitle);
    return std::nullopt;
}

std::optional<std::string> RewritesController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 1 && !rewrites.empty())
        return "Enable rules to match them to proxied HTTP traffic. Only the first matching rule in this list will be "
               "used. Drag and drop rules to reorder them.";
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> RewritesController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        configureSwitchRow(*cell, "Use Rules Saved in Project", settings.rewritesUseProject(), this, "rewritesUseProject:");
        return cell;
    }
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    const Rewrite& rule = rewrites.at(static_cast<std::size_t>(indexPath.row));
    cell->textLabel()->setText(rule.title);
    ui::Label& detail = *cell->detailTextLabel();
    detail.setText(displayURL(rule.match));
    detail.font = ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(14, ui::FontWeight::regular));
    detail.textColor = ui::Color::secondaryLabel();
    detail.textAlignment = ui::TextAlignment::left;
    detail.numberOfLines = 1;
    showSwitchedOn(*cell, rule.isEnabled);
    cell->accessoryType = ui::TableViewCellAccessoryType::detailDisclosureButton;
    return cell;
}

void RewritesController::moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
    if (from.section != 1 || to.section != 1) return;
    moveRewrite(static_cast<std::size_t>(from.row), static_cast<std::size_t>(to.row));
}

void RewritesController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto identity = identityAt(indexPath);
    if (!identity) return;
    const std::size_t index = static_cast<std::size_t>(indexPath.row);
    Rewrite& rule = rewrites.at(index);
    rule.isEnabled = !rule.isEnabled;
    saveRewrites();
    post({updatedSettings, updatedRewrites, updatedProxyOptions});
    if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) showSwitchedOn(*cell, rewrites.at(index).isEnabled);
}

std::optional<ui::SwipeActionsConfiguration> RewritesController::leadingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const auto identity = identityAt(indexPath);
    if (!identity) return std::nullopt;
    auto rename = swipeAction(ui::ContextualActionStyle::normal, "Rename", "pencil", ui::Color::systemBlue(),
                              [weak = ui::Weak<RewritesController>(this), id = *identity] {
                                  if (weak) weak->renameRewrite(id);
                              });
    return ui::SwipeActionsConfiguration{{rename}, true};
}

std::optional<ui::SwipeActionsConfiguration> RewritesController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const auto identity = identityAt(indexPath);
    if (!identity) return std::nullopt;
    auto remove = swipeAction(ui::ContextualActionStyle::destructive, "Delete", "trash", ui::Color::systemRed(),
                              [weak = ui::Weak<RewritesController>(this), id = *identity] {
                                  if (weak) weak->deleteRewrite(id);
                              });
    return ui::SwipeActionsConfiguration{{remove}, true};
}

std::optional<ui::ContextMenuConfiguration> RewritesController::contextMenuConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath, ui::CGPoint) {
    const auto identity = identityAt(indexPath);
    if (!identity) return std::nullopt;
    ui::ContextMenuConfiguration configuration;
    configuration.identifier = "";
    configuration.actionProvider = [weak = ui::Weak<RewritesController>(this), id = *identity](auto) -> std::shared_ptr<ui::Menu> {
        return weak ? weak->contextMenu(id) : nullptr;
    };
    return configuration;
}

void RewritesController::accessoryButtonTappedForRowWith(ui::TableView&, const ui::IndexPath& indexPath) {
    if (identityAt(indexPath)) editRewrite(static_cast<std::size_t>(indexPath.row));
}

std::vector<ui::DragItem> RewritesController::itemsForBeginningDragSession(ui::TableView&, const ui::DragSession&,
                                                                           const ui::IndexPath& indexPath) {
    const auto identity = identityAt(indexPath);
    if (!identity) return {};
    ui::DragItem item;
    item.data.resize(sizeof *identity);
    std::memcpy(item.data.data(), &*identity, sizeof *identity);
    item.isLocalOnly = true;
    return {item};
}

ui::DropProposal RewritesController::dropSessionDidUpdate(ui::TableView&, const std::vector<ui::DragItem>&,
                                                          std::optional<ui::IndexPath> destination) {
    using Proposal = ui::DropProposal;
    if (!destination) return {Proposal::Operation::cancel, Proposal::Intent::unspecified};
    if (destination->section == 1) return {Proposal::Operation::move, Proposal::Intent::insertAtDestinationIndexPath};
    return {Proposal::Operation::cancel, Proposal::Intent::automatic};
}

void RewritesController::performDrop(ui::TableView& table, const std::vector<ui::DragItem>& items,
                                     std::optional<ui::IndexPath> destination, const ui::DropProposal&) {
    if (!destination || destination->section != 1 || items.size() != 1 || items[0].data.size() != sizeof(Identity)) return;
    Identity identity;
    std::memcpy(&identity, items[0].data.data(), sizeof identity);
    // A rule of another list, or one this list no longer holds, is not moved.
    const auto from = rewrites.indexOf(identity);
    if (!from || rewrites.empty()) return;
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(destination->row, 0)), rewrites.size() - 1);
    if (to == *from) return;
    moveRewrite(*from, to);
    table.moveRow({1, static_cast<int>(*from)}, {1, static_cast<int>(to)});
}

}  // namespace tarn
