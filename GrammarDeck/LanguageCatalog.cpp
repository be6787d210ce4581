#include "GrammarDeck/LanguageCatalog.h"

#include "GrammarDeck/Languages.h"

namespace tarn {

std::optional<grammardeck::TreeSitterLanguage> LanguageCatalog::language(std::string_view named) const {
    using namespace grammardeck;
    if (named == "form") return formLanguage();
    if (named == "multipart") return multipartLanguage();
    if (named == "html" || named == "xml") return htmlLanguage();
    if (named == "css") return cssLanguage();
    if (named == "javascript") return javascriptLanguage();
    if (named == "json") return jsonLanguage();
    return std::nullopt;
}

}  // namespace tarn
