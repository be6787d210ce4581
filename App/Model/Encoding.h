#pragma once
// Undoes the transfer and content codings an HTTP message names, so that a body is kept and shown as its
// origin produced it. Decoding only. Every decoder stops at one output cap, so a small compressed "bomb"
// fails cleanly instead of exhausting memory; a failure leaves the message as it was received.

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string_view>

#include "App/Model/HTTP.h"
#include "App/Model/KeyValuePair.h"

namespace tarn::Encoding {

// The header that names a coding; the order of allKinds is the order in which codings are undone.
enum class Kind { transfer, content };
inline constexpr std::array allKinds{Kind::transfer, Kind::content};
std::string_view rawValue(Kind kind);  // "transfer-encoding", "content-encoding"
std::optional<Kind> kindFromRawValue(std::string_view raw);

enum class Coding { chunked, deflate, gzip, br, zstd, identity };
std::string_view name(Coding coding);

enum class EncodingError { encodeError, decodeError };
std::string_view description(EncodingError error);  // "Error encoding data." / "Error decoding data."

class Failure : public std::exception {
public:
    explicit Failure(EncodingError error) : error_(error) {}
    EncodingError error() const { return error_; }
    const char* what() const noexcept override;

private:
    EncodingError error_;
};

// The most bytes any decoder produces for one body.
inline constexpr std::size_t defaultOutputCap = std::size_t{256} * 1024 * 1024;

// The bytes decoded by one coding. Throws Failure(decodeError) on malformed input or when the output would
// pass the cap.
foundation::Data decode(std::span<const std::uint8_t> bytes, Coding coding,
                        std::size_t outputCap = defaultOutputCap);

// The coding the first header of the kind names: its whole value, lower-cased, equal to a coding's name.
std::optional<Coding> codingNamed(const HeaderList& headers, Kind kind);
bool needsDecoding(const HeaderList& headers, std::span<const Kind> kinds = allKinds);

// The message with an inline body decoded kind by kind. A kind that decodes loses its header and sets
// "content-length" to the new size; one that fails is skipped, its header and bytes kept. Bodies that are
// none or a file come back unchanged. Never fails.
HTTP::Request decode(HTTP::Request request, std::span<const Kind> kinds = allKinds,
                     std::size_t outputCap = defaultOutputCap);
HTTP::Response decode(HTTP::Response response, std::span<const Kind> kinds = allKinds,
                      std::size_t outputCap = defaultOutputCap);

// HTTP/1.1 chunked transfer coding removed; nothing for any malformed or incomplete body, never a partial
// one. Trailers after the last chunk are ignored and need not be present.
std::optional<foundation::Data> dechunked(std::span<const std::uint8_t> bytes,
                                          std::size_t outputCap = defaultOutputCap);

}  // namespace tarn::Encoding
