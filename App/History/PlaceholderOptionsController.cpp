#include "App/History/PlaceholderOptionsController.h"

namespace tarn {

PlaceholderOptionsController::PlaceholderOptionsController(std::shared_ptr<Document> documentValue,
                                                           std::shared_ptr<Actor<CookieJar>> jar)
    : document(std::move(documentValue)), cookieJar(std::move(jar)) {
    setTitle("Options");
}

PlaceholderOptionsController::~PlaceholderOptionsController() { ui::printDeinit("PlaceholderOptionsController"); }

void PlaceholderOptionsController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

}  // namespace tarn
