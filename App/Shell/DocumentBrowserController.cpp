#include "App/Shell/DocumentBrowserController.h"

#include "App/Shell/LaunchFlows.h"
#include "Platform/UI/Window.h"

namespace tarn {

DocumentBrowserController::DocumentBrowserController(Settings& settingsValue) : settings(settingsValue) {
    defineAction("settingsAction", [this](ui::Sender) { settingsAction(); });
    defineAction("receiverAction", [this](ui::Sender) { receiverAction(); });
}

DocumentBrowserController::~DocumentBrowserController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("DocumentBrowserController");
}

void DocumentBrowserController::viewDidLoad() {
    documents::DocumentBrowserViewController::viewDidLoad();
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedProxyStatus), [](const ui::Notification& n) {
        if (ui::Device::current().isAtLeast(17)) followTunnelStatus(n);
    });
    delegate = this;
    allowsDocumentCreation = true;
    allowsPickingMultipleItems = false;
    shouldShowFileExtensions = false;
    browserUserInterfaceStyle = documents::BrowserUserInterfaceStyle::white;
    localizedCreateDocumentActionTitle = "New Document";
    auto gear = ui::BarButtonItem::withImage(ui::Image::systemName("gear"), ui::BarButtonItem::Style::plain, this, "settingsAction");
    gear->accessibilityLabel = "Settings";
    auto wifi = ui::BarButtonItem::withImage(ui::Image::systemName("wifi"), ui::BarButtonItem::Style::plain, this, "receiverAction");
    wifi->accessibilityLabel = "Send to Mac";
    additionalLeadingNavigationBarButtonItems = {gear, wifi};
}

std::vector<std::shared_ptr<ui::KeyCommand>> DocumentBrowserController::keyCommands() const {
    if (presentedViewController()) return {};
    return documents::DocumentBrowserViewController::keyCommands();
}

void DocumentBrowserController::settingsAction() { present(makeSettingsScreen(settings), true); }

void DocumentBrowserController::receiverAction() {
    present(makeSendToMacScreen(settings,
                                [weak = ui::Weak<DocumentBrowserController>(this)] {
                                    if (DocumentBrowserController* self = weak.get()) showPairingComplete(*self);
                                }),
            true);
}

void DocumentBrowserController::openDocument(const std::filesystem::path& url, bool animated) {
    openProjectDocument(*this, url, *this, "There was an error opening the document.", settings,
                        [this, url, animated](std::shared_ptr<SplitController> split) {
                            split->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
                            shownTransitionController = transitionController(url);
                            shownTransitionController->targetView = &split->view();
                            present(split, animated);
                        });
}

void DocumentBrowserController::didRequestDocumentCreation(documents::DocumentBrowserViewController&,
                                                           documents::ImportHandler importHandler) {
    createNewDocument(*this, importHandler);
}

}  // namespace tarn
