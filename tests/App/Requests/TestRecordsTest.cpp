#include <gtest/gtest.h>

#include <unordered_set>

#include "App/Requests/Test.h"
#include "App/Requests/TestReport.h"
#include "Support.h"

namespace tarn {
namespace {

using foundation::Array;
using foundation::DecodingError;
using foundation::Object;
using foundation::Value;

template <class T> void expectInvalidNumberOfKeys(const Value& value) {
    try {
        foundation::decode<T>(value);
        ADD_FAILURE() << "decoded " << foundation::describe(value);
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), foundation::DecodingErrorKind::typeMismatch);
        EXPECT_EQ(error.description(), foundation::invalidNumberOfKeysDescription);
    }
}

TEST(TestRecordsTest, DefaultGroupSurvivesWritingAndReading) {
    const auto group = foundation::decode<TestGroup>(foundation::encode(TestGroup::makeDefault()));
    EXPECT_EQ(group.title, "Test Series");
    EXPECT_FALSE(group.isStopEnabled);
    EXPECT_EQ(group.stopResult, TestResult::failed);
    ASSERT_EQ(group.tests.size(), 1u);
    const tarn::Test& test = group.tests[0];
    EXPECT_EQ(test.title, "Test");
    EXPECT_EQ(test.mode, tarn::Test::Mode::serial);
    EXPECT_TRUE(test.testCases.empty());
    EXPECT_TRUE(test.requests.empty());
    EXPECT_FALSE(test.isRulesEnabled);
    EXPECT_EQ(test.rulesMatch, tarn::Test::Match::all);
    EXPECT_FALSE(test.isStopEnabled);
    EXPECT_EQ(test.stopResult, TestResult::failed);
    ASSERT_EQ(test.rules.size(), 1u);
    EXPECT_TRUE(test.rules[0].isEnabled);
    EXPECT_EQ(test.rules[0].part, tarn::Test::Rule::Part::status);
    EXPECT_EQ(test.rules[0].position, tarn::Test::Rule::Position::equal);
    EXPECT_EQ(test.rules[0].value, "200");
    EXPECT_NE(TestGroup::makeDefault().uuid, TestGroup::makeDefault().uuid);
}

TEST(TestRecordsTest, IdentityIsTheUUIDAlone) {
    tarn::Test a = tarn::Test::makeDefault();
    tarn::Test renamed = a;
    renamed.title = "Renamed";
    EXPECT_EQ(a, renamed);
    EXPECT_EQ(std::hash<tarn::Test>{}(a), std::hash<tarn::Test>{}(renamed));
    tarn::Test other = a;
    other.uuid = foundation::UUID();
    EXPECT_NE(a, other);

    TestGroup group;
    group.uuid = a.uuid;
    EXPECT_EQ(TestTreeNode{group}, TestTreeNode{a});
    std::unordered_set<TestTreeNode> nodes{TestTreeNode{group}, TestTreeNode{a}, TestTreeNode{other}};
    EXPECT_EQ(nodes.size(), 2u);

    TestReporter::Event passed{.isPassed = true}, failed = passed;
    failed.isPassed = false;
    EXPECT_EQ(passed, failed);
    EXPECT_EQ(std::hash<TestReporter::Event>{}(passed), std::hash<TestReporter::Event>{}(failed));
}

TEST(TestRecordsTest, EnumerationsNeedExactlyOneKnownCase) {
    EXPECT_EQ(foundation::decode<tarn::Test::Mode>(Object{{"parallel", Object{}}, {"note", 1}}), tarn::Test::Mode::parallel);
    EXPECT_EQ(foundation::decode<TestResult>(Object{{"passed", Object{}}, {"other", Object{}}}), TestResult::passed);
    EXPECT_EQ(foundation::encode(TestResult::failed), Value(Object{{"failed", Object{}}}));
    for (const Value& bad : {Value(Object{{"serial", Object{}}, {"parallel", Object{}}}), Value(Object{}),
                             Value(Object{{"sequential", Object{}}})})
        expectInvalidNumberOfKeys<tarn::Test::Mode>(bad);
    for (const Value& bad : {Value(Object{{"passed", Object{}}, {"failed", Object{}}}), Value(Object{}),
                             Value(Object{{"skipped", Object{}}})})
        expectInvalidNumberOfKeys<TestResult>(bad);
    expectInvalidNumberOfKeys<TestCase::Kind>(Object{{"list", Object{}}, {"file", Object{}}});
    // The case's value must be a container.
    EXPECT_THROW(foundation::decode<TestResult>(Object{{"passed", 1}}), DecodingError);
}

TEST(TestRecordsTest, ItemsCarryTheirPlaceholderNumber) {
    const auto three = TestCase::Item::placeholderNumber(3);
    EXPECT_EQ(foundation::encode(three), Value(Object{{"placeholder", Object{{"_0", 3}}}}));
    EXPECT_EQ(foundation::decode<TestCase::Item>(foundation::encode(three)), three);
    EXPECT_NE(three, TestCase::Item::placeholderNumber(4));
    EXPECT_EQ(TestCase::Item::all(), TestCase::Item::all());
    EXPECT_EQ(foundation::encode(TestCase::Item::all()), Value(Object{{"all", Object{}}}));
    EXPECT_THROW(foundation::decode<TestCase::Item>(Object{{"placeholder", Object{}}}), DecodingError);
}

TEST(TestRecordsTest, OptionalKeysAreLeftOutAndRequiredOnesFail) {
    TestCase testCase;
    testCase.kind = TestCase::Kind::dates;
    Value stored = foundation::encode(testCase);
    const Object& written = *stored.get<Object>();
    EXPECT_FALSE(written.contains("transformUUID"));
    EXPECT_EQ(*written.find("fileOptions"), Value(Object{}));
    for (const char* key : {"listOptions", "numbersOptions", "charactersOptions", "flipOptions"})
        EXPECT_TRUE(written.contains(key)) << key;
    EXPECT_FALSE(foundation::decode<TestCase>(stored).transformUUID);
    stored.get<Object>()->erase("fileOptions");
    EXPECT_THROW(foundation::decode<TestCase>(stored), DecodingError);

    Value test = foundation::encode(tarn::Test::makeDefault());
    test.get<Object>()->erase("requests");
    EXPECT_THROW(foundation::decode<tarn::Test>(test), DecodingError);

    TestRequest request{.title = "r", .data = {1, 2}};
    const Value requestValue = foundation::encode(request);
    EXPECT_FALSE(requestValue.get<Object>()->contains("target"));
    Value badRange = requestValue;
    badRange.get<Object>()->set("placeholders", Array{Array{1, 2, 3}});
    EXPECT_THROW(foundation::decode<TestRequest>(badRange), DecodingError);
}

TEST(TestRecordsTest, TesterOptionsComeFromTheSettingsWithTheirDefaults) {
    test::ScratchFolder folder;
    auto preferences = std::make_shared<foundation::UserDefaults>(folder.path() / "suite.plist");
    Settings settings(preferences);
    EXPECT_EQ(TesterOptions::read(settings), TesterOptions{});
    preferences->setInteger("testWorkerCount", 4);
    preferences->setDouble("testThrottleInterval", 0.5);
    preferences->setBool("testSetCookies", false);
    preferences->setString("testConnectionTimeout", "not a number");
    const auto options = TesterOptions::read(settings);
    EXPECT_EQ(options.testWorkerCount, 4);
    EXPECT_EQ(options.testThrottleInterval, 0.5);
    EXPECT_FALSE(options.testSetCookies);
    EXPECT_EQ(options.testConnectionTimeout, 10);
}

}  // namespace
}  // namespace tarn
