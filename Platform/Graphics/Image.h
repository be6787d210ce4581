#pragma once
// Images decoded from their bytes: PNG, JPEG and GIF (its first frame), as 8-bit RGBA pixels with straight
// alpha, rows top to bottom. Anything else, damaged bytes, and images of more pixels than the cap give nothing:
// the size is read from the header first, so an oversized image is refused before anything is allocated.
// Safe to call from any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace graphics {

enum class ImageFormat { png, jpeg, gif };

// 64 megapixels: 256 MiB of pixels.
inline constexpr std::uint64_t defaultMaxPixelCount = 8192ull * 8192ull;

class Image {
public:
    static std::optional<Image> decode(const foundation::Data& bytes, std::uint64_t maxPixelCount = defaultMaxPixelCount);
    // The format the bytes announce by their signature, whether or not they decode.
    static std::optional<ImageFormat> sniff(const foundation::Data& bytes);

    ImageFormat format() const { return format_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // width * height * 4 bytes.
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // The pixel at (x, y) as 0xRRGGBBAA.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;

private:
    Image(ImageFormat format, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
        : format_(format), width_(width), height_(height), rgba_(std::move(rgba)) {}
    friend struct ImageDecoders;

    ImageFormat format_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace graphics
