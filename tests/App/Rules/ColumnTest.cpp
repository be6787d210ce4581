#include "App/Rules/Column.h"

#include <gtest/gtest.h>

using foundation::Object;
using foundation::Value;
using tarn::Column;
using K = Column::Kind;
using A = Column::Alignment;

namespace {

TEST(ColumnTest, KindsHaveNamesTitlesAndAlignment) {
    struct Case {
        K kind;
        const char* name;
        const char* title;
        A alignment;
    };
    const Case cases[] = {
        {K::id, "id", "ID", A::right},
        {K::flag, "flag", "Flag", A::center},
        {K::url, "url", "URL", A::left},
        {K::family, "family", "MIME", A::right},
        {K::hasParameters, "hasParameters", "Parameters", A::center},
        {K::isTLS, "isTLS", "TLS", A::center},
        {K::responseInterval, "responseInterval", "Duration", A::right},
        {K::httpVersion, "httpVersion", "HTTP", A::left},
        {K::direction, "direction", "→ / ←", A::left},
        {K::name, "name", "Name", A::left},
        {K::channelOpenInterval, "channelOpenInterval", "Duration", A::left},
        {K::consoleTime, "consoleTime", "Timestamp", A::left},
        {K::lastConnected, "lastConnected", "Last Connected", A::left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tarn::storedName(c.kind), c.name);
        EXPECT_EQ(tarn::columnKind(c.name), c.kind);
        EXPECT_EQ(tarn::title(c.kind), c.title);
        EXPECT_EQ(tarn::textAlignment(c.kind), c.alignment);
    }
    EXPECT_EQ(Column::allKinds.size(), 37u);
    for (std::size_t i = 19; i < Column::allKinds.size(); ++i)
        EXPECT_EQ(tarn::textAlignment(Column::allKinds[i]), A::left);
    EXPECT_FALSE(tarn::columnKind("URL"));
}

TEST(ColumnTest, EqualityIgnoresHiddenButNotWidth) {
    const Column shown{K::url, 100, false};
    const Column hidden{K::url, 100, true};
    EXPECT_EQ(shown, hidden);
    EXPECT_EQ(std::hash<Column>{}(shown), std::hash<Column>{}(hidden));
    EXPECT_NE(shown, (Column{K::url, 101, false}));
    EXPECT_EQ((Column{K::url, -0.0, false}), (Column{K::url, 0.0, false}));
    EXPECT_EQ(std::hash<Column>{}(Column{K::url, -0.0, false}), std::hash<Column>{}(Column{K::url, 0.0, false}));
}

TEST(ColumnTest, StoredForms) {
    EXPECT_EQ(foundation::encode(Column{K::url, 200, true}),
              Value(Object{{"kind", "url"}, {"width", 200.0}, {"isHidden", true}}));
    EXPECT_EQ(foundation::encode(Column::SortOrder{K::id, Column::SortOrder::Order::descending}),
              Value(Object{{"kind", "id"}, {"order", 1}}));
    EXPECT_EQ(foundation::encode(tarn::Sorting::Order::descending), Value("descending"));
    EXPECT_EQ(foundation::encode(tarn::HistoryStyle::compact), Value("compact"));

    const auto decoded = foundation::decode<Column>(Object{{"kind", "host"}, {"width", 140}, {"isHidden", false}});
    EXPECT_EQ(decoded.kind, K::host);
    EXPECT_EQ(decoded.width, 140.0);

    const Value rejected[] = {
        Object{{"kind", "URL"}, {"width", 1.0}, {"isHidden", false}},
        Object{{"kind", "url"}, {"isHidden", false}},
        Object{{"kind", "url"}, {"width", "wide"}, {"isHidden", false}},
    };
    for (const Value& v : rejected) EXPECT_THROW(foundation::decode<Column>(v), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<Column::SortOrder>(Object{{"kind", "id"}, {"order", 2}}),
                 foundation::DecodingError);
    EXPECT_THROW(foundation::decode<tarn::HistoryStyle>(Value("Compact")), foundation::DecodingError);
}

}  // namespace
