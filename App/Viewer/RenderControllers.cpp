#include "App/Viewer/RenderControllers.h"

#include "App/Viewer/TextFormatting.h"
#include "Platform/Dispatch/Dispatch.h"

namespace tarn {

namespace {

// One queue for the process: image decoding is short work that should not wait on the main queue.
dispatch::SerialQueue& decodingQueue() {
    static dispatch::SerialQueue queue;
    return queue;
}

template <class Controller, class Work>
void onMain(Controller* controller, Work work) {
    dispatch::asyncOnMain([weak = ui::Weak<Controller>(controller), work = std::move(work)]() mutable {
        if (auto* self = weak.get()) work(*self);
    });
}

}  // namespace

void BitmapImageView::encodeProperties(foundation::Object& p) const {
    ui::ImageView::encodeProperties(p);
    if (!bitmap) return;
    p.set("bitmap", foundation::Object{{"width", static_cast<std::int64_t>(bitmap->width)},
                                       {"height", static_cast<std::int64_t>(bitmap->height)},
                                       {"bytes", bitmap->bytes}});
}

ImageController::ImageController() : imageView(std::make_shared<BitmapImageView>()) {}

ImageController::~ImageController() { ui::printDeinit("ImageController"); }

void ImageController::loadView() {
    ui::ViewController::loadView();
    ui::View& root = view();
    root.backgroundColor = ui::Color::systemBackground();
    imageView->contentMode = ui::ContentMode::scaleAspectFit;
    imageView->backgroundColor = ui::Color::systemBackground();
    imageView->isUserInteractionEnabled = true;
    imageView->addInteraction(std::make_shared<ui::DragInteraction>(this));
    imageView->setContentCompressionResistancePriority(ui::layoutPriorityDefaultLow, ui::LayoutAxis::horizontal);
    imageView->setContentCompressionResistancePriority(ui::layoutPriorityDefaultLow, ui::LayoutAxis::vertical);
    imageView->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(imageView);
    ui::LayoutConstraint::activate({
        imageView->centerXAnchor().constraint(root.layoutMarginsGuide().centerXAnchor()),
        imageView->centerYAnchor().constraint(root.layoutMarginsGuide().centerYAnchor()),
    });
}

void ImageController::showImageAsync(std::optional<foundation::Data> bytes) {
    onMain(this, [bytes = std::move(bytes)](ImageController& self) mutable { self.showImage(std::move(bytes)); });
}

void ImageController::showImage(std::optional<foundation::Data> bytes) {
    if (!bytes) return;
    const std::uint64_t decoding = ++decoding_;
    decodingQueue().async([weak = ui::Weak<ImageController>(this), decoding, bytes = std::move(*bytes)]() mutable {
        std::optional<BitmapImageView::Bitmap> bitmap;
        if (auto image = graphics::Image::decode(bytes))
            bitmap = BitmapImageView::Bitmap{std::move(bytes), image->width(), image->height()};
        dispatch::asyncOnMain([weak, decoding, bitmap = std::move(bitmap)]() mutable {
            auto* self = weak.get();
            if (self && self->decoding_ == decoding) {
                self->imageView->bitmap = std::move(bitmap);
                self->imageView->markChanged();
            }
        });
    });
}

void ImageController::waitForDecoding() { decodingQueue().sync(); }

void ImageController::clearImage() {
    ++decoding_;
    imageView->bitmap.reset();
    imageView->markChanged();
}

std::vector<ui::DragItem> ImageController::itemsForBeginningSession(ui::DragInteraction&, const ui::DragSession&) {
    if (!imageView->bitmap) return {};
    return {ui::DragItem{imageView->bitmap->bytes, "public.image", true}};
}

WebController::WebController()
    : webView(std::make_shared<webkit::WebView>(ui::CGRect{}, makeConfiguration())) {}

WebController::~WebController() { ui::printDeinit("WebController"); }

webkit::WebViewConfiguration WebController::makeConfiguration() {
    webkit::WebViewConfiguration configuration;
    configuration.preferences.isFraudulentWebsiteWarningEnabled = false;
    configuration.preferences.isTextInteractionEnabled = true;
    configuration.preferences.javaScriptCanOpenWindowsAutomatically = false;
    // Captured pages are shown, never run.
    configuration.defaultWebpagePreferences.allowsContentJavaScript = false;
    configuration.defaultWebpagePreferences.preferredContentMode = webkit::ContentMode::mobile;
    configuration.allowsAirPlayForMediaPlayback = false;
    configuration.limitsNavigationsToAppBoundDomains = false;
    return configuration;
}

void WebController::loadView() {
    webView->allowsBackForwardNavigationGestures = false;
    webView->allowsLinkPreview = false;
    webView->navigationDelegate = this;
    setView(webView);
}

void WebController::showHTMLAsync(std::optional<foundation::Data> bytes) {
    onMain(this, [bytes = std::move(bytes)](WebController& self) mutable { self.showHTML(std::move(bytes)); });
}

void WebController::showHTML(std::optional<foundation::Data> bytes) {
    if (!bytes) return;
    auto html = decodeUTF8Strict({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    if (!html) return;
    loadOwnPage(std::move(*html));
}

void WebController::clearPage() { loadOwnPage(std::string()); }

void WebController::loadOwnPage(std::string html) {
    loadViewIfNeeded();
    isLoadingOwnPage_ = true;
    webView->loadHTMLString(std::move(html), std::nullopt);
    isLoadingOwnPage_ = false;
}

void WebController::decidePolicyForNavigationAction(webkit::WebView&, const webkit::NavigationAction& action,
                                                    std::function<void(webkit::NavigationActionPolicy)> decisionHandler) {
    // Only the load this controller starts itself; a navigation the page asks for, even one of type other (a
    // redirect), would fetch.
    const bool isOwnPage = isLoadingOwnPage_ && action.navigationType == webkit::NavigationType::other;
    decisionHandler(isOwnPage ? webkit::NavigationActionPolicy::allow : webkit::NavigationActionPolicy::cancel);
}

void FontSampleLabel::encodeProperties(foundation::Object& p) const {
    ui::Label::encodeProperties(p);
    if (face) p.set("fontData", face->data());
}

FontController::FontController() : label(std::make_shared<FontSampleLabel>()) {}

FontController::~FontController() { ui::printDeinit("FontController"); }

void FontController::loadView() {
    ui::ViewController::loadView();
    ui::View& root = view();
    for (auto axis : {ui::LayoutAxis::horizontal, ui::LayoutAxis::vertical}) {
        label->setContentCompressionResistancePriority(ui::layoutPriorityDefaultLow, axis);
        label->setContentHuggingPriority(ui::layoutPriorityRequired, axis);
    }
    label->textAlignment = ui::TextAlignment::center;
    label->numberOfLines = 0;
    label->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(label);
    ui::LayoutConstraint::activate({
        label->leadingAnchor().constraint(root.readableContentGuide().leadingAnchor()),
        label->trailingAnchor().constraint(root.readableContentGuide().trailingAnchor()),
        label->centerYAnchor().constraint(root.centerYAnchor()),
    });
}

void FontController::showFontAsync(std::optional<foundation::Data> bytes) {
    onMain(this, [bytes = std::move(bytes)](FontController& self) mutable { self.showFont(std::move(bytes)); });
}

void FontController::showFont(std::optional<foundation::Data> bytes) {
    auto face = bytes ? graphics::FontFace::fromData(std::move(*bytes)) : std::nullopt;
    if (!face) {
        showFailure();
        return;
    }
    label->face = std::move(face);
    label->markChanged();
    label->font = ui::Font::named(label->face->familyName(), 24);
    label->textColor = ui::Color::label();
    label->setText(std::string(sampleText));
}

void FontController::showFailure() {
    label->face.reset();
    label->markChanged();
    label->font = ui::Font::preferredFont(ui::TextStyle::body);
    label->textColor = ui::Color::tertiaryLabel();
    label->setText("Cannot decode font");
}

}  // namespace tarn
