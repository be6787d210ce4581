#pragma once
// The general pasteboard. Its text reads and writes like an optional string (`Pasteboard::general().string =
// url`, `if (auto text = Pasteboard::general().string) ...`), but every read and write goes through the
// pasteboard, so that a renderer whose person has a clipboard of their own (a browser's) can make the two one:
// it carries out the writes (`changeCount`, `writtenString`) and supplies the text for the reads of each user
// action (`supply`), and reads it did not supply are noted (`missedRead`) instead of answered from an older copy.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Pasteboard;

class PasteboardString {
public:
    // A copy holds the text read from the original.
    PasteboardString(const PasteboardString& other) : value_(other.read()) {}
    PasteboardString& operator=(const PasteboardString& other) { return *this = other.read(); }

    // Writing.
    PasteboardString& operator=(std::optional<std::string> text);
    PasteboardString& operator=(const std::string& text) { return *this = std::optional<std::string>(text); }
    PasteboardString& operator=(std::string&& text) { return *this = std::optional<std::string>(std::move(text)); }
    PasteboardString& operator=(const char* text) { return *this = std::optional<std::string>(std::string(text)); }
    PasteboardString& operator=(std::nullopt_t) { return *this = std::optional<std::string>(); }

    // Reading.
    const std::optional<std::string>& read() const;
    bool has_value() const { return read().has_value(); }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *read(); }
    const std::string* operator->() const { return &*read(); }
    std::string value_or(const std::string& fallback) const { return read().value_or(fallback); }

    friend bool operator==(const PasteboardString& a, const std::optional<std::string>& b) { return a.read() == b; }
    friend bool operator==(const PasteboardString& a, const std::string& b) { return a.read() == b; }
    friend bool operator==(const PasteboardString& a, const char* b) { return a.read() == std::string(b); }
    friend bool operator==(const PasteboardString& a, std::nullopt_t) { return !a.read(); }
    friend std::ostream& operator<<(std::ostream& out, const PasteboardString& text);

private:
    friend class Pasteboard;
    explicit PasteboardString(Pasteboard* owner) : owner_(owner) {}
    Pasteboard* owner_ = nullptr;
    // What the last read gave (a copy's own text).
    mutable std::optional<std::string> value_;
};

class Pasteboard {
public:
    static Pasteboard& general();
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    PasteboardString string{this};
    std::vector<std::string> strings;
    std::optional<std::string> url;
    // Empties the pasteboard (a write of no text).
    void clear();

    // Grows with every write of the text.
    std::uint64_t changeCount() const { return changeCount_; }
    // The text last written, without reading it.
    const std::optional<std::string>& writtenString() const { return written_; }

    // Whether the person's clipboard is elsewhere (a renderer's). Then reads see only the text supplied for the
    // user action under way, or written during it; reads at other times find no text and are noted as missed.
    void setClipboardElsewhere(bool elsewhere);
    bool isClipboardElsewhere() const { return elsewhere_; }
    // The clipboard's text for the user action that starts (none: the clipboard has no text, or it could not
    // be read); `withdraw` when it ends. Both forget earlier missed reads.
    void supply(std::optional<std::string> text);
    void withdraw();
    // Whether a read found no text because none was supplied, since the last supply or withdraw.
    bool missedRead() const { return missed_; }

private:
    Pasteboard() = default;
    friend class PasteboardString;
    const std::optional<std::string>& readText();
    void writeText(std::optional<std::string> text);

    std::optional<std::string> text_;
    std::optional<std::string> written_;
    std::uint64_t changeCount_ = 0;
    bool elsewhere_ = false;
    bool known_ = true;
    bool missed_ = false;
};

}  // namespace ui
