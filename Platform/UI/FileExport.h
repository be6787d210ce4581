#pragma once
// Files the app hands to the person to keep: the share sheet's "Save to Files", a browser's downloads. The
// person's own place for files lies outside the app (a renderer delivers them as the browser's downloads): the
// renderer installs a receiver, and each export goes to it. Without a receiver nothing can take a file, and every
// export fails, saying so; an export is never reported as done before the receiver took the file.
//
// Main thread only. Completions run on the main thread, now or on a later turn.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class FileExport {
public:
    struct File {
        std::string name;  // the name it is offered under
        std::string contentType = "application/octet-stream";
        std::vector<std::uint8_t> bytes;
    };
    // None once the file was handed over; else why it was not.
    using Completion = std::function<void(std::optional<std::string> failure)>;
    using Receiver = std::function<void(File file, Completion completion)>;

    static FileExport& shared();
    FileExport(const FileExport&) = delete;
    FileExport& operator=(const FileExport&) = delete;

    void exportFile(File file, Completion completion);

    // The renderer's side: who takes the files (none: nobody can).
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    bool hasReceiver() const { return static_cast<bool>(receiver_); }

    // A file name that is safe to offer: no folders, no control characters, no leading dot; `fallback` when
    // nothing usable is left.
    static std::string safeName(const std::string& name, const std::string& fallback = "file");

    static constexpr const char* noReceiver = "There is nowhere to save files: no window is open to receive them.";

private:
    FileExport() = default;
    Receiver receiver_;
};

}  // namespace ui
