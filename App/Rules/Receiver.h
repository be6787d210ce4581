#pragma once
// The paired Mac: its name and its 65-byte public key. Kept in the settings, carried in the tunnel options.

#include <string>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct Receiver {
    std::string name;
    foundation::Data publicKey;

    friend bool operator==(const Receiver&, const Receiver&) = default;

    void encode(foundation::KeyedEncoder& e) const {
        e.encode("name", name);
        e.encode("publicKey", publicKey);
    }
    static Receiver decode(const foundation::KeyedDecoder& d) {
        return {d.decode<std::string>("name"), d.decode<foundation::Data>("publicKey")};
    }
};

}  // namespace tarn
