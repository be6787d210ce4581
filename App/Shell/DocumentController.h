#pragma once
// The first screen from system version 18 on: the document browser with the launch actions "New Document" and
// "Send to Mac" and a gear for the settings. What it presents (an open document, the settings, Send to Mac)
// grows from the launch browser. It keeps the recording live activity in step with the tunnel.

#include <filesystem>
#include <memory>

#include "App/Rules/Settings.h"
#include "App/Shell/LaunchFlows.h"
#include "Platform/Documents/DocumentViewController.h"

namespace tarn {

class DocumentController : public documents::DocumentViewController, public ProjectBrowserDelegate {
public:
    // The launch actions' creation intents.
    static constexpr std::string_view newDocumentIntent = "newDocument";
    static constexpr std::string_view sendToMacIntent = "sendToMac";

    explicit DocumentController(Settings& settings = Settings::shared());
    ~DocumentController() override;
    std::string kind() const override { return "DocumentController"; }
    void viewDidLoad() override;
    void documentDidOpen() override;

    Settings& settings;
    documents::DocumentBrowserViewController& launchBrowser() const { return *launchOptions().browserViewController(); }

    void openDocument(const std::filesystem::path& url, bool animated) override;
    void didRequestDocumentCreation(documents::DocumentBrowserViewController&, documents::ImportHandler importHandler) override;

protected:
    ui::ViewController& alertPresenter() override { return *this; }
    documents::DocumentBrowserViewController& revealingBrowser() override { return launchBrowser(); }

private:
    // The launch screen's way of presenting: the screen grows from the document target view.
    void presentOverBrowser(std::shared_ptr<ui::ViewController> controller);
    void showSettings();
};

}  // namespace tarn
