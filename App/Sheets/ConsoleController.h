#pragma once
// The log console: the document's visible log items, newest first, with three level switches (error, info,
// debug) that the settings remember, a trash button and a close button. The presenter decides what a chosen
// item and the trash do (`selecting`, `deleting`) and hears when the console goes away (`dismissing`).
// Reloads from its own store on every "updatedLog".

#include <functional>
#include <memory>

#include "App/Capture/Actor.h"
#include "App/Capture/LogStore.h"
#include "App/Rules/Settings.h"
#include "Platform/Intl/Intl.h"
#include "Platform/UI/DiffableDataSource.h"

namespace tarn {

class ConsoleController : public ui::TableViewController {
public:
    struct Row {
        LogItem logItem;
        friend bool operator==(const Row& a, const Row& b) { return a.logItem.uuid == b.logItem.uuid; }
    };
    struct RowHash {
        std::size_t operator()(const Row& row) const { return std::hash<foundation::UUID>()(row.logItem.uuid); }
    };

    explicit ConsoleController(std::shared_ptr<Actor<LogStore>> logStore, Settings& settings = Settings::shared());
    ~ConsoleController() override;
    std::string kind() const override { return "ConsoleController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;

    Settings& settings;
    const std::shared_ptr<Actor<LogStore>> logStore;
    const std::shared_ptr<ui::Button> errorButton, infoButton, debugButton;
    std::function<void(const LogItem&)> selecting;
    std::function<void()> deleting;
    std::function<void()> dismissing;

    void errorAction() { toggle(LogLevel::error); }
    void infoAction() { toggle(LogLevel::info); }
    void debugAction() { toggle(LogLevel::debug); }
    // Reads the visible items from the store and shows them, newest first.
    void loadRows(bool animated);

private:
    using DataSource = ui::TableViewDiffableDataSource<int, Row, RowHash>;
    void toggle(LogLevel level);
    void configureButton(ui::Button& button, LogLevel level);
    std::shared_ptr<ui::TableViewCell> cell(ui::TableView& table, const ui::IndexPath& indexPath, const Row& row);

    std::shared_ptr<DataSource> dataSource_;
    intl::DateFormatter dateFormatter_ = intl::DateFormatter::withFormat("HH:mm:ss");
};

}  // namespace tarn
