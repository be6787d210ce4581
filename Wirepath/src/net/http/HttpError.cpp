#include "net/http/HttpError.h"

namespace wirepath {

namespace {
class HttpCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.http"; }
    std::string message(int value) const override {
        switch (static_cast<HttpErrc>(value)) {
        case HttpErrc::invalidMethod: return "invalid HTTP method";
        case HttpErrc::invalidURI: return "invalid request target";
        case HttpErrc::invalidVersion: return "invalid HTTP version";
        case HttpErrc::invalidStatus: return "invalid status line";
        case HttpErrc::invalidHeaderToken: return "invalid header field";
        case HttpErrc::invalidContentLength: return "invalid Content-Length";
        case HttpErrc::invalidTransferEncoding: return "invalid Transfer-Encoding";
        case HttpErrc::invalidChunkSize: return "invalid chunk size";
        case HttpErrc::unexpectedContentLength: return "Content-Length together with Transfer-Encoding";
        case HttpErrc::headerSectionTooLarge: return "header section too large";
        case HttpErrc::incompleteMessage: return "the input ended inside a message";
        case HttpErrc::invalidMessage: return "malformed HTTP message";
        case HttpErrc::invalidCharacterInHead: return "CR or LF inside a start-line piece, header name or value";
        }
        return "unknown HTTP error";
    }
};
}  // namespace

const std::error_category& httpCategory() {
    static const HttpCategory category;
    return category;
}

bool isHttpError(const std::exception_ptr& error) {
    auto code = errorCodeOf(error);
    return code && code->category() == httpCategory();
}

bool endedInsideMessage(const std::exception_ptr& error) {
    auto code = errorCodeOf(error);
    return code && *code == make_error_code(HttpErrc::incompleteMessage);
}

bool isMalformedMessage(const std::exception_ptr& error) { return isHttpError(error) && !endedInsideMessage(error); }

}  // namespace wirepath
