#include "App/Views/EntryCells.h"

#include <gtest/gtest.h>

#include "Platform/UI/Interaction.h"

namespace tarn {
namespace {

Entry entry(std::string uri, std::optional<HTTP::Response> response, bool isSSL = true) {
    Entry e;
    e.number = 12;
    e.transaction.request.method = "GET";
    e.transaction.request.uri = std::move(uri);
    e.transaction.target = {"h.test", isSSL ? 443 : 80, isSSL};
    e.transaction.response = std::move(response);
    return e;
}

// A response that broke off after its head: it began and never ended.
Entry endedEarly(Entry e) {
    e.transaction.metrics.responseStartDate = foundation::Date(1000);
    return e;
}

HTTP::Response response(std::int64_t status, HTTP::Body body, std::optional<Family> family = std::nullopt) {
    HTTP::Response r;
    r.status = status;
    r.body = std::move(body);
    r.family = family;
    return r;
}

// What the compact and the terminal rows read, line by line in the compact one.
TEST(EntryCellsTest, RowsSummariseTheExchange) {
    struct Case {
        std::string name;
        Entry entry;
        std::string uri, status, description;
    };
    const Case cases[] = {
        {"origin-form URI after the host", entry("/", std::nullopt), "h.test/", "", ""},
        {"absolute URI as recorded", entry("http://o.test/x", std::nullopt), "http://o.test/x", "", ""},
        {"status, reason, size and family", entry("/a", response(200, HTTP::Body::inlineData(foundation::Data(1500, 'x'), Family::json))),
         "h.test/a", "200 OK", "2 KB json"},
        {"an empty body shows only its family", entry("/a", response(404, HTTP::Body::inlineData({}, Family::html))), "h.test/a",
         "404 Not Found", "html"},
        {"no body: the response's own family", entry("/a", response(304, HTTP::Body::none(), Family::css)), "h.test/a",
         "304 Not Modified", "css"},
        {"no body and no family", entry("/a", response(204, HTTP::Body::none())), "h.test/a", "204 No Content", ""},
        {"a status without a reason phrase", entry("/a", response(299, HTTP::Body::none())), "h.test/a", "299 ", ""},
        {"a response that ended early says so",
         endedEarly(entry("/a", response(200, HTTP::Body::inlineData(foundation::Data(1500, 'x'), Family::media)))), "h.test/a",
         "200 OK", "2 KB media, ended early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactEntryCell cell(ui::TableViewCellStyle::standard, "compact");
        cell.configure(c.entry);
        EXPECT_EQ(cell.uriLabel->text(), c.uri);
        EXPECT_EQ(cell.statusLabel->text().value_or(""), c.status);
        EXPECT_EQ(cell.descriptionLabel->text().value_or(""), c.description);
        EXPECT_EQ(cell.idLabel->text(), "#12");
        const auto expectedColour = c.entry.transaction.response ? ui::Color(statusColor(c.entry.transaction.response->status))
                                                                 : ui::Color::label();
        EXPECT_EQ(cell.statusLabel->textColor, expectedColour);
    }
}

// The column table's Duration of a response that broke off: it never ended, and the row says so.
TEST(EntryCellsTest, TheDurationColumnTellsAResponseThatEndedEarly) {
    Entry whole = entry("/a", response(200, HTTP::Body::none()));
    whole.transaction.metrics.responseStartDate = foundation::Date(1000);
    whole.transaction.metrics.responseEndDate = foundation::Date(1001);
    whole.transaction.metrics.responseInterval = 0.25;
    EXPECT_FALSE(whole.endedEarly());
    EXPECT_NE(whole.text(RowColumn::responseInterval), std::string(endedEarlyText));
    const Entry cut = endedEarly(entry("/a", response(200, HTTP::Body::none())));
    EXPECT_TRUE(cut.endedEarly());
    EXPECT_EQ(cut.text(RowColumn::responseInterval), std::string(endedEarlyText));
    EXPECT_FALSE(entry("/a", std::nullopt).endedEarly()) << "no response yet is not a response that ended";
}

TEST(EntryCellsTest, TerminalRowsShowTheHostAloneAndTheReasonInCapitals) {
    TerminalEntryCell cell(ui::TableViewCellStyle::standard, "terminal");
    auto font = ui::Font::monospacedSystemFont(13, ui::FontWeight::regular);
    cell.configure(entry("/a", response(200, HTTP::Body::none())), font);
    EXPECT_EQ(cell.uriLabel->text(), "/a");
    EXPECT_EQ(cell.hostLabel().text(), "h.test");
    EXPECT_EQ(cell.statusLabel->text(), "200 OK");
    EXPECT_EQ(cell.idLabel->font, font);
    cell.configure(entry("/a", response(404, HTTP::Body::none())), font);
    EXPECT_EQ(cell.statusLabel->text(), "404 NOT FOUND");
}

TEST(EntryCellsTest, MarksShowNotesFlagsAndPlainHTTP) {
    CompactEntryCell cell(ui::TableViewCellStyle::standard, "compact");
    Entry plain = entry("/", std::nullopt, false);
    plain.flag = Flag::purple;
    plain.notes = "check";
    cell.configure(plain);
    EXPECT_FALSE(cell.tlsImage->isHidden);
    EXPECT_EQ(cell.tlsImage->tintColor, ui::Color::systemRed());
    EXPECT_FALSE(cell.notesImage->isHidden);
    EXPECT_FALSE(cell.flagLabel->isHidden);
    EXPECT_EQ(cell.flagLabel->textColor, ui::Color::systemPurple());
    // Reused for an entry without any of them, nothing is left over.
    cell.configure(entry("/", std::nullopt, true));
    EXPECT_TRUE(cell.tlsImage->isHidden);
    EXPECT_TRUE(cell.notesImage->isHidden);
    EXPECT_TRUE(cell.flagLabel->isHidden);
}

}  // namespace
}  // namespace tarn
