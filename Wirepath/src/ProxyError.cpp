#include <wirepath/ProxyError.h>

namespace wirepath {
namespace {

class ProxyErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.proxy"; }
    std::string message(int value) const override {
        switch (static_cast<ProxyError>(value)) {
            case ProxyError::noCaCertData: return "No CA certificate data available";
        }
        return "Unknown proxy error";
    }
};

}  // namespace

const std::error_category& proxyErrorCategory() {
    static const ProxyErrorCategory category;
    return category;
}

std::error_code make_error_code(ProxyError error) { return {static_cast<int>(error), proxyErrorCategory()}; }

}  // namespace wirepath
