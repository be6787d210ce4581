#include "wirepath/Rule.h"

#include "wirepath/TextMatching.h"

namespace wirepath {

namespace {

using Part = Rule::Part;
using Position = Rule::Position;

constexpr std::array kMatchableParts{Part::method,        Part::host,           Part::uri,
                                     Part::status,        Part::requestHeader,  Part::requestBody,
                                     Part::responseHeader, Part::responseBody,  Part::notes};

std::string hostHeaderValue(const std::vector<Header>& headers) {
    const Header* host = firstHeader(headers, "host");
    return host ? host->value : std::string();
}

// "name: value" lines joined by LF, without a final line break.
std::string headerBlock(const std::vector<Header>& headers) {
    std::string block;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) block += '\n';
        block += headers[i].name;
        block += ": ";
        block += headers[i].value;
    }
    return block;
}

// The subject a request part yields; nothing for the parts a request head does not have.
std::optional<std::string> requestSubject(Part part, const RequestHeadRecord* head) {
    switch (part) {
        case Part::method: return head ? head->method : std::string();
        case Part::host: return head ? hostHeaderValue(head->headers) : std::string();
        case Part::uri: return head ? head->uri : std::string();
        case Part::requestHeader: return head ? headerBlock(head->headers) : std::string();
        case Part::any:
        case Part::status:
        case Part::requestBody:
        case Part::responseHeader:
        case Part::responseBody:
        case Part::notes: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> responseSubject(Part part, const RequestHeadRecord* request,
                                           const ResponseHeadRecord& response) {
    switch (part) {
        case Part::status: return std::to_string(response.status);
        case Part::responseHeader: return headerBlock(response.headers);
        default: return requestSubject(part, request);
    }
}

template <class SubjectOf>
bool matchesPart(const Rule& rule, SubjectOf subjectOf) {
    if (rule.part == Part::any) {
        for (Part part : kMatchableParts) {
            const auto subject = subjectOf(part);
            if (subject && Rule::matches(rule.position, *subject, rule.value)) return true;
        }
        return false;
    }
    const auto subject = subjectOf(rule.part);
    return subject && Rule::matches(rule.position, *subject, rule.value);
}

template <class Test>
bool allEnabledMatch(std::span<const Rule> rules, Test test) {
    for (const Rule& rule : rules)
        if (rule.isEnabled && !test(rule)) return false;
    return true;
}

}  // namespace

std::span<const Part> Rule::matchableParts() { return kMatchableParts; }

bool Rule::matches(Position position, std::string_view subject, std::string_view value) {
    return foundation::matchesAt(position, subject, value);
}

bool Rule::matches(const RequestHeadRecord& requestHead) const {
    return matchesPart(*this, [&](Part p) { return requestSubject(p, &requestHead); });
}

bool Rule::matches(const RequestHeadRecord* requestHead, const ResponseHeadRecord& responseHead) const {
    return matchesPart(*this, [&](Part p) { return responseSubject(p, requestHead, responseHead); });
}

bool allEnabledRulesMatch(std::span<const Rule> rules, const RequestHeadRecord& requestHead) {
    return allEnabledMatch(rules, [&](const Rule& r) { return r.matches(requestHead); });
}

bool allEnabledRulesMatch(std::span<const Rule> rules, const RequestHeadRecord* requestHead,
                          const ResponseHeadRecord& responseHead) {
    return allEnabledMatch(rules, [&](const Rule& r) { return r.matches(requestHead, responseHead); });
}

void Rule::encode(foundation::KeyedEncoder& e) const {
    e.encode("isEnabled", isEnabled);
    e.encode("part", part);
    e.encode("position", position);
    e.encode("value", value);
}

Rule Rule::decode(const foundation::KeyedDecoder& d) {
    return {.isEnabled = d.decode<bool>("isEnabled"),
            .part = d.decode<Part>("part"),
            .position = d.decode<Position>("position"),
            .value = d.decode<std::string>("value")};
}

}  // namespace wirepath
