// Every record kind against property lists written and read by Python's plistlib: what a peer or an older
// document writes decodes, and what the app writes back has exactly the keys, nulls and forms it must.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "App/Model/Entry.h"
#include "App/Model/Events.h"
#include "App/Model/HostResolution.h"
#include "App/Model/LogItem.h"
#include "App/Model/WebSocket.h"
#include "Fixtures.h"
#include "Platform/Foundation/PropertyList.h"

namespace tarn {
namespace {

using foundation::Data;
using foundation::DecodingError;
using foundation::Value;

template <class T> Data reencode(const Data& stored) {
    const T record = foundation::decode<T>(foundation::parsePropertyList(stored));
    return foundation::toBinaryPropertyList(foundation::encode(record));
}

using Reencoder = std::function<Data(const Data&)>;

const std::map<std::string, Reencoder>& roundTrips() {
    static const std::map<std::string, Reencoder> table{
        {"request", reencode<HTTP::Request>},
        {"request_with_body", reencode<HTTP::Request>},
        {"response", reencode<HTTP::Response>},
        {"response_file", reencode<HTTP::Response>},
        {"response_null_family", reencode<HTTP::Response>},
        {"target", reencode<HTTP::Target>},
        {"metrics_full", reencode<HTTP::Metrics>},
        {"metrics_counts", reencode<HTTP::Metrics>},
        {"transaction", reencode<HTTP::Transaction>},
        {"transaction_pending", reencode<HTTP::Transaction>},
        {"transaction_legacy_target", reencode<HTTP::Transaction>},
        {"transaction_both_targets", reencode<HTTP::Transaction>},
        {"entry", reencode<Entry>},
        {"entry_unknown_flag", reencode<Entry>},
        {"log_item", reencode<LogItem>},
        {"log_item_bare", reencode<LogItem>},
        {"host_resolution", reencode<HostResolution>},
        {"ws_channel", reencode<WebSocket::Channel>},
        {"ws_channel_entry", reencode<WebSocket::ChannelEntry>},
        {"events", reencode<std::vector<Events::Proxy>>},
    };
    return table;
}

class GoldenRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto written = test::runGoldenRecords("write", folder.path());
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }
    Data fixture(const std::string& name) const { return test::readFile(folder.path() / (name + ".plist")); }

    test::ScratchFolder folder;
};

TEST_F(GoldenRecordsTest, EveryRecordRoundTripsThroughPlistlib) {
    for (const auto& [name, reencoder] : roundTrips()) {
        SCOPED_TRACE(name);
        try {
            test::writeFile(folder.path() / (name + ".out.plist"), reencoder(fixture(name)));
        } catch (const DecodingError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    const auto checked = test::runGoldenRecords("check", folder.path());
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

TEST_F(GoldenRecordsTest, MalformedRecordsFailWithTheCodersError) {
    struct Case {
        std::string name;
        std::function<void(const Value&)> decode;
        std::string description;  // empty: any description
    };
    const std::string invalidKeys(foundation::invalidNumberOfKeysDescription);
    const Case cases[] = {
        {"body_two_cases", [](const Value& v) { foundation::decode<HTTP::Body>(v); }, invalidKeys},
        {"body_no_case", [](const Value& v) { foundation::decode<HTTP::Body>(v); }, invalidKeys},
        {"body_empty", [](const Value& v) { foundation::decode<HTTP::Body>(v); }, invalidKeys},
        {"body_data_without_family", [](const Value& v) { foundation::decode<HTTP::Body>(v); }, ""},
        {"direction_two_cases", [](const Value& v) { foundation::decode<Direction>(v); }, invalidKeys},
        {"transaction_without_target", [](const Value& v) { foundation::decode<HTTP::Transaction>(v); }, ""},
        {"log_item_level_3", [](const Value& v) { foundation::decode<LogItem>(v); }, ""},
        {"log_item_event_63", [](const Value& v) { foundation::decode<LogItem>(v); }, ""},
        {"request_family_pink", [](const Value& v) { foundation::decode<HTTP::Request>(v); }, ""},
        {"ws_channel_odd_entries", [](const Value& v) { foundation::decode<WebSocket::Channel>(v); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value stored = foundation::parsePropertyList(fixture("fail_" + c.name));
        try {
            c.decode(stored);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            if (!c.description.empty()) {
                EXPECT_EQ(error.description(), c.description);
                EXPECT_EQ(error.kind(), foundation::DecodingErrorKind::typeMismatch);
            }
        }
    }
}

TEST_F(GoldenRecordsTest, PollReplyKeepsItsGoodEventsAroundMalformedOnes) {
    const Events::PollReply reply = Events::decodePollReply(fixture("poll_reply"));
    // Elements 1 (two case keys), 3 (event 60, which names no case) and 5 ("Log" names no case) are left out.
    EXPECT_EQ(reply.skippedCount, 3u);
    ASSERT_EQ(reply.skipReasons.size(), 3u);
    EXPECT_NE(reply.skipReasons[0].find("Invalid number of keys found, expected one."), std::string::npos);
    ASSERT_EQ(reply.events.size(), 3u);
    const auto* request = std::get_if<Event::Request>(&reply.events[0].value);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->uuid.uuidString(), "6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B");
    EXPECT_EQ(request->request.uri, "/search?q=1");
    const auto* log = std::get_if<Event::Log>(&reply.events[1].value);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->item.event, LogEvent::noRemoteAddress);
    const auto* response = std::get_if<Event::Response>(&reply.events[2].value);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->response.status, 200);
}

}  // namespace
}  // namespace tarn
