#include "App/Model/Encoding.h"

#include <limits>
#include <string>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include "App/Model/Text.h"

namespace tarn::Encoding {

namespace {
using foundation::Data;
using Bytes = std::span<const std::uint8_t>;

constexpr std::array<std::pair<Coding, std::string_view>, 6> kCodingNames{{
    {Coding::chunked, "chunked"},
    {Coding::deflate, "deflate"},
    {Coding::gzip, "gzip"},
    {Coding::br, "br"},
    {Coding::zstd, "zstd"},
    {Coding::identity, "identity"},
}};

[[noreturn]] void fail() { throw Failure(EncodingError::decodeError); }

// Scratch space each decoder writes into before the bytes are appended under the cap.
constexpr std::size_t kChunk = 64 * 1024;

void appendCapped(Data& out, const std::uint8_t* bytes, std::size_t count, std::size_t cap) {
    if (count > cap - out.size()) fail();
    out.insert(out.end(), bytes, bytes + count);
}

// A zlib stream begins with CMF (method 8, window at most 32 KiB) and FLG, whose 16-bit value is a multiple
// of 31 (RFC 1950 2.2).
bool hasZlibHeader(Bytes in) {
    return in.size() >= 2 && (in[0] & 0x0F) == 8 && (in[0] >> 4) <= 7 && ((in[0] << 8) | in[1]) % 31 == 0;
}

// One zlib stream from `in`, appended to `out`; gives the number of input bytes it used.
std::size_t inflateOne(Bytes in, int windowBits, Data& out, std::size_t cap) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) fail();
    std::uint8_t buffer[kChunk];
    stream.next_in = const_cast<Bytef*>(in.data());
    int status = Z_OK;
    std::size_t offered = 0;
    try {
        while (status != Z_STREAM_END) {
            // zlib counts in 32-bit units; feed large bodies in slices.
            if (stream.avail_in == 0 && offered < in.size()) {
                const std::size_t slice = std::min<std::size_t>(in.size() - offered, 1u << 30);
                stream.avail_in = static_cast<uInt>(slice);
                offered += slice;
            }
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            const uInt availableBefore = stream.avail_in;
            status = inflate(&stream, Z_SYNC_FLUSH);
            const std::size_t produced = sizeof buffer - stream.avail_out;
            if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && produced > 0)) fail();
            appendCapped(out, buffer, produced, cap);
            // Input exhausted before the stream's end, or no progress at all: truncated or stuck.
            if (status != Z_STREAM_END && produced == 0 && stream.avail_in == availableBefore) fail();
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    const std::size_t used = offered - stream.avail_in;
    if (inflateEnd(&stream) != Z_OK) fail();
    return used;
}

Data gunzip(Bytes in, std::size_t cap) {
    Data out;
    std::size_t position = 0;
    // Members follow one another; each is inflated and appended.
    while (position < in.size()) position += inflateOne(in.subspan(position), 15 + 32, out, cap);
    return out;
}

Data inflateDeflate(Bytes in, std::size_t cap) {
    if (in.empty()) fail();
    Data out;
    // HTTP's "deflate" is the zlib format (RFC 9110 8.4.1.2), but many servers send raw DEFLATE.
    inflateOne(in, hasZlibHeader(in) ? 15 : -15, out, cap);
    return out;
}

Data unbrotli(Bytes in, std::size_t cap) {
    if (in.empty()) fail();
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) fail();
    Data out;
    std::uint8_t buffer[kChunk];
    const std::uint8_t* next = in.data();
    std::size_t available = in.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    try {
        while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            std::uint8_t* nextOut = buffer;
            std::size_t availableOut = sizeof buffer;
            result = BrotliDecoderDecompressStream(state, &available, &next, &availableOut, &nextOut, nullptr);
            appendCapped(out, buffer, sizeof buffer - availableOut, cap);
        }
    } catch (...) {
        BrotliDecoderDestroyInstance(state);
        throw;
    }
    BrotliDecoderDestroyInstance(state);
    // NEEDS_MORE_INPUT with all input given is a truncated stream.
    if (result != BROTLI_DECODER_RESULT_SUCCESS) fail();
    return out;
}

// Streamed into a growing buffer: a declared content size is only a hint, and frames without one, or
// several frames in a row, decode alike.
Data unzstd(Bytes in, std::size_t cap) {
    if (in.empty()) fail();
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream) fail();
    Data out;
    std::uint8_t buffer[kChunk];
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    std::size_t remaining = 1;  // bytes the current frame still needs; 0 at a frame's end
    try {
        if (ZSTD_isError(ZSTD_initDStream(stream))) fail();
        while (input.pos < input.size || remaining != 0) {
            ZSTD_outBuffer output{buffer, sizeof buffer, 0};
            const std::size_t before = input.pos;
            remaining = ZSTD_decompressStream(stream, &output, &input);
            if (ZSTD_isError(remaining)) fail();
            appendCapped(out, buffer, output.pos, cap);
            if (output.pos == 0 && input.pos == before) fail();  // truncated frame: no progress possible
        }
    } catch (...) {
        ZSTD_freeDStream(stream);
        throw;
    }
    ZSTD_freeDStream(stream);
    return out;
}

// An optional sign, then hexadecimal digits only, within a signed 64-bit integer.
std::optional<std::int64_t> parseChunkSize(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (value > (std::uint64_t{1} << 63) >> 4) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (value > limit) return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

std::optional<std::size_t> findCRLF(Bytes bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') return i;
    return std::nullopt;
}
}  // namespace

const char* Failure::what() const noexcept { return description(error_).data(); }

std::string_view rawValue(Kind kind) {
    switch (kind) {
        case Kind::transfer: return "transfer-encoding";
        case Kind::content: return "content-encoding";
    }
    return {};
}

std::optional<Kind> kindFromRawValue(std::string_view raw) {
    for (Kind kind : allKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::string_view name(Coding coding) {
    for (const auto& [c, n] : kCodingNames)
        if (c == coding) return n;
    return {};
}

std::string_view description(EncodingError error) {
    switch (error) {
        case EncodingError::encodeError: return "Error encoding data.";
        case EncodingError::decodeError: return "Error decoding data.";
    }
    return {};
}

std::optional<foundation::Data> dechunked(Bytes bytes, std::size_t outputCap) {
    Data out;
    std::size_t position = 0;
    while (true) {
        const auto lineEnd = findCRLF(bytes, position);
        if (!lineEnd) return std::nullopt;
        const std::string_view line(reinterpret_cast<const char*>(bytes.data()) + position, *lineEnd - position);
        for (unsigned char c : line)
            if (c >= 0x80) return std::nullopt;
        // Empty pieces are dropped, so ";5" reads as size 5; what follows the size is extensions.
        std::string_view sizeText;
        for (std::size_t start = 0; start <= line.size() && sizeText.empty();) {
            const std::size_t end = std::min(line.find(';', start), line.size());
            sizeText = line.substr(start, end - start);
            start = end + 1;
        }
        const auto size = parseChunkSize(sizeText);
        if (!size || *size < 0) return std::nullopt;
        if (*size == 0) return out;
        const std::size_t data = *lineEnd + 2;
        const auto length = static_cast<std::uint64_t>(*size);
        // The data and the two bytes after it must be there; the comparison cannot overflow.
        if (bytes.size() - data < 2 || length > bytes.size() - data - 2) return std::nullopt;
        if (length > outputCap - out.size()) return std::nullopt;
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(data),
                   bytes.begin() + static_cast<std::ptrdiff_t>(data + length));
        position = data + length + 2;
    }
}

foundation::Data decode(Bytes bytes, Coding coding, std::size_t outputCap) {
    switch (coding) {
        case Coding::chunked:
            if (auto out = dechunked(bytes, outputCap)) return std::move(*out);
            fail();
        case Coding::deflate: return inflateDeflate(bytes, outputCap);
        case Coding::gzip: return gunzip(bytes, outputCap);
        case Coding::br: return unbrotli(bytes, outputCap);
        case Coding::zstd: return unzstd(bytes, outputCap);
        case Coding::identity:
            if (bytes.size() > outputCap) fail();
            return Data(bytes.begin(), bytes.end());
    }
    fail();
}

std::optional<Coding> codingNamed(const HeaderList& headers, Kind kind) {
    const auto index = firstIndex(headers, rawValue(kind));
    if (!index) return std::nullopt;
    const std::string value = lowercased(headers[*index].value);
    for (const auto& [coding, codingName] : kCodingNames)
        if (value == codingName) return coding;
    return std::nullopt;
}

bool needsDecoding(const HeaderList& headers, std::span<const Kind> kinds) {
    for (Kind kind : kinds)
        if (codingNamed(headers, kind)) return true;
    return false;
}

namespace {
template <class Message> Message decodeMessage(Message message, std::span<const Kind> kinds, std::size_t cap) {
    const auto* body = message.body.inlineBody();
    if (!body) return message;
    Data bytes = body->bytes;
    std::int64_t size = body->size;
    const Family family = body->family;
    for (Kind kind : kinds) {
        const auto coding = codingNamed(message.headers, kind);
        if (!coding) continue;
        try {
            bytes = decode(bytes, *coding, cap);
        } catch (const Failure&) {
            continue;
        }
        size = static_cast<std::int64_t>(bytes.size());
        setValue(message.headers, std::nullopt, rawValue(kind));
        setValue(message.headers, std::to_string(size), "content-length");
    }
    message.body = HTTP::Body::inlineData(std::move(bytes), family, size);
    return message;
}
}  // namespace

HTTP::Request decode(HTTP::Request request, std::span<const Kind> kinds, std::size_t outputCap) {
    return decodeMessage(std::move(request), kinds, outputCap);
}

HTTP::Response decode(HTTP::Response response, std::span<const Kind> kinds, std::size_t outputCap) {
    return decodeMessage(std::move(response), kinds, outputCap);
}

}  // namespace tarn::Encoding
