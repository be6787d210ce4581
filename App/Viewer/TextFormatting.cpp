#include "App/Viewer/TextFormatting.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tarn {

namespace {

// Printing may grow a text by its indentation; past this the viewer shows the text as received instead.
std::size_t printLimit(std::size_t inputSize) { return inputSize * 16 + (std::size_t{1} << 20); }

// ---- JSON ----

class JSONPrinter {
public:
    explicit JSONPrinter(std::string_view text) : text_(text), limit_(printLimit(text.size())) {}

    std::optional<std::string> print() {
        skipSpace();
        if (at_ == text_.size() || (text_[at_] != '{' && text_[at_] != '[')) return std::nullopt;
        if (!value(0)) return std::nullopt;
        skipSpace();
        if (at_ != text_.size() || out_.size() > limit_) return std::nullopt;
        return std::move(out_);
    }

private:
    bool value(std::size_t depth) {
        if (at_ == text_.size() || out_.size() > limit_) return false;
        switch (text_[at_]) {
            case '{': return container(depth, '}', true);
            case '[': return container(depth, ']', false);
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }

    // Members or elements one per line, indented one level deeper than the brackets.
    bool container(std::size_t depth, char close, bool isObject) {
        if (depth + 1 > kMaxPrettyJSONDepth) return false;
        out_ += text_[at_++];
        skipSpace();
        if (at_ < text_.size() && text_[at_] == close) {
            out_ += text_[at_++];
            return true;
        }
        while (true) {
            newline(depth + 1);
            if (isObject) {
                if (at_ == text_.size() || text_[at_] != '"' || !string()) return false;
                skipSpace();
                if (at_ == text_.size() || text_[at_] != ':') return false;
                ++at_;
                out_ += " : ";
                skipSpace();
            }
            if (!value(depth + 1)) return false;
            skipSpace();
            if (at_ == text_.size()) return false;
            if (text_[at_] == close) break;
            if (text_[at_] != ',') return false;
            out_ += text_[at_++];
            skipSpace();
        }
        newline(depth);
        out_ += text_[at_++];
        return true;
    }

    // A string token copied as written, after checking its escapes and that it holds no raw control character.
    bool string() {
        const std::size_t start = at_++;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                out_.append(text_, start, at_ - start);
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            if (++at_ == text_.size()) return false;
            const char escape = text_[at_++];
            if (escape == 'u') {
                const auto unit = hexUnit();
                if (!unit) return false;
                // A surrogate escape must form a pair: a lone half names no character.
                if (*unit >= 0xDC00 && *unit <= 0xDFFF) return false;
                if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                    if (text_.substr(at_, 2) != "\\u") return false;
                    at_ += 2;
                    const auto low = hexUnit();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
                }
            } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }

    std::optional<std::uint32_t> hexUnit() {
        if (text_.size() - at_ < 4) return std::nullopt;
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            unit <<= 4;
            if (c >= '0' && c <= '9') unit |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') unit |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') unit |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return std::nullopt;
        }
        return unit;
    }

    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        out_ += word;
        at_ += word.size();
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, copied digit for digit.
    bool number() {
        const std::size_t start = at_;
        auto digits = [this] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        if (at_ < text_.size() && text_[at_] == '0') ++at_;
        else if (digits() == 0) return false;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) return false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) return false;
        }
        out_.append(text_, start, at_ - start);
        return true;
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    void newline(std::size_t depth) {
        out_ += '\n';
        out_.append(2 * depth, ' ');
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t limit_;
    std::string out_;
};

// ---- XML ----

struct XMLElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<XMLElement>> children;
    std::string text;
    bool receivedText = false;
};

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// White space and line breaks (Unicode's) removed at both ends.
std::string trimmed(const std::string& text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(s, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Without entity substitution the parser hands an attribute's ampersand over as "&#38;", so that its value
// could be written back; everything else arrives decoded.
std::string attributeValue(std::string_view value) {
    std::string result;
    for (std::size_t at = 0; at < value.size();) {
        if (value.substr(at, 5) == "&#38;") {
            result += '&';
            at += 5;
        } else {
            result += value[at++];
        }
    }
    return result;
}

class XMLTreeBuilder {
public:
    static void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
        auto& self = *static_cast<XMLTreeBuilder*>(context);
        auto element = std::make_unique<XMLElement>();
        element->name = reinterpret_cast<const char*>(name);
        for (const xmlChar** a = attributes; a && a[0]; a += 2)
            element->attributes.emplace_back(reinterpret_cast<const char*>(a[0]),
                                             a[1] ? attributeValue(reinterpret_cast<const char*>(a[1])) : "");
        std::sort(element->attributes.begin(), element->attributes.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        XMLElement* raw = element.get();
        if (self.open_.empty()) {
            if (!self.root_) self.root_ = std::move(element);
        } else {
            self.open_.back()->children.push_back(std::move(element));
        }
        self.open_.push_back(raw);
    }

    static void endElement(void* context, const xmlChar*) {
        auto& self = *static_cast<XMLTreeBuilder*>(context);
        if (self.open_.empty()) return;
        XMLElement& element = *self.open_.back();
        element.text = trimmed(element.text);
        self.open_.pop_back();
    }

    static void characters(void* context, const xmlChar* text, int length) {
        auto& self = *static_cast<XMLTreeBuilder*>(context);
        if (self.open_.empty()) return;
        XMLElement& element = *self.open_.back();
        element.receivedText = true;
        element.text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    }

    // CDATA sections are left out; without this callback the parser would hand them over as characters.
    static void ignoreCDATA(void*, const xmlChar*, int) {}
    static void ignoreMessage(void*, const char*, ...) {}

    std::optional<std::string> print(std::size_t limit) const {
        if (!root_) return std::nullopt;
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
        if (!printElement(*root_, 0, out, limit)) return std::nullopt;
        return out;
    }

private:
    static bool printElement(const XMLElement& element, std::size_t level, std::string& out, std::size_t limit) {
        if (out.size() > limit) return false;
        out.append(level, '\t');
        out += '<';
        out += element.name;
        for (const auto& [name, value] : element.attributes) {
            out += ' ';
            out += name;
            out += "=\"";
            appendEscaped(out, value);
            out += '"';
        }
        if (element.children.empty()) {
            if (!element.receivedText) {
                out += " />";
                return true;
            }
            out += '>';
            appendEscaped(out, element.text);
        } else {
            out += ">\n";
            for (const auto& child : element.children) {
                if (!printElement(*child, level + 1, out, limit)) return false;
                out += '\n';
            }
            out.append(level, '\t');
        }
        out += "</";
        out += element.name;
        out += '>';
        return true;
    }

    std::unique_ptr<XMLElement> root_;
    std::vector<XMLElement*> open_;
};

}  // namespace

bool isValidUTF8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t i = 0; i < length;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        // U8_NEXT works on 32-bit offsets: step through a window around the sequence.
        const std::int32_t window = static_cast<std::int32_t>(std::min<std::int64_t>(length - i, 4));
        std::int32_t offset = 0;
        UChar32 c;
        U8_NEXT(s + i, offset, window, c);
        if (c < 0) return false;
        i += offset;
    }
    return true;
}

std::optional<std::string> decodeUTF8Strict(std::string_view bytes) {
    if (!isValidUTF8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> prettyPrintedJSON(std::string_view bytes) {
    if (!isValidUTF8(bytes)) return std::nullopt;
    return JSONPrinter(bytes).print();
}

std::optional<std::string> prettyPrintedXML(std::string_view bytes) {
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    if (bytes.empty()) return std::nullopt;

    XMLTreeBuilder builder;
    xmlSAXHandler handler{};
    // Version-1 callbacks: qualified names and xmlns attributes arrive as written, without namespace processing.
    handler.initialized = 1;
    handler.startElement = &XMLTreeBuilder::startElement;
    handler.endElement = &XMLTreeBuilder::endElement;
    handler.characters = &XMLTreeBuilder::characters;
    handler.cdataBlock = &XMLTreeBuilder::ignoreCDATA;
    handler.warning = &XMLTreeBuilder::ignoreMessage;
    handler.error = &XMLTreeBuilder::ignoreMessage;

    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &builder, nullptr, 0, nullptr);
    if (!context) return std::nullopt;
    // Untrusted input: no network, no external entities or DTDs, libxml2's depth and amplification limits kept.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    constexpr std::size_t kChunk = std::size_t{1} << 26;
    bool failed = false;
    for (std::size_t at = 0; !failed && at < bytes.size(); at += kChunk) {
        const std::size_t length = std::min(kChunk, bytes.size() - at);
        const bool last = at + length == bytes.size();
        failed = xmlParseChunk(context, bytes.data() + at, static_cast<int>(length), last ? 1 : 0) != 0;
    }
    const bool wellFormed = !failed && context->wellFormed;
    xmlFreeParserCtxt(context);
    if (!wellFormed) return std::nullopt;
    return builder.print(printLimit(bytes.size()));
}

}  // namespace tarn
