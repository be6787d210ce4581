#include "App/Editor/EditorList.h"

#include <algorithm>

#include "App/Model/Text.h"
#include "App/Views/SelectionController.h"
#include "Platform/Foundation/URL.h"

namespace tarn {

std::vector<Editor> sortedEditors(std::vector<Editor> editors, const Editor::Sorting& sorting) {
    const bool ascending = sorting.order == Editor::Sorting::Order::ascending;
    std::stable_sort(editors.begin(), editors.end(), [&](const Editor& a, const Editor& b) {
        if (sorting.key == Editor::Sorting::Key::date) return ascending ? a.timestamp < b.timestamp : a.timestamp > b.timestamp;
        return ascending ? localizedStandardLess(a.title, b.title) : localizedStandardLess(b.title, a.title);
    });
    return editors;
}

Editor::Sorting nextSorting(const Editor::Sorting& current, Editor::Sorting::Key chosen) {
    using Order = Editor::Sorting::Order;
    if (chosen != current.key) return {chosen, Order::descending};
    return {chosen, current.order == Order::ascending ? Order::descending : Order::ascending};
}

std::optional<PastedTarget> pastedTarget(std::string_view text) {
    const auto components = foundation::URLComponents::parse(text);
    if (!components) return std::nullopt;
    const auto host = components->host();
    if (!host || host->empty()) return std::nullopt;
    // The host goes into the request's Host line: nothing that could end or split that line.
    const bool unsafe = std::any_of(host->begin(), host->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (unsafe) return std::nullopt;
    const std::string scheme = lowercased(components->scheme().value_or("https"));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const bool isSSL = scheme == "https";

    PastedTarget pasted;
    pasted.target = HTTP::Target{*host, components->port().value_or(isSSL ? 443 : 80), isSSL};
    pasted.hostHeader = host->find(':') == std::string::npos ? *host : "[" + *host + "]";
    pasted.path = components->percentEncodedPath();
    if (pasted.path.empty()) pasted.path.push_back('/');
    if (const auto& query = components->percentEncodedQuery()) pasted.path += "?" + *query;
    return pasted;
}

}  // namespace tarn
