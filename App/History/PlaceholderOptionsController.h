#pragma once
// Stands in for the per-document options screen, which is built elsewhere, until it lands: the compact history
// presents it with the initializer the options screen will have. It shows its title and tells `dismissing`
// when it goes away.

#include <functional>
#include <memory>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Rewrites/CookieJar.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class PlaceholderOptionsController : public ui::ViewController {
public:
    PlaceholderOptionsController(std::shared_ptr<Document> document, std::shared_ptr<Actor<CookieJar>> cookieJar);
    ~PlaceholderOptionsController() override;
    std::string kind() const override { return "PlaceholderOptionsController"; }
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<Document> document;
    const std::shared_ptr<Actor<CookieJar>> cookieJar;
    std::function<void()> dismissing;
};

}  // namespace tarn
