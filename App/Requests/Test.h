#pragma once
// The test model that every project carries: groups of tests, each test with its requests, test cases,
// rules and stop condition. These records are stored data: a new project gets the default group, and a
// project read from a file writes them back unchanged. Groups, tests and requests are identified by
// their uuid alone (equality and hashing).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "App/Requests/TestCase.h"
#include "App/Requests/TestResult.h"
#include "App/Model/HTTP.h"
#include "App/Rules/Rule.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

struct TestRequest {
    // A range within the request: stored as the list [location, length].
    struct Range {
        std::int64_t location = 0;
        std::int64_t length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    foundation::UUID uuid{};
    std::string title{};
    std::optional<HTTP::Target> target{};
    foundation::Data data{};
    std::vector<Range> placeholders{};

    void encode(foundation::KeyedEncoder& e) const;
    static TestRequest decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const TestRequest& a, const TestRequest& b) { return a.uuid == b.uuid; }
};

struct Test {
    enum class Mode { serial, parallel };
    enum class Match { all, any };

    // A condition on one part of an exchange, shared with the filter rules.
    using Rule = tarn::Rule;

    foundation::UUID uuid{};
    std::string title = "Test";
    Mode mode = Mode::serial;
    std::vector<TestCase> testCases{};
    std::vector<Rule> rules{};
    bool isRulesEnabled = false;
    Match rulesMatch = Match::all;
    bool isStopEnabled = false;
    TestResult stopResult = TestResult::failed;
    std::vector<TestRequest> requests{};

    // The test a new project starts with: one enabled rule "status equals 200", rules switched off.
    static Test makeDefault();

    void encode(foundation::KeyedEncoder& e) const;
    static Test decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const Test& a, const Test& b) { return a.uuid == b.uuid; }
};

inline constexpr std::array allTestModes{Test::Mode::serial, Test::Mode::parallel};
inline constexpr std::array allTestMatches{Test::Match::all, Test::Match::any};

struct TestGroup {
    foundation::UUID uuid{};
    std::string title{};
    bool isStopEnabled = false;
    TestResult stopResult = TestResult::failed;
    std::vector<Test> tests{};

    // The group of a new project: "Test Series" with one default test.
    static TestGroup makeDefault();

    void encode(foundation::KeyedEncoder& e) const;
    static TestGroup decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const TestGroup& a, const TestGroup& b) { return a.uuid == b.uuid; }
};

// One node of the tree group > test > request; never stored. Nodes are identified by the uuid of the
// record they carry, whichever kind it is.
struct TestTreeNode {
    std::variant<TestGroup, Test, TestRequest> record{};

    const foundation::UUID& uuid() const;
    friend bool operator==(const TestTreeNode& a, const TestTreeNode& b) { return a.uuid() == b.uuid(); }
};

}  // namespace tarn

template <> struct std::hash<tarn::TestRequest> {
    std::size_t operator()(const tarn::TestRequest& r) const noexcept { return std::hash<foundation::UUID>{}(r.uuid); }
};
template <> struct std::hash<tarn::Test> {
    std::size_t operator()(const tarn::Test& t) const noexcept { return std::hash<foundation::UUID>{}(t.uuid); }
};
template <> struct std::hash<tarn::TestGroup> {
    std::size_t operator()(const tarn::TestGroup& g) const noexcept { return std::hash<foundation::UUID>{}(g.uuid); }
};
template <> struct std::hash<tarn::TestTreeNode> {
    std::size_t operator()(const tarn::TestTreeNode& n) const noexcept {
        return std::hash<foundation::UUID>{}(n.uuid());
    }
};

template <> struct foundation::Coding<tarn::TestRequest::Range> {
    static Value encode(const tarn::TestRequest::Range& range);
    static tarn::TestRequest::Range decode(const Decoder& d);
};

template <> struct foundation::EnumCases<tarn::Test::Mode> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::Test::Mode::serial, std::string_view("serial")},
        std::pair{tarn::Test::Mode::parallel, std::string_view("parallel")},
    };
};

template <> struct foundation::EnumCases<tarn::Test::Match> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::Test::Match::all, std::string_view("all")},
        std::pair{tarn::Test::Match::any, std::string_view("any")},
    };
};
