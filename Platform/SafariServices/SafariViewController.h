#pragma once
// The in-app browser for one web address: it shows the address with a "Done" button and fetches nothing.
// "Done" dismisses it (animated); its delegate hears of it once the dismissal has finished.

#include <memory>
#include <string>

#include "Platform/Foundation/URL.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/ViewController.h"

namespace safari {

class SafariViewController;

class SafariViewControllerDelegate {
public:
    virtual ~SafariViewControllerDelegate() = default;
    virtual void safariViewControllerDidFinish(SafariViewController& controller) = 0;
};

class SafariViewController : public ui::ViewController {
public:
    // Only "http" and "https" addresses open; any other throws std::invalid_argument.
    explicit SafariViewController(foundation::URL url);
    std::string kind() const override { return "SafariViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    void loadView() override;

    const foundation::URL& url() const { return url_; }
    ui::WeakDelegate<SafariViewControllerDelegate> delegate;

    void userTapDone();

private:
    foundation::URL url_;
};

}  // namespace safari
