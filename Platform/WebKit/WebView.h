#pragma once
// A web view as state: what it was asked to show (an HTML string with its base URL, or a URL), which
// navigations were asked of it and what its navigation delegate decided. It runs no script and fetches
// nothing; the renderer draws the HTML without scripts. Every navigation, the view's own loads included, goes
// through the navigation delegate first; without a delegate each is allowed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace webkit {

struct Preferences {
    bool isFraudulentWebsiteWarningEnabled = true;
    bool isTextInteractionEnabled = true;
    bool javaScriptCanOpenWindowsAutomatically = false;
};

enum class ContentMode { recommended, mobile, desktop };

struct WebpagePreferences {
    bool allowsContentJavaScript = true;
    ContentMode preferredContentMode = ContentMode::recommended;
};

// Copied by the web view when it is created; later changes to the original do not reach it.
struct WebViewConfiguration {
    Preferences preferences;
    WebpagePreferences defaultWebpagePreferences;
    bool allowsAirPlayForMediaPlayback = true;
    bool limitsNavigationsToAppBoundDomains = false;
};

enum class NavigationType { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };
enum class NavigationActionPolicy { cancel, allow };

struct NavigationAction {
    NavigationType navigationType = NavigationType::other;
    std::string url;  // "about:blank" for an HTML string without base URL
};

class WebView;

class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    // Decides whether a navigation goes ahead by calling the handler once, now or later.
    virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                                 std::function<void(NavigationActionPolicy)> decisionHandler) {
        (void)webView;
        (void)action;
        decisionHandler(NavigationActionPolicy::allow);
    }
};

// What the view shows.
struct Page {
    std::string url;
    std::optional<std::string> html;  // set for a loaded HTML string
    std::optional<std::string> baseURL;
    NavigationType arrivedBy = NavigationType::other;
    friend bool operator==(const Page&, const Page&) = default;
};

class WebView : public ui::View {
public:
    explicit WebView(ui::CGRect frame = {}, WebViewConfiguration configuration = {});
    std::string kind() const override { return "WebView"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What a renderer draws of it (the page shown) marks it as a navigation goes ahead.

    const WebViewConfiguration& configuration() const { return configuration_; }
    ui::WeakDelegate<NavigationDelegate> navigationDelegate;
    bool allowsBackForwardNavigationGestures = false;
    bool allowsLinkPreview = true;

    // Loads asked by the app: both are navigations of type other.
    void loadHTMLString(std::string html, std::optional<std::string> baseURL);
    void load(std::string url);
    void reload();
    bool canGoBack() const { return !backList_.empty(); }
    void goBack();

    // What it shows; none until a navigation has gone ahead.
    const std::optional<Page>& page() const { return page_; }
    struct NavigationRecord {
        NavigationAction action;
        NavigationActionPolicy policy;
    };
    // Every navigation asked of the view whose decision has come, in the order of the decisions.
    const std::vector<NavigationRecord>& navigations() const { return navigations_; }

    // What a user does inside the page. Each asks the delegate; an allowed one shows its target (a link or a
    // form's action as a URL page; back the page before; reload the same page). Back does nothing when there is
    // nothing to go back to.
    void userActivateLink(const std::string& url);
    void userSubmitForm(const std::string& url);
    void userReload();
    void userGoBack();

private:
    void navigate(NavigationAction action, Page target);

    WebViewConfiguration configuration_;
    std::optional<Page> page_;
    std::vector<Page> backList_;
    std::vector<NavigationRecord> navigations_;
};

}  // namespace webkit
