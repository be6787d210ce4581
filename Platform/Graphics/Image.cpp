#include "Platform/Graphics/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace graphics {

namespace {

bool startsWith(const foundation::Data& bytes, std::string_view signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

bool fits(std::int64_t width, std::int64_t height, std::uint64_t maxPixelCount) {
    if (width <= 0 || height <= 0) return false;
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    return w <= maxPixelCount && h <= maxPixelCount / w;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back into the decoder
// function. Everything that decoder changes after setjmp lives in this heap block, so the jump finds it intact.
struct JpegDecoding {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed;
    std::vector<std::uint8_t> pixels;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
    std::longjmp(static_cast<JpegDecoding*>(info->client_data)->failed, 1);
}

// Warnings (a truncated stream, extraneous bytes) are not printed; the decoder goes on as far as it can.
void jpegQuiet(j_common_ptr, int) {}

struct GifSource {
    const foundation::Data& bytes;
    std::size_t offset = 0;
};

int readGif(GifFileType* file, GifByteType* buffer, int length) {
    auto* source = static_cast<GifSource*>(file->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), source->bytes.size() - source->offset);
    std::memcpy(buffer, source->bytes.data() + source->offset, n);
    source->offset += n;
    return static_cast<int>(n);
}

}  // namespace

struct ImageDecoders {
    static std::optional<Image> png(const foundation::Data& bytes, std::uint64_t maxPixelCount) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
        if (!fits(image.width, image.height, maxPixelCount)) {
            png_image_free(&image);
            return std::nullopt;
        }
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels(std::uint64_t{image.width} * image.height * 4);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            return std::nullopt;
        }
        return Image(ImageFormat::png, image.width, image.height, std::move(pixels));
    }

    static std::optional<Image> jpeg(const foundation::Data& bytes, std::uint64_t maxPixelCount) {
        const auto decoding = std::make_unique<JpegDecoding>();
        JpegDecoding* const d = decoding.get();
        d->info.err = jpeg_std_error(&d->errors);
        d->errors.error_exit = jpegFailed;
        d->errors.emit_message = jpegQuiet;
        d->info.client_data = d;
        if (setjmp(d->failed)) {
            jpeg_destroy_decompress(&d->info);
            return std::nullopt;
        }
        jpeg_create_decompress(&d->info);
        jpeg_mem_src(&d->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK ||
            !fits(d->info.image_width, d->info.image_height, maxPixelCount)) {
            jpeg_destroy_decompress(&d->info);
            return std::nullopt;
        }
        // Adobe's CMYK is stored inverted; the other colour spaces convert to RGBA in the decoder.
        const bool cmyk = d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK;
        d->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&d->info);
        const std::size_t stride = std::size_t{d->info.output_width} * 4;
        d->pixels.resize(stride * d->info.output_height);
        while (d->info.output_scanline < d->info.output_height) {
            JSAMPROW row = d->pixels.data() + stride * d->info.output_scanline;
            jpeg_read_scanlines(&d->info, &row, 1);
        }
        if (cmyk) {
            for (std::size_t i = 0; i < d->pixels.size(); i += 4) {
                const unsigned k = d->pixels[i + 3];
                for (std::size_t c = 0; c < 3; ++c) d->pixels[i + c] = static_cast<std::uint8_t>(d->pixels[i + c] * k / 255);
                d->pixels[i + 3] = 255;
            }
        }
        const std::uint32_t width = d->info.output_width;
        const std::uint32_t height = d->info.output_height;
        jpeg_finish_decompress(&d->info);
        jpeg_destroy_decompress(&d->info);
        return Image(ImageFormat::jpeg, width, height, std::move(d->pixels));
    }

    // The first frame, drawn on the logical screen as a viewer shows it before any animation.
    static std::optional<Image> gif(const foundation::Data& bytes, std::uint64_t maxPixelCount) {
        GifSource source{bytes};
        int error = 0;
        std::unique_ptr<GifFileType, void (*)(GifFileType*)> file(DGifOpen(&source, readGif, &error), [](GifFileType* f) {
            int ignored = 0;
            DGifCloseFile(f, &ignored);
        });
        if (!file || !fits(file->SWidth, file->SHeight, maxPixelCount)) return std::nullopt;
        const auto width = static_cast<std::uint32_t>(file->SWidth);
        const auto height = static_cast<std::uint32_t>(file->SHeight);
        int transparent = NO_TRANSPARENT_COLOR;
        GifRecordType record;
        do {
            if (DGifGetRecordType(file.get(), &record) == GIF_ERROR) return std::nullopt;
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* extension = nullptr;
                if (DGifGetExtension(file.get(), &code, &extension) == GIF_ERROR) return std::nullopt;
                if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
                    GraphicsControlBlock control;
                    if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK) transparent = control.TransparentColor;
                }
                while (extension)
                    if (DGifGetExtensionNext(file.get(), &extension) == GIF_ERROR) return std::nullopt;
            } else if (record == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(file.get()) == GIF_ERROR) return std::nullopt;
                const GifImageDesc& frame = file->Image;
                const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : file->SColorMap;
                if (!colors || !fits(frame.Width, frame.Height, maxPixelCount)) return std::nullopt;
                std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0);
                std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
                auto drawRow = [&](int y) {
                    const long top = long{frame.Top} + y;
                    if (top < 0 || top >= long{height}) return;
                    for (int x = 0; x < frame.Width; ++x) {
                        const long left = long{frame.Left} + x;
                        const int index = line[static_cast<std::size_t>(x)];
                        if (left < 0 || left >= long{width} || index == transparent || index >= colors->ColorCount) continue;
                        std::uint8_t* out = pixels.data() + (std::size_t(top) * width + std::size_t(left)) * 4;
                        const GifColorType& color = colors->Colors[index];
                        out[0] = color.Red;
                        out[1] = color.Green;
                        out[2] = color.Blue;
                        out[3] = 255;
                    }
                };
                // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
                // every 2nd from 1.
                static constexpr int kStart[] = {0, 4, 2, 1};
                static constexpr int kStep[] = {8, 8, 4, 2};
                const int passes = frame.Interlace ? 4 : 1;
                for (int pass = 0; pass < passes; ++pass) {
                    const int start = frame.Interlace ? kStart[pass] : 0;
                    const int step = frame.Interlace ? kStep[pass] : 1;
                    for (int y = start; y < frame.Height; y += step) {
                        if (DGifGetLine(file.get(), line.data(), frame.Width) == GIF_ERROR) return std::nullopt;
                        drawRow(y);
                    }
                }
                return Image(ImageFormat::gif, width, height, std::move(pixels));
            }
        } while (record != TERMINATE_RECORD_TYPE);
        return std::nullopt;
    }
};

std::optional<ImageFormat> Image::sniff(const foundation::Data& bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return ImageFormat::png;
    if (startsWith(bytes, "\xff\xd8\xff")) return ImageFormat::jpeg;
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ImageFormat::gif;
    return std::nullopt;
}

std::optional<Image> Image::decode(const foundation::Data& bytes, std::uint64_t maxPixelCount) {
    const auto format = sniff(bytes);
    if (!format) return std::nullopt;
    switch (*format) {
        case ImageFormat::png: return ImageDecoders::png(bytes, maxPixelCount);
        case ImageFormat::jpeg: return ImageDecoders::jpeg(bytes, maxPixelCount);
        case ImageFormat::gif: return ImageDecoders::gif(bytes, maxPixelCount);
    }
    return std::nullopt;
}

std::uint32_t Image::pixel(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = rgba_.data() + (std::size_t{y} * width_ + x) * 4;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace graphics
