#pragma once
// The request edit of a rule whose request action is "Edit": the URI (kept, custom, or changed by
// match-and-replace pairs), headers to add or replace, and the body (kept, custom, or changed by pairs).
// Choosing an option keeps the data of the others.

#include <functional>
#include <string>

#include "App/Rewrites/ActionEditController.h"

namespace tarn {

class RequestEditController : public ActionEditController {
public:
    explicit RequestEditController(Rewrite::Request::Edit edit);
    ~RequestEditController() override;
    std::string kind() const override { return "RequestEditController"; }

    Rewrite::Request::Edit edit;
    std::function<void(const Rewrite::Request::Edit&)> updating;

protected:
    void changed() override;
};

}  // namespace tarn
