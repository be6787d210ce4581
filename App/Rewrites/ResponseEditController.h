#pragma once
// The response edit of a rule whose response action is "Edit": a status that replaces the server's (empty
// keeps it), headers to add or replace, and the body (kept, custom, or changed by match-and-replace pairs).

#include <functional>
#include <string>

#include "App/Rewrites/ActionEditController.h"

namespace tarn {

class ResponseEditController : public ActionEditController {
public:
    // A stored status outside 100 to 599 reads as none: the response keeps its own.
    explicit ResponseEditController(Rewrite::Response::Edit edit);
    ~ResponseEditController() override;
    std::string kind() const override { return "ResponseEditController"; }

    Rewrite::Response::Edit edit;
    std::function<void(const Rewrite::Response::Edit&)> updating;

protected:
    void changed() override;
    std::string statusText() const override;
    // A text that is not a status from 100 to 599 leaves the status absent and the field empty.
    void commitStatus(const std::optional<std::string>& text) override;
};

}  // namespace tarn
