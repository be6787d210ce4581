#include "App/Model/Message.h"

#include <mutex>

#include <libxml/parser.h>
#include <nlohmann/json.hpp>

#include "App/Model/Text.h"

namespace tarn {

namespace {
using foundation::Data;

// Deeper documents are not rendered; the parser stops at the first level beyond.
constexpr std::size_t kMaxJSONDepth = 512;

class BoundedJSONCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_ <= kMaxJSONDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return depth_-- > 0; }
    bool start_array(std::size_t) override { return ++depth_ <= kMaxJSONDepth; }
    bool end_array() override { return depth_-- > 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::size_t depth_ = 0;
};

bool isJSONContainer(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
    if (i == bytes.size() || (bytes[i] != '{' && bytes[i] != '[')) return false;
    BoundedJSONCheck check;
    return nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &check, nlohmann::json::input_format_t::json, true);
}

bool isXMLDocument(std::span<const std::uint8_t> bytes) {
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return false;
    // Untrusted input: no network, no external entities or DTDs, libxml2's amplification limits kept.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document = xmlCtxtReadMemory(context, reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), nullptr, nullptr, options);
    const bool parsed = document && xmlDocGetRootElement(document);
    if (document) xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return parsed;
}

const HTTP::Body* bodyOf(const Message& message) {
    if (const auto* request = std::get_if<HTTP::Request>(&message.value)) return &request->body;
    if (const auto* response = std::get_if<HTTP::Response>(&message.value)) return &response->body;
    return nullptr;
}

void loadBodyFile(const HTTP::Body::File& file, documents::CacheFileAccess& document, BodyHandler handler) {
    document.performAsynchronousFileAccess(
        [&document, name = file.uuid.uuidString(), handler = std::move(handler)] {
            document.readCacheFile(name, [&handler](std::optional<Data> bytes) { handler(std::move(bytes)); });
        });
}

template <class Message>
std::string display(const Message& message) {
    std::string text = message.headText() + "\r\n\r\n";
    if (const auto* inlineBody = message.body.inlineBody()) text += decodeUTF8Lossy(inlineBody->bytes);
    else if (message.body.fileBody()) text += "<binary data>";
    return text;
}

template <class Message>
void loadRaw(const Message& message, documents::CacheFileAccess& document,
             std::function<void(foundation::Data)> handler) {
    const auto* file = message.body.fileBody();
    if (!file) {
        handler(message.rawData());
        return;
    }
    // The body is read straight after the head and its blank line: a large body is not copied once more.
    document.performAsynchronousFileAccess([&document, message, name = file->uuid.uuidString(), handler = std::move(handler)] {
        document.readCacheFile(name, message.rawData(Data{}), [&](std::optional<Data> raw) {
            handler(raw ? std::move(*raw) : message.rawData(std::nullopt));
        });
    });
}
}  // namespace

std::string_view title(RenderKind kind) {
    switch (kind) {
        case RenderKind::json: return "JSON";
        case RenderKind::xml: return "XML";
        case RenderKind::image: return "Image";
        case RenderKind::web: return "Web";
        case RenderKind::font: return "Font";
    }
    return {};
}

std::optional<RenderKind> detectRenderKind(std::span<const std::uint8_t> bytes) {
    if (isJSONContainer(bytes)) return RenderKind::json;
    if (isXMLDocument(bytes)) return RenderKind::xml;
    return std::nullopt;
}

std::optional<RenderKind> renderKind(Family family) {
    switch (family) {
        case Family::html: return RenderKind::web;
        case Family::json: return RenderKind::json;
        case Family::xml: return RenderKind::xml;
        case Family::font: return RenderKind::font;
        case Family::media: return RenderKind::image;
        case Family::form:
        case Family::script:
        case Family::css:
        case Family::text:
        case Family::other: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<RenderKind> Message::renderKind() const {
    if (const auto* bytes = std::get_if<Data>(&value)) return detectRenderKind(*bytes);
    const auto family = bodyOf(*this)->family();
    return family ? tarn::renderKind(*family) : std::nullopt;
}

void Message::loadBody(documents::CacheFileAccess& document, BodyHandler handler) const {
    if (const auto* bytes = std::get_if<Data>(&value)) {
        handler(*bytes);
        return;
    }
    const HTTP::Body& body = *bodyOf(*this);
    if (const auto* inlineBody = body.inlineBody()) handler(inlineBody->bytes);
    else if (const auto* file = body.fileBody()) loadBodyFile(*file, document, std::move(handler));
    else handler(std::nullopt);
}

std::string displayText(const HTTP::Request& request) { return display(request); }
std::string displayText(const HTTP::Response& response) { return display(response); }

void loadRawData(const HTTP::Request& request, documents::CacheFileAccess& document,
                 std::function<void(foundation::Data)> handler) {
    loadRaw(request, document, std::move(handler));
}

void loadRawData(const HTTP::Response& response, documents::CacheFileAccess& document,
                 std::function<void(foundation::Data)> handler) {
    loadRaw(response, document, std::move(handler));
}

}  // namespace tarn
