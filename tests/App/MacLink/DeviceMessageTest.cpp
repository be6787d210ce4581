#include "App/MacLink/DeviceMessage.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using foundation::Data;
using foundation::Object;

TEST(DeviceMessageTest, PairingContinueCarriesTheUUIDAsUpperCaseText) {
    const auto uuid = *foundation::UUID::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");
    const Data payload = propertyListPayload(DeviceMessage::PairingContinue{"Phone", uuid, "1234"});
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 8), "bplist00");
    const auto root = foundation::parsePropertyList(payload);
    EXPECT_EQ(*root.get<Object>()->find("deviceUUID"), foundation::Value("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(*root.get<Object>()->find("code"), foundation::Value("1234"));
}

TEST(DeviceMessageTest, ReadersIgnoreExtraKeysAndRefuseMissingOnes) {
    const Data withExtra = foundation::toBinaryPropertyList(
        Object{{"publicKey", Data{4}}, {"signature", Data{1}}, {"comment", "hi"}});
    const auto response = decodePayload<DeviceMessage::PairingResponse>(withExtra);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->signature, Data{1});
    EXPECT_FALSE(decodePayload<DeviceMessage::PairingResponse>(foundation::toBinaryPropertyList(Object{{"publicKey", Data{4}}})));
    EXPECT_FALSE(decodePayload<DeviceMessage::PairingResponse>(Data{'n', 'o', 'p', 'e'}));
    EXPECT_FALSE(decodePayload<Receiver>(foundation::toBinaryPropertyList(Object{{"name", std::int64_t{3}}})));
}

TEST(DeviceMessageTest, ReceiverRoundTrips) {
    const Receiver receiver{"Studio", Data(65, 0x04)};
    EXPECT_EQ(decodePayload<Receiver>(propertyListPayload(receiver)), receiver);
}

}  // namespace
}  // namespace tarn
