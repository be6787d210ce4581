#pragma once
// The tests both interceptors make of a message head before holding it for the host, and the bridge from
// the host's answer back to the connection's event loop.

#include <cstdint>
#include <functional>
#include <string_view>

#include "Platform/Foundation/Value.h"
#include "net/Future.h"
#include "net/Messages.h"
#include "wirepath/ProxyDelegate.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath {

// Host patterns (every enabled one must match the host), the declared length (at most `maxContentLength`
// when numeric) and, when the options limit them, the media type.
bool passesInterceptFilters(const ProxyOptions& options, std::string_view host, const HttpHeaders& headers,
                            std::int64_t maxContentLength);

// A promise the host may complete from any thread; `onAnswer` runs on `loop` with the outcome.
InterceptPromise makeInterceptPromise(EventLoop& loop, std::function<void(const Result<foundation::Data>&)> onAnswer);

// A body may not come with this response: to HEAD, interim, 204 and 304 (RFC 9112 6.3).
bool responseHasNoBody(const std::optional<RequestHead>& request, const ResponseHead& response);

}  // namespace wirepath
