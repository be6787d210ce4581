#include "TransactionCoordinator.h"

#include <gtest/gtest.h>

#include "Handlers/RequestWriter.h"
#include "Handlers/ResponseWriter.h"
#include "RecordingTesting.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::RequestReport;
using test::ResponseReport;
using test::TestChannel;
using test::TestRecordingHost;
using Body = Transaction::Body;

// A joined connection pair with the two writers, reporting to a test host.
struct Connection {
    explicit Connection(std::shared_ptr<TestRecordingHost> given = std::make_shared<TestRecordingHost>())
        : host(std::move(given)) {
        responseWriter = std::make_shared<ResponseWriter>(host, "origin.test");
        requestWriter = std::make_shared<RequestWriter>(
            host, SocketAddress{SocketAddress::Family::ipv4, "192.0.2.7", 8443}, Target{"origin.test", 8443, true},
            responseWriter);
        client.pipeline().addLast(requestWriter);
        upstream.pipeline().addLast(responseWriter);
        settle();
    }
    void settle() {
        client.runPendingTasks();
        upstream.runPendingTasks();
    }

    void request(RequestHead head, std::vector<std::string> parts = {}, bool ends = true) {
        client.writeInbound(std::move(head));
        for (const std::string& part : parts) client.writeInbound(ByteBuffer::copyOf(part));
        if (ends) client.writeInbound(RequestEnd{});
    }
    void response(ResponseHead head, std::vector<std::string> parts = {}, bool ends = true) {
        upstream.writeInbound(std::move(head));
        for (const std::string& part : parts) upstream.writeInbound(ByteBuffer::copyOf(part));
        if (ends) upstream.writeInbound(ResponseEnd{});
    }

    // Copies of the reports of one kind, taken now: a pointer into one lives as long as the vector held.
    std::vector<RequestReport> requests() const { return host->spy->all<RequestReport>(); }
    std::vector<ResponseReport> responses() const { return host->spy->all<ResponseReport>(); }

    std::shared_ptr<TestRecordingHost> host;
    // A body file whose work is never answered keeps its transaction waiting, and the two hold each other:
    // what the test left unanswered is answered once the channels (the members below) have gone.
    struct UnansweredFileWork {
        ~UnansweredFileWork() { host->files.completeAll(); }
        std::shared_ptr<TestRecordingHost> host;
    } unansweredFileWork{host};
    std::shared_ptr<ResponseWriter> responseWriter;
    std::shared_ptr<RequestWriter> requestWriter;
    TestChannel client;
    TestChannel upstream;
};

RequestHead get(std::string uri = "/") { return {"GET", std::move(uri), {1, 1}, {{"Host", "origin.test"}}}; }
RequestHead post(HttpHeaders headers) { return {"POST", "/upload", {1, 1}, std::move(headers)}; }
ResponseHead ok(HttpHeaders headers = {}) { return {{1, 1}, 200, "OK", std::move(headers)}; }

std::string fileName(const Body& body) {
    auto* file = std::get_if<Body::File>(&body.content);
    return file ? file->uuid.uuidString() : "";
}
std::string inMemory(const Body& body) {
    auto* data = std::get_if<Body::InMemory>(&body.content);
    return data ? std::string(data->bytes.begin(), data->bytes.end()) : "";
}

TEST(TransactionCoordinatorTest, ReportsRequestAtItsEndAndResponseAtItsEndUnderOneUUID) {
    Connection c;
    c.request(get("/a?b"));
    ASSERT_EQ(c.host->spy->order(), std::vector<std::string>{"request"}) << "reported before the end is passed on";
    auto head = c.client.readInbound<RequestHead>();
    EXPECT_EQ(head->uri, "/a?b");
    EXPECT_TRUE(c.client.readInbound<RequestEnd>());

    c.response(ok({{"Content-Length", "5"}}), {"hel", "lo"});
    ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));

    const RequestReport request = c.requests()[0];
    const ResponseReport response = c.responses()[0];
    EXPECT_EQ(request.uuid, response.uuid);
    EXPECT_EQ(request.target.host, "origin.test");
    EXPECT_EQ(request.request.method, "GET");
    EXPECT_EQ(request.request.version, "1.1");
    EXPECT_EQ(request.request.body, Body{Body::None{}}) << "an empty body is none";
    EXPECT_EQ(response.response.status, 200);
    EXPECT_EQ(inMemory(response.response.body), "hello");

    const Transaction::Metrics& atRequest = request.metrics;
    EXPECT_TRUE(atRequest.requestStartDate && atRequest.requestEndDate);
    EXPECT_FALSE(atRequest.responseStartDate || atRequest.responseEndDate || atRequest.responseInterval);
    EXPECT_EQ(atRequest.localAddress, "127.0.0.1");
    EXPECT_EQ(atRequest.localPort, 8080);
    EXPECT_EQ(atRequest.remoteAddress, "192.0.2.7");
    EXPECT_EQ(atRequest.remotePort, 8443);
    EXPECT_EQ(atRequest.networkProtocolName, "http/1.1");

    const Transaction::Metrics& atResponse = response.metrics;
    EXPECT_EQ(atResponse.countOfResponseBodyBytesReceived, 5);
    ASSERT_TRUE(atResponse.responseInterval);
    EXPECT_DOUBLE_EQ(*atResponse.responseInterval, atResponse.responseStartDate->timeIntervalSince(*atResponse.requestEndDate));
    EXPECT_GT(*atResponse.responseInterval, 0);
}

TEST(TransactionCoordinatorTest, EarlyResponsesWaitForTheRequestReport) {
    {
        SCOPED_TRACE("response starts before the request ends and ends after it: negative interval");
        Connection c;
        c.request(post({{"Content-Length", "2"}}), {"ab"}, false);
        c.response(ok(), {}, false);
        c.client.writeInbound(RequestEnd{});
        c.upstream.writeInbound(ResponseEnd{});
        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
        ASSERT_TRUE(c.responses()[0].metrics.responseInterval);
        EXPECT_LT(*c.responses()[0].metrics.responseInterval, 0);
    }
    {
        SCOPED_TRACE("response ends before the request ends: reported after it, without an interval");
        Connection c;
        c.request(post({{"Content-Length", "2"}}), {"ab"}, false);
        c.response(ok(), {"done"});
        EXPECT_TRUE(c.host->spy->reports.empty());
        c.client.writeInbound(RequestEnd{});
        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
        EXPECT_FALSE(c.responses()[0].metrics.responseInterval);
        EXPECT_EQ(inMemory(c.responses()[0].response.body), "done");
        EXPECT_EQ(inMemory(c.requests()[0].request.body), "ab");
    }
}

// A client that gives its upload up before any answer began leaves an exchange as it came: the request without
// an end date, holding the bytes that arrived, a response of status 0 and an error item. It used to leave nothing.
TEST(TransactionCoordinatorTest, ARequestGivenUpBeforeAnyResponseIsReportedAsFarAsItCame) {
    Connection c;
    c.request(post({{"Content-Length", "10"}}), {"abc"}, false);
    c.client.closeFromPeer();
    c.upstream.closeFromPeer();
    c.settle();
    ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "log", "response"}));
    const RequestReport request = c.requests()[0];
    EXPECT_FALSE(request.metrics.requestEndDate);
    EXPECT_EQ(request.metrics.countOfRequestBodyBytesSent, 3);
    EXPECT_EQ(inMemory(request.request.body), "abc");
    const ResponseReport response = c.responses()[0];
    EXPECT_EQ(response.uuid, request.uuid);
    EXPECT_EQ(response.response.status, 0);
    EXPECT_FALSE(response.metrics.responseStartDate);
    EXPECT_EQ(c.host->spy->all<LogItem>()[0].address,
              "origin.test:8443: no response: the client closed its connection before any answer");
}

// An origin that breaks off its answer (a reset mid-body, a short or truncated body) leaves the client with a
// status, headers and part of a body: that is what is recorded, without an end date, and an error item says
// why and how much arrived. It used to leave a row that looked pending forever.
TEST(TransactionCoordinatorTest, AResponseThatBreaksOffIsReportedAsTheClientReceivedIt) {
    struct Case {
        const char* name;
        bool toFile;
        bool reset;
        bool requestEnded;
    };
    for (const Case& cut : {Case{"in memory, closed", false, false, true}, Case{"in memory, reset", false, true, true},
                            Case{"in a file, closed", true, false, true}, Case{"in a file, reset", true, true, true},
                            Case{"the upload still under way", false, false, false}}) {
        SCOPED_TRACE(cut.name);
        Connection c;
        if (cut.toFile) {
            c.host->enableFileStorage(4);
            c.host->files.answersAtOnce = true;
        }
        if (cut.requestEnded) c.request(get());
        else c.request(post({{"Content-Length", "10"}}), {"ab"}, false);
        c.response(ok({{"Content-Length", "10"}, {"Content-Type", "text/plain"}}), {"abc", "de"}, false);
        if (cut.reset) {
            c.upstream.channel().pipeline().fireErrorCaught(
                std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_reset))));
        }
        c.upstream.closeFromPeer();
        c.client.closeFromPeer();
        c.settle();

        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "log", "response"}));
        const ResponseReport response = c.responses()[0];
        EXPECT_EQ(response.uuid, c.requests()[0].uuid);
        EXPECT_EQ(response.response.status, 200);
        ASSERT_EQ(response.response.headers.size(), 2u) << "the head the client got";
        if (cut.toFile) {
            EXPECT_EQ(std::get<Body::File>(response.response.body.content).size, 5);
            EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(response.response.body)], "abcde");
        } else {
            EXPECT_EQ(inMemory(response.response.body), "abcde");
        }
        EXPECT_TRUE(response.metrics.responseStartDate);
        EXPECT_FALSE(response.metrics.responseEndDate) << "no end: it ended early";
        EXPECT_FALSE(response.metrics.responseInterval);
        EXPECT_EQ(response.metrics.countOfResponseBodyBytesReceived, 5);
        EXPECT_EQ(c.requests()[0].metrics.requestEndDate.has_value(), cut.requestEnded);

        const LogItem item = c.host->spy->all<LogItem>()[0];
        EXPECT_EQ(item.event, LogEvent::httpsUpgradeFailed) << "the target is TLS";
        EXPECT_EQ(item.level, LogLevel::error);
        const std::string why = cut.reset ? std::make_error_code(std::errc::connection_reset).message() : "the upstream connection closed";
        EXPECT_EQ(item.address, "origin.test:8443: the response ended early (" + why + "); 5 of 10 body bytes arrived");
    }
}

// A client that gives up after its request ended (a cancelled download, a wait for an answer given up, a
// connection reset) ends its exchange as it had it: the response as far as it came, or no response at all
// (status 0, no head, no body, no response dates), and an error item says why.
TEST(TransactionCoordinatorTest, AnExchangeItsClientGaveUpEndsAsTheClientHadIt) {
    const std::string reset = std::make_error_code(std::errc::connection_reset).message();
    struct Case {
        const char* name;
        bool answerBegan;
        bool clientReset;
        std::string logged;
    };
    const Case cases[] = {
        {"a download cancelled", true, false,
         "origin.test:8443: the response ended early (the client closed its connection); 3 of 10 body bytes arrived"},
        {"a download whose client connection failed", true, true,
         "origin.test:8443: the response ended early (the client connection failed: " + reset + "); 3 of 10 body bytes arrived"},
        {"a wait for the answer given up", false, false,
         "origin.test:8443: no response: the client closed its connection before any answer"},
        {"a connection reset while waiting", false, true,
         "origin.test:8443: no response: the client connection failed: " + reset + " before any answer"},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        Connection c;
        c.request(get());
        if (given.answerBegan) c.response(ok({{"Content-Length", "10"}}), {"abc"}, false);
        if (given.clientReset) {
            c.client.channel().pipeline().fireErrorCaught(
                std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_reset))));
        }
        c.client.closeFromPeer();
        c.upstream.closeFromPeer();
        c.settle();
        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "log", "response"}));
        const LogItem item = c.host->spy->all<LogItem>()[0];
        EXPECT_EQ(item.level, LogLevel::error);
        EXPECT_EQ(item.address, given.logged);
        const ResponseReport response = c.responses()[0];
        EXPECT_EQ(response.uuid, c.requests()[0].uuid);
        EXPECT_FALSE(response.metrics.responseEndDate);
        if (given.answerBegan) {
            EXPECT_EQ(response.response.status, 200);
            EXPECT_EQ(inMemory(response.response.body), "abc");
        } else {
            EXPECT_EQ(response.response.status, 0);
            EXPECT_TRUE(response.response.headers.empty());
            EXPECT_EQ(response.response.body, Body{Body::None{}});
            EXPECT_FALSE(response.metrics.responseStartDate);
            EXPECT_TRUE(response.metrics.requestEndDate);
        }
    }
}

// An error on the client connection that leaves it open does not end the exchange waiting for its answer:
// the origin's answer is recorded as it comes.
TEST(TransactionCoordinatorTest, AClientErrorThatLeavesTheConnectionOpenDoesNotEndTheExchange) {
    Connection c;
    c.request(get());
    c.client.channel().pipeline().fireErrorCaught(std::make_exception_ptr(std::runtime_error("a later request is unreadable")));
    c.response(ok({{"Content-Length", "2"}}), {"ok"});
    c.settle();
    ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
    EXPECT_EQ(c.responses()[0].response.status, 200);
    EXPECT_TRUE(c.responses()[0].metrics.responseEndDate);
}

// The proxy's own answer (the origin could not be reached, or ended before answering) is recorded as the
// response; a request still under way is reported as far as it came.
TEST(TransactionCoordinatorTest, AnAnswerOfTheProxyItselfIsRecordedAsTheResponse) {
    for (bool requestEnded : {true, false}) {
        SCOPED_TRACE(requestEnded ? "the request had ended" : "the upload was under way");
        Connection c;
        if (requestEnded) c.request(get());
        else c.request(post({{"Content-Length", "10"}}), {"abc"}, false);
        c.upstream.closeFromPeer();
        c.settle();
        auto coordinator = c.responseWriter->coordinator();
        ASSERT_TRUE(coordinator);
        auto probe = std::make_shared<ChannelHandler>();
        c.client.pipeline().addFirst(probe);
        c.settle();
        coordinator->answeredLocally(recordedHead(ResponseHead{{1, 1}, 502, "Bad Gateway", {{"Content-Length", "7"}}}),
                                     ByteBuffer::copyOf("reason\n"), *c.client.pipeline().context(*probe));
        c.settle();
        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
        EXPECT_EQ(c.responses()[0].response.status, 502);
        EXPECT_EQ(inMemory(c.responses()[0].response.body), "reason\n");
        EXPECT_TRUE(c.responses()[0].metrics.responseEndDate);
        EXPECT_EQ(c.requests()[0].metrics.requestEndDate.has_value(), requestEnded);
        if (!requestEnded) {
            EXPECT_EQ(inMemory(c.requests()[0].request.body), "abc");
        }
        EXPECT_FALSE(coordinator->hasResponse()) << "the transaction is over";
    }
}

TEST(TransactionCoordinatorTest, KeepAliveGivesEachRequestItsOwnTransaction) {
    Connection c;
    c.request(get("/1"));
    c.response(ok(), {"one"});
    c.request(get("/2"));
    c.response(ok(), {"two"});
    ASSERT_EQ(c.requests().size(), 2u);
    ASSERT_EQ(c.responses().size(), 2u);
    EXPECT_NE(c.requests()[0].uuid, c.requests()[1].uuid);
    EXPECT_EQ(c.responses()[1].uuid, c.requests()[1].uuid);
    EXPECT_EQ(inMemory(c.responses()[1].response.body), "two");
}

TEST(TransactionCoordinatorTest, RecordsHeadsWithoutTransferEncodingButPassesThemOnUnchanged) {
    Connection c;
    c.request(post({{"Host", "origin.test"}, {"Transfer-Encoding", "chunked"}, {"X-A", "1"}}), {"ab", "cd"});
    c.response(ok({{"transfer-encoding", "chunked"}}), {"x"});
    EXPECT_EQ(c.client.readInbound<RequestHead>()->headers.first("Transfer-Encoding"), "chunked");
    EXPECT_EQ(c.upstream.readInbound<ResponseHead>()->headers.first("transfer-encoding"), "chunked");

    const std::vector<Header> recorded = c.requests()[0].request.headers;
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].name, "Host");
    EXPECT_EQ(recorded[1].name, "X-A");
    EXPECT_TRUE(c.responses()[0].response.headers.empty());
    EXPECT_EQ(inMemory(c.requests()[0].request.body), "abcd") << "the body without its chunk framing";
}

TEST(TransactionCoordinatorTest, RecordsOnlyTheChosenContentTypesButCountsEveryByte) {
    struct Case {
        const char* name;
        bool limited;
        std::optional<std::string> contentType;
        bool recorded;
    };
    const Case cases[] = {
        {"an enabled type with parameters", true, "application/json; charset=utf-8", true},
        {"case counts", true, "Application/JSON", false},
        {"a disabled entry", true, "text/plain", false},
        {"no content type", true, std::nullopt, false},
        {"only separators", true, ";;", false},
        {"not limited", false, "image/png", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Connection c;
        c.host->mutableOptions().writeContentTypesLimited = k.limited;
        c.host->mutableOptions().writeContentTypes = {{"application/json", true}, {"text/plain", false}};
        HttpHeaders headers;
        if (k.contentType) headers.add("Content-Type", *k.contentType);
        c.request(get());
        c.response(ok(headers), {"{}", "!"});
        const ResponseReport report = c.responses().at(0);
        EXPECT_EQ(inMemory(report.response.body), k.recorded ? "{}!" : "");
        EXPECT_EQ(report.metrics.countOfResponseBodyBytesReceived, 3);
    }
}

TEST(TransactionCoordinatorTest, AnnouncedLengthIsRangeChecked) {
    struct Case {
        const char* value;
        std::int64_t length;
    };
    const Case cases[] = {{"1001", 1001},
                          {"+1001", 1001},
                          {"-5", 0},
                          {"abc", 0},
                          {"", 0},
                          {"12abc", 0},
                          {"9223372036854775807", 9223372036854775807},
                          {"9223372036854775808", 0},
                          {"99999999999999999999999", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(TransactionCoordinator::announcedLength({{"Content-Length", k.value}}), k.length);
    }
    EXPECT_EQ(TransactionCoordinator::announcedLength({}), 0);
}

TEST(TransactionCoordinatorTest, BodiesAnnouncedAboveTheThresholdGoToFilesOfTheirOwn) {
    Connection c;
    c.host->enableFileStorage(1000);
    c.host->files.answersAtOnce = true;
    c.request(post({{"Content-Length", "1000"}}), {std::string(1000, 'q')});
    c.response(ok({{"Content-Length", "1001"}}), {std::string(600, 'a'), std::string(401, 'b')});

    EXPECT_EQ(inMemory(c.requests()[0].request.body).size(), 1000u) << "a length equal to the threshold stays in memory";
    const Body body = c.responses()[0].response.body;
    ASSERT_NE(fileName(body), "");
    EXPECT_EQ(std::get<Body::File>(body.content).size, 1001);
    EXPECT_NE(fileName(body), c.responses()[0].uuid.uuidString()) << "the file has its own UUID";
    const std::string path = "/recordings/" + fileName(body);
    EXPECT_EQ(c.host->files.contents[path], std::string(600, 'a') + std::string(401, 'b'));
    EXPECT_EQ(c.host->files.closes[path], 1);
}

// A request body in a file is reported once the file is complete; the response waits for that report.
TEST(TransactionCoordinatorTest, FileBodiesHoldTheirReportsUntilTheFileIsComplete) {
    Connection c;
    c.host->enableFileStorage(4);
    c.request(post({{"Content-Length", "6"}}), {"abc", "def"});
    c.response(ok({{"Content-Length", "5"}}), {"12345"});
    EXPECT_TRUE(c.host->spy->reports.empty());
    EXPECT_TRUE(c.client.readInbound<RequestHead>()) << "the traffic is not held";

    ASSERT_EQ(c.host->files.nextKind(), test::ScriptedFileIO::Kind::open);
    c.host->files.completeAll();
    ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
    const RequestReport request = c.requests()[0];
    EXPECT_EQ(std::get<Body::File>(request.request.body.content).size, 6);
    EXPECT_TRUE(request.metrics.responseStartDate) << "the metrics as they stand when the file completes";
    EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(request.request.body)], "abcdef");
    EXPECT_NE(fileName(request.request.body), fileName(c.responses()[0].response.body));
}

TEST(TransactionCoordinatorTest, UnfinishedFilesAreStillReportedOnceTheirMessageEnded) {
    {
        SCOPED_TRACE("the upstream closes after the end: the file completes normally");
        Connection c;
        c.host->enableFileStorage(0);
        c.request(get());
        c.response(ok({{"Content-Length", "3"}}), {"abc"});
        c.upstream.closeFromPeer();
        c.settle();
        c.host->files.completeAll();
        ASSERT_EQ(c.responses().size(), 1u);
        EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(c.responses()[0].response.body)], "abc");
    }
    {
        SCOPED_TRACE("an error after the end abandons the file; the response is reported all the same");
        Connection c;
        c.host->enableFileStorage(0);
        c.request(get());
        c.response(ok({{"Content-Length", "3"}}), {"abc"});
        c.host->files.complete();  // the open
        c.upstream.channel().pipeline().fireErrorCaught(std::make_exception_ptr(std::runtime_error("reset")));
        c.host->files.completeAll();
        ASSERT_EQ(c.responses().size(), 1u);
        EXPECT_EQ(std::get<Body::File>(c.responses()[0].response.body.content).size, 3);
    }
}

// A body is recorded with the bytes its file actually holds: a disk that refuses the file (full, failing) is
// an error item, the request is marked cut short (no end date), and a body that kept nothing is none, its empty
// file removed. A full disk used to leave bodies claimed whole on files that held part of them or nothing.
TEST(TransactionCoordinatorTest, BodyFilesAreReportedWithTheBytesTheyKeep) {
    struct Case {
        const char* name;
        bool openFails;
        std::size_t partial;  // bytes of the failing write that reached the file
    };
    for (const Case& disk : {Case{"the write fails half-way", false, 4}, Case{"the write fails at once", false, 0},
                             Case{"the open fails", true, 0}}) {
        SCOPED_TRACE(disk.name);
        Connection c;
        c.host->enableFileStorage(4);
        c.request(post({{"Content-Length", "8"}}), {"abcd", "efgh"});
        if (disk.openFails) {
            c.host->files.fail("No such file or directory");
        } else {
            c.host->files.complete();  // the open
            c.host->files.fail("No space left on device", disk.partial);
            c.host->files.completeAll();  // the close
        }
        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"log", "request"}));
        const Body body = c.requests()[0].request.body;
        const LogItem item = c.host->spy->all<LogItem>()[0];
        EXPECT_EQ(item.event, LogEvent::bodyFileNotWritten);
        EXPECT_EQ(item.level, LogLevel::error);
        ASSERT_TRUE(item.address);
        EXPECT_TRUE(item.address->starts_with("origin.test: the request body file ")) << *item.address;
        EXPECT_TRUE(c.requests()[0].metrics.requestStartDate);
        EXPECT_FALSE(c.requests()[0].metrics.requestEndDate) << "not a complete body";
        const std::string reason = disk.openFails ? "No such file or directory" : "No space left on device";
        EXPECT_TRUE(item.address->ends_with(" could not be written (" + reason + "); " + std::to_string(disk.partial) +
                                            " of 8 bytes kept"))
            << *item.address;
        EXPECT_EQ(c.requests()[0].metrics.countOfRequestBodyBytesSent, 8) << "every byte that passed is counted";
        if (disk.partial) {
            EXPECT_EQ(std::get<Body::File>(body.content).size, 4);
            EXPECT_TRUE(c.host->files.removed.empty());
        } else {
            EXPECT_EQ(body, Body{Body::None{}});
            EXPECT_EQ(c.host->files.removed.size(), 1u) << "no report names the file";
        }
    }
}

// A body announced above the threshold that brings no byte (the answer to a HEAD, an upload answered at once)
// is no body: reported as none, and no empty file is left.
TEST(TransactionCoordinatorTest, ZeroByteBodiesAreNoneAndLeaveNoFile) {
    Connection c;
    c.host->enableFileStorage(4);
    c.host->files.answersAtOnce = true;
    c.request({"HEAD", "/large", {1, 1}, {{"Host", "origin.test"}}});
    c.response(ok({{"Content-Length", "5000000"}}));
    ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
    EXPECT_EQ(c.responses()[0].response.body, Body{Body::None{}});
    ASSERT_EQ(c.host->files.removed.size(), 1u);
    EXPECT_FALSE(c.host->files.contents.contains(c.host->files.removed[0]));
}

// The body file of an upload given up before any answer keeps the bytes that arrived, and its report names
// it; files that reports name stay. It used to be removed with the exchange.
TEST(TransactionCoordinatorTest, BodyFilesOfAbandonedUploadsStayWithTheirReports) {
    auto host = std::make_shared<TestRecordingHost>();
    {
        Connection c(host);
        host->enableFileStorage(4);
        host->files.answersAtOnce = true;
        c.request(post({{"Content-Length", "100"}}), {"abcdefgh"}, false);
        c.client.closeFromPeer();
        c.upstream.closeFromPeer();
        c.settle();
        // The reports are copies: the file is read from one held here.
        const std::vector<RequestReport> requests = c.requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto* file = std::get_if<Body::File>(&requests[0].request.body.content);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size, 8);
        EXPECT_FALSE(requests[0].metrics.requestEndDate);
        ASSERT_EQ(c.responses().size(), 1u);
        EXPECT_EQ(c.responses()[0].response.status, 0);
    }
    EXPECT_TRUE(host->files.removed.empty()) << "the upload's file stays";
    {
        Connection c(host);
        c.request(post({{"Content-Length", "8"}}), {"abcdefgh"});
        c.response(ok({{"Content-Length", "5"}}), {"12345"});
    }
    EXPECT_TRUE(host->files.removed.empty()) << "reported files stay";
    EXPECT_EQ(host->files.contents.size(), 3u);
}

// Body files take bytes only while the recorded bodies' size limit lets them: the part that passes it is kept up
// to the limit, later parts not at all, and the message, once ended, is reported cut short with the bytes kept
// and an error item.
TEST(TransactionCoordinatorTest, BodyFilesStopAtTheRecordedBodiesSizeLimit) {
    auto host = std::make_shared<TestRecordingHost>();
    Connection c(host);
    host->enableFileStorage(4);
    host->mutableOptions().fileStorageMaxSize = 10;
    host->bodyFileBudget = 10;
    host->files.answersAtOnce = true;
    c.request(get());
    c.response(ok({{"Content-Length", "24"}}), {"abcdefgh", "ijklmnop", "qrstuvwx"});
    c.settle();
    ASSERT_EQ(c.responses().size(), 1u);
    const ResponseReport response = c.responses()[0];
    const auto* file = std::get_if<Body::File>(&response.response.body.content);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 10);
    EXPECT_EQ(host->files.contents.at("/recordings/" + file->uuid.uuidString()), "abcdefghij");
    EXPECT_EQ(response.metrics.countOfResponseBodyBytesReceived, 24);
    EXPECT_FALSE(response.metrics.responseEndDate) << "cut short";
    const auto items = host->spy->all<LogItem>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].event, LogEvent::bodyFileNotWritten);
    EXPECT_EQ(items[0].address, "origin.test: the response body file " + file->uuid.uuidString() +
                                    " stopped at the recorded bodies' size limit of 10 bytes; 10 of 24 bytes kept");
}

// Bodies without an announced length grow in memory only so far.
TEST(TransactionCoordinatorTest, InMemoryBodiesAreBounded) {
    {
        SCOPED_TRACE("file storage on: past fileStorageBodySize the body moves to a file, in order");
        Connection c;
        c.host->enableFileStorage(10);
        c.host->files.answersAtOnce = true;
        c.request(get());
        c.response(ok({{"Transfer-Encoding", "chunked"}}), {"0123456", "789ab", "cdef"});
        const Body body = c.responses()[0].response.body;
        ASSERT_NE(fileName(body), "");
        EXPECT_EQ(std::get<Body::File>(body.content).size, 16);
        EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(body)], "0123456789abcdef");
    }
    {
        SCOPED_TRACE("file storage off: past the hard cap the body is no longer kept, the count stays exact");
        Connection c;
        c.request(get());
        c.upstream.writeInbound(ok());
        ByteBuffer mebibyte = ByteBuffer::copyOf(std::string(1024 * 1024, 'm'));
        const std::size_t parts = TransactionCoordinator::kMaxInMemoryBodySize / mebibyte.readableBytes() + 1;
        for (std::size_t i = 0; i < parts; ++i) c.upstream.writeInbound(mebibyte);
        c.upstream.writeInbound(ResponseEnd{});
        EXPECT_EQ(c.responses()[0].response.body, Body{Body::None{}});
        EXPECT_EQ(c.responses()[0].metrics.countOfResponseBodyBytesReceived,
                  static_cast<std::int64_t>(parts * mebibyte.readableBytes()));
    }
}

// The disk falling behind the network pauses reading on that connection instead of queueing without bound.
TEST(TransactionCoordinatorTest, SlowBodyFilesPauseReadingUntilTheyCatchUp) {
    Connection c;
    c.host->enableFileStorage(0);
    c.request(get());
    c.response(ok({{"Content-Length", "100000000"}}), {}, false);
    c.host->files.complete();  // the open
    ByteBuffer mebibyte = ByteBuffer::copyOf(std::string(1024 * 1024, 'm'));
    for (int i = 0; i < 6; ++i) c.upstream.writeInbound(mebibyte);

    const int before = c.upstream.readRequests();
    c.upstream.channel().read();
    c.settle();
    EXPECT_EQ(c.upstream.readRequests(), before) << "held while more than the high-water mark waits";

    while (!c.host->files.calls.empty()) c.host->files.complete();
    c.settle();
    EXPECT_EQ(c.upstream.readRequests(), before + 1) << "the held read is issued once the file caught up";
    EXPECT_EQ(c.host->files.contents.begin()->second.size(), 6u * 1024 * 1024);
}

// On a keep-alive connection each response's file may stay under the mark on its own while the files of
// the responses before it are still being written: the mark is for all of the connection's files together.
TEST(TransactionCoordinatorTest, TheBacklogSpansEveryBodyFileOfTheConnection) {
    Connection c;
    c.host->enableFileStorage(0);
    const std::string body(512 * 1024, 'k');
    const int before = c.upstream.readRequests();
    for (int exchange = 0; exchange < 3; ++exchange) {
        c.request(get("/" + std::to_string(exchange)));
        c.response(ok({{"Content-Length", std::to_string(body.size())}}), {body});
    }
    c.upstream.channel().read();
    c.settle();
    EXPECT_EQ(c.upstream.readRequests(), before) << "1.5 MiB waits in three files, none above the mark alone";
    EXPECT_TRUE(c.responses().empty());

    c.host->files.completeAll();
    c.settle();
    EXPECT_EQ(c.upstream.readRequests(), before + 1) << "the held read is issued once the files caught up";
    ASSERT_EQ(c.responses().size(), 3u);
    for (const ResponseReport& response : c.responses()) {
        EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(response.response.body)], body);
    }

    c.request(get("/after"));
    c.response(ok({{"Content-Length", "4"}}), {"done"});
    c.upstream.channel().read();
    c.settle();
    EXPECT_EQ(c.upstream.readRequests(), before + 2) << "finished files leave nothing counted";
}

TEST(TransactionCoordinatorTest, PartsOutOfStateAreLoggedAndDiscarded) {
    Connection c;
    c.client.writeInbound(ByteBuffer::copyOf("stray"));
    c.client.writeInbound(RequestEnd{});
    c.upstream.writeInbound(ok());
    c.upstream.writeInbound(ResponseEnd{});
    EXPECT_FALSE(c.client.readInboundMessage());
    EXPECT_FALSE(c.upstream.readInboundMessage());
    EXPECT_EQ(c.host->spy->loggedEvents(),
              (std::vector<LogEvent>{LogEvent::requestWriterIncorrectState, LogEvent::requestWriterIncorrectState,
                                     LogEvent::responseWriterIncorrectState, LogEvent::responseWriterIncorrectState}));
    const LogItem item = c.host->spy->all<LogItem>()[0];
    EXPECT_EQ(item.level, LogLevel::error);
    EXPECT_EQ(item.address, "origin.test");

    // A request head while the previous response is still under way is recorded but never gets a response.
    Connection d;
    d.request(get("/1"));
    d.upstream.writeInbound(ok());
    d.request(get("/2"));
    EXPECT_EQ(d.host->spy->order(), (std::vector<std::string>{"request", "log", "request"}));
    EXPECT_EQ(d.host->spy->loggedEvents(), std::vector<LogEvent>{LogEvent::responseWriterIncorrectState});
}

TEST(TransactionCoordinatorTest, WithoutADelegateNothingIsReportedAndTheRecordingGoesOn) {
    Connection c;
    c.host->dropDelegate();
    c.request(post({{"Content-Length", "1"}}), {"a"}, false);
    c.response(ok(), {"early"});
    c.client.writeInbound(RequestEnd{});
    EXPECT_TRUE(c.host->spy->reports.empty());
    EXPECT_TRUE(c.client.readInbound<RequestHead>());
    EXPECT_TRUE(c.upstream.readInbound<ResponseHead>());
}

TEST(TransactionCoordinatorTest, UnusableFileURLsAndFailedClosesAreLogged) {
    {
        SCOPED_TRACE("fileStorageURL that is not a file URL");
        Connection c;
        c.host->enableFileStorage(0);
        c.host->mutableOptions().fileStorageURL = "https://example.com/data/";
        c.request(post({{"Content-Length", "3"}}), {"abc"});
        EXPECT_TRUE(c.host->files.calls.empty()) << "nothing is opened";
        EXPECT_EQ(c.host->spy->order(), (std::vector<std::string>{"log", "request"}));
        EXPECT_EQ(c.host->spy->loggedEvents(), std::vector<LogEvent>{LogEvent::transactionCoordinatorIncorrectState});
    }
    {
        SCOPED_TRACE("a close that fails");
        Connection c;
        c.host->enableFileStorage(0);
        c.host->files.answersAtOnce = true;
        c.host->files.failsCloses = true;
        c.request(post({{"Content-Length", "3"}}), {"abc"});
        EXPECT_EQ(c.host->spy->order(), (std::vector<std::string>{"log", "request"}));
        EXPECT_EQ(c.host->spy->loggedEvents(), std::vector<LogEvent>{LogEvent::transactionCoordinatorIncorrectState});
    }
}

// An origin may answer an upload before it has all of it (413 after the head) and the client give up the
// rest once it has that answer: the exchange is reported all the same, the request as far as it came.
TEST(TransactionCoordinatorTest, AnAnsweredRequestCutShortByItsClientIsReportedAsFarAsItCame) {
    struct Case {
        const char* name;
        bool toFile;
        bool fails;  // the client connection fails (a reset) before it closes
    };
    for (const Case& cut : {Case{"in memory, closed", false, false}, Case{"in memory, reset", false, true},
                            Case{"in a file, closed", true, false}, Case{"in a file, reset", true, true}}) {
        SCOPED_TRACE(cut.name);
        Connection c;
        if (cut.toFile) c.host->enableFileStorage(4);
        c.request(post({{"Content-Length", "10"}}), {"abc", "de"}, false);
        c.response({{1, 1}, 413, "Content Too Large", {{"Content-Length", "4"}}}, {"full"});
        EXPECT_TRUE(c.host->spy->reports.empty()) << "the client may still send the rest";
        if (cut.fails) c.client.channel().pipeline().fireErrorCaught(std::make_exception_ptr(std::runtime_error("reset")));
        c.client.closeFromPeer();
        c.settle();
        c.host->files.completeAll();

        ASSERT_EQ(c.host->spy->order(), (std::vector<std::string>{"request", "response"}));
        const RequestReport request = c.requests()[0];
        const ResponseReport response = c.responses()[0];
        EXPECT_EQ(request.uuid, response.uuid);
        EXPECT_FALSE(request.metrics.requestEndDate) << "no end: the request was cut short";
        EXPECT_EQ(request.metrics.countOfRequestBodyBytesSent, 5);
        if (cut.toFile) {
            EXPECT_EQ(std::get<Body::File>(request.request.body.content).size, 5);
            EXPECT_EQ(c.host->files.contents["/recordings/" + fileName(request.request.body)], "abcde")
                << "the file keeps every byte that arrived";
        } else {
            EXPECT_EQ(inMemory(request.request.body), "abcde");
        }
        EXPECT_EQ(response.response.status, 413);
        EXPECT_FALSE(response.metrics.requestEndDate || response.metrics.responseInterval);
        EXPECT_TRUE(response.metrics.responseEndDate);
    }
}

// When the client goes away before its request ends, nothing waiting for the request's report keeps the
// coordinator (and the response body) alive; the exchange is reported as far as it came.
TEST(TransactionCoordinatorTest, AClientGoneBeforeItsRequestEndedLeavesNoCoordinatorBehind) {
    for (bool responseEnds : {false, true}) {
        SCOPED_TRACE(responseEnds ? "the response is complete" : "the response is still arriving");
        auto host = std::make_shared<TestRecordingHost>();
        auto clientProbe = std::make_shared<ChannelHandler>();
        auto upstreamProbe = std::make_shared<ChannelHandler>();
        TestChannel client{clientProbe};
        TestChannel upstream{upstreamProbe};
        auto& clientContext = *client.pipeline().context(*clientProbe);
        auto& upstreamContext = *upstream.pipeline().context(*upstreamProbe);

        auto coordinator = std::make_shared<TransactionCoordinator>(host, std::nullopt, Target{"origin.test", 80, false});
        std::weak_ptr<TransactionCoordinator> watched = coordinator;
        coordinator->requestHead(recordedHead(post({{"Content-Length", "10"}})), clientContext);
        coordinator->requestBody(ByteBuffer::copyOf("abc"), clientContext);
        coordinator->responseHead(recordedHead(ok()), upstreamContext);
        coordinator->responseBody(ByteBuffer::copyOf("early"), upstreamContext);
        if (responseEnds) coordinator->responseEnd(std::nullopt, upstreamContext);
        coordinator->connectionClosed(clientContext);
        coordinator.reset();

        EXPECT_TRUE(watched.expired());
        // The client had the response's head and part of its body: that much is recorded, and a response it
        // left before its end is an error item.
        EXPECT_EQ(host->spy->order(), responseEnds ? (std::vector<std::string>{"request", "response"})
                                                   : (std::vector<std::string>{"request", "log", "response"}));
        EXPECT_EQ(host->spy->all<ResponseReport>()[0].metrics.responseEndDate.has_value(), responseEnds);
    }
}

}  // namespace
}  // namespace wirepath
