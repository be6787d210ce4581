#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "App/Capture/DocumentCapture.h"
#include "Platform/Foundation/PropertyList.h"
#include "CaptureTesting.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using foundation::UUID;

// Events reach the intake through the real poll: the fake tunnel answers it with what the test feeds.
class IntakeTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        capture->listener.reloadHistory = [this] { ++historyReloads; };
        capture->listener.reconfigure = [this](const std::vector<std::shared_ptr<const Entry>>& entries) {
            reconfigured.push_back(entries.size());
        };
        capture->listener.reloadSockets = [this] { ++socketReloads; };
        capture->listener.appendedLog = [this](const std::vector<LogItem>& items) { logAppends.push_back(items.size()); };
        connectTunnel();
    }

    Entry stored(const UUID& uuid) {
        return *capture->entryStore()->runAndWait([&](EntryStore& store) { return store.entry(uuid); });
    }
    void writeBodyFile(const UUID& uuid, std::string_view text) {
        fs::create_directories(directory / "data");
        std::ofstream(directory / "data" / uuid.uuidString()) << text;
    }

    // A reply of 700 exchanges with a few other events, fed whole.
    void takeLargeReply();

    int historyReloads = 0;
    int socketReloads = 0;
    std::vector<std::size_t> reconfigured;
    std::vector<std::size_t> logAppends;
};

TEST_F(IntakeTest, RequestAndResponseInOneBatchMakeOneEntryAndOneRefresh) {
    const UUID uuid;
    auto response = test::okResponse(HTTP::Body::none(), {{"Set-Cookie", "a=1"}});
    feed({test::requestEvent(uuid), test::responseEvent(uuid, response)});
    EXPECT_EQ(historyReloads, 1);
    EXPECT_EQ(reconfigured, std::vector<std::size_t>{1});
    EXPECT_EQ(stored(uuid).transaction.response->status, 200);
    EXPECT_EQ(document->project->history.entries.at(uuid).transaction.response->status, 200);
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(capture->cookieJar()->runAndWait([](CookieJar& jar) { return jar.count(); }), 1u);
}

// Poll replies are taken strictly in order: a response whose request came in the reply before is completed
// even while that reply's batch waits at the store.
TEST_F(IntakeTest, BatchesRunInArrivalOrder) {
    std::vector<UUID> uuids(50);
    for (const auto& uuid : uuids) {
        capture->handle({test::requestEvent(uuid)});
        capture->handle({test::responseEvent(uuid)});
    }
    settle();
    for (const auto& uuid : uuids) EXPECT_TRUE(stored(uuid).transaction.response) << uuid.uuidString();
}

// A large reply goes to the store in runs of requests and responses: every exchange is taken, in order, across
// the runs' ends and around the events of other kinds, a response whose request came in an earlier run completes
// it, a repeated request is dropped, and the lists are refreshed once for the whole reply.
TEST_F(IntakeTest, ALargeReplyIsTakenWholeAcrossItsRuns) { takeLargeReply(); }

// The same where the main queue lets the main loop turn after every exchange (a run cut at each).
TEST_F(IntakeTest, ALargeReplyIsTakenWholeAcrossTheMainLoopsTurns) {
    const auto slice = std::exchange(DocumentCapture::runSlice, std::chrono::microseconds(0));
    takeLargeReply();
    DocumentCapture::runSlice = slice;
}

void IntakeTest::takeLargeReply() {
    std::vector<UUID> uuids(700);
    const UUID channel;
    std::vector<Events::Proxy> events;
    for (std::size_t i = 0; i < uuids.size(); ++i) {
        events.push_back(test::requestEvent(uuids[i], test::getRequest("/" + std::to_string(i))));
        // Responses trail their requests by 300 events, so many complete an entry of an earlier run.
        if (i >= 150) events.push_back(test::responseEvent(uuids[i - 150]));
        if (i == 400) {
            events.push_back({Event::Log{LogItem{}}});
            events.push_back({Event::WebSocketOpen{channel, test::target(), "/ws", {}}});
            events.push_back(test::requestEvent(uuids[3], test::getRequest("/again")));
        }
    }
    for (std::size_t i = uuids.size() - 150; i < uuids.size(); ++i) events.push_back(test::responseEvent(uuids[i]));
    feed(std::move(events));
    EXPECT_EQ(historyReloads, 1);
    EXPECT_EQ(socketReloads, 0);
    EXPECT_EQ(logAppends, std::vector<std::size_t>{1});
    ASSERT_EQ(reconfigured, std::vector<std::size_t>{uuids.size()});
    EXPECT_EQ(document->project->history.entries.size(), uuids.size());
    EXPECT_EQ(document->project->websocketHistory().channels.size(), 1u);
    for (std::size_t i = 0; i < uuids.size(); ++i) {
        const Entry entry = stored(uuids[i]);
        ASSERT_TRUE(entry.transaction.response) << i;
        EXPECT_EQ(entry.transaction.request.uri, "/" + std::to_string(i));
        EXPECT_EQ(document->project->history.entries.at(uuids[i]).transaction.response->status, 200);
    }
}

// One poll can take the tunnel's whole queue, and the engine queues every log item: a reply of 200,000 of them,
// alone or between exchanges, is taken whole, and no item costs the main thread's stack a frame.
TEST_F(IntakeTest, ARunOfTheTunnelsWholeQueueOfLogItemsIsTakenWhole) {
    feed(std::vector<Events::Proxy>(200000, Events::Proxy{Event::Log{LogItem{}}}));
    EXPECT_EQ(logAppends, std::vector<std::size_t>{200000});

    std::vector<UUID> uuids(40);
    std::vector<Events::Proxy> mixed;
    for (const auto& uuid : uuids) {
        mixed.insert(mixed.end(), 5000, Events::Proxy{Event::Log{LogItem{}}});
        mixed.push_back(test::requestEvent(uuid));
        mixed.push_back(test::responseEvent(uuid));
    }
    mixed.insert(mixed.end(), 5000, Events::Proxy{Event::Log{LogItem{}}});
    feed(std::move(mixed));
    EXPECT_EQ(logAppends, (std::vector<std::size_t>{200000, 205000}));
    EXPECT_EQ(document->project->history.entries.size(), uuids.size());
    for (const auto& uuid : uuids) EXPECT_EQ(stored(uuid).transaction.response->status, 200);
}

TEST_F(IntakeTest, DroppedEventsChangeNothingAndLoseTheirBodyFiles) {
    const UUID uuid, stray, duplicateBody, strayBody;
    feed({test::requestEvent(uuid, test::getRequest("/first"))});
    const int reloadsBefore = historyReloads;
    writeBodyFile(duplicateBody, std::string(10, '\xff'));
    writeBodyFile(strayBody, std::string(10, '\xff'));
    auto duplicate = test::getRequest("/second", HTTP::Body::file(duplicateBody, Family::media, 10));
    feed({test::requestEvent(uuid, duplicate), test::responseEvent(stray, test::okResponse(HTTP::Body::file(strayBody, Family::media, 10)))});
    EXPECT_EQ(historyReloads, reloadsBefore);
    EXPECT_EQ(stored(uuid).transaction.request.uri, "/first");
    EXPECT_FALSE(fs::exists(directory / "data" / duplicateBody.uuidString()));
    EXPECT_FALSE(fs::exists(directory / "data" / strayBody.uuidString()));
}

TEST_F(IntakeTest, BodyFilesMoveIntoTheDocument) {
    const UUID uuid, body;
    writeBodyFile(body, std::string(2000, '\xfe'));
    feed({test::requestEvent(uuid), test::responseEvent(uuid, test::okResponse(HTTP::Body::file(body, Family::media, 2000)))});
    document->waitForFileAccess();
    EXPECT_FALSE(fs::exists(directory / "data" / body.uuidString()));
    EXPECT_TRUE(fs::exists(directory / "Project.tarn" / "cache" / body.uuidString()));
    EXPECT_EQ(stored(uuid).transaction.response->body, HTTP::Body::file(body, Family::media, 2000));
}

TEST_F(IntakeTest, WebSocketAndLogEvents) {
    const UUID channel;
    LogItem first, second;
    feed({{Event::WebSocketOpen{channel, test::target(), "/ws", {}}}});
    EXPECT_EQ(socketReloads, 0);
    EXPECT_EQ(document->project->websocketHistory().channels.size(), 1u);
    feed({{Event::WebSocketMessage{channel, Direction::outgoing, test::bytes("hi"), {}}},
          {Event::WebSocketMessage{channel, Direction::incoming, test::bytes("hi"), {}}},
          {Event::WebSocketMessage{UUID(), Direction::incoming, test::bytes("lost"), {}}},
          {Event::WebSocketClose{channel, foundation::Date{9}}},
          {Event::Log{first}},
          {Event::Log{second}}});
    EXPECT_EQ(socketReloads, 1);
    EXPECT_EQ(historyReloads, 0);
    EXPECT_EQ(logAppends, std::vector<std::size_t>{2});
    const auto& saved = document->project->websocketHistory().channels.at(channel);
    EXPECT_EQ(saved.entries.size(), 2u);
    EXPECT_EQ(saved.metrics.closeDate, foundation::Date{9});
}

// A message lands in the project's own copy of its channel; a project that no longer holds the channel gets the
// store's whole channel back.
TEST_F(IntakeTest, AWebSocketMessageReachesTheProjectsChannel) {
    const UUID channel;
    feed({{Event::WebSocketOpen{channel, test::target(), "/ws", {}}},
          {Event::WebSocketMessage{channel, Direction::outgoing, test::bytes("one"), {}}}});
    document->project->mutableWebsocketHistory().channels.clear();
    feed({{Event::WebSocketMessage{channel, Direction::incoming, test::bytes("two"), {}}}});
    settle();
    const auto& channels = document->project->websocketHistory().channels;
    ASSERT_TRUE(channels.contains(channel));
    std::vector<std::string> texts;
    for (const auto& [uuid, entry] : channels.at(channel).entries)
        texts.emplace_back(entry.message.data.begin(), entry.message.data.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    feed({{Event::WebSocketMessage{channel, Direction::incoming, test::bytes("three"), {}}}});
    EXPECT_EQ(channels.at(channel).entries.size(), 3u);
}

// What a poll reply held that could not be read never reaches the document, and the close says how much: the
// events a reply left out, and the replies that did not read at all. Such losses used to pass unsaid.
TEST_F(IntakeTest, EventsThatCouldNotBeReadAreCountedAndTheCloseSaysSo) {
    const UUID uuid;
    foundation::Array partly{foundation::encode(test::requestEvent(uuid)),
                             foundation::Value(foundation::Object{{"request", foundation::Value(std::string("nonsense"))}})};
    {
        std::lock_guard guard(tunnel->lock);
        tunnel->replies.push_back(foundation::toBinaryPropertyList(foundation::Value(partly)));
        tunnel->replies.push_back(foundation::Data{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'});
    }
    capture->tunnelReader()->readTunnel();
    capture->tunnelReader()->readTunnel();
    settle();
    EXPECT_TRUE(document->project->history.entries.contains(uuid)) << "the reply's good event is kept";
    EXPECT_EQ(capture->eventsNotKept(), 1u);
    const auto failure = capture->close();
    EXPECT_EQ(failure, "1 captured event could not be taken into the project; 1 reply of the tunnel could not be "
                       "read, with the events it held");
}

TEST_F(IntakeTest, PollFollowsTheTunnelStatus) {
    ASSERT_TRUE(capture->tunnelReader()->isReading());
    const UUID uuid;
    feed({test::requestEvent(uuid)});
    EXPECT_TRUE(document->project->history.entries.contains(uuid));
    disconnectTunnel();
    EXPECT_FALSE(capture->tunnelReader()->isReading());
    // The poll runs on the test clock: it ticks only when the clock moves.
    connectTunnel();
    const auto polls = tunnel->count(TunnelMessage::Kind::events);
    advance(1.0);
    EXPECT_EQ(tunnel->count(TunnelMessage::Kind::events), polls + 5);
}

// A project opened in the background with its history's store built there: the capture takes that store while
// the settings' filter and sort orders are those it was built with, and builds its own from the settings when
// they changed meanwhile. Either way every entry is there once, in the settings' order, and numbering goes on.
class PreparedHistoryTest : public test::ScreenFixture {};

TEST_F(PreparedHistoryTest, ThePreparedStoreIsTakenOnlyWhileTheSettingsAreThoseItWasBuiltWith) {
    const fs::path package = directory / "Other.tarn";
    Document::createEmpty(package);
    {
        auto writing = Document::make(package);
        writing->open();
        for (int i = 1; i <= 5; ++i) {
            Entry entry;
            entry.number = i;
            entry.transaction.request = test::getRequest("/" + std::to_string(i));
            if (i % 2 == 1) entry.flag = Flag::red;
            writing->project->history.entries.emplace(entry.uuid, std::move(entry));
        }
        writing->updateChangeCount();
        ASSERT_EQ(writing->close(), std::nullopt);
    }
    const auto numbers = [](const std::shared_ptr<DocumentCapture>& capture) {
        return capture->entryStore()->runAndWait([](EntryStore& store) {
            std::vector<std::int64_t> listed;
            for (const Entry& entry : store.sortedEntries()) listed.push_back(entry.number);
            return listed;
        });
    };
    const auto openWithPrepared = [&] {
        auto opening = Document::make(package);
        auto prepared = std::make_shared<std::shared_ptr<DocumentCapture::PreparedHistory>>();
        std::optional<std::optional<std::string>> outcome;
        opening->openInBackground([&](std::optional<std::string> failure) { outcome = std::move(failure); },
                                  [prepared, filter = settings.filter(), orders = settings.sortOrders()](const Project& project) {
                                      *prepared = DocumentCapture::prepareHistory(project, filter, orders);
                                  });
        EXPECT_TRUE(test::waitFor([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome.value_or("not answered"), std::nullopt);
        EXPECT_TRUE(*prepared);
        return std::pair{opening, *prepared};
    };

    {
        auto [opened, prepared] = openWithPrepared();
        auto other = DocumentCapture::make(opened, settings, FileCache(directory / "data"), prepared);
        EXPECT_EQ(numbers(other), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
        const Entry added = other->entryStore()->runAndWait([](EntryStore& store) {
            return store.addRequest(UUID(), test::target(), test::getRequest("/new"), {});
        });
        EXPECT_EQ(added.number, 6);
        EXPECT_EQ(other->close(false), std::nullopt);
    }
    {
        auto [opened, prepared] = openWithPrepared();
        Filter redOnly;
        redOnly.flags = {Flag::red};
        settings.setFilter(redOnly);
        auto other = DocumentCapture::make(opened, settings, FileCache(directory / "data"), prepared);
        EXPECT_EQ(numbers(other), (std::vector<std::int64_t>{5, 3, 1}));
        EXPECT_EQ(other->close(false), std::nullopt);
        settings.setFilter(Filter::defaultFilter());
    }
}

}  // namespace
}  // namespace tarn
