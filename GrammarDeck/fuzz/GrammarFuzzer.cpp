// Every grammar parses any input, and an HTTP message highlights with its injections, without a hang or a
// crash. `make fuzz` runs it; the ordinary build replays its seeds (corpus/GrammarFuzzer) as a test.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GrammarDeck/Grammars.h"
#include "GrammarDeck/Highlighter.h"
#include "GrammarDeck/LanguageCatalog.h"
#include "GrammarDeck/Languages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const TSLanguage* language : {tree_sitter_http(), tree_sitter_form(), tree_sitter_multipart(),
                                       tree_sitter_json(), tree_sitter_html(), tree_sitter_css(),
                                       tree_sitter_javascript()})
        grammardeck::parse(language, text);
    static const grammardeck::TreeSitterLanguage http = grammardeck::httpLanguage();
    static const tarn::LanguageCatalog catalog;
    grammardeck::highlight(text, http, [](std::string_view name) { return catalog.language(name); });
    return 0;
}
