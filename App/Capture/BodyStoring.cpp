#include "App/Capture/BodyStoring.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace tarn::BodyStoring {

namespace {

bool sameHeaders(const HeaderList& a, const HeaderList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KeyValuePair& x, const KeyValuePair& y) { return x.name == y.name && x.value == y.value; });
}

std::int64_t limitOrMax(std::optional<std::int64_t> limit) {
    return limit.value_or(std::numeric_limits<std::int64_t>::max());
}

template <class Message> Message decodeMessage(Message message, const FileCache& fileCache,
                                               std::optional<std::int64_t> textSizeLimit, std::size_t outputCap) {
    auto& body = message.body;
    if (!Encoding::needsDecoding(message.headers)) {
        if (auto* inlined = std::get_if<HTTP::Body::Inline>(&body.value))
            body = storeBody(std::move(inlined->bytes), inlined->family, inlined->size, fileCache, textSizeLimit);
        else if (const auto* file = body.fileBody())
            body = loadBody(file->uuid, file->family, file->size, fileCache, textSizeLimit);
        return message;
    }
    if (body.isNone()) return message;
    if (body.inlineBody()) {
        Message decoded = Encoding::decode(std::move(message), Encoding::allKinds, outputCap);
        auto* result = std::get_if<HTTP::Body::Inline>(&decoded.body.value);
        decoded.body = storeBody(std::move(result->bytes), result->family, result->size, fileCache, textSizeLimit);
        return decoded;
    }
    const auto file = *body.fileBody();
    // A file too large for the decoders stays as it is.
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(fileCache.url(file.uuid), error);
    if (error) throw FileCache::CacheError();
    if (fileSize > outputCap) return message;

    Message candidate = message;
    candidate.body = HTTP::Body::inlineData(fileCache.read(file.uuid), file.family, file.size);
    Message decoded = Encoding::decode(std::move(candidate), Encoding::allKinds, outputCap);
    if (sameHeaders(decoded.headers, message.headers)) {
        // Nothing decoded: the file and its UUID stay, stored like an undecoded body.
        message.body = loadBody(file.uuid, file.family, file.size, fileCache, textSizeLimit);
        return message;
    }
    const auto* result = decoded.body.inlineBody();
    decoded.body = storeBody(result->bytes, result->family, result->size, fileCache, textSizeLimit);
    // The decoded result is stored; only now does the source go.
    std::error_code ignored;
    std::filesystem::remove(fileCache.url(file.uuid), ignored);
    return decoded;
}

}  // namespace

bool isTextFamily(std::optional<Family> family) {
    if (!family) return false;
    switch (*family) {
    case Family::html:
    case Family::form:
    case Family::script:
    case Family::json:
    case Family::xml:
    case Family::css:
    case Family::text: return true;
    case Family::font:
    case Family::media:
    case Family::other: return false;
    }
    return false;
}

bool isValidUTF8(const foundation::Data& bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t c = bytes[i];
        std::size_t length;
        std::uint32_t point;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        const bool overlong = (length == 2 && point < 0x80) || (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

HTTP::Body storeBody(foundation::Data bytes, Family family, std::int64_t size, const FileCache& fileCache,
                     std::optional<std::int64_t> textSizeLimit) {
    const bool belowLimit = size < limitOrMax(textSizeLimit);
    if (belowLimit && (isTextFamily(family) || isValidUTF8(bytes)))
        return HTTP::Body::inlineData(std::move(bytes), family, size);
    const foundation::UUID uuid;
    if (!fileCache.write(uuid, bytes)) return HTTP::Body::inlineData(std::move(bytes), family, size);
    return HTTP::Body::file(uuid, family, size);
}

HTTP::Body loadBody(const foundation::UUID& uuid, Family family, std::int64_t size, const FileCache& fileCache,
                    std::optional<std::int64_t> textSizeLimit) {
    if (size >= limitOrMax(textSizeLimit)) return HTTP::Body::file(uuid, family, size);
    auto bytes = fileCache.read(uuid);
    if (!isTextFamily(family) && !isValidUTF8(bytes)) return HTTP::Body::file(uuid, family, size);
    fileCache.remove(uuid);
    return HTTP::Body::inlineData(std::move(bytes), family, size);
}

HTTP::Request decodeRequestBody(HTTP::Request request, const FileCache& fileCache,
                                std::optional<std::int64_t> textSizeLimit, std::size_t outputCap) {
    return decodeMessage(std::move(request), fileCache, textSizeLimit, outputCap);
}

HTTP::Response decodeResponseBody(HTTP::Response response, const FileCache& fileCache,
                                  std::optional<std::int64_t> textSizeLimit, std::size_t outputCap) {
    return decodeMessage(std::move(response), fileCache, textSizeLimit, outputCap);
}

}  // namespace tarn::BodyStoring
