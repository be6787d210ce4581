#include "App/Settings/SystemPages.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "App/Capture/Notifications.h"
#include "App/Rewrites/RowLooks.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Window.h"

extern char** environ;

namespace tarn {

namespace {

constexpr const char* defaultCell = "cell";
constexpr const char* detailCell = "detail";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string optionList(const std::set<un::AuthorizationOption>& options) {
    std::vector<std::string> names;
    if (options.contains(un::AuthorizationOption::alert)) names.emplace_back("alerts");
    if (options.contains(un::AuthorizationOption::sound)) names.emplace_back("sounds");
    if (options.contains(un::AuthorizationOption::badge)) names.emplace_back("badges");
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

std::shared_ptr<ui::ViewController> makeSystemSettingsPage(const std::string& url, Settings& settings) {
    if (url == ui::Application::openSettingsURLString) return std::make_shared<DocumentStorageController>(settings);
    if (url == ui::Application::openNotificationSettingsURLString) return std::make_shared<NotificationSettingsController>(settings);
    return nullptr;
}

// Document Storage

DocumentStorageController::DocumentStorageController(Settings& settings) : SettingsTableController(settings) {}

DocumentStorageController::~DocumentStorageController() { ui::printDeinit("DocumentStorageController"); }

void DocumentStorageController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("Document Storage");
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    // The folder's path wraps: its row is as tall as its text.
    tableView().rowHeight = ui::TableView::automaticDimension;
}

std::filesystem::path DocumentStorageController::folder() const {
    std::error_code ignored;
    return std::filesystem::absolute(documents::userDocumentsDirectory(), ignored).lexically_normal();
}

std::optional<std::string> DocumentStorageController::cannotOpen() const {
    std::error_code error;
    if (!std::filesystem::is_directory(folder(), error)) return "The folder does not exist yet: it is made with the first document.";
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return "This session has no desktop to open the folder on (neither DISPLAY nor WAYLAND_DISPLAY is set).";
    return std::nullopt;
}

std::optional<std::string> DocumentStorageController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == 0) return "Documents Folder";
    return std::nullopt;
}

std::optional<std::string> DocumentStorageController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 0) return "Tarnwick keeps its documents in this folder; the document browser lists them.";
    if (outcome_) return outcome_;
    if (auto why = cannotOpen()) return why;
    return "Opens the folder in the desktop's file manager.";
}

std::shared_ptr<ui::TableViewCell> DocumentStorageController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    ui::Label& label = *cell->textLabel();
    label.font = ui::Font::preferredFont(ui::TextStyle::body);
    label.textAlignment = ui::TextAlignment::left;
    cell->imageView()->image.reset();
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    cell->setAccessoryView(nullptr);
    if (indexPath.section == 0) {
        label.setText(folder().string());
        label.textColor = ui::Color::label();
        label.numberOfLines = 0;
        label.lineBreakMode = ui::LineBreakMode::byCharWrapping;
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        return cell;
    }
    const bool available = !cannotOpen() && !opening_;
    label.setText("Open in File Manager");
    label.numberOfLines = 1;
    label.lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    label.textColor = available ? ui::Color::link() : ui::Color::tertiaryLabel();
    cell->selectionStyle = available ? ui::TableViewCellSelectionStyle::standard : ui::TableViewCellSelectionStyle::none;
    return cell;
}

void DocumentStorageController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 1) openFolder();
}

void DocumentStorageController::openFolder() {
    if (opening_ || cannotOpen()) return;
    // One argument, a file URL: it cannot read as an option, and no shell sees it.
    std::string program = "xdg-open";
    std::string argument = foundation::URL::fileURL(folder()).absoluteString();
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return finishOpening(error == ENOENT ? "The folder could not be opened: xdg-open is not installed."
                                             : "The folder could not be opened: " + std::string(std::strerror(error)) + ".");
    }
    opening_ = true;
    outcome_ = "Opening the folder…";
    if (isViewLoaded()) tableView().reloadData();
    std::thread([pid, weak = ui::Weak<DocumentStorageController>(this)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        std::string outcome = WIFEXITED(status) && WEXITSTATUS(status) == 0
                                  ? "Opened in the file manager."
                                  : "The file manager did not open the folder (xdg-open ended with status " +
                                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ").";
        dispatch::asyncOnMain([weak, outcome = std::move(outcome)] {
            if (DocumentStorageController* self = weak.get()) self->finishOpening(outcome);
        });
    }).detach();
}

void DocumentStorageController::finishOpening(std::string outcome) {
    opening_ = false;
    outcome_ = std::move(outcome);
    if (isViewLoaded()) tableView().reloadData();
}

// Notification Settings

NotificationSettingsController::NotificationSettingsController(Settings& settings) : SettingsTableController(settings) {
    defineAction("allowNotifications:", [this](ui::Sender sender) {
        const ui::Switch* toggle = sendingSwitch(sender);
        if (!toggle) return;
        Notifications::shared()->notificationCenter().userChangeAuthorization(toggle->isOn());
        if (isViewLoaded()) tableView().reloadData();
    });
}

NotificationSettingsController::~NotificationSettingsController() { ui::printDeinit("NotificationSettingsController"); }

void NotificationSettingsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("Notification Settings");
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
}

void NotificationSettingsController::viewWillAppear(bool animated) {
    SettingsTableController::viewWillAppear(animated);
    tableView().reloadData();
}

std::optional<std::string> NotificationSettingsController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == 1) return "What Tarnwick May Use";
    return std::nullopt;
}

std::optional<std::string> NotificationSettingsController::titleForFooterInSection(ui::TableView&, int section) {
    if (section != 0) return std::nullopt;
    const un::NotificationSettings state = Notifications::shared()->notificationCenter().notificationSettings();
    if (state.pendingPrompt) {
        return "Tarnwick asks to send notifications (" + optionList(*state.pendingPrompt) + "). Allow or refuse it with the switch.";
    }
    switch (state.authorizationStatus) {
        case un::AuthorizationStatus::notDetermined: return "Tarnwick has not asked to send notifications yet.";
        case un::AuthorizationStatus::authorized: return "Tarnwick may send notifications.";
        case un::AuthorizationStatus::denied: return "Tarnwick may not send notifications.";
    }
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> NotificationSettingsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const un::NotificationSettings state = Notifications::shared()->notificationCenter().notificationSettings();
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        cell->imageView()->image.reset();
        cell->accessoryType = ui::TableViewCellAccessoryType::none;
        configureSwitchRow(*cell, "Allow Notifications", state.authorizationStatus == un::AuthorizationStatus::authorized, this,
                           "allowNotifications:");
        return cell;
    }
    static const std::pair<const char*, un::AuthorizationOption> options[] = {
        {"Alerts", un::AuthorizationOption::alert}, {"Sounds", un::AuthorizationOption::sound}, {"Badges", un::AuthorizationOption::badge}};
    const auto& [title, option] = options[std::clamp(indexPath.row, 0, 2)];
    auto cell = table.dequeueReusableCell(detailCell, indexPath);
    cell->textLabel()->setText(title);
    cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell->textLabel()->textColor = ui::Color::label();
    cell->detailTextLabel()->setText(state.allowedOptions.contains(option) ? "On" : "Off");
    cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
    return cell;
}

}  // namespace tarn
