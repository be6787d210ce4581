#pragma once
// Where a captured body lives after intake. The transfer and content codings its headers name are undone
// (bounded by the decoders' output cap), the headers adjusted, and the body kept inline when it is below the
// text-size limit and is text (a text family, or valid UTF-8), else as a body file in the shared directory.
//
// Kept safe: a body file that cannot be written keeps the body inline; a body that arrived as a file is
// replaced only after its decoded result is stored, and keeps its file and UUID when nothing decodes; files
// at or above the limit are never read into memory.

#include <cstdint>
#include <optional>

#include "App/Capture/FileCache.h"
#include "App/Model/Encoding.h"
#include "App/Model/HTTP.h"

namespace tarn::BodyStoring {

bool isTextFamily(std::optional<Family> family);
bool isValidUTF8(const foundation::Data& bytes);

// The body for bytes held in memory: inline, or a new body file.
HTTP::Body storeBody(foundation::Data bytes, Family family, std::int64_t size, const FileCache& fileCache,
                     std::optional<std::int64_t> textSizeLimit);
// The body for one that arrived as a file. Throws FileCache::CacheError when the file must be read and
// cannot, and the file system's error when it cannot be removed after being taken inline.
HTTP::Body loadBody(const foundation::UUID& uuid, Family family, std::int64_t size, const FileCache& fileCache,
                    std::optional<std::int64_t> textSizeLimit);

// The message with its body decoded and stored; throws as loadBody does. The caller keeps the message as
// received when it throws.
HTTP::Request decodeRequestBody(HTTP::Request request, const FileCache& fileCache,
                                std::optional<std::int64_t> textSizeLimit,
                                std::size_t outputCap = Encoding::defaultOutputCap);
HTTP::Response decodeResponseBody(HTTP::Response response, const FileCache& fileCache,
                                  std::optional<std::int64_t> textSizeLimit,
                                  std::size_t outputCap = Encoding::defaultOutputCap);

}  // namespace tarn::BodyStoring
