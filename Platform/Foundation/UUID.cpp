#include "Platform/Foundation/UUID.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace foundation {

namespace {

// Bumped in the child of every fork: a thread's block of random bytes was copied into the child, and the
// parent would hand out the same identifiers, so the child throws its copy away.
std::atomic<unsigned> forkGeneration{0};

unsigned currentForkGeneration() {
    static const bool registered = [] {
        ::pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)registered;
    return forkGeneration.load(std::memory_order_relaxed);
}

// Each thread takes its identifiers from a block of the secure random source's bytes, refilled when used up,
// so that an identifier costs a copy rather than a locked call into the source. Bytes handed out are wiped.
struct RandomBlock {
    static constexpr std::size_t kSize = 16 * 256;
    std::array<std::uint8_t, kSize> bytes{};
    std::size_t next = kSize;
    unsigned generation = 0;

    void take(std::uint8_t* out, std::size_t count) {
        const unsigned now = currentForkGeneration();
        if (next + count > kSize || generation != now) {
            if (RAND_bytes(bytes.data(), static_cast<int>(kSize)) != 1) {
                next = kSize;
                throw std::runtime_error("The system's random source failed.");
            }
            next = 0;
            generation = now;
        }
        std::memcpy(out, bytes.data() + next, count);
        std::memset(bytes.data() + next, 0, count);
        next += count;
    }
};

}  // namespace

UUID::UUID() {
    thread_local RandomBlock block;
    block.take(bytes_.data(), bytes_.size());
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }
}  // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenPosition(i + 1)) return std::nullopt;
        bytes[out++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

}  // namespace foundation

std::size_t std::hash<foundation::UUID>::operator()(const foundation::UUID& uuid) const noexcept {
    std::size_t h = 0;
    for (auto b : uuid.bytes()) h = h * 131 + b;
    return h;
}
