#include "App/Rewrites/RequestEditController.h"

#include <limits>

namespace tarn {

namespace {
const std::string headersFooter = "Add new and replace existing header values. Set to an empty value to remove a header.";
}  // namespace

RequestEditController::RequestEditController(Rewrite::Request::Edit editValue)
    : ActionEditController("Edit Request", {{SectionKind::uriOptions, "URI", std::nullopt},
                                            {SectionKind::uriContent, std::nullopt, std::nullopt},
                                            {SectionKind::headers, "Headers", headersFooter},
                                            {SectionKind::bodyOptions, "Body", std::nullopt},
                                            {SectionKind::bodyContent, std::nullopt, std::nullopt}},
                           // The smallest positive height: a hidden section takes no visible room.
                           std::numeric_limits<ui::CGFloat>::min()),
      edit(std::move(editValue)) {
    fields = {&edit.uriOption, &edit.uri, &edit.uriReplaces, &edit.headers, &edit.bodyOption, &edit.bodyReplaces, &edit.bodyData};
}

RequestEditController::~RequestEditController() { ui::printDeinit("RequestEditController"); }

void RequestEditController::changed() {
    if (updating) updating(edit);
}

}  // namespace tarn
