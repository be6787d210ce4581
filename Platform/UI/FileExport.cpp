#include "Platform/UI/FileExport.h"

namespace ui {

FileExport& FileExport::shared() {
    static FileExport exporter;
    return exporter;
}

void FileExport::exportFile(File file, Completion completion) {
    if (!completion) completion = [](std::optional<std::string>) {};
    if (!receiver_) return completion(std::string(noReceiver));
    // The receiver may replace itself while it works: it runs from a copy.
    Receiver receiver = receiver_;
    receiver(std::move(file), std::move(completion));
}

std::string FileExport::safeName(const std::string& name, const std::string& fallback) {
    std::string result;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) result.push_back('_');
        else result.push_back(static_cast<char>(c));
    }
    const auto first = result.find_first_not_of(". _");
    if (first == std::string::npos) return fallback;
    result.erase(0, first);
    if (result.size() > 200) {
        // Never in the middle of a character.
        std::size_t end = 200;
        while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80) --end;
        result.resize(end);
    }
    while (!result.empty() && (result.back() == ' ' || result.back() == '.')) result.pop_back();
    return result.empty() ? fallback : result;
}

}  // namespace ui
