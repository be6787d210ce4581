#include "Platform/Foundation/Coding.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Foundation/JSON.h"

namespace foundation {
namespace {

enum class Shade { light, dark };
enum class Level : std::int64_t { low = 0, high = 2 };

}  // namespace

template <> struct EnumCases<Shade> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{Shade::light, std::string_view("light")},
                                      std::pair{Shade::dark, std::string_view("dark")}};
};
template <> struct EnumCases<Level> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{std::pair{Level::low, std::string_view("low")},
                                      std::pair{Level::high, std::string_view("high")}};
};

namespace {

struct Sample {
    std::string host;
    std::int64_t port = 0;
    bool isSSL = false;
    std::optional<std::string> user;
    Shade shade = Shade::light;
    Level level = Level::low;

    void encode(KeyedEncoder& e) const {
        e.encode("host", host);
        e.encode("port", port);
        e.encode("isSSL", isSSL);
        e.encodeIfPresent("user", user);
        e.encode("shade", shade);
        e.encode("level", level);
    }
    static Sample decode(const KeyedDecoder& d) {
        return {d.decode<std::string>("host"),        d.decode<std::int64_t>("port"),
                d.decode<bool>("isSSL"),              d.decodeIfPresent<std::string>("user"),
                d.decode<Shade>("shade"),             d.decode<Level>("level")};
    }
};

Sample decodeJSON(std::string_view text) { return decode<Sample>(parseJSON(text)); }

TEST(CodingTest, RoundTripsLeavingEmptyOptionalsOut) {
    const Sample sample{"example.com", 443, true, std::nullopt, Shade::dark, Level::high};
    const std::string json = toJSON(encode(sample), {.sortedKeys = true});
    EXPECT_EQ(json, R"({"host":"example.com","isSSL":true,"level":2,"port":443,"shade":{"dark":{}}})");
    const Sample back = decodeJSON(json);
    EXPECT_EQ(back.host, "example.com");
    EXPECT_EQ(back.port, 443);
    EXPECT_FALSE(back.user.has_value());
    EXPECT_EQ(back.shade, Shade::dark);
    EXPECT_EQ(back.level, Level::high);
}

TEST(CodingTest, NullOptionalAndUnknownKeysAreAccepted) {
    const Sample s = decodeJSON(
        R"({"uuid":"x","host":"a","port":1.0,"isSSL":false,"user":null,"shade":{"light":{"stray":1}},"level":0})");
    EXPECT_EQ(s.port, 1);
    EXPECT_FALSE(s.user.has_value());
    EXPECT_EQ(s.shade, Shade::light);
}

TEST(CodingTest, RejectsWithKindAndPath) {
    struct Case {
        std::string_view name;
        std::string_view json;
        DecodingErrorKind kind;
        CodingPath path;
        std::string_view description;  // empty: the coder's own text
    };
    const Case cases[] = {
        {"fractional port", R"({"host":"a","port":1.5,"isSSL":false,"shade":{"light":{}},"level":0})",
         DecodingErrorKind::dataCorrupted, {"port"}, ""},
        {"number as boolean", R"({"host":"a","port":1,"isSSL":1,"shade":{"light":{}},"level":0})",
         DecodingErrorKind::typeMismatch, {"isSSL"}, ""},
        {"missing key", R"({"port":1,"isSSL":true,"shade":{"light":{}},"level":0})",
         DecodingErrorKind::keyNotFound, {"host"}, ""},
        {"null required", R"({"host":null,"port":1,"isSSL":true,"shade":{"light":{}},"level":0})",
         DecodingErrorKind::valueNotFound, {"host"}, ""},
        {"empty union", R"({"host":"a","port":1,"isSSL":true,"shade":{},"level":0})",
         DecodingErrorKind::typeMismatch, {"shade"}, invalidNumberOfKeysDescription},
        {"unknown case", R"({"host":"a","port":1,"isSSL":true,"shade":{"grey":{}},"level":0})",
         DecodingErrorKind::typeMismatch, {"shade"}, invalidNumberOfKeysDescription},
        {"two cases", R"({"host":"a","port":1,"isSSL":true,"shade":{"light":{},"dark":{}},"level":0})",
         DecodingErrorKind::typeMismatch, {"shade"}, invalidNumberOfKeysDescription},
        {"case payload not a container", R"({"host":"a","port":1,"isSSL":true,"shade":{"dark":3},"level":0})",
         DecodingErrorKind::typeMismatch, {"shade", "dark"}, ""},
        {"raw value outside cases", R"({"host":"a","port":1,"isSSL":true,"shade":{"dark":{}},"level":1})",
         DecodingErrorKind::dataCorrupted, {"level"}, ""},
        {"not a container", R"([1,2])", DecodingErrorKind::typeMismatch, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeJSON(c.json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.codingPath(), c.path) << error.what();
            if (!c.description.empty()) {
                EXPECT_EQ(error.description(), c.description);
            }
        }
    }
}

TEST(CodingTest, UnionWithOneCaseAndOneUnknownKeyDecodes) {
    const Sample s =
        decodeJSON(R"({"host":"a","port":1,"isSSL":true,"shade":{"grey":{},"dark":{}},"level":2})");
    EXPECT_EQ(s.shade, Shade::dark);
}

TEST(CodingTest, CasePayloadItemsAreRequired) {
    const Value value = parseJSON(R"({"data":{"_0":"AAE="}})");
    static constexpr std::array<std::string_view, 2> names{"data", "none"};
    const CaseDecoder c = decodeCase(Decoder(value, {}), names);
    EXPECT_EQ(c.name, "data");
    EXPECT_EQ(c.item<Data>(0), (Data{0, 1}));
    try {
        c.item<std::int64_t>(1);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingErrorKind::keyNotFound);
        EXPECT_EQ(error.codingPath(), (CodingPath{"data", "_1"}));
    }
    EXPECT_EQ(toJSON(encodeCase("data", {Data{0, 1}, std::int64_t{2}})), R"({"data":{"_0":"AAE=","_1":2}})");
}

TEST(CodingTest, UUIDTextIsUpperCaseAndParsesEitherCase) {
    const auto uuid = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_FALSE(UUID::fromString("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5G"));
    EXPECT_NE(UUID(), UUID());
    EXPECT_EQ(UUID().uuidString()[14], '4');
}

// Identifiers compare and order as their bytes do, whichever byte differs (stored maps are in that order).
TEST(UUIDTest, OrderIsTheOrderOfTheBytes) {
    UUID::Bytes low{}, high{};
    for (std::size_t differing : {0u, 7u, 8u, 15u}) {
        low.fill(0x80);
        high.fill(0x80);
        high[differing] = 0x81;
        if (differing > 0) low[differing - 1] = 0x7F, high[differing - 1] = 0x7F;
        SCOPED_TRACE(differing);
        EXPECT_LT(UUID(low), UUID(high));
        EXPECT_GT(UUID(high), UUID(low));
        EXPECT_NE(UUID(low), UUID(high));
        EXPECT_EQ(UUID(high), UUID(high));
        // A later byte never outweighs an earlier one.
        UUID::Bytes later = low;
        later[15] = 0xFF;
        if (differing < 15) {
            EXPECT_LT(UUID(later), UUID(high));
        }
    }
    for (int i = 0; i < 200; ++i) {
        const UUID a, b;
        EXPECT_EQ(a < b, std::lexicographical_compare(a.bytes().begin(), a.bytes().end(), b.bytes().begin(), b.bytes().end()));
    }
}

// Fresh identifiers come from per-thread blocks of random bytes: none repeats across threads or across the
// blocks' refills, each is version 4 of the RFC 4122 variant, and a forked child never hands out what the
// parent hands out next.
TEST(UUIDTest, FreshIdentifiersNeverRepeatAcrossThreadsRefillsAndForks) {
    constexpr int kThreads = 4, kEach = 3000;  // several blocks per thread
    std::vector<std::vector<UUID>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].emplace_back();
        });
    for (auto& thread : threads) thread.join();
    std::set<UUID> seen;
    for (const auto& list : made)
        for (const UUID& uuid : list) {
            EXPECT_TRUE(seen.insert(uuid).second) << uuid.uuidString();
            EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
            EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
        }

    (void)UUID();  // this thread's block now holds bytes the child would inherit
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const UUID inChild;
        const bool sent = ::write(pipeEnds[1], inChild.bytes().data(), 16) == 16;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    const UUID inParent;
    UUID::Bytes fromChild{};
    EXPECT_EQ(::read(pipeEnds[0], fromChild.data(), 16), 16);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(UUID(fromChild), inParent);
}

}  // namespace
}  // namespace foundation
