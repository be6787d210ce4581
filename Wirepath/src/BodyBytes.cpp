#include "wirepath/BodyBytes.h"

#include <algorithm>
#include <cstring>

namespace wirepath {

BodyBytes::BodyBytes(foundation::Data bytes) {
    if (bytes.empty()) return;
    auto owned = std::make_shared<foundation::Data>(std::move(bytes));
    std::size_t size = owned->size();
    append(std::shared_ptr<const std::uint8_t>(owned, owned->data()), size);
}

void BodyBytes::append(std::shared_ptr<const std::uint8_t> bytes, std::size_t size) {
    if (size == 0) return;
    slices_.push_back({std::move(bytes), size});
    size_ += size;
}

foundation::Data BodyBytes::data() const {
    foundation::Data result(size_);
    std::size_t at = 0;
    for (const auto& slice : slices_) {
        std::memcpy(result.data() + at, slice.bytes.get(), slice.size);
        at += slice.size;
    }
    return result;
}

bool operator==(const BodyBytes& a, const BodyBytes& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace wirepath
