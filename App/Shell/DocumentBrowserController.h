#pragma once
// The first screen before system version 18: the user's project documents, New Document, the settings (gear)
// and Send to Mac (wifi). A chosen or new document opens over it into its split screen. It keeps the recording
// live activity in step with the tunnel (from 17 on) and offers no key commands while it presents a screen.

#include <filesystem>
#include <memory>

#include "App/Rules/Settings.h"
#include "App/Shell/LaunchFlows.h"
#include "Platform/Documents/DocumentBrowserViewController.h"

namespace tarn {

class DocumentBrowserController : public documents::DocumentBrowserViewController, public ProjectBrowserDelegate {
public:
    explicit DocumentBrowserController(Settings& settings = Settings::shared());
    ~DocumentBrowserController() override;
    std::string kind() const override { return "DocumentBrowserController"; }
    void viewDidLoad() override;
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    Settings& settings;
    // The transition controller of the document shown last.
    std::shared_ptr<documents::DocumentBrowserTransitionController> shownTransitionController;

    void settingsAction();
    void receiverAction();
    void openDocument(const std::filesystem::path& url, bool animated) override;
    void didRequestDocumentCreation(documents::DocumentBrowserViewController&, documents::ImportHandler importHandler) override;

protected:
    ui::ViewController& alertPresenter() override { return *this; }
    documents::DocumentBrowserViewController& revealingBrowser() override { return *this; }
};

}  // namespace tarn
