#include "App/Shell/LaunchFlows.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "App/Capture/Directories.h"
#include "App/Capture/LiveActivityManager.h"
#include "App/MacLinkScreens/PairingController.h"
#include "App/MacLinkScreens/ReceiverController.h"
#include "App/Settings/SettingsController.h"
#include "App/History/EntryOperations.h"
#include "App/Views/Alerts.h"
#include "App/Views/Announcements.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& directoryOverride() {
    static std::optional<fs::path> directory;
    return directory;
}

constexpr std::string_view stagingPrefix = "new-";

// Reserves a fresh package folder named "Project.tarn", so that every new project starts with that name:
// in the folder itself, or, when something is already there (left by an earlier attempt), in a private folder
// of its own. mkdir fails on anything already there, so nothing left behind is ever written into.
std::optional<fs::path> reservePackage(const fs::path& folder) {
    const fs::path plain = folder / "Project.tarn";
    if (::mkdir(plain.c_str(), 0700) == 0) return plain;
    if (errno != EEXIST) return std::nullopt;
    std::string staging = (folder / (std::string(stagingPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(staging.data())) return std::nullopt;
    const fs::path package = fs::path(staging) / "Project.tarn";
    if (::mkdir(package.c_str(), 0700) != 0) return std::nullopt;
    return package;
}

// Private folders whose package has been moved away; rmdir leaves any that still hold something.
void removeEmptyStagingFolders(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(stagingPrefix)) ::rmdir(entry.path().c_str());
    }
}

}  // namespace

std::optional<fs::path> newDocumentDirectory() {
    fs::path directory;
    try {
        directory = directoryOverride() ? *directoryOverride() : cachesDirectoryURL();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        fs::create_directories(directory, error);
        if (error) return std::nullopt;
        ::chmod(directory.c_str(), 0700);
    }
    return directory;
}

void setNewDocumentDirectory(std::optional<fs::path> directory) { directoryOverride() = std::move(directory); }

void createNewDocument(ui::ViewController& presenter, const documents::ImportHandler& importHandler) {
    const auto folder = newDocumentDirectory();
    if (!folder) {
        showAlert(presenter, "Error", "Cannot get cache directory URL.");
        importHandler(std::nullopt, documents::ImportMode::none);
        return;
    }
    removeEmptyStagingFolders(*folder);
    std::optional<std::string> failure;
    const auto target = reservePackage(*folder);
    if (!target) {
        failure = std::string("The new project could not be created in ") + folder->string() + ": " + std::strerror(errno) + ".";
    } else {
        try {
            Document::createEmpty(*target);
        } catch (const std::exception& error) {
            failure = error.what();
            std::error_code ignored;
            fs::remove_all(*target, ignored);
        }
    }
    if (failure) {
        showAlert(presenter, "Error", failure);
        importHandler(std::nullopt, documents::ImportMode::none);
        return;
    }
    importHandler(*target, documents::ImportMode::move);
}

void openProjectDocument(documents::DocumentBrowserViewController& browser, const fs::path& url,
                         ui::ViewController& presenter, std::string failure, Settings& settings,
                         std::function<void(std::shared_ptr<SplitController>)> opened) {
    auto transition = browser.transitionController(url);
    // Already opening (a second click while it reads): that open goes on.
    if (transition->loadingProgress) return;
    auto document = Document::make(url);
    transition->loadingProgress = std::make_shared<documents::Progress>();
    // Read and decoded off the main queue, and the history's rows sorted there too: the launch screen goes on
    // answering meanwhile.
    auto prepared = std::make_shared<std::shared_ptr<DocumentCapture::PreparedHistory>>();
    auto prepare = [prepared, filter = settings.filter(), sortOrders = settings.sortOrders()](const Project& project) {
        *prepared = DocumentCapture::prepareHistory(project, filter, sortOrders);
    };
    document->openInBackground([document, transition, screen = ui::Weak<ui::ViewController>(&presenter),
                                failure = std::move(failure), &settings, opened = std::move(opened),
                                prepared, url](std::optional<std::string> reason) {
        transition->loadingProgress = nullptr;
        // Why, as the capture command says it (a "cache" that is a link, the field that does not decode), goes to
        // standard error: a project that did not open has no console, and the alert says only that it failed.
        if (reason && !reason->empty())
            std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, url.c_str(), reason->c_str());
        ui::ViewController* presenting = screen.get();
        if (!presenting) return;
        if (reason) return showAlert(*presenting, "Error", failure);
        opened(std::make_shared<SplitController>(document, settings, std::move(*prepared)));
    }, prepare);
}

std::shared_ptr<ui::ViewController> makeSettingsScreen(Settings& settings) {
    auto tunnelManager = TunnelManager::make(settings, nullptr, false);
    return std::make_shared<ui::NavigationController>(std::make_shared<SettingsController>(tunnelManager, settings));
}

std::shared_ptr<ui::ViewController> makeSendToMacScreen(Settings& settings, std::function<void()> paired) {
    if (const auto receiver = settings.pairedReceiver()) {
        auto screen = std::make_shared<ReceiverController>(*receiver, settings);
        screen->isModalInPresentation = true;
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        navigation->isModalInPresentation = true;
        navigation->modalPresentationStyle = ui::ModalPresentationStyle::formSheet;
        return navigation;
    }
    auto pairing = std::make_shared<PairingController>(network::mdnsBrowserFactory(), settings);
    pairing->pairing = [&settings, paired = std::move(paired)](const Receiver& receiver) {
        settings.setPairedReceiver(receiver);
        if (paired) paired();
    };
    return std::make_shared<ui::NavigationController>(pairing);
}

void showPairingComplete(ui::ViewController& presenter) {
    showAlert(presenter, "Pairing Complete", "Select 'Send to Mac' to begin a sending network traffic.");
}

namespace {

// Whether a screen of the key window is on its way out (the install guide closing stops the proxy): the focus
// returns to the screen below once it has gone.
bool screenLeaving() {
    ui::Window* window = ui::Application::shared().keyWindow();
    if (!window) return false;
    for (ui::ViewController* screen = window->rootViewController(); screen; screen = screen->presentedViewController())
        if (screen->isBeingDismissed()) return true;
    return false;
}

// Said once nothing is leaving and the focus has landed: a screen reader reading the closing screen, or the
// control the focus returns to, would talk over it. A dismissal that never ends holds it at most a few seconds.
void announceWhenSettled(std::string text, int turnsLeft = 100) {
    if (screenLeaving() && turnsLeft > 0) {
        ui::MainQueue::shared().asyncAfter(0.05, [text = std::move(text), turnsLeft] { announceWhenSettled(text, turnsLeft - 1); });
        return;
    }
    if (turnsLeft == 100) return announce(text);
    // The screen has just gone: the focus returns on the page's next frame, before this is said.
    ui::MainQueue::shared().asyncAfter(0.1, [text = std::move(text)] { announce(text); });
}

}  // namespace

void followTunnelStatus(const ui::Notification& notification) {
    const auto status = notification.objectAs<TunnelManager::Status>();
    if (!status) return;
    // The proxy's state as its switch shows it, said when it changes (the status is posted again unchanged
    // whenever the configurations are loaded).
    static std::string said = statusTitle(std::nullopt);
    if (const std::string shown = statusTitle(switchStatus(*status)); shown != said) {
        said = shown;
        announceWhenSettled("Proxy " + shown);
    }
    auto& activities = LiveActivityManager::shared();
    if (status->isConnected()) {
        // One at a time; one whose end is under way no longer counts.
        if (!activities.runningActivities().empty()) return;
        const auto connected = status->installed->manager->connection()->connectedDate();
        try {
            activities.start(connected.value_or(foundation::Date::now()), status->installed->isReceiverEnabled);
        } catch (const activitykit::ActivityError&) {
            // The next status change tries again.
        }
        return;
    }
    // Marked as ending at once, so that a connection coming straight back starts an activity of its own.
    activities.endActivities(activities.currentActivities());
}

void ProjectBrowserDelegate::open(const foundation::URL& url) {
    if (!url.isFileURL()) return;
    // The screen that presents the alerts is the delegate itself: while it lives, so does this.
    ui::Weak<ui::ViewController> presenter(&alertPresenter());
    revealingBrowser().revealDocument(url.filePath(), true,
                                      [this, presenter](std::optional<std::filesystem::path> revealed, std::optional<std::string> error) {
                                          ui::ViewController* screen = presenter.get();
                                          if (!screen) return;
                                          if (revealed) openDocument(*revealed, true);
                                          else if (error) showAlert(*screen, "Error", *error);
                                      });
}

void ProjectBrowserDelegate::didPickDocuments(documents::DocumentBrowserViewController&, const std::vector<fs::path>& urls) {
    if (!urls.empty()) openDocument(urls.front(), true);
}

void ProjectBrowserDelegate::didImportDocument(documents::DocumentBrowserViewController&, const fs::path&,
                                               const fs::path& destination) {
    openDocument(destination, true);
}

void ProjectBrowserDelegate::failedToImportDocument(documents::DocumentBrowserViewController&, const fs::path&,
                                                    const std::optional<std::string>& error) {
    showAlert(alertPresenter(), "Failed to import document", error);
}

void OpenableProject::open(std::function<void(bool)> completion) {
    ui::mainActorTask([document = document_, completion = std::move(completion)] {
        bool opened = false;
        try {
            document->open();
            opened = true;
        } catch (const std::exception&) {
        }
        completion(opened);
    });
}

}  // namespace tarn
