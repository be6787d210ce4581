#pragma once
// The pairing messages, each encoded as a binary property list whose keys are
// the field names.

#include <optional>
#include <string>

#include "App/Rules/Receiver.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"

namespace tarn {

namespace DeviceMessage {

struct PairingRequest {
    foundation::Data challenge;
    void encode(foundation::KeyedEncoder& e) const;
    static PairingRequest decode(const foundation::KeyedDecoder& d);
};

struct PairingResponse {
    foundation::Data publicKey;
    foundation::Data signature;
    void encode(foundation::KeyedEncoder& e) const;
    static PairingResponse decode(const foundation::KeyedDecoder& d);
};

struct PairingContinue {
    std::string deviceName;
    foundation::UUID deviceUUID;
    std::string code;
    void encode(foundation::KeyedEncoder& e) const;
    static PairingContinue decode(const foundation::KeyedDecoder& d);
};

struct PairingFailed {
    std::string reason;
    void encode(foundation::KeyedEncoder& e) const;
    static PairingFailed decode(const foundation::KeyedDecoder& d);
};

}  // namespace DeviceMessage


// A record as the binary property list the link carries.
template <class T> foundation::Data propertyListPayload(const T& record) {
    return foundation::toBinaryPropertyList(foundation::encode(record));
}

// Nothing when the bytes are no property list or do not hold the record.
template <class T> std::optional<T> decodePayload(const foundation::Data& bytes) {
    try {
        return foundation::decode<T>(foundation::parsePropertyList(bytes));
    } catch (const foundation::DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace tarn
