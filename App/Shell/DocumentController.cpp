#include "App/Shell/DocumentController.h"

#include "App/Shell/LaunchFlows.h"

namespace tarn {

DocumentController::DocumentController(Settings& settingsValue) : settings(settingsValue) {}

DocumentController::~DocumentController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("DocumentController");
}

void DocumentController::viewDidLoad() {
    documents::DocumentViewController::viewDidLoad();
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedProxyStatus),
                                                        [](const ui::Notification& n) { followTunnelStatus(n); });
    auto& options = launchOptions();
    options.title = "";
    documents::DocumentBrowserViewController& browser = launchBrowser();
    browser.delegate = this;
    browser.allowsDocumentCreation = false;
    browser.localizedCreateDocumentActionTitle = "New Document";
    browser.allowsPickingMultipleItems = false;
    browser.shouldShowFileExtensions = false;
    browser.browserUserInterfaceStyle = documents::BrowserUserInterfaceStyle::white;
    auto gear = ui::BarButtonItem::withPrimaryAction(
        ui::Action::make("Settings", ui::Image::systemName("gear"), [weak = ui::Weak<DocumentController>(this)](ui::Action&) {
            if (DocumentController* self = weak.get()) self->showSettings();
        }));
    browser.additionalLeadingNavigationBarButtonItems = {gear};
    options.primaryAction = options.createDocumentAction(std::string(newDocumentIntent));
    options.primaryAction->title = "New Document";
    options.secondaryAction = options.createDocumentAction(std::string(sendToMacIntent));
    options.secondaryAction->title = "Send to Mac";
}

void DocumentController::presentOverBrowser(std::shared_ptr<ui::ViewController> controller) {
    launchOptions().documentTargetView = &controller->view();
    launchBrowser().present(std::move(controller), true);
}

void DocumentController::showSettings() { presentOverBrowser(makeSettingsScreen(settings)); }

void DocumentController::didRequestDocumentCreation(documents::DocumentBrowserViewController& browser,
                                                    documents::ImportHandler importHandler) {
    const auto intent = browser.activeDocumentCreationIntent;
    if (intent == newDocumentIntent) {
        createNewDocument(*this, importHandler);
        return;
    }
    if (intent == sendToMacIntent) {
        presentOverBrowser(makeSendToMacScreen(settings, [weak = ui::Weak<DocumentController>(this)] {
            if (DocumentController* self = weak.get()) showPairingComplete(*self);
        }));
    }
    importHandler(std::nullopt, documents::ImportMode::none);
}

void DocumentController::openDocument(const std::filesystem::path& url, bool animated) {
    openProjectDocument(launchBrowser(), url, *this, "There was an error opening the project.", settings,
                        [this, animated](std::shared_ptr<SplitController> split) {
                            split->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
                            split->isModalInPresentation = true;
                            launchBrowser().present(split, animated);
                        });
}

void DocumentController::documentDidOpen() {
    documents::DocumentViewController::documentDidOpen();
    auto project = std::dynamic_pointer_cast<OpenableProject>(document());
    if (!project) return;
    auto split = std::make_shared<SplitController>(project->document(), settings);
    split->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
    presentOverBrowser(split);
}

}  // namespace tarn
