#include "App/Rewrites/RequestRespondController.h"

namespace tarn {

namespace {
constexpr std::int64_t fallbackStatus = 200;
}  // namespace

RequestRespondController::RequestRespondController(Rewrite::Request::Response responseValue)
    : ActionEditController(
          "Respond",
          {{SectionKind::status, std::nullopt, "Set response status code."},
           {SectionKind::headers, "Headers", "Add headers to the response message. Set correct Content-Type according to body data."},
           {SectionKind::body, "Body",
            "Insert body data. Body data should be no more than 1 MB in size. Content-Length header is automatically set "
            "to correct value."}},
          0),
      response(std::move(responseValue)) {
    if (!isValidStatus(response.status)) response.status = fallbackStatus;
    fields.headers = &response.headers;
    fields.bodyData = &response.bodyData;
}

RequestRespondController::~RequestRespondController() { ui::printDeinit("RequestRespondController"); }

void RequestRespondController::changed() {
    if (updating) updating(response);
}

void RequestRespondController::commitStatus(const std::optional<std::string>& text) {
    if (auto status = parseStatus(text.value_or(""))) {
        response.status = *status;
    } else {
        response.status = fallbackStatus;
        if (ui::TextField* field = statusField()) field->setText(std::to_string(fallbackStatus));
    }
    changed();
}

}  // namespace tarn
