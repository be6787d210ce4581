#include "Platform/WebKit/WebView.h"

namespace webkit {

WebView::WebView(ui::CGRect frame, WebViewConfiguration configuration)
    : View(frame), configuration_(std::move(configuration)) {}

void WebView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (page_) {
        p.set("url", page_->url);
        if (page_->html) p.set("html", *page_->html);
        if (page_->baseURL) p.set("baseURL", *page_->baseURL);
    }
    p.set("canGoBack", canGoBack());
    p.set("backForwardNavigationGestures", allowsBackForwardNavigationGestures);
    p.set("linkPreview", allowsLinkPreview);
    p.set("textInteraction", configuration_.preferences.isTextInteractionEnabled);
}

void WebView::navigate(NavigationAction action, Page target) {
    auto decide = [self = ui::Weak<WebView>(this), action, target](NavigationActionPolicy policy) mutable {
        WebView* view = self.get();
        if (!view) return;
        view->navigations_.push_back({action, policy});
        if (policy != NavigationActionPolicy::allow) return;
        // The page shown, and whether there is one to go back to, are what a renderer draws.
        view->markChanged();
        if (action.navigationType == NavigationType::backForward) {
            if (view->backList_.empty()) return;
            view->backList_.pop_back();
        } else if (view->page_ && action.navigationType != NavigationType::reload &&
                   action.navigationType != NavigationType::formResubmitted) {
            view->backList_.push_back(*view->page_);
        }
        view->page_ = std::move(target);
    };
    auto decided = std::make_shared<bool>(false);
    std::function<void(NavigationActionPolicy)> once = [decided, decide](NavigationActionPolicy policy) mutable {
        if (*decided) return;
        *decided = true;
        decide(policy);
    };
    if (NavigationDelegate* delegate = navigationDelegate.get()) delegate->decidePolicyForNavigationAction(*this, action, once);
    else once(NavigationActionPolicy::allow);
}

void WebView::loadHTMLString(std::string html, std::optional<std::string> baseURL) {
    Page page{baseURL.value_or("about:blank"), std::move(html), baseURL, NavigationType::other};
    NavigationAction action{NavigationType::other, page.url};
    navigate(std::move(action), std::move(page));
}

void WebView::load(std::string url) { navigate({NavigationType::other, url}, Page{url, {}, {}, NavigationType::other}); }

void WebView::reload() {
    if (!page_) return;
    // Reloading the result of a form sends the form again.
    const NavigationType type =
        page_->arrivedBy == NavigationType::formSubmitted ? NavigationType::formResubmitted : NavigationType::reload;
    navigate({type, page_->url}, *page_);
}

void WebView::goBack() {
    if (backList_.empty()) return;
    Page previous = backList_.back();
    previous.arrivedBy = NavigationType::backForward;
    NavigationAction action{NavigationType::backForward, previous.url};
    navigate(std::move(action), std::move(previous));
}

void WebView::userActivateLink(const std::string& url) {
    navigate({NavigationType::linkActivated, url}, Page{url, {}, {}, NavigationType::linkActivated});
}

void WebView::userSubmitForm(const std::string& url) {
    navigate({NavigationType::formSubmitted, url}, Page{url, {}, {}, NavigationType::formSubmitted});
}

void WebView::userReload() { reload(); }

void WebView::userGoBack() { goBack(); }

}  // namespace webkit
