#include "App/Settings/HostFormatter.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(HostFormatterTest, AcceptsHostNamesOnly) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"router", true},          {"a.b-c.example", true},  {"192.168.0.1", true},     {"xn--bcher--kva.example", true},
        {"a.b", true},             {"", false},              {"-a.example", false},     {"a-.example", false},
        {"a..example", false},     {".a.example", false},    {"a.example.", false},     {"*.example", false},
        {"a_b.example", false},    {"a.example:80", false},  {"a example", false},      {"\xC3\xA4.example", false},
        {"a.example\n", false},    {std::string(50000, 'a') + "-", false},
    };
    HostFormatter formatter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const foundation::Value object = c.text;
        EXPECT_EQ(formatter.stringForObjectValue(&object), c.accepted ? std::optional(c.text) : std::nullopt);
        foundation::Value parsed = 7;
        std::string error = "untouched";
        EXPECT_EQ(formatter.getObjectValue(&parsed, c.text, &error), c.accepted);
        EXPECT_EQ(parsed, c.accepted ? foundation::Value(c.text) : foundation::Value(7));
        EXPECT_EQ(error, "untouched");
    }
}

TEST(HostFormatterTest, RefusesObjectsThatAreNotTexts) {
    HostFormatter formatter;
    const foundation::Value number = 42;
    EXPECT_EQ(formatter.stringForObjectValue(&number), std::nullopt);
    EXPECT_EQ(formatter.stringForObjectValue(nullptr), std::nullopt);
    EXPECT_TRUE(formatter.getObjectValue(nullptr, "example.com", nullptr));
}

}  // namespace
}  // namespace tarn
