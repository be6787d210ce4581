#pragma once
// Golden JSON fixtures and decoding-failure checks for the engine's records.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/JSON.h"
#include "support/TestPaths.h"

namespace wirepath::test {

// A member of fixtures/<file>, or the whole file when `member` is empty.
inline foundation::Value fixture(std::string_view file, std::string_view member = {}) {
    std::ifstream in(tarn::test::testDataDir() / "fixtures" / std::string(file));
    std::stringstream text;
    text << in.rdbuf();
    foundation::Value value = foundation::parseJSON(text.str());
    if (member.empty()) return value;
    const foundation::Value* found = value.get<foundation::Object>()->find(member);
    if (!found) throw std::runtime_error("no fixture member " + std::string(member));
    return *found;
}

// Decoding the golden value and encoding the record again gives the same keys, values and key order.
template <class T> T expectRoundTrip(const foundation::Value& golden) {
    const T record = foundation::decode<T>(golden);
    EXPECT_EQ(foundation::toJSON(foundation::encode(record)), foundation::toJSON(golden));
    return record;
}

struct ExpectedFailure {
    foundation::DecodingErrorKind kind;
    foundation::CodingPath path;
    std::string_view description = {};  // empty: the coder's own text is not checked
};

template <class T> void expectDecodingFailure(std::string_view json, const ExpectedFailure& expected) {
    const foundation::Value value = foundation::parseJSON(json);
    try {
        foundation::decode<T>(value);
        ADD_FAILURE() << "decoded " << foundation::describe(value);
    } catch (const foundation::DecodingError& error) {
        EXPECT_EQ(error.kind(), expected.kind) << error.what();
        EXPECT_EQ(error.codingPath(), expected.path) << error.what();
        if (!expected.description.empty()) {
            EXPECT_EQ(error.description(), expected.description);
        }
    }
}

}  // namespace wirepath::test
