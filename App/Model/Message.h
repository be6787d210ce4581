#pragma once
// What a message viewer shows: raw bytes (a WebSocket message) or a parsed request or response; how it can
// be rendered; and the loaders that fetch its body, inline or from the project document's body file, for
// the view that renders it. Loaders hand the bytes to a view handler exactly once: at once for inline and
// absent bodies, later on the document's file-access queue for a body file.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "App/Model/HTTP.h"
#include "Platform/Documents/CacheFileAccess.h"

namespace tarn {

enum class RenderKind { json, xml, image, web, font };

std::string_view title(RenderKind kind);  // "JSON", "XML", "Image", "Web", "Font"
// json when the bytes parse as a JSON object or array (nesting bounded), else xml when they parse as an XML
// document (no network, no external entities or DTDs), else nothing.
std::optional<RenderKind> detectRenderKind(std::span<const std::uint8_t> bytes);
// html web, json json, xml xml, font font, media image; the other families render as text.
std::optional<RenderKind> renderKind(Family family);

using BodyHandler = std::function<void(std::optional<foundation::Data>)>;

struct Message {
    enum class Mode { text, hex, list, render };

    std::variant<foundation::Data, HTTP::Request, HTTP::Response> value;

    // Raw bytes by their content; a request or response by its body's family (none without a body).
    std::optional<RenderKind> renderKind() const;

    // The body's bytes: the raw bytes, the inline body, the body file read from the document's "cache"
    // folder (nothing when missing), or nothing for no body.
    void loadBody(documents::CacheFileAccess& document, BodyHandler handler) const;

    template <class View> void showJSON(documents::CacheFileAccess& document, std::shared_ptr<View> view) const {
        loadBody(document, [view](std::optional<foundation::Data> bytes) { view->showJSONAsync(std::move(bytes)); });
    }
    template <class View> void showXML(documents::CacheFileAccess& document, std::shared_ptr<View> view) const {
        loadBody(document, [view](std::optional<foundation::Data> bytes) { view->showXMLAsync(std::move(bytes)); });
    }
    template <class View> void showImage(documents::CacheFileAccess& document, std::shared_ptr<View> view) const {
        loadBody(document, [view](std::optional<foundation::Data> bytes) { view->showImageAsync(std::move(bytes)); });
    }
    template <class View> void showHTML(documents::CacheFileAccess& document, std::shared_ptr<View> view) const {
        loadBody(document, [view](std::optional<foundation::Data> bytes) { view->showHTMLAsync(std::move(bytes)); });
    }
    template <class View> void showFont(documents::CacheFileAccess& document, std::shared_ptr<View> view) const {
        loadBody(document, [view](std::optional<foundation::Data> bytes) { view->showFontAsync(std::move(bytes)); });
    }
};

// The text of a message for display: head text, a blank line, then an inline body as UTF-8 (invalid
// sequences replaced), "<binary data>" for a body file, nothing for no body. Display only: it is never
// parsed back into a stored body.
std::string displayText(const HTTP::Request& request);
std::string displayText(const HTTP::Response& response);

// The raw bytes of a message for the text view, with a body file read from the document first (the head
// alone when the file is missing).
void loadRawData(const HTTP::Request& request, documents::CacheFileAccess& document,
                 std::function<void(foundation::Data)> handler);
void loadRawData(const HTTP::Response& response, documents::CacheFileAccess& document,
                 std::function<void(foundation::Data)> handler);

template <class View>
void showRaw(const HTTP::Request& request, documents::CacheFileAccess& document, std::shared_ptr<View> view,
             bool isEditable) {
    loadRawData(request, document,
                [view, isEditable](foundation::Data bytes) { view->showRawRequestTextAsync(std::move(bytes), isEditable); });
}

template <class View>
void showRaw(const HTTP::Response& response, documents::CacheFileAccess& document, std::shared_ptr<View> view,
             bool isEditable) {
    loadRawData(response, document, [view, isEditable](foundation::Data bytes) {
        view->showRawResponseTextAsync(std::move(bytes), isEditable);
    });
}

}  // namespace tarn
