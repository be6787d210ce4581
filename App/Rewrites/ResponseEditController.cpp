#include "App/Rewrites/ResponseEditController.h"

namespace tarn {

ResponseEditController::ResponseEditController(Rewrite::Response::Edit editValue)
    : ActionEditController("Edit Response",
                           {{SectionKind::status, std::nullopt, "Leave empty to keep original value."},
                            {SectionKind::headers, "Headers",
                             "Add new and replace existing header values. Set to an empty value to remove a header."},
                            {SectionKind::bodyOptions, "Body", std::nullopt},
                            {SectionKind::bodyContent, std::nullopt, std::nullopt}},
                           0),
      edit(std::move(editValue)) {
    if (edit.status && !isValidStatus(*edit.status)) edit.status.reset();
    fields.headers = &edit.headers;
    fields.bodyOption = &edit.bodyOption;
    fields.bodyReplaces = &edit.bodyReplaces;
    fields.bodyData = &edit.bodyData;
}

ResponseEditController::~ResponseEditController() { ui::printDeinit("ResponseEditController"); }

void ResponseEditController::changed() {
    if (updating) updating(edit);
}

std::string ResponseEditController::statusText() const { return edit.status ? std::to_string(*edit.status) : ""; }

void ResponseEditController::commitStatus(const std::optional<std::string>& text) {
    edit.status = parseStatus(text.value_or(""));
    if (!edit.status)
        if (ui::TextField* field = statusField()) field->setText("");
    changed();
}

}  // namespace tarn
