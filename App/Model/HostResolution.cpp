#include "App/Model/HostResolution.h"

namespace tarn {

void HostResolution::encode(foundation::KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("resolution", resolution);
    e.encode("isEnabled", isEnabled);
}

HostResolution HostResolution::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<std::string>("host"), d.decode<std::string>("resolution"), d.decode<bool>("isEnabled")};
}

}  // namespace tarn
