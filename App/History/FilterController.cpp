#include "App/History/FilterController.h"

#include <algorithm>

#include "App/History/EntryRows.h"
#include "App/Views/Alerts.h"
#include "App/Views/FlagsCell.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Views/SelectionController.h"
#include "App/Views/SharedCells.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {
using Section = FilterController::Section;

// The host rows come first, then these two.
constexpr int actionRows = 2;
constexpr std::string_view selectHostTitle = "Select Host from History";
constexpr std::string_view addHostTitle = "Add Host";

struct StatusRow {
    std::string_view title, detail;
};
constexpr StatusRow statusRows[] = {
    {"100", "Informational"}, {"200", "Successful"}, {"300", "Redirection"}, {"400", "Client error"}, {"500", "Server error"}};

ui::Font hostFont() {
    return ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(15, ui::FontWeight::regular));
}

// A filled circle for a value in the filter, an empty one otherwise.
void showMark(ui::TableViewCell& cell, bool isIn) {
    if (auto* image = cell.imageView()) {
        image->image = ui::Image::systemName(isIn ? "checkmark.circle.fill" : "circle",
                                             ui::SymbolConfiguration::preferringMulticolor());
        image->tintColor = isIn ? ui::Color::link() : ui::Color::tertiaryLabel();
    }
    // Each value is in the filter or not, independently of the others: a toggle, read as checked or not.
    cell.accessibilityTraits = ui::withTrait(cell.accessibilityTraits, ui::AccessibilityTraits::selected, isIn) |
                               ui::AccessibilityTraits::toggleButton;
}

template <class Set, class Value> void toggleMember(Set& set, const Value& value) {
    if (!set.erase(value)) set.insert(value);
}
}  // namespace

std::string_view title(FilterController::Section section) {
    switch (section) {
        case Section::hosts: return "Host";
        case Section::statuses: return "Status";
        case Section::families: return "MIME type";
        case Section::directions: return "Direction";
        case Section::flags: return "Flag";
        case Section::other: return "Other";
    }
    return "";
}

FilterController::FilterController(Filter filterValue, std::shared_ptr<HostProvider> provider, Tool toolValue,
                                   Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped),
      toolSections{{Tool::history, {Section::hosts, Section::flags, Section::families, Section::statuses, Section::other}},
                   {Tool::websocket, {Section::hosts, Section::directions, Section::flags, Section::other}}},
      settings(settingsValue),
      searchController(std::make_shared<ui::SearchController>()),
      filter(std::move(filterValue)),
      hostProvider(std::move(provider)),
      tool(toolValue) {
    sortHosts();
    defineAction("reset:", [this](ui::Sender) { reset(); });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
    // A tap anywhere on the list ends the search's editing (the bar lives in the navigation bar, outside it).
    defineAction("tapped:", [this](ui::Sender) { searchController->searchBar().endEditing(false); });
}

FilterController::~FilterController() { ui::printDeinit("FilterController"); }

void FilterController::sortHosts() {
    sortedHosts = filter.hosts;
    std::stable_sort(sortedHosts.begin(), sortedHosts.end(),
                     [](const EnabledItem& a, const EnabledItem& b) { return localizedStandardLess(a.name, b.name); });
}

void FilterController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Filter");
    navigationItem().title = "Filter";
    preferredContentSize = {360, 800};
    showAllItem_ = ui::BarButtonItem::withTitle("Show All", ui::BarButtonItem::Style::plain, this, "reset:");
    navigationItem().setLeftBarButtonItem(showAllItem_);
    ui::ViewController* holder = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    if (holder->modalPresentationStyle != ui::ModalPresentationStyle::popover) {
        auto close = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:");
        close->accessibilityLabel = "Close";
        navigationItem().rightBarButtonItems = {close};
    }

    showPlainSearchField(navigationItem(), searchController, this, "Search from Messages");

    auto tap = std::make_shared<ui::TapGestureRecognizer>(this, "tapped:");
    tap->cancelsTouchesInView = false;
    view().addGestureRecognizer(tap);

    ui::TableView& table = tableView();
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<DetailCell>(detailCell);
    table.registerClass<SubtitleCell>(subtitleCell);
    table.registerClass<FlagsCell>(flagsCell);
    table.allowsSelectionDuringEditing = true;
    setEditing(true, false);
    searchController->searchBar().setText(filter.searchText.value_or(""));
    showAllItem_->isEnabled = !filter.isEmpty();
}

void FilterController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    ui::MainQueue::shared().asyncAfter(1.0, [weak = ui::Weak<FilterController>(this)] {
        if (!weak) return;
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene())
            requestReviewIfNeeded(weak->settings, *scene);
    });
}

void FilterController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    // A search still being typed is taken as the editor goes.
    searchController->searchBar().endEditing(true);
    if (dismissing) dismissing();
}

std::vector<std::shared_ptr<ui::KeyCommand>> FilterController::keyCommands() const { return closeKeyCommands(); }

std::optional<Section> FilterController::section(int index) const {
    auto found = toolSections.find(tool);
    if (found == toolSections.end() || index < 0 || index >= static_cast<int>(found->second.size())) return std::nullopt;
    return found->second[static_cast<std::size_t>(index)];
}

int FilterController::numberOfSectionsIn(ui::TableView&) {
    auto found = toolSections.find(tool);
    return found == toolSections.end() ? 0 : static_cast<int>(found->second.size());
}

int FilterController::numberOfRowsInSection(ui::TableView&, int index) {
    switch (section(index).value_or(Section::other)) {
        case Section::hosts: return static_cast<int>(sortedHosts.size()) + actionRows;
        case Section::statuses: return static_cast<int>(allStatuses.size());
        case Section::families: return static_cast<int>(allFamilies.size());
        case Section::directions: return 2;
        case Section::flags:
        case Section::other: return 1;
    }
    return 0;
}

std::optional<std::string> FilterController::titleForHeaderInSection(ui::TableView&, int index) {
    const auto found = section(index);
    return found ? std::optional<std::string>(std::string(tarn::title(*found))) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell> FilterController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const Section kind = section(indexPath.section).value_or(Section::other);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (kind == Section::flags) {
        auto cell = table.dequeueReusableCell<FlagsCell>(flagsCell, indexPath);
        cell->configure(filter.flags, true);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        ui::Weak<FilterController> weak(this);
        cell->updating = [weak](const std::set<Flag>& flags) {
            auto* self = weak.get();
            if (!self) return;
            self->filter.flags = flags;
            self->refreshAndReport();
        };
        return cell;
    }
    const std::string& identifier = kind == Section::statuses ? detailCell : kind == Section::families ? subtitleCell : defaultCell;
    auto cell = table.dequeueReusableCell(identifier, indexPath);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->setAccessoryView(nullptr);
    cell->accessibilityTraits = ui::AccessibilityTraits::none;
    ui::Label& text = *cell->textLabel();
    text.textColor = ui::Color::label();
    text.font = ui::Font::preferredFont(ui::TextStyle::body);
    if (auto* image = cell->imageView()) image->image.reset();
    switch (kind) {
        case Section::hosts:
            if (row < sortedHosts.size()) {
                text.setText(sortedHosts[row].name);
                text.font = hostFont();
            } else {
                text.setText(std::string(row == sortedHosts.size() ? selectHostTitle : addHostTitle));
            }
            break;
        case Section::statuses: {
            const Statuses statuses = allStatuses[row];
            text.setText(std::string(statusRows[row].title));
            text.textColor = color(statuses);
            cell->detailTextLabel()->setText(std::string(statusRows[row].detail));
            showMark(*cell, filter.statuses.contains(statuses));
            break;
        }
        case Section::families: {
            const Family family = allFamilies[row];
            text.setText(std::string(tarn::title(family)));
            cell->detailTextLabel()->setText(std::string(mimeTypesText(family)));
            cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
            showMark(*cell, filter.families.contains(family));
            break;
        }
        case Section::directions: {
            const Direction direction = row == 0 ? Direction::incoming : Direction::outgoing;
            text.setText(row == 0 ? "\u2190 Incoming" : "\u2192 Outgoing");
            text.textColor = row == 0 ? ui::Color::systemOrange() : ui::Color::systemCyan();
            showMark(*cell, filter.directions.contains(direction));
            break;
        }
        case Section::other: {
            text.setText("Unencrypted HTTP");
            showMark(*cell, filter.isHTTP);
            auto lock = std::make_shared<ui::ImageView>(ui::Image::systemName("lock.slash"));
            lock->contentMode = ui::ContentMode::center;
            lock->tintColor = ui::Color::systemRed();
            lock->accessibilityLabel = "Unencrypted";
            cell->setAccessoryView(lock);
            break;
        }
        case Section::flags: break;
    }
    return cell;
}

bool FilterController::canEditRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    return section(indexPath.section) == Section::hosts;
}

ui::TableViewCellEditingStyle FilterController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    if (section(indexPath.section) != Section::hosts) return ui::TableViewCellEditingStyle::none;
    return static_cast<std::size_t>(indexPath.row) < sortedHosts.size() ? ui::TableViewCellEditingStyle::remove
                                                                         : ui::TableViewCellEditingStyle::insert;
}

void FilterController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (section(indexPath.section) != Section::hosts) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (style == ui::TableViewCellEditingStyle::remove && row < sortedHosts.size()) deleteHost(sortedHosts[row].name);
    else if (style == ui::TableViewCellEditingStyle::insert) didSelectRowAt(table, indexPath);
}

void FilterController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto kind = section(indexPath.section);
    if (!kind) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (*kind) {
        case Section::hosts:
            if (row < sortedHosts.size()) showEditHostPrompt(sortedHosts[row].name);
            else if (row == sortedHosts.size()) pickHostsFromHistory();
            else showAddHostPrompt();
            return;
        case Section::flags: return;
        default: toggle(*kind, indexPath.row, table.cellForRowAt(indexPath));
    }
}

void FilterController::toggle(Section kind, int row, ui::TableViewCell* cell) {
    const auto index = static_cast<std::size_t>(row);
    bool isIn = false;
    switch (kind) {
        case Section::statuses:
            toggleMember(filter.statuses, allStatuses[index]);
            isIn = filter.statuses.contains(allStatuses[index]);
            break;
        case Section::families:
            toggleMember(filter.families, allFamilies[index]);
            isIn = filter.families.contains(allFamilies[index]);
            break;
        case Section::directions: {
            const Direction direction = row == 0 ? Direction::incoming : Direction::outgoing;
            toggleMember(filter.directions, direction);
            isIn = filter.directions.contains(direction);
            break;
        }
        case Section::other:
            filter.isHTTP = !filter.isHTTP;
            isIn = filter.isHTTP;
            break;
        default: return;
    }
    if (cell) showMark(*cell, isIn);
    refreshAndReport();
}

void FilterController::refreshAndReport() {
    if (showAllItem_) showAllItem_->isEnabled = !filter.isEmpty();
    if (updating) updating(filter);
}

void FilterController::showAddHostPrompt() {
    ui::Weak<FilterController> weak(this);
    showTextFieldAlert(*this, std::string(addHostTitle), std::nullopt, "", "Accepts wildcards * and ?",
                       ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr, [weak](std::string name) {
                           if (auto* self = weak.get()) self->addHost(name);
                       });
}

void FilterController::showEditHostPrompt(const std::string& name) {
    ui::Weak<FilterController> weak(this);
    showTextFieldAlert(*this, "Edit Host", std::nullopt, name, "Accepts wildcards * and ?",
                       ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr, [weak, name](std::string newName) {
                           if (auto* self = weak.get()) self->replaceHost(name, newName);
                       });
}

void FilterController::addHost(const std::string& name) {
    if (name.empty()) return;
    auto existing = std::find_if(filter.hosts.begin(), filter.hosts.end(), [&](const EnabledItem& item) { return item.name == name; });
    if (existing != filter.hosts.end()) {
        existing->isEnabled = true;
        sortHosts();
    } else {
        filter.hosts.push_back({name, true});
        sortHosts();
        const auto row = std::find_if(sortedHosts.begin(), sortedHosts.end(), [&](const EnabledItem& item) { return item.name == name; });
        if (isViewLoaded())
            tableView().insertRows({{0, static_cast<int>(row - sortedHosts.begin())}}, ui::TableViewRowAnimation::automatic);
    }
    refreshAndReport();
}

void FilterController::replaceHost(const std::string& name, const std::string& newName) {
    auto found = std::find_if(filter.hosts.begin(), filter.hosts.end(), [&](const EnabledItem& item) { return item.name == name; });
    if (found == filter.hosts.end() || newName.empty()) return;
    filter.hosts.erase(found);
    filter.hosts.push_back({newName, true});
    sortHosts();
    if (isViewLoaded()) tableView().reloadData();
    if (updating) updating(filter);
}

void FilterController::deleteHost(const std::string& name) {
    auto found = std::find_if(filter.hosts.begin(), filter.hosts.end(), [&](const EnabledItem& item) { return item.name == name; });
    if (found == filter.hosts.end()) return;
    filter.hosts.erase(found);
    auto row = std::find_if(sortedHosts.begin(), sortedHosts.end(), [&](const EnabledItem& item) { return item.name == name; });
    const int index = static_cast<int>(row - sortedHosts.begin());
    sortedHosts.erase(row);
    if (isViewLoaded()) tableView().deleteRows({{0, index}}, ui::TableViewRowAnimation::automatic);
    refreshAndReport();
}

void FilterController::pickHostsFromHistory() {
    if (!hostProvider) return;
    ui::Weak<FilterController> weak(this);
    hostProvider->hosts([weak](std::set<std::string> hosts) {
        auto* self = weak.get();
        if (!self) return;
        std::set<std::string> listed;
        for (const auto& item : self->filter.hosts) listed.insert(item.name);
        auto list = std::make_shared<SelectionController>(std::string(addHostTitle), std::nullopt, std::nullopt, hostFont(),
                                                          ui::KeyboardType::URL, "Add", std::move(hosts), std::move(listed),
                                                          std::set<std::string>{});
        list->selecting = [weak](const std::set<std::string>& names) {
            if (auto* filterEditor = weak.get()) filterEditor->addHosts(names);
        };
        self->present(std::make_shared<ui::NavigationController>(list), true);
    });
}

void FilterController::addHosts(const std::set<std::string>& names) {
    for (const auto& name : names) {
        const bool listed = std::any_of(filter.hosts.begin(), filter.hosts.end(), [&](const EnabledItem& item) { return item.name == name; });
        if (!listed) filter.hosts.push_back({name, true});
    }
    sortHosts();
    if (isViewLoaded()) tableView().reloadData();
    refreshAndReport();
}

void FilterController::searchBarTextDidEndEditing(ui::SearchBar& bar) {
    searchController->isActive = false;
    const std::string text = bar.text();
    filter.searchText = text.empty() ? std::nullopt : std::optional<std::string>(text);
    refreshAndReport();
}

void FilterController::reset() {
    std::vector<ui::IndexPath> hostRows, otherRows;
    for (int row = 0; row < static_cast<int>(sortedHosts.size()); ++row) hostRows.push_back({0, row});
    filter = Filter::defaultFilter();
    sortedHosts.clear();
    if (isViewLoaded()) {
        ui::TableView& table = tableView();
        for (int s = 1; s < table.numberOfSections(); ++s)
            for (int row = 0; row < table.numberOfRowsInSection(s); ++row) otherRows.push_back({s, row});
        table.performBatchUpdates([&] {
            table.deleteRows(hostRows, ui::TableViewRowAnimation::bottom);
            table.reloadRows(otherRows, ui::TableViewRowAnimation::none);
        });
    }
    searchController->searchBar().setText(filter.searchText.value_or(""));
    refreshAndReport();
}

}  // namespace tarn
