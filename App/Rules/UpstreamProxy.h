#pragma once
// Upstream proxies the engine connects through. Same keys as the engine's proxy configurations.
// The password is kept as typed (the settings file is owner-only); nothing here prints it.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct HTTPProxyOptions {
    std::string host = "127.0.0.1";
    std::int64_t port = 8888;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool isAuthenticationEnabled = false;
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static HTTPProxyOptions decode(const foundation::KeyedDecoder& d);
};

struct SOCKSProxyOptions {
    std::string host = "127.0.0.1";
    std::int64_t port = 8889;
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static SOCKSProxyOptions decode(const foundation::KeyedDecoder& d);
};

}  // namespace tarn
