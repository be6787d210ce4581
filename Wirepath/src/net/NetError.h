#pragma once
// Errors of the channel layer. Failures travel as std::exception_ptr (in a failed future or an
// errorCaught event); each area has an error enumeration with its own std::error_category, thrown
// as a std::system_error subclass, so a handler tests the kind with errorIs(error, SomeErrc::x).

#include <exception>
#include <optional>
#include <string>
#include <system_error>

namespace wirepath {

enum class ChannelErrc {
    ioOnClosedChannel = 1,   // an operation on a channel that is closed or closing
    outputClosed,            // a write after the output was shut down
    connectTimeout,          // the connect did not complete within the bootstrap's timeout
    unsupportedMessage,      // a message reached the socket that is not a byte buffer
    handlerNotFound,         // a lookup or removal found no such handler
    handlerTypeMismatch,     // an added handler does not take what its neighbour emits
    handlerAlreadyRemoved,   // a removal of a handler that has already left
    eventLoopShutdown,       // work handed to a loop that has shut down
    blockingWaitOnEventLoop, // a blocking wait was attempted on an event-loop thread
    payloadTooLarge,         // a decoder's cumulation grew beyond its bound
};

const std::error_category& channelCategory();
inline std::error_code make_error_code(ChannelErrc e) { return {static_cast<int>(e), channelCategory()}; }

// The exception thrown (and carried) for every error code of this layer and of the codecs.
class NetError : public std::system_error {
public:
    // Without a detail the description is the code's message alone (not ": message").
    explicit NetError(std::error_code code) : std::system_error(code) {}
    NetError(std::error_code code, const std::string& detail)
        : std::system_error(detail.empty() ? std::system_error(code) : std::system_error(code, detail)) {}
};

template <class Errc> std::exception_ptr makeError(Errc code, const std::string& detail = {}) {
    return std::make_exception_ptr(NetError(make_error_code(code), detail));
}

// The error code an exception carries, when it is a std::system_error.
std::optional<std::error_code> errorCodeOf(const std::exception_ptr& error);
template <class Errc> bool errorIs(const std::exception_ptr& error, Errc code) {
    auto carried = errorCodeOf(error);
    return carried && *carried == make_error_code(code);
}
// A one-line description of any exception, for logs and test failures.
std::string describe(const std::exception_ptr& error);

}  // namespace wirepath

template <> struct std::is_error_code_enum<wirepath::ChannelErrc> : std::true_type {};
