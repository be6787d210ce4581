#include "net/NetError.h"

namespace wirepath {

namespace {

class ChannelCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.channel"; }
    std::string message(int value) const override {
        switch (static_cast<ChannelErrc>(value)) {
        case ChannelErrc::ioOnClosedChannel: return "I/O on a closed channel";
        case ChannelErrc::outputClosed: return "the channel's output is closed";
        case ChannelErrc::connectTimeout: return "connect timed out";
        case ChannelErrc::unsupportedMessage: return "message type not supported by the channel";
        case ChannelErrc::handlerNotFound: return "handler not found in the pipeline";
        case ChannelErrc::handlerTypeMismatch: return "handler type mismatch";
        case ChannelErrc::handlerAlreadyRemoved: return "handler already removed";
        case ChannelErrc::eventLoopShutdown: return "event loop is shut down";
        case ChannelErrc::blockingWaitOnEventLoop: return "blocking wait on an event-loop thread";
        case ChannelErrc::payloadTooLarge: return "decoder buffer exceeds its maximum size";
        }
        return "unknown channel error";
    }
};

}  // namespace

const std::error_category& channelCategory() {
    static const ChannelCategory category;
    return category;
}

std::optional<std::error_code> errorCodeOf(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

std::string describe(const std::exception_ptr& error) {
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace wirepath
