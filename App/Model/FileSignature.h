#pragma once
// The kind of a body by its leading bytes (magic numbers), from a fixed table tried in order. Used to give
// an exported body file a name extension when its family has none.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tarn {

enum class FileType {
    aac, amr, ar, avi, bmp, bz2, cab, cr2, crx, deb, dmg, eot, epub, exe, flac, flif, flv, gif, gz, ico, jpg, jxr,
    lz, m4a, m4v, mid, mkv, mov, mp3, mp4, mpg, msi, mxf, nes, ogg, opus, otf, pdf, png, ps, psd, rar, rpm, rtf,
    sevenZ, sqlite, swf, tar, tif, ttf, wav, webm, webp, wmv, woff, woff2, xpi, xz, z, zip, heic,
};

struct FileSignature {
    using Bytes = std::span<const std::uint8_t>;

    std::string_view mime;
    std::string_view ext;
    FileType type;
    // The row is tried only when the sample holds at least this many bytes.
    std::size_t bytesCount;
    // The row's test over the sample (the first 262 bytes) and the whole body.
    bool (*matches)(Bytes sample, Bytes body);

    // The first row that matches the body, or nothing.
    static std::optional<FileSignature> detect(Bytes body);
};

}  // namespace tarn
