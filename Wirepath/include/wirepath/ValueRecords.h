#pragma once
// Small value records shared by the engine's options, transactions and delegate calls.
// Each encodes as a keyed container whose keys are its field names; optional fields are left out when
// empty. Decoding checks kinds only: a port of 0 or 70000 decodes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Foundation/Coding.h"

namespace wirepath {

// The destination of one proxied connection as the client asked for it.
struct Target {
    std::string host{};
    std::int64_t port = 0;
    bool isSSL = false;

    void encode(foundation::KeyedEncoder& e) const;
    static Target decode(const foundation::KeyedDecoder& d);
};

// One header line of a recorded or rewritten HTTP message.
struct Header {
    std::string name{};
    std::string value{};

    void encode(foundation::KeyedEncoder& e) const;
    static Header decode(const foundation::KeyedDecoder& d);
};

// A name and value pair offered to hosts; same keys as Header.
struct KeyValuePair {
    std::string name{};
    std::string value{};

    void encode(foundation::KeyedEncoder& e) const;
    static KeyValuePair decode(const foundation::KeyedDecoder& d);
};

// One entry of a user-maintained pattern list; only enabled entries take part in matching.
struct EnabledItem {
    std::string name{};
    bool isEnabled = false;

    friend bool operator==(const EnabledItem&, const EnabledItem&) = default;

    void encode(foundation::KeyedEncoder& e) const;
    static EnabledItem decode(const foundation::KeyedDecoder& d);
};

// Connect to `resolution` instead of any target host matching the wildcard pattern `host`.
struct HostResolution {
    std::string host{};
    std::string resolution{};
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static HostResolution decode(const foundation::KeyedDecoder& d);
};

// An upstream HTTP CONNECT proxy, with optional basic credentials.
struct HTTPProxyConfiguration {
    std::string host{};
    std::int64_t port = 0;
    std::optional<std::string> username{};
    std::optional<std::string> password{};
    bool isAuthenticationEnabled = false;
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static HTTPProxyConfiguration decode(const foundation::KeyedDecoder& d);
};

// An upstream SOCKS5 proxy.
struct SOCKSProxyConfiguration {
    std::string host{};
    std::int64_t port = 0;
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static SOCKSProxyConfiguration decode(const foundation::KeyedDecoder& d);
};

// Scope of the WebSocket records; no fields and no coding of its own.
struct WebSocket {
    // Addresses and times of one recorded WebSocket channel.
    struct Metrics {
        std::optional<std::string> localAddress{};
        std::optional<std::int64_t> localPort{};
        std::optional<std::string> remoteAddress{};
        std::optional<std::int64_t> remotePort{};
        foundation::Date openDate{};
        std::optional<foundation::Date> closeDate{};

        void encode(foundation::KeyedEncoder& e) const;
        static Metrics decode(const foundation::KeyedDecoder& d);
    };
};

}  // namespace wirepath

// Hashes the name first, then the flag.
template <>
struct std::hash<wirepath::EnabledItem> {
    std::size_t operator()(const wirepath::EnabledItem& item) const noexcept;
};
