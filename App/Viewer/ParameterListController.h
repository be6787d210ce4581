#pragma once
// The list mode of the message viewer: a request as its method, host and path, its query items and its headers;
// a response as its status and headers. Selecting a row offers to copy the value, or the name and the value, to
// the general pasteboard.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Model/HTTP.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// One item of a URI's query, as decoded: a name, and a value unless the item had no "=".
using QueryItem = foundation::URLQueryItem;

class ParameterListController : public ui::TableViewController {
public:
    struct Message {
        struct Request {
            HTTP::Request request;
            // None when the URI does not parse; empty when it has no query.
            std::optional<std::vector<QueryItem>> queryItems;
        };
        std::variant<std::monostate, Request, HTTP::Response> value;

        static Message none() { return {}; }
        static Message request(HTTP::Request request, std::optional<std::vector<QueryItem>> queryItems) {
            return {Request{std::move(request), std::move(queryItems)}};
        }
        static Message response(HTTP::Response response) { return {std::move(response)}; }
    };

    ParameterListController();
    ~ParameterListController() override;
    std::string kind() const override { return "ParameterListController"; }

    // The container reloads the table after setting it.
    Message message;
    const std::string multilineCell = "multiline";
    const std::string fieldCell = "field";

    void loadView() override;
    int numberOfSectionsIn(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    struct Row {
        std::string name;
        std::string value;
    };
    Row row(const ui::IndexPath& indexPath) const;
};

}  // namespace tarn
