#include "App/MacLink/DeviceMessage.h"

namespace tarn {

using foundation::Data;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

namespace DeviceMessage {

void PairingRequest::encode(KeyedEncoder& e) const { e.encode("challenge", challenge); }
PairingRequest PairingRequest::decode(const KeyedDecoder& d) { return {d.decode<Data>("challenge")}; }

void PairingResponse::encode(KeyedEncoder& e) const {
    e.encode("publicKey", publicKey);
    e.encode("signature", signature);
}
PairingResponse PairingResponse::decode(const KeyedDecoder& d) {
    return {d.decode<Data>("publicKey"), d.decode<Data>("signature")};
}

void PairingContinue::encode(KeyedEncoder& e) const {
    e.encode("deviceName", deviceName);
    e.encode("deviceUUID", deviceUUID);
    e.encode("code", code);
}
PairingContinue PairingContinue::decode(const KeyedDecoder& d) {
    return {d.decode<std::string>("deviceName"), d.decode<foundation::UUID>("deviceUUID"),
            d.decode<std::string>("code")};
}

void PairingFailed::encode(KeyedEncoder& e) const { e.encode("reason", reason); }
PairingFailed PairingFailed::decode(const KeyedDecoder& d) { return {d.decode<std::string>("reason")}; }

}  // namespace DeviceMessage

}  // namespace tarn
