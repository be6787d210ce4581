#pragma once
// Settings of a channel, and how much of it a close closes.

#include <cstddef>
#include <optional>

namespace wirepath {

enum class CloseMode { all, input, output };

struct AdaptiveReceiveBuffer {
    std::size_t minimum = 64;
    std::size_t initial = 2048;
    std::size_t maximum = 65536;
};

struct ChannelOptions {
    bool reuseAddress = false;       // SO_REUSEADDR
    bool tcpNoDelay = true;          // TCP_NODELAY
    int backlog = 128;               // listen backlog (listening channels)
    int maxMessagesPerRead = 4;      // reads (or accepts) per read request
    AdaptiveReceiveBuffer receiveBuffer;
    std::optional<int> sendBufferSize;     // SO_SNDBUF; the system's autotuning when unset
    bool autoRead = true;
    bool allowHalfClosure = false;   // an end of input fires ChannelInputClosed instead of closing
    std::size_t writeBufferLowWatermark = 32 * 1024;
    std::size_t writeBufferHighWatermark = 64 * 1024;
};

}  // namespace wirepath
