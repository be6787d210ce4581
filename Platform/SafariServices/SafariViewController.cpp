#include "Platform/SafariServices/SafariViewController.h"

#include <cctype>
#include <stdexcept>

#include "Platform/UI/View.h"

namespace safari {

namespace {

bool isWebScheme(const foundation::URL& url) {
    const auto& scheme = url.scheme();
    if (!scheme) return false;
    std::string lower = *scheme;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "http" || lower == "https";
}

}  // namespace

SafariViewController::SafariViewController(foundation::URL url) : url_(std::move(url)) {
    if (!isWebScheme(url_))
        throw std::invalid_argument("The in-app browser opens only http and https addresses: " + url_.absoluteString());
}

void SafariViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("url", url_.absoluteString());
}

void SafariViewController::loadView() {
    auto view = std::make_shared<ui::View>();
    view->backgroundColor = ui::Color::systemBackground();
    auto done = ui::Button::make(ui::ButtonType::system,
                                 ui::Action::make("Done", std::nullopt, [self = ui::Weak<SafariViewController>(this)](ui::Action&) {
                                     if (auto* controller = self.get()) controller->userTapDone();
                                 }));
    auto address = std::make_shared<ui::Label>();
    address->setText(url_.absoluteString());
    address->textColor = ui::Color::secondaryLabel();
    view->addSubview(done);
    view->addSubview(address);
    setView(view);
}

void SafariViewController::userTapDone() {
    dismiss(true, [self = ui::Weak<SafariViewController>(this)] {
        SafariViewController* controller = self.get();
        if (!controller) return;
        if (SafariViewControllerDelegate* delegate = controller->delegate.get()) delegate->safariViewControllerDidFinish(*controller);
    });
}

}  // namespace safari
