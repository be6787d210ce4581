#include "Platform/UI/Pasteboard.h"

#include <ostream>

namespace ui {

PasteboardString& PasteboardString::operator=(std::optional<std::string> text) {
    if (owner_) owner_->writeText(std::move(text));
    else value_ = std::move(text);
    return *this;
}

const std::optional<std::string>& PasteboardString::read() const {
    if (owner_) value_ = owner_->readText();
    return value_;
}

std::ostream& operator<<(std::ostream& out, const PasteboardString& text) {
    if (const auto& value = text.read()) return out << '"' << *value << '"';
    return out << "(no text)";
}

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::clear() {
    string = std::nullopt;
    strings.clear();
    url.reset();
}

void Pasteboard::setClipboardElsewhere(bool elsewhere) {
    elsewhere_ = elsewhere;
    known_ = !elsewhere;
    missed_ = false;
}

void Pasteboard::supply(std::optional<std::string> text) {
    text_ = std::move(text);
    known_ = true;
    missed_ = false;
}

void Pasteboard::withdraw() {
    if (elsewhere_) known_ = false;
    missed_ = false;
}

const std::optional<std::string>& Pasteboard::readText() {
    static const std::optional<std::string> none;
    if (elsewhere_ && !known_) {
        missed_ = true;
        return none;
    }
    return text_;
}

void Pasteboard::writeText(std::optional<std::string> text) {
    written_ = text;
    text_ = std::move(text);
    ++changeCount_;
    // What the app wrote is on the clipboard for the rest of the action.
    if (elsewhere_) known_ = true;
}

}  // namespace ui
