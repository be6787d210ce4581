#pragma once
// The response a rule returns without forwarding the request (request action "Respond"): its status, its
// headers and its body.

#include <functional>
#include <string>

#include "App/Rewrites/ActionEditController.h"

namespace tarn {

class RequestRespondController : public ActionEditController {
public:
    // A stored status outside 100 to 599 reads as 200.
    explicit RequestRespondController(Rewrite::Request::Response response);
    ~RequestRespondController() override;
    std::string kind() const override { return "RequestRespondController"; }

    Rewrite::Request::Response response;
    std::function<void(const Rewrite::Request::Response&)> updating;

protected:
    void changed() override;
    std::string statusText() const override { return std::to_string(response.status); }
    // A text that is not a status from 100 to 599 stores 200, which the field then shows.
    void commitStatus(const std::optional<std::string>& text) override;
};

}  // namespace tarn
