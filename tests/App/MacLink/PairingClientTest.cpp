#include "App/MacLink/PairingClient.h"

#include <gtest/gtest.h>

#include "App/MacLink/TestReceiver.h"

namespace tarn {
namespace {

using boost::asio::ip::tcp;
using foundation::Data;
using test::Bytes;
using test::TestReceiver;

const foundation::UUID kDevice = *foundation::UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");

struct Outcome {
    int codeRequests = 0;
    std::vector<std::string> failures;
    std::optional<Receiver> receiver;
};

class PairingClientTest : public ::testing::Test {
protected:
    std::shared_ptr<PairingClient> makeClient(network::Endpoint endpoint,
                                              std::function<std::optional<Data>(std::size_t)> random = nullptr) {
        PairingClient::Environment environment{.deviceUUID = [] { return kDevice; }, .deviceName = [] { return std::string("Phone"); }};
        if (random) environment.randomBytes = std::move(random);
        auto client = PairingClient::make(loop, std::move(endpoint), std::move(environment));
        client->requestingCode = [this] { ++outcome.codeRequests; };
        client->failing = [this](const std::string& text) { outcome.failures.push_back(text); };
        client->completing = [this](const Receiver& r) { outcome.receiver = r; };
        return client;
    }
    network::Endpoint serviceAt(std::uint16_t port, std::string name = "Studio.local") {
        return network::ServiceEndpoint{std::move(name), "_tarnwick._tcp", "local.", network::HostPort{"127.0.0.1", port}};
    }
    // Runs the loop until `done` holds or five seconds pass.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop.restart();
            loop.run_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    void settle() {
        loop.restart();
        loop.run_for(std::chrono::milliseconds(100));
    }
    static bool isIdle(const PairingClient& c) { return std::holds_alternative<PairingClient::Idle>(c.state()); }

    boost::asio::io_context loop;
    Outcome outcome;
};

TEST_F(PairingClientTest, PairsEndToEnd) {
    TestReceiver mac(loop);
    std::string codeSeen;
    mac.onFrame = [&](TestReceiver& r, const DeviceFrame& f) {
        if (f.type == DeviceMessageType::pairingRequest) r.respondTo(f);
        if (f.type == DeviceMessageType::pairingContinue) {
            const auto message = decodePayload<DeviceMessage::PairingContinue>(f.payload);
            codeSeen = message->code;
            EXPECT_EQ(message->deviceUUID, kDevice);
            EXPECT_EQ(message->deviceName, "Phone");
            r.send(DeviceMessageType::pairingComplete, {});
        }
    };
    auto client = makeClient(serviceAt(mac.port()));
    client->connect();
    client->connect();  // a second call sends no second request
    ASSERT_TRUE(runUntil([&] { return outcome.codeRequests == 1; }));
    client->sendCode("4711");
    client->sendCode("4711");
    ASSERT_TRUE(runUntil([&] { return outcome.receiver.has_value(); }));
    settle();
    EXPECT_EQ(codeSeen, "4711");
    EXPECT_EQ(outcome.receiver->name, "Studio");
    EXPECT_EQ(outcome.receiver->publicKey, mac.publicKey());
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_TRUE(isIdle(*client));
    ASSERT_EQ(mac.received.size(), 2u);
    const auto challenge = decodePayload<DeviceMessage::PairingRequest>(mac.received[0].payload);
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->challenge.size(), 32u);
}

TEST_F(PairingClientTest, HostAndPortEndpointPairsAsMac) {
    TestReceiver mac(loop);
    mac.onFrame = [&](TestReceiver& r, const DeviceFrame& f) {
        if (f.type == DeviceMessageType::pairingRequest) r.respondTo(f);
        if (f.type == DeviceMessageType::pairingContinue) {
            // Both frames in one write.
            Bytes merged = encodeFrame(DeviceMessageType::pairingComplete, {});
            r.write(merged);
        }
    };
    auto client = makeClient(network::HostPort{"127.0.0.1", mac.port()});
    client->connect();
    ASSERT_TRUE(runUntil([&] { return outcome.codeRequests == 1; }));
    client->sendCode("1");
    ASSERT_TRUE(runUntil([&] { return outcome.receiver.has_value(); }));
    EXPECT_EQ(outcome.receiver->name, "Mac");
}

// What the Mac does wrong, and how the pairing ends.
struct Misbehaviour {
    std::string_view name;
    std::function<void(TestReceiver&, const DeviceFrame&)> script;
    bool sendsCode;                       // the test answers a code request
    std::vector<std::string> failures;    // what the owner is told, in order
    int codeRequests;
};

Data plist(const foundation::Object& object) { return foundation::toBinaryPropertyList(object); }

TEST_F(PairingClientTest, MisbehavingReceiversEndThePairingAsTheyShould) {
    const std::vector<Misbehaviour> cases = {
        {"signature over other bytes",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type != DeviceMessageType::pairingRequest) return;
             r.send(DeviceMessageType::pairingResponse,
                    propertyListPayload(DeviceMessage::PairingResponse{r.publicKey(), r.sign(Data(32, 0))}));
         },
         false, {"The Mac's signature could not be verified."}, 0},
        {"key of the wrong length",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type != DeviceMessageType::pairingRequest) return;
             auto key = r.publicKey();
             key.pop_back();
             r.send(DeviceMessageType::pairingResponse, propertyListPayload(DeviceMessage::PairingResponse{key, Data{1}}));
         },
         false, {"The Mac sent a public key that is not valid."}, 0},
        {"response with an extra key, split into single bytes",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingContinue) {
                 r.send(DeviceMessageType::pairingFailed, propertyListPayload(DeviceMessage::PairingFailed{"Incorrect pairing code."}));
                 return;
             }
             const auto challenge = decodePayload<DeviceMessage::PairingRequest>(f.payload)->challenge;
             const Bytes frame = encodeFrame(DeviceMessageType::pairingResponse,
                                             plist({{"publicKey", r.publicKey()}, {"signature", r.sign(challenge)}, {"x", "y"}}));
             for (auto byte : frame) r.write(Bytes{byte});
         },
         true, {"Incorrect pairing code."}, 1},
        {"complete before the code was sent",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingRequest) r.send(DeviceMessageType::pairingComplete, {});
         },
         false, {}, 0},
        {"unknown message type",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingRequest) r.write(Bytes{99, 0, 0, 0, 0, 0, 0, 0});
         },
         false, {}, 0},
        {"closes after the request",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingRequest) r.close();
         },
         false, {"Connection closed"}, 0},
        {"closes after the code",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingRequest) r.respondTo(f);
             if (f.type == DeviceMessageType::pairingContinue) r.close();
         },
         true, {"Connection closed"}, 1},
        {"announces a huge message",
         [](TestReceiver& r, const DeviceFrame& f) {
             if (f.type == DeviceMessageType::pairingRequest) r.write(Bytes{4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
         },
         false, {"The Mac sent a message that is too large."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = {};
        TestReceiver mac(loop);
        mac.onFrame = c.script;
        auto client = makeClient(serviceAt(mac.port()));
        // The code is asked of the user after the callback returns, as a prompt would.
        if (c.sendsCode)
            client->requestingCode = [&] {
                ++outcome.codeRequests;
                boost::asio::post(loop, [&] { client->sendCode("0000"); });
            };
        client->connect();
        EXPECT_TRUE(runUntil([&] { return isIdle(*client) || !outcome.failures.empty(); }));
        settle();
        EXPECT_EQ(outcome.failures, c.failures);
        EXPECT_EQ(outcome.codeRequests, c.codeRequests);
        EXPECT_FALSE(outcome.receiver);
        client->cancel();
        settle();
    }
}

TEST_F(PairingClientTest, UnreadableResponseIsIgnoredAndThePairingWaits) {
    TestReceiver mac(loop);
    mac.onFrame = [](TestReceiver& r, const DeviceFrame& f) {
        if (f.type == DeviceMessageType::pairingRequest)
            r.send(DeviceMessageType::pairingResponse, plist({{"publicKey", r.publicKey()}}));
    };
    auto client = makeClient(serviceAt(mac.port()));
    client->connect();
    ASSERT_TRUE(runUntil([&] { return mac.received.size() == 1; }));
    settle();
    const auto* connected = std::get_if<PairingClient::Connected>(&client->state());
    ASSERT_TRUE(connected);
    EXPECT_TRUE(std::holds_alternative<PairingClient::PairingRequested>(connected->auth));
    EXPECT_TRUE(outcome.failures.empty());
    // Cancelling while waiting tells the owner nothing, and a code sent afterwards goes nowhere.
    client->cancel();
    client->sendCode("1");
    settle();
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(mac.received.size(), 1u);
}

TEST_F(PairingClientTest, RefusedConnectionAndFailedRandomSourceAreReported) {
    std::uint16_t closedPort = 0;
    {
        tcp::acceptor probe(loop, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        closedPort = probe.local_endpoint().port();
    }
    auto refused = makeClient(serviceAt(closedPort));
    refused->connect();
    ASSERT_TRUE(runUntil([&] { return !outcome.failures.empty(); }));
    EXPECT_EQ(outcome.failures, std::vector<std::string>{"Connection refused"});
    EXPECT_TRUE(isIdle(*refused)) << "it may connect again";
    // The failed connection and its client do not keep each other alive.
    const std::weak_ptr<PairingClient> released = refused;
    refused.reset();
    settle();
    EXPECT_TRUE(released.expired());

    outcome = {};
    TestReceiver mac(loop);
    auto noRandom = makeClient(serviceAt(mac.port()), [](std::size_t) { return std::optional<Data>(); });
    noRandom->connect();
    ASSERT_TRUE(runUntil([&] { return !outcome.failures.empty(); }));
    settle();
    EXPECT_EQ(outcome.failures, std::vector<std::string>{"Failed to generate random bytes."});
    EXPECT_TRUE(isIdle(*noRandom));
    EXPECT_TRUE(mac.received.empty());
}

}  // namespace
}  // namespace tarn
