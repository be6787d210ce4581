#include "App/Requests/Test.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void TestRequest::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("title", title);
    e.encodeIfPresent("target", target);
    e.encode("data", data);
    e.encode("placeholders", placeholders);
}

TestRequest TestRequest::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<std::string>("title"),
            d.decodeIfPresent<HTTP::Target>("target"), d.decode<foundation::Data>("data"),
            d.decode<std::vector<Range>>("placeholders")};
}

Test Test::makeDefault() {
    Test test;
    Rule status;
    status.part = Rule::Part::status;
    status.position = Rule::Position::equal;
    status.value = "200";
    test.rules = {status};
    return test;
}

void Test::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("title", title);
    e.encode("mode", mode);
    e.encode("testCases", testCases);
    e.encode("rules", rules);
    e.encode("isRulesEnabled", isRulesEnabled);
    e.encode("rulesMatch", rulesMatch);
    e.encode("isStopEnabled", isStopEnabled);
    e.encode("stopResult", stopResult);
    e.encode("requests", requests);
}

Test Test::decode(const KeyedDecoder& d) {
    Test test;
    test.uuid = d.decode<foundation::UUID>("uuid");
    test.title = d.decode<std::string>("title");
    test.mode = d.decode<Mode>("mode");
    test.testCases = d.decode<std::vector<TestCase>>("testCases");
    test.rules = d.decode<std::vector<Rule>>("rules");
    test.isRulesEnabled = d.decode<bool>("isRulesEnabled");
    test.rulesMatch = d.decode<Match>("rulesMatch");
    test.isStopEnabled = d.decode<bool>("isStopEnabled");
    test.stopResult = d.decode<TestResult>("stopResult");
    test.requests = d.decode<std::vector<TestRequest>>("requests");
    return test;
}

TestGroup TestGroup::makeDefault() {
    return TestGroup{.title = "Test Series", .tests = {Test::makeDefault()}};
}

void TestGroup::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("title", title);
    e.encode("isStopEnabled", isStopEnabled);
    e.encode("stopResult", stopResult);
    e.encode("tests", tests);
}

TestGroup TestGroup::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<std::string>("title"), d.decode<bool>("isStopEnabled"),
            d.decode<TestResult>("stopResult"), d.decode<std::vector<Test>>("tests")};
}

const foundation::UUID& TestTreeNode::uuid() const {
    return std::visit([](const auto& r) -> const foundation::UUID& { return r.uuid; }, record);
}

}  // namespace tarn

namespace foundation {

Value Coding<tarn::TestRequest::Range>::encode(const tarn::TestRequest::Range& range) {
    return Array{Value(range.location), Value(range.length)};
}

tarn::TestRequest::Range Coding<tarn::TestRequest::Range>::decode(const Decoder& d) {
    const auto numbers = Coding<std::vector<std::int64_t>>::decode(d);
    if (numbers.size() != 2) d.dataCorrupted("A range is a list of two integers, location and length.");
    return {numbers[0], numbers[1]};
}

}  // namespace foundation
