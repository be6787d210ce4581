#pragma once
// The generated language records of the grammars this package compiles: its own three (ABI 13) and the
// published JSON, HTML, CSS and JavaScript grammars (ABI 14). Each returns a constant record; no state.

#include <tree_sitter/api.h>

extern "C" {
const TSLanguage* tree_sitter_http(void);
const TSLanguage* tree_sitter_form(void);
const TSLanguage* tree_sitter_multipart(void);
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_html(void);
const TSLanguage* tree_sitter_css(void);
const TSLanguage* tree_sitter_javascript(void);
}
