#include "Platform/Documents/DocumentViewController.h"

#include "Platform/UI/View.h"

namespace documents {

namespace {

// Lists what a user reads on the launch screen: the title and the launch actions above the browser.
class LaunchView : public ui::View {
public:
    explicit LaunchView(DocumentViewController* controller) : controller_(controller) {}
    std::string kind() const override { return "DocumentLaunchView"; }
    void collectTexts(std::vector<std::string>& texts) const override {
        if (DocumentViewController* controller = controller_.get(); controller && controller->showsLaunchScreen()) {
            const auto& options = controller->launchOptions();
            if (!options.title.empty()) texts.push_back(options.title);
            for (const auto& action : {options.primaryAction, options.secondaryAction})
                if (action) texts.push_back(action->title);
        }
        View::collectTexts(texts);
    }

private:
    ui::Weak<DocumentViewController> controller_;
};

}  // namespace

DocumentViewController::DocumentViewController(std::shared_ptr<OpenableDocument> document)
    : document_(std::move(document)) {
    launchOptions_.browser_ = std::make_shared<DocumentBrowserViewController>();
}

std::shared_ptr<ui::Action> DocumentViewController::LaunchOptions::createDocumentAction(const std::string& intent) const {
    return ui::Action::make("Create Document", std::nullopt,
                            [browser = ui::Weak<DocumentBrowserViewController>(browser_.get()), intent](ui::Action&) {
                                if (DocumentBrowserViewController* b = browser.get()) b->requestDocumentCreation(intent);
                            });
}

void DocumentViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("launchScreen", showsLaunchScreen());
    if (showsLaunchScreen()) p.set("launchTitle", launchOptions_.title);
    if (document_) p.set("document", document_->fileURL().string());
}

std::vector<const ui::Node*> DocumentViewController::childNodes() const {
    auto nodes = ViewController::childNodes();
    ui::appendNode(nodes, launchOptions_.primaryAction.get());
    ui::appendNode(nodes, launchOptions_.secondaryAction.get());
    return nodes;
}

void DocumentViewController::loadView() {
    auto view = std::make_shared<LaunchView>(this);
    addChild(launchOptions_.browser_);
    view->addSubview(launchOptions_.browser_->viewShared());
    launchOptions_.browser_->didMoveToParent(this);
    setView(view);
}

void DocumentViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!document_ || document_->isOpen() || isOpening_) return;
    isOpening_ = true;
    document_->open([self = ui::Weak<DocumentViewController>(this)](bool success) {
        DocumentViewController* controller = self.get();
        if (!controller) return;
        controller->isOpening_ = false;
        if (success) controller->documentDidOpen();
    });
}

bool DocumentViewController::userTapLaunchAction(const std::string& title) {
    if (!showsLaunchScreen()) return false;
    for (const auto& action : {launchOptions_.primaryAction, launchOptions_.secondaryAction}) {
        if (action && action->title == title) {
            action->performWithSender(this);
            return true;
        }
    }
    return false;
}

}  // namespace documents
