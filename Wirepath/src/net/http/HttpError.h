#pragma once
// Errors of the HTTP/1 codec: a decoder fires them as errorCaught (then ignores further input);
// an encoder fails the write's promise with them.

#include <system_error>

#include "net/NetError.h"

namespace wirepath {

enum class HttpErrc {
    invalidMethod = 1,
    invalidURI,
    invalidVersion,
    invalidStatus,
    invalidHeaderToken,
    invalidContentLength,
    invalidTransferEncoding,
    invalidChunkSize,
    unexpectedContentLength,
    headerSectionTooLarge,   // the head exceeds the decoder's bound
    incompleteMessage,       // the input ended inside a message
    invalidMessage,          // any other parse error
    invalidCharacterInHead,  // CR or LF inside a start-line piece, header name or value (encoders)
};

const std::error_category& httpCategory();
inline std::error_code make_error_code(HttpErrc e) { return {static_cast<int>(e), httpCategory()}; }
// Whether the error is one of the HTTP codec's.
bool isHttpError(const std::exception_ptr& error);
// Whether the peer's bytes broke HTTP's rules: an HTTP error other than input that ended inside a message
// (the peer's leaving, not what it sent).
bool isMalformedMessage(const std::exception_ptr& error);
bool endedInsideMessage(const std::exception_ptr& error);

}  // namespace wirepath

template <> struct std::is_error_code_enum<wirepath::HttpErrc> : std::true_type {};
