#pragma once
// What a test run reports: the status of a node of the test tree, and the report records of a run.
// None of these is stored. Logs and events are identified by one uuid each (equality and hashing).

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "App/Requests/Test.h"
#include "App/Rules/Settings.h"
#include "Platform/Foundation/UUID.h"

namespace tarn {

struct TestStatus {
    struct Progress {
        double fraction = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    struct Testing {
        friend bool operator==(Testing, Testing) = default;
    };
    struct Passed {
        friend bool operator==(Passed, Passed) = default;
    };
    struct Failed {
        friend bool operator==(Failed, Failed) = default;
    };

    std::variant<Progress, Testing, Passed, Failed> value{Testing{}};
    friend bool operator==(const TestStatus&, const TestStatus&) = default;
};

struct TestReporter {
    struct Event {
        struct ByteRange {  // half-open: [lowerBound, upperBound)
            std::int64_t lowerBound = 0;
            std::int64_t upperBound = 0;
        };

        foundation::UUID uuid{};
        Test test{};
        TestRequest request{};
        std::vector<ByteRange> byteRanges{};
        std::vector<foundation::Data> values{};
        bool isPassed = false;
        std::vector<Test::Rule> failedRules{};
        foundation::Date date{};
        double duration = 0;

        friend bool operator==(const Event& a, const Event& b) { return a.uuid == b.uuid; }
    };

    struct RequestLog {
        TestRequest request{};
        foundation::Date startDate{};
        foundation::Date modifiedDate{};
        std::int64_t passedCount = 0;
        std::int64_t failedCount = 0;
        std::vector<Event> events{};

        friend bool operator==(const RequestLog& a, const RequestLog& b) { return a.request.uuid == b.request.uuid; }
    };

    struct TestLog {
        Test test{};
        foundation::Date startDate{};
        foundation::Date modifiedDate{};
        bool isPassed = false;
        std::vector<foundation::UUID> requestUUIDs{};
        std::map<foundation::UUID, RequestLog> requests{};

        friend bool operator==(const TestLog& a, const TestLog& b) { return a.test.uuid == b.test.uuid; }
    };

    struct Report {
        foundation::UUID uuid{};
        foundation::Date startDate{};
        foundation::Date modifiedDate{};
        bool isComplete = false;
        std::vector<foundation::UUID> testUUIDs{};
        std::map<foundation::UUID, TestLog> tests{};
    };

    std::optional<Report> report{};
};

// The settings a test run reads, with their defaults.
struct TesterOptions {
    // The nine values as the settings give them now (each getter supplies its default).
    static TesterOptions read(const Settings& settings);

    bool testSetCookies = true;
    bool testUpdateCookieJar = true;
    bool testVerifyCertificate = true;
    bool testConnectionTimeoutEnabled = true;
    double testConnectionTimeout = 10;
    bool testConnectionReuse = true;
    std::int64_t testWorkerCount = 1;
    bool testThrottleEnabled = false;
    double testThrottleInterval = 0.1;

    friend bool operator==(const TesterOptions&, const TesterOptions&) = default;
};

}  // namespace tarn

template <> struct std::hash<tarn::TestReporter::Event> {
    std::size_t operator()(const tarn::TestReporter::Event& e) const noexcept {
        return std::hash<foundation::UUID>{}(e.uuid);
    }
};
template <> struct std::hash<tarn::TestReporter::RequestLog> {
    std::size_t operator()(const tarn::TestReporter::RequestLog& log) const noexcept {
        return std::hash<foundation::UUID>{}(log.request.uuid);
    }
};
template <> struct std::hash<tarn::TestReporter::TestLog> {
    std::size_t operator()(const tarn::TestReporter::TestLog& log) const noexcept {
        return std::hash<foundation::UUID>{}(log.test.uuid);
    }
};
