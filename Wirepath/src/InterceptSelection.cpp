#include "InterceptSelection.h"

#include <algorithm>
#include <stdexcept>

#include "MessageEditRules.h"
#include "wirepath/TextMatching.h"

namespace wirepath {

bool passesInterceptFilters(const ProxyOptions& options, std::string_view host, const HttpHeaders& headers,
                            std::int64_t maxContentLength) {
    for (const EnabledItem& pattern : options.interceptHosts) {
        if (pattern.isEnabled && !matchesWildcard(host, pattern.name)) return false;
    }
    if (auto length = declaredContentLength(headers); length && *length > maxContentLength) return false;
    if (options.interceptContentTypesLimited) {
        auto contentType = headers.first("content-type");
        if (!contentType) return false;
        auto pieces = splitNonEmpty(*contentType, ';');
        if (pieces.empty()) return false;
        std::string_view mediaType = pieces.front();
        bool listed = std::any_of(options.interceptContentTypes.begin(), options.interceptContentTypes.end(),
                                  [&](const EnabledItem& item) { return item.isEnabled && item.name == mediaType; });
        if (!listed) return false;
    }
    return true;
}

InterceptPromise makeInterceptPromise(EventLoop& loop, std::function<void(const Result<foundation::Data>&)> onAnswer) {
    Promise<foundation::Data> promise(loop);
    promise.future().whenComplete(std::move(onAnswer));
    return InterceptPromise([promise](std::optional<foundation::Data> bytes, std::exception_ptr error) {
        if (bytes) return promise.succeed(std::move(*bytes));
        promise.fail(error ? error : std::make_exception_ptr(std::runtime_error("the host refused the message")));
    });
}

bool responseHasNoBody(const std::optional<RequestHead>& request, const ResponseHead& response) {
    if (request && request->method == "HEAD") return true;
    return (response.status >= 100 && response.status < 200) || response.status == 204 || response.status == 304;
}

}  // namespace wirepath
