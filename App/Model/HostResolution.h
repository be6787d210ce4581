#pragma once
// One of the user's host resolutions, handed to the engine inside its options (the engine's keys).

#include <string>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct HostResolution {
    std::string host;
    std::string resolution;
    bool isEnabled = false;

    void encode(foundation::KeyedEncoder& e) const;
    static HostResolution decode(const foundation::KeyedDecoder& d);
};

}  // namespace tarn
