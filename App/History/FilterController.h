#pragma once
// The filter editor of a history list: host patterns (typed, or picked from the hosts the store has seen),
// status classes, content families or directions, flags, unencrypted traffic only, and a search text. Every
// change hands the whole filter to `updating` at once; the editor stores nothing itself. "Show All" puts the
// default filter back.
//
// The sections follow the tool: the HTTP history's filter has no directions, the WebSocket history's no
// statuses or families. Host rows are resolved by name when a prompt or the selection list comes back, never
// by a row position taken before.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/History/HostProvider.h"
#include "App/Rules/Filter.h"
#include "App/Rules/Settings.h"
#include "App/Views/Tool.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class FilterController : public ui::TableViewController, public ui::SearchBarDelegate {
public:
    enum class Section { hosts, statuses, families, directions, flags, other };

    FilterController(Filter filter, std::shared_ptr<HostProvider> hostProvider, Tool tool,
                     Settings& settings = Settings::shared());
    ~FilterController() override;
    std::string kind() const override { return "FilterController"; }

    const std::map<Tool, std::vector<Section>> toolSections;
    Settings& settings;
    const std::shared_ptr<ui::SearchController> searchController;
    Filter filter;
    const std::shared_ptr<HostProvider> hostProvider;
    const Tool tool;
    // The filter's hosts by name, in the order a file browser uses.
    std::vector<EnabledItem> sortedHosts;
    std::function<void(const Filter&)> updating;
    std::function<void()> dismissing;
    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string subtitleCell = "subtitle";
    const std::string flagsCell = "flags";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    void addHost(const std::string& name);
    void replaceHost(const std::string& name, const std::string& newName);
    void deleteHost(const std::string& name);
    void addHosts(const std::set<std::string>& names);
    void pickHostsFromHistory();
    void reset();

    int numberOfSectionsIn(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    bool canEditRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    void searchBarTextDidEndEditing(ui::SearchBar&) override;

private:
    std::optional<Section> section(int index) const;
    void sortHosts();
    // "Show All" is enabled exactly while the filter is not empty; then the owner hears of the whole filter.
    void refreshAndReport();
    void showAddHostPrompt();
    void showEditHostPrompt(const std::string& name);
    void toggle(Section section, int row, ui::TableViewCell* cell);
    std::shared_ptr<ui::BarButtonItem> showAllItem_;
};

std::string_view title(FilterController::Section section);

}  // namespace tarn
