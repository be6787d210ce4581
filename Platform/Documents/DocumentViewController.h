#pragma once
// A document view controller: without an open document it is the launch screen, the document browser (a
// child, so screens can present over it) under a title with a primary and a secondary launch action; with its
// own document, that document opens when the controller appears and `documentDidOpen` follows.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Documents/DocumentBrowserViewController.h"

namespace documents {

// What a document view controller opens: the app's document type implements it.
class OpenableDocument {
public:
    virtual ~OpenableDocument() = default;
    virtual const std::filesystem::path& fileURL() const = 0;
    virtual bool isOpen() const = 0;
    // Opens the document; the completion runs once, on the main queue, with whether it opened.
    virtual void open(std::function<void(bool success)> completion) = 0;
};

// The intent of a creation that no launch action names.
inline const std::string defaultCreationIntent = "default";

class DocumentViewController : public ui::ViewController {
public:
    explicit DocumentViewController(std::shared_ptr<OpenableDocument> document = nullptr);
    std::string kind() const override { return "DocumentViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Whether the launch screen shows follows its document's state, which the document holds: a renderer encodes
    // it again on each frame that marks anything, and its document opening here marks it.
    bool tracksChanges() const override { return true; }
    std::vector<const ui::Node*> childNodes() const override;
    void loadView() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<OpenableDocument>& document() const { return document_; }
    void setDocument(std::shared_ptr<OpenableDocument> document) {
        document_ = std::move(document);
        markChanged();
    }
    // After the controller's own document has opened.
    virtual void documentDidOpen() {}

    class LaunchOptions {
    public:
        std::string title;
        std::shared_ptr<ui::Action> primaryAction;
        std::shared_ptr<ui::Action> secondaryAction;
        // The view an opened document grows from.
        ui::Weak<ui::View> documentTargetView;
        const std::shared_ptr<DocumentBrowserViewController>& browserViewController() const { return browser_; }
        // The system's action that asks the browser for a new document with this intent, titled
        // "Create Document" until retitled.
        std::shared_ptr<ui::Action> createDocumentAction(const std::string& intent) const;

    private:
        friend class DocumentViewController;
        std::shared_ptr<DocumentBrowserViewController> browser_;
    };
    LaunchOptions& launchOptions() { return launchOptions_; }
    const LaunchOptions& launchOptions() const { return launchOptions_; }
    // Whether the launch screen shows: there is no open document.
    bool showsLaunchScreen() const { return !document_ || !document_->isOpen(); }

    // A tap on a launch action by its title; false when no shown action has it.
    bool userTapLaunchAction(const std::string& title);

private:
    std::shared_ptr<OpenableDocument> document_;
    LaunchOptions launchOptions_;
    bool isOpening_ = false;
};

}  // namespace documents
