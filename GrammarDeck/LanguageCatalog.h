#pragma once
// Resolves the language names that injections queries give ("form", "multipart", "html", "css", "javascript",
// "json", "xml"; compared exactly) to new language objects. XML is highlighted with the HTML grammar.

#include <optional>
#include <string_view>

#include "GrammarDeck/TreeSitterLanguage.h"

namespace tarn {

class LanguageCatalog {
public:
    std::optional<grammardeck::TreeSitterLanguage> language(std::string_view named) const;
};

}  // namespace tarn
