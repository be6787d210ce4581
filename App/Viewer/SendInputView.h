#pragma once
// The bar above the keyboard while a request is typed on a phone: a key that hides the keyboard, keys that
// insert ":", "/", "?", "&" and "=", and Send. It only reports taps; a tap whose callback is unset does nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"

namespace tarn {

class SendInputView : public ui::InputView {
public:
    SendInputView();
    std::string kind() const override { return "SendInputView"; }

    std::function<void()> hiding;
    std::function<void()> sending;
    std::function<void(const std::string&)> inserting;

    // In order: hide, spacer, the five insert keys, spacer, Send.
    const std::vector<std::shared_ptr<ui::View>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<ui::View>> items_;
};

}  // namespace tarn
