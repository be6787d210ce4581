#include "Platform/Documents/DocumentViewController.h"

#include "Platform/UI/TextLayout.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Modality.h"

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

    // The launch band (the title and the launch actions) across the top, the browser below it; once the
    // document shows, its screens take the whole view.
    bool laysOutSubviewsItself() const override { return true; }
    void layoutSubviews() override {
        const ui::CGFloat band = bandHeight();
        for (const auto& subview : subviews()) {
            const auto& browserController = controller_.get() ? controller_->launchOptions().browserViewController() : nullptr;
            const bool browser = browserController && subview.get() == browserController->viewIfLoaded();
            subview->frame = browser ? ui::CGRect::make(0, band, frame.size.width, std::max<ui::CGFloat>(0, frame.size.height - band)) : bounds();
            subview->layoutSubviews();
        }
    }

    ui::CGFloat bandHeight() const {
        DocumentViewController* controller = controller_.get();
        if (!controller || !controller->showsLaunchScreen()) return 0;
        // Padding, the title in the large-title font and the row of actions, as the renderer draws them.
        const bool titled = !controller->launchOptions().title.empty();
        return 48 + (titled ? ui::lineHeight(ui::Font::preferredFont(ui::TextStyle::largeTitle)) + 16 : 0) + 41 + 24;
    }

    void encodeProperties(foundation::Object& p) const override {
        View::encodeProperties(p);
        p.set("launchBand", bandHeight());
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
        controller->markChanged();
        if (success) controller->documentDidOpen();
    });
}

bool DocumentViewController::userTapLaunchAction(const std::string& title) {
    // Behind an open document (or anything else presented over it) the launch screen takes no taps.
    if (!showsLaunchScreen() || (isViewLoaded() && !ui::acceptsUserInput(view()))) return false;
    for (const auto& action : {launchOptions_.primaryAction, launchOptions_.secondaryAction}) {
        if (action && action->title == title) {
            action->performWithSender(this);
            return true;
        }
    }
    return false;
}

}  // namespace documents
