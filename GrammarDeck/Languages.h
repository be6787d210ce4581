#pragma once
// The package's language objects. Every call reads the query files again and builds a new object.

#include "GrammarDeck/TreeSitterLanguage.h"

namespace grammardeck {

// HTTP messages: highlights and injections queries (the injections hand typed bodies to their languages).
TreeSitterLanguage httpLanguage();
// Form and multipart bodies: highlights queries only; they are reached only through the HTTP injections.
TreeSitterLanguage formLanguage();
TreeSitterLanguage multipartLanguage();

// The published grammars with the queries they ship (HTML and JavaScript with their injections).
TreeSitterLanguage jsonLanguage();
TreeSitterLanguage htmlLanguage();
TreeSitterLanguage cssLanguage();
TreeSitterLanguage javascriptLanguage();

}  // namespace grammardeck
