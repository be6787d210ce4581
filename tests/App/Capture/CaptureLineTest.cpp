// The line `tarnwick capture` prints for an exchange tells a whole response from one that ended early and from
// none at all: an exchange that broke off used to print like a complete one. A log item's line says its event,
// then what it concerns.
#include <gtest/gtest.h>

#include "App/Capture/CaptureSession.h"

namespace tarn {
namespace {

Entry exchange(std::optional<std::int64_t> status, std::int64_t size, bool responseEnded) {
    Entry entry;
    entry.number = 7;
    entry.transaction.request.method = "GET";
    entry.transaction.request.uri = "/file.bin";
    entry.transaction.target = {"127.0.0.1", 8000, false};
    if (!status) return entry;
    HTTP::Response response;
    response.status = *status;
    if (size > 0) response.body = HTTP::Body::inlineData(foundation::Data(static_cast<std::size_t>(size), 'x'), Family::other);
    entry.transaction.response = response;
    if (*status != 0) entry.transaction.metrics.responseStartDate = foundation::Date(1000);
    if (responseEnded) entry.transaction.metrics.responseEndDate = foundation::Date(1001);
    return entry;
}

TEST(CaptureLineTest, ALineSaysWhetherTheResponseEndedEarlyOrNeverCame) {
    struct Case {
        const char* name;
        Entry entry;
        std::string line;
    };
    const Case cases[] = {
        {"complete", exchange(200, 300, true), "7 GET http://127.0.0.1:8000/file.bin 200 300 bytes"},
        {"ended early", exchange(200, 100, false), "7 GET http://127.0.0.1:8000/file.bin 200 100 bytes, ended early"},
        {"no response: the client gave up", exchange(0, 0, false), "7 GET http://127.0.0.1:8000/file.bin no response"},
        {"not answered yet", exchange(std::nullopt, 0, false), "7 GET http://127.0.0.1:8000/file.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureSession::line(c.entry), c.line);
    }
}

// A request that names no path stands as it named its target: a CONNECT's authority used to be printed twice,
// after a scheme ("CONNECT http://127.0.0.1:9999127.0.0.1:9999").
TEST(CaptureLineTest, ARequestWithoutAPathNamesItsTargetOnce) {
    struct Case {
        const char* method;
        const char* uri;
        HTTP::Target target;
        std::string line;
    };
    const Case cases[] = {
        {"CONNECT", "127.0.0.1:9999", {"127.0.0.1", 9999, false}, "7 CONNECT 127.0.0.1:9999 502 0 bytes"},
        {"CONNECT", "example.test:443", {"example.test", 443, true}, "7 CONNECT example.test:443 502 0 bytes"},
        {"OPTIONS", "*", {"127.0.0.1", 8000, false}, "7 OPTIONS * 502 0 bytes"},
        {"GET", "http://127.0.0.1:8000/a", {"127.0.0.1", 8000, false}, "7 GET http://127.0.0.1:8000/a 502 0 bytes"},
        {"GET", "/a", {"example.test", 443, true}, "7 GET https://example.test/a 502 0 bytes"},
        {"GET", "", {"example.test", 80, false}, "7 GET http://example.test 502 0 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Entry entry = exchange(502, 0, true);
        entry.transaction.request.method = c.method;
        entry.transaction.request.uri = c.uri;
        entry.transaction.target = c.target;
        EXPECT_EQ(CaptureSession::line(entry), c.line);
    }
}

// A log item's line sets its event apart from what the item says about it: the two used to run together.
TEST(CaptureLineTest, ALogLineSetsTheEventApartFromItsDetail) {
    LogItem limit{foundation::UUID(), LogLevel::error, LogEvent::channelLimitIgnored, foundation::Date(0),
                  "the maximum channel count 0 is below 1, so no limit applies"};
    EXPECT_EQ(CaptureSession::line(limit),
              "[error] Maximum channel count below 1 ignored: the maximum channel count 0 is below 1, so no limit applies");
    LogItem started{foundation::UUID(), LogLevel::info, LogEvent::proxyStarted, foundation::Date(0), std::nullopt};
    EXPECT_EQ(CaptureSession::line(started), "[info] Proxy enabled");
}

}  // namespace
}  // namespace tarn
