// The editor and test records against property lists written and read by Python's plistlib: what it writes
// decodes, and what the app writes back has exactly the keys, key order, value kinds and unreadable
// elements it must.

#include <gtest/gtest.h>

#include "App/Requests/Editor.h"
#include "App/Requests/Test.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support.h"

namespace tarn {
namespace {

class GoldenRecordsTest : public ::testing::Test {
protected:
    template <class T> void reencode(const std::string& name) {
        SCOPED_TRACE(name);
        try {
            const auto stored = test::readFile(folder.path() / (name + ".plist"));
            const T record = foundation::decode<T>(foundation::parsePropertyList(stored));
            test::writeFile(folder.path() / (name + ".out.plist"),
                            foundation::toBinaryPropertyList(foundation::encode(record)));
        } catch (const foundation::DecodingError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    test::ScriptResult run(const std::string& mode) {
        return test::runScript("golden_records.py", mode + " '" + folder.path().string() + "'", folder.path());
    }

    test::ScratchFolder folder;
};

TEST_F(GoldenRecordsTest, EveryRecordRoundTripsThroughPlistlib) {
    const auto written = run("write");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    reencode<Editor>("editor_full");
    reencode<Editor>("editor_bare");
    reencode<Editor>("editor_extra");
    reencode<std::vector<StoredRecord<Editor>>>("editors");
    reencode<Editor::Sorting>("sorting");
    reencode<TestGroup>("test_group");
    reencode<std::vector<StoredRecord<TestGroup>>>("test_groups");
    const auto checked = run("check");
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

TEST_F(GoldenRecordsTest, UnreadableRecordsStayInTheirLists) {
    ASSERT_EQ(run("write").exitCode, 0);
    const auto editors = foundation::decode<std::vector<StoredRecord<Editor>>>(
        foundation::parsePropertyList(test::readFile(folder.path() / "editors.plist")));
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_FALSE(editors[1].record());
    EXPECT_EQ(editors[2].record()->title, "Editor 1");
    const auto groups = foundation::decode<std::vector<StoredRecord<TestGroup>>>(
        foundation::parsePropertyList(test::readFile(folder.path() / "test_groups.plist")));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_FALSE(groups[0].record());  // its test lacks "requests"
    ASSERT_TRUE(groups[1].record());
    const auto& full = groups[1].record()->tests[1];
    EXPECT_EQ(full.mode, tarn::Test::Mode::parallel);
    ASSERT_EQ(full.requests.size(), 2u);
    EXPECT_FALSE(full.requests[0].target);
    EXPECT_EQ(full.requests[0].placeholders, (std::vector<TestRequest::Range>{{0, 4}, {10, 2}}));
    EXPECT_EQ(full.testCases[0].item, TestCase::Item::placeholderNumber(2));
    EXPECT_EQ(full.testCases[0].numbersOptions.start, -1.5);
    EXPECT_EQ(full.testCases[0].datesOptions.interval, TestCase::DatesOptions::Interval::month);
    EXPECT_FALSE(full.testCases[1].transformUUID);
    EXPECT_FALSE(full.testCases[1].fileOptions.url);
}

}  // namespace
}  // namespace tarn
