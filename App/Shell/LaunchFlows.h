#pragma once
// The steps the two first screens share (the document browser before 18, the launch screen from 18 on):
// creating a new project, opening one, a failed import, the settings and Send to Mac screens, and keeping the
// recording live activity in step with the tunnel.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Capture/Document.h"
#include "App/Shell/SplitController.h"
#include "App/Capture/TunnelManager.h"
#include "App/Rules/Settings.h"
#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

// Where new projects are written before the browser moves them in: the app's caches directory, made (0700)
// when missing. Nothing when it cannot be found or made. `setNewDocumentDirectory` puts it elsewhere.
std::optional<std::filesystem::path> newDocumentDirectory();
void setNewDocumentDirectory(std::optional<std::filesystem::path> directory);

// Writes a new empty project "Project.tarn" into the caches directory, in a place not taken yet (never into
// what an earlier attempt left there), and hands it to the import handler to be moved in. A failure shows the
// OK alert "Error" from the presenter and brings in nothing.
void createNewDocument(ui::ViewController& presenter, const documents::ImportHandler& importHandler);

// Opens a project package while the browser shows it as loading, then hands its split screen (over the
// settings) to `opened` on the main queue. A document that does not open shows the OK alert "Error" with
// `failure` from the presenter instead (nothing once the presenter is gone), and the reason it did not open goes
// to standard error.
void openProjectDocument(documents::DocumentBrowserViewController& browser, const std::filesystem::path& url,
                         ui::ViewController& presenter, std::string failure, Settings& settings,
                         std::function<void(std::shared_ptr<SplitController>)> opened);

// The settings root on a tunnel manager of its own, in a navigation controller.
std::shared_ptr<ui::ViewController> makeSettingsScreen(Settings& settings);
// The paired Mac's screen (modal, form sheet), or the pairing screen whose success stores the new receiver
// and calls `paired`.
std::shared_ptr<ui::ViewController> makeSendToMacScreen(Settings& settings, std::function<void()> paired);
// What the presenter shows once a Mac is paired.
void showPairingComplete(ui::ViewController& presenter);

// The recording live activity follows the tunnel: a connected status starts one unless one is running; any
// other status, or none installed, ends them all.
void followTunnelStatus(const ui::Notification& notification);

// What the two first screens answer alike as the browser's delegate: a picked or imported document opens, a
// failed import shows its alert, and a document handed over by another app is revealed (imported when it lies
// elsewhere) and opened.
class ProjectBrowserDelegate : public documents::DocumentBrowserDelegate {
public:
    virtual void openDocument(const std::filesystem::path& url, bool animated) = 0;
    void open(const foundation::URL& url);

    void didPickDocuments(documents::DocumentBrowserViewController&, const std::vector<std::filesystem::path>& urls) override;
    void didImportDocument(documents::DocumentBrowserViewController&, const std::filesystem::path&,
                           const std::filesystem::path& destination) override;
    void failedToImportDocument(documents::DocumentBrowserViewController&, const std::filesystem::path&,
                                const std::optional<std::string>& error) override;

protected:
    // The screen that shows the alerts, and the browser that reveals documents.
    virtual ui::ViewController& alertPresenter() = 0;
    virtual documents::DocumentBrowserViewController& revealingBrowser() = 0;
};

// A project package that a document view controller opens as its own document.
class OpenableProject final : public documents::OpenableDocument {
public:
    explicit OpenableProject(std::shared_ptr<Document> document) : document_(std::move(document)) {}
    const std::filesystem::path& fileURL() const override { return document_->fileURL(); }
    bool isOpen() const override { return document_->isOpen(); }
    void open(std::function<void(bool)> completion) override;
    const std::shared_ptr<Document>& document() const { return document_; }

private:
    std::shared_ptr<Document> document_;
};

}  // namespace tarn
