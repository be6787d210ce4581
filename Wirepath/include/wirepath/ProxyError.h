#pragma once
// The error the proxy's certificate-authority operations report to the host in a sentence of its own.

#include <string>
#include <system_error>

namespace wirepath {

enum class ProxyError {
    noCaCertData = 1,
};

const std::error_category& proxyErrorCategory();
std::error_code make_error_code(ProxyError error);

}  // namespace wirepath

template <>
struct std::is_error_code_enum<wirepath::ProxyError> : std::true_type {};
