#include "DataDirectory.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

TEST(DataDirectoryTest, FollowsTheBaseDirectoryConvention) {
    struct Case {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME set", "/srv/data", "/home/u", "/srv/data/tarnwick"},
        {"XDG_DATA_HOME unset", nullptr, "/home/u", "/home/u/.local/share/tarnwick"},
        {"XDG_DATA_HOME empty", "", "/home/u", "/home/u/.local/share/tarnwick"},
        {"XDG_DATA_HOME relative, which the convention ignores", "data", "/home/u", "/home/u/.local/share/tarnwick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultDataDirectory(c.xdgDataHome, c.home), c.expected);
    }
}

}  // namespace
}  // namespace wirepath
