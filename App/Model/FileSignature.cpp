#include "App/Model/FileSignature.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tarn {

namespace {
using Bytes = FileSignature::Bytes;

constexpr std::size_t kSampleSize = 262;

// The bytes at `offset` equal `expected`; bytes that are not there do not match.
bool at(Bytes b, std::size_t offset, std::initializer_list<std::uint8_t> expected) {
    if (offset > b.size() || expected.size() > b.size() - offset) return false;
    return std::equal(expected.begin(), expected.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool atText(Bytes b, std::size_t offset, std::string_view text) {
    if (offset > b.size() || text.size() > b.size() - offset) return false;
    return std::equal(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

bool byteIn(Bytes b, std::size_t offset, std::initializer_list<std::uint8_t> values) {
    return offset < b.size() && std::find(values.begin(), values.end(), b[offset]) != values.end();
}

bool tiffHeader(Bytes s) { return at(s, 0, {0x49, 0x49, 0x2A, 0x00}) || at(s, 0, {0x4D, 0x4D, 0x00, 0x2A}); }

bool fontFlavour(Bytes s) { return at(s, 4, {0x00, 0x01, 0x00, 0x00}) || at(s, 4, {0x4F, 0x54, 0x54, 0x4F}); }

// An EBML (Matroska family) header names its document type after the element id 42 82 and a length byte;
// only the first 42 82 in the 4096 bytes after the magic number is examined.
bool ebmlDocType(Bytes body, std::string_view docType) {
    constexpr std::size_t kWindowStart = 4, kWindowEnd = 4100;
    std::array<std::uint8_t, kWindowEnd - kWindowStart> window{};
    if (body.size() > kWindowStart)
        std::copy_n(body.begin() + kWindowStart, std::min(body.size(), kWindowEnd) - kWindowStart, window.begin());
    for (std::size_t i = 0; i + 1 < window.size(); ++i) {
        if (window[i] != 0x42 || window[i + 1] != 0x82) continue;
        return atText(Bytes(window), i + 3, docType);
    }
    return false;
}

bool ebml(Bytes s) { return at(s, 0, {0x1A, 0x45, 0xDF, 0xA3}); }

constexpr FileSignature kSignatures[] = {
    {"audio/aac", "aac", FileType::aac, 2, [](Bytes s, Bytes) { return at(s, 0, {0xFF, 0xF1}); }},
    {"image/jpeg", "jpg", FileType::jpg, 3, [](Bytes s, Bytes) { return at(s, 0, {0xFF, 0xD8, 0xFF}); }},
    {"image/png", "png", FileType::png, 4, [](Bytes s, Bytes) { return at(s, 0, {0x89, 0x50, 0x4E, 0x47}); }},
    {"image/gif", "gif", FileType::gif, 3, [](Bytes s, Bytes) { return atText(s, 0, "GIF"); }},
    {"image/webp", "webp", FileType::webp, 12, [](Bytes s, Bytes) { return atText(s, 8, "WEBP"); }},
    {"image/flif", "flif", FileType::flif, 4, [](Bytes s, Bytes) { return atText(s, 0, "FLIF"); }},
    {"image/x-canon-cr2", "cr2", FileType::cr2, 10, [](Bytes s, Bytes) { return tiffHeader(s) && atText(s, 8, "CR"); }},
    {"image/tiff", "tif", FileType::tif, 4, [](Bytes s, Bytes) { return tiffHeader(s); }},
    {"image/bmp", "bmp", FileType::bmp, 2, [](Bytes s, Bytes) { return atText(s, 0, "BM"); }},
    {"image/vnd.ms-photo", "jxr", FileType::jxr, 3, [](Bytes s, Bytes) { return at(s, 0, {0x49, 0x49, 0xBC}); }},
    {"image/vnd.adobe.photoshop", "psd", FileType::psd, 4, [](Bytes s, Bytes) { return atText(s, 0, "8BPS"); }},
    {"application/epub+zip", "epub", FileType::epub, 58,
     [](Bytes s, Bytes) { return at(s, 0, {0x50, 0x4B, 0x03, 0x04}) && atText(s, 30, "mimetypeapplication/epub+zip"); }},
    {"application/x-xpinstall", "xpi", FileType::xpi, 50,
     [](Bytes s, Bytes) { return at(s, 0, {0x50, 0x4B, 0x03, 0x04}) && atText(s, 30, "META-INF/mozilla.rsa"); }},
    {"application/zip", "zip", FileType::zip, 50,
     [](Bytes s, Bytes) {
         return atText(s, 0, "PK") && byteIn(s, 2, {0x03, 0x05, 0x07}) && byteIn(s, 3, {0x04, 0x06, 0x08});
     }},
    {"application/x-tar", "tar", FileType::tar, 262, [](Bytes s, Bytes) { return atText(s, 257, "ustar"); }},
    {"application/x-rar-compressed", "rar", FileType::rar, 7,
     [](Bytes s, Bytes) { return at(s, 0, {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07}) && byteIn(s, 6, {0x00, 0x01}); }},
    {"application/gzip", "gz", FileType::gz, 3, [](Bytes s, Bytes) { return at(s, 0, {0x1F, 0x8B, 0x08}); }},
    {"application/x-bzip2", "bz2", FileType::bz2, 3, [](Bytes s, Bytes) { return atText(s, 0, "BZh"); }},
    {"application/x-7z-compressed", "7z", FileType::sevenZ, 6,
     [](Bytes s, Bytes) { return at(s, 0, {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}); }},
    {"application/x-apple-diskimage", "dmg", FileType::dmg, 2, [](Bytes s, Bytes) { return at(s, 0, {0x78, 0x01}); }},
    {"video/mp4", "mp4", FileType::mp4, 28,
     [](Bytes s, Bytes) {
         return (at(s, 0, {0x00, 0x00, 0x00}) && byteIn(s, 3, {0x18, 0x20}) && atText(s, 4, "ftyp")) ||
                atText(s, 0, "3gp5") ||
                at(s, 0, {0x00, 0x00, 0x00, 0x1C, 0x66, 0x74, 0x79, 0x70, 0x69, 0x73, 0x6F, 0x6D}) ||
                at(s, 0, {0x00, 0x00, 0x00, 0x1C, 0x66, 0x74, 0x79, 0x70, 0x6D, 0x70, 0x34, 0x32});
     }},
    {"video/x-m4v", "m4v", FileType::m4v, 11,
     [](Bytes s, Bytes) { return at(s, 0, {0x00, 0x00, 0x00, 0x1C, 0x66, 0x74, 0x79, 0x70, 0x4D, 0x34, 0x56}); }},
    {"audio/midi", "mid", FileType::mid, 4, [](Bytes s, Bytes) { return atText(s, 0, "MThd"); }},
    {"video/x-matroska", "mkv", FileType::mkv, 4, [](Bytes s, Bytes b) { return ebml(s) && ebmlDocType(b, "matroska"); }},
    {"video/webm", "webm", FileType::webm, 4, [](Bytes s, Bytes b) { return ebml(s) && ebmlDocType(b, "webm"); }},
    {"video/quicktime", "mov", FileType::mov, 8,
     [](Bytes s, Bytes) { return at(s, 0, {0x00, 0x00, 0x00, 0x14, 0x66, 0x74, 0x79, 0x70}); }},
    {"video/x-msvideo", "avi", FileType::avi, 11, [](Bytes s, Bytes) { return atText(s, 0, "RIFF") && atText(s, 8, "AVI"); }},
    {"video/x-ms-wmv", "wmv", FileType::wmv, 10,
     [](Bytes s, Bytes) { return at(s, 0, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9}); }},
    {"video/mpeg", "mpg", FileType::mpg, 4,
     [](Bytes s, Bytes) { return at(s, 0, {0x00, 0x00, 0x01}) && s.size() > 3 && (s[3] & 0xF0) == 0xB0; }},
    {"audio/mpeg", "mp3", FileType::mp3, 3, [](Bytes s, Bytes) { return atText(s, 0, "ID3") || at(s, 0, {0xFF, 0xFB}); }},
    {"audio/m4a", "m4a", FileType::m4a, 11, [](Bytes s, Bytes) { return atText(s, 0, "M4A ") || atText(s, 4, "ftypM4A"); }},
    {"audio/opus", "opus", FileType::opus, 36, [](Bytes s, Bytes) { return atText(s, 28, "OpusHead"); }},
    {"audio/ogg", "ogg", FileType::ogg, 4, [](Bytes s, Bytes) { return atText(s, 0, "OggS"); }},
    {"audio/x-flac", "flac", FileType::flac, 4, [](Bytes s, Bytes) { return atText(s, 0, "fLaC"); }},
    {"audio/x-wav", "wav", FileType::wav, 12, [](Bytes s, Bytes) { return atText(s, 0, "RIFF") && atText(s, 8, "WAVE"); }},
    {"audio/amr", "amr", FileType::amr, 6, [](Bytes s, Bytes) { return atText(s, 0, "#!AMR\n"); }},
    {"application/pdf", "pdf", FileType::pdf, 4, [](Bytes s, Bytes) { return atText(s, 0, "%PDF"); }},
    {"application/x-msdownload", "exe", FileType::exe, 2, [](Bytes s, Bytes) { return atText(s, 0, "MZ"); }},
    {"application/x-shockwave-flash", "swf", FileType::swf, 3,
     [](Bytes s, Bytes) { return byteIn(s, 0, {0x46, 0x43}) && atText(s, 1, "WS"); }},
    {"application/rtf", "rtf", FileType::rtf, 5, [](Bytes s, Bytes) { return atText(s, 0, "{\\rtf"); }},
    {"application/font-woff", "woff", FileType::woff, 8, [](Bytes s, Bytes) { return atText(s, 0, "wOFF") && fontFlavour(s); }},
    {"application/font-woff", "woff2", FileType::woff2, 8,
     [](Bytes s, Bytes) { return atText(s, 0, "wOF2") && fontFlavour(s); }},
    {"application/vnd.ms-fontobject", "eot", FileType::eot, 82,
     [](Bytes s, Bytes) {
         if (!atText(s, 34, "LP") || s.size() <= 82) return false;
         return std::all_of(s.begin() + 64, s.begin() + 80, [](std::uint8_t b) { return b == 0; }) && s[82] != 0;
     }},
    {"application/font-sfnt", "ttf", FileType::ttf, 5, [](Bytes s, Bytes) { return at(s, 0, {0x00, 0x01, 0x00, 0x00, 0x00}); }},
    {"application/font-sfnt", "otf", FileType::otf, 5, [](Bytes s, Bytes) { return at(s, 0, {0x4F, 0x54, 0x54, 0x4F, 0x00}); }},
    {"image/x-icon", "ico", FileType::ico, 4, [](Bytes s, Bytes) { return at(s, 0, {0x00, 0x00, 0x01, 0x00}); }},
    {"video/x-flv", "flv", FileType::flv, 4, [](Bytes s, Bytes) { return at(s, 0, {0x46, 0x4C, 0x56, 0x01}); }},
    {"application/postscript", "ps", FileType::ps, 2, [](Bytes s, Bytes) { return atText(s, 0, "%!"); }},
    {"application/x-xz", "xz", FileType::xz, 6, [](Bytes s, Bytes) { return at(s, 0, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00}); }},
    {"application/x-sqlite3", "sqlite", FileType::sqlite, 4, [](Bytes s, Bytes) { return atText(s, 0, "SQLi"); }},
    {"application/x-nintendo-nes-rom", "nes", FileType::nes, 4,
     [](Bytes s, Bytes) { return at(s, 0, {0x4E, 0x45, 0x53, 0x1A}); }},
    {"application/x-google-chrome-extension", "crx", FileType::crx, 4, [](Bytes s, Bytes) { return atText(s, 0, "Cr24"); }},
    {"application/vnd.ms-cab-compressed", "cab", FileType::cab, 4,
     [](Bytes s, Bytes) { return atText(s, 0, "MSCF") || atText(s, 0, "ISc("); }},
    {"application/x-deb", "deb", FileType::deb, 21, [](Bytes s, Bytes) { return atText(s, 0, "!<arch>\ndebian-binary"); }},
    {"application/x-unix-archive", "ar", FileType::ar, 7, [](Bytes s, Bytes) { return atText(s, 0, "!<arch>"); }},
    {"application/x-rpm", "rpm", FileType::rpm, 4, [](Bytes s, Bytes) { return at(s, 0, {0xED, 0xAB, 0xEE, 0xDB}); }},
    {"application/x-compress", "Z", FileType::z, 2,
     [](Bytes s, Bytes) { return at(s, 0, {0x1F, 0xA0}) || at(s, 0, {0x1F, 0x9D}); }},
    {"application/x-lzip", "lz", FileType::lz, 4, [](Bytes s, Bytes) { return atText(s, 0, "LZIP"); }},
    {"application/x-msi", "msi", FileType::msi, 8,
     [](Bytes s, Bytes) { return at(s, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}); }},
    {"application/mxf", "mxf", FileType::mxf, 14,
     [](Bytes s, Bytes) {
         return at(s, 0, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02});
     }},
    {"application/heic", "heic", FileType::heic, 12, [](Bytes s, Bytes) { return atText(s, 8, "heic") || atText(s, 8, "heix"); }},
};

static_assert(std::size(kSignatures) == 61);
}  // namespace

std::optional<FileSignature> FileSignature::detect(Bytes body) {
    const Bytes sample = body.first(std::min(body.size(), kSampleSize));
    for (const FileSignature& signature : kSignatures) {
        if (signature.bytesCount > sample.size()) continue;
        if (signature.matches(sample, body)) return signature;
    }
    return std::nullopt;
}

}  // namespace tarn
