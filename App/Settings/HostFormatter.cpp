#include "App/Settings/HostFormatter.h"

#include "Platform/Foundation/URL.h"

namespace tarn {

std::optional<std::string> HostFormatter::stringForObjectValue(const foundation::Value* object) const {
    const auto* text = object ? object->get<std::string>() : nullptr;
    if (!text || !foundation::isValidHostName(*text)) return std::nullopt;
    return *text;
}

bool HostFormatter::getObjectValue(foundation::Value* object, const std::string& string, std::string*) const {
    if (!foundation::isValidHostName(string)) return false;
    if (object) *object = string;
    return true;
}

}  // namespace tarn
