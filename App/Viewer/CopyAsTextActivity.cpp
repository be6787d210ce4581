#include "App/Viewer/CopyAsTextActivity.h"

#include <fstream>
#include <iterator>

#include "App/Viewer/TextFormatting.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<ui::Image> CopyAsTextActivity::activityImage() const {
    return ui::Image::systemName("doc.on.doc", ui::SymbolConfiguration::withScale(ui::SymbolScale::large));
}

std::optional<std::string> CopyAsTextActivity::textOf(const ui::ActivityItem& item) {
    std::optional<std::string> bytes;
    switch (item.kind) {
        case ui::ActivityItem::Kind::text: bytes = item.value; break;
        case ui::ActivityItem::Kind::file: bytes = readFile(item.value); break;
        case ui::ActivityItem::Kind::url: {
            const auto url = foundation::URL::parse(item.value);
            if (url && url->isFileURL()) bytes = readFile(url->filePath());
            break;
        }
    }
    if (!bytes || !isValidUTF8(*bytes)) return std::nullopt;
    return bytes;
}

bool CopyAsTextActivity::canPerform(const std::vector<ui::ActivityItem>& items) {
    for (const auto& item : items)
        if (textOf(item)) return true;
    return false;
}

void CopyAsTextActivity::prepare(const std::vector<ui::ActivityItem>& items) {
    for (const auto& item : items) {
        if ((text = textOf(item))) return;
    }
}

void CopyAsTextActivity::perform() {
    if (text) ui::Pasteboard::general().string = *text;
    activityDidFinish(true);
}

}  // namespace tarn
