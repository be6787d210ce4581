#include "GrammarDeck/Highlighter.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <regex>
#include <stdexcept>

namespace grammardeck {

namespace {

// Injections nest (HTTP -> HTML -> JavaScript); a bound keeps a self-injecting grammar finite.
constexpr int kMaxInjectionDepth = 6;
// Query matches between two looks at the limits.
constexpr std::uint32_t kMatchesPerLimitCheck = 256;

struct ParserDeleter {
    void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
struct CursorDeleter {
    void operator()(TSQueryCursor* cursor) const { ts_query_cursor_delete(cursor); }
};

std::string_view captureName(const TSQuery& query, std::uint32_t index) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(&query, index, &length);
    return {name, length};
}

std::string_view stringValue(const TSQuery& query, std::uint32_t index) {
    std::uint32_t length = 0;
    const char* value = ts_query_string_value_for_id(&query, index, &length);
    return {value, length};
}

std::string_view nodeText(std::string_view text, TSNode node) {
    std::uint32_t start = std::min<std::uint32_t>(ts_node_start_byte(node), text.size());
    std::uint32_t end = std::min<std::uint32_t>(ts_node_end_byte(node), text.size());
    return text.substr(start, end - start);
}

// The general predicates of highlights and injections queries; directives (#set! and the like) pass.
class PredicateEvaluator {
public:
    PredicateEvaluator(const TSQuery& query, std::string_view text) : query_(query), text_(text) {}

    bool accepts(const TSQueryMatch& match) {
        std::uint32_t count = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(&query_, match.pattern_index, &count);
        for (std::uint32_t i = 0; i < count;) {
            std::uint32_t end = i;
            while (end < count && steps[end].type != TSQueryPredicateStepTypeDone) ++end;
            if (!holds(match, steps + i, end - i)) return false;
            i = end + 1;
        }
        return true;
    }

private:
    std::optional<std::string_view> captured(const TSQueryMatch& match, std::uint32_t captureIndex) const {
        for (std::uint16_t c = 0; c < match.capture_count; ++c)
            if (match.captures[c].index == captureIndex) return nodeText(text_, match.captures[c].node);
        return std::nullopt;
    }

    std::optional<std::string_view> argument(const TSQueryMatch& match, const TSQueryPredicateStep& step) const {
        if (step.type == TSQueryPredicateStepTypeCapture) return captured(match, step.value_id);
        return stringValue(query_, step.value_id);
    }

    const std::regex* regex(std::string_view pattern) {
        auto found = regexes_.find(pattern);
        if (found == regexes_.end()) {
            std::optional<std::regex> compiled;
            try {
                compiled.emplace(std::string(pattern), std::regex::ECMAScript);
            } catch (const std::regex_error&) {
                // A pattern this dialect cannot read never matches.
            }
            found = regexes_.emplace(std::string(pattern), std::move(compiled)).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    bool holds(const TSQueryMatch& match, const TSQueryPredicateStep* steps, std::uint32_t count) {
        if (count < 2 || steps[0].type != TSQueryPredicateStepTypeString) return true;
        std::string_view name = stringValue(query_, steps[0].value_id);
        bool negated = name.starts_with("not-");
        if (negated) name.remove_prefix(4);
        auto subject = argument(match, steps[1]);
        // A predicate on a capture that this match lacks (an optional capture) does not constrain it.
        if (!subject) return true;
        bool result;
        if (name == "eq?" && count == 3) {
            auto other = argument(match, steps[2]);
            result = other && *subject == *other;
        } else if (name == "match?" && count == 3) {
            const std::regex* pattern = regex(stringValue(query_, steps[2].value_id));
            result = pattern && std::regex_search(subject->begin(), subject->end(), *pattern);
        } else if (name == "any-of?") {
            result = false;
            for (std::uint32_t i = 2; i < count; ++i)
                if (stringValue(query_, steps[i].value_id) == *subject) result = true;
        } else {
            return true;
        }
        return result != negated;
    }

    const TSQuery& query_;
    std::string_view text_;
    std::map<std::string, std::optional<std::regex>, std::less<>> regexes_;
};

// The value of `#set! <key> "<value>"` in a pattern, if it has one.
std::optional<std::string_view> setProperty(const TSQuery& query, std::uint32_t pattern, std::string_view key) {
    std::uint32_t count = 0;
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(&query, pattern, &count);
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        if (steps[i].type != TSQueryPredicateStepTypeString || stringValue(query, steps[i].value_id) != "set!")
            continue;
        if (steps[i + 1].type == TSQueryPredicateStepTypeString && stringValue(query, steps[i + 1].value_id) == key)
            return i + 2 < count && steps[i + 2].type == TSQueryPredicateStepTypeString
                       ? std::optional(stringValue(query, steps[i + 2].value_id))
                       : std::optional(std::string_view());
    }
    return std::nullopt;
}

// The node's range without the ranges of its children: the text an injection hands on by default.
std::vector<TSRange> contentRanges(TSNode node, bool includeChildren) {
    TSRange whole{ts_node_start_point(node), ts_node_end_point(node), ts_node_start_byte(node),
                  ts_node_end_byte(node)};
    if (includeChildren) return {whole};
    std::vector<TSRange> ranges;
    TSRange next = whole;
    for (std::uint32_t i = 0, n = ts_node_child_count(node); i < n; ++i) {
        TSNode child = ts_node_child(node, i);
        if (ts_node_start_byte(child) > next.start_byte) {
            ranges.push_back({next.start_point, ts_node_start_point(child), next.start_byte, ts_node_start_byte(child)});
        }
        next.start_byte = std::max(next.start_byte, ts_node_end_byte(child));
        next.start_point = ts_node_end_point(child);
    }
    if (next.start_byte < whole.end_byte) ranges.push_back(next);
    return ranges;
}

class LayerPainter {
public:
    LayerPainter(std::string_view text, const InjectedLanguageProvider& provider, const HighlightLimits& limits)
        : text_(text), provider_(provider), limits_(limits), owner_(text.size(), -1) {}

    bool wasStopped() const { return stopped_; }

    void paint(const TreeSitterLanguage& language, const std::vector<TSRange>& ranges, int depth) {
        if (stopped_ || (stopped_ = limits_.isReached())) return;
        Tree tree = parse(language.language(), text_, ranges, limits_);
        if (!tree) {
            stopped_ = limits_.isReached();
            return;
        }
        TSNode root = ts_tree_root_node(tree.get());
        paintHighlights(language.highlightsQuery(), root, ranges);
        if (language.injectionsQuery() && depth < kMaxInjectionDepth)
            paintInjections(*language.injectionsQuery(), root, depth);
    }

    std::vector<Highlight> highlights() const {
        std::vector<Highlight> result;
        for (std::uint32_t i = 0; i < owner_.size();) {
            std::uint32_t end = i;
            while (end < owner_.size() && owner_[end] == owner_[i]) ++end;
            if (owner_[i] >= 0) result.push_back({i, end, names_[static_cast<std::size_t>(owner_[i])]});
            i = end;
        }
        return result;
    }

private:
    struct Capture {
        std::uint32_t start, end, pattern;
        int name;
    };

    int intern(std::string_view name) {
        auto found = std::find(names_.begin(), names_.end(), name);
        if (found != names_.end()) return static_cast<int>(found - names_.begin());
        names_.emplace_back(name);
        return static_cast<int>(names_.size() - 1);
    }

    void paintHighlights(const TSQuery& query, TSNode root, const std::vector<TSRange>& ranges) {
        std::unique_ptr<TSQueryCursor, CursorDeleter> cursor(ts_query_cursor_new());
        ts_query_cursor_exec(cursor.get(), &query, root);
        PredicateEvaluator predicates(query, text_);
        std::vector<Capture> captures;
        TSQueryMatch match;
        std::uint32_t count = 0;
        while (ts_query_cursor_next_match(cursor.get(), &match)) {
            if (++count % kMatchesPerLimitCheck == 0 && (stopped_ = limits_.isReached())) return;
            if (!predicates.accepts(match)) continue;
            for (std::uint16_t c = 0; c < match.capture_count; ++c) {
                std::string_view name = captureName(query, match.captures[c].index);
                if (name.starts_with('_')) continue;  // helper captures of predicates
                TSNode node = match.captures[c].node;
                captures.push_back({ts_node_start_byte(node), std::min<std::uint32_t>(ts_node_end_byte(node), text_.size()),
                                    match.pattern_index, intern(name)});
            }
        }
        // Outer nodes first, so inner ones paint over them; of equal ranges the earliest pattern paints last.
        std::stable_sort(captures.begin(), captures.end(), [](const Capture& a, const Capture& b) {
            std::uint32_t lengthA = a.end - a.start, lengthB = b.end - b.start;
            if (lengthA != lengthB) return lengthA > lengthB;
            return a.pattern > b.pattern;
        });
        for (const Capture& capture : captures) {
            for (std::uint32_t i = capture.start; i < capture.end; ++i)
                if (inRanges(i, ranges)) owner_[i] = capture.name;
        }
    }

    static bool inRanges(std::uint32_t byte, const std::vector<TSRange>& ranges) {
        if (ranges.empty()) return true;
        return std::any_of(ranges.begin(), ranges.end(),
                           [byte](const TSRange& r) { return byte >= r.start_byte && byte < r.end_byte; });
    }

    void paintInjections(const TSQuery& query, TSNode root, int depth) {
        std::unique_ptr<TSQueryCursor, CursorDeleter> cursor(ts_query_cursor_new());
        ts_query_cursor_exec(cursor.get(), &query, root);
        PredicateEvaluator predicates(query, text_);
        TSQueryMatch match;
        while (!stopped_ && ts_query_cursor_next_match(cursor.get(), &match)) {
            if (!predicates.accepts(match)) continue;
            std::optional<TSNode> content;
            std::optional<std::string_view> languageName = setProperty(query, match.pattern_index, "injection.language");
            for (std::uint16_t c = 0; c < match.capture_count; ++c) {
                std::string_view name = captureName(query, match.captures[c].index);
                if (name == "injection.content") content = match.captures[c].node;
                if (name == "injection.language") languageName = nodeText(text_, match.captures[c].node);
            }
            if (!content || !languageName) continue;
            auto injected = provider_(*languageName);
            if (!injected) continue;
            bool includeChildren = setProperty(query, match.pattern_index, "injection.include-children").has_value();
            std::vector<TSRange> ranges = contentRanges(*content, includeChildren);
            if (!ranges.empty()) paint(*injected, ranges, depth + 1);
        }
    }

    std::string_view text_;
    const InjectedLanguageProvider& provider_;
    const HighlightLimits& limits_;
    bool stopped_ = false;
    std::vector<int> owner_;
    std::vector<std::string> names_;
};

}  // namespace

bool HighlightLimits::isReached() const {
    if (cancellationFlag && std::atomic_ref<std::size_t>(*cancellationFlag).load(std::memory_order_relaxed) != 0)
        return true;
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

Tree parse(const TSLanguage* language, std::string_view text, const std::vector<TSRange>& ranges,
           const HighlightLimits& limits) {
    std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
    if (!ts_parser_set_language(parser.get(), language))
        throw std::invalid_argument("The grammar's language version is not supported by the parser runtime.");
    if (!ranges.empty())
        ts_parser_set_included_ranges(parser.get(), ranges.data(), static_cast<std::uint32_t>(ranges.size()));
    if (limits.isReached()) return nullptr;
    if (limits.deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*limits.deadline -
                                                                                std::chrono::steady_clock::now());
        ts_parser_set_timeout_micros(parser.get(), static_cast<std::uint64_t>(std::max<std::int64_t>(left.count(), 1)));
    }
    ts_parser_set_cancellation_flag(parser.get(), limits.cancellationFlag);
    return Tree(ts_parser_parse_string(parser.get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
}

std::vector<Highlight> highlight(std::string_view text, const TreeSitterLanguage& language,
                                 const InjectedLanguageProvider& provider) {
    return *highlight(text, language, provider, HighlightLimits{});
}

std::optional<std::vector<Highlight>> highlight(std::string_view text, const TreeSitterLanguage& language,
                                                const InjectedLanguageProvider& provider,
                                                const HighlightLimits& limits) {
    LayerPainter painter(text, provider, limits);
    painter.paint(language, {}, 0);
    if (painter.wasStopped()) return std::nullopt;
    return painter.highlights();
}

}  // namespace grammardeck
