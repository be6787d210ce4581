// The app's records made from the engine's field by field are the ones the keyed coding of both sides makes.

#include "TunnelHost/EngineRecords.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Coding.h"

namespace tarn {
namespace {

template <class To, class From> To throughKeyedCoding(const From& record) {
    return foundation::decode<To>(foundation::encode(record));
}

TEST(EngineRecordsTest, TheAppsRecordsAreThoseTheKeyedCodingMakes) {
    const wirepath::Transaction::Metrics full{
        .requestStartDate = foundation::Date{1000.25},
        .requestEndDate = foundation::Date{1000.5},
        .responseStartDate = foundation::Date{1001.0},
        .responseEndDate = foundation::Date{1002.125},
        .countOfRequestBodyBytesSent = 17,
        .countOfResponseBodyBytesReceived = 1 << 20,
        .localAddress = "127.0.0.1",
        .localPort = 8080,
        .remoteAddress = "::1",
        .remotePort = 443,
        .networkProtocolName = "http/1.1",
        .responseInterval = 0.75};
    for (const auto& metrics : {full, wirepath::Transaction::Metrics{}}) {
        EXPECT_EQ(appRecord(metrics), throughKeyedCoding<HTTP::Metrics>(metrics));
    }
    for (const auto& target : {wirepath::Target{"example.test", 443, true}, wirepath::Target{"", 0, false}}) {
        EXPECT_EQ(appRecord(target), throughKeyedCoding<HTTP::Target>(target));
    }
}

}  // namespace
}  // namespace tarn
